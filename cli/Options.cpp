/*
 * Declares vbf2bin's command line with CLI11 and turns it into Options, or into the exit status
 * when the run should end. ParseOptions parses first, then derives what depends on the chosen
 * format: the Format itself, verification from --no-verify, and the fill byte and record width
 * from the format's defaults unless given. CheckCombinations runs last because it reads those
 * derived values, and rejects pairings that CLI11's own exclusions cannot express. Its
 * CLI::ValidationError, like any other parse error, is printed with the usage text and gives
 * status 2.
 */
#include "Options.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

// Printed after every usage error, below the error itself.
constexpr char kUsage[] =
    "usage: vbf2bin [-o DIR | -O PATH] [-f FORMAT] [--fill BYTE] [--line-bytes N] [--no-verify] FILE...\n"
    "       vbf2bin --info FILE...\n"
    "Try 'vbf2bin --help' for more.\n";

constexpr char kFooter[] =
    "Formats: image (default; <base>.bin: every block at its address modulo 16 MiB, from\n"
    "address 0, gaps 0x00), bin (<base>.bin: real addresses from the lowest block to the\n"
    "highest end, gaps 0xFF), ihex (<base>.hex), srec (<base>.srec), split (one\n"
    "<base>_<ADDRESS>.bin per block). Compressed data is decoded; block trailers and the\n"
    "file_checksum are verified before anything is written.\n"
    "Exit status: 0 when every file converted (with --info: would convert), 1 when any\n"
    "failed (the rest still convert), 2 for a usage error.";

// A byte as 0xNN or a decimal number.
unsigned char ParseByte(const std::string& text) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        // Base 0 lets stoul take decimal, "0x" hexadecimal and, with a leading 0, octal: "010"
        // gives 8.
        value = std::stoul(text, &used, 0);
    } catch (const std::exception&) {
        // Text with no number, or a number too large for unsigned long, leaves `used` at 0 so the
        // check below refuses it.
        used = 0;
    }
    // The empty check is needed because an empty string yields used 0, equal to its size; the '-'
    // check refuses negatives that stoul would otherwise accept, such as "-0".
    if (used != text.size() || text.empty() || text[0] == '-' || value > 0xFF) {
        throw CLI::ValidationError("--fill", "not a byte (0-255 or 0x00-0xFF): " + text);
    }
    return static_cast<unsigned char>(value);
}

void CheckCombinations(const Options& options, const CLI::App& app) {
    const auto fail = [](const std::string& what) { throw CLI::ValidationError(what); };
    // The one -O path cannot name the outputs of several inputs.
    if (options.output && options.files.size() != 1) fail("-O names the output of exactly one FILE");
    for (const std::string& file : options.files) {
        // Standard input has no file name to derive an output name from, so it needs -O unless
        // --info writes nothing.
        if (file == "-" && !options.output && !options.info) fail("FILE - (standard input) needs -O");
    }
    // Standard output can carry only one stream, and the split format writes several files.
    if (options.output && *options.output == "-" && options.format->OneFilePerBlock()) {
        fail("-O - (standard output) cannot take the split format's several files");
    }
    // app.count tells whether --fill was given, since options.fill always holds a value by now.
    if (app.count("--fill") && !options.format->fills) {
        fail(std::string("--fill has no gaps to fill in the ") + options.format->name + " format");
    }
    if (app.count("--line-bytes")) {
        if (options.format->maxLineBytes == 0) {
            fail(std::string("--line-bytes has no records to size in the ") + options.format->name + " format");
        }
        // An explicit 0, or more than the format's records allow, is refused; the help text gives
        // 255 for ihex and 250 for srec.
        if (options.lineBytes < 1 || options.lineBytes > options.format->maxLineBytes) {
            fail("--line-bytes must be 1 to " + std::to_string(options.format->maxLineBytes) + " for " +
                 options.format->name);
        }
    }
}

}  // namespace

ParsedOptions ParseOptions(int argc, char** argv) {
    CLI::App app("Converts VBF containers into flat images, real-address binaries, Intel HEX, S-records or one\n"
                 "file per block.",
                 "vbf2bin");
    Options options;
    std::string formatName = "image";
    std::string fill;
    CLI::Option* folder =
        app.add_option("-o,--output-dir", options.outputFolder, "Folder for the outputs (default: the current one)")
            ->type_name("DIR");
    CLI::Option* output =
        app.add_option("-O,--output", options.output, "The output's path, for exactly one FILE; - is standard output")
            ->type_name("PATH")
            ->excludes(folder);
    CLI::Option* format =
        app.add_option("-f,--format", formatName, "image, bin, ihex, srec or split (default: image)")
            ->type_name("FORMAT")
            ->check(CLI::IsMember(FormatNames()));
    CLI::Option* fillOption =
        app.add_option("--fill", fill, "Byte for the gaps of image and bin (default 0x00 and 0xFF)")->type_name("BYTE");
    CLI::Option* lineBytes =
        app.add_option("--line-bytes", options.lineBytes, "Data bytes per record: ihex 1-255 (16), srec 1-250 (32)")
            ->type_name("N");
    CLI::Option* noVerify = app.add_flag("--no-verify", "Convert even when checksums differ; warn instead");
    // --info writes nothing, so every option that shapes an output is excluded beside it.
    app.add_flag("--info", options.info,
                 "Report header fields, blocks, checksums and overlaps; write nothing")
        ->excludes(folder)
        ->excludes(output)
        ->excludes(format)
        ->excludes(fillOption)
        ->excludes(lineBytes)
        ->excludes(noVerify);
    app.add_option("FILE", options.files, "VBF files; - is standard input")->required()->type_name("");
    app.set_version_flag("--version", "vbf2bin " TESSARIN_VERSION " (Tessarin)");
    app.footer(kFooter);
    try {
        app.parse(argc, argv);
        // formatName has already passed the IsMember check against FormatNames().
        options.format = FindFormat(formatName);
        options.verify = noVerify->count() == 0;
        // An absent or empty --fill takes the format's own gap byte; the help text gives 0x00 for
        // image and 0xFF for bin.
        options.fill = fill.empty() ? options.format->defaultFill : ParseByte(fill);
        // Only an omitted --line-bytes takes the default; an explicit value is left for
        // CheckCombinations to range-check.
        if (!app.count("--line-bytes")) options.lineBytes = options.format->defaultLineBytes;
        CheckCombinations(options, app);
    } catch (const CLI::Success& done) {
        // CLI11 signals --help and --version as CLI::Success; app.exit prints the text and gives
        // their status.
        return {std::nullopt, app.exit(done)};  // --help or --version
    } catch (const CLI::ParseError& error) {
        std::cerr << "vbf2bin: " << error.what() << '\n' << kUsage;
        // Both CLI11's own errors and the ValidationErrors thrown above arrive here.
        return {std::nullopt, 2};
    }
    return {options, 0};
}
