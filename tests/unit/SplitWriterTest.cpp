// One file per block: names by address in file order, and all of a run's files or none.
#include "vbf/writers/SplitWriter.h"
#include "tests/unit/TestSupport.h"

#include <set>

#ifndef _WIN32
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Seeks fail with EIO from the `gSeeksAllowed`+1-th on while `gFailingSeeks` counts down: a
// list on the disk that cannot be read back. Where 64-bit offsets are not the C library's
// plain ones (32-bit systems), the headers name this definition fseeko64, as every call.
static int gSeeksAllowed = 0;
static int gFailingSeeks = 0;

extern "C" int fseeko(FILE* file, off_t offset, int whence) {
    if (gSeeksAllowed > 0) {
        --gSeeksAllowed;
    } else if (gFailingSeeks > 0) {
        --gFailingSeeks;
        errno = EIO;
        return -1;
    }
    static const auto seek = [] {
        const char* const name = sizeof(off_t) == sizeof(long) ? "fseeko" : "fseeko64";
        const auto found = reinterpret_cast<int (*)(FILE*, off_t, int)>(dlsym(RTLD_NEXT, name));
        if (!found) std::abort();
        return found;
    }();
    return seek(file, offset, whence);
}

// Seeks fail as above while it lives, and only then.
class FailingSeeks {
public:
    FailingSeeks(int allowed, int failing) { gSeeksAllowed = allowed, gFailingSeeks = failing; }
    ~FailingSeeks() { gSeeksAllowed = 0, gFailingSeeks = 0; }
};
#endif

namespace fs = std::filesystem;

namespace {

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct Block {
    std::uint32_t address;
    std::string bytes;
};

void WriteBlocks(vbf::SplitWriter& writer, const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        writer.Begin(block.address);
        writer.Append(reinterpret_cast<const unsigned char*>(block.bytes.data()), block.bytes.size());
    }
}

std::vector<fs::path> TargetsOf(vbf::SplitWriter& writer) {
    std::vector<fs::path> targets;
    EXPECT_FALSE(writer.ForEachFile([&](const fs::path& target, std::uint64_t) {
        targets.push_back(target);
        return true;
    }));
    return targets;
}

class SplitWriterTest : public ScratchTest {};

TEST_F(SplitWriterTest, NamesFilesByAddressAndTellsSharedAddressesApartInFileOrder) {
    fs::create_directory("out");
    vbf::SplitWriter writer("out/ecu");
    WriteBlocks(writer, {{0x1000, "ab"}, {0x20, "c"}, {0x1000, "d"}, {0x1000, ""}, {0xFFFFFFFF, "e"}});
    const std::vector<fs::path> names = {"out/ecu_00001000.bin", "out/ecu_00000020.bin", "out/ecu_00001000_2.bin",
                                         "out/ecu_00001000_3.bin", "out/ecu_FFFFFFFF.bin"};
    EXPECT_EQ(TargetsOf(writer), names);
    for (const std::string& name : FilesIn("out")) {
        EXPECT_EQ(fs::path(name).extension(), ".tmp") << "before the commit";
    }

    ASSERT_FALSE(writer.Commit());
    EXPECT_EQ(FilesIn("out"), (std::set<std::string>{"ecu_00000020.bin", "ecu_00001000.bin", "ecu_00001000_2.bin",
                                                      "ecu_00001000_3.bin", "ecu_FFFFFFFF.bin"}));
    EXPECT_EQ(ReadFile("out/ecu_00001000.bin"), "ab");
    EXPECT_EQ(ReadFile("out/ecu_00000020.bin"), "c");
    EXPECT_EQ(ReadFile("out/ecu_00001000_2.bin"), "d");
    EXPECT_EQ(ReadFile("out/ecu_00001000_3.bin"), "");
    EXPECT_EQ(ReadFile("out/ecu_FFFFFFFF.bin"), "e");
}

TEST_F(SplitWriterTest, AFileThatCannotBeWrittenLeavesNoneOfTheRun) {
    WriteFile("ecu_00001000.bin", "old");
    fs::create_directory("ecu_00002000.bin");
    vbf::SplitWriter writer("ecu");
    WriteBlocks(writer, {{0x1000, "new"}, {0x2000, "b"}, {0x3000, "c"}});
    EXPECT_EQ(writer.Commit(), std::errc::is_a_directory);
    EXPECT_EQ(writer.FailedTarget(), "ecu_00002000.bin");
    EXPECT_EQ(FilesIn("."), (std::set<std::string>{"ecu_00001000.bin", "ecu_00002000.bin"}));
    EXPECT_EQ(ReadFile("ecu_00001000.bin"), "old");
}

TEST_F(SplitWriterTest, ARenameThatFailsKeepsTheFilesAlreadyInPlaceAndRemovesTheRest) {
    vbf::SplitWriter writer("ecu");
    WriteBlocks(writer, {{0x1000, "a"}, {0x2000, "b"}, {0x3000, "c"}});
    // Taken after the write, so that only the rename meets it.
    fs::create_directories("ecu_00002000.bin/taken");
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(writer.FailedTarget(), "ecu_00002000.bin");
    EXPECT_EQ(FilesIn("."), (std::set<std::string>{"ecu_00001000.bin", "ecu_00002000.bin"}));
    EXPECT_EQ(ReadFile("ecu_00001000.bin"), "a");
    EXPECT_TRUE(fs::is_directory("ecu_00002000.bin"));
}

