#pragma once
// Signatures of a container's verification data: RSASSA-PSS with SHA-256 and a 32-byte salt,
// over the table's address and length (4 bytes each, big-endian) and the table. Checked with
// the system's own cryptography: OpenSSL's libcrypto on Linux, CNG on Windows, each in a unit
// of its own that the build chooses.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbf {

class PublicKey {
public:
    // The RSA key of a PEM SubjectPublicKeyInfo ("-----BEGIN PUBLIC KEY-----"); none, with
    // `why`, when the text holds no such key.
    static std::unique_ptr<PublicKey> FromPem(std::string_view pem, std::string& why);

    virtual ~PublicKey() = default;
    // Whether `signature` is this key's over `message`.
    virtual bool Verifies(const std::vector<unsigned char>& message,
                          const std::vector<unsigned char>& signature) const = 0;
};

}  // namespace vbf
