/*
 * Parses layout text in two layers. LayoutParser splits the text into trimmed lines and walks them
 * recursively: an object header, then its properties and nested objects, up to the matching end.
 * LineScanner tokenizes a single line for headers and property values. The parser keeps one cursor
 * over the lines (next_), and each scanner keeps one within its line (pos_). Every error goes
 * through Fail, which throws the Exception built by LayoutError with the line number counted from
 * 1.
 */
#include "toolkit/Layout.h"

#include <cctype>
#include <sstream>

namespace {

// Identifiers start with a letter or underscore and go on with letters, digits or underscores; the
// unsigned char casts keep bytes above 127 from reaching the ctype functions as negative values.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Strips spaces, tabs and carriage returns at both ends, so indentation and CRLF endings vanish: "
// end\r" gives "end", and an all-blank line gives "", which SkipBlankLines passes over.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Reads one line of the layout from left to right.
class LineScanner {
public:
    // Holds a reference, not a copy, so the text must outlive the scanner, as the parser's stored
    // lines do.
    explicit LineScanner(const std::string& text) : text_(text) {}

    // Skips spaces first, so trailing blanks still count as the end of the line.
    bool AtEnd() { SkipSpaces(); return pos_ == text_.size(); }
    bool Take(char c) {
        SkipSpaces();
        if (pos_ < text_.size() && text_[pos_] == c) { ++pos_; return true; }
        return false;
    }
    // An identifier, or "" when none starts here.
    std::string Identifier() {
        SkipSpaces();
        const size_t start = pos_;
        // When the character here cannot start an identifier, pos_ stays put after the spaces and
        // the empty substring is returned, so callers test for "".
        if (pos_ < text_.size() && IsIdentifierStart(text_[pos_])) {
            while (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }
    // Identifiers joined by dots: "Font.Height".
    std::string DottedName() {
        std::string name = Identifier();
        // A dot with no identifier after it makes the whole name empty, which Property then
        // reports: "Font." gives "".
        while (!name.empty() && Take('.')) {
            const std::string part = Identifier();
            if (part.empty()) return "";
            name += "." + part;
        }
        return name;
    }
    // Reads an optional minus and decimal digits, and moves pos_ only on success. The digit cap
    // keeps std::stoll from throwing: 999999999999999999 is read, while a 19-digit number fails
    // and ends in the parser's value error.
    bool Integer(long long& value) {
        SkipSpaces();
        size_t end = pos_;
        // A lone "-" leaves no digits, so end equals digits and the read fails.
        if (end < text_.size() && text_[end] == '-') ++end;
        const size_t digits = end;
        while (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end]))) ++end;
        if (end == digits || end - digits > 18) return false;  // long long holds 18 digits
        value = std::stoll(text_.substr(pos_, end - pos_));
        pos_ = end;
        return true;
    }
    // A quoted string; false when the closing quote is missing.
    bool QuotedString(std::string& value) {
        // The caller has already seen the quote through Peek, which also skipped the spaces before
        // it.
        ++pos_;  // the opening quote
        for (;;) {
            const size_t quote = text_.find('\'', pos_);
            if (quote == std::string::npos) return false;
            value += text_.substr(pos_, quote - pos_);
            pos_ = quote + 1;
            // Two quotes in a row stand for one quote inside the string, and the scan goes on:
            // 'it''s' yields it's.
            if (pos_ < text_.size() && text_[pos_] == '\'') {
                value += '\'';
                ++pos_;
            } else {
                return true;
            }
        }
    }
    // Returns '\0' at the end of the line, which matches no value form in Value, so a missing
    // value falls through to Integer and fails there.
    char Peek() { SkipSpaces(); return pos_ < text_.size() ? text_[pos_] : '\0'; }

private:
    void SkipSpaces() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    const std::string& text_;
    size_t pos_ = 0;
};

class LayoutParser {
public:
    // Splits the text on newlines up front; a line's number in an error is its index in lines_
    // plus 1.
    LayoutParser(const std::string& text, const AnsiString& source) : source_(source) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines_.push_back(Trim(line));
    }

    TLayoutObject Parse() {
        SkipBlankLines();
        if (next_ == lines_.size()) Fail(0, "no object in the layout");
        TLayoutObject root = Object();
        SkipBlankLines();
        // next_ + 1 turns the index of the first extra line into its line number.
        if (next_ < lines_.size()) Fail(next_ + 1, "text after the end of " + root.Name.str());
        return root;
    }

