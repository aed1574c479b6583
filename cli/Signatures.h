#pragma once
// The keys of --public-key, and the signatures of a file checked against them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vbf/format/ContainerReader.h"
#include "vbf/format/Signature.h"

struct NamedKey {
    std::string file;  // as given
    std::unique_ptr<vbf::PublicKey> key;
};

// The keys in `files`, read; none when one cannot be read or holds no key (said on stderr).
std::optional<std::vector<NamedKey>> LoadKeys(const std::vector<std::string>& files);

// A signature statement of a header, and what the keys make of it.
struct SignatureVerdict {
    std::string statement;
    bool readable = false;          // its value is hexadecimal digits
    const NamedKey* by = nullptr;   // the key that verifies it, if any
};

// Every signature statement of a file's header, checked against `keys` over what its
// verification table signs (none verifies where the file has no table that could be read).
std::vector<SignatureVerdict> CheckSignatures(const vbf::ContainerRead& stream, const std::vector<NamedKey>& keys);
// Whether a key given verifies one of them.
bool AnyVerifies(const std::vector<SignatureVerdict>& verdicts);
