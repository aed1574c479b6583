#pragma once
// vbf2bin's wording, all of it: fixed texts as constants, texts that carry values as
// functions, so that a message is worded, and changed, in one place. The exception is the
// help that --help and --version print (the program's and each option's description, the
// footer, the version line): it stays in Options.cpp, beside the options it describes. The
// names of options, formats and header fields are not wording either, and stay in the code
// that matches them.
//
// How vbf2bin speaks of a file: "vbf2bin: FILE: what" on stderr, in English, one line each
// (cli/common/Reporter.h).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "vbf/format/ContainerPacker.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/format/Verification.h"
#include "vbf/readers/TextRecordReader.h"
#include "cli/vbf2bin/SignatureVerdict.h"
#include "vbf/writers/MemoryMap.h"

// Why a file is refused.
inline constexpr char kEmptyFile[] = "the file is empty";
inline constexpr char kNoDataBlocks[] = "no data block follows the header";
inline constexpr char kFileChanged[] = "the file changed while it was read; read it again when nothing writes it";
// Said as "not a VBF file: <why>".
inline constexpr char kNoHeader[] = "no header in braces (header { ... }) is found";
inline constexpr char kHeaderUnclosed[] = "the header's braces never close";
inline constexpr char kNoVbfInHeader[] = "the header does not hold \"vbf\"";
// Said of a block as "block 2: <what>".
inline constexpr char kDataPastEnd[] = "its data runs past the end of the file";
inline constexpr char kOutsideImage[] = "it lies outside the image";
inline constexpr char kDecodedTooLarge[] = "the decoded data passes 4 GiB";
inline constexpr char kUndecodable[] = "its compressed data cannot be decoded";
// Why a file read cannot be converted; none when it can.
std::optional<std::string> ReadingRefusal(const vbf::ContainerRead& reading);
// "cannot open: <the system's reason>"
std::string OpenRefusal(const std::error_code& error);
// "cannot read: <the system's reason>"
std::string ReadRefusal(const std::error_code& error);
// "cannot keep the input in a temporary file: <reason>"
std::string CannotKeepInput(const std::error_code& error);

// Checksum findings.
// Each checksum that differs from the data, worded for the user ("block 2 at 0x00001000:
// trailer 0xBEEF, computed 0x1234"); and each that cannot be checked.
std::vector<std::string> ChecksumMismatches(const std::vector<vbf::TrailerCheck>& trailers,
                                            const std::optional<vbf::FileChecksumCheck>& fileChecksum);
std::vector<std::string> UncheckedTrailers(const std::vector<vbf::TrailerCheck>& trailers);
// Why the file's checksum cannot be checked: "file_checksum 0xZZ is not a 32-bit number; ...";
// none when it can, or when the header has no file_checksum.
std::optional<std::string> UncheckableFileChecksum(const vbf::FileChecksumCheck& fileChecksum);
// "checksum mismatch: <one of ChecksumMismatches>"
std::string ChecksumMismatch(const std::string& mismatch);
// Why a file whose checksums do not hold is not converted, as NotConverted says it.
inline constexpr char kDataMismatchesChecksums[] = "its data does not match its checksums";
inline constexpr char kDataUnverifiable[] = "its data cannot be verified against its file checksum";
inline constexpr char kDataMismatchesTable[] = "its data does not match its verification table";
// --public-key and --private-key files.
inline constexpr char kCannotReadKey[] = "cannot read this key file";
// "not a key file: it runs past 1 MiB"
std::string KeyFileTooLarge(std::size_t limit);
std::string NotAKey(const std::string& why);
// Why a file whose signatures no key given verifies is not converted, as NotConverted says it.
inline constexpr char kNoSignatureVerifies[] = "no signature of it verifies with the keys given";
inline constexpr char kNoSignature[] = "it holds no signature (sw_signature_dev or sw_signature)";
// One line for each signature statement: "signature <statement>: ok (key <file>)", "BAD (...)",
// "not checked (no key given)"; "signature: not present" when there is none.
std::vector<std::string> SignatureReport(const std::vector<SignatureVerdict>& verdicts, bool keysGiven);
// A signature statement that no key given verifies.
std::string SignatureFails(const SignatureVerdict& verdict);

// Why a verification table cannot be read ("verification_block_start 0x1 names no block"),
// when check.problem says it cannot.
std::string TableProblemText(const vbf::VerificationCheck& check);
// What the check of a verification table found wrong: each refuses the file (a warning
// under --no-verify).
std::vector<std::string> VerificationFindings(const vbf::VerificationCheck& check);
// The --info lines of a verification table: its format and entries, the blocks it leaves
// out, the root hash.
std::vector<std::string> VerificationReport(const vbf::VerificationCheck& check);
// Said where data copied unread went unhashed.
inline constexpr char kTableNotChecked[] =
    "verification table: not checked (--no-verify copied blocks unread)";
