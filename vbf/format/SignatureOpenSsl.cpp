#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "vbf/format/Signature.h"

namespace vbf {

namespace {

class OpenSslKey final : public PublicKey {
public:
    explicit OpenSslKey(EVP_PKEY* key) : key_(key) {}
    ~OpenSslKey() override { EVP_PKEY_free(key_); }
    OpenSslKey(const OpenSslKey&) = delete;
    OpenSslKey& operator=(const OpenSslKey&) = delete;

    bool Verifies(const std::vector<unsigned char>& message, const std::vector<unsigned char>& signature) const override {
        EVP_MD_CTX* const context = EVP_MD_CTX_new();
        EVP_PKEY_CTX* settings = nullptr;  // owned by the context
        const bool verified =
            context && EVP_DigestVerifyInit(context, &settings, EVP_sha256(), nullptr, key_) == 1 &&
            EVP_PKEY_CTX_set_rsa_padding(settings, RSA_PKCS1_PSS_PADDING) == 1 &&
            EVP_PKEY_CTX_set_rsa_pss_saltlen(settings, 32) == 1 &&
            EVP_DigestVerify(context, signature.data(), signature.size(), message.data(), message.size()) == 1;
        EVP_MD_CTX_free(context);
        return verified;
    }

private:
    EVP_PKEY* const key_;
};

}  // namespace

std::unique_ptr<PublicKey> PublicKey::FromPem(std::string_view pem, std::string& why) {
    BIO* const text = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* const key = text ? PEM_read_bio_PUBKEY(text, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(text);
    if (!key) {
        why = "no PEM public key (-----BEGIN PUBLIC KEY-----) in it";
        return nullptr;
    }
    if (EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        why = "not an RSA key";
        return nullptr;
    }
    return std::make_unique<OpenSslKey>(key);
}

}  // namespace vbf
