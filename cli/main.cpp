// vbf2bin: converts VBF containers into flat binary images from the command line, or reports
// their blocks and checksums.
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

#include "Container.h"
#include "FileIdentity.h"
#include "ImageWriter.h"
#include "InfoReport.h"
#include "InputFile.h"
#include "Messages.h"
#include "Paths.h"

namespace {

constexpr char kVersion[] = "vbf2bin " TESSARIN_VERSION " (Tessarin)";
constexpr char kUsage[] =
    "usage: vbf2bin [-o DIR] FILE...\n"
    "       vbf2bin --info FILE...\n"
    "Try 'vbf2bin --help' for more.\n";

enum ExitStatus { kEveryFileDone = 0, kSomeFileFailed = 1, kUsageError = 2 };

// Inputs as large as the window program takes, and images of up to 16 MiB more than that.
constexpr std::uint64_t kInputSizeLimit = std::uint64_t{1} << 28;
constexpr std::uint64_t kImageHeadroom = std::uint64_t{1} << 24;

void Complain(const std::string& file, const std::string& what) {
    std::cerr << "vbf2bin: " << file << ": " << what << '\n';
}

// A file read whole and checked as a container; `status` tells whether it passed.
struct CheckedInput {
    vbf::Status status;
    vbf::InputFile file;
    vbf::BlockScan scan;
};

CheckedInput ReadAndCheck(const std::string& path) {
    CheckedInput input{vbf::Status::Ok, vbf::ReadInputFile(vbf::PathFromNarrow(path), kInputSizeLimit), {}};
    input.status = input.file.status;
    if (input.status == vbf::Status::Ok) {
        input.scan = vbf::ScanContainer(input.file.data.get(), input.file.length, input.file.length + kImageHeadroom);
        input.status = input.scan.status;
    }
    if (input.status != vbf::Status::Ok) {
        Complain(path, StatusMessage(input.status));
    }
    return input;
}

// Output names are the folder followed directly by the file name, so the folder needs a
// separator at its end.
std::string OutputPrefix(std::string folder) {
    const bool windows = vbf::kHostPathRules == vbf::PathRules::Windows;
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
int ForEachFile(const std::vector<std::string>& files, Work work) {
    StandardOutput standardOutput;
    int status = kEveryFileDone;
    for (const std::string& file : files) {
        bool passed = false;
        try {
            passed = work(file);
        } catch (const std::bad_alloc&) {
            Complain(file, kOutOfMemory);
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
    explicit Converter(std::string outputPrefix) : outputPrefix_(std::move(outputPrefix)) {}

    bool Convert(const std::string& file) {
        const std::string output = outputPrefix_ + vbf::BaseName(file) + ".bin";
        const std::filesystem::path outputPath = vbf::PathFromNarrow(output);
        const CheckedInput input = ReadAndCheck(file);
        if (input.status != vbf::Status::Ok) {
            return false;
        }
        if (vbf::IsSameFile(vbf::PathFromNarrow(file), outputPath)) {
            return Refuse(file, "the output " + output + " is the input file; choose another folder with -o");
        }
        const auto identity = vbf::IdentityOf(outputPath);
        const auto earlier = identity ? written_.find(*identity) : written_.end();
        if (earlier != written_.end()) {
            return Refuse(file, "the output " + output + " was already written from " + earlier->second +
                                    " in this run; choose another folder with -o");
        }
        const unsigned char* const data = input.file.data.get();
        vbf::OutputFile outputFile;
        vbf::ImageWriter image(outputFile, input.scan.imageLength);
        vbf::WriteBlocks(data, input.file.length, input.scan, image);
        if (outputFile.Open(outputPath) || image.Commit()) {
            return Refuse(file, StatusMessage(vbf::Status::WriteFailed));
        }
        if (const auto made = vbf::IdentityOf(outputPath)) {
            written_.emplace(*made, file);
        }
        std::cout << file << " -> " << output << " (" << input.scan.imageLength << " bytes)\n";
        return true;
    }

private:
    static bool Refuse(const std::string& file, const std::string& reason) {
        Complain(file, reason);
        return false;
    }

    const std::string outputPrefix_;
    std::map<vbf::FileIdentity, std::string> written_;
};

int ConvertFiles(const std::vector<std::string>& files, const std::string& outputPrefix) {
    Converter converter(outputPrefix);
    return ForEachFile(files, [&](const std::string& file) { return converter.Convert(file); });
}

int ReportFiles(const std::vector<std::string>& files) {
    bool first = true;
    return ForEachFile(files, [&](const std::string& file) {
        const CheckedInput input = ReadAndCheck(file);
        if (input.status != vbf::Status::Ok) {
            return false;
        }
        std::cout << (first ? "" : "\n") << file << '\n';
        first = false;
        return PrintInfo(std::cout, input.file.data.get(), input.file.length, input.scan);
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

    return info ? ReportFiles(files) : ConvertFiles(files, OutputPrefix(outputFolder));
}
