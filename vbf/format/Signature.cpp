#include "vbf/format/Signature.h"

namespace vbf {

std::optional<std::string> EncryptedKey(std::string_view pem) {
    const bool encrypted = pem.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string_view::npos ||
                           pem.find("Proc-Type: 4,ENCRYPTED") != std::string_view::npos;
    if (!encrypted) return std::nullopt;
    return "the key is encrypted, and no passphrase is asked for here: give it decrypted "
           "(openssl pkey -in KEY -out PLAIN.pem)";
}

}  // namespace vbf
