/*
 * Parses vbfpack's command line with CLI11 into PackOptions. PackCommandLine binds each option
 * either to a field or to raw strings. ParsePackOptions parses, converts the --block, --join-gap
 * and --fill texts, and checks that the options pick one way of packing: DIR alone, or --header
 * with data and -o. The --set arguments are checked afterwards, outside the try, and complain
 * through the reporter rather than by exception. --help and --version end parsing through
 * CLI::Success with the status that app.exit returns.
 */
#include "cli/vbfpack/PackOptions.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string_view>

#include "cli/common/NumberOptions.h"
#include "cli/common/OptionValues.h"
#include "cli/vbfpack/VbfpackWords.h"
#include "vbf/format/HeaderEdit.h"
#include "vbf/format/HeaderFields.h"

const ProgramIdentity kVbfpackProgram{"vbfpack", kPackUsage};

namespace {

// The usage-error status that the footer's exit-status line promises.
constexpr int kUsageError = 2;

// Printed by --help after the options; it states the exit statuses that ParsePackOptions and
// packing return.
constexpr char kFooter[] =
    "DIR holds header.txt, the header as written, and a file NN_AAAAAAAA.bin for each block in\n"
    "its place NN from 01 at address AAAAAAAA, its data decoded. The header is kept byte for\n"
    "byte but for file_checksum and, in a signed file, the verification table's statements;\n"
    "the table's block is made anew. Each block is compressed as data_format_identifier says.\n"
    "A signature stays while the signed data is unchanged; where it changed, the file is\n"
    "signed anew (RSASSA-PSS, SHA-256, salt 32) with --private-key, or written without its\n"
    "signatures with --drop-signature, and is refused otherwise.\n"
    "With --header instead of DIR, the container is packed from that header and data files:\n"
    "each --block file is a block at its address; each --from file (Intel HEX, S-records, or a\n"
    "VBF whose checks all hold) gives a block for each run of its data, the file's runs that\n"
    "touch or lie closer than --join-gap bytes joined, the gap filled with --fill. Blocks go\n"
    "in address order; where the header has verification_block_start, the table's block is\n"
    "made from the others, last.\n"
    "Exit status: 0 when packed, 1 when not (nothing is written), 2 for a usage error.";

// The options as the command line gives them, checked against each other; throws a
// CLI::ValidationError naming what is wrong.
void CheckWayOfPacking(const PackOptions& options, bool dataOptions) {
    // Example: "vbfpack --from a.hex" has no DIR and no --header but does have data options, so it
    // gets kFilesWithoutHeader. A bare "vbfpack" gets kDirOrHeader. "--fill 0 DIR" counts as DIR
    // with files, because dataOptions includes --fill and --join-gap.
    if (!options.folder.empty() && (options.header || dataOptions)) throw CLI::ValidationError(kDirWithFiles);
    if (options.folder.empty() && !options.header) {
        throw CLI::ValidationError(dataOptions ? kFilesWithoutHeader : kDirOrHeader);
    }
    if (options.header && options.blocks.empty() && options.from.empty()) throw CLI::ValidationError(kHeaderWithoutData);
    if (options.header && !options.output) throw CLI::ValidationError(kHeaderWithoutOutput);
}

// The block of a --block argument "ADDRESS:FILE".
BlockArgument ParseBlock(const std::string& argument) {
    // Splits at the first colon, so the file may hold colons: "0x1000:a:b.bin" gives the file
    // "a:b.bin". A missing colon, an address that does not read as a number, or an empty file name
    // throws a ValidationError.
    const std::size_t colon = argument.find(':');
    const std::optional<std::uint32_t> address =
        colon == std::string::npos ? std::nullopt : vbf::ReadNumber(std::string_view(argument).substr(0, colon));
    if (!address || colon + 1 == argument.size()) throw CLI::ValidationError(BlockArgumentInvalid(argument));
    return BlockArgument{*address, argument.substr(colon + 1)};
}

// The statement of a --set argument "NAME=VALUE"; none, said as a usage error, where it has
// no "=", would not read back as one statement, or names one that the data decides.
std::optional<std::pair<std::string, std::string>> ParseSet(const Reporter& reporter, const std::string& argument) {
    // Splits at the first '=', so the value may itself contain '='.
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) {
        reporter.ComplainOfUsage(SetWithoutValue(argument));
        return std::nullopt;
    }
    std::pair<std::string, std::string> statement{argument.substr(0, equals), argument.substr(equals + 1)};
    // These statements are derived from the data, so a --set of any of them is refused even when
    // its value would be placeable.
    for (const char* derived : {"file_checksum", "verification_block_length", "verification_block_root_hash"}) {
        if (statement.first == derived) {
            reporter.ComplainOfUsage(SetOfDerivedStatement(derived));
            return std::nullopt;
        }
    }
    if (!vbf::PlaceableStatement(statement.first, statement.second)) {
        // A value containing CR or LF gets its own message; any other unplaceable statement gets
        // the general one, naming the whole argument.
        const bool twoLines = statement.second.find_first_of("\r\n") != std::string::npos;
        reporter.ComplainOfUsage(twoLines ? SetValueOnTwoLines(statement.first) : SetNotPlaceable(argument));
        return std::nullopt;
    }
    return statement;
}

