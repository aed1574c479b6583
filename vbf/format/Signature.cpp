#include "vbf/format/Signature.h"

namespace vbf {

namespace {

// The start of every block of `pem` labelled `label`.
std::vector<std::size_t> PemBlocks(std::string_view pem, std::string_view label) {
    const std::string begin = "-----BEGIN " + std::string(label) + "-----";
    std::vector<std::size_t> starts;
    for (std::size_t at = pem.find(begin); at != std::string_view::npos; at = pem.find(begin, at + begin.size())) {
        starts.push_back(at);
    }
    return starts;
}

}  // namespace

std::vector<std::unique_ptr<PublicKey>> PublicKey::AllFromPem(std::string_view pem, std::string& why) {
    std::vector<std::size_t> starts = PemBlocks(pem, "PUBLIC KEY");
    if (starts.empty()) starts.push_back(0);  // for FromPem to say why there is none
    std::vector<std::unique_ptr<PublicKey>> keys;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : pem.size();
        std::unique_ptr<PublicKey> key = FromPem(pem.substr(starts[i], end - starts[i]), why);
        if (!key) {
            if (starts.size() > 1) why = "key " + std::to_string(i + 1) + ": " + why;
            return {};
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

std::optional<std::string> PrivatePemRefusal(std::string_view pem) {
    const bool encrypted = pem.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string_view::npos ||
                           pem.find("Proc-Type: 4,ENCRYPTED") != std::string_view::npos;
    if (encrypted) {
        return "the key is encrypted, and no passphrase is asked for here: give it decrypted "
               "(openssl pkey -in KEY -out PLAIN.pem)";
    }
    const std::size_t keys = PemBlocks(pem, "PRIVATE KEY").size() + PemBlocks(pem, "RSA PRIVATE KEY").size();
    if (keys > 1) return "it holds " + std::to_string(keys) + " keys, and one key signs: give that key alone";
    return std::nullopt;
}

}  // namespace vbf
