#pragma once
// A whole file read or written as text, for tests that look inside what the program wrote or
// ships, or put a file in its way.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace em::test {

/// The bytes of the file at `p`; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Writes `text` as the whole of the file at `p`, byte for byte.
inline void WriteFileText(const std::filesystem::path& p, std::string_view text) {
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace em::test
