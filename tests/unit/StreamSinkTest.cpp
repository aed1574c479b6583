// Output to an open stream (standard output): bytes unchanged, failures reported.
#include "vbf/writers/StreamSink.h"
#include "tests/unit/TestSupport.h"

namespace {

class StreamSinkTest : public ScratchTest {};

// On Windows a stream opened in text mode would write each line feed as CR LF.
TEST_F(StreamSinkTest, PassesBytesUnchangedThroughATextModeStream) {
    const std::string bytes("a\nb\r\n\x1A\0c", 8);
    std::FILE* const stream = std::fopen("out.bin", "w");
    ASSERT_NE(stream, nullptr);
    vbf::StreamSink sink(stream);
    EXPECT_FALSE(sink.Write(bytes.data(), bytes.size()));
    EXPECT_FALSE(sink.Commit());
    std::fclose(stream);
    EXPECT_EQ(ReadFile("out.bin"), bytes);
}

TEST_F(StreamSinkTest, ReportsAWriteThatFailsOnFlushAndKeepsReportingIt) {
    MakeFullOutput("full.bin");
    if (IsSkipped()) return;
    std::FILE* const stream = std::fopen("full.bin", "w");
    ASSERT_NE(stream, nullptr);
    vbf::StreamSink sink(stream);
    EXPECT_FALSE(sink.Write("abc", 3));  // still in the stream's buffer
    EXPECT_EQ(sink.Commit(), std::errc::no_space_on_device);
    EXPECT_EQ(sink.Write("d", 1), std::errc::no_space_on_device);
    std::fclose(stream);
}

}  // namespace
