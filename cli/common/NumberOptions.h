#pragma once
// The numbers that options of both programs take, written as the header writes numbers
// (0x100 or 256). Each throws CLI::ValidationError, worded for the user, when the text is
// not one, so that the parser reports it as a usage error.
#include <cstdint>
#include <string>

// A byte, 0-255 or 0x00-0xFF (--fill).
unsigned char ParseByte(const std::string& option, const std::string& text);
// A number of bytes that fits 32 bits (--join-gap).
std::uint32_t ParseCount(const std::string& option, const std::string& text);