// vbfpack's parser, and what it fills in as it parses.
struct PackCommandLine {
    PackCommandLine();

    CLI::App app{"Packs a VBF container from a folder that vbf2bin -f unpack wrote, or from a header and data files.",
                 "vbfpack"};
    PackOptions options;
    std::vector<std::string> sets;
    std::vector<std::string> blocks;
    std::string joinGap;
    std::string fill;
    CLI::Option* joinGapOption = nullptr;
    CLI::Option* fillOption = nullptr;
};

PackCommandLine::PackCommandLine() {
    app.add_option("-o,--output", options.output,
                   "The container to write, - for standard output (default with DIR: the folder's own name with .vbf, "
                   "beside it, which must not exist)")
        ->type_name("OUT");
    CLI::Option* privateKey =
        app.add_option("--private-key", options.privateKey,
                       "PEM private key (unencrypted PKCS#8 or PKCS#1) that signs the file anew where its signed data "
                       "changed")
            ->type_name("FILE");
    app.add_option("--sign-as", options.signAs, "The statement that takes the new signature (default sw_signature_dev)")
        ->type_name("STATEMENT")
        ->check(CLI::IsMember({"sw_signature_dev", "sw_signature"}))
        ->needs(privateKey);
    app.add_flag("--drop-signature", options.dropSignature,
                 "Where the signed data changed, write the file without its signature statements")
        ->excludes(privateKey);
    app.add_option("--set", sets, "Sets a header statement NAME = VALUE;, added where the header has none; may be "
                                  "given more than once")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app.add_option("--header", options.header, "Packs from files: the header, from vbf_version to the \"}\" that closes it")
        ->type_name("FILE");
    app.add_option("--block", blocks, "A block of FILE's bytes at ADDRESS; may be given more than once")
        ->type_name("ADDRESS:FILE")
        ->allow_extra_args(false);
    app.add_option("--from", options.from, "Intel HEX, S-records or a VBF: a block for each run of its data; may be "
                                           "given more than once")
        ->type_name("FILE")
        ->allow_extra_args(false);
    // The option pointers are kept so that ParsePackOptions can tell, through count(), whether
    // --join-gap and --fill were given.
    joinGapOption =
        app.add_option("--join-gap", joinGap, "Joins each --from file's runs closer than N bytes into one block (default 0)")
            ->type_name("N");
    fillOption =
        app.add_option("--fill", fill, "The byte that fills the gaps that --join-gap joins (default 0xFF)")
            ->type_name("BYTE");
    app.add_option("DIR", options.folder, "The unpacked folder")->type_name("");
    app.set_version_flag("--version", "vbfpack " TESSARIN_VERSION " (Tessarin)");
    // "/..." is a file, as MSYS and Cygwin shells pass paths, never a Windows-style option.
    app.allow_windows_style_options(false);
    app.footer(kFooter);
}

}  // namespace

ParsedPackOptions ParsePackOptions(const Reporter& reporter, int argc, char** argv) {
    PackCommandLine line;
    CLI::App& app = line.app;
    PackOptions& options = line.options;
    try {
        app.parse(argc, argv);
        // ParseBlock and CheckWayOfPacking throw CLI::ValidationError, a CLI::ParseError, so their
        // failures become usage errors in the catch below.
        for (const std::string& block : line.blocks) options.blocks.push_back(ParseBlock(block));
        // Without these options, joinGap and fill keep PackOptions' defaults.
        if (line.joinGapOption->count()) options.joinGap = ParseCount("--join-gap", line.joinGap);
        if (line.fillOption->count()) options.fill = ParseByte("--fill", line.fill);
        CheckWayOfPacking(options, !line.blocks.empty() || !options.from.empty() || line.joinGapOption->count() ||
                                       line.fillOption->count());
    } catch (const CLI::Success& done) {
        // app.exit prints the help or version text and gives the status to return.
        return {std::nullopt, app.exit(done)};  // --help or --version
    } catch (const CLI::ParseError& error) {
        reporter.ComplainOfUsage(error.what());
        return {std::nullopt, kUsageError};
    }
    // Sets are kept in command-line order; the first one refused ends the parse with status 2.
    for (const std::string& argument : line.sets) {
        const std::optional<std::pair<std::string, std::string>> statement = ParseSet(reporter, argument);
        if (!statement) return {std::nullopt, kUsageError};
        options.sets.push_back(*statement);
    }
    return {options, 0};
}

// Builds a fresh parser only to ask whether `argument` is an option that takes the next argument
// as its value.
bool IsPackOptionWithValue(const std::string& argument) { return TakesNextArgument(PackCommandLine().app, argument); }
