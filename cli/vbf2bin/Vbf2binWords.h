#pragma once
// vbf2bin's own wording: fixed texts as constants, texts that carry values as functions, so
// that a message is worded, and changed, in one place. The words that vbfpack says too are
// cli/common's (CommonWords.h, CheckWords.h). The exception is the help that --help and
// --version print (the program's and each option's description, the footer, the version
// line): it stays in Options.cpp, beside the options it describes. The names of options,
// formats and header fields are not wording either, and stay in the code that matches them.
//
// How vbf2bin speaks of a file: "vbf2bin: FILE: what" on stderr (cli/common/Reporter.h).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "vbf/format/ContainerReader.h"
#include "vbf/format/Verification.h"
#include "vbf/check/Findings.h"
#include "vbf/check/Signatures.h"
#include "vbf/writers/MemoryMap.h"

// Why a file is refused.
inline constexpr char kFileChanged[] = "the file changed while it was read; read it again when nothing writes it";
// "cannot keep the input in a temporary file: <reason>"
std::string CannotKeepInput(const std::error_code& error);

// The findings of a file's checks, as vbf2bin says them. Each is a problem when vbf2bin's rule
// has it refuse the file, and a warning otherwise or under --no-verify (`verify` false).
std::string FindingSaid(const vbf::Finding& finding, bool verify);
// Why the file is not converted, from the first finding that refuses it: "not converted: its
// data does not match its checksums (--no-verify converts anyway)".
std::string NotConverted(const vbf::Finding& refusal);
// Why --info says the file would not convert: "a checksum differs from the data (--no-verify
// converts anyway)".
std::string WouldNotConvert(const vbf::Finding& refusal);
// A --public-key file that holds no key.
std::string NotAKey(const std::string& why);
// One line for each signature statement: "signature <statement>: ok (key <file>)", "BAD (...)",
// "not checked (no key given)"; "signature: not present" when there is none.
std::vector<std::string> SignatureReport(const std::vector<vbf::SignatureVerdict>& verdicts, bool keysGiven);

// The --info lines of a verification table: its format and entries, the blocks it leaves
// out, the root hash.
std::vector<std::string> VerificationReport(const vbf::VerificationCheck& check);

// Warnings: the file converts all the same.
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
// An output that would replace a file of the run (OutputIsInput, CommonWords.h, for the file
// itself), and what to do: `remedy` is one of these.
inline constexpr char kChooseAnotherOutput[] = "choose another output with -O";
inline constexpr char kChooseAnotherFolder[] = "choose another folder with -o";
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
std::string NotAMemoryLimit(const std::string& text, unsigned most);
std::string UnknownOption(const std::string& option);
std::string FillWithoutGaps(std::string_view format);
std::string LineBytesWithoutRecords(std::string_view format);
// "--line-bytes must be 1 to 255 for ihex, not 300"
std::string LineBytesOutOfRange(unsigned most, std::string_view format, const std::string& given);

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
