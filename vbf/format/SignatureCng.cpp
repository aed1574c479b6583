#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <algorithm>
#include <optional>

#include "vbf/format/KeyAlgorithm.h"
#include "vbf/format/Sha256.h"
#include "vbf/format/Signature.h"

namespace vbf {

namespace {

Sha256Digest DigestOf(const std::vector<unsigned char>& message) {
    Sha256 hash;
    hash.Update(message.data(), message.size());
    return hash.Finish();
}

class CngKey final : public PublicKey {
public:
    explicit CngKey(BCRYPT_KEY_HANDLE key) : key_(key) {}
    ~CngKey() override { BCryptDestroyKey(key_); }
    CngKey(const CngKey&) = delete;
    CngKey& operator=(const CngKey&) = delete;

    bool Verifies(const std::vector<unsigned char>& message, const std::vector<unsigned char>& signature) const override {
        Sha256Digest digest = DigestOf(message);
        BCRYPT_PSS_PADDING_INFO padding{BCRYPT_SHA256_ALGORITHM, 32};
        return BCryptVerifySignature(key_, &padding, digest.data(), static_cast<ULONG>(digest.size()),
                                     const_cast<PUCHAR>(signature.data()), static_cast<ULONG>(signature.size()),
                                     BCRYPT_PAD_PSS) == 0;
    }

private:
    const BCRYPT_KEY_HANDLE key_;
};

class CngPrivateKey final : public PrivateKey {
public:
    CngPrivateKey(BCRYPT_ALG_HANDLE algorithm, BCRYPT_KEY_HANDLE key, unsigned bits)
        : algorithm_(algorithm), key_(key), bits_(bits) {}
    ~CngPrivateKey() override {
        BCryptDestroyKey(key_);
        BCryptCloseAlgorithmProvider(algorithm_, 0);
    }
    CngPrivateKey(const CngPrivateKey&) = delete;
    CngPrivateKey& operator=(const CngPrivateKey&) = delete;

    unsigned Bits() const override { return bits_; }

