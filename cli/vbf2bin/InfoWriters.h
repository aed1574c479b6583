#pragma once
// How --info writes what it finds in each file, as the file is read: as text for a reader,
// or as one JSON document for a script. What is found is InfoReport.cpp's; the wording is
// Vbf2binWords.h's.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vbf/check/Findings.h"
#include "vbf/check/Signatures.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/DataFormat.h"
#include "vbf/format/HeaderFields.h"
#include "vbf/format/Verification.h"
#include "vbf/writers/MemoryMap.h"

// Blocks that overlap.
struct OverlapFound {
    std::optional<vbf::Overlap> blocks;  // none where the file could not be read again to name them
    bool inImageOnly = false;            // only the image's 16 MiB rule makes it
    std::string worded;                  // as the text report says it
};

// The image that the blocks read make.
struct ImageFound {
    std::uint64_t length = 0;
    std::optional<std::uint64_t> low;   // the lowest address with data, as stored; none without data
    std::uint64_t high = 0;             // and the highest
};

// What is found once the blocks are read.
struct FileFindings {
    std::optional<vbf::FileChecksumCheck> fileChecksum;  // when the file could be read through
    std::optional<vbf::Finding> trailingBytes;            // when bytes follow the last block
    std::vector<OverlapFound> overlaps;
    std::optional<ImageFound> image;                      // when a block was read
    const vbf::VerificationCheck* verification = nullptr;  // when the header has a table
    std::vector<vbf::SignatureVerdict> signatures;  // each signature statement's
    bool keysGiven = false;
    std::optional<std::string> refusal;  // why the file would not convert, when it would not
};

class InfoWriter {
public:
    virtual ~InfoWriter() = default;
    // Nothing more of `file` can be reported, for `why` (which stderr says too): it could not
    // be opened or read, or memory ran out.
    virtual void Failed(const std::string& file, const std::string& why) = 0;
    virtual void FileStarts(const std::string& file) = 0;
    // The header: its statements in file order, the warnings they call for, the data format
    // when it is one the reader knows.
    virtual void Header(const std::vector<vbf::HeaderStatement>& statements, const std::vector<std::string>& warnings,
                        const vbf::DataFormat* format) = 0;
    virtual void Block(const vbf::BlockInFile& block, std::uint64_t decodedLength, const vbf::TrailerCheck& trailer) = 0;
    virtual void FileEnds(const FileFindings& findings) = 0;
    // After the last file.
    virtual void RunEnds() = 0;
};

std::unique_ptr<InfoWriter> MakeTextWriter(std::ostream& out);
std::unique_ptr<InfoWriter> MakeJsonWriter(std::ostream& out);
