// The format library's file output: a target is replaced whole or not at all, and files are
// told apart by what they are rather than by their names.
#include "vbf/platform/FileIdentity.h"
#include "vbf/writers/OutputFile.h"
#include "tests/unit/TestSupport.h"

#include <iterator>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

std::set<std::string> FilesHere() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class OutputFileTest : public ScratchTest {};

TEST_F(OutputFileTest, ReplacesTheTargetOnlyWhenCommitted) {
    WriteFile("ecu.bin", "old image");
    {
        vbf::OutputFile output;
        ASSERT_FALSE(output.Open("ecu.bin"));
        ASSERT_FALSE(output.Write("new", 3));
        // Before the commit the new bytes stand beside the target, under a short name that
        // says whose they are.
        EXPECT_EQ(ReadFile("ecu.bin"), "old image");
        const std::set<std::string> during = FilesHere();
        ASSERT_EQ(during.size(), 2u);
        const std::string temporary = *during.begin();
        EXPECT_TRUE(std::regex_match(temporary, std::regex(R"(\.tessarin-[0-9a-f]{8}\.tmp)"))) << temporary;
        ASSERT_FALSE(output.Commit());
    }
    EXPECT_EQ(ReadFile("ecu.bin"), "new");
    EXPECT_EQ(FilesHere(), std::set<std::string>{"ecu.bin"});
}

TEST_F(OutputFileTest, AnAbandonedOutputLeavesTheFolderAsItWas) {
    for (const bool oldTarget : {false, true}) {
        if (oldTarget) WriteFile("ecu.bin", "old image");
        {
            vbf::OutputFile output;
            ASSERT_FALSE(output.Open("ecu.bin"));
            ASSERT_FALSE(output.Write("new", 3));
        }
        EXPECT_EQ(FilesHere(), oldTarget ? std::set<std::string>{"ecu.bin"} : std::set<std::string>{});
        if (oldTarget) {
            EXPECT_EQ(ReadFile("ecu.bin"), "old image");
        }
    }
}

// The temporary file has a short name of its own in the target's folder, so a target named
// as long as the file system allows works too.
TEST_F(OutputFileTest, ATargetWithTheLongestNameWorks) {
    if (kWindowsHost) GTEST_SKIP() << "Windows paths stop at 260 characters before any name does";
    fs::create_directory("sub");
    const std::string longest = "sub/" + std::string(255 - 4, 'x') + ".bin";
    ASSERT_FALSE(vbf::WriteFileSafely(longest, "new", 3));
    EXPECT_EQ(ReadFile(longest), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator("sub"), fs::directory_iterator()), 1);
}

// A replaced file keeps the permissions that the user gave it; a new one gets the usual.
TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissions) {
    if (kWindowsHost) GTEST_SKIP() << "Windows files take their access rights from the folder";
    using fs::perms;
    for (const perms mode : {perms::owner_read | perms::owner_write | perms::group_read,
                             perms::owner_all | perms::group_read | perms::group_exec | perms::others_read}) {
        WriteFile("ecu.bin", "old image");
        fs::permissions("ecu.bin", mode, fs::perm_options::replace);
        ASSERT_FALSE(vbf::WriteFileSafely("ecu.bin", "new", 3));
        EXPECT_EQ(ReadFile("ecu.bin"), "new");
        EXPECT_EQ(fs::status("ecu.bin").permissions(), mode);
    }
}

// A finished output is handed over whole: its OutputFile goes, the file stays until it is
// published or discarded.
TEST_F(OutputFileTest, AFinishedOutputOutlivesItsWriterAndReplacesTheTargetOnlyWhenPublished) {
    WriteFile("ecu.bin", "old image");
    const auto finish = [](const char* target, const std::string& bytes) {
        vbf::OutputFile output;
        EXPECT_FALSE(output.Open(target));
        EXPECT_FALSE(output.Write(bytes.data(), bytes.size()));
        EXPECT_FALSE(output.Finish());
        EXPECT_EQ(output.Write("more", 4), std::errc::bad_file_descriptor);
        return output.Release();
    };
    const vbf::FinishedOutput replacing = finish("ecu.bin", "new");
    const vbf::FinishedOutput dropped = finish("other.bin", "dropped");
    EXPECT_EQ(ReadFile("ecu.bin"), "old image");
    EXPECT_EQ(ReadFile(replacing.Temporary()), "new");
    EXPECT_EQ(FilesHere().size(), 3u);

    vbf::Discard(dropped);
    ASSERT_FALSE(vbf::Publish(replacing));
    EXPECT_EQ(ReadFile("ecu.bin"), "new");
    EXPECT_EQ(FilesHere(), std::set<std::string>{"ecu.bin"});
}

