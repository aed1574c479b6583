// vbfpack: packs a container again from the folder that `vbf2bin -f unpack` wrote, or from a
// header and data files.
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/common/CommonWords.h"
#include "cli/common/Entry.h"
#include "cli/common/KeyFile.h"
#include "cli/common/Reporter.h"
#include "cli/vbfpack/PackFromFiles.h"
#include "cli/vbfpack/PackOptions.h"
#include "cli/vbfpack/Repack.h"
#include "cli/vbfpack/VbfpackWords.h"
#include "vbf/format/Signature.h"

namespace {

enum ExitStatus { kPacked = 0, kNotPacked = 1, kUsageError = 2 };

// The key of --private-key; none when it cannot be read or holds none (said through
// `reporter`).
std::unique_ptr<vbf::PrivateKey> ReadPrivateKey(const Reporter& reporter, const std::string& file) {
    const std::optional<std::string> pem = ReadKeyFile(reporter, file);
    if (!pem) return nullptr;
    std::string why;
    std::unique_ptr<vbf::PrivateKey> key = vbf::PrivateKey::FromPem(*pem, why);
    if (!key) {
        reporter.Complain(file, NotAPrivateKey(why));
    } else if (key->Bits() != vbf::kTableKeyBits) {
        reporter.Complain(file, KeySizeUnfit(key->Bits(), vbf::kTableKeyBits));
        return nullptr;
    }
    return key;
}

}  // namespace

const ProgramIdentity& ThisProgram() { return kVbfpackProgram; }

int Run(const Reporter& reporter, int argc, char** argv) {
    const ParsedPackOptions parsed = ParsePackOptions(reporter, argc, argv);
    if (!parsed.options) {
        return parsed.exitStatus;
    }
    const PackOptions& options = *parsed.options;
    std::unique_ptr<vbf::PrivateKey> key;
    if (options.privateKey && !(key = ReadPrivateKey(reporter, *options.privateKey))) {
        return kUsageError;
    }
    try {
        const bool packed =
            options.header ? PackFromFiles(reporter, options, key.get()) : Repack(reporter, options, key.get());
        return packed ? kPacked : kNotPacked;
    } catch (const std::bad_alloc&) {
        reporter.Complain(options.header.value_or(options.folder), kOutOfMemory);
        return kNotPacked;
    } catch (const std::length_error&) {  // more than a vector can hold, on 32 bits
        reporter.Complain(options.header.value_or(options.folder), kOutOfMemory);
        return kNotPacked;
    }
}

bool OptionTakesValue(const std::string& argument) { return IsPackOptionWithValue(argument); }
