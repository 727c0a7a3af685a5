#pragma once
// Save folders as a player leaves them, for tests that start the whole game at a later level.

#include <filesystem>
#include <fstream>
#include <string>

#include "common/temp_folder.h"

namespace em::test {

/// Stores level number `level` in `save` (made when missing), as a player who has won the
/// levels before it; the money is left to its default.
inline void StartAt(const std::filesystem::path& save, int level) {
    std::filesystem::create_directories(save);
    std::ofstream(save / "preferences.json") << "{\"CurrentLevelID\": " << level << "}\n";
}

/// A fresh save folder named after `name`, at level number `level` with `money` stored.
inline std::filesystem::path SaveAt(const std::string& name, int level, int money) {
    const std::filesystem::path save = FreshFolder(name);
    std::ofstream(save / "preferences.json")
        << "{\"CurrentLevelID\": " << level << ", \"MoneyData_Value\": " << money << "}\n";
    return save;
}

}  // namespace em::test
