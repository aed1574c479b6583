// vbf2bin: converts VBF containers into flat images, real-address binaries, Intel HEX,
// S-records or one file per block, or reports what they hold.
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/common/CommonWords.h"
#include "cli/common/Entry.h"
#include "cli/common/Reporter.h"
#include "cli/common/StandardOutput.h"
#include "cli/vbf2bin/Conversion.h"
#include "cli/vbf2bin/InfoReport.h"
#include "cli/vbf2bin/InfoWriters.h"
#include "cli/vbf2bin/Options.h"
#include "cli/vbf2bin/Signatures.h"

namespace {

// Status 1 also covers a standard output that fails to finish; status 2 also covers public keys
// that fail to load.
enum ExitStatus { kEveryFileDone = 0, kSomeFileFailed = 1, kUsageError = 2 };

// Runs `work` on each file in turn. Its messages name the file, and a failure, memory
// running out included, ends only that file's work; `failed` hears of such a failure.
template <class Work, class Failed>
int ForEachFile(const Reporter& reporter, const std::vector<std::string>& files, StandardOutput& standardOutput,
                Work work, Failed failed) {
    // The status only ever moves from 0 to 1: with files a, b and c where only b fails, a and c
    // are still worked and the run returns 1.
    int status = kEveryFileDone;
    for (const std::string& file : files) {
        // Stays false when work throws, so a file whose memory ran out counts as failed.
        bool passed = false;
        try {
            passed = work(file);
        } catch (const std::bad_alloc&) {
            reporter.Complain(file, kOutOfMemory);
            failed(file, kOutOfMemory);
        } catch (const std::length_error&) {  // more than a container can hold, on 32 bits
            reporter.Complain(file, kOutOfMemory);
            failed(file, kOutOfMemory);
        }
        if (!passed) {
            status = kSomeFileFailed;
        }
        standardOutput.Flush();
    }
    return status;
}

int ReportFiles(const Reporter& reporter, const Options& options, const std::vector<vbf::NamedKey>& keys) {
    // One writer serves the whole run, JSON under --json and text otherwise; RunEnds is called
    // once, after the last file.
    const std::unique_ptr<InfoWriter> writer = options.json ? MakeJsonWriter(std::cout) : MakeTextWriter(std::cout);
    StandardOutput standardOutput(reporter);
    const int status = ForEachFile(
        reporter, options.files, standardOutput,
        [&](const std::string& file) {
            // Under --info a file passes only when its report says it would convert, so a file
            // that would be refused makes the status 1 even though its report was printed.
            return ReportInfo(reporter, *writer, file, ReadingOptions(options), keys).converts;
        },
        [&](const std::string& file, const std::string& why) { writer->Failed(file, why); });
    writer->RunEnds();
    // A standard output that fails to finish turns an otherwise clean run into status 1.
    return standardOutput.Finish() ? status : kSomeFileFailed;
}

int ConvertFiles(const Reporter& reporter, const Options& options, const std::vector<vbf::NamedKey>& keys) {
    Converter converter(reporter, options, keys);
    StandardOutput standardOutput(reporter);
    const int status = ForEachFile(
        reporter, options.files, standardOutput, [&](const std::string& file) { return converter.Convert(file); },
        [](const std::string&, const std::string&) {});
    return standardOutput.Finish() ? status : kSomeFileFailed;
}

}  // namespace

const ProgramIdentity& ThisProgram() { return kVbf2binProgram; }

int Run(const Reporter& reporter, int argc, char** argv) {
    const ParsedOptions parsed = ParseOptions(reporter, argc, argv);
    if (!parsed.options) {
        return parsed.exitStatus;
    }
    // Keys are loaded once, before any file is read; any key that fails to load ends the run as a
    // usage error.
    const std::optional<std::vector<vbf::NamedKey>> keys = LoadKeys(reporter, parsed.options->publicKeys);
    if (!keys) {
        return kUsageError;
    }
    return parsed.options->info ? ReportFiles(reporter, *parsed.options, *keys)
                                : ConvertFiles(reporter, *parsed.options, *keys);
}

bool OptionTakesValue(const std::string& argument) { return IsOptionWithValue(argument); }
