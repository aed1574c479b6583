#pragma once
// The words that vbf2bin and vbfpack both say: fixed texts as constants, texts that carry
// values as functions, so that a message is worded, and changed, in one place. Each program
// keeps the words that only it says (cli/vbf2bin/Vbf2binWords.h, cli/vbfpack/VbfpackWords.h);
// the words of the checks of a file are CheckWords.h's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

// The system's reason for `error`, as messages give it after a colon.
std::string Reason(const std::error_code& error);
// Whole MiB, rounded up.
std::uint64_t MiB(std::uint64_t bytes);

// Why an input is not read.
// "cannot open: <the system's reason>"
std::string OpenRefusal(const std::error_code& error);
// "cannot read: <the system's reason>"
std::string ReadRefusal(const std::error_code& error);
// --public-key and --private-key files.
inline constexpr char kCannotReadKey[] = "cannot read this key file";
// "not a key file: it runs past 1 MiB"
std::string KeyFileTooLarge(std::size_t limit);

// Why an output is not written.
// "cannot write OUT: <the system's reason>"
std::string CannotWrite(const std::string& output, const std::error_code& error);
// "the output OUT is the input file; <remedy>", the remedy worded by the program.
std::string OutputIsInput(const std::string& output, std::string_view remedy);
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

// Numbers of options that are none: usage errors.
// "not a byte (0-255 or 0x00-0xFF): <text>"
std::string NotAByte(const std::string& text);
// "--join-gap takes a number of bytes (0x100 or 256), not <text>"
std::string NotACount(const std::string& option, const std::string& text);
