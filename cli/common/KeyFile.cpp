/*
 * Reads a key file with a single read capped one byte past kKeyFileLimit, so a file that runs on
 * is refused without being read whole; each failure is reported and yields nothing.
 */
#include "cli/common/KeyFile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "cli/common/CommonWords.h"

std::optional<std::string> ReadKeyFile(const Reporter& reporter, const std::string& file) {
    std::ifstream in(std::filesystem::u8path(file), std::ios::binary);
    if (!in.is_open()) {
        reporter.Complain(file, OpenRefusal(std::error_code(errno, std::generic_category())));
        return std::nullopt;
    }
    std::string text(kKeyFileLimit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Only bad() is a failure here, because a file shorter than the buffer also sets eof and fail.
    if (in.bad()) {
        reporter.Complain(file, kCannotReadKey);
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kKeyFileLimit) {
        reporter.Complain(file, KeyFileTooLarge(kKeyFileLimit));
        return std::nullopt;
    }
    return text;
}
