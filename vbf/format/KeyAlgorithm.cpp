/*
 * Reads just enough DER to decide whether a public key's algorithm allows RSASSA-PSS signatures
 * with SHA-256, MGF1 with SHA-256 and a 32-byte salt. ReadDer is the single element reader: it
 * advances a pointer and a remaining count that callers pass along from element to element.
 * PublicKeyAlgorithm takes the AlgorithmIdentifier out of a SubjectPublicKeyInfo, and
 * KeyAlgorithmRefusal compares its identifier with the stored encodings, handing id-RSASSA-PSS
 * parameters to PssRefusal. PssRefusal fills in the defaults for absent fields and reports the
 * first restriction that forbids these signatures as text.
 */
#include "vbf/format/KeyAlgorithm.h"

#include <cstring>

namespace vbf {

namespace {

constexpr unsigned char kSequence = 0x30;

// Object identifiers, as DER writes them (tag and length included).
constexpr unsigned char kRsaEncryption[] = {0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};
constexpr unsigned char kRsassaPss[] = {0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0A};
constexpr unsigned char kMgf1[] = {0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x08};

// An encoded hash identifier; size counts the bytes of oid in use, the shorter encoding leaving
// the rest zero.
struct Hash {
    unsigned char oid[11];
    std::size_t size;
    const char* name;
};
// Kept apart because PssRefusal compares against the SHA-256 encoding and names SHA-1 as the
// default.
constexpr Hash kSha1{{0x06, 0x05, 0x2B, 0x0E, 0x03, 0x02, 0x1A}, 7, "SHA-1"};
constexpr Hash kSha256{{0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}, 11, "SHA-256"};
constexpr Hash kHashes[] = {
    kSha1,
    kSha256,
    {{0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02}, 11, "SHA-384"},
    {{0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03}, 11, "SHA-512"},
    {{0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x04}, 11, "SHA-224"},
};
// The salt length these signatures use; a key whose parameters demand a longer one is refused.
constexpr unsigned long kSaltLength = 32;

// Whether an AlgorithmIdentifier's contents start with `oid`.
bool Names(const DerElement& algorithm, const unsigned char* oid, std::size_t size) {
    // The tag must be a SEQUENCE and its contents must begin with the whole stored encoding, tag
    // and length bytes included; the length test keeps memcmp within the contents.
    return algorithm.tag == kSequence && algorithm.length >= size && std::memcmp(algorithm.contents, oid, size) == 0;
}

// The name of the hash of an AlgorithmIdentifier.
std::string HashName(const DerElement& algorithm) {
    for (const Hash& hash : kHashes) {
        if (Names(algorithm, hash.oid, hash.size)) return hash.name;
    }
    // This text goes into the refusal message in place of a hash name.
    return "a hash unknown here";
}

// The AlgorithmIdentifier inside an explicitly tagged parameter.
std::optional<DerElement> Inner(const DerElement& tagged) {
    // A copy, because ReadDer advances pointer and count; only the first element inside the tag is
    // read.
    const unsigned char* der = tagged.contents;
    std::size_t left = tagged.length;
    return ReadDer(der, left);
}

// A non-negative INTEGER inside an explicitly tagged parameter, up to 4 bytes.
std::optional<unsigned long> InnerNumber(const DerElement& tagged) {
    const std::optional<DerElement> number = Inner(tagged);
    // An INTEGER of one to four bytes whose first byte has its top bit clear, so it is
    // non-negative and fits: 02 01 20 gives 32.
    if (!number || number->tag != 0x02 || number->length == 0 || number->length > 4 || number->contents[0] & 0x80) {
        return std::nullopt;
    }
    unsigned long value = 0;
    // Big-endian: each byte is shifted in below the ones before it.
    for (std::size_t i = 0; i < number->length; ++i) value = value << 8 | number->contents[i];
    return value;
}

std::string Restricted(const std::string& what) {
    return "its RSA-PSS parameters restrict it to " + what +
           ", and signatures here are made with SHA-256, MGF1 with SHA-256 and a 32-byte salt";
}

// Why RSASSA-PSS-params { [0] hash, [1] mask generation, [2] least salt length, [3] trailer
// field }, each with its default (SHA-1, MGF1 with SHA-1, 20, 1) where left out, forbid
// these signatures; none where they allow them.
std::optional<std::string> PssRefusal(const DerElement& parameters) {
    const std::string unreadable = "its RSA-PSS parameters cannot be read";
    // Parameters that are not a SEQUENCE cannot be read.
    if (parameters.tag != kSequence) return unreadable;
    std::optional<DerElement> hash, maskHash;
    unsigned long leastSalt = 20, trailer = 1;
    const unsigned char* der = parameters.contents;
    std::size_t left = parameters.length;
    // Fields are read until the contents are used up; they may come in any order, a repeated field
    // overwrites the earlier one, and any tag other than [0] to [3] makes the parameters
    // unreadable.
    while (left > 0) {
        const std::optional<DerElement> field = ReadDer(der, left);
        if (!field) return unreadable;
        if (field->tag == 0xA0) {
            if (!(hash = Inner(*field))) return unreadable;
        } else if (field->tag == 0xA1) {
            const std::optional<DerElement> mask = Inner(*field);
            // The mask generation must be MGF1; its hash is the element after the MGF1 identifier,
            // and Names has ensured the length covers that identifier, so the subtraction below
            // cannot wrap.
            if (!mask || !Names(*mask, kMgf1, sizeof kMgf1)) return Restricted("a mask generation other than MGF1");
            const unsigned char* inside = mask->contents + sizeof kMgf1;
            std::size_t rest = mask->length - sizeof kMgf1;
            if (!(maskHash = ReadDer(inside, rest))) return unreadable;
        } else if (field->tag == 0xA2 || field->tag == 0xA3) {
            const std::optional<unsigned long> number = InnerNumber(*field);
            if (!number) return unreadable;
            (field->tag == 0xA2 ? leastSalt : trailer) = *number;
        } else {
            return unreadable;
        }
    }
    const auto sha256 = [](const std::optional<DerElement>& named) {
        return named && Names(*named, kSha256.oid, kSha256.size);
    };
    const auto name = [](const std::optional<DerElement>& named) {
        return named ? HashName(*named) : std::string(kSha1.name) + " (where they name none)";
    };
    // The checks run in this order, so the reason given is the first that fails: hash, mask hash,
    // salt, trailer. An absent hash field stands for SHA-1 and is refused as such.
    if (!sha256(hash)) return Restricted(name(hash));
    if (!sha256(maskHash)) return Restricted("MGF1 with " + name(maskHash));
    // Only a least salt above 32 refuses; the default of 20 passes.
    if (leastSalt > kSaltLength) return Restricted("salts of at least " + std::to_string(leastSalt) + " bytes");
    if (trailer != 1) return Restricted("trailer field " + std::to_string(trailer));
    return std::nullopt;
}

}  // namespace

std::optional<DerElement> ReadDer(const unsigned char*& der, std::size_t& left) {
    // An element needs at least a tag byte and a length byte.
    if (left < 2) return std::nullopt;
    DerElement element{der[0]};
    std::size_t length = der[1];
    std::size_t head = 2;
    // 30 82 01 22 has two length bytes, giving length 0x0122 = 290 and a head of 4. A length byte
    // of exactly 0x80, or one announcing more than four bytes, is refused.
    if (length & 0x80) {  // the length in the next 1 to 4 bytes
        const std::size_t bytes = length & 0x7F;
        if (bytes == 0 || bytes > 4 || left < 2 + bytes) return std::nullopt;
        length = 0;
        for (std::size_t i = 0; i < bytes; ++i) length = length << 8 | der[2 + i];
        head += bytes;
    }
    // left is at least head here, so the subtraction cannot wrap; the contents must fit in what is
    // left.
    if (left - head < length) return std::nullopt;
    element.contents = der + head;
    element.length = length;
    // The caller's pointer and count move past the element, ready for the next one.
    der += head + length;
    left -= head + length;
    return element;
}

std::optional<DerElement> PublicKeyAlgorithm(const unsigned char* der, std::size_t size) {
    const std::optional<DerElement> info = ReadDer(der, size);
    // The outer element must be a SEQUENCE, and only the first element inside it is looked at.
    if (!info || info->tag != kSequence) return std::nullopt;
    const unsigned char* inside = info->contents;
    std::size_t left = info->length;
    const std::optional<DerElement> algorithm = ReadDer(inside, left);
    return algorithm && algorithm->tag == kSequence ? algorithm : std::nullopt;
}

std::optional<std::string> KeyAlgorithmRefusal(const DerElement& algorithm) {
    // rsaEncryption is accepted whatever follows its identifier.
    if (Names(algorithm, kRsaEncryption, sizeof kRsaEncryption)) return std::nullopt;
    if (!Names(algorithm, kRsassaPss, sizeof kRsassaPss)) return "not an RSA key";
    const unsigned char* der = algorithm.contents + sizeof kRsassaPss;
    std::size_t left = algorithm.length - sizeof kRsassaPss;
    // With nothing after the id-RSASSA-PSS identifier, the key has no parameters and nothing
    // forbids these signatures.
    if (left == 0) return std::nullopt;  // no parameters: the key is not restricted
    const std::optional<DerElement> parameters = ReadDer(der, left);
    if (!parameters) return "its RSA-PSS parameters cannot be read";
    return PssRefusal(*parameters);
}

}  // namespace vbf
