#pragma once
// Converting the files of one run: each input read, checked, decoded and verified, then
// written in the run's format; an output never replaces its input or an output that an
// earlier file of the run wrote.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vbf/writers/BlockWriter.h"
#include "vbf/format/ContainerReader.h"
#include "vbf/platform/FileIdentity.h"
#include "cli/common/Reporter.h"
#include "cli/vbf2bin/Options.h"
#include "cli/vbf2bin/Signatures.h"
#include "vbf/check/Findings.h"
#include "vbf/handlers/DataShape.h"
#include "vbf/writers/SplitWriter.h"

class Converter {
public:
    // `keys`: those of --public-key, which signatures must verify with.
    Converter(const Reporter& reporter, const Options& options, const std::vector<vbf::NamedKey>& keys);

    // Reports through the reporter why `file` was not converted, and warnings; prints each
    // output made.
    // Called for the run's files in turn.
    bool Convert(const std::string& file);

private:
    // An input read as it is converted: its name, as messages and outputs take it, and where
    // it is read.
    struct Input {
        std::string name;                   // a path, or "-" for standard input
        vbf::ContainerSource source;        // a file open at its start, or the input in memory
        std::optional<std::uint64_t> size;  // of an input that can be read again
        bool kept = false;                  // read once, and kept in a temporary file or in memory
    };

    // An input that can be read only once: standard input, a named pipe, a device.
    bool ConvertReadOnce(const std::string& file, std::FILE* opened, const std::string& output);
    bool ConvertStream(const Input& input, const std::string& output);
    // One file per block, each written as its block is read.
    bool WriteBlockFiles(const Input& input);
    // A folder of the header and the blocks' files, put in place whole.
    bool WriteUnpacked(const Input& input, const std::string& output);
    // Checks the names of the blocks' files written, puts them in place and prints them.
    bool PutBlockFilesInPlace(const std::string& file, vbf::SplitWriter& writer);
    // The flat formats: each piece of data at its place in the output as it is read, the
    // input read again only when data turns up below where the output was taken to start.
    bool WriteInPlace(const Input& input, const std::string& output);
    // The formats that write in address order, and every format to standard output. The
    // input is read a second time when the writer must know the data's span before it writes,
    // when nothing may be written before the whole file is checked, or when the blocks are out
    // of address order: their data is then set aside in a temporary file.
    bool WriteInOrder(const Input& input, const std::string& output);
    // Reads `input` again into `handler`; whether it read as it did the first time, giving
    // `first`, and `sameData` (if given) holds after it.
    bool ReadAgain(const Input& input, const vbf::ContainerRead& first, vbf::BlockHandler& handler,
                   const std::function<bool()>& sameData = nullptr);
    // Reports why a file read as a stream is refused (`shape`: what its data covered up to
    // there), or its checksums; whether it may be converted.
    bool AcceptReading(const std::string& file, const vbf::ContainerRead& reading, const vbf::DataShape& shape) const;
    // Reports why `output` must not be written for `file`; whether it may.
    bool AcceptOutput(const std::string& file, const std::string& output) const;
    // Reports why the format cannot hold data from `start` to `end`; whether it can.
    bool AcceptSpan(const std::string& file, std::uint64_t start, std::uint64_t end) const;
    // Reports that a file read again is not the one read before; whether it is.
    bool AcceptRereading(const std::string& file, const vbf::ContainerRead& first,
                         const vbf::ContainerRead& again, bool sameData) const;
    vbf::ReadOptions ReadingOf(const Input& input) const;
    // Whether the run's format places data at real addresses, not image offsets.
    bool RealAddresses() const { return !AtImageOffsets(options_.format->route); }

    // Reports each finding, and the first that refuses the file under vbf2bin's rule (none
    // does under --no-verify); whether the file may still be converted.
    bool AcceptFindings(const std::string& file, const std::vector<vbf::Finding>& findings) const;
    // The overlaps among `blocks`, at their stored addresses (none: they could not be found
    // again), and what the format makes of them.
    void WarnOfOverlaps(const std::string& file, const std::optional<std::vector<vbf::DataBlock>>& blocks) const;
    // Why writing `output` for the input being converted must not happen, or nothing.
    std::string ForbiddenOutput(const std::string& output) const;
    // Prints an output made and remembers it.
    void Made(const std::string& file, const std::string& output, std::uint64_t size);

    // Reports the signatures that no key given verifies, when keys are given; whether the file
    // may still be converted.
    bool AcceptSignatures(const std::string& file, const vbf::ContainerRead& reading) const;

    const Reporter& reporter_;
    const Options& options_;
    const std::vector<vbf::NamedKey>& keys_;
    // The run's files after the one being converted. The outputs of the last file are not
    // remembered: no later file can overwrite them, and a file may have a million blocks.
    std::size_t inputsLeft_;
    const std::map<vbf::FileIdentity, std::string> inputs_;  // every input of the run
    std::optional<vbf::FileIdentity> input_;                 // the one being converted
    std::map<vbf::FileIdentity, std::string> written_;  // the outputs made, and by which file
};
