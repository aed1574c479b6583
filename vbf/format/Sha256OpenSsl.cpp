#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <new>

#include "vbf/format/Sha256.h"

namespace vbf {

namespace {

// SHA-256 from the default provider, fetched once. The system's OpenSSL configuration is not
// read: nothing in it changes a hash, and reading it costs a good part of converting a small
// file.
const EVP_MD* Sha256Method() {
    static const EVP_MD* const method = [] {
        OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
        return EVP_MD_fetch(nullptr, "SHA256", nullptr);
    }();
    return method;
}

EVP_MD_CTX* NewContext() {
    EVP_MD_CTX* const context = EVP_MD_CTX_new();
    if (context && Sha256Method() && EVP_DigestInit_ex(context, Sha256Method(), nullptr) == 1) return context;
    EVP_MD_CTX_free(context);
    throw std::bad_alloc();
}

}  // namespace

struct Sha256::State {
    State() : context(NewContext()) {}
    ~State() { EVP_MD_CTX_free(context); }
    EVP_MD_CTX* const context;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

void Sha256::Update(const unsigned char* data, std::size_t length) {
    EVP_DigestUpdate(state_->context, data, length);
}

Sha256Digest Sha256::Finish() {
    Sha256Digest digest{};
    EVP_DigestFinal_ex(state_->context, digest.data(), nullptr);
    EVP_DigestInit_ex(state_->context, Sha256Method(), nullptr);
    return digest;
}

}  // namespace vbf
