#pragma once
// Converting the files of one run: each input read, checked, decoded and verified, then
// written in the run's format; an output never replaces its input or an output that an
// earlier file of the run wrote.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BlockWriter.h"
#include "FileIdentity.h"
#include "Options.h"
#include "Verification.h"

class Converter {
public:
    explicit Converter(const Options& options) : options_(options) {}

    // Reports on stderr why `file` was not converted, and warnings; prints each output made.
    bool Convert(const std::string& file);

private:
    // The image of a regular file or a pipe, read once and written in place as it is read.
    bool ConvertInOnePass(const std::string& file);
    // Every other conversion, from the input held in memory.
    bool ConvertInMemory(const std::string& file);
    bool InOnePass(const std::string& file) const;

    // Reports the checksums that do not hold; whether the file may still be converted.
    bool AcceptChecksums(const std::string& file, const std::vector<vbf::TrailerCheck>& trailers,
                         const std::optional<vbf::FileChecksumCheck>& fileChecksum) const;
    void WarnOfOverlaps(const std::string& file, const std::vector<std::string>& overlaps) const;
    // The overlaps among `blocks` (none: they could not be found again).
    void WarnOfOverlaps(const std::string& file, const std::optional<std::vector<vbf::DataBlock>>& blocks) const;
    // Why writing `output` for `file` must not happen, or nothing.
    std::string ForbiddenOutput(const std::string& file, const std::string& output) const;
    // Prints an output made and remembers it.
    void Made(const std::string& file, const std::string& output, std::uint64_t size);

    const Options& options_;
    std::map<vbf::FileIdentity, std::string> written_;  // the outputs made, and by which file
};
