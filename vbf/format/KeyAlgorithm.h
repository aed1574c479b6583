#pragma once
// What both signature units read of a DER-encoded key themselves: its elements, and the
// algorithm it is a key of, with what an RSASSA-PSS key's parameters allow. The signatures
// here are RSASSA-PSS with SHA-256, MGF1 with SHA-256 and a 32-byte salt; a key typed
// rsaEncryption makes them, and so does a key typed id-RSASSA-PSS whose parameters, where
// present, allow them.
#include <cstddef>
#include <optional>
#include <string>

namespace vbf {

// A DER element: its tag and its contents.
struct DerElement {
    unsigned char tag = 0;
    const unsigned char* contents = nullptr;
    std::size_t length = 0;
};

// The element at the start of `der`, which then points past it (`left` counting what is
// left); none where it does not fit.
std::optional<DerElement> ReadDer(const unsigned char*& der, std::size_t& left);

// The AlgorithmIdentifier of a SubjectPublicKeyInfo; none where `der` is no such thing.
std::optional<DerElement> PublicKeyAlgorithm(const unsigned char* der, std::size_t size);

// Why a key of `algorithm`, an AlgorithmIdentifier, cannot make or check these signatures
// ("not an RSA key", or the RSA-PSS restriction that forbids them); none where it can.
std::optional<std::string> KeyAlgorithmRefusal(const DerElement& algorithm);

}  // namespace vbf
