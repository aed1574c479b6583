/*
 * Splits header text into name = value statements by feeding HeaderScanner one byte at a time. The
 * scanner switches between code, string and comment modes, builds each statement's text in text_,
 * and records where its value and the whole statement stand as byte offsets counted by taken_. A
 * statement is kept when a ";" outside a list, or a brace that is not part of a list, ends it, and
 * only if it had an "=" and a name. HeaderStatements answers lookups over that list in header
 * order, so the first match wins.
 */
#include "vbf/format/HeaderFields.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace vbf {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// Empty when the text is empty or all blanks.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }

}  // namespace

bool HeaderScanner::Take(char c) {
    // taken_ is counted before the byte is handled, so inside the handlers taken_ - 1 is the index
    // of the current byte.
    ++taken_;
    switch (mode_) {
    case Mode::String:
        InValue();
        text_ += c;
        // Inside a string every byte, braces, ";" and "=" included, is value text; only the next
        // double quote returns to code.
        if (c == '"') mode_ = Mode::Code;
        return false;
    case Mode::LineComment:
        // The newline that ends a line comment acts as a blank, so a comment between two words
        // still separates them.
        if (c == '\n') {
            mode_ = Mode::Code;
            Blank();
        }
        return false;
    case Mode::BlockComment:
        if (star_ && c == '/') {
            mode_ = Mode::Code;
            Blank();
        }
        star_ = c == '*';
        return false;
    case Mode::Code: break;
    }
    // A "/" is held back one byte, since only the next byte tells a comment from text; when it is
    // text, it is written now, and its index, taken_ - 2, serves for the statement's start and the
    // value's range.
    if (slash_) {
        slash_ = false;
        if (c == '/' || c == '*') {
            mode_ = c == '/' ? Mode::LineComment : Mode::BlockComment;
            star_ = false;
            return false;
        }
        text_ += '/';
        if (!begun_) {
            begun_ = true;
            begin_ = taken_ - 2;
        }
        InValue(taken_ - 2);  // the "/" before this byte
    }
    if (c == '{' || c == '}') return TakeBrace(c);
    TakeCode(c);
    return false;
}

void HeaderScanner::TakeCode(char c) {
    // A statement begins at its first byte that is not blank, a held "/" or a ";": in "  a=1;" it
    // begins at 2.
    if (!begun_ && !IsBlank(c) && c != '/' && c != ';') {
        begun_ = true;
        begin_ = taken_ - 1;
    }
    if (c == '/') {
        slash_ = true;
    } else if (c == '"') {
        mode_ = Mode::String;
        InValue();
        text_ += c;
    } else if (IsBlank(c)) {
        // Runs of blanks collapse into one space in text_, and blanks never extend the value's
        // range.
        Blank();
    } else if (c == ';' && listDepth_ == 0) {
        // The ";" ends the statement just after itself: "a = 1;" gives begin 0, value 4 to 5, end
        // 6. Inside a list a ";" is plain text.
        EndStatement(taken_);
    } else if (c == '=' && !inValue_) {
        // Only the first "=" of a statement splits name from value; later ones are value text.
        name_ = std::string(Trim(text_));
        text_.clear();
        inValue_ = true;
        valueBegin_ = valueEnd_ = 0;
    } else {
        InValue();
        text_ += c;
    }
}

void HeaderScanner::InValue() { InValue(taken_ - 1); }

void HeaderScanner::InValue(std::size_t at) {
    if (!inValue_) return;
    // A valueEnd_ of zero means no value byte yet; a recorded end is at least one, so the two
    // never clash.
    if (valueEnd_ == 0) valueBegin_ = at;
    valueEnd_ = at + 1;
}

bool HeaderScanner::TakeBrace(char c) {
    // A brace belongs to the value when the value opens a list with it or a list is already open;
    // otherwise it ends the current statement.
    if (inValue_ && (c == '{' || listDepth_ > 0)) {  // a list, part of the value
        InValue();
        listDepth_ += c == '{' ? 1 : -1;
        text_ += c;
        return false;
    }
    // The end is just after the last value byte when there is one, so blanks before a "}" stay
    // outside; otherwise it is the brace's own index.
    EndStatement(valueEnd_ != 0 ? valueEnd_ : taken_ - 1);  // a block's name, or a statement that its block's end ends
    if (c == '{') {
        opened_ = opened_ || blockDepth_ == 0;
        ++blockDepth_;
        return false;
    }
    // True only for the "}" that brings blockDepth_ back to zero; a "}" at depth zero is ignored.
    if (blockDepth_ == 0) return false;  // closes nothing
    return --blockDepth_ == 0;
}

void HeaderScanner::Blank() {
    if (!text_.empty() && text_.back() != ' ') text_ += ' ';
}

void HeaderScanner::EndStatement(std::size_t end) {
    // An empty value is recorded as the empty range at the byte that ends it: in "a = ;" that is 4
    // to 4.
    if (valueEnd_ == 0) valueBegin_ = valueEnd_ = taken_ - 1;  // an empty value stands before its end
    // A block's name, or text without an "=", is dropped here.
    if (inValue_ && !name_.empty()) {
        statements_.push_back({name_, std::string(Trim(text_)), valueBegin_, valueEnd_, begin_, end});
    }
    begun_ = false;
    name_.clear();
    text_.clear();
    inValue_ = false;
    listDepth_ = 0;
}

std::vector<HeaderStatement> ReadStatements(std::string_view header) {
    HeaderScanner scanner;
    for (const char c : header) scanner.Take(c);
    return scanner.Statements();
}

std::optional<std::string> HeaderStatements::First(std::string_view name) const {
    for (const HeaderStatement& statement : statements_) {
        if (statement.name == name) return statement.value;
    }
    return std::nullopt;
}

std::vector<std::string> HeaderStatements::ValuesOf(std::string_view name) const {
    std::vector<std::string> values;
    for (const HeaderStatement& statement : statements_) {
        if (statement.name == name) values.push_back(statement.value);
    }
    return values;
}

std::optional<std::string> FindHeaderField(std::string_view header, std::string_view name) {
    return HeaderStatements(ReadStatements(header)).First(name);
}

std::optional<std::uint32_t> ReadNumber(std::string_view text) {
    // The size must exceed 2, so "0x" alone is taken as decimal digits and refused. "0x1F" gives
    // 31, "010" gives 10.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits(hex ? text.substr(2) : text);
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    const unsigned long long number = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    // strtoull sets errno when the digits overflow; values above UINT32_MAX, such as
    // "0x100000000", are refused as well.
    if (errno != 0 || number > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

std::optional<std::uint32_t> ReadHeaderNumber(std::string_view value) {
    // Quotes are removed only when they stand at both ends, so "\"12\"" reads as 12 while "\"12"
    // is refused.
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    return ReadNumber(quoted ? value.substr(1, value.size() - 2) : value);
}

}  // namespace vbf
