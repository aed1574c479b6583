/*
 * Puts the --set statements into a header, then packs the header with its blocks and writes the
 * result to an output sink. WithSets applies the sets in turn, each to the header the previous one
 * returned, and gives up at the first one it cannot place. PackAndWrite packs first and opens the
 * output only after packing succeeds, so a refused pack never touches the output. The local Write
 * then streams the header and each block in order, and commits last.
 */
#include "cli/vbfpack/Writing.h"

#include <cstdint>
#include <iostream>
#include <memory>
#include <system_error>
#include <utility>

#include "cli/common/CommonWords.h"
#include "cli/vbfpack/VbfpackWords.h"
#include "vbf/format/HeaderEdit.h"
#include "vbf/writers/OutputFile.h"
#include "vbf/writers/StreamSink.h"

namespace {

// `size` counts only the bytes the sink accepted: the header first, then each block. Commit is
// reached only after every write has succeeded.
std::error_code Write(vbf::ByteSink& sink, const vbf::PackedContainer& packed, std::uint64_t& size) {
    if (const std::error_code error = sink.Write(packed.header.data(), packed.header.size())) return error;
    size = packed.header.size();
    for (const std::vector<unsigned char>& block : packed.blocks) {
        if (const std::error_code error = sink.Write(block.data(), block.size())) return error;
        size += block.size();
    }
    return sink.Commit();
}

}  // namespace

std::optional<std::string> WithSets(const Reporter& reporter, const PackOptions& options, const std::string& who,
                                    const std::string& headerName, std::string header) {
    for (const auto& [name, value] : options.sets) {
        std::optional<std::string> set = vbf::SetStatement(header, name, value);
        if (!set) {
            reporter.Complain(who, PackRefusal(vbf::PackProblem::HeaderUnclosed, headerName));
            return std::nullopt;
        }
        header = std::move(*set);
    }
    return header;
}

bool PackAndWrite(const Reporter& reporter, const PackOptions& options, const vbf::PrivateKey* key,
                  const std::string& who, const std::string& headerName, std::string header,
                  std::vector<vbf::BlockToPack> blocks, const std::string& output) {
    const vbf::PackedContainer packed =
        vbf::PackContainer(std::move(header), std::move(blocks), {key, options.signAs, options.dropSignature});
    if (packed.problem != vbf::PackProblem::None) {
        reporter.Complain(who, PackRefusal(packed.problem, headerName));
        return false;
    }
    for (const std::string& statement : packed.droppedSignatures) {
        reporter.Complain(who, Warning(SignatureDropped(statement)));
    }
    std::uint64_t size = 0;
    std::error_code error;
    const std::unique_ptr<vbf::ByteSink> sink = vbf::OpenOutput(output, error);
    // The assignment inside the condition runs Write only when opening succeeded. Either error
    // then reaches the same CannotWrite message.
    if (error || (error = Write(*sink, packed, size))) {
        reporter.Complain(who, CannotWrite(output, error));
        return false;
    }
    if (output != kToStandardOutput) std::cout << Converted(who, output, size) << '\n';  // else the data is there
    return true;
}
