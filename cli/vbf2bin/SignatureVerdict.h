#pragma once
// A key of --public-key, and what it makes of a signature statement: the words of Vbf2binWords.h
// and the checks of Signatures.h both take these.
#include <memory>
#include <string>

#include "vbf/format/Signature.h"

struct NamedKey {
    std::string name;  // its file as given, with "#N" (N from 1) where the file holds several keys
    std::unique_ptr<vbf::PublicKey> key;
};

// A signature statement of a header, and what the keys make of it.
struct SignatureVerdict {
    std::string statement;
    bool readable = false;          // its value is hexadecimal digits
    const NamedKey* by = nullptr;   // the key that verifies it, if any
};
