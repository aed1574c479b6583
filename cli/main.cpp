// vbf2bin: converts VBF containers into flat images, real-address binaries, Intel HEX,
// S-records or one file per block, or reports what they hold.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Conversion.h"
#include "cli/Entry.h"
#include "cli/Messages.h"
#include "cli/InfoReport.h"
#include "cli/Options.h"
#include "cli/Signatures.h"

namespace {

enum ExitStatus { kEveryFileDone = 0, kSomeFileFailed = 1, kUsageError = 2 };

// What is printed for the files must reach its reader: a report or a list of outputs that did
// not is a failure like any other. The reason is taken when a flush first fails, before later
// calls can change errno.
class StandardOutput {
public:
    void Flush() {
        if (reason_ == 0 && !(std::cout.flush() && std::fflush(stdout) == 0)) {
            reason_ = errno != 0 ? errno : EIO;
        }
    }
    // Reports a failure on stderr; true when everything was written.
    bool Finish() {
        Flush();
        if (reason_ != 0) {
            Complain(kStandardOutput, std::generic_category().message(reason_));
        }
        return reason_ == 0;
    }

private:
    int reason_ = 0;
};

// Runs `work` on each file in turn. Its messages name the file, and a failure, memory
// running out included, ends only that file's work.
template <class Work>
int ForEachFile(const std::vector<std::string>& files, Work work) {
    StandardOutput standardOutput;
    int status = kEveryFileDone;
    for (const std::string& file : files) {
        bool passed = false;
        try {
            passed = work(file);
        } catch (const std::bad_alloc&) {
            Complain(file, kOutOfMemory);
        } catch (const std::length_error&) {  // more than a container can hold, on 32 bits
            Complain(file, kOutOfMemory);
        }
        if (!passed) {
            status = kSomeFileFailed;
        }
        standardOutput.Flush();
    }
    return standardOutput.Finish() ? status : kSomeFileFailed;
}

int ReportFiles(const Options& options, const std::vector<NamedKey>& keys) {
    std::string separator;  // between reports
    return ForEachFile(options.files, [&](const std::string& file) {
        const InfoOutcome outcome = ReportInfo(std::cout, file, separator, ReadingOptions(options), keys);
        if (outcome.printed) {
            separator = "\n";
        }
        return outcome.converts;
    });
}

int ConvertFiles(const Options& options, const std::vector<NamedKey>& keys) {
    Converter converter(options, &keys);
    return ForEachFile(options.files, [&](const std::string& file) { return converter.Convert(file); });
}

}  // namespace

int Run(int argc, char** argv) {
    const ParsedOptions parsed = ParseOptions(argc, argv);
    if (!parsed.options) {
        return parsed.exitStatus;
    }
    const std::optional<std::vector<NamedKey>> keys = LoadKeys(parsed.options->publicKeys);
    if (!keys) {
        return kUsageError;
    }
    return parsed.options->info ? ReportFiles(*parsed.options, *keys) : ConvertFiles(*parsed.options, *keys);
}
