#include <optional>
#include <utility>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "vbf/format/KeyAlgorithm.h"
#include "vbf/format/Signature.h"

namespace vbf {

namespace {

// The padding of every signature here: PSS, salt 32, over SHA-256 (MGF1 with it too), each
// set rather than left to the key: an RSA-PSS key would otherwise give its own.
bool SetPss(EVP_PKEY_CTX* settings) {
    return EVP_PKEY_CTX_set_rsa_padding(settings, RSA_PKCS1_PSS_PADDING) == 1 &&
           EVP_PKEY_CTX_set_rsa_mgf1_md(settings, EVP_sha256()) == 1 &&
           EVP_PKEY_CTX_set_rsa_pss_saltlen(settings, 32) == 1;
}

// Why `key` cannot make or check these signatures, read from its algorithm as its public
// part's DER names it; none where it can.
std::optional<std::string> KeyRefusal(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    const int size = i2d_PUBKEY(key, &der);
    const std::optional<DerElement> algorithm =
        size > 0 ? PublicKeyAlgorithm(der, static_cast<std::size_t>(size)) : std::nullopt;
    std::optional<std::string> refusal =
        algorithm ? KeyAlgorithmRefusal(*algorithm) : std::optional<std::string>("its algorithm cannot be read");
    OPENSSL_free(der);
    return refusal;
}

// `key`, or none with `why` where it cannot make or check these signatures.
EVP_PKEY* Usable(EVP_PKEY* key, std::string& why) {
    if (std::optional<std::string> refusal = KeyRefusal(key)) {
        EVP_PKEY_free(key);
        why = std::move(*refusal);
        return nullptr;
    }
    return key;
}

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
            context && EVP_DigestVerifyInit(context, &settings, EVP_sha256(), nullptr, key_) == 1 && SetPss(settings) &&
            EVP_DigestVerify(context, signature.data(), signature.size(), message.data(), message.size()) == 1;
        EVP_MD_CTX_free(context);
        return verified;
    }

private:
    EVP_PKEY* const key_;
};

class OpenSslPrivateKey final : public PrivateKey {
public:
    explicit OpenSslPrivateKey(EVP_PKEY* key) : key_(key) {}
    ~OpenSslPrivateKey() override { EVP_PKEY_free(key_); }
    OpenSslPrivateKey(const OpenSslPrivateKey&) = delete;
    OpenSslPrivateKey& operator=(const OpenSslPrivateKey&) = delete;

    unsigned Bits() const override { return static_cast<unsigned>(EVP_PKEY_get_bits(key_)); }

    std::vector<unsigned char> Sign(const std::vector<unsigned char>& message) const override {
        EVP_MD_CTX* const context = EVP_MD_CTX_new();
        EVP_PKEY_CTX* settings = nullptr;  // owned by the context
        std::vector<unsigned char> signature(static_cast<std::size_t>(EVP_PKEY_get_size(key_)));
        std::size_t length = signature.size();
        const bool signed_ = context && EVP_DigestSignInit(context, &settings, EVP_sha256(), nullptr, key_) == 1 &&
                             SetPss(settings) &&
                             EVP_DigestSign(context, signature.data(), &length, message.data(), message.size()) == 1;
        EVP_MD_CTX_free(context);
        signature.resize(signed_ ? length : 0);
        return signature;
    }

private:
    EVP_PKEY* const key_;
};

// A passphrase is never asked for: an encrypted key fails to read.
int NoPassphrase(char*, int, int, void*) { return -1; }

}  // namespace

std::unique_ptr<PrivateKey> PrivateKey::FromPem(std::string_view pem, std::string& why) {
    if (std::optional<std::string> refusal = PrivatePemRefusal(pem)) {
        why = std::move(*refusal);
        return nullptr;
    }
    BIO* const text = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* const key = text ? PEM_read_bio_PrivateKey(text, nullptr, NoPassphrase, nullptr) : nullptr;
    BIO_free(text);
    if (!key) {
        why = "no PEM private key (-----BEGIN PRIVATE KEY----- or -----BEGIN RSA PRIVATE KEY-----) in it";
        return nullptr;
    }
    EVP_PKEY* const usable = Usable(key, why);
    return usable ? std::make_unique<OpenSslPrivateKey>(usable) : nullptr;
}

std::unique_ptr<PublicKey> PublicKey::FromPem(std::string_view pem, std::string& why) {
    BIO* const text = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* const key = text ? PEM_read_bio_PUBKEY(text, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(text);
    if (!key) {
        why = "no PEM public key (-----BEGIN PUBLIC KEY-----) in it";
        return nullptr;
    }
    EVP_PKEY* const usable = Usable(key, why);
    return usable ? std::make_unique<OpenSslKey>(usable) : nullptr;
}

}  // namespace vbf