// What hands over nothing is refused and never taken for the target itself.
TEST_F(OutputFileTest, AnOutputThatNamesNoTemporaryFileTouchesNothing) {
    WriteFile("ecu.bin", "the user's");
    vbf::OutputFile unfinished;
    ASSERT_FALSE(unfinished.Open("ecu.bin"));
    for (const vbf::FinishedOutput& nothing :
         {unfinished.Release(), vbf::FinishedOutput{}, vbf::FinishedOutput{"ecu.bin", {}, false}}) {
        EXPECT_EQ(vbf::Publish(nothing), std::errc::bad_file_descriptor);
        vbf::Discard(nothing);
        EXPECT_EQ(ReadFile("ecu.bin"), "the user's");
    }
}

TEST_F(OutputFileTest, RefusesToReplaceAFolder) {
    fs::create_directory("ecu.bin");
    EXPECT_EQ(vbf::WriteFileSafely("ecu.bin", "new", 3), std::errc::is_a_directory);
    EXPECT_TRUE(fs::is_directory("ecu.bin"));
    EXPECT_EQ(FilesHere(), std::set<std::string>{"ecu.bin"});
}

TEST_F(OutputFileTest, WritesThroughLinksAndNeverReplacesADevice) {
    if (kWindowsHost) GTEST_SKIP() << "links and devices are staged the POSIX way";
    fs::create_directory("real");
    WriteFile("real/ecu.bin", "old image");
    fs::create_symlink("real/ecu.bin", "link.bin");
    fs::create_symlink("link.bin", "link-to-link.bin");
    EXPECT_FALSE(vbf::WriteFileSafely("link-to-link.bin", "new", 3));
    EXPECT_TRUE(fs::is_symlink("link.bin"));
    EXPECT_TRUE(fs::is_symlink("link-to-link.bin"));
    EXPECT_EQ(ReadFile("real/ecu.bin"), "new");

    fs::create_symlink("/dev/full", "full.bin");
    EXPECT_EQ(vbf::WriteFileSafely("full.bin", "new", 3), vbf::FileError::NotARegularFile);
    EXPECT_TRUE(fs::is_symlink("full.bin"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

struct SameFileCase {
    const char* name;
    std::function<void()> stage;  // makes "other" in some relation to "x.bin"
    std::string other;
    bool same;
    bool posixOnly = false;  // stages links the POSIX way
};

void PrintTo(const SameFileCase& c, std::ostream* out) { *out << c.name; }

class SameFile : public ScratchTest, public testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFile, ComparesFilesNotSpellings) {
    const SameFileCase& c = GetParam();
    WriteFile("x.bin", "vbf");
    fs::create_directory("sub");
    if (c.posixOnly && kWindowsHost) GTEST_SKIP() << "links are staged the POSIX way";
    if (c.stage) c.stage();
    EXPECT_EQ(vbf::IsSameFile("x.bin", c.other), c.same);
    EXPECT_EQ(vbf::IsSameFile(c.other, "x.bin"), c.same);
}

const SameFileCase kSameFileCases[] = {
    {"SameName", nullptr, "x.bin", true},
    {"ThroughDotDot", nullptr, "sub/../x.bin", true},
    {"SameNameElsewhere", [] { WriteFile("sub/x.bin", "vbf"); }, "sub/x.bin", false},
    {"SymbolicLink", [] { fs::create_symlink("x.bin", "link.bin"); }, "link.bin", true, true},
    {"HardLink", [] { fs::create_hard_link("x.bin", "hard.bin"); }, "hard.bin", true, true},
    {"CopyOfIt", [] { fs::copy_file("x.bin", "copy.bin"); }, "copy.bin", false},
    {"Missing", nullptr, "missing.bin", false},
};

INSTANTIATE_TEST_SUITE_P(Table, SameFile, testing::ValuesIn(kSameFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