private:
    // An object from its header line to its `end`.
    TLayoutObject Object() {
        // The header's line number is kept so that a missing end is reported where the object
        // started.
        const int line = static_cast<int>(next_ + 1);
        TLayoutObject object = Header(lines_[next_++], line);
        for (;;) {
            SkipBlankLines();
            if (next_ == lines_.size()) Fail(line, "object " + object.Name.str() + " has no end");
            const std::string& text = lines_[next_];
            // Lines are trimmed, so an indented end matches; any other text, such as "end;", is
            // read as a property and fails there.
            if (text == "end") {
                ++next_;
                return object;
            }
            // rfind at position 0 tests only the prefix; the nested call consumes the child's
            // lines up to and including its own end.
            if (text.rfind("object ", 0) == 0) {
                object.Children.push_back(Object());
            } else {
                // ++next_ moves past the line and also yields its number counted from 1, since
                // next_ held its index.
                object.Properties.push_back(Property(text, static_cast<int>(++next_)));
            }
        }
    }

    TLayoutObject Header(const std::string& text, int line) {
        LineScanner scan(text);
        TLayoutObject object;
        object.Line = line;
        // The steps must succeed in order: the word object, a name, a colon, a class name, then
        // nothing more. Any miss falls through to the single Fail below.
        if (scan.Identifier() == "object") {
            object.Name = scan.Identifier();
            if (!object.Name.IsEmpty() && scan.Take(':')) {
                object.ClassName = scan.Identifier();
                if (!object.ClassName.IsEmpty() && scan.AtEnd()) return object;
            }
        }
        Fail(line, "expected \"object <Name>: <Class>\", found \"" + text + "\"");
    }

    TLayoutProperty Property(const std::string& text, int line) {
        LineScanner scan(text);
        TLayoutProperty property;
        property.Line = line;
        property.Name = scan.DottedName();
        // A property needs a name, possibly dotted, and an '='; its value must follow on the same
        // line.
        if (property.Name.IsEmpty() || !scan.Take('=')) {
            Fail(line, "expected \"<Property> = <value>\", found \"" + text + "\"");
        }
        property.Value = Value(scan, line);
        if (!scan.AtEnd()) Fail(line, "unexpected text after the value of " + property.Name.str());
        return property;
    }

    TLayoutValue Value(LineScanner& scan, int line) {
        TLayoutValue value;
        // The first non-blank character picks the kind: a quote, a bracket, an identifier start,
        // or else an integer, which is the default kind.
        const char first = scan.Peek();
        if (first == '\'') {
            std::string text;
            if (!scan.QuotedString(text)) Fail(line, "string without its closing quote");
            value.kind = TLayoutValue::Kind::String;
            value.text = text;
        } else if (first == '[') {
            scan.Take('[');
            value.kind = TLayoutValue::Kind::Set;
            // [] gives an empty set; otherwise the items are identifiers separated by commas, so
            // [fsBold, fsItalic] gives two items and [fsBold,] fails on the empty item.
            if (!scan.Take(']')) {
                do {
                    const std::string item = scan.Identifier();
                    if (item.empty()) Fail(line, "expected an identifier in the set");
                    value.items.push_back(item);
                } while (scan.Take(','));
                if (!scan.Take(']')) Fail(line, "set without its closing bracket");
            }
        } else if (IsIdentifierStart(first)) {
            value.kind = TLayoutValue::Kind::Identifier;
            value.text = scan.Identifier();
        } else if (!scan.Integer(value.integer)) {
            Fail(line, "expected a value: a number, a 'string', an identifier or a [set]");
        }
        return value;
    }

    void SkipBlankLines() {
        while (next_ < lines_.size() && lines_[next_].empty()) ++next_;
    }

    // Declared noreturn, so paths that end in Fail, such as the end of Header, need no return
    // statement.
    [[noreturn]] void Fail(size_t line, const std::string& what) const {
        throw LayoutError(source_, static_cast<int>(line), what);
    }

    AnsiString source_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

}  // namespace

TLayoutObject ParseLayout(const std::string& text, const AnsiString& source) {
    // Each call gets a fresh parser, so no state carries over from one layout to the next.
    return LayoutParser(text, source).Parse();
}

Exception LayoutError(const AnsiString& source, int line, const AnsiString& what) {
    AnsiString where = "Layout " + source;
    // A line below 1 leaves the position out, giving for example "Layout TFORM1: no object in the
    // layout".
    if (line > 0) where += ", line " + std::to_string(line);
    return Exception(where + ": " + what);
}
