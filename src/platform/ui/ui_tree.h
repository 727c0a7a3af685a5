#pragma once
// Internal to platform/ui: the registry of running canvases and event systems, and the walk of
// the canvas trees in draw order that drawing and hit testing share.
//
// The registry lives here rather than in the engine so the UI needs nothing from it; entries
// are filtered by the active scene of the current engine, so a second engine (tests) never
// sees another's canvases.

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace em {

class EventSystem;

namespace detail {

struct UiRegistry {
    /// Running canvases of every depth, enable order until SortCanvases puts them in draw order.
    std::vector<Canvas*> canvases;
    /// Running event systems, enable order.
    std::vector<EventSystem*> eventSystems;
};
UiRegistry& Ui();

/// Puts Ui().canvases in draw order: sortingOrder, then tree order. Insertion sort in place:
/// there are a handful of canvases and the order rarely changes between frames, and it
/// allocates nothing.
void SortCanvases();
/// The canvas is drawn on its own now: running, no canvas above it, in the active scene.
bool IsDrawnRoot(const Canvas& canvas);

/// What the walk knows about one element.
struct UiNode {
    UiPlacement placement;
    GroupState groups;
};

/// Components of one object the walk cares about. Four graphics per object is plenty; more
/// are still visited, through a second look at the list.
struct UiComponents {
    static constexpr int kMaxGraphics = 4;
    const RectTransform* rect = nullptr;
    bool hiddenByCanvas = false;  // a nested canvas that is switched off
    GroupState groups;
    Graphic* graphics[kMaxGraphics] = {};
    int graphicCount = 0;
    bool moreGraphics = false;
};
/// One pass over the object's components. `groups` starts as the inherited state.
void ClassifyComponents(const GameObject& object, bool isRootCanvas, UiComponents& found);

/// Visits the graphics of `object` (already placed in `node`), then walks its active children.
template <class Visit>
void WalkObject(GameObject& object, const UiNode& node, const UiComponents& found, Visit& visit) {
    for (int i = 0; i < found.graphicCount; ++i)
        visit(*found.graphics[i], node);
    if (found.moreGraphics) {
        int seen = 0;
        for (const auto& c : object.Components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->IsRunning()) continue;
            if (seen++ >= UiComponents::kMaxGraphics) visit(*g, node);
        }
    }
    for (Transform* childTransform : object.GetTransform().Children()) {
        GameObject& child = childTransform->GetGameObject();
        if (!child.ActiveInHierarchy()) continue;
        UiComponents childFound;
        childFound.groups = node.groups;
        ClassifyComponents(child, false, childFound);
        if (childFound.hiddenByCanvas) continue;
        UiNode childNode;
        childNode.placement =
            UiLayout::PlaceChild(node.placement, childFound.rect, *childTransform);
        childNode.groups = childFound.groups;
        WalkObject(child, childNode, childFound, visit);
    }
}

/// Calls visit(Graphic&, const UiNode&) for every running graphic on an active object under a
/// drawn root canvas, in draw order, for a screen of `screenSize` pixels. The visitor must not
/// change the scene.
template <class Visit>
void WalkUi(glm::ivec2 screenSize, Visit&& visit) {
    SortCanvases();
    for (Canvas* canvas : Ui().canvases) {
        if (!IsDrawnRoot(*canvas)) continue;
        GameObject& object = canvas->GetGameObject();
        UiComponents found;
        ClassifyComponents(object, true, found);
        UiNode node;
        node.placement = UiLayout::PlaceCanvas(*canvas, screenSize);
        node.groups = found.groups;
        WalkObject(object, node, found, visit);
    }
}

}  // namespace detail
}  // namespace em
