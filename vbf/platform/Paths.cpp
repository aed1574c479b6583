/*
 * Keeps what follows the last folder delimiter, then cuts it at its last dot: "C:\a\b.tar.gz"
 * gives "b.tar", and a name without a dot stays whole.
 */
#include "vbf/platform/Paths.h"

namespace vbf {

std::string BaseName(std::string_view path, PathRules rules) {
    const bool posix = rules == PathRules::Posix;
    const std::string_view folderDelimiters = posix ? "/" : "\\:";
    const std::size_t folderEnd = path.find_last_of(folderDelimiters);
    std::string_view name = folderEnd == std::string_view::npos ? path : path.substr(folderEnd + 1);
    return std::string(name.substr(0, name.rfind('.')));
}

}  // namespace vbf
