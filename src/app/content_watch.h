#pragma once
// --watch: a window run keeps an eye on its content folder. When a content file changes (edited,
// added or removed) the game reloads it and starts the scene again, keeping the saved progress
// and so the level number; content with errors leaves the last good content running and shows
// the errors (file, JSON path, what is wrong) over the game until they are fixed.

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/content/content_error.h"
#include "platform/render/render_frame.h"

namespace em::app {

class GameSession;

class ContentWatch {
  public:
    /// Watches the .json files under `contentDir` for `session`, which must outlive it.
    ContentWatch(GameSession& session, std::filesystem::path contentDir);

    /// Looks at the files at most every quarter second of real time; reloads once a change has
    /// stood still for one look (an editor that saves in steps is not caught halfway). True
    /// when the content was reloaded. Call between frames.
    bool Poll(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    /// Looks now (tests); the same verdict as Poll.
    bool Check();

    /// The errors of the newest content; empty while the content running is the newest.
    const std::vector<ContentError>& Errors() const { return errors_; }
    /// A panel over the top of the screen with the errors, when there are any.
    void AppendErrors(RenderFrame& frame, glm::ivec2 pixelSize) const;

  private:
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    using Snapshot = std::map<std::filesystem::path, Stamp>;
    Snapshot Take() const;

    GameSession* session_;
    std::filesystem::path root_;
    Snapshot loaded_;  // the files of the content running (or last tried)
    Snapshot seen_;    // the files at the last look
    std::chrono::steady_clock::time_point next_{};
    std::vector<ContentError> errors_;
};

}  // namespace em::app
