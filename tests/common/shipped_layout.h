#pragma once
// Where the shipped game draws its UI on a screen of a given size, for tests that write input
// scripts: pixels from the bottom-left corner, as scripts count them.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/game_session.h"
#include "common/shipped_run.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace em::test {

class ShippedLayout {
  public:
    /// The game's menu on a screen of `screen` pixels, once the cover it starts under is gone.
    ShippedLayout(glm::ivec2 screen, const std::filesystem::path& saveDir) {
        std::string error;
        session_ = app::GameSession::Open(ShippedRun("Game", saveDir), saveDir, &error);
        EXPECT_TRUE(session_) << error;
        if (!session_) return;
        session_->GetEngine().GetInput().screenSize = screen;
        for (int i = 0; i < 60; ++i)
            session_->Frame();
    }

    /// The middle of the element at `path` ("MenuCanvas/SettingsButton"); `show` is a panel to
    /// open first (the settings card is hidden until its button is pressed). None when the
    /// element is not there or not shown.
    std::optional<glm::vec2> Middle(const std::string& path, const std::string& show = "") {
        if (!session_) return std::nullopt;
        Scene& scene = session_->GetEngine().ActiveScene();
        if (GameObject* panel = show.empty() ? nullptr : scene.Find(show)) panel->SetActive(true);
        GameObject* o = scene.Find(path);
        const RectTransform* rect = o ? o->GetComponent<RectTransform>() : nullptr;
        if (!rect || !o->ActiveInHierarchy()) return std::nullopt;
        const Rect r = rect->ScreenRect();
        return glm::vec2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }

  private:
    std::unique_ptr<app::GameSession> session_;
};

}  // namespace em::test
