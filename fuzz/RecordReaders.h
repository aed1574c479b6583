#pragma once
// Readers of the text formats, written from the formats' rules apart from the writers, that
// also hold the output to what the writers promise: upper-case digits, lines ending in a line
// feed alone, records in address order that never repeat a byte, and each format's own
// rules (see the writers' headers). A broken rule stops the run (Require).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

using Memory = std::map<std::uint64_t, unsigned char>;

// The data of an Intel HEX text whose data records hold at most `lineBytes` bytes.
Memory ReadIntelHex(std::string_view text, unsigned lineBytes);

// The data of an S-record text whose data records hold at most `lineBytes` bytes, and whose
// header record holds `header`.
Memory ReadSRecords(std::string_view text, unsigned lineBytes, std::string_view header);
