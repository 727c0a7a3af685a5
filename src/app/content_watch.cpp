/*
 * Notices changes to the .json files under a folder by comparing snapshots of their write times
 * and sizes, and has the session reload once two looks in a row agree. Poll limits how often Check
 * runs; Check holds the new snapshot against the last look and against the one last loaded, then
 * keeps the errors the reload returns. AppendErrors draws those until a later reload replaces
 * them.
 */
#include "app/content_watch.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

#include "app/game_session.h"

namespace em::app {

namespace {
constexpr std::chrono::milliseconds kLookEvery{250};
constexpr size_t kShownErrors = 8;
}  // namespace

ContentWatch::ContentWatch(GameSession& session, std::filesystem::path contentDir)
    : session_(&session), root_(std::move(contentDir)) {
    loaded_ = Take();
    // Starting both from one snapshot keeps the files already there from counting as a change.
    seen_ = loaded_;
}

ContentWatch::Snapshot ContentWatch::Take() const {
    Snapshot files;
    std::error_code ec;
    // A file that goes while the folder is walked is simply not in this look.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().extension() != ".json") continue;
        std::error_code statError;
        if (!it->is_regular_file(statError)) continue;
        Stamp stamp{it->last_write_time(statError), it->file_size(statError)};
        if (!statError) files.emplace(it->path(), stamp);
    }
    return files;
}

bool ContentWatch::Poll(std::chrono::steady_clock::time_point now) {
    if (now < next_) return false;
    next_ = now + kLookEvery;
    return Check();
}

bool ContentWatch::Check() {
    Snapshot now = Take();
    // Must be compared before seen_ is overwritten. A file saved between looks 1 and 2 differs at
    // look 2 and waits; look 3 equals look 2 but not loaded_, so the reload happens there.
    const bool settled = now == seen_;
    seen_ = now;
    if (now == loaded_ || !settled) return false;
    // Stored before the outcome is known, so content with errors is tried again only after the
    // files change, not at every look.
    loaded_ = std::move(now);
    errors_ = session_->ReloadContent();
    if (errors_.empty()) {
        std::printf("epoch-miner: content reloaded from %s\n", root_.string().c_str());
        std::fflush(stdout);
        return true;
    }
    std::fprintf(stderr, "epoch-miner: the content has errors; the game runs on as it was:\n");
    for (const ContentError& e : errors_)
        std::fprintf(stderr, "  %s\n", e.ToString().c_str());
    return false;
}

void ContentWatch::AppendErrors(RenderFrame& frame, glm::ivec2 pixelSize) const {
    if (errors_.empty() || pixelSize.x <= 0 || pixelSize.y <= 0) return;
    const float w = static_cast<float>(pixelSize.x);
    // A 1280x720 frame gives 720 / 36 = 20 pixels; the floor of 12 applies when the shorter side
    // is under 432.
    const float text = std::max(12.0f, std::min(w, static_cast<float>(pixelSize.y)) / 36.0f);
    const float margin = text * 0.8f;
    std::string body;
    for (size_t i = 0; i < errors_.size() && i < kShownErrors; ++i)
        body += errors_[i].ToString() + "\n\n";
    if (errors_.size() > kShownErrors)
        body += std::to_string(errors_.size() - kShownErrors) + " more in the terminal\n";
    const float height = static_cast<float>(pixelSize.y) * 0.5f;
    frame.AddUiRect({0.0f, 0.0f, w, height}, {0.08f, 0.02f, 0.02f, 0.94f});
    frame.AddUiText("Content error: the game runs on as it was",
                    {margin, margin, w - 2 * margin, text * 1.6f}, text * 1.15f,
                    {1.0f, 0.55f, 0.45f, 1.0f}, TextAlign::Left, VerticalAlign::Top, false,
                    FontFace::Bold);
    // At 1280x720 the body starts at 56 and is 272 high, ending 32 pixels above the panel's lower
    // edge at 360.
    frame.AddUiText(
        body, {margin, margin + text * 2.0f, w - 2 * margin, height - 3 * margin - text * 2.0f},
        text, {1.0f, 0.95f, 0.9f, 1.0f}, TextAlign::Left, VerticalAlign::Top, true);
}

}  // namespace em::app
