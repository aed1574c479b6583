#include "cli/vbf2bin/Signatures.h"

#include <algorithm>

#include "cli/common/KeyFile.h"
#include "cli/vbf2bin/Vbf2binWords.h"
#include "vbf/format/HeaderFields.h"
#include "vbf/format/HexValue.h"
#include "vbf/format/Verification.h"

std::optional<std::vector<NamedKey>> LoadKeys(const Reporter& reporter, const std::vector<std::string>& files) {
    std::vector<NamedKey> keys;
    for (const std::string& file : files) {
        const std::optional<std::string> pem = ReadKeyFile(reporter, file);
        if (!pem) return std::nullopt;
        std::string why;
        std::vector<std::unique_ptr<vbf::PublicKey>> found = vbf::PublicKey::AllFromPem(*pem, why);
        if (found.empty()) {
            reporter.Complain(file, NotAKey(why));
            return std::nullopt;
        }
        for (std::size_t i = 0; i < found.size(); ++i) {
            keys.push_back({found.size() > 1 ? file + "#" + std::to_string(i + 1) : file, std::move(found[i])});
        }
    }
    return keys;
}

std::vector<SignatureVerdict> CheckSignatures(const vbf::ContainerRead& stream, const std::vector<NamedKey>& keys) {
    const std::vector<unsigned char> noMessage;
    const std::vector<unsigned char>& message = stream.verification ? stream.verification->signedMessage : noMessage;
    std::vector<SignatureVerdict> verdicts;
    for (const char* statement : vbf::kSignatureStatements) {
        const std::optional<std::string> value = stream.statements.First(statement);
        if (!value) continue;
        SignatureVerdict verdict{statement};
        if (const auto signature = vbf::ReadHexValue(*value)) {
            verdict.readable = true;
            for (const NamedKey& key : keys) {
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
