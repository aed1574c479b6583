#pragma once
// SHA-256, from the system's own cryptography: OpenSSL's libcrypto on Linux, CNG on Windows
// (so that the programs import system DLLs only), each in a unit of its own that the build
// chooses.
#include <array>
#include <cstddef>
#include <memory>

namespace vbf {

using Sha256Digest = std::array<unsigned char, 32>;

// The digest of data given in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const unsigned char* data, std::size_t length);
    // The digest of everything given; the hash starts anew after it.
    Sha256Digest Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vbf
