/*
 * Turns screen sizes into canvas scale factors, keeps the shared list of enabled canvases, and
 * sorts the components of a UI object by their role for the tree walk. Canvases enter the registry
 * in OnEnable and leave it in OnDisable; GetDrawOrder sorts that list in place and then picks out
 * the drawn roots. The constructor and destructor keep a count that sizes the list ahead of time.
 * ClassifyComponents fills a UiComponents from one object, relying on a per-thread memo of
 * component types.
 */
#include "platform/ui/canvas.h"

#include "platform/content/reflection.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_tree.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Scale
// ---------------------------------------------------------------------------------------------

float Canvas::ScaleFactor(glm::ivec2 screenSize) const {
    float factor = 1.0f;
    const char* broken = nullptr;
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) {
        factor = scaleFactor;
        // Written as a negated comparison so that NaN, which fails every comparison, counts as
        // broken too; infinity needs the second test.
        if (!(factor > 0.0f) || !std::isfinite(factor)) broken = "scaleFactor must be > 0";
    } else if (!(referenceResolution.x > 0.0f && referenceResolution.y > 0.0f)) {
        broken = "referenceResolution must be > 0 on both axes";
    } else if (screenSize.x <= 0 || screenSize.y <= 0) {
        // Leaves before the ratios are taken, since log2 of 0 is minus infinity, and without using
        // up the one warning.
        return 1.0f;  // a minimised window: nothing is drawn, any positive factor will do
    } else {
        const float width = static_cast<float>(screenSize.x) / referenceResolution.x;
        const float height = static_cast<float>(screenSize.y) / referenceResolution.y;
        if (screenMatchMode == ScreenMatchMode::Expand) {
            factor = std::min(width, height);
        } else if (screenMatchMode == ScreenMatchMode::Shrink) {
            factor = std::max(width, height);
        } else {
            const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            const float logWidth = std::log2(width);
            const float logHeight = std::log2(height);
            // For a 1920x1080 screen and a 1080x1920 reference the ratios are 1.778 and 0.5625,
            // with logs of +0.83 and -0.83. A match of 0.5 gives 2^0 = 1, where a plain average
            // would give 1.17; a match of 1 gives 0.5625.
            factor = std::exp2(logWidth + (logHeight - logWidth) * match);
        }
    }
    if (broken) {
        if (!warned_) {
            Log::Warning(fmt::format("Canvas {}; using a scale of 1", broken), this);
            warned_ = true;
        }
        return 1.0f;
    }
    return factor;
}

float Canvas::ScaleFactor() const {
    return ScaleFactor(UiLayout::CurrentScreenSize());
}

// Dividing by the factor undoes the scaling: 1920x1080 at 0.5625 is about 3413x1920 canvas units.
glm::vec2 Canvas::CanvasSize(glm::ivec2 screenSize) const {
    return glm::vec2(screenSize) / ScaleFactor(screenSize);
}

