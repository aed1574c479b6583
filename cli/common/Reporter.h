#pragma once
// How a program of the family speaks of what goes wrong: "<program>: FILE: what" on stderr,
// in English, one line each; after a usage error, the program's usage. Which program speaks
// is the Reporter's, made once by the entry and handed to whatever complains.
#include <cstdint>
#include <string>
#include <string_view>

// Who a program is: its name, which its messages begin with, and its usage, which follows a
// usage error.
struct ProgramIdentity {
    const char* name;
    const char* usage;
};

class Reporter {
public:
    explicit Reporter(const ProgramIdentity& program) : program_(program) {}

    // "<program>: FILE: what" on stderr, both escaped.
    void Complain(const std::string& file, const std::string& what) const;
    // "<program>: <error>" and the usage, on stderr.
    void ComplainOfUsage(const std::string& error) const;

private:
    const ProgramIdentity program_;
};

// "warning: <what>": the file goes on all the same.
std::string Warning(const std::string& what);

// `text` (UTF-8) with its control characters written as C escapes (\n, \t, \r, \x1B; \u009B
// for those beyond ASCII) and bytes that are not UTF-8 as \xFF, so that a file name cannot
// break a message's line or steer the terminal; any other text, UTF-8 included, unchanged.
std::string EscapeControls(std::string_view text);

// "0x" and `digits` upper-case hexadecimal digits.
std::string Hex(std::uint64_t value, int digits);
