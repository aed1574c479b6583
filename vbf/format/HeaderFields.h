#pragma once
// Reads `name = value;` statements from the text header of a VBF container, and the numbers
// written in them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vbf {

// A statement `name = value;` of a header. The value is as written, on one line: comments
// left out, each run of blanks outside quotes one space, quotes kept; a list in braces, nested
// or not, is a value like any other.
struct HeaderStatement {
    std::string name;
    std::string value;
    // Where the value stands in the header as written: from its first byte to just after its
    // last, comments inside it included, blanks around it not.
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    // Where the whole statement stands: from its name's first byte to just after its ";" (or
    // its last byte, when a block's end ends it).
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Reads a header a byte at a time, as its braces say: statements at any depth, blocks
// `name { ... }` (`header` and `{` may stand on separate lines), lists in braces as values.
// Braces, semicolons and "=" inside double quotes or `//` and `/* */` comments are text.
class HeaderScanner {
public:
    // Takes the next byte; true when it is the "}" that closes the first block opened at the
    // top level: the header ends with it.
    bool Take(char c);
    // A block has opened at the top level.
    bool Opened() const { return opened_; }
    // The statements taken so far, in the header's order.
    const std::vector<HeaderStatement>& Statements() const { return statements_; }
    // Gives them away, once the scanner is done.
    std::vector<HeaderStatement> HandOverStatements() { return std::move(statements_); }
    // How many bytes were taken.
    std::size_t Taken() const { return taken_; }

private:
    enum class Mode : std::uint8_t { Code, String, LineComment, BlockComment };
    void TakeCode(char c);
    bool TakeBrace(char c);
    void Blank();
    // The statement being read ends just before `end`.
    void EndStatement(std::size_t end);
    // The byte just taken (or the one at `at`) belongs to the value being read.
    void InValue();
    void InValue(std::size_t at);

    Mode mode_ = Mode::Code;
    bool slash_ = false;  // a "/" in code, which may start a comment
    bool star_ = false;   // a "*" in a block comment, which may end it
    bool opened_ = false;
    int blockDepth_ = 0;
    int listDepth_ = 0;      // of the value being read
    bool inValue_ = false;   // "=" was taken in this statement
    std::string name_;
    std::string text_;       // of the statement: its name, then its value
    std::size_t taken_ = 0;
    std::size_t valueBegin_ = 0;  // of the value being read, once a byte of it is taken
    std::size_t valueEnd_ = 0;
    std::size_t begin_ = 0;       // of the statement being read, once a byte of it is taken
    bool begun_ = false;
    std::vector<HeaderStatement> statements_;
};

// Every statement of a header, in its order.
std::vector<HeaderStatement> ReadStatements(std::string_view header);

// The statements of one header, read once: whatever is asked of a header is asked here.
class HeaderStatements {
public:
    HeaderStatements() = default;
    explicit HeaderStatements(std::vector<HeaderStatement> statements) : statements_(std::move(statements)) {}

    // Every statement, in the header's order.
    const std::vector<HeaderStatement>& All() const { return statements_; }
    // The value of the first statement that assigns `name`: the one that counts.
    std::optional<std::string> First(std::string_view name) const;
    // The values of every statement that assigns `name`, in the header's order.
    std::vector<std::string> ValuesOf(std::string_view name) const;

private:
    std::vector<HeaderStatement> statements_;
};

// The value of the first statement that assigns `name` in a header being written, as
// ReadStatements gives it: a name inside a comment or another value is not taken for the
// field, and several statements may share a line. A header read asks its HeaderStatements.
std::optional<std::string> FindHeaderField(std::string_view header, std::string_view name);

// A number as both the header and vbf2bin's options write one: hexadecimal after "0x" or
// "0X", decimal otherwise, leading zeros included (010 is ten: octal would surprise anyone
// who pads addresses); nothing when it is not one or exceeds 32 bits.
std::optional<std::uint32_t> ReadNumber(std::string_view text);
// A header value written as a number, within double quotes or not.
std::optional<std::uint32_t> ReadHeaderNumber(std::string_view value);

}  // namespace vbf
