#include <openssl/evp.h>

#include <new>

#include "vbf/format/Sha256.h"

namespace vbf {

namespace {

EVP_MD_CTX* NewContext() {
    EVP_MD_CTX* const context = EVP_MD_CTX_new();
    if (context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1) return context;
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
    EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr);
    return digest;
}

}  // namespace vbf
