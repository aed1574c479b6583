#pragma once
// Signatures of a container's verification data: RSASSA-PSS with SHA-256 and a 32-byte salt,
// over the table's address and length (4 bytes each, big-endian) and the table. Checked with
// the system's own cryptography: OpenSSL's libcrypto on Linux, CNG on Windows, each in a unit
// of its own that the build chooses.
#include <memory>
#include <optional>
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

class PrivateKey {
public:
    // The RSA key of a PEM private key, unencrypted: PKCS#8 ("-----BEGIN PRIVATE KEY-----") or
    // PKCS#1 ("-----BEGIN RSA PRIVATE KEY-----"); none, with `why`, otherwise: an encrypted
    // key is refused as such, since nothing here asks for a passphrase.
    static std::unique_ptr<PrivateKey> FromPem(std::string_view pem, std::string& why);

    virtual ~PrivateKey() = default;
    // This key's signature over `message`; empty where the system cannot make it.
    virtual std::vector<unsigned char> Sign(const std::vector<unsigned char>& message) const = 0;
};

// Why a PEM text that holds an encrypted private key is refused; none for any other text.
std::optional<std::string> EncryptedKey(std::string_view pem);

}  // namespace vbf
