#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <cstring>

#include "vbf/format/Sha256.h"
#include "vbf/format/Signature.h"

namespace vbf {

namespace {

class CngKey final : public PublicKey {
public:
    explicit CngKey(BCRYPT_KEY_HANDLE key) : key_(key) {}
    ~CngKey() override { BCryptDestroyKey(key_); }
    CngKey(const CngKey&) = delete;
    CngKey& operator=(const CngKey&) = delete;

    bool Verifies(const std::vector<unsigned char>& message, const std::vector<unsigned char>& signature) const override {
        Sha256 hash;
        hash.Update(message.data(), message.size());
        Sha256Digest digest = hash.Finish();
        BCRYPT_PSS_PADDING_INFO padding{BCRYPT_SHA256_ALGORITHM, 32};
        return BCryptVerifySignature(key_, &padding, digest.data(), static_cast<ULONG>(digest.size()),
                                     const_cast<PUCHAR>(signature.data()), static_cast<ULONG>(signature.size()),
                                     BCRYPT_PAD_PSS) == 0;
    }

private:
    const BCRYPT_KEY_HANDLE key_;
};

}  // namespace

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
