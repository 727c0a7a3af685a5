#pragma once
// Whether a program was installed stripped: no symbol table and no debug information left in it
// (read with readelf, which comes with the compiler's binutils).

#include <cstdio>
#include <filesystem>
#include <string>

namespace em::test {

/// "" when `program` is stripped; else what is left in it, or why it could not be read.
inline std::string NotStripped(const std::filesystem::path& program) {
    FILE* pipe = popen(("readelf -S -W '" + program.string() + "' 2>&1").c_str(), "r");
    if (!pipe) return "readelf did not start";
    std::string sections;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        sections.append(buffer, n);
    if (pclose(pipe) != 0) return "readelf failed: " + sections;
    for (const char* left : {".symtab", ".debug_info", ".debug_line"})
        if (sections.find(std::string(left) + " ") != std::string::npos)
            return std::string("it still has ") + left;
    return "";
}

}  // namespace em::test
