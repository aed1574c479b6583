// OpenSSL's SHA-256 through its direct interface. The EVP interface would first fetch the
// method from the default provider, which costs about 2 ms (as much as hashing 3 MiB, a tenth
// of converting a 16 MiB signed file); the direct interface runs the same code at the same
// speed and starts at once. It is deprecated in favour of EVP, not removed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include "vbf/format/Sha256.h"

namespace vbf {

struct Sha256::State {
    State() { SHA256_Init(&context); }
    SHA256_CTX context;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {}
Sha256::~Sha256() = default;

void Sha256::Update(const unsigned char* data, std::size_t length) { SHA256_Update(&state_->context, data, length); }

Sha256Digest Sha256::Finish() {
    Sha256Digest digest{};
    SHA256_Final(digest.data(), &state_->context);
    SHA256_Init(&state_->context);
    return digest;
}

}  // namespace vbf