inline constexpr char kSignaturesNotChecked[] = "signatures: not checked (--no-verify copied blocks unread)";
// "not converted: <why> (--no-verify converts anyway)"
std::string NotConverted(const std::string& why);
// "<refusal> (--no-verify converts anyway)"
std::string ConvertsAnyway(const std::string& refusal);

// Warnings: the file converts all the same.
// Each later statement of a field that decides how the file is read or checked, which the
// first statement overrules: "another file_checksum statement (0x1) is ignored; the first
// (0x2) counts".
std::vector<std::string> RepeatedStatements(std::string_view header);
// "the file ends with 3 bytes after the last block, too few to be a block; they are ignored"
std::string TrailingBytes(std::size_t count);
// "block 3 at 0x00001000 overlaps block 1 at 0x00000F00", with the image offset of an address
// that the image takes modulo 16 MiB when `inImage` ("block 2 at 0x01001000 (image offset
// 0x001000) overlaps ...").
std::string DescribeOverlap(const std::vector<vbf::DataBlock>& blocks, const vbf::Overlap& overlap, bool inImage);
// What the format makes of overlapping blocks.
inline constexpr char kLaterBlockWins[] = "the later block wins";
inline constexpr char kEachBlockFileKeepsItsData[] = "each block's file keeps all of its data";
// "<overlap>; <outcome>"
std::string OverlapWithOutcome(const std::string& overlap, std::string_view outcome);
// Overlaps that the file could not be read again to name: "blocks overlap; ...", or with
// what the format makes of them, "blocks overlap, and <outcome>; ...".
std::string UnnamedOverlaps();
std::string UnnamedOverlaps(std::string_view outcome);

// Why an output is not written.
// "cannot write OUT: <the system's reason>"
std::string CannotWrite(const std::string& output, const std::error_code& error);
// "cannot read back the list of the blocks' files from its temporary file: <reason>"
std::string CannotReadBlockFiles(const std::error_code& error);
// The same, once the files are in place: "the blocks' files are in place, but their list cannot
// be read back from its temporary file to name them: <reason>"
std::string BlockFilesPlacedUnlisted(const std::error_code& error);
// "cannot set the blocks' data aside in a temporary file: <reason>"
std::string CannotSetAside(const std::error_code& error);
// Data at `first` and at `last` lies too far apart for a binary at real addresses. The file is
// refused as soon as its data passes the bound: more data may lie beyond either.
std::string SpanTooLarge(std::uint64_t first, std::uint64_t last);
// The data lies above what `format` can address.
std::string AddressTooHigh(std::string_view format);
// An output that would replace a file of the run, and what to do: `remedy` is one of these.
inline constexpr char kChooseAnotherOutput[] = "choose another output with -O";
inline constexpr char kChooseAnotherFolder[] = "choose another folder with -o";
inline constexpr char kChooseAnotherPackOutput[] = "choose another output with -o";
std::string OutputIsInput(const std::string& output, std::string_view remedy);
std::string OutputReplacesInput(const std::string& output, const std::string& input, std::string_view remedy);
std::string OutputWrittenBefore(const std::string& output, const std::string& input, std::string_view remedy);

// "the folder OUT exists; unpacking over it could lose edits made in it: remove it, or choose
// another with -o or -O"
std::string UnpackedFolderExists(const std::string& output);
// Something other than a folder has the name: "a file named OUT exists, where the folder would
// go: remove or rename it, or choose another name with -o or -O"
std::string UnpackedFolderNameTaken(const std::string& output);
// A file whose name is all extension (".vbf"), which leaves its folder no name.
inline constexpr char kUnpackedFolderUnnamed[] =
    "the file's name is all extension, which leaves no name for its folder: name the folder with -O";
// A folder unpacked, on stdout: "FILE -> OUT/ (N blocks)", the names escaped.
std::string Unpacked(const std::string& file, const std::string& output, std::size_t blocks);
// An output made, on stdout: "FILE -> OUT (N bytes)", the names escaped.
std::string Converted(const std::string& file, const std::string& output, std::uint64_t size);

// The run, and what fails it apart from any file.
inline constexpr char kOutOfMemory[] = "out of memory";
inline constexpr char kStandardOutput[] = "standard output";
// A FILE pattern on Windows that names no file.
inline constexpr char kWildcardInFolder[] = "only the file name may hold * or ?, not a folder";
inline constexpr char kNoFileMatches[] = "no file matches this pattern";
// "cannot search its folder: <the system's reason>"
std::string CannotSearchFolder(const std::error_code& error);

