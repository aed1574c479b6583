// vbf2bin: converts VBF containers into flat binary images from the command line, or reports
// their blocks and checksums, with the conversion code of the window program.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "AnsiPath.h"
#include "ConvertCommand.h"
#include "FileAccess.h"
#include "FileIdentity.h"
#include "InfoReport.h"
#include "StderrBackend.h"
#include "VbfImage.h"

namespace {

constexpr char kVersion[] = "vbf2bin 1.1 (Tessarin)";
constexpr char kUsage[] =
    "usage: vbf2bin [-o DIR] FILE...\n"
    "       vbf2bin --info FILE...\n"
    "Try 'vbf2bin --help' for more.\n";

enum ExitStatus { kEveryFileDone = 0, kSomeFileFailed = 1, kUsageError = 2 };

// Output names are the folder followed directly by the file name, so the folder needs a
// separator at its end.
AnsiString OutputPrefix(std::string folder) {
    const bool windows = kHostPathRules == PathRules::Windows;
    const std::string separators = windows ? "\\/:" : "/";
    if (!folder.empty() && separators.find(folder.back()) == std::string::npos) {
        folder += windows ? '\\' : '/';
    }
    return folder;
}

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
            std::cerr << "vbf2bin: standard output: " << std::generic_category().message(reason_) << '\n';
        }
        return reason_ == 0;
    }

private:
    int reason_ = 0;
};

// Runs `work` on each file in turn. Its messages name the file, and a failure, memory
// running out included, ends only that file's work.
template <class Work>
int ForEachFile(StderrBackend& backend, const std::vector<std::string>& files, Work work) {
    StandardOutput standardOutput;
    int status = kEveryFileDone;
    for (const std::string& file : files) {
        backend.SetFile(file);
        bool passed = false;
        try {
            passed = work(file);
        } catch (const std::bad_alloc&) {
            backend.ShowMessage("Not enough memory", "");
        }
        if (!passed) {
            status = kSomeFileFailed;
        }
        standardOutput.Flush();
    }
    return standardOutput.Finish() ? status : kSomeFileFailed;
}

// Refuses an output that would replace the input itself or an image that an earlier file of
// this run wrote; otherwise converts and remembers the output as written by `file`.
class Converter {
public:
    Converter(StderrBackend& backend, AnsiString outputPrefix)
        : backend_(backend), outputPrefix_(std::move(outputPrefix)) {}

    bool Convert(const std::string& file) {
        const AnsiString output = outputPrefix_ + MakeBaseName(file) + ".bin";
        const std::filesystem::path outputPath = AnsiPath(output);
        if (vbf::IsSameFile(AnsiPath(file), outputPath)) {
            return Refuse("the output " + output.str() + " is the input file; choose another folder with -o");
        }
        const auto identity = vbf::IdentityOf(outputPath);
        const auto earlier = identity ? written_.find(*identity) : written_.end();
        if (earlier != written_.end()) {
            return Refuse("the output " + output.str() + " was already written from " + earlier->second +
                          " in this run; choose another folder with -o");
        }
        uint32_t imageSize = 0;
        if (!ConvertFile(file, outputPrefix_, imageSize)) {
            return false;
        }
        if (const auto made = vbf::IdentityOf(outputPath)) {
            written_.emplace(*made, file);
        }
        std::cout << file << " -> " << output.str() << " (" << imageSize << " bytes)\n";
        return true;
    }

private:
    bool Refuse(const std::string& reason) {
        backend_.ShowMessage(reason, "");
        return false;
    }

    StderrBackend& backend_;
    const AnsiString outputPrefix_;
    std::map<vbf::FileIdentity, std::string> written_;
};

int ConvertFiles(StderrBackend& backend, const std::vector<std::string>& files,
                 const AnsiString& outputPrefix) {
    Converter converter(backend, outputPrefix);
    return ForEachFile(backend, files, [&](const std::string& file) { return converter.Convert(file); });
}

int ReportFiles(StderrBackend& backend, const std::vector<std::string>& files) {
    bool first = true;
    return ForEachFile(backend, files, [&](const std::string& file) {
        uint32_t inputLength = 0;
        uint32_t imageSize = 0;
        if (!LoadInput(file, inputLength) || !BuildImage(inputLength, imageSize)) {
            return false;
        }
        std::cout << (first ? "" : "\n") << file << '\n';
        first = false;
        return PrintInfo(std::cout, InputBuffer.get(), inputLength, BlockTable, imageSize);
    });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Converts VBF containers into flat binary images that start at address 0.",
                 "vbf2bin");
    std::vector<std::string> files;
    std::string outputFolder;
    bool info = false;
    CLI::Option* output = app.add_option("-o,--output", outputFolder,
                                         "Folder for the images (default: the current one)")
                              ->type_name("DIR");
    app.add_flag("--info", info, "Report header fields, blocks and checksums; write nothing")
        ->excludes(output);
    app.add_option("FILE", files, "VBF files")->required()->type_name("");
    app.set_version_flag("--version", kVersion);
    app.footer(
        "Each FILE becomes DIR/<base name>.bin. Exit status: 0 when every file converted\n"
        "(with --info: would convert, and every checksum present matches),\n"
        "1 otherwise, 2 for a usage error.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return app.exit(done);  // --help or --version
    } catch (const CLI::ParseError& error) {
        std::cerr << "vbf2bin: " << error.what() << '\n' << kUsage;
        return kUsageError;
    }

    StderrBackend backend;
    SetBackend(&backend);
    return info ? ReportFiles(backend, files)
                : ConvertFiles(backend, files, OutputPrefix(outputFolder));
}
