/*
 * Reads the keys of every --public-key file, in order, and names each after its file. The first
 * file that fails ends the loading with nothing, which drops the keys already read.
 */
#include "cli/vbf2bin/Signatures.h"

#include "cli/common/KeyFile.h"
#include "cli/vbf2bin/Vbf2binWords.h"

std::optional<std::vector<vbf::NamedKey>> LoadKeys(const Reporter& reporter, const std::vector<std::string>& files) {
    std::vector<vbf::NamedKey> keys;
    for (const std::string& file : files) {
        const std::optional<std::string> pem = ReadKeyFile(reporter, file);
        if (!pem) return std::nullopt;
        std::string why;
        std::vector<std::unique_ptr<vbf::PublicKey>> found = vbf::PublicKey::AllFromPem(*pem, why);
        if (found.empty()) {
            reporter.Complain(file, NotAKey(why));
            return std::nullopt;
        }
        for (std::size_t i = 0; i < found.size(); ++i) {
            // A file of three keys gives key.pem#1, #2 and #3; a single key keeps the plain name.
            keys.push_back({found.size() > 1 ? file + "#" + std::to_string(i + 1) : file, std::move(found[i])});
        }
    }
    return keys;
}
