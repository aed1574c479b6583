#include "vbf/format/ContainerReader.h"
#include "vbf/platform/FileSystem.h"
#include "tests/unit/TestSupport.h"
#include "vbf/format/Checksums.h"
#include "vbf/format/Sha256.h"
#include "vbf/format/Verification.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Counts the data it is handed, and copies what it is offered unread into a file of its own.
class CountingHandler : public vbf::BlockHandler {
public:
    CountingHandler() : copies_(vbf::platform::OpenTemporaryFile(error_)) {}

    vbf::Status Data(const vbf::BlockInFile&, std::uint64_t, const unsigned char*, std::size_t length) override {
        received += length;
        return vbf::Status::Ok;
    }
    std::uint64_t CopyUnread(const vbf::BlockInFile&, std::uint64_t position, std::FILE* input,
                             std::uint64_t inputOffset, std::uint64_t length) override {
        std::uint64_t copied = 0;
        EXPECT_FALSE(vbf::platform::CopyRange(input, inputOffset, copies_.get(), position, length, copied));
        received += copied;
        copiedUnread += copied;
        return copied;
    }

    std::uint64_t received = 0;
    std::uint64_t copiedUnread = 0;

private:
    std::error_code error_;
    vbf::platform::OpenedFile copies_;
};

vbf::ContainerRead Stream(const std::string& content, const vbf::ReadOptions& options = {}) {
    const vbf::platform::OpenedFile file = TemporaryFileHolding(content);
    CountingHandler handler;
    return vbf::ReadContainer(file.get(), handler, options);
}

vbf::ContainerSource InMemory(const std::string& content) {
    return {reinterpret_cast<const unsigned char*>(content.data()), content.size()};
}

// What a reading hands on: the header, each block as found, its data, its trailer.
class Recorder : public vbf::BlockHandler {
public:
    void HeaderEnds(std::string_view text, const vbf::HeaderStatements&, const vbf::DataFormat* format) override {
        header = text;
        vbfHeader = format != nullptr;
    }
    void BlockStarts(const vbf::BlockInFile& block) override {
        blocks.push_back(block);
        data.emplace_back();
    }
    vbf::Status Data(const vbf::BlockInFile&, std::uint64_t position, const unsigned char* bytes,
                     std::size_t length) override {
        EXPECT_EQ(position, data.back().size());
        data.back().append(reinterpret_cast<const char*>(bytes), length);
        return data.back().size() > refuseDataPast ? vbf::Status::SpanTooLarge : vbf::Status::Ok;
    }
    vbf::Status BlockEnds(const vbf::BlockInFile& block, const vbf::TrailerCheck& trailer) override {
        trailers.push_back(trailer);
        return block.index == refuseBlock ? vbf::Status::BlockOutsideImage : vbf::Status::Ok;
    }

    std::size_t refuseBlock = SIZE_MAX;
    std::size_t refuseDataPast = SIZE_MAX;  // of a block
    std::string header;
    bool vbfHeader = false;
    std::vector<vbf::BlockInFile> blocks;
    std::vector<std::string> data;
    std::vector<vbf::TrailerCheck> trailers;
};

// A header of exactly `length` bytes, its terminator included.
std::string HeaderOf(std::size_t length) { return "vbf" + std::string(length - 5, 'x') + "\n}"; }

struct TailCase {
    const char* name;
    std::string content;
    vbf::Status status;
    std::size_t trailingBytes;
};

void PrintTo(const TailCase& c, std::ostream* out) { *out << c.name; }

class StreamedTail : public testing::TestWithParam<TailCase> {};

// From a file and from memory alike.
TEST_P(StreamedTail, TellsWhatFollowsTheLastBlock) {
    const TailCase& c = GetParam();
    const vbf::ContainerRead stream = Stream(c.content);
    EXPECT_EQ(stream.status, c.status);
    EXPECT_EQ(stream.trailingBytes, c.trailingBytes);
    CountingHandler handler;
    const vbf::ContainerRead held = vbf::ReadContainer(InMemory(c.content), handler);
    EXPECT_EQ(held.status, c.status);
    EXPECT_EQ(held.trailingBytes, c.trailingBytes);
}

const std::size_t kLongest = static_cast<std::size_t>(vbf::kLongestHeader);