bool Canvas::IsRootCanvas() const {
    // Starts at the parent, so the canvas doesn't find itself.
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (t->GetGameObject().GetComponent<Canvas>()) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------

namespace {
// Canvases alive now, enabled or not; the registry's capacity is kept at least this large.
size_t canvasesMade = 0;
}  // namespace

Canvas::Canvas() {
    auto& running = detail::Ui().canvases;
    // The increment happens inside the test, so the new canvas is already counted. Reserving
    // double spreads the cost: the first canvas makes room for 2, and the third, if that is full,
    // for 6.
    if (running.capacity() < ++canvasesMade) running.reserve(2 * canvasesMade);
}

Canvas::~Canvas() {
    --canvasesMade;
}

void Canvas::OnEnable() {
    detail::Ui().canvases.push_back(this);
}

void Canvas::OnDisable() {
    auto& list = detail::Ui().canvases;
    // Closes the gap without reordering the rest, so a sorted list stays sorted.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Canvas::GetDrawOrder(std::vector<Canvas*>& out) {
    detail::SortCanvases();
    for (Canvas* c : detail::Ui().canvases)
        if (detail::IsDrawnRoot(*c)) out.push_back(c);
}

namespace detail {

UiRegistry& Ui() {
    static UiRegistry registry;
    return registry;
}

bool IsDrawnRoot(const Canvas& canvas) {
    // The runtime test has to precede ActiveScene(), which is asked for only once a runtime
    // exists.
    if (!canvas.IsRunning() || !Runtime::Exists()) return false;
    if (&canvas.GetGameObject().GetScene() != &ActiveScene()) return false;
    return canvas.IsRootCanvas();
}

namespace {

// Sibling indices from the top of the scene down to the object. Deeper trees than this compare
// by their top levels only; UI trees are far shallower.
constexpr size_t kMaxPathDepth = 32;
struct TreePath {
    std::array<size_t, kMaxPathDepth> index{};
    size_t depth = 0;
};

TreePath PathOf(const Transform& t) {
    size_t depth = 0;
    for (const Transform* p = &t; p; p = p->Parent())
        ++depth;
    TreePath path;
    path.depth = std::min(depth, kMaxPathDepth);
    // Parents are reached from the bottom up, but index 0 must be the top. With a depth of 3 the
    // object fills level 2, its parent 1 and the top 0; with 40, levels 39 to 32 are skipped.
    size_t level = depth;
    for (const Transform* p = &t; p; p = p->Parent()) {
        --level;
        if (level >= kMaxPathDepth) continue;
        path.index[level] = p->SiblingIndex();
    }
    return path;
}

// Ancestors come before descendants, earlier siblings before later ones.
bool TreeBefore(const TreePath& a, const TreePath& b) {
    const size_t n = std::min(a.depth, b.depth);
    for (size_t i = 0; i < n; ++i)
        if (a.index[i] != b.index[i]) return a.index[i] < b.index[i];
    // All shared levels match, so the shorter path is the ancestor: {0, 2} comes before {0, 2, 1}.
    // Equal paths give false, as a strict order needs.
    return a.depth < b.depth;
}

bool DrawsBefore(const Canvas& a, const Canvas& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return TreeBefore(PathOf(a.GetTransform()), PathOf(b.GetTransform()));
}

}  // namespace

void SortCanvases() {
    auto& list = Ui().canvases;
    // Insertion sort: it works in place without allocating, leaves ties as they stand, and needs
    // just one comparison per neighbouring pair when the list is already in order. Sorting orders
    // 0, 2, 1 become 0, 1, 2 by shifting the 2 right.
    for (size_t i = 1; i < list.size(); ++i) {
        Canvas* item = list[i];
        size_t j = i;
        while (j > 0 && DrawsBefore(*item, *list[j - 1])) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = item;
    }
}

namespace {

enum class ComponentRole : uint8_t { None, Rect, Graphic, Group, Canvas };

ComponentRole Classify(Component& c) {
    // The first match wins, so the order of these tests decides the role of a type that would pass
    // more than one.
    if (dynamic_cast<Graphic*>(&c)) return ComponentRole::Graphic;
    if (dynamic_cast<RectTransform*>(&c)) return ComponentRole::Rect;
    if (dynamic_cast<CanvasGroup*>(&c)) return ComponentRole::Group;
    if (dynamic_cast<Canvas*>(&c)) return ComponentRole::Canvas;
    return ComponentRole::None;
}

// What a component is to the walk depends only on its dynamic type, so it is worked out with
// dynamic_cast once per type and remembered: a failing dynamic_cast costs far more than the
// whole rest of an element's visit (about 70 % of a frame's UI walk without this). A type is
// keyed by its type_info's address; were one type to have two, it would only take two slots.
ComponentRole KindOf(Component& c) {
    constexpr size_t kSlots = 128;  // far more component types than any UI tree holds
    struct Memo {
        const std::type_info* type[kSlots] = {};
        ComponentRole kind[kSlots] = {};
    };
    // One table per thread, so lookups need no lock.
    thread_local Memo memo;
    const std::type_info* type = &typeid(c);
    // The lowest address bits vary little because of alignment, so they are dropped before picking
    // a slot.
    const size_t start = (reinterpret_cast<uintptr_t>(type) >> 4) % kSlots;
    for (size_t i = 0; i < kSlots; ++i) {
        const size_t slot = (start + i) % kSlots;
        if (memo.type[slot] == type) return memo.kind[slot];
        // Entries are never removed, so an empty slot proves that the type isn't stored further
        // along.
        if (!memo.type[slot]) {
            memo.type[slot] = type;
            memo.kind[slot] = Classify(c);
            return memo.kind[slot];
        }
    }
    // Reached when all slots hold other types: the answer is still right, just not remembered.
    return Classify(c);
}

}  // namespace

// Adds to `found` rather than resetting it: groups must hold the inherited state on entry, because
// each running group is applied on top of it, in component order.
void ClassifyComponents(const GameObject& object, bool isRootCanvas, UiComponents& found) {
    for (const auto& owned : object.Components()) {
        Component* c = owned.get();
        switch (KindOf(*c)) {
            case ComponentRole::Graphic: {
                auto* g = static_cast<Graphic*>(c);
                if (!g->IsRunning()) break;
                if (found.graphicCount < UiComponents::kMaxGraphics) {
                    found.graphics[found.graphicCount++] = g;
                } else {
                    // The array is full; the flag records that this object has running graphics
                    // beyond those stored.
                    found.moreGraphics = true;
                }
                break;
            }
            case ComponentRole::Rect:
                // The first one is kept, and unlike graphics and groups it counts even when it
                // isn't running.
                if (!found.rect) found.rect = static_cast<RectTransform*>(c);
                break;
            case ComponentRole::Group:
                if (c->IsRunning())
                    found.groups = static_cast<CanvasGroup*>(c)->Apply(found.groups);
                break;
            case ComponentRole::Canvas:
                // Only a nested canvas hides its subtree here; for a root the caller passes
                // isRootCanvas and its running state is not looked at.
                if (!isRootCanvas && !c->IsRunning()) found.hiddenByCanvas = true;
                break;
            case ComponentRole::None:
                break;
        }
    }
}

}  // namespace detail
void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor);
}

}  // namespace em
