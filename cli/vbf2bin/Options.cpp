/*
 * Builds vbf2bin's CLI11 parser, runs it, and turns what it caught into an Options. CommandLine
 * binds most options straight to fields of Options. It keeps --format, --fill, --line-bytes and
 * --memory-limit as text, which ParseOptions converts after parsing because their defaults and
 * ranges follow the chosen format. ParseOptions refuses leftover arguments, finds the format and
 * fills the derived fields, and only then calls CheckCombinations, which reads the format. Every
 * CLI::ParseError, the ValidationErrors thrown here included, becomes a usage complaint and exit
 * status 2.
 */
#include "cli/vbf2bin/Options.h"

#include <CLI/CLI.hpp>

#include "vbf/format/HeaderFields.h"
#include "cli/common/NumberOptions.h"
#include "cli/common/OptionValues.h"
#include "cli/vbf2bin/Vbf2binWords.h"

const ProgramIdentity kVbf2binProgram{"vbf2bin", kUsage};

namespace {

// Shown under the options by --help, as CommandLine sets it as the footer; status 2 is what
// ParseOptions returns for any parse error.
constexpr char kFooter[] =
    "Formats: image (default; <base>.bin: every block at its address modulo 16 MiB, from\n"
    "address 0, gaps 0x00), bin (<base>.bin: real addresses from the lowest block to the\n"
    "highest end, gaps 0xFF), ihex (<base>.hex), srec (<base>.srec), split (one\n"
    "<base>_<ADDRESS>.bin per block), unpack (a folder <base>/ of header.txt and one\n"
    "NN_ADDRESS.bin per block, which vbfpack packs again). Compressed data is decoded;\n"
    "block trailers and the file_checksum are verified before anything is written.\n"
    "Exit status: 0 when every file converted (with --info: would convert), 1 when any\n"
    "failed (the rest still convert), 2 for a usage error.";

// The largest dictionary an LZMA stream can name is just under 4 GiB; its decoder needs a
// little more.
constexpr unsigned kMostMemoryMiB = 4096 + 64;

// A number of MiB, written as the header writes numbers; in bytes.
std::uint64_t ParseMemoryLimit(const std::string& text) {
    const std::optional<std::uint32_t> value = vbf::ReadNumber(text);
    // Zero, anything above the most, and text that ReadNumber does not take are all refused, so
    // the accepted range is 1 to 4160 MiB.
    if (!value || *value < 1 || *value > kMostMemoryMiB) {
        throw CLI::ValidationError("--memory-limit", NotAMemoryLimit(text, kMostMemoryMiB));
    }
    // Widened before the shift so that 4160 MiB, 4362076160 bytes, does not overflow 32 bits; 256
    // gives 268435456.
    return std::uint64_t{*value} << 20;
}

// An argument that looks like an option and is none; a file may bear such a name, and is
// then given with a folder in front. The arguments that the parser left over hold these and
// "--", which ends the options.
void RefuseUnknownOptions(const CLI::App& app) {
    // allow_extras makes the parser keep what it does not know instead of failing, so this loop is
    // where unknown options are named.
    for (const std::string& unknown : app.remaining()) {
        if (unknown != "--") {
            throw CLI::ValidationError(UnknownOption(unknown));
        }
    }
}

// Rules across options that the parser's excludes cannot express; options.format must already be
// set, as several rules read it. The first broken rule is thrown.
void CheckCombinations(const Options& options, const CLI::App& app) {
    const auto fail = [](const std::string& what) { throw CLI::ValidationError(what); };
    // The parser does not require FILE, so its absence is caught here, after RefuseUnknownOptions
    // has had the chance to name an unknown option first.
    if (options.files.empty()) fail(kFileRequired);
    if (options.json && !options.info) fail(kJsonWithoutInfo);
    if (options.output && options.output->empty()) fail(kEmptyOutput);
    // -O names one output, so two files with -O fail here even though each would convert alone.
    if (options.output && options.files.size() != 1) fail(kOutputOfOneFile);
    for (const std::string& file : options.files) {
        // Standard input has no name to build an output from, so it needs -O, unless --info writes
        // nothing.
        if (file == "-" && !options.output && !options.info) fail(kStandardInputNeedsOutput);
    }
    if (options.output && *options.output == "-" && WritesBlockFiles(options.format->route)) {
        fail(SeveralFilesToStandardOutput(options.format->name));
    }
    // Asks whether --fill was typed, since options.fill always holds a byte, the format's default
    // when --fill is not given.
    if (app.count("--fill") && !WritesInPlace(options.format->route)) {
        fail(FillWithoutGaps(options.format->name));
    }
    if (app.count("--line-bytes")) {
        if (options.format->maxLineBytes == 0) {
            fail(LineBytesWithoutRecords(options.format->name));
        }
        // Text that is not a number was read as 0 and fails here as below 1; the message quotes
        // the text as typed, so "abc" is shown rather than 0.
        if (options.lineBytes < 1 || options.lineBytes > options.format->maxLineBytes) {
            fail(LineBytesOutOfRange(options.format->maxLineBytes, options.format->name,
                                     app.get_option("--line-bytes")->as<std::string>()));
        }
    }
}

// vbf2bin's parser, and what it fills in as it parses.
struct CommandLine {
    CommandLine();

