/*
 * Turns the results of a ContainerRead into Finding records in a fixed order: trailing bytes,
 * repeated statements, cut trailers, trailer mismatches, the file checksum, then the verification
 * table's problem, entries, left-out blocks, root hash and unchecked state. Signature findings are
 * built separately by SignatureFindings, from verdicts given by the caller. Refuses looks a kind
 * up in kStrictness under a Rule. FirstRefusal returns the earliest finding that refuses, so the
 * order of findings decides which one a program reports.
 */
#include "vbf/check/Findings.h"

#include <algorithm>
#include <cstdio>

#include "vbf/format/Verification.h"

namespace vbf {

namespace {

// What each rule makes of each kind: the one table of what refuses a file. A cut trailer is
// a warning to vbf2bin, which converts the data it holds whole, but vbfpack refuses to take
// blocks from a file whose checks do not all hold.
struct Strictness {
    FindingKind kind;
    bool conversionRefuses;
    bool repackingRefuses;
};
// Searched linearly and the first match wins, so each kind should appear once. For example,
// TableNotChecked is false under both rules, so it is a warning to vbf2bin and vbfpack alike.
constexpr Strictness kStrictness[] = {
    {FindingKind::TrailingBytes, false, false},
    {FindingKind::RepeatedStatement, false, false},
    {FindingKind::TrailerCut, false, true},
    {FindingKind::TrailerMismatch, true, true},
    {FindingKind::FileChecksumMismatch, true, true},
    {FindingKind::FileChecksumUnreadable, true, true},
    {FindingKind::TableStartAbsent, true, true},
    {FindingKind::TableStartUnreadable, true, true},
    {FindingKind::TableLengthUnreadable, true, true},
    {FindingKind::TableStartNamesNoBlock, true, true},
    {FindingKind::TableCut, true, true},
    {FindingKind::TableFormatUnknown, true, true},
    {FindingKind::TableCountDoesNotFit, true, true},
    {FindingKind::TableEntryWithoutBlock, true, true},
    {FindingKind::TableEntryLengthDiffers, true, true},
    {FindingKind::TableEntryMismatch, true, true},
    {FindingKind::BlockNotInTable, true, true},
    {FindingKind::RootHashMismatch, true, true},
    {FindingKind::TableNotChecked, false, false},
    {FindingKind::SignaturesNotChecked, false, false},
    {FindingKind::SignatureUnreadable, true, true},
    {FindingKind::SignatureNotByKeys, true, true},
    {FindingKind::NoSignature, true, true},
};

// The fields whose first statement decides how the file is read or checked: a later one is
// ignored, which its writer may not expect.
constexpr const char* kFieldsThatCount[] = {
    "data_format_identifier",       "file_checksum",
    "verification_block_start",     "verification_block_length",
    "verification_block_root_hash", "sw_signature_dev",
    "sw_signature",
};

// "0x" and `digits` upper-case hexadecimal digits, as a trailer or a CRC is written.
std::string HexNumber(std::uint32_t value, int digits) {
    char text[16];
    // The width comes from digits, and a wider value keeps all its digits: (0x1A, 8) gives
    // "0x0000001A", and (0x12345, 4) gives "0x12345". Sixteen bytes hold "0x", eight digits and
    // the terminator.
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

Finding OfBlock(FindingKind kind, std::size_t block, std::uint32_t address) {
    Finding finding(kind);
    finding.block = block;
    finding.address = address;
    return finding;
}

}  // namespace

std::vector<Finding> RepeatedStatements(const HeaderStatements& header) {
    std::vector<Finding> found;
    for (const char* name : kFieldsThatCount) {
        const std::vector<std::string> values = header.ValuesOf(name);
        // Starts at 1 because the first value is the one that counts. A field written three times
        // gives two findings, each with the first value as expected. Fields outside
        // kFieldsThatCount are never reported.
        for (std::size_t i = 1; i < values.size(); ++i) {
            Finding finding(FindingKind::RepeatedStatement);
            finding.statement = name;
            finding.written = values[i];
            finding.expected = values[0];
            found.push_back(std::move(finding));
        }
    }
    return found;
}

namespace {

void AddChecksums(const ContainerRead& reading, std::vector<Finding>& found) {
    // Two passes put every cut trailer before every mismatch. A trailer is never both, because
    // Fails() requires Whole().
    for (const TrailerCheck& trailer : reading.trailerProblems) {
        if (!trailer.Whole()) {
            Finding cut = OfBlock(FindingKind::TrailerCut, trailer.block, trailer.address);
            // The bytes present, fewer than kTrailerSize.
            cut.count = trailer.trailerLength;
            found.push_back(std::move(cut));
        }
    }
    for (const TrailerCheck& trailer : reading.trailerProblems) {
        if (trailer.Fails()) {
            Finding mismatch = OfBlock(FindingKind::TrailerMismatch, trailer.block, trailer.address);
            mismatch.expected = HexNumber(trailer.stored, 4);
            mismatch.computed = HexNumber(trailer.computed, 4);
            found.push_back(std::move(mismatch));
        }
    }
    const std::optional<FileChecksumCheck>& file = reading.fileChecksum;
    // An absent fileChecksum means no check was made. Fails and Unreadable exclude each other: one
    // needs stored and the other its absence. written is set in both cases, since stored only
    // comes from it.
    if (file && (file->Fails() || file->Unreadable())) {
        Finding finding(file->Fails() ? FindingKind::FileChecksumMismatch : FindingKind::FileChecksumUnreadable);
        finding.statement = "file_checksum";
        finding.expected = *file->written;
        finding.computed = HexNumber(file->computed, 8);
        found.push_back(std::move(finding));
    }
}

}  // namespace

std::optional<Finding> TableProblemOf(const VerificationCheck& check) {
    if (check.problem == TableProblem::None) return std::nullopt;
    const VerificationStatements& said = check.statements;
    // Starts as TableStartAbsent, carrying the start statement and the length as count; the switch
    // below replaces the kind, and sometimes the statement or expected.
    Finding finding(FindingKind::TableStartAbsent);
    finding.statement = "verification_block_start";
    finding.expected = said.start.value_or("");
    finding.count = said.length.value_or(0);
    switch (check.problem) {
    case TableProblem::None: break;
    case TableProblem::StartUnreadable:
        // One problem covers two kinds: a missing start statement and a start that is not a
        // number.
        finding.kind = said.start ? FindingKind::TableStartUnreadable : FindingKind::TableStartAbsent;
        break;
    case TableProblem::LengthUnreadable:
        finding.kind = FindingKind::TableLengthUnreadable;
        finding.statement = "verification_block_length";
        break;
    case TableProblem::NoTableBlock: finding.kind = FindingKind::TableStartNamesNoBlock; break;
    case TableProblem::TableCut: finding.kind = FindingKind::TableCut; break;
    case TableProblem::UnknownFormat:
        finding.kind = FindingKind::TableFormatUnknown;
        // Here expected holds the format's number in four hex digits, not the start statement.
        finding.expected = HexNumber(check.format, 4);
        break;
    case TableProblem::CountDoesNotFit: finding.kind = FindingKind::TableCountDoesNotFit; break;
    }
    return finding;
}

namespace {

Finding EntryFinding(const TableEntry& entry) {
    // A NoSuchBlock entry has no block, so only its own address and length are used and
    // entry.block is not touched.
    if (entry.verdict == EntryVerdict::NoSuchBlock) {
        Finding finding(FindingKind::TableEntryWithoutBlock);
        finding.address = entry.address;
        finding.count = entry.length;
        return finding;
    }
    const bool lengthDiffers = entry.verdict == EntryVerdict::LengthDiffers;
    Finding finding = OfBlock(lengthDiffers ? FindingKind::TableEntryLengthDiffers : FindingKind::TableEntryMismatch,
                              entry.block->index, entry.address);
    // Lengths are compared as decimal numbers, digests as hexadecimal text.
    finding.expected = lengthDiffers ? std::to_string(entry.length) : DigestHex(entry.stored);
    finding.computed = lengthDiffers ? std::to_string(entry.block->length) : DigestHex(entry.block->digest);
    return finding;
}

void AddTable(const ContainerRead& reading, std::vector<Finding>& found) {
    if (reading.verification) {
        const VerificationCheck& check = *reading.verification;
        // The table's problem comes first, then its entries in order, the blocks it leaves out,
        // and the root hash.
        if (const std::optional<Finding> problem = TableProblemOf(check)) found.push_back(*problem);
        for (const TableEntry& entry : check.entries) {
            if (entry.verdict != EntryVerdict::Ok) found.push_back(EntryFinding(entry));
        }
        for (const BlockDigest& block : check.leftOut) {
            found.push_back(OfBlock(FindingKind::BlockNotInTable, block.index, block.address));
        }
        if (check.RootFails()) {
            Finding root(FindingKind::RootHashMismatch);
            root.statement = "verification_block_root_hash";
            root.expected = *check.statements.rootHash;
            root.computed = DigestHex(*check.computedRoot);
            found.push_back(std::move(root));
        }
    }
    // Reported whether or not a table was read.
    if (reading.verificationUnchecked) found.emplace_back(FindingKind::TableNotChecked);
}

}  // namespace

bool Refuses(FindingKind kind, Rule rule) {
    for (const Strictness& strictness : kStrictness) {
        if (strictness.kind == kind) {
            return rule == Rule::Conversion ? strictness.conversionRefuses : strictness.repackingRefuses;
        }
    }
    return true;  // a kind the table forgets refuses rather than passes unseen
}

// Returns a pointer into `findings`, valid only while that vector is unchanged.
const Finding* FirstRefusal(const std::vector<Finding>& findings, Rule rule) {
    const auto refusal =
        std::find_if(findings.begin(), findings.end(), [&](const Finding& f) { return Refuses(f.kind, rule); });
    return refusal == findings.end() ? nullptr : &*refusal;
}

std::vector<Finding> FindingsOf(const ContainerRead& reading) {
    std::vector<Finding> found;
    if (reading.trailingBytes > 0) {
        Finding trailing(FindingKind::TrailingBytes);
        trailing.count = reading.trailingBytes;
        found.push_back(std::move(trailing));
    }
    // The same findings that can be had from the header alone, before the blocks are read.
    const std::vector<Finding> repeated = RepeatedStatements(reading.statements);
    found.insert(found.end(), repeated.begin(), repeated.end());
    AddChecksums(reading, found);
    AddTable(reading, found);
    return found;
}

std::vector<Finding> SignatureFindings(const ContainerRead& reading, const std::vector<SignatureVerdict>& verdicts,
                                       bool keysGiven) {
    // Order matters. With no keys there is nothing to report. With an unchecked table there is a
    // single finding, not one for each statement. If any signature verifies, the rest are not
    // reported. With no statements, the finding is NoSignature. Otherwise there is one finding for
    // each statement.
    if (!keysGiven) return {};
    if (reading.verificationUnchecked) return {Finding(FindingKind::SignaturesNotChecked)};
    if (AnyVerifies(verdicts)) return {};
    if (verdicts.empty()) return {Finding(FindingKind::NoSignature)};
    std::vector<Finding> found;
    for (const SignatureVerdict& verdict : verdicts) {
        // A readable signature that no key verifies is SignatureNotByKeys.
        Finding finding(verdict.readable ? FindingKind::SignatureNotByKeys : FindingKind::SignatureUnreadable);
        finding.statement = verdict.statement;
        found.push_back(std::move(finding));
    }
    return found;
}

}  // namespace vbf
