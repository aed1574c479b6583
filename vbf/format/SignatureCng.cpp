#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <optional>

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
    CngPrivateKey(BCRYPT_ALG_HANDLE algorithm, BCRYPT_KEY_HANDLE key) : algorithm_(algorithm), key_(key) {}
    ~CngPrivateKey() override {
        BCryptDestroyKey(key_);
        BCryptCloseAlgorithmProvider(algorithm_, 0);
    }
    CngPrivateKey(const CngPrivateKey&) = delete;
    CngPrivateKey& operator=(const CngPrivateKey&) = delete;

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

// A DER element: its tag and its contents.
struct DerElement {
    BYTE tag = 0;
    const BYTE* contents = nullptr;
    std::size_t length = 0;
};

// The element at the start of `der`, and the bytes after it; none where it does not fit.
std::optional<DerElement> ReadDer(const BYTE*& der, std::size_t& left) {
    if (left < 2) return std::nullopt;
    DerElement element{der[0]};
    std::size_t length = der[1];
    std::size_t head = 2;
    if (length & 0x80) {  // the length in the next 1 to 4 bytes
        const std::size_t bytes = length & 0x7F;
        if (bytes == 0 || bytes > 4 || left < 2 + bytes) return std::nullopt;
        length = 0;
        for (std::size_t i = 0; i < bytes; ++i) length = length << 8 | der[2 + i];
        head += bytes;
    }
    if (left - head < length) return std::nullopt;
    element.contents = der + head;
    element.length = length;
    der += head + length;
    left -= head + length;
    return element;
}

// The PKCS#1 key inside a PKCS#8 PrivateKeyInfo: SEQUENCE { INTEGER version, SEQUENCE
// { OID rsaEncryption, ... }, OCTET STRING key }; none where it is no RSA key so wrapped.
std::optional<DerElement> UnwrapPkcs8(const BYTE* der, std::size_t size) {
    static const BYTE kRsaEncryption[] = {0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};
    const std::optional<DerElement> info = ReadDer(der, size);
    if (!info || info->tag != 0x30) return std::nullopt;
    const BYTE* inside = info->contents;
    std::size_t left = info->length;
    const std::optional<DerElement> version = ReadDer(inside, left);
    const std::optional<DerElement> algorithm = version && version->tag == 0x02 ? ReadDer(inside, left) : std::nullopt;
    if (!algorithm || algorithm->tag != 0x30 || algorithm->length < sizeof kRsaEncryption ||
        std::memcmp(algorithm->contents, kRsaEncryption, sizeof kRsaEncryption) != 0) {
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
    if (const std::optional<std::string> encrypted = EncryptedKey(pem)) {
        why = *encrypted;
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
        const std::optional<DerElement> key = UnwrapPkcs8(der.data(), derSize);
        if (!key) {
            why = "not an RSA key";
            return nullptr;
        }
        rsaDer = key->contents;
        rsaSize = static_cast<DWORD>(key->length);
    }
    LocalMemory legacy;
    why = "its RSA key cannot be read";
    if (!Decode(PKCS_RSA_PRIVATE_KEY, rsaDer, rsaSize, legacy)) return nullptr;
    std::vector<BYTE> blob = FullPrivateBlob(legacy);
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_KEY_HANDLE key = nullptr;
    if (blob.empty() || BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_RSA_ALGORITHM, nullptr, 0) != 0) return nullptr;
    if (BCryptImportKeyPair(algorithm, nullptr, BCRYPT_RSAFULLPRIVATE_BLOB, &key, blob.data(),
                            static_cast<ULONG>(blob.size()), 0) != 0) {
        BCryptCloseAlgorithmProvider(algorithm, 0);
        return nullptr;
    }
    SecureZeroMemory(blob.data(), blob.size());
    return std::make_unique<CngPrivateKey>(algorithm, key);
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
    const bool rsa = std::strcmp(info->Algorithm.pszObjId, szOID_RSA_RSA) == 0;
    BCRYPT_KEY_HANDLE key = nullptr;
    const bool imported = rsa && CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, info, 0, nullptr, &key);
    LocalFree(info);
    if (!imported) {
        why = rsa ? "its RSA key cannot be read" : "not an RSA key";
        return nullptr;
    }
    return std::make_unique<CngKey>(key);
}

}  // namespace vbf
