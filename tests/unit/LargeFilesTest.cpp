// Files past what 32 bits count: offsets beyond 4 GiB, and lengths that size_t cannot hold
// on a 32-bit system. The files are sparse, so they cost no disk.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/unit/TestSupport.h"
#include "vbf/platform/FileSystem.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kPast4GiB = (std::uint64_t{5} << 30) + 3;

class LargeFilesTest : public ScratchTest {};

TEST_F(LargeFilesTest, ReadsAtAnOffsetPast4GiB) {
    WriteFile("large.bin", "");
    fs::resize_file("large.bin", kPast4GiB);
    {
        std::FILE* const out = std::fopen("large.bin", "r+b");
        ASSERT_NE(out, nullptr);
        ASSERT_FALSE(vbf::platform::SeekTo(out, kPast4GiB - 4));
        ASSERT_EQ(std::fwrite("tail", 1, 4, out), 4u);
        std::fclose(out);
    }
    // Read back by the standard library's streams, which count in 64 bits everywhere.
    std::ifstream written("large.bin", std::ios::binary);
    written.seekg(static_cast<std::streamoff>(kPast4GiB - 4));
    char tail[5] = {};
    ASSERT_TRUE(written.read(tail, 4));
    EXPECT_STREQ(tail, "tail");
    EXPECT_EQ(fs::file_size("large.bin"), kPast4GiB);

    std::error_code error;
    const vbf::platform::OpenedFile in(vbf::platform::OpenForReading("large.bin", error));
    ASSERT_TRUE(in) << error.message();
    ASSERT_FALSE(vbf::platform::SeekTo(in.get(), kPast4GiB - 4));
    char again[5] = {};
    ASSERT_EQ(std::fread(again, 1, 4, in.get()), 4u);
    EXPECT_STREQ(again, "tail");
}

// A copy asked for more than the input holds copies what it holds, however large the length.
TEST_F(LargeFilesTest, ACopyOfALengthPast4GiBCopiesWhatTheInputHolds) {
    const std::string content(std::size_t{1} << 16, 'x');
    const vbf::platform::OpenedFile input = TemporaryFileHolding(content);
    std::error_code error;
    const vbf::platform::OpenedFile output(vbf::platform::OpenTemporaryFile(error));
    ASSERT_TRUE(output) << error.message();
    for (const std::uint64_t length : {std::uint64_t{1} << 32, kPast4GiB}) {
        std::uint64_t copied = 0;
        EXPECT_FALSE(vbf::platform::CopyRange(input.get(), 0, output.get(), 0, length, copied));
        if (kWindowsHost) continue;  // no copy without reading there
        EXPECT_EQ(copied, content.size()) << length;
    }
}

}  // namespace
