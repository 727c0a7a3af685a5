#pragma once
// A content folder written into a temporary directory by a test, loaded with every type the
// game registers, and removed again at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/game_app.h"
#include "common/temp_folder.h"
#include "foundations/foundations_types.h"
#include "platform/content/content.h"

namespace em::test {

class ContentFolder {
  public:
    /// An empty folder named after the running test.
    ContentFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = test::TempPath(std::string("em_foundations_") + info->test_suite_name() + "_" +
                               info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~ContentFolder() { std::filesystem::remove_all(root_); }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    /// Writes `text` to `relative` (folders made as needed).
    void Write(const std::string& relative, const std::string& text) const {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    /// Copies a folder of the source tree (relative to the repository) to `relative`.
    void CopyFromSource(const std::string& source, const std::string& relative) const {
        std::filesystem::create_directories(root_ / relative);
        std::filesystem::copy(std::filesystem::path(EM_SOURCE_DIR) / source, root_ / relative,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    const std::filesystem::path& Root() const { return root_; }

    /// Registers every content type and loads the folder.
    LoadResult Load() const {
        app::RegisterGameTypes();
        RegisterFoundationsTypes();
        return ContentDatabase::Load(root_);
    }

  private:
    std::filesystem::path root_;
};

/// The first error of `result` as "file: path: message", or "" when it loaded.
inline std::string FirstError(const LoadResult& result) {
    return result.errors.empty() ? std::string() : result.errors.front().ToString();
}

}  // namespace em::test
