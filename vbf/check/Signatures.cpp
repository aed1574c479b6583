/*
 * Checks the first value of each statement named in kSignatureStatements against the keys, over
 * the message signed by the verification table, and records which key verifies it, if any.
 * AnyVerifies then tells whether at least one does.
 */
#include "vbf/check/Signatures.h"

#include <algorithm>
#include <optional>

#include "vbf/format/HexValue.h"
#include "vbf/format/Verification.h"

namespace vbf {

std::vector<SignatureVerdict> CheckSignatures(const ContainerRead& reading, const std::vector<NamedKey>& keys) {
    const std::vector<unsigned char> noMessage;
    // Without a table the message is empty, and the check at the key loop then lets no key verify.
    const std::vector<unsigned char>& message = reading.verification ? reading.verification->signedMessage : noMessage;
    std::vector<SignatureVerdict> verdicts;
    for (const char* statement : kSignatureStatements) {
        const std::optional<std::string> value = reading.statements.First(statement);
        // Absent statements give no verdict.
        if (!value) continue;
        SignatureVerdict verdict{statement};
        if (const auto signature = ReadHexValue(*value)) {
            verdict.readable = true;
            for (const NamedKey& key : keys) {
                // Keys are tried in the order given; the first that verifies is recorded.
                if (!message.empty() && key.key->Verifies(message, *signature)) {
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

}  // namespace vbf
