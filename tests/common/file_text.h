#pragma once
// A whole file read as text, for tests that look inside what the program wrote or ships.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace em::test {

/// The bytes of the file at `p`; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace em::test
