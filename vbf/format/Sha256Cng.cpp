#include <windows.h>
#include <bcrypt.h>

#include <new>

#include "vbf/format/Sha256.h"

namespace vbf {

namespace {

// The provider is opened once for the process, and left open.
BCRYPT_ALG_HANDLE Provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        return BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0) >= 0 ? opened : nullptr;
    }();
    return provider;
}

BCRYPT_HASH_HANDLE NewHash() {
    BCRYPT_HASH_HANDLE hash = nullptr;
    // No buffer given: CNG keeps the hash's state itself (Windows 7 on).
    if (!Provider() || BCryptCreateHash(Provider(), &hash, nullptr, 0, nullptr, 0, 0) < 0) throw std::bad_alloc();
    return hash;
}

}  // namespace

struct Sha256::State {
    State() : hash(NewHash()) {}
    ~State() { BCryptDestroyHash(hash); }
    BCRYPT_HASH_HANDLE hash;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

void Sha256::Update(const unsigned char* data, std::size_t length) {
    // CNG takes at most 4 GiB - 1 bytes a call.
    constexpr std::size_t kMostPerCall = 1u << 30;
    while (length > 0) {
        const ULONG piece = static_cast<ULONG>(length < kMostPerCall ? length : kMostPerCall);
        BCryptHashData(state_->hash, const_cast<PUCHAR>(data), piece, 0);
        data += piece;
        length -= piece;
    }
}

Sha256Digest Sha256::Finish() {
    Sha256Digest digest{};
    BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    // A finished hash takes no more data: the next one is made before this one goes, so that
    // the state always holds a live handle.
    const BCRYPT_HASH_HANDLE next = NewHash();
    BCryptDestroyHash(state_->hash);
    state_->hash = next;
    return digest;
}

}  // namespace vbf