INSTANTIATE_TEST_SUITE_P(
    Table, StreamedTail,
    testing::Values(TailCase{"NothingAfterTheLastBlock", kHeader + Block(0x10, "ab"), vbf::Status::Ok, 0},
                    TailCase{"EightBytesTooFewForABlock", kHeader + Block(0x10, "ab") + std::string(8, '\0'),
                             vbf::Status::Ok, 8},
                    TailCase{"NineBytesAreABlock", kHeader + Block(0x10, "ab") + std::string(9, '\0'),
                             vbf::Status::Ok, 0},
                    TailCase{"AHeaderThatEndsTheFile", kHeader, vbf::Status::HeaderEndsFile, 0},
                    TailCase{"AHeaderThatEndsTheFileWithoutVbf", "VBF\n}", vbf::Status::NotVbf, 0},
                    TailCase{"OnlyABrace", "\n}", vbf::Status::NotVbf, 0},
                    TailCase{"AByteAfterTheBrace", "vbf\n}X", vbf::Status::NoDataBlocks, 1},
                    TailCase{"OnlyAnIndentedBrace", "vbf\n }" + Block(0, "A"), vbf::Status::HeaderNotFound, 0},
                    TailCase{"SignatureOnlyAfterTheHeader", "abc\n}" + Block(0, "vbf"), vbf::Status::NotVbf, 0},
                    TailCase{"SignatureAfterANul", std::string("a\0vbf\n}", 7) + Block(0, "A"), vbf::Status::NotVbf, 0},
                    TailCase{"EightBytesAfterTheHeader", "vbf\n}" + BE32(0) + BE32(0), vbf::Status::NoDataBlocks, 8},
                    TailCase{"ALengthNear4GiB", "vbf\n}" + BE32(0) + BE32(0xFFFFFFF0) + "xyz", vbf::Status::BlockPastEnd, 0},
                    TailCase{"TheLongestHeader", HeaderOf(kLongest) + Block(0, "a"), vbf::Status::Ok, 0},
                    TailCase{"AByteLonger", HeaderOf(kLongest + 1) + Block(0, "a"), vbf::Status::HeaderTooLong, 0},
                    TailCase{"AByteLongerEndingTheFile", HeaderOf(kLongest + 1), vbf::Status::HeaderTooLong, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContainerReaderTest, HandsOnEachBlockAsFoundWithItsDataAndTrailer) {
    const std::string first = "123456789";
    const uint16_t crc = 0x29B1;  // its CRC-16/CCITT-FALSE
    const std::string trailer = "\x29\xB1";
    // The last block's trailer is cut short: it is told, not checked.
    const std::string body = Block(0x01000010, first, trailer) + Block(0x200, "xy", "\xBE\xEF") + Block(0x4, "", "\x01");
    const std::string header = "vbf;\nfile_checksum = 0x12345678;\n}";
    const std::string file = header + body;
    Recorder recorder;
    const vbf::ContainerRead reading = vbf::ReadContainer(InMemory(file), recorder);
    ASSERT_EQ(reading.status, vbf::Status::Ok);
    EXPECT_EQ(recorder.header, header);
    EXPECT_TRUE(recorder.vbfHeader);
    ASSERT_EQ(recorder.blocks.size(), 3u);
    const std::uint64_t second = header.size() + 8 + first.size() + 2;
    const std::vector<std::pair<std::uint64_t, std::uint32_t>> found = {
        {recorder.blocks[0].fileOffset, recorder.blocks[0].address},
        {recorder.blocks[1].fileOffset, recorder.blocks[1].address},
        {recorder.blocks[2].fileOffset, recorder.blocks[2].address}};
    EXPECT_EQ(found, (std::vector<std::pair<std::uint64_t, std::uint32_t>>{
                         {header.size(), 0x01000010u}, {second, 0x200u}, {second + 8 + 2 + 2, 0x4u}}));
    EXPECT_EQ(recorder.data, (std::vector<std::string>{first, "xy", ""}));
    EXPECT_EQ(recorder.trailers[0].computed, crc);
    EXPECT_FALSE(recorder.trailers[0].Fails());
    EXPECT_TRUE(recorder.trailers[1].Fails());
    EXPECT_EQ(recorder.trailers[2].trailerLength, 1u);
    // The reading keeps the trailers that fail or cannot be checked, and the file checksum.
    ASSERT_EQ(reading.trailerProblems.size(), 2u);
    EXPECT_EQ(reading.trailerProblems[0].stored, 0xBEEF);
    EXPECT_FALSE(reading.trailerProblems[1].Whole());
    ASSERT_TRUE(reading.fileChecksum);
    EXPECT_EQ(reading.fileChecksum->stored, 0x12345678u);
    EXPECT_EQ(reading.fileChecksum->computed, vbf::Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
    EXPECT_TRUE(reading.fileChecksum->Fails());
}

// Read as stored: a compressed file's bytes go on undecoded, with no CRC computed; and a
// handler's refusal ends the reading at that block, with its status.
TEST(ContainerReaderTest, ReadAsStoredAndRefusedByTheHandler) {
    const std::string file = "vbf;\ndata_format_identifier = 0x10;\n}" + Block(0x10, "\xFF\xFF", "\xBE\xEF") +
                             Block(0x20, "ab") + Block(0x30, "c");
    vbf::ReadOptions asStored;
    asStored.decodes = false;
    asStored.checksums = false;
    Recorder recorder;
    recorder.refuseBlock = 1;
    const vbf::ContainerRead reading = vbf::ReadContainer(InMemory(file), recorder, asStored);
    EXPECT_EQ(reading.status, vbf::Status::BlockOutsideImage);
    EXPECT_EQ(reading.blocks, 1u);  // the blocks taken before the refused one
    EXPECT_EQ(recorder.data, (std::vector<std::string>{"\xFF\xFF", "ab"}));
    EXPECT_TRUE(reading.trailerProblems.empty());
    EXPECT_FALSE(reading.fileChecksum);
}

// A file_checksum that is not a number is no mismatch, but leaves the file unverified; the
// first of two statements is the one checked.
TEST(ContainerReaderTest, AFileChecksumThatCannotBeRead) {
    const std::string body = Block(0x100, "\x10\x20");
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", vbf::Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
    const std::string crc = text;
    struct Case { std::string statements; bool unreadable; bool fails; };
    for (const Case& c : {Case{"file_checksum = " + crc + ";", false, false},
                          Case{"file_checksum = \"" + crc + "\";", false, false},
                          Case{"file_checksum = 0x12345678;", false, true},
                          Case{"file_checksum = 0xZZZZ;", true, false},
                          Case{"", false, false},
                          Case{"file_checksum = " + crc + "; file_checksum = 0x1;", false, false},
                          Case{"file_checksum = 0x1; file_checksum = " + crc + ";", false, true}}) {
        const std::string file = "vbf;\n" + c.statements + "\n}" + body;
        CountingHandler handler;
        const vbf::ContainerRead reading = vbf::ReadContainer(InMemory(file), handler);
        ASSERT_TRUE(reading.fileChecksum) << c.statements;
        EXPECT_EQ(reading.fileChecksum->Unreadable(), c.unreadable) << c.statements;
        EXPECT_EQ(reading.fileChecksum->Fails(), c.fails) << c.statements;
    }
}

const std::string kLzssHeader = "vbf;\ndata_format_identifier = 0x10;\n}";
// 1 11111111  0 0000000001 1111 (17 bytes from position 0): 18 bytes of 0xFF.
const std::string kEighteenFF = "\xFF\x80\x1F";

// `count` LZSS tokens of arbitrary literals and copies, none of which ends the data.
std::string LzssTokens(std::size_t count) {
    std::string bits;
    std::uint32_t state = 1;
    const auto next = [&] { return (state = state * 1103515245 + 12345) >> 16; };
    const auto put = [&](unsigned value, int width) {
        for (int i = width - 1; i >= 0; --i) bits += static_cast<char>('0' + ((value >> i) & 1));
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (next() % 3 == 0) {
            put(0, 1);
            put(1 + next() % 1023, 10);
            put(next() % 16, 4);
        } else {
            put(1, 1);
            put(next() & 0xFF, 8);
        }
    }
    std::string bytes((bits.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] == '1') bytes[i / 8] = static_cast<char>(bytes[i / 8] | (0x80 >> (i % 8)));
    }
    return bytes;
}

// The decoded data of a file may not pass the limit: the block that passes it is the one
// refused, and the blocks before it were handed on whole.
TEST(ContainerReaderTest, DecodedDataUpToTheLimit) {
    const std::uint16_t crc = vbf::Crc16CcittFalse(reinterpret_cast<const unsigned char*>(std::string(18, '\xFF').data()), 18);
    const std::string trailer = {static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
    const std::string file = kLzssHeader + Block(0x10, kEighteenFF, trailer) + Block(0x40, kEighteenFF, trailer);
    struct Case { std::uint64_t limit; vbf::Status status; std::size_t failedBlock; std::size_t blocksWhole; };
    for (const Case& c : {Case{36, vbf::Status::Ok, 0, 2}, Case{35, vbf::Status::DecodedTooLarge, 1, 1},
                          Case{18, vbf::Status::DecodedTooLarge, 1, 1}, Case{17, vbf::Status::DecodedTooLarge, 0, 0}}) {
        vbf::ReadOptions options;
        options.decodedLimit = c.limit;
        Recorder recorder;
        const vbf::ContainerRead reading = vbf::ReadContainer(InMemory(file), recorder, options);
        EXPECT_EQ(reading.decodeStatus, c.status) << c.limit;
        EXPECT_EQ(reading.Delivered(), c.status == vbf::Status::Ok) << c.limit;
        if (c.status != vbf::Status::Ok) {
            EXPECT_EQ(reading.failedBlock, c.failedBlock) << c.limit;
        }
        EXPECT_EQ(recorder.trailers.size(), c.blocksWhole) << c.limit;  // each with the CRC of its decoded data
        for (const vbf::TrailerCheck& check : recorder.trailers) EXPECT_FALSE(check.Fails()) << c.limit;
    }
}

// A compressed block larger than the reader's buffer is decoded in the pieces the file is
// read in, as it is from memory at once; a handler that refuses data as it comes stops the
// reading there, with its status.
TEST(ContainerReaderTest, CompressedBlocksDecodeAsTheyAreRead) {
    const std::string stored = LzssTokens(std::size_t{2} << 20);
    const std::string file = kLzssHeader + Block(0x1000, stored) + Block(0x2000, kEighteenFF);
    Recorder fromMemory;
    vbf::ReadContainer(InMemory(file), fromMemory);
    Recorder fromFile;
    const vbf::platform::OpenedFile opened = TemporaryFileHolding(file);
    const vbf::ContainerRead reading = vbf::ReadContainer(opened.get(), fromFile);
    EXPECT_EQ(reading.decodeStatus, vbf::Status::Ok);
    ASSERT_EQ(fromFile.data.size(), 2u);
    EXPECT_GT(fromFile.data[0].size(), stored.size());
    EXPECT_EQ(fromFile.data, fromMemory.data);
    EXPECT_EQ(fromFile.data[1], std::string(18, '\xFF'));

    Recorder refusing;
    refusing.refuseDataPast = std::size_t{1} << 20;
    const vbf::platform::OpenedFile again = TemporaryFileHolding(file);
    const vbf::ContainerRead refused = vbf::ReadContainer(again.get(), refusing);
    EXPECT_EQ(refused.status, vbf::Status::SpanTooLarge);
    EXPECT_EQ(refused.decodeStatus, vbf::Status::Ok);
    EXPECT_EQ(refused.blocks, 0u);
    ASSERT_EQ(refusing.data.size(), 1u);
    EXPECT_LT(refusing.data[0].size(), (std::size_t{1} << 20) + (std::size_t{1} << 19));
}

// A signed file's blocks are hashed beside the reading, where they lie: stored blocks in the
// reader's buffers, over many of them when read from a file, and decoded ones in the decoder's
// pieces. Each digest must be that of the block's data as handed on, from a file and from
// memory alike; a table that lists another digest is found out.
TEST(ContainerReaderTest, SignedBlocksAreHashedAsTheyPass) {
    std::string pattern;
    for (std::uint32_t i = 0; pattern.size() < (std::size_t{3} << 19); ++i) pattern += BE32(i * 2654435761u);
    struct Case { const char* name; std::string header; std::vector<std::string> stored; };
    for (const Case& c : {Case{"stored", "vbf;\n", {pattern.substr(0, 700 << 10), "12345", pattern, ""}},
                          Case{"LZSS", "vbf;\ndata_format_identifier = 0x10;\n",
                               {LzssTokens(std::size_t{1} << 20), kEighteenFF, LzssTokens(4000)}}}) {
        std::string blocks;
        for (std::size_t i = 0; i < c.stored.size(); ++i) blocks += Block(0x100000 * static_cast<std::uint32_t>(i), c.stored[i]);
        Recorder decoded;
        vbf::ReadContainer(InMemory(c.header + "}" + blocks), decoded);
        ASSERT_EQ(decoded.data.size(), c.stored.size()) << c.name;
        std::string table = std::string("\0\0", 2) + static_cast<char>(0) + static_cast<char>(c.stored.size());
        std::vector<vbf::Sha256Digest> digests;
        for (std::size_t i = 0; i < decoded.data.size(); ++i) {
            vbf::Sha256 hash;
            hash.Update(reinterpret_cast<const unsigned char*>(decoded.data[i].data()), decoded.data[i].size());
            digests.push_back(hash.Finish());
            table += BE32(decoded.blocks[i].address) + BE32(static_cast<std::uint32_t>(decoded.data[i].size())) +
                     std::string(digests[i].begin(), digests[i].end());
        }
        const std::string statements = "verification_block_start = 0x7F000000;\nverification_block_length = " +
                                       std::to_string(table.size()) + ";\n}";
        // The table block is stored, whatever the others are: an LZSS file gets a literal-only one.
        std::string tableAsStored = table;
        if (c.name == std::string("LZSS")) {
            tableAsStored.clear();
            std::string bits;
            for (const unsigned char byte : table) {
                bits += '1';
                for (int bit = 7; bit >= 0; --bit) bits += static_cast<char>('0' + ((byte >> bit) & 1));
            }
            tableAsStored.assign((bits.size() + 7) / 8, '\0');
            for (std::size_t i = 0; i < bits.size(); ++i) {
                if (bits[i] == '1') tableAsStored[i / 8] = static_cast<char>(tableAsStored[i / 8] | (0x80 >> (i % 8)));
            }
        }
        const std::string file = c.header + statements + blocks + Block(0x7F000000, tableAsStored);
        vbf::ReadOptions options;
        options.verifiesTable = true;
        const vbf::platform::OpenedFile opened = TemporaryFileHolding(file);
        Recorder fromFile;
        Recorder fromMemory;
        for (const vbf::ContainerRead& reading : {vbf::ReadContainer(opened.get(), fromFile, options),
                                                  vbf::ReadContainer(InMemory(file), fromMemory, options)}) {
            ASSERT_TRUE(reading.verification) << c.name;
            const vbf::VerificationCheck& check = *reading.verification;
            EXPECT_EQ(check.problem, vbf::TableProblem::None) << c.name;
            ASSERT_EQ(check.entries.size(), digests.size()) << c.name;
            for (std::size_t i = 0; i < digests.size(); ++i) {
                ASSERT_TRUE(check.entries[i].block) << c.name << i;
                EXPECT_EQ(check.entries[i].block->digest, digests[i]) << c.name << i;
            }
            EXPECT_TRUE(check.Holds()) << c.name;
        }

        std::string changed = file;
        changed[changed.size() - 3] ^= 0x10;  // within the last digest, stored or as an LZSS literal
        const vbf::ContainerRead wrong = vbf::ReadContainer(InMemory(changed), fromMemory, options);
        ASSERT_TRUE(wrong.verification) << c.name;
        EXPECT_EQ(wrong.verification->entries.back().verdict, vbf::EntryVerdict::Mismatch) << c.name;
    }
}

// The header read as its braces say ends where they close, a comment full of braces longer
// than the reader's buffer read over; a header that opens none is not found, and one whose
// braces never close is told apart. From a file and from memory alike.
TEST(ContainerReaderTest, TheHeaderAsItsBracesSay) {
    const std::string header = "vbf_version = 2.6;\n/* " + std::string(std::size_t{600} << 10, '}') +
                               " */\nheader\n{\n  erase = {\n    { 0x10, 0x2 }\n  };\n}";
    struct Case { std::string content; vbf::Status status; std::size_t headerLength; };
    vbf::ReadOptions byBraces;
    byBraces.headerEnd = vbf::HeaderEnd::BracesClose;
    for (const Case& c : {Case{header + Block(0x10, "ab"), vbf::Status::Ok, header.size()},
                          Case{"vbf;\nheader {\n x = 1;\n" + Block(0x10, "ab"), vbf::Status::HeaderUnclosed, 0},
                          Case{"vbf;\n}" + Block(0x10, "ab"), vbf::Status::HeaderNotFound, 0}}) {
        const vbf::ContainerRead fromFile = Stream(c.content, byBraces);
        CountingHandler handler;
        const vbf::ContainerRead fromMemory = vbf::ReadContainer(InMemory(c.content), handler, byBraces);
        for (const vbf::ContainerRead* reading : {&fromFile, &fromMemory}) {
            EXPECT_EQ(reading->status, c.status) << c.content.substr(0, 40);
            if (c.status == vbf::Status::Ok) {
                EXPECT_EQ(reading->header.size(), c.headerLength);
                EXPECT_EQ(reading->blocks, 1u);
            }
        }
    }
}

// The reading carries the header's statements, read once, with their places, under either
// rule of the header's end; the handler is told the same ones. A header that is not a VBF
// header still has its statements read, for --info to show.
TEST(ContainerReaderTest, TheStatementsOfTheHeaderComeWithTheReading) {
    struct Recorded : public vbf::BlockHandler {
        void HeaderEnds(std::string_view, const vbf::HeaderStatements& said, const vbf::DataFormat*) override {
            statements = said.All();
        }
        vbf::Status Data(const vbf::BlockInFile&, std::uint64_t, const unsigned char*, std::size_t) override {
            return vbf::Status::Ok;
        }
        std::vector<vbf::HeaderStatement> statements;
    };
    const auto same = [](const std::vector<vbf::HeaderStatement>& a, const std::vector<vbf::HeaderStatement>& b) {
        const auto key = [](const vbf::HeaderStatement& s) {
            return std::make_tuple(s.name, s.value, s.valueBegin, s.valueEnd, s.begin, s.end);
        };
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [&](const auto& x, const auto& y) { return key(x) == key(y); });
    };
    const std::string vbfHeader =
        "vbf_version = 2.6;\nheader {\n  data_format_identifier = 0x00; // stored\n  file_checksum = 0x1;\n"
        "  erase = { { 0x10, 0x2 } };\n}\n";
    const std::string otherHeader = "version = 2.6;\nheader {\n  file_checksum = 0x1;\n}\n";
    for (const vbf::HeaderEnd rule : {vbf::HeaderEnd::FirstLineStartingWithBrace, vbf::HeaderEnd::BracesClose}) {
        for (const std::string& header : {vbfHeader, otherHeader}) {
            vbf::ReadOptions options;
            options.headerEnd = rule;
            const std::string content = header + Block(0x10, "ab");
            Recorded handler;
            const vbf::ContainerRead reading = vbf::ReadContainer(InMemory(content), handler, options);
            const std::vector<vbf::HeaderStatement> expected = vbf::ReadStatements(reading.header);
            EXPECT_EQ(expected.size(), header == vbfHeader ? 4u : 2u) << header;
            EXPECT_TRUE(same(reading.statements.All(), expected)) << header;
            EXPECT_TRUE(same(handler.statements, expected)) << header;
            EXPECT_EQ(reading.statements.First("file_checksum"), "0x1");
        }
    }
}

TEST(ContainerReaderTest, ACutBlockTellsItsDeclaredAndPresentLengths) {
    const vbf::ContainerRead stream = Stream(kHeader + Block(0x10, "ab") + BE32(0x2000) + BE32(100) + "xyz");
    EXPECT_EQ(stream.status, vbf::Status::BlockPastEnd);
    EXPECT_EQ(stream.blocks, 1u);
    ASSERT_TRUE(stream.cutBlock);
    EXPECT_EQ(stream.cutBlock->address, 0x2000u);
    EXPECT_EQ(stream.cutBlock->length, 100u);
    EXPECT_EQ(stream.cutBlock->present, 3u);
}

// A file cut after it was measured, while its data is copied unread: the copy stops at the
// end, and the file is refused as one that ends inside the block, not as a failed write.
TEST(ContainerReaderTest, AFileCutWhileCopiedUnreadEndsInsideItsBlock) {
    const std::string data(std::size_t{4} << 20, '\x5A');
    const std::string whole = kHeader + Block(0, data);
    const std::string cut = whole.substr(0, whole.size() - (std::size_t{1} << 20));
    vbf::ReadOptions measuredWhole;
    measuredWhole.copyUnreadWithin = whole.size();
    const vbf::platform::OpenedFile file = TemporaryFileHolding(cut);
    CountingHandler handler;
    const vbf::ContainerRead stream = vbf::ReadContainer(file.get(), handler, measuredWhole);
    EXPECT_EQ(stream.status, vbf::Status::BlockPastEnd);
    EXPECT_FALSE(stream.error) << stream.error.message();
    ASSERT_TRUE(stream.cutBlock);
    EXPECT_EQ(stream.cutBlock->present, data.size() - (std::size_t{1} << 20) + 2);  // with the trailer's two bytes
    EXPECT_EQ(handler.received, stream.cutBlock->present);
    if (!kWindowsHost) {
        EXPECT_GT(handler.copiedUnread, 0u) << "nothing was copied unread: the case was not staged";
    }
}

}  // namespace
