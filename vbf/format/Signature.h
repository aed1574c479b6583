#pragma once
// Signatures of a container's verification data: RSASSA-PSS with SHA-256 (MGF1 with SHA-256
// too) and a 32-byte salt, over the table's address and length (4 bytes each, big-endian) and the table. Checked with
// the system's own cryptography: OpenSSL's libcrypto on Linux, CNG on Windows, each in a unit
// of its own that the build chooses.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbf {

// The size of the RSA keys that sign a verification table of format 0x0000
// (kTableFormatSha256Rsa2048), the only format written.
inline constexpr unsigned kTableKeyBits = 2048;

// Keys are RSA keys, typed rsaEncryption or RSASSA-PSS; a key of the latter whose parameters
// forbid SHA-256, MGF1 with SHA-256 or a salt of 32 bytes is refused, saying which.
class PublicKey {
public:
    // The RSA key of a PEM SubjectPublicKeyInfo ("-----BEGIN PUBLIC KEY-----"), the first
    // where there are several; none, with `why`, when the text holds no such key.
    static std::unique_ptr<PublicKey> FromPem(std::string_view pem, std::string& why);
    // Every such key of the text, in order; none, with `why`, when one cannot be read or
    // there is none.
    static std::vector<std::unique_ptr<PublicKey>> AllFromPem(std::string_view pem, std::string& why);

    virtual ~PublicKey() = default;
    // Whether `signature` is this key's over `message`.
    virtual bool Verifies(const std::vector<unsigned char>& message,
                          const std::vector<unsigned char>& signature) const = 0;
};

class PrivateKey {
public:
    // The RSA key of a PEM private key, unencrypted: PKCS#8 ("-----BEGIN PRIVATE KEY-----") or
    // PKCS#1 ("-----BEGIN RSA PRIVATE KEY-----"); none, with `why`, otherwise: an encrypted
    // key is refused as such, since nothing here asks for a passphrase, and so is a text
    // with several keys, since one key signs.
    static std::unique_ptr<PrivateKey> FromPem(std::string_view pem, std::string& why);

    virtual ~PrivateKey() = default;
    // The size of its modulus.
    virtual unsigned Bits() const = 0;
    // This key's signature over `message`; empty where the system cannot make it.
    virtual std::vector<unsigned char> Sign(const std::vector<unsigned char>& message) const = 0;
};

// Why a PEM text is refused as a private key before its key is read: it holds an encrypted
// key, or more than one key; none otherwise.
std::optional<std::string> PrivatePemRefusal(std::string_view pem);

}  // namespace vbf
