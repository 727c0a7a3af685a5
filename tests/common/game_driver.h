#pragma once
// The shipped game started in-process as the program starts it, with a finger the test moves:
// taps on UI elements by their scene path, drags across the screen, frames at 1/60 s.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "common/shipped_run.h"
#include "foundations/state_machine_manager.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace em::test {

/// Pointer events a test queues; the engine takes them at its next frame.
class TestFinger final : public InputSource {
  public:
    void Push(PointerEvent::Kind kind, glm::vec2 at) { pending_.push_back({kind, at, 0}); }
    void Poll(double, std::vector<PointerEvent>& out) override {
        out.insert(out.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }

  private:
    std::vector<PointerEvent> pending_;
};

class GameDriver {
  public:
    /// Starts `scene` of the shipped content, saving into `saveDir`.
    explicit GameDriver(const std::filesystem::path& saveDir, const std::string& scene = "Game") {
        std::string error;
        session_ = app::GameSession::Open(ShippedRun(scene, saveDir), saveDir, &error);
        EXPECT_TRUE(session_) << error;
        if (session_) session_->GetEngine().SetInputSource(&finger_);
    }
    bool Ok() const { return session_ != nullptr; }
    Engine& GetEngine() { return session_->GetEngine(); }
    Scene& ActiveScene() { return session_->GetEngine().ActiveScene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            session_->Frame();
    }
    /// Frames until the cover a scene starts under has gone (the game takes touches then).
    bool Ready() {
        return FramesUntil(
            [&] { return Find("/Flow") && !Visible("/Transition/Cover") && State() != "none"; },
            120);
    }
    /// After a button that reloads the scene behind the cover: frames until the cover has come
    /// and gone again.
    bool Reloaded() {
        return FramesUntil([&] { return Visible("/Transition/Cover"); }, 60) && Ready();
    }
    /// Frames until `done` holds or `limit` frames have run; whether it held.
    template <class F>
    bool FramesUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            session_->Frame();
        }
        return done();
    }
    glm::vec2 ScreenSize() { return glm::vec2(session_->GetEngine().GetInput().screenSize); }

    /// The object at a scene path ("/MenuCanvas/Title" or "MenuCanvas/Title").
    GameObject* Find(const std::string& path) {
        return ActiveScene().Find(path[0] == '/' ? path.substr(1) : path);
    }
    /// The words of the Text at a scene path, or a note saying there is none there.
    std::string TextAt(const std::string& path) {
        GameObject* o = Find(path);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    /// On screen: active, and every canvas from it up switched on (a screen panel keeps its
    /// objects active and switches its canvas; a closing panel counts until its fade ends).
    bool Visible(const std::string& path) {
        GameObject* o = Find(path);
        if (!o || !o->ActiveInHierarchy()) return false;
        for (Transform* t = &o->GetTransform(); t; t = t->Parent())
            if (Canvas* c = t->GetGameObject().GetComponent<Canvas>(); c && !c->Enabled())
                return false;
        return true;
    }
    /// Runs frames until the screen at `path` is off (a panel's close fade lasts a third of a
    /// second at most); whether it went.
    bool Gone(const std::string& path) {
        return FramesUntil([&] { return !Visible(path); }, 30);
    }
    /// Presses and lifts the finger on the middle of a UI element; false when it is not there.
    bool Tap(const std::string& path) {
        GameObject* o = Find(path);
        RectTransform* rect = o ? o->GetComponent<RectTransform>() : nullptr;
        if (!rect || !Visible(path)) return false;
        const Rect r = rect->ScreenRect();
        const glm::vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        finger_.Push(PointerEvent::Kind::Down, at);
        Frames(1);
        finger_.Push(PointerEvent::Kind::Up, at);
        Frames(1);
        return true;
    }
    TestFinger& Finger() { return finger_; }
    /// The finger at a point given in fractions of the screen (0..1 from the bottom-left).
    glm::vec2 At(float fx, float fy = 0.5f) { return ScreenSize() * glm::vec2(fx, fy); }
    void Press(float fx, float fy = 0.5f) { finger_.Push(PointerEvent::Kind::Down, At(fx, fy)); }
    void MoveTo(float fx, float fy = 0.5f) { finger_.Push(PointerEvent::Kind::Move, At(fx, fy)); }
    void Release(float fx, float fy = 0.5f) { finger_.Push(PointerEvent::Kind::Up, At(fx, fy)); }

    /// A finger script: at `t` seconds after Play starts, the finger goes down, moves or lifts
    /// at (x, 0.5) in screen fractions.
    struct Step {
        double t;
        PointerEvent::Kind kind;
        float x;
    };
    /// Plays `steps` frame by frame, then keeps running until `done` holds or `limit` seconds
    /// have passed; whether it held.
    template <class F>
    bool Play(const std::vector<Step>& steps, F done, double limit) {
        size_t next = 0;
        const int frames = static_cast<int>(limit * 60.0);
        for (int i = 0; i < frames; ++i) {
            const double t = i / 60.0;
            while (next < steps.size() && steps[next].t <= t) {
                finger_.Push(steps[next].kind, At(steps[next].x));
                ++next;
            }
            session_->Frame();
            if (next >= steps.size() && done()) return true;
        }
        return done();
    }

    /// The current state of the game's state machine ("none" before its first frame).
    std::string State() {
        GameObject* flow = Find("/Flow");
        auto* m = flow ? flow->GetComponent<StateMachineManager>() : nullptr;
        return m && m->Runner() && m->Runner()->CurrentState()
                   ? std::string(m->Runner()->CurrentState()->Name())
                   : "none";
    }

  private:
    TestFinger finger_;
    std::unique_ptr<app::GameSession> session_;
};

}  // namespace em::test
