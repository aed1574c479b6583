/*
 * Checks GetFileLength, LoadFile, SaveFile and MakeBaseName against real files in the scratch
 * folder that ScratchTest provides, with the messages each call reports gathered in
 * backend.messages. A caller measures a file first and then loads it with that length. LoadFile
 * returns 0 on success, 1 when the file cannot be opened and 2 when fewer bytes than asked are
 * read. SaveFile returns 0 or 1 and, on failure, reports the caller's own text. MakeBaseName is
 * checked under both path rules, since separators differ by host.
 */
#include "convert/FileAccess.h"
#include "tests/unit/TestSupport.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// The exact message lists expected for an open failure and a read failure. A test compares the
// whole list, so any extra message also fails it.
const std::vector<std::string> kOpenFailed{"[Message] Error open file"};
const std::vector<std::string> kReadFailed{"[Message] Error read file"};

class FileAccessTest : public ScratchTest {
protected:
    // GetFileLength writes its result through its second argument. Seeding that argument with
    // initial lets a test tell "left as it was" apart from "set to zero".
    uint32_t Measure(const std::string& path, uint32_t initial = 0) {
        uint32_t length = initial;
        GetFileLength(path.c_str(), length);
        return length;
    }
};

// Every byte counts and loads as it is: no line-end translation, no end-of-file character.
TEST_F(FileAccessTest, MeasuresAndLoadsEveryByteUnchanged) {
    // The literal is split after \x1A because "\x1Ac" would be read as one hex escape. The s
    // suffix keeps the embedded NUL and the 0xFF byte in the string.
    const std::string bytes = "a\r\nb\n\x1A\r\x1A" "c\0\xFF"s;
    WriteFile("in.vbf", bytes);
    ASSERT_EQ(Measure("in.vbf"), bytes.size());
    std::vector<unsigned char> buffer(bytes.size());
    ASSERT_EQ(LoadFile("in.vbf", buffer.data(), static_cast<uint32_t>(bytes.size())), 0);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), bytes);
    EXPECT_TRUE(backend.messages.empty());
}

TEST_F(FileAccessTest, MeasuresAcrossManyReadChunks) {
    // 786449 bytes is not a whole multiple of 262144, so a partial last piece must be counted too.
    const std::string bytes(3 * 262144 + 17, 'x');
    WriteFile("big.vbf", bytes);
    EXPECT_EQ(Measure("big.vbf"), bytes.size());
}

TEST_F(FileAccessTest, UnopenableInputLeavesTheLengthAsTheCallerSetIt) {
    // The empty path fails to open just like a missing file. In both cases the caller's 77
    // survives, and LoadFile returns 1 without touching the byte.
    for (const std::string path : {"missing.vbf", ""}) {
        backend.messages.clear();
        EXPECT_EQ(Measure(path, 77), 77u) << path;
        EXPECT_EQ(backend.messages, kOpenFailed) << path;
        unsigned char byte = 0x5A;
        EXPECT_EQ(LoadFile(path.c_str(), &byte, 1), 1);
        EXPECT_EQ(byte, 0x5A);
    }
}

TEST_F(FileAccessTest, EmptyFileMeasuresZeroWithItsMessage) {
    WriteFile("empty.vbf", "");
    // An empty file overwrites the seeded 77 with 0. It gets its own message, different from the
    // open-failure one.
    EXPECT_EQ(Measure("empty.vbf", 77), 0u);
    EXPECT_EQ(backend.messages, std::vector<std::string>{"[Message] Length file 0 byte"});
}

TEST_F(FileAccessTest, UnreadableInputIsAReadErrorNotAnEmptyFile) {
    MakeUnreadableInput("folder.vbf");
    // MakeUnreadableInput can mark the test skipped on a host where such an input cannot be made.
    if (IsSkipped()) return;
    // The input opens but cannot be read, so it measures 0 with the read error rather than the
    // empty-file message. Loading it returns 2.
    EXPECT_EQ(Measure("folder.vbf"), 0u);
    EXPECT_EQ(backend.messages, kReadFailed);
    backend.messages.clear();
    unsigned char byte = 0;
    EXPECT_EQ(LoadFile("folder.vbf", &byte, 1), 2);
    EXPECT_EQ(backend.messages, kReadFailed);
}

TEST_F(FileAccessTest, RefusesFilesAtTheSizeLimit) {
    // Sparse files: the limit is measured, not stored.
    struct Case { uint64_t size; uint32_t length; std::vector<std::string> messages; };
    // Exactly kMaxInputLength is refused with length 0, and so is a size sixteen times past it.
    // One byte under the limit measures fully and reports no message.
    for (const Case& c : {Case{kMaxInputLength, 0, {"[Message] File is too large"}},
                          Case{uint64_t{kMaxInputLength} * 16 + 1, 0, {"[Message] File is too large"}},
                          Case{kMaxInputLength - 1, kMaxInputLength - 1, {}}}) {
        backend.messages.clear();
        WriteFile("sparse.vbf", "");
        // WriteFile empties the file first, and resize_file then extends it, so the size needs no
        // written bytes.
        fs::resize_file("sparse.vbf", c.size);
        EXPECT_EQ(Measure("sparse.vbf"), c.length) << c.size;
        EXPECT_EQ(backend.messages, c.messages) << c.size;
    }
}

