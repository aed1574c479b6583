// What users and disks do to a conversion, driven through the whole chain: an input that
// changes between measuring and loading, absurd block fields, a huge number of blocks,
// outputs that cannot be written, inputs at the size limit. Each case checks the message,
// the result, and everything left on disk afterwards.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <chrono>
#include <functional>
#include <optional>
#include <set>

#include "convert/ConvertCommand.h"
#include "convert/FileAccess.h"
#include "tests/unit/TestSupport.h"
#include "convert/VbfImage.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

const std::string kFirstBlock = Block(0x100, "first");
const std::string kBothBlocks = kFirstBlock + Block(0x200, "second");
const std::string kFirstImage = std::string(0x100, '\0') + "first";
const std::string kBothImage = kFirstImage + std::string(0x200 - 0x105, '\0') + "second";

const std::vector<std::string> kWriteFailed{"[Ошибка] Error write file"};
const std::vector<std::string> kPastEnd{"[Error] Data block runs past end of file"};
const std::vector<std::string> kOutputIsInput{"[Ошибка] Output file is the input file"};

struct Outcome {
    std::vector<std::string> messages;  // "[caption] text"
    std::optional<std::string> image;   // the output's bytes; none when the conversion fails
    std::set<std::string> left;         // everything in the scratch folder afterwards
};

class ChainTest : public ScratchTest {
protected:
    // Converts `input` into the current directory and checks the outcome.
    void Convert(const std::string& input, const Outcome& expected) {
        uint32_t imageSize = 0;
        const bool converted = ConvertFile(input.c_str(), imageSize);
        ExpectOutcome(converted, imageSize, MakeBaseName(input.c_str()).str() + ".bin", expected);
    }

    void ExpectOutcome(bool converted, uint32_t imageSize, const std::string& output, const Outcome& expected) {
        EXPECT_EQ(backend.messages, expected.messages);
        EXPECT_EQ(converted, expected.image.has_value());
        if (expected.image) {
            EXPECT_EQ(imageSize, expected.image->size());
            // Not EXPECT_EQ: an image can be megabytes long.
            EXPECT_TRUE(ReadFile(output) == *expected.image) << output << " differs from the image";
        }
        EXPECT_EQ(EverythingHere(), expected.left);
    }

    static std::set<std::string> EverythingHere() {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(".")) {
            names.insert(entry.path().lexically_relative(".").generic_string());
        }
        return names;
    }
};

struct ChangeCase {
    const char* name;
    std::string measured;
    std::optional<std::string> loaded;  // none: the file is gone
    std::vector<std::string> messages;
    std::optional<std::string> loads;   // what the load gives; none when it fails
};

class InputChangesAfterMeasuring : public ChainTest, public testing::WithParamInterface<ChangeCase> {};

// Another program writes the input between the measuring and the loading: the measured
// length is loaded, or the load fails with its message.
TEST_P(InputChangesAfterMeasuring, LoadsOnlyWhatWasMeasured) {
    const ChangeCase& c = GetParam();
    WriteFile("ecu.vbf", c.measured);
    uint32_t length = 0;
    GetFileLength("ecu.vbf", length);
    ASSERT_EQ(length, c.measured.size());
    if (c.loaded) {
        WriteFile("ecu.vbf", *c.loaded);
    } else {
        fs::remove("ecu.vbf");
    }
    std::string buffer(length, '\0');
    const unsigned char status = LoadFile("ecu.vbf", reinterpret_cast<unsigned char*>(buffer.data()), length);
    EXPECT_EQ(backend.messages, c.messages);
    EXPECT_EQ(status == 0 ? std::optional<std::string>(buffer) : std::nullopt, c.loads);
}