// Option errors: a usage error, followed by the usage.
inline constexpr char kUsage[] =
    "usage: vbf2bin [-o DIR | -O PATH] [-f FORMAT] [--fill BYTE] [--line-bytes N] [--no-verify]\n"
    "               [--memory-limit MiB] [--public-key FILE]... FILE...\n"
    "       vbf2bin --info [--json] [--memory-limit MiB] [--public-key FILE]... FILE...\n"
    "Try 'vbf2bin --help' for more.\n";
inline constexpr char kFileRequired[] = "FILE is required";
inline constexpr char kJsonWithoutInfo[] = "--json goes with --info";
inline constexpr char kEmptyOutput[] = "-O is empty; give the output's path, or - for standard output";
inline constexpr char kOutputOfOneFile[] = "-O names the output of exactly one FILE";
inline constexpr char kStandardInputNeedsOutput[] = "FILE - (standard input) needs -O";
// "-O - (standard output) cannot take the split format's several files"
std::string SeveralFilesToStandardOutput(std::string_view format);
// "not a byte (0-255 or 0x00-0xFF): <text>"
std::string NotAByte(const std::string& text);
std::string NotAMemoryLimit(const std::string& text, unsigned most);
std::string UnknownOption(const std::string& option);
std::string FillWithoutGaps(std::string_view format);
std::string LineBytesWithoutRecords(std::string_view format);
// "--line-bytes must be 1 to 255 for ihex, not 300"
std::string LineBytesOutOfRange(unsigned most, std::string_view format, const std::string& given);

// vbfpack's words.
inline constexpr char kPackUsage[] =
    "usage: vbfpack [-o OUT] [--private-key FILE [--sign-as STATEMENT] | --drop-signature]\n"
    "               [--set NAME=VALUE]... DIR\n"
    "       vbfpack --header FILE [--block ADDRESS:FILE]... [--from FILE]... [--join-gap N]\n"
    "               [--fill BYTE] [--private-key FILE [--sign-as STATEMENT] | --drop-signature]\n"
    "               [--set NAME=VALUE]... -o OUT\n"
    "Try 'vbfpack --help' for more.\n";
