// One file per block: names by address in file order, and all of a run's files or none.
#include "SplitWriter.h"
#include "TestSupport.h"

#include <set>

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
        const auto* bytes = reinterpret_cast<const unsigned char*>(block.bytes.data());
        writer.Write({block.address, bytes, block.bytes.size(), bytes + block.bytes.size()});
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

}  // namespace
