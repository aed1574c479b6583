/*
 * Checks how the container streamer reports the end of a file: the status, the bytes left after
 * the last block, and the block that the file cuts short. Each case writes its content to a
 * temporary file and streams it into a CountingSink, a handler that counts the data bytes it gets.
 * Data passed to Data is only counted, and ranges offered through CopyUnread are copied into the
 * sink's own temporary file and counted too. The last test sets copyUnreadWithin to a size larger
 * than the file, so the streamer copies from a file that ends sooner than that size says.
 */
#include "vbf/ContainerStream.h"
#include "vbf/FileSystem.h"
#include "tests/unit/TestSupport.h"

namespace {

// Counts the data it is handed, and copies what it is offered unread into a file of its own.
class CountingSink : public vbf::BlockHandler {
public:
    // error_ is declared before copies_, so it is constructed first and OpenTemporaryFile can
    // write into it here.
    CountingSink() : copies_(vbf::platform::OpenTemporaryFile(error_)) {}

    void Data(const vbf::StreamedBlock&, std::uint64_t, const unsigned char*, std::size_t length) override {
        received += length;
    }
    // Reports how many bytes it actually copied, which can be fewer than length when the input
    // ends early; the streamer's count of present bytes depends on this return value.
    std::uint64_t CopyUnread(const vbf::StreamedBlock&, std::uint64_t position, std::FILE* input,
                             std::uint64_t inputOffset, std::uint64_t length) override {
        std::uint64_t copied = 0;
        // CopyRange's error must be empty: a copy that stops at the input's end is expected to
        // come back as a short count, not as an error.
        EXPECT_FALSE(vbf::platform::CopyRange(input, inputOffset, copies_.get(), position, length, copied));
        received += copied;
        copiedUnread += copied;
        return copied;
    }

    // received sums both paths, so it can be compared with a block's present length; copiedUnread
    // counts only the CopyUnread path.
    std::uint64_t received = 0;
    std::uint64_t copiedUnread = 0;

private:
    std::error_code error_;
    vbf::platform::OpenedFile copies_;
};

// The sink is discarded when the call returns, so callers of this helper see only the returned
// summary.
vbf::StreamedContainer Stream(const std::string& content, const vbf::StreamOptions& options = {}) {
    const vbf::platform::OpenedFile file = TemporaryFileHolding(content);
    CountingSink sink;
    return vbf::StreamContainer(file.get(), sink, options);
}

// A header of exactly `length` bytes, its terminator included.
std::string HeaderOf(std::size_t length) { return "vbf" + std::string(length - 5, 'x') + "\n}"; }

// One row of the tail table: the input and the status and trailing byte count the streamer must
// report for it.
struct TailCase {
    const char* name;
    std::string content;
    vbf::Status status;
    std::size_t trailingBytes;
};

void PrintTo(const TailCase& c, std::ostream* out) { *out << c.name; }

class StreamedTail : public testing::TestWithParam<TailCase> {};

// The parameter's name also becomes the test's name, through PrintTo and the name generator below.
TEST_P(StreamedTail, TellsWhatFollowsTheLastBlock) {
    const TailCase& c = GetParam();
    const vbf::StreamedContainer stream = Stream(c.content);
    EXPECT_EQ(stream.status, c.status);
    EXPECT_EQ(stream.trailingBytes, c.trailingBytes);
}

const std::size_t kLongest = static_cast<std::size_t>(vbf::kLongestHeader);

// Eight bytes after the last block are reported as trailing bytes, but nine are read as another
// block and leave none. A header exactly kLongest bytes long passes, and one a byte longer is
// refused, whether or not a block follows it.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamedTail,
    testing::Values(TailCase{"NothingAfterTheLastBlock", kHeader + Block(0x10, "ab"), vbf::Status::Ok, 0},
                    TailCase{"EightBytesTooFewForABlock", kHeader + Block(0x10, "ab") + std::string(8, '\0'),
                             vbf::Status::Ok, 8},
                    TailCase{"NineBytesAreABlock", kHeader + Block(0x10, "ab") + std::string(9, '\0'),
                             vbf::Status::Ok, 0},
                    TailCase{"AHeaderThatEndsTheFile", kHeader, vbf::Status::HeaderEndsFile, 0},
                    TailCase{"AHeaderThatEndsTheFileWithoutVbf", "VBF\n}", vbf::Status::NotVbf, 0},
                    TailCase{"TheLongestHeader", HeaderOf(kLongest) + Block(0, "a"), vbf::Status::Ok, 0},
                    TailCase{"AByteLonger", HeaderOf(kLongest + 1) + Block(0, "a"), vbf::Status::HeaderTooLong, 0},
                    TailCase{"AByteLongerEndingTheFile", HeaderOf(kLongest + 1), vbf::Status::HeaderTooLong, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The cut block is at 0x2000 and declares 100 bytes, but only "xyz" follows it, so 3 are present.
// blocks counts only the one complete block before it.
TEST(ContainerStreamTest, ACutBlockTellsItsDeclaredAndPresentLengths) {
    const vbf::StreamedContainer stream = Stream(kHeader + Block(0x10, "ab") + BE32(0x2000) + BE32(100) + "xyz");
    EXPECT_EQ(stream.status, vbf::Status::BlockPastEnd);
    EXPECT_EQ(stream.blocks, 1u);
    ASSERT_TRUE(stream.cutBlock);
    EXPECT_EQ(stream.cutBlock->address, 0x2000u);
    EXPECT_EQ(stream.cutBlock->length, 100u);
    EXPECT_EQ(stream.cutBlock->present, 3u);
}

// A file cut after it was measured, while its data is copied unread: the copy stops at the
// end, and the file is refused as one that ends inside the block, not as a failed write.
TEST(ContainerStreamTest, AFileCutWhileCopiedUnreadEndsInsideItsBlock) {
    // 4 MiB of data with 1 MiB cut from the end, which leaves a large range for the streamer to
    // copy unread.
    const std::string data(std::size_t{4} << 20, '\x5A');
    const std::string whole = kHeader + Block(0, data);
    const std::string cut = whole.substr(0, whole.size() - (std::size_t{1} << 20));
    vbf::StreamOptions measuredWhole;
    // The streamer is given the uncut size, so it expects the whole block while the file on disk
    // is shorter.
    measuredWhole.copyUnreadWithin = whole.size();
    const vbf::platform::OpenedFile file = TemporaryFileHolding(cut);
    CountingSink sink;
    const vbf::StreamedContainer stream = vbf::StreamContainer(file.get(), sink, measuredWhole);
    EXPECT_EQ(stream.status, vbf::Status::BlockPastEnd);
    EXPECT_FALSE(stream.error) << stream.error.message();
    ASSERT_TRUE(stream.cutBlock);
    EXPECT_EQ(stream.cutBlock->present, data.size() - (std::size_t{1} << 20) + 2);  // with the trailer's two bytes
    // Whatever the sink received, by either path, must match what the streamer reports as present.
    EXPECT_EQ(sink.received, stream.cutBlock->present);
    // Only on non-Windows hosts must some data have taken the unread path for the case to count as
    // staged.
    if (!kWindowsHost) {
        EXPECT_GT(sink.copiedUnread, 0u) << "nothing was copied unread: the case was not staged";
    }
}

}  // namespace
