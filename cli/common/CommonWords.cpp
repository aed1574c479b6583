/*
 * Builds the messages both programs share from an error code, a size or a name, so each wording
 * lives in one function. Reason gives the std::error_code message that system failures quote after
 * a colon, and MiB rounds byte counts up for the texts about limits.
 */
#include "cli/common/CommonWords.h"

#include "cli/common/Reporter.h"

std::string Reason(const std::error_code& error) { return error.message(); }

// Adding 2^20 − 1 before the shift rounds up: 1048576 gives 1, 1048577 gives 2, 0 gives 0.
std::uint64_t MiB(std::uint64_t bytes) { return (bytes + (std::uint64_t{1} << 20) - 1) >> 20; }

std::string OpenRefusal(const std::error_code& error) { return "cannot open: " + Reason(error); }

std::string ReadRefusal(const std::error_code& error) { return "cannot read: " + Reason(error); }

std::string KeyFileTooLarge(std::size_t limit) {
    // A limit of 1048576 reads "it runs past 1 MiB"; a limit that is not whole MiB is rounded up.
    return "not a key file: it runs past " + std::to_string(MiB(limit)) + " MiB";
}

std::string CannotWrite(const std::string& output, const std::error_code& error) {
    return "cannot write " + output + ": " + Reason(error);
}

std::string OutputIsInput(const std::string& output, std::string_view remedy) {
    return "the output " + output + " is the input file; " + std::string(remedy);
}

std::string Converted(const std::string& file, const std::string& output, std::uint64_t size) {
    // Only the two names go through EscapeControls; the size is plain digits.
    return EscapeControls(file) + " -> " + EscapeControls(output) + " (" + std::to_string(size) + " bytes)";
}

std::string CannotSearchFolder(const std::error_code& error) { return "cannot search its folder: " + Reason(error); }

std::string NotAByte(const std::string& text) { return "not a byte (0-255 or 0x00-0xFF): " + text; }

std::string NotACount(const std::string& option, const std::string& text) {
    return option + " takes a number of bytes (0x100 or 256), not " + text;
}