const ChangeCase kChanges[] = {
    // A download still in progress: the blocks that had arrived when it was measured.
    {"Grown", kHeader + kFirstBlock, kHeader + kBothBlocks, {}, kHeader + kFirstBlock},
    {"Shrunk", kHeader + kBothBlocks, kHeader + kFirstBlock, {"[Message] Error read file"}, std::nullopt},
    {"Removed", kHeader + kBothBlocks, std::nullopt, {"[Message] Error open file"}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Table, InputChangesAfterMeasuring, testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A named pipe chosen in the open dialog is refused as a file that cannot be opened, at
// once: opening it would wait for a writer for ever.
TEST_F(ChainTest, ANamedPipeIsAFileThatCannotBeOpened) {
    ASSERT_EQ(mkfifo("ecu.vbf", 0600), 0);
    Convert("ecu.vbf", {{"[Message] Error open file"}, {}, {"ecu.vbf"}});
}

struct ChainCase {
    const char* name;
    std::string input;                // the content of ecu.vbf
    std::function<void()> prepare;    // what stands in the way
    Outcome outcome;
};

class ConvertFileCases : public ChainTest, public testing::WithParamInterface<ChainCase> {};

TEST_P(ConvertFileCases, ShowsItsMessageAndLeavesOnlyWhatASuccessWould) {
    const ChainCase& c = GetParam();
    WriteFile("ecu.vbf", c.input);
    if (c.prepare) c.prepare();
    Convert("ecu.vbf", c.outcome);
    EXPECT_TRUE(ReadFile("ecu.vbf") == c.input) << "the input changed";
}

std::string LengthField(uint32_t length, const std::string& data) {
    return BE32(0x100) + BE32(length) + data + "\0\0"s;
}

const std::string kMiB(1 << 20, '\x5A');

const ChainCase kChainCases[] = {
    {"BothBlocks", kHeader + kBothBlocks, nullptr, {{}, kBothImage, {"ecu.bin", "ecu.vbf"}}},

    // Length fields near 2^32. In 32-bit sums the next block would wrap to the same block,
    // or to before it; the chain must refuse before it writes anything.
    {"LengthAllOnes", kHeader + LengthField(0xFFFFFFFF, "data"), nullptr, {kPastEnd, {}, {"ecu.vbf"}}},
    {"LengthWrapsOntoItsOwnBlock", kHeader + LengthField(0xFFFFFFF6, "data"), nullptr, {kPastEnd, {}, {"ecu.vbf"}}},
    {"LengthWrapsBackwards", kHeader + LengthField(0xFFFFFFE0, "data"), nullptr, {kPastEnd, {}, {"ecu.vbf"}}},
    {"AbsurdLengthAfterAGoodBlock", kHeader + kFirstBlock + LengthField(0xFFFFFFF6, "xy"), nullptr,
     {kPastEnd, {}, {"ecu.vbf"}}},

    // Outputs that cannot be written.
    {"OutputNameIsAFolder", kHeader + kFirstBlock, [] { fs::create_directory("ecu.bin"); },
     {kWriteFailed, {}, {"ecu.bin", "ecu.vbf"}}},
    // A device in the output's place is never replaced, nor written.
    {"OutputNameIsADevice", kHeader + kFirstBlock, [] { fs::create_symlink("/dev/full", "ecu.bin"); },
     {kWriteFailed, {}, {"ecu.bin", "ecu.vbf"}}},
    // The output's name leads to the input itself: the input must survive.
    {"OutputIsALinkToTheInput", kHeader + kFirstBlock, [] { fs::create_symlink("ecu.vbf", "ecu.bin"); },
     {kOutputIsInput, {}, {"ecu.bin", "ecu.vbf"}}},
    {"OutputIsAHardLinkOfTheInput", kHeader + kFirstBlock, [] { fs::create_hard_link("ecu.vbf", "ecu.bin"); },
     {kOutputIsInput, {}, {"ecu.bin", "ecu.vbf"}}},
};

INSTANTIATE_TEST_SUITE_P(Table, ConvertFileCases, testing::ValuesIn(kChainCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An input whose own name is what its image would be called, however its path is written.
TEST_F(ChainTest, AnInputNamedLikeItsImageIsNeverReplaced) {
    const std::string input = kHeader + kFirstBlock;
    fs::create_directory("sub");
    for (const std::string path : {"ecu.bin", "sub/../ecu.bin", "./ecu.bin"}) {
        backend.messages.clear();
        WriteFile("ecu.bin", input);
        Convert(path, {kOutputIsInput, {}, {"ecu.bin", "sub"}});
        EXPECT_TRUE(ReadFile("ecu.bin") == input) << path;
    }
}

struct SaveCase {
    const char* name;
    bool oldTarget;
    bool limited;  // the write fails with EFBIG
};

class SaveUnderAFileSizeLimit : public ChainTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveUnderAFileSizeLimit, ReplacesTheTargetWholeOrLeavesItAsItWas) {
    const SaveCase& c = GetParam();
    const std::string old = "the image of an earlier run";
    if (c.oldTarget) WriteFile("ecu.bin", old);
    const uint32_t length = kMiB.size();
    unsigned char status;
    {
        const std::optional<FileSizeLimit> limit = c.limited ? std::optional<FileSizeLimit>(4096) : std::nullopt;
        status = SaveFile("ecu", "bin", reinterpret_cast<const unsigned char*>(kMiB.data()), length,
                          "Error write file");
    }
    const bool expectWritten = !c.limited;
    EXPECT_EQ(status, expectWritten ? 0 : 1);
    EXPECT_EQ(backend.messages, expectWritten ? std::vector<std::string>{} : kWriteFailed);
    EXPECT_EQ(EverythingHere(), c.oldTarget || expectWritten ? std::set<std::string>{"ecu.bin"}
                                                             : std::set<std::string>{});
    if (expectWritten) {
        EXPECT_TRUE(ReadFile("ecu.bin") == kMiB);
    } else if (c.oldTarget) {
        EXPECT_EQ(ReadFile("ecu.bin"), old);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveUnderAFileSizeLimit,
                         testing::Values(SaveCase{"NewTargetWritten", false, false},
                                         SaveCase{"OldTargetReplaced", true, false},
                                         SaveCase{"NewTargetWriteFails", false, true},
                                         SaveCase{"OldTargetWriteFails", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainTest, TheHighestAddressFillsTheCapacityTheCommandGives) {
    // An address of all ones places at the last byte of 16 MiB: the largest image a file can
    // make, and it fits the capacity.
    WriteFile("ecu.vbf", kHeader + Block(0xFFFFFFFF, "Z"));
    Convert("ecu.vbf", {{}, std::string(kImageHeadroom - 1, '\0') + "Z", {"ecu.bin", "ecu.vbf"}});
}

TEST_F(ChainTest, AMillionTinyBlocksConvertQuickly) {
    // Stored in descending address order, so every block is placed below the first one.
    constexpr uint32_t kBlocks = 1000000;
    std::string file = kHeader;
    file.reserve(kHeader.size() + size_t{kBlocks} * 11);
    std::string image(kBlocks, '\0');
    for (uint32_t i = 0; i < kBlocks; ++i) {
        const uint32_t address = kBlocks - 1 - i;
        const char byte = static_cast<char>(i * 7 + 1);
        file += Block(address, std::string(1, byte));
        image[address] = byte;
    }
    WriteFile("ecu.vbf", file);

    const auto start = std::chrono::steady_clock::now();
    Convert("ecu.vbf", {{}, image, {"ecu.bin", "ecu.vbf"}});
    // Linear work takes well under a second, even with sanitizers; anything that grows with
    // the square of the block count takes hours.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

struct SizeCase {
    uint64_t size;
    bool loaded;
    std::vector<std::string> messages;
};

class SparseInputAtTheLimit : public ChainTest, public testing::WithParamInterface<SizeCase> {
protected:
    void TearDown() override {
        InputBuffer.reset();  // a quarter of a gigabyte the rest of the suite need not carry
        ChainTest::TearDown();
    }
};

TEST_P(SparseInputAtTheLimit, LoadsBelowTheLimitAndRefusesAtIt) {
    const SizeCase& c = GetParam();
    // Sparse: only the first and the last bytes are stored.
    WriteFile("big.vbf", "vbf");
    fs::resize_file("big.vbf", c.size - 1);
    std::ofstream("big.vbf", std::ios::binary | std::ios::app) << '}';
    ASSERT_EQ(fs::file_size("big.vbf"), c.size);

    uint32_t inputLength = 77;
    EXPECT_EQ(LoadInput("big.vbf", inputLength), c.loaded);
    EXPECT_EQ(backend.messages, c.messages);
    if (c.loaded) {
        ASSERT_EQ(inputLength, c.size);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(InputBuffer.get()), 3), "vbf");
        EXPECT_EQ(InputBuffer[inputLength / 2], 0);
        EXPECT_EQ(InputBuffer[inputLength - 1], '}');
    } else {
        EXPECT_EQ(inputLength, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SparseInputAtTheLimit,
                         testing::Values(SizeCase{kMaxInputLength - 1, true, {}},
                                         SizeCase{kMaxInputLength, false, {"[Message] File is too large"}}),
                         [](const auto& info) { return info.param.loaded ? "JustBelow"s : "AtTheLimit"s; });

}  // namespace
