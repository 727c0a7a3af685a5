#pragma once
// Shared helpers of the UI tests: a scripted finger, quick canvases and elements, and probes
// that write the pointer notifications they receive into a journal.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

namespace em::test {

/// Pointer events queued by the test and handed to the engine at its next frame.
class FingerInput final : public InputSource {
  public:
    void Down(glm::vec2 p, int finger = 0) {
        queue_.push_back({PointerEvent::Kind::Down, p, finger});
    }
    void Move(glm::vec2 p, int finger = 0) {
        queue_.push_back({PointerEvent::Kind::Move, p, finger});
    }
    void Up(glm::vec2 p, int finger = 0) { queue_.push_back({PointerEvent::Kind::Up, p, finger}); }
    void Poll(double, std::vector<PointerEvent>& out) override {
        out.insert(out.end(), queue_.begin(), queue_.end());
        queue_.clear();
    }

  private:
    std::vector<PointerEvent> queue_;
};

constexpr double kFrame = 1.0 / 60.0;

/// A canvas at one canvas unit per pixel, so test rectangles read as screen pixels.
inline Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0,
                          Transform* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    auto* c = o->AddComponent<Canvas>();
    c->scaleMode = CanvasScaleMode::ConstantPixelSize;
    c->scaleFactor = 1.0f;
    c->sortingOrder = sortingOrder;
    return c;
}

/// Layout fields of one element, in the order designers think of them.
struct Layout {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};
};

/// An element with a RectTransform under `parent`.
inline RectTransform* MakeRect(const std::string& name, Transform& parent, const Layout& l) {
    GameObject* o = GameObject::Create(name, &parent);
    auto* r = o->AddComponent<RectTransform>();
    r->anchorMin = l.anchorMin;
    r->anchorMax = l.anchorMax;
    r->pivot = l.pivot;
    r->anchoredPosition = l.anchoredPosition;
    r->sizeDelta = l.sizeDelta;
    return r;
}

/// An element of `size` pixels whose lower-left corner is at `corner` in its parent.
inline Layout At(glm::vec2 corner, glm::vec2 size) {
    return {{0, 0}, {0, 0}, {0, 0}, corner, size};
}

/// An element with an image that receives touches.
inline Image* MakeImage(const std::string& name, Transform& parent, const Layout& l) {
    return MakeRect(name, parent, l)->GetGameObject().AddComponent<Image>();
}

using Journal = std::vector<std::string>;

/// Writes "<object>:<event>" for each notification kind it handles.
class ClickProbe : public Component, public PointerClickHandler {
  public:
    explicit ClickProbe(Journal& j) : journal(&j) {}
    void OnPointerClick(PointerEventData&) override { Write("click"); }
    void Write(const char* what) { journal->push_back(std::string(Name()) + ":" + what); }
    Journal* journal;
};

class PressProbe : public Component, public PointerDownHandler, public PointerUpHandler {
  public:
    explicit PressProbe(Journal& j) : journal(&j) {}
    void OnPointerDown(PointerEventData&) override { Write("down"); }
    void OnPointerUp(PointerEventData&) override { Write("up"); }
    void Write(const char* what) { journal->push_back(std::string(Name()) + ":" + what); }
    Journal* journal;
};

class HoverProbe : public Component, public PointerEnterHandler, public PointerExitHandler {
  public:
    explicit HoverProbe(Journal& j) : journal(&j) {}
    void OnPointerEnter(PointerEventData&) override { Write("enter"); }
    void OnPointerExit(PointerEventData&) override { Write("exit"); }
    void Write(const char* what) { journal->push_back(std::string(Name()) + ":" + what); }
    Journal* journal;
};

class DragProbe : public Component, public DragHandler {
  public:
    explicit DragProbe(Journal& j) : journal(&j) {}
    void OnBeginDrag(PointerEventData&) override { Write("begin"); }
    void OnDrag(PointerEventData& e) override {
        Write("drag");
        lastDelta = e.delta;
    }
    void OnEndDrag(PointerEventData&) override { Write("end"); }
    void Write(const char* what) { journal->push_back(std::string(Name()) + ":" + what); }
    Journal* journal;
    glm::vec2 lastDelta{0.0f};
};

}  // namespace em::test
