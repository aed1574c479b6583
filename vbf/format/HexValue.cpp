/*
 * Reads hexadecimal header values into bytes and writes new bytes or numbers back in the spelling
 * an existing value has. DigitRuns is the shared parser: it splits a value into elements, each an
 * optional quote, an optional 0x or 0X and a run of hex digits, and refuses anything else.
 * ReadHexValue joins the runs' digits into bytes, while HexLike and NumberLike use the old value's
 * positions, prefixes and case to lay out new digits produced by HexDigits.
 */
#include "vbf/format/HexValue.h"

#include <algorithm>

namespace vbf {

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // -1 marks a character that is no hex digit; callers test for a negative result.
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Braces, commas and blanks all separate elements, so list nesting is skipped over, not checked.
bool Separator(char c) { return std::string_view("{}, \t\r\n").find(c) != std::string_view::npos; }

bool Prefixed(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Lower case where the digits have a lower-case letter and no upper-case one.
bool LowerCase(std::string_view digits) {
    const auto has = [&](char first, char last) {
        return std::any_of(digits.begin(), digits.end(), [&](char c) { return c >= first && c <= last; });
    };
    // Digits without letters, or with mixed case, count as upper case: "ab" is lower, "aB" and
    // "12" are not.
    return has('a', 'f') && !has('A', 'F');
}

// One element of a value: a run of digits, 0x before it or not, within quotes or not.
struct DigitRun {
    std::size_t element;  // where the element starts: its quote, its prefix or its first digit
    std::size_t begin;    // its digits
    std::size_t end;
    bool quoted;
};

// The runs of digits of a value in the spellings ReadHexValue takes; none for any other value.
std::optional<std::vector<DigitRun>> DigitRuns(std::string_view value) {
    std::vector<DigitRun> runs;
    std::size_t at = 0;
    while (at < value.size()) {
        if (Separator(value[at])) {
            ++at;
            continue;
        }
        DigitRun run{at, at, at, value[at] == '"'};
        if (run.quoted) ++at;
        // A prefix is taken after an opening quote too, so "\"0x12\"" is one element.
        if (Prefixed(value.substr(at))) at += 2;
        run.begin = at;
        while (at < value.size() && HexDigitValue(value[at]) >= 0) ++at;
        run.end = at;
        // An element without a digit, such as a bare 0x or a "g", refuses the whole value.
        if (run.end == run.begin) return std::nullopt;
        // A quoted element must close right after its digits, so "\"AB CD\"" is refused at the
        // blank.
        if (run.quoted && (at == value.size() || value[at++] != '"')) return std::nullopt;
        // Digits must be followed by a separator or the end, which refuses "12g".
        if (at < value.size() && !Separator(value[at])) return std::nullopt;
        runs.push_back(run);
    }
    // A value of separators only, such as "{}", has no run and is refused.
    if (runs.empty()) return std::nullopt;
    return runs;
}

std::string InCase(std::string digits, bool lower) {
    if (lower) {
        // Lowering is applied by OR with 0x20, which maps "A" to "a"; decimal digits stay below
        // "A" and are left alone.
        std::transform(digits.begin(), digits.end(), digits.begin(), [](char c) { return c >= 'A' ? c | 0x20 : c; });
    }
    return digits;
}

}  // namespace

std::optional<std::vector<unsigned char>> ReadHexValue(std::string_view value) {
    const std::optional<std::vector<DigitRun>> runs = DigitRuns(value);
    if (!runs) return std::nullopt;
    std::string digits;
    for (const DigitRun& run : *runs) digits.append(value.substr(run.begin, run.end - run.begin));
    // Only the total count of digits must be even: "{0x1, 0x2}" joins to "12" and gives the one
    // byte 0x12.
    if (digits.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> bytes(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(HexDigitValue(digits[2 * i]) << 4 | HexDigitValue(digits[2 * i + 1]));
    }
    return bytes;
}

std::string HexLike(const std::vector<unsigned char>& bytes, const std::optional<std::string>& like) {
    const std::string digits = HexDigits(bytes.data(), bytes.size());
    const std::optional<std::vector<DigitRun>> runs = like ? DigitRuns(*like) : std::nullopt;
    if (!runs) return "\"" + digits + "\"";
    const std::string_view old = *like;
    std::string allDigits;
    for (const DigitRun& run : *runs) allDigits.append(old.substr(run.begin, run.end - run.begin));
    const bool lower = LowerCase(allDigits);
    const auto inCaseOf = [&](const DigitRun& run, std::string newDigits) {
        const std::string_view oldDigits = old.substr(run.begin, run.end - run.begin);
        // A run follows its own case only when it has letters; runs of plain decimal digits take
        // the case of the whole value.
        const bool hasLetters = std::any_of(oldDigits.begin(), oldDigits.end(), [](char c) { return c > '9'; });
        return InCase(std::move(newDigits), hasLetters ? LowerCase(oldDigits) : lower);
    };
    // With a different digit count the layout cannot be kept, so one element is written in the
    // first run's spelling: like "\"0xab\"" with bytes 01 02 0A gives "\"0x01020a\"", dropping any
    // braces, commas and later runs.
    if (allDigits.size() != digits.size()) {
        const DigitRun& first = runs->front();
        return std::string(old.substr(first.element, first.begin - first.element)) + inCaseOf(first, digits) +
               (first.quoted ? "\"" : "");
    }
    std::string written;
    std::size_t copied = 0;
    std::size_t taken = 0;
    // Each run receives the next slice of new digits as long as itself, with the text between runs
    // copied: like "{0x01, 0xAB}" with bytes FF 10 gives "{0xFF, 0x10}", the first run taking the
    // whole value's upper case and the second keeping its own.
    for (const DigitRun& run : *runs) {
        written.append(old.substr(copied, run.begin - copied));
        written += inCaseOf(run, digits.substr(taken, run.end - run.begin));
        taken += run.end - run.begin;
        copied = run.end;
    }
    written.append(old.substr(copied));
    return written;
}

std::string NumberLike(std::uint32_t value, const std::optional<std::string>& like, int width) {
    const unsigned char bytes[] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                   static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    std::string hex = HexDigits(bytes, sizeof bytes);
    // Leading zeros are dropped but one digit stays: for zero, find_first_not_of gives npos and
    // the min keeps the last "0".
    hex.erase(0, std::min(hex.find_first_not_of('0'), hex.size() - 1));
    const auto padded = [&](std::size_t digits) {
        return std::string(digits > hex.size() ? digits - hex.size() : 0, '0') + hex;
    };
    if (like) {
        std::string_view old = *like;
        const bool quoted = old.size() >= 2 && old.front() == '"' && old.back() == '"';
        if (quoted) old = old.substr(1, old.size() - 2);
        const bool prefixed = Prefixed(old);
        const std::string_view digits = prefixed ? old.substr(2) : old;
        // Hex digits are followed only after a prefix; an unprefixed value must be all decimal
        // digits, so "1A" falls through to the default spelling.
        const bool readable = !digits.empty() && std::all_of(digits.begin(), digits.end(), [&](char c) {
            return prefixed ? HexDigitValue(c) >= 0 : c >= '0' && c <= '9';
        });
        if (readable) {
            const std::string quote = quoted ? "\"" : "";
            // Hex keeps the prefix as written and pads to the old digit count: 0x1A like
            // "0x0000ab" gives "0x00001a". Decimal is not padded: 300 like "007" gives "300".
            const std::string number =
                prefixed ? std::string(old.substr(0, 2)) + InCase(padded(digits.size()), LowerCase(digits))
                         : std::to_string(value);
            return quote + number + quote;
        }
    }
    // Without a readable `like`: 0x1A with width 8 gives "0x0000001A".
    return "0x" + padded(static_cast<std::size_t>(width));
}

std::string HexDigits(const unsigned char* bytes, std::size_t length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        // High nibble first, so byte 0x5C gives "5C".
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0xF];
    }
    return hex;
}

}  // namespace vbf
