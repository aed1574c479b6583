// Outputs whose bytes the system fails to put on the disk: the unit tests are linked with
// fsync wrapped (-Wl,--wrap=fsync), so that a test can make it fail.
#include <unistd.h>

#include <cerrno>
#include <set>

#include "tests/unit/TestSupport.h"
#include "vbf/writers/OutputFile.h"
#include "vbf/writers/SplitWriter.h"

namespace fs = std::filesystem;

namespace {

// Read by __wrap_fsync below; only a SyncFailureTest sets it, and only for the length of one test,
// so every other test linked with the same wrap reaches the real fsync.
bool failSync = false;

// The names in the current directory, which ScratchTest made the scratch folder; they show whether
// a temporary file was left behind.
std::set<std::string> FilesHere() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
    return names;
}

class SyncFailureTest : public ScratchTest {
protected:
    // The flag is set after the base setup and cleared in TearDown before the base teardown, so
    // the scratch folder is made and removed with fsync working.
    void SetUp() override {
        ScratchTest::SetUp();
        failSync = true;
    }
    void TearDown() override {
        failSync = false;
        ScratchTest::TearDown();
    }
};

TEST_F(SyncFailureTest, AnOutputThatReplacesAFileLeavesItAsItWas) {
    WriteFile("ecu.bin", "old image");
    vbf::OutputFile output;
    ASSERT_FALSE(output.Open("ecu.bin"));
    ASSERT_FALSE(output.Write("new", 3));
    // The error is EIO in the generic category, exactly as __wrap_fsync sets errno, so the commit
    // passes the sync's failure on unchanged.
    EXPECT_EQ(output.Commit(), std::error_code(EIO, std::generic_category()));
    EXPECT_EQ(ReadFile("ecu.bin"), "old image");
    EXPECT_EQ(FilesHere(), std::set<std::string>{"ecu.bin"});
}

// The blocks' files go in place together or not at all.
TEST_F(SyncFailureTest, BlockFilesThatReplaceFilesLeaveThemAsTheyWere) {
    WriteFile("ecu_00000100.bin", "old first");
    WriteFile("ecu_00000200.bin", "old second");
    vbf::SplitWriter writer("ecu");
    const std::string first = "first", second = "second";
    writer.Begin(0x100);
    writer.Append(reinterpret_cast<const unsigned char*>(first.data()), first.size());
    writer.Begin(0x200);
    writer.Append(reinterpret_cast<const unsigned char*>(second.data()), second.size());
    // Both blocks fail to sync, and neither old file is replaced or joined by a temporary one.
    EXPECT_EQ(writer.Commit(), std::error_code(EIO, std::generic_category()));
    EXPECT_EQ(ReadFile("ecu_00000100.bin"), "old first");
    EXPECT_EQ(ReadFile("ecu_00000200.bin"), "old second");
    EXPECT_EQ(FilesHere(), (std::set<std::string>{"ecu_00000100.bin", "ecu_00000200.bin"}));
}

}  // namespace

// With --wrap=fsync the linker binds this name to the C library's own fsync.
extern "C" int __real_fsync(int descriptor);

// Every fsync call in the linked code lands here; while failSync is set it fails with EIO and
// syncs nothing.
extern "C" int __wrap_fsync(int descriptor) {
    if (failSync) {
        errno = EIO;
        return -1;
    }
    return __real_fsync(descriptor);
}