TEST_F(FileAccessTest, LoadNeedsTheWholeMeasuredLength) {
    WriteFile("in.vbf", "0123456789");
    std::vector<unsigned char> buffer(16, 0);
    // Grown since measuring: the first bytes load.
    EXPECT_EQ(LoadFile("in.vbf", buffer.data(), 4), 0);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 4), "0123");
    EXPECT_TRUE(backend.messages.empty());
    // Shrunk since measuring, and the zero length the command never asks for.
    for (const uint32_t length : {11u, 0u}) {
        backend.messages.clear();
        // Asking for 11 bytes of a 10-byte file returns 2, and so does a zero length.
        EXPECT_EQ(LoadFile("in.vbf", buffer.data(), length), 2) << length;
        EXPECT_EQ(backend.messages, kReadFailed) << length;
    }
}

TEST_F(FileAccessTest, SaveReplacesAnExistingLongerFileExactly) {
    // A longer file already there shows that saving truncates it instead of overwriting only the
    // front.
    WriteFile("out.bin", std::string(100, 'z'));
    // Line ends and the end-of-file character are written as they are.
    const unsigned char bytes[] = {1, 0, '\n', '\r', 0x1A, 2};
    const uint32_t length = sizeof bytes;
    // Base name and extension are passed apart and end up as "out.bin".
    EXPECT_EQ(SaveFile("out", "bin", bytes, length, "Error write file"), 0);
    EXPECT_EQ(ReadFile("out.bin"), "\x01\x00\n\r\x1A\x02"s);
    const uint32_t none = 0;
    EXPECT_EQ(SaveFile("out", "bin", bytes, none, "Error write file"), 0);
    EXPECT_EQ(ReadFile("out.bin"), "");
    EXPECT_TRUE(backend.messages.empty());
}

// A save failure is reported with a different bracketed prefix from the [Message] ones, followed
// by the text the caller passed.
const std::vector<std::string> kCannotWrite{"[Ошибка] Cannot write"};
const unsigned char kPage[4096] = {};
const uint32_t kPageLength = sizeof kPage;

TEST_F(FileAccessTest, SaveFailureToOpenShowsTheCallersText) {
    // A folder holding the output name makes opening for writing fail. The folder is still there
    // afterwards.
    fs::create_directory("taken.bin");  // cannot be opened for writing
    EXPECT_EQ(SaveFile("taken", "bin", kPage, kPageLength, "Cannot write"), 1);
    EXPECT_EQ(backend.messages, kCannotWrite);
    EXPECT_TRUE(fs::is_directory("taken.bin"));
}

TEST_F(FileAccessTest, SaveNeverReplacesADeviceAndLeavesTheNameAsItWas) {
    MakeFullOutput("full.bin");
    if (IsSkipped()) return;
    EXPECT_EQ(SaveFile("full", "bin", kPage, kPageLength, "Cannot write"), 1);
    EXPECT_EQ(backend.messages, kCannotWrite);
    // After the failed save the name is still a symbolic link; it was not replaced by a regular
    // file.
    EXPECT_TRUE(fs::is_symlink("full.bin"));
}

struct BaseNameCase {
    std::string path;
    std::string windows;
    std::string posix;
};

TEST(MakeBaseNameTest, StripsFoldersAndTheLastExtension) {
    // For example, "C:\\my.data\\ecu" under Posix has no separators, so the last dot cuts it to
    // "C:\\my". Under Windows the folders are stripped first, leaving "ecu", which has no
    // extension.
    const BaseNameCase cases[] = {
        {"ecu.old.vbf", "ecu.old", "ecu.old"},
        {"ecu.vbf", "ecu", "ecu"},
        {"ecu.", "ecu", "ecu"},
        {"", "", ""},
        // Backslashes and colons separate folders on Windows only; elsewhere they are
        // characters of the file name.
        {"D:\\ecu\\flash.vbf", "flash", "D:\\ecu\\flash"},
        {"C:\\my.data\\ecu", "ecu", "C:\\my"},
        {"D:ecu.vbf", "ecu", "D:ecu"},
        {"C:\\folder\\", "", "C:\\folder\\"},
        {"C:", "", "C:"},
        {"C:\\folder\\.vbf", "", "C:\\folder\\"},
        {"ecu_10:00.vbf", "00", "ecu_10:00"},
        {"/logs/ecu_11:00.vbf", "00", "ecu_11:00"},
        // Forward slashes separate folders only where the host does.
        {"/data/ecu.vbf", "/data/ecu", "ecu"},
        {"C:\\a/b.c/ecu", "a/b", "ecu"},
        {"sub\\dir/x.y\\ecu.vbf", "ecu", "x.y\\ecu"},
        {"dir.v2/ecu", "dir", "ecu"},
        {"/data/", "/data/", ""},
    };
    for (const BaseNameCase& c : cases) {
        EXPECT_EQ(MakeBaseName(c.path.c_str(), PathRules::Windows).str(), c.windows) << c.path;
        EXPECT_EQ(MakeBaseName(c.path.c_str(), PathRules::Posix).str(), c.posix) << c.path;
    }
}

TEST(MakeBaseNameTest, FollowsTheHostsFoldersByDefault) {
    // Without a rule argument the host decides, so "/data/" is a folder only where the host is not
    // Windows.
    EXPECT_EQ(MakeBaseName("/data/ecu.vbf").str(), kWindowsHost ? "/data/ecu" : "ecu");
}

}  // namespace
