#pragma once
// vbfpack's work: a container packed again from a folder that `vbf2bin -f unpack` wrote, and
// perhaps edited since.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vbf/format/Signature.h"

struct PackOptions {
    std::string folder;                 // UTF-8
    std::optional<std::string> output;  // -o; by default the folder's name with .vbf
    bool dropSignature = false;         // the signature statements go when the signed data changed
    std::optional<std::string> privateKey;  // PEM file that signs anew
    std::string signAs = "sw_signature_dev";  // the statement that takes the new signature
    std::vector<std::pair<std::string, std::string>> sets;  // --set: header statements, in order
};

// The statement of a --set argument "NAME=VALUE"; none, said as a usage error, where it has
// no "=", would not read back as one statement, or names one that the data decides.
std::optional<std::pair<std::string, std::string>> ParseSet(const std::string& argument);

// The key of --private-key; none when it cannot be read or holds none (said on stderr).
std::unique_ptr<vbf::PrivateKey> ReadPrivateKey(const std::string& file);

// Reports on stderr why nothing was written, and warnings; prints the output made. `key`, if
// any, signs the file anew where its signed data changed.
bool Repack(const PackOptions& options, const vbf::PrivateKey* key);
