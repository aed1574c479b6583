// vbfpack: packs a container again from the folder that `vbf2bin -f unpack` wrote.
#include <CLI/CLI.hpp>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Entry.h"
#include "cli/Messages.h"
#include "cli/Repack.h"

namespace {

// The statuses the footer promises.
enum ExitStatus { kPacked = 0, kNotPacked = 1, kUsageError = 2 };

constexpr char kFooter[] =
    "DIR holds header.txt, the header as written, and a file NN_AAAAAAAA.bin for each block in\n"
    "its place NN from 01 at address AAAAAAAA, its data decoded. The header is kept byte for\n"
    "byte but for file_checksum and, in a signed file, the verification table's statements;\n"
    "the table's block is made anew. Each block is compressed as data_format_identifier says.\n"
    "A signature stays while the signed data is unchanged; where it changed, the file is\n"
    "signed anew (RSASSA-PSS, SHA-256, salt 32) with --private-key, or written without its\n"
    "signatures with --drop-signature, and is refused otherwise.\n"
    "Exit status: 0 when packed, 1 when not (nothing is written), 2 for a usage error.";

}  // namespace

int Run(int argc, char** argv) {
    SpeakAs("vbfpack", kPackUsage);
    CLI::App app("Packs a VBF container from a folder that vbf2bin -f unpack wrote.", "vbfpack");
    PackOptions options;
    app.add_option("-o,--output", options.output, "The container to write (default: DIR.vbf, which must not exist)")
        ->type_name("OUT");
    CLI::Option* privateKey =
        app.add_option("--private-key", options.privateKey,
                       "PEM private key (unencrypted PKCS#8 or PKCS#1) that signs the file anew where its signed data "
                       "changed")
            ->type_name("FILE");
    // Only these two statements may take the new signature, and naming one needs --private-key.
    app.add_option("--sign-as", options.signAs, "The statement that takes the new signature (default sw_signature_dev)")
        ->type_name("STATEMENT")
        ->check(CLI::IsMember({"sw_signature_dev", "sw_signature"}))
        ->needs(privateKey);
    // Dropping and re-signing are mutually exclusive.
    app.add_flag("--drop-signature", options.dropSignature,
                 "Where the signed data changed, write the file without its signature statements")
        ->excludes(privateKey);
    std::vector<std::string> sets;
    app.add_option("--set", sets, "Sets a header statement NAME = VALUE;, added where the header has none; may be "
                                  "given more than once")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    app.add_option("DIR", options.folder, "The unpacked folder")->required()->type_name("");
    app.set_version_flag("--version", "vbfpack " TESSARIN_VERSION " (Tessarin)");
    app.footer(kFooter);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return app.exit(done);
    } catch (const CLI::ParseError& error) {
        ComplainOfUsage(error.what());
        return kUsageError;
    }
    // ParseSet reports its own complaint; a bad --set ends the run as a usage error before the
    // folder is read.
    for (const std::string& argument : sets) {
        const std::optional<std::pair<std::string, std::string>> statement = ParseSet(argument);
        if (!statement) return kUsageError;
        options.sets.push_back(*statement);
    }
    std::unique_ptr<vbf::PrivateKey> key;
    // The key is read and checked before any repacking, so a bad key costs nothing; `key` stays
    // null when no --private-key is given.
    if (options.privateKey && !(key = ReadPrivateKey(*options.privateKey))) {
        return kUsageError;
    }
    try {
        // Repack reports its own refusals and writes nothing when it returns false.
        return Repack(options, key.get()) ? kPacked : kNotPacked;
    } catch (const std::bad_alloc&) {
        Complain(options.folder, kOutOfMemory);
        return kNotPacked;
    }
}