    CLI::App app{"Converts VBF containers into flat images, real-address binaries, Intel HEX, S-records or one\n"
                 "file per block.",
                 "vbf2bin"};
    Options options;
    // Stays "image" when -f is not given; the -f check only lets through names from FormatNames().
    std::string formatName = "image";
    // Kept as text, because converting needs the format, which is known only after parsing.
    std::string fill;
    std::string lineBytesText;
    std::string memoryLimit;
    // Kept so that ParseOptions can ask count(), that is, whether each option was given at all.
    CLI::Option* fillOption = nullptr;
    CLI::Option* lineBytes = nullptr;
    CLI::Option* noVerify = nullptr;
    CLI::Option* memoryLimitOption = nullptr;
};

CommandLine::CommandLine() {
    CLI::Option* folder =
        app.add_option("-o,--output-dir", options.outputFolder, "Folder for the outputs (default: the current one)")
            ->type_name("DIR");
    CLI::Option* output =
        app.add_option("-O,--output", options.output, "The output's path, for exactly one FILE; - is standard output")
            ->type_name("PATH")
            ->excludes(folder);
    CLI::Option* format =
        app.add_option("-f,--format", formatName, "image, bin, ihex, srec, split or unpack (default: image)")
            ->type_name("FORMAT")
            ->check(CLI::IsMember(FormatNames()));
    fillOption =
        app.add_option("--fill", fill, "Byte for the gaps of image and bin (default 0x00 and 0xFF)")->type_name("BYTE");
    lineBytes =
        app.add_option("--line-bytes", lineBytesText, "Data bytes per record: ihex 1-255 (16), srec 1-250 (32)")
            ->type_name("N");
    noVerify = app.add_flag("--no-verify", "Convert even when checksums differ; warn instead");
    memoryLimitOption =
        app.add_option("--memory-limit", memoryLimit,
                       "Memory that decoding an LZMA block may take (default 256: more than any xz preset needs)")
            ->type_name("MiB");
    app.add_option("--public-key", options.publicKeys,
                   "PEM public key that signatures are checked with; may be given more than once")
        ->type_name("FILE")
        ->allow_extra_args(false);  // one FILE each time, as the other options take their value
    // --info writes nothing, so every option about outputs is refused with it; --public-key,
    // --memory-limit and --json stay allowed.
    app.add_flag("--info", options.info,
                 "Report header fields, blocks, checksums and overlaps; write nothing")
        ->excludes(folder)
        ->excludes(output)
        ->excludes(format)
        ->excludes(fillOption)
        ->excludes(lineBytes)
        ->excludes(noVerify);
    app.add_flag("--json", options.json, "With --info: write the report as one JSON document (see the README)");
    // Unknown options are named by RefuseUnknownOptions, before a FILE is asked for.
    app.allow_extras();
    // Collects every remaining positional argument, in order; the empty type name keeps the usage
    // line from showing one.
    app.add_option("FILE", options.files, "VBF files; - is standard input")->type_name("");
    // The version macro must expand to a string literal, because it is joined here by literal
    // concatenation.
    app.set_version_flag("--version", "vbf2bin " TESSARIN_VERSION " (Tessarin)");
    // "/..." is a file, as MSYS and Cygwin shells pass paths, never a Windows-style option.
    app.allow_windows_style_options(false);
    app.footer(kFooter);
}

}  // namespace

vbf::ReadOptions ReadingOptions(const Options& options) {
    vbf::ReadOptions reading;
    reading.headerEnd = vbf::HeaderEnd::BracesClose;
    reading.verifiesTable = true;
    reading.decoderMemoryLimit = options.memoryLimit;
    return reading;
}

ParsedOptions ParseOptions(const Reporter& reporter, int argc, char** argv) {
    CommandLine line;
    Options& options = line.options;
    try {
        line.app.parse(argc, argv);
        RefuseUnknownOptions(line.app);
        // The name has passed the -f membership check, or is the default "image".
        options.format = FindFormat(line.formatName);
        // count() is 0 unless --no-verify was given, so verifying is the default.
        options.verify = line.noVerify->count() == 0;
        // Left untouched when --memory-limit is not given, so the field keeps
        // vbf::kDecoderMemoryLimit.
        if (line.memoryLimitOption->count()) options.memoryLimit = ParseMemoryLimit(line.memoryLimit);
        // Must follow FindFormat, because the default fill is taken from the format found just
        // above.
        options.fill = line.fillOption->count() ? ParseByte("--fill", line.fill) : options.format->defaultFill;
        // Not a number: 0, which no format takes.
        options.lineBytes = line.lineBytes->count() ? vbf::ReadNumber(line.lineBytesText).value_or(0)
                                                    : options.format->defaultLineBytes;
        // Runs last, so every field it checks is already filled.
        CheckCombinations(options, line.app);
    } catch (const CLI::Success& done) {
        // app.exit prints the help or version and returns the status for it.
        return {std::nullopt, line.app.exit(done)};  // --help or --version
    } catch (const CLI::ParseError& error) {
        reporter.ComplainOfUsage(error.what());
        return {std::nullopt, 2};
    }
    return {options, 0};
}

// Builds a whole parser on each call, so the answer follows the options ParseOptions declares;
// nothing is parsed.
bool IsOptionWithValue(const std::string& argument) { return TakesNextArgument(CommandLine().app, argument); }
