#pragma once
// A container unpacked into a folder of its own, for editing and packing again: header.txt,
// the header exactly as the file has it, and one file per block in file order, its data
// decoded, named "NN_AAAAAAAA.bin" (NN the block's place: 01 to 99, then 100 on without a
// leading zero; AAAAAAAA its address in upper-case hex). The folder is written under a
// temporary name beside its target and takes the target's name whole, only where nothing has
// that name yet: unpacking again never touches edits made to an earlier unpacking.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "vbf/format/ContainerReader.h"
#include "vbf/platform/FileSystem.h"

namespace vbf {

class UnpackedFolder : public BlockHandler {
public:
    // The folder that is to become `target`; nothing is made before the first call.
    explicit UnpackedFolder(std::filesystem::path target);
    // A folder not put in place goes, with what it holds.
    ~UnpackedFolder() override;
    UnpackedFolder(const UnpackedFolder&) = delete;
    UnpackedFolder& operator=(const UnpackedFolder&) = delete;

    void HeaderEnds(std::string_view header, const HeaderStatements& statements, const DataFormat* format) override;
    void BlockStarts(const BlockInFile& block) override;
    Status Data(const BlockInFile& block, std::uint64_t position, const unsigned char* data, std::size_t length) override;
    Status BlockEnds(const BlockInFile& block, const TrailerCheck& trailer) override;

    // The first failure to write, if any.
    const std::error_code& Error() const { return error_; }
    // Gives the folder its name; fails where something has it already.
    std::error_code Commit();
    std::size_t Blocks() const { return blocks_; }

    // The name of the header's file.
    static constexpr char kHeaderFileName[] = "header.txt";
    // The name of the file of the block at `index` (from 0) and `address`.
    static std::string BlockFileName(std::size_t index, std::uint32_t address);
    // What a block's file name says, read back: the block's index and address.
    struct NamedBlock {
        std::size_t index;
        std::uint32_t address;
    };
    // None for any name that BlockFileName does not write; the address's hex digits may be
    // of either case.
    static std::optional<NamedBlock> ReadBlockFileName(std::string_view name);

private:
    // Writes `name` in the temporary folder, made on first use; keeps the first failure.
    void Create(const std::string& name);
    void Write(const void* data, std::size_t length);
    void Close();

    const std::filesystem::path target_;
    std::filesystem::path temporary_;
    platform::OpenedFile file_;  // the one being written
    std::error_code error_;
    std::size_t blocks_ = 0;
    bool committed_ = false;
};

}  // namespace vbf
