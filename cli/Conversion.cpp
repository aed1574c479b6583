#include "Conversion.h"

#include <filesystem>
#include <iostream>

#include "Messages.h"
#include "LoadedInput.h"
#include "Outputs.h"

bool Converter::Convert(const std::string& file) {
    const LoadedInput input = LoadInput(file);
    if (input.refusal) {
        Complain(file, *input.refusal);
        return false;
    }
    for (const std::string& unchecked : UncheckedTrailers(input)) {
        Complain(file, "warning: " + unchecked);
    }
    const std::vector<std::string> mismatches = ChecksumMismatches(input);
    for (const std::string& mismatch : mismatches) {
        Complain(file, (options_.verify ? "checksum mismatch: " : "warning: checksum mismatch: ") + mismatch);
    }
    if (options_.verify && !mismatches.empty()) {
        Complain(file, "not converted: its data does not match its checksums (--no-verify converts anyway)");
        return false;
    }
    const Placement placement = Place(input.decoded.blocks, options_.format->realAddresses);
    for (const std::string& overlap : DescribeOverlaps(placement)) {
        Complain(file, "warning: " + overlap + "; the later block wins");
    }
    const std::string refusal = FormatRefusal(options_, placement);
    if (!refusal.empty()) {
        Complain(file, refusal);
        return false;
    }

    const std::vector<std::string> outputs = OutputNames(options_, file, placement);
    for (const std::string& output : outputs) {
        const std::string forbidden = ForbiddenOutput(file, output);
        if (!forbidden.empty()) {
            Complain(file, forbidden);
            return false;
        }
    }
    const WriteResult result = WriteOutputs(options_, file, placement, outputs);
    if (!result.error.empty()) {
        Complain(file, result.error);
        return false;
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i] == "-") continue;  // standard output carries the data itself
        if (const auto made = vbf::IdentityOf(std::filesystem::u8path(outputs[i]))) {
            written_.emplace(*made, file);
        }
        std::cout << file << " -> " << outputs[i] << " (" << result.sizes[i] << " bytes)\n";
    }
    return true;
}

std::string Converter::ForbiddenOutput(const std::string& file, const std::string& output) const {
    if (output == "-") {
        return {};
    }
    const std::filesystem::path outputPath = std::filesystem::u8path(output);
    if (file != "-" && vbf::IsSameFile(std::filesystem::u8path(file), outputPath)) {
        return "the output " + output + " is the input file; choose another folder with -o";
    }
    const auto identity = vbf::IdentityOf(outputPath);
    const auto earlier = identity ? written_.find(*identity) : written_.end();
    if (earlier != written_.end()) {
        return "the output " + output + " was already written from " + earlier->second +
               " in this run; choose another folder with -o";
    }
    return {};
}
