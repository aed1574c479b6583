#pragma once
// The signature statements of a file checked against public keys, over what its verification
// table signs.
#include <memory>
#include <string>
#include <vector>

#include "vbf/format/ContainerReader.h"
#include "vbf/format/Signature.h"

namespace vbf {

// A public key, and the name it is known by (its file, and which key of it).
struct NamedKey {
    std::string name;
    std::unique_ptr<PublicKey> key;
};

// A signature statement of a header, and what the keys make of it.
struct SignatureVerdict {
    std::string statement;
    bool readable = false;          // its value is hexadecimal digits
    const NamedKey* by = nullptr;   // the key that verifies it, if any
};

// Every signature statement of a file's header, checked against `keys` over what its
// verification table signs (none verifies where the file has no table that could be read).
std::vector<SignatureVerdict> CheckSignatures(const ContainerRead& reading, const std::vector<NamedKey>& keys);
// Whether a key verifies one of them.
bool AnyVerifies(const std::vector<SignatureVerdict>& verdicts);

}  // namespace vbf