inline constexpr char kHeaderFile[] = "header.txt";
inline constexpr char kNoHeaderFile[] = "no header.txt in it: give a folder that vbf2bin -f unpack wrote";
// "<name> is neither header.txt nor a block's file (NN_AAAAAAAA.bin: its place, 01 to 99 then 100 on, and its
// address)"
std::string NotABlockFile(const std::string& name);
// A file of the folder that is not read: "header.txt is not a regular file ...", "01_00001000.bin is a
// link out of the folder, to /dev/zero; ...".
std::string NotARegularFile(const std::string& name);
// A --from file that is a device, which may never end.
inline constexpr char kFromDevice[] = "a device, not a file of data: --from takes a file or a pipe";
std::string LinkOutOfFolder(const std::string& name, const std::string& target);
// "header.txt is longer than 4 MiB, more than a header may be"; `what` the header's file or
// "the header".
std::string HeaderTooLong(const std::string& what);
// "01_00000000.bin holds 4 GiB or more, more than a block can hold"; `what` a block's file or
// "its data".
std::string BlockTooLarge(const std::string& what);
// "01_00001000.bin and 1_00002000.bin take the same place"
std::string SamePlace(const std::string& first, const std::string& second);
// "01_00001000.bin and 02_00001800.bin overlap; each is packed whole, as a file can hold them"
std::string BlocksOverlap(const std::string& first, const std::string& second);
// "01_FFFFFF00.bin runs past address 0xFFFFFFFF"
std::string PastTheTop(const std::string& name);
// "cannot read 01_00001000.bin: <the system's reason>"
std::string CannotReadFile(const std::string& name, const std::error_code& error);
// "cannot list it: <the system's reason>"
std::string CannotListFolder(const std::error_code& error);
// "the output OUT would replace one of the inputs (the folder's files, the key); choose another with -o"
std::string PackOutputIsInput(const std::string& output);
// "OUT exists; give -o OUT to replace it, or another name"
std::string PackOutputExists(const std::string& output);
// --set errors: "--set takes NAME=VALUE, not sw_version", "--set cannot set file_checksum,
// which vbfpack writes from the data", "--set a=b;c cannot stand in a header as one statement"
std::string SetWithoutValue(const std::string& argument);
std::string SetOfDerivedStatement(const std::string& name);
std::string SetNotPlaceable(const std::string& argument);
// "--set sw_version=...: a value stands on one line, without CR or LF"
std::string SetValueOnTwoLines(const std::string& name);
// Why a container cannot be packed; those of the header after "<header>: " unless `header`
// is empty (when the message names the header's file already).
std::string PackRefusal(vbf::PackProblem problem, const std::string& header);
// "sw_signature no longer verifies, and is left out"
std::string SignatureDropped(const std::string& statement);
std::string NotAPrivateKey(const std::string& why);
// "a 1024-bit RSA key, where the verification table (format 0x0000) is signed with a 2048-bit one"
std::string KeySizeUnfit(unsigned bits, unsigned needed);
// Packing from files. Usage errors: "--block takes ADDRESS:FILE, ... not <argument>", "--join-gap
// takes a number of bytes (0x100 or 256), not <text>".
std::string BlockArgumentInvalid(const std::string& argument);
std::string NotACount(const std::string& option, const std::string& text);
inline constexpr char kDirWithFiles[] = "DIR packs an unpacked folder; --header, --block and --from pack files instead";
inline constexpr char kFilesWithoutHeader[] = "--block, --from, --join-gap and --fill go with --header";
inline constexpr char kHeaderWithoutData[] = "--header needs data: --block ADDRESS:FILE or --from FILE";
inline constexpr char kHeaderWithoutOutput[] = "--header needs the output: -o OUT";
inline constexpr char kDirOrHeader[] = "give DIR, or --header FILE with --block or --from";
// A --from file that is none of the formats it takes.
inline constexpr char kNotRecordsNorVbf[] = "neither Intel HEX, S-records nor a VBF file";
// "line 12: the record's checksum does not match its bytes"
std::string RecordRefusal(vbf::RecordFormat format, vbf::RecordProblem problem, std::size_t line);
inline constexpr char kNoDataGiven[] = "the files given hold no data";
// "the data at 0x80001000 is given twice, by app.bin and by cal.hex"
std::string DataGivenTwice(const std::string& first, const std::string& second, std::uint32_t address);
// "the verification table at verification_block_start 0x8001F000 would lie over data of app.bin",
// or "... would run past address 0xFFFFFFFF"
std::string TableOverData(std::uint32_t address, const std::string& source);
std::string TablePastTheTop(std::uint32_t address);
// Why a --from VBF is not packed, after what its checks found.
inline constexpr char kChecksDoNotHold[] = "its checks do not all hold";
// "not packed: <why>"
std::string NotPacked(const std::string& why);

// The --info report's words; its layout is InfoReport.cpp's. The caller escapes the values
// that come from the file; FileChecksumLine escapes its own.
// The blocks' table: its columns, and a trailer's verdict.
inline constexpr char kColumnBlock[] = "block";
inline constexpr char kColumnFileOffset[] = "file offset";
inline constexpr char kColumnAddress[] = "address";
inline constexpr char kColumnImageOffset[] = "image offset";
inline constexpr char kColumnLength[] = "length";
inline constexpr char kColumnDecoded[] = "decoded";
inline constexpr char kColumnTrailer[] = "trailer";
inline constexpr char kColumnComputed[] = "computed";
inline constexpr char kTrailerMissing[] = "MISSING: the file ends before the trailer";
inline constexpr char kTrailerCut[] = "CUT: the file ends inside the trailer";
// The verdict on a checksum that was checked.
inline constexpr char kVerdictMismatch[] = "MISMATCH";
inline constexpr char kVerdictOk[] = "ok";
// "data format: 0x10, LZSS" (or LZMA, or stored)
std::string DataFormatLine(const std::string& written, vbf::Compression compression);
// "file checksum: CRC-32 0x12345678, file_checksum 0x12345678: ok"
std::string FileChecksumLine(const vbf::FileChecksumCheck& check);
// "image: 8492 bytes, addresses 0x00001000-0x0000212B"
std::string ImageSpanning(std::uint64_t length, std::uint64_t low, std::uint64_t high);
// "image: 0 bytes, no block holds data"
std::string ImageWithoutData(std::uint64_t length);
// "overlap: <overlap>"
std::string OverlapLine(const std::string& overlap);
// "overlap in the image: <overlap>", one that the image's 16 MiB rule alone makes
std::string ImageOverlapLine(const std::string& overlap);
// "refused: <why>"
std::string Refused(const std::string& why);
// Why a file whose checksums do not hold would be refused.
inline constexpr char kChecksumDiffers[] = "a checksum differs from the data";