    std::vector<unsigned char> Sign(const std::vector<unsigned char>& message) const override {
        Sha256Digest digest = DigestOf(message);
        BCRYPT_PSS_PADDING_INFO padding{BCRYPT_SHA256_ALGORITHM, 32};
        ULONG size = 0;
        if (BCryptSignHash(key_, &padding, digest.data(), static_cast<ULONG>(digest.size()), nullptr, 0, &size,
                           BCRYPT_PAD_PSS) != 0) {
            return {};
        }
        std::vector<unsigned char> signature(size);
        if (BCryptSignHash(key_, &padding, digest.data(), static_cast<ULONG>(digest.size()), signature.data(), size,
                           &size, BCRYPT_PAD_PSS) != 0) {
            return {};
        }
        signature.resize(size);
        return signature;
    }

private:
    const BCRYPT_ALG_HANDLE algorithm_;
    const BCRYPT_KEY_HANDLE key_;
    const unsigned bits_;
};

// Memory that the system's decoders allocated, cleared before it goes: it holds a key.
struct LocalMemory {
    void* data = nullptr;
    DWORD size = 0;
    ~LocalMemory() {
        if (data) SecureZeroMemory(data, size);
        LocalFree(data);
    }
};

// The PKCS#1 key inside a PKCS#8 PrivateKeyInfo: SEQUENCE { INTEGER version, SEQUENCE
// { OID rsaEncryption or id-RSASSA-PSS, parameters }, OCTET STRING key }; none, with `why`,
// where it is no RSA key so wrapped or one that cannot make these signatures.
std::optional<DerElement> UnwrapPkcs8(const BYTE* der, std::size_t size, std::string& why) {
    why = "not an RSA key";
    const std::optional<DerElement> info = ReadDer(der, size);
    if (!info || info->tag != 0x30) return std::nullopt;
    const BYTE* inside = info->contents;
    std::size_t left = info->length;
    const std::optional<DerElement> version = ReadDer(inside, left);
    const std::optional<DerElement> algorithm = version && version->tag == 0x02 ? ReadDer(inside, left) : std::nullopt;
    if (!algorithm) return std::nullopt;
    if (std::optional<std::string> refusal = KeyAlgorithmRefusal(*algorithm)) {
        why = std::move(*refusal);
        return std::nullopt;
    }
    const std::optional<DerElement> key = ReadDer(inside, left);
    return key && key->tag == 0x04 ? key : std::nullopt;
}

bool Decode(LPCSTR type, const BYTE* der, DWORD size, LocalMemory& decoded) {
    return CryptDecodeObjectEx(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, type, der, size, CRYPT_DECODE_ALLOC_FLAG,
                               nullptr, &decoded.data, &decoded.size);
}

// CNG's full private key blob made from the system's older PRIVATEKEYBLOB, which the
// PKCS_RSA_PRIVATE_KEY decoder gives: a header, then the modulus, the primes, the exponents,
// the coefficient and the private exponent, each little-endian, where CNG takes them
// big-endian after its own header.
std::vector<BYTE> FullPrivateBlob(const LocalMemory& legacy) {
    const auto* bytes = static_cast<const BYTE*>(legacy.data);
    const auto* rsa = reinterpret_cast<const RSAPUBKEY*>(bytes + sizeof(BLOBHEADER));
    const DWORD modulus = (rsa->bitlen + 7) / 8;
    const DWORD half = (rsa->bitlen + 15) / 16;
    if (legacy.size < sizeof(BLOBHEADER) + sizeof(RSAPUBKEY) + 2 * modulus + 5 * half) return {};
    std::vector<BYTE> exponent;
    for (DWORD value = rsa->pubexp; value != 0; value >>= 8) exponent.insert(exponent.begin(), BYTE(value & 0xFF));
    BCRYPT_RSAKEY_BLOB head{BCRYPT_RSAFULLPRIVATE_MAGIC, rsa->bitlen, static_cast<ULONG>(exponent.size()), modulus,
                            half, half};
    std::vector<BYTE> blob(reinterpret_cast<BYTE*>(&head), reinterpret_cast<BYTE*>(&head) + sizeof head);
    blob.insert(blob.end(), exponent.begin(), exponent.end());
    const BYTE* part = bytes + sizeof(BLOBHEADER) + sizeof(RSAPUBKEY);
    for (const DWORD length : {modulus, half, half, half, half, half, modulus}) {
        blob.insert(blob.end(), std::reverse_iterator<const BYTE*>(part + length), std::reverse_iterator<const BYTE*>(part));
        part += length;
    }
    return blob;
}

}  // namespace

std::unique_ptr<PrivateKey> PrivateKey::FromPem(std::string_view pem, std::string& why) {
    if (std::optional<std::string> refusal = PrivatePemRefusal(pem)) {
        why = std::move(*refusal);
        return nullptr;
    }
    why = "no PEM private key (-----BEGIN PRIVATE KEY----- or -----BEGIN RSA PRIVATE KEY-----) in it";
    const bool pkcs1 = pem.find("-----BEGIN RSA PRIVATE KEY-----") != std::string_view::npos;
    if (!pkcs1 && pem.find("-----BEGIN PRIVATE KEY-----") == std::string_view::npos) return nullptr;
    DWORD derSize = 0;
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &derSize, nullptr, nullptr)) {
        return nullptr;
    }
    std::vector<BYTE> der(derSize);
    const struct Cleared {
        std::vector<BYTE>& secret;
        ~Cleared() { SecureZeroMemory(secret.data(), secret.size()); }
    } cleared{der};
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                              &derSize, nullptr, nullptr)) {
        return nullptr;
    }
    // PKCS#8 wraps the PKCS#1 key with its algorithm.
    const BYTE* rsaDer = der.data();
    DWORD rsaSize = derSize;
    if (!pkcs1) {
        const std::optional<DerElement> key = UnwrapPkcs8(der.data(), derSize, why);
        if (!key) return nullptr;
        rsaDer = key->contents;
        rsaSize = static_cast<DWORD>(key->length);
    }
    LocalMemory legacy;
    why = "its RSA key cannot be read";
    if (!Decode(PKCS_RSA_PRIVATE_KEY, rsaDer, rsaSize, legacy)) return nullptr;
    std::vector<BYTE> blob = FullPrivateBlob(legacy);
    const unsigned bits = reinterpret_cast<const RSAPUBKEY*>(static_cast<const BYTE*>(legacy.data) + sizeof(BLOBHEADER))->bitlen;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_KEY_HANDLE key = nullptr;
    if (blob.empty() || BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_RSA_ALGORITHM, nullptr, 0) != 0) return nullptr;
    if (BCryptImportKeyPair(algorithm, nullptr, BCRYPT_RSAFULLPRIVATE_BLOB, &key, blob.data(),
                            static_cast<ULONG>(blob.size()), 0) != 0) {
        BCryptCloseAlgorithmProvider(algorithm, 0);
        return nullptr;
    }
    SecureZeroMemory(blob.data(), blob.size());
    return std::make_unique<CngPrivateKey>(algorithm, key, bits);
}

std::unique_ptr<PublicKey> PublicKey::FromPem(std::string_view pem, std::string& why) {
    why = "no PEM public key (-----BEGIN PUBLIC KEY-----) in it";
    DWORD derSize = 0;
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &derSize, nullptr, nullptr)) {
        return nullptr;
    }
    std::vector<BYTE> der(derSize);
    CERT_PUBLIC_KEY_INFO* info = nullptr;
    DWORD infoSize = 0;
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                              &derSize, nullptr, nullptr) ||
        !CryptDecodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, der.data(), derSize, CRYPT_DECODE_ALLOC_FLAG,
                             nullptr, &info, &infoSize)) {
        return nullptr;
    }
    const std::optional<DerElement> algorithm = PublicKeyAlgorithm(der.data(), derSize);
    std::optional<std::string> refusal =
        algorithm ? KeyAlgorithmRefusal(*algorithm) : std::optional<std::string>("not an RSA key");
    // CNG knows no RSA-PSS keys: one whose parameters allow these signatures is imported as
    // the RSA key it holds.
    static char rsaEncryption[] = szOID_RSA_RSA;
    info->Algorithm.pszObjId = rsaEncryption;
    info->Algorithm.Parameters = {};
    BCRYPT_KEY_HANDLE key = nullptr;
    const bool imported = !refusal && CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, info, 0, nullptr, &key);
    LocalFree(info);
    if (!imported) {
        why = refusal.value_or("its RSA key cannot be read");
        return nullptr;
    }
    return std::make_unique<CngKey>(key);
}

}  // namespace vbf
