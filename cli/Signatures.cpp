/*
 * Reads the PEM public keys that --public-key names and checks a header's signature statements
 * against them. LoadKeys stops at the first file that cannot be opened, read or parsed, says why,
 * and returns none, so a caller gets every key or no list at all. CheckSignatures takes the
 * message signed from the read's verification table, and AnyVerifies then asks whether any verdict
 * found a key.
 */
#include "cli/Signatures.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "cli/Messages.h"
#include "vbf/format/HeaderFields.h"
#include "vbf/format/HexValue.h"
#include "vbf/format/Verification.h"

std::optional<std::vector<NamedKey>> LoadKeys(const std::vector<std::string>& files) {
    std::vector<NamedKey> keys;
    for (const std::string& file : files) {
        std::ifstream in(std::filesystem::u8path(file), std::ios::binary);
        if (!in.is_open()) {
            Complain(file, OpenRefusal(std::error_code(errno, std::generic_category())));
            return std::nullopt;
        }
        const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reading to the end leaves eof set, which is fine; any other failed state means the text
        // is incomplete.
        if (!in.good() && !in.eof()) {
            Complain(file, kCannotReadKey);
            return std::nullopt;
        }
        std::string why;
        std::unique_ptr<vbf::PublicKey> key = vbf::PublicKey::FromPem(pem, why);
        if (!key) {
            Complain(file, NotAKey(why));
            return std::nullopt;
        }
        keys.push_back({file, std::move(key)});
    }
    return keys;
}

std::vector<SignatureVerdict> CheckSignatures(const vbf::ContainerRead& stream, const std::vector<NamedKey>& keys) {
    // With no table the message is empty, and the loop below tries no key over an empty message.
    const std::vector<unsigned char> noMessage;
    const std::vector<unsigned char>& message = stream.verification ? stream.verification->signedMessage : noMessage;
    std::vector<SignatureVerdict> verdicts;
    // A statement absent from the header gives no verdict, so the result may be empty.
    for (const char* statement : vbf::kSignatureStatements) {
        const std::optional<std::string> value = vbf::FindHeaderField(stream.header, statement);
        if (!value) continue;
        SignatureVerdict verdict{statement};
        // A value that is not hex digits stays unreadable and is tried against no key.
        if (const auto signature = vbf::ReadHexValue(*value)) {
            verdict.readable = true;
            for (const NamedKey& key : keys) {
                if (!message.empty() && key.key->Verifies(message, *signature)) {
                    // The first key, in the order given, that verifies wins; `by` points into
                    // `keys`, so a verdict must not outlive that vector.
                    verdict.by = &key;
                    break;
                }
            }
        }
        verdicts.push_back(std::move(verdict));
    }
    return verdicts;
}

bool AnyVerifies(const std::vector<SignatureVerdict>& verdicts) {
    return std::any_of(verdicts.begin(), verdicts.end(), [](const SignatureVerdict& verdict) { return verdict.by; });
}