#ifndef _WIN32
// The list of the finished files lives in a temporary file, under the same file size limit as
// the blocks' files: a list that outgrows it comes back into memory, and the run goes on. A
// block's file that outgrows it fails the run, and nothing of it stays behind.
struct LimitCase {
    const char* name;
    bool rising;           // the addresses, else falling: repeats are counted from the list
    std::size_t lastSize;  // bytes of the last block
    bool commit;
    bool written;          // every file appears
};

class SplitUnderAFileSizeLimit : public SplitWriterTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(SplitUnderAFileSizeLimit, EveryFileAppearsOrNone) {
    const LimitCase& c = GetParam();
    constexpr std::size_t kBlocks = 10'000;  // a list of several 64 KiB chunks
    constexpr rlim_t kLimit = 200 << 10;
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < kBlocks; ++i) {
        const auto step = static_cast<std::uint32_t>(c.rising ? i : kBlocks - i);
        blocks.push_back({4 * step, std::string(1, static_cast<char>(i))});
    }
    blocks.push_back({blocks.front().address, std::string(c.lastSize, 'x')});  // a repeat: "_2"
    std::error_code committed;
    std::vector<fs::path> listed;
    {
        vbf::SplitWriter writer("ecu");
        const FileSizeLimit limit(kLimit);
        WriteBlocks(writer, blocks);
        if (c.commit) committed = writer.Commit();
        if (c.written) listed = TargetsOf(writer);
    }
    EXPECT_EQ(bool(committed), c.commit && !c.written);
    if (!c.written) {
        EXPECT_EQ(FilesIn("."), std::set<std::string>{});
        return;
    }
    ASSERT_EQ(listed.size(), blocks.size());
    EXPECT_EQ(FilesIn(".").size(), blocks.size());
    EXPECT_EQ(listed.back(), fs::path(listed.front()).replace_extension().string() + "_2.bin");
    for (std::size_t i = 0; i < blocks.size(); i += 997) {
        EXPECT_EQ(ReadFile(listed[i]), blocks[i].bytes) << listed[i];
    }
    EXPECT_EQ(ReadFile(listed.back()), blocks.back().bytes);
}

TEST_F(SplitWriterTest, AListThatCannotBeReadBackIsToldAndNoneOfItsFilesStays) {
    std::vector<Block> blocks;
    for (std::uint32_t i = 0; i < 2'000; ++i) blocks.push_back({i, "x"});  // a list partly on the disk
    {
        vbf::SplitWriter writer("ecu");
        WriteBlocks(writer, blocks);
        {
            const FailingSeeks failing(0, 1);
            EXPECT_EQ(writer.ForEachFile([](const fs::path&, std::uint64_t) { return true; }), std::errc::io_error);
        }
        const FailingSeeks failing(0, 1);
        EXPECT_EQ(writer.Commit(), std::errc::io_error);
        EXPECT_EQ(writer.FailedTarget(), fs::path());
    }
    EXPECT_EQ(FilesIn("."), std::set<std::string>{});
}

// A rename fails midway and the disk's part of the list can no longer be read: the files
// named in memory's part still go, and those in place stay.
TEST_F(SplitWriterTest, AfterAFailedRenameWhatTheListStillNamesGoes) {
    std::vector<Block> blocks;
    for (std::uint32_t i = 0; i < 2'000; ++i) blocks.push_back({i, "x"});
    vbf::SplitWriter writer("ecu");
    WriteBlocks(writer, blocks);
    fs::create_directories("ecu_000007CE.bin/taken");  // block 1998's name
    {
        const FailingSeeks failing(1, 1'000);
        EXPECT_EQ(writer.Commit(), std::errc::is_a_directory);
    }
    EXPECT_EQ(writer.FailedTarget(), "ecu_000007CE.bin");
    std::set<std::string> left = FilesIn(".");
    EXPECT_EQ(left.size(), 1'999u);
    EXPECT_EQ(left.count("ecu_000007CD.bin") + left.count("ecu_000007CE.bin"), 2u);
    EXPECT_EQ(left.count("ecu_000007CF.bin"), 0u) << "block 1999, named only in memory, is removed";
}

TEST_F(SplitWriterTest, AListHeldInMemoryNeedsNothingOfTheDisk) {
    vbf::SplitWriter writer("ecu");
    WriteBlocks(writer, {{0x2000, "a"}, {0x1000, "b"}, {0x2000, "c"}});
    const FailingSeeks failing(0, 1'000);
    EXPECT_EQ(TargetsOf(writer), (std::vector<fs::path>{"ecu_00002000.bin", "ecu_00001000.bin", "ecu_00002000_2.bin"}));
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(FilesIn("."), (std::set<std::string>{"ecu_00001000.bin", "ecu_00002000.bin", "ecu_00002000_2.bin"}));
}

INSTANTIATE_TEST_SUITE_P(Table, SplitUnderAFileSizeLimit,
                         testing::Values(LimitCase{"ListOutgrowsItRising", true, 1, true, true},
                                         LimitCase{"ListOutgrowsItFalling", false, 1, true, true},
                                         LimitCase{"ABlockOutgrowsIt", true, 300 << 10, true, false},
                                         LimitCase{"NotCommitted", false, 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
