#pragma once
// Converting the files of one run: each input read, checked, decoded and verified, then
// written in the run's format; an output never replaces its input or an output that an
// earlier file of the run wrote.
#include <map>
#include <string>

#include "FileIdentity.h"
#include "Options.h"

class Converter {
public:
    explicit Converter(const Options& options) : options_(options) {}

    // Reports on stderr why `file` was not converted, and warnings; prints each output made.
    bool Convert(const std::string& file);

private:
    // Why writing `output` for `file` must not happen, or nothing.
    std::string ForbiddenOutput(const std::string& file, const std::string& output) const;

    const Options& options_;
    std::map<vbf::FileIdentity, std::string> written_;  // the outputs made, and by which file
};
