#pragma once
// vbfpack's own wording: fixed texts as constants, texts that carry values as functions, so
// that a message is worded, and changed, in one place. The words that vbf2bin says too are
// cli/common's (CommonWords.h, CheckWords.h); the help that --help and --version print stays
// in PackOptions.cpp, beside the options it describes.
//
// How vbfpack speaks of a file: "vbfpack: FILE: what" on stderr (cli/common/Reporter.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

#include "vbf/check/Findings.h"
#include "vbf/format/ContainerPacker.h"
#include "vbf/readers/TextRecordReader.h"

// Option errors: a usage error, followed by the usage.
inline constexpr char kPackUsage[] =
    "usage: vbfpack [-o OUT] [--private-key FILE [--sign-as STATEMENT] | --drop-signature]\n"
    "               [--set NAME=VALUE]... DIR\n"
    "       vbfpack --header FILE [--block ADDRESS:FILE]... [--from FILE]... [--join-gap N]\n"
    "               [--fill BYTE] [--private-key FILE [--sign-as STATEMENT] | --drop-signature]\n"
    "               [--set NAME=VALUE]... -o OUT\n"
    "Try 'vbfpack --help' for more.\n";

// Packing from a folder.
inline constexpr char kNoHeaderFile[] = "no header.txt in it: give a folder that vbf2bin -f unpack wrote";
// "<name> is neither header.txt nor a block's file (NN_AAAAAAAA.bin: its place, 01 to 99 then 100 on, and its
// address)"
std::string NotABlockFile(const std::string& name);
// A file of the folder that is not read: "header.txt is not a regular file ...", "01_00001000.bin is a
// link out of the folder, to /dev/zero; ...".
std::string NotARegularFile(const std::string& name);
std::string LinkOutOfFolder(const std::string& name, const std::string& target);
// "01_00001000.bin and 1_00002000.bin take the same place"
std::string SamePlace(const std::string& first, const std::string& second);
// "01_00001000.bin and 02_00001800.bin overlap; each is packed whole, as a file can hold them"
std::string BlocksOverlap(const std::string& first, const std::string& second);
// "cannot list it: <the system's reason>"
std::string CannotListFolder(const std::error_code& error);
// "the output OUT would replace one of the inputs (the folder's files, the key); choose another with -o"
std::string PackOutputIsInput(const std::string& output);
// "OUT exists; give -o OUT to replace it, or another name"
std::string PackOutputExists(const std::string& output);

// Both ways of packing: the files read, the header, the key, the container made.
// "header.txt is longer than 4 MiB, more than a header may be"; `what` the header's file or
// "the header".
std::string HeaderTooLong(const std::string& what);
// "01_00000000.bin holds 4 GiB or more, more than a block can hold"; `what` a block's file or
// "its data".
std::string BlockTooLarge(const std::string& what);
// "01_FFFFFF00.bin runs past address 0xFFFFFFFF"
std::string PastTheTop(const std::string& name);
// "cannot read 01_00001000.bin: <the system's reason>"
std::string CannotReadFile(const std::string& name, const std::error_code& error);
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

// Packing from files. Usage errors: "--block takes ADDRESS:FILE, ... not <argument>" (and
// NotACount, CommonWords.h).
std::string BlockArgumentInvalid(const std::string& argument);
inline constexpr char kDirWithFiles[] = "DIR packs an unpacked folder; --header, --block and --from pack files instead";
inline constexpr char kFilesWithoutHeader[] = "--block, --from, --join-gap and --fill go with --header";
inline constexpr char kHeaderWithoutData[] = "--header needs data: --block ADDRESS:FILE or --from FILE";
inline constexpr char kHeaderWithoutOutput[] = "--header needs the output: -o OUT";
inline constexpr char kDirOrHeader[] = "give DIR, or --header FILE with --block or --from";
// A --from file that is a device, which may never end.
inline constexpr char kFromDevice[] = "a device, not a file of data: --from takes a file or a pipe";
// A --from file that is none of the formats it takes.
inline constexpr char kNotRecordsNorVbf[] = "neither Intel HEX, S-records nor a VBF file";
// "line 12: the record's checksum does not match its bytes"
std::string RecordRefusal(vbf::RecordFormat format, vbf::RecordProblem problem, std::size_t line);
inline constexpr char kNoDataGiven[] = "the files given hold no data";
// The output that is one of the inputs (OutputIsInput, CommonWords.h), and what to do.
inline constexpr char kChooseAnotherPackOutput[] = "choose another output with -o";
// "the data at 0x80001000 is given twice, by app.bin and by cal.hex"
std::string DataGivenTwice(const std::string& first, const std::string& second, std::uint32_t address);
// "the verification table at verification_block_start 0x8001F000 would lie over data of app.bin",
// or "... would run past address 0xFFFFFFFF"
std::string TableOverData(std::uint32_t address, const std::string& source);
std::string TablePastTheTop(std::uint32_t address);
// Why a --from VBF is not packed, after what its checks found.
inline constexpr char kChecksDoNotHold[] = "its checks do not all hold";
// A finding of a --from VBF's checks, as vbfpack says it: a problem when vbfpack's rule has it
// refuse the file, and a warning otherwise.
std::string FindingSaid(const vbf::Finding& finding);
// "not packed: <why>"
std::string NotPacked(const std::string& why);
