/*
 * Turns one clip into property writes on a tree of objects and calls on its root's components.
 * Bind resolves the curves into a list of distinct target objects and a list of curves that index
 * into it, and Apply evaluates both at a single wrapped time. FireEvents and AccumulateRootMotion
 * work on a span of unwrapped time and split it into passes of a looping clip. A called operation
 * may rebind the sampler halfway through a step, which the serial number raised by Bind and Unbind
 * reveals. CheckClipBindings makes the same lookups without binding and collects failures as text.
 */
#include "platform/anim/clip_sampler.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/renderers.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace em {

namespace {

// Bits of Target::groups, one per transform setter: a target with position and rotation curves
// holds 1 | 2 = 3. Apply leaves a group whose bit is clear untouched, so other code can keep
// driving it.
constexpr uint8_t kPosition = 1;
constexpr uint8_t kEuler = 2;
constexpr uint8_t kScale = 4;

// A frame is at most a third of a second, so even a clip of a few milliseconds passes its end
// well under this many times per step; the cap only keeps a broken length from spinning.
constexpr int kMaxPasses = 256;

// Each color curve drives a single channel, so callers pass a color that already holds the other
// three. Channels 0, 1 and 2 are r, g and b; any other value lands on alpha.
void SetChannel(Color& c, uint8_t channel, float v) {
    switch (channel) {
        case 0:
            c.r = v;
            break;
        case 1:
            c.g = v;
            break;
        case 2:
            c.b = v;
            break;
        default:
            c.a = v;
            break;
    }
}

// The component a curve of this property writes to, by type name for messages; nullptr for the
// properties that need none (transform fields, the active flag).
const char* NeededComponent(ClipProperty p) {
    // Must agree with HasNeededComponent and the switch in Bind. Messages format this result as a
    // string, so a property that can fail either check needs a non-null name here.
    switch (p) {
        case ClipProperty::Color:
            return "MeshRenderer";
        case ClipProperty::BlendShape:
            return "SkinnedMeshRenderer";
        case ClipProperty::GraphicColor:
            return "Graphic (Image or Text)";
        case ClipProperty::GroupAlpha:
            return "CanvasGroup";
        case ClipProperty::AnchoredPosition:
        case ClipProperty::SizeDelta:
        case ClipProperty::AnchorMin:
        case ClipProperty::AnchorMax:
            return "RectTransform";
        default:
            return nullptr;
    }
}

// Returns true for exactly the properties for which NeededComponent gives nullptr, so a failed
// check always has a component name to print.
bool HasNeededComponent(const GameObject& object, ClipProperty p) {
    switch (p) {
        case ClipProperty::Color:
            return object.GetComponent<MeshRenderer>() != nullptr;
        case ClipProperty::BlendShape:
            return object.GetComponent<SkinnedMeshRenderer>() != nullptr;
        case ClipProperty::GraphicColor:
            return object.GetComponent<Graphic>() != nullptr;
        case ClipProperty::GroupAlpha:
            return object.GetComponent<CanvasGroup>() != nullptr;
        case ClipProperty::AnchoredPosition:
        case ClipProperty::SizeDelta:
        case ClipProperty::AnchorMin:
        case ClipProperty::AnchorMax:
            return object.GetComponent<RectTransform>() != nullptr;
        default:
            return true;
    }
}

// First component of `object` with an operation called `name`, and that operation.
std::pair<Component*, const OperationInfo*> FindEventTarget(const GameObject& object,
                                                            std::string_view name) {
    // Component order decides: the first component with a matching operation wins, even if its
    // argument turns out not to fit and a later component has one that would. Components without
    // registered type info are passed over.
    for (const auto& c : object.Components()) {
        const TypeInfo* info = TypeOf(*c);
        if (!info) continue;
        if (const OperationInfo* op = info->FindOperation(name)) return {c.get(), op};
    }
    return {nullptr, nullptr};
}

// "no", "a bool", "an int", "a float", "a string": what an event passes, for messages.
std::string EventArgName(const CallArg& arg) {
    // The result completes "gives ... argument to", so a missing argument reads "gives no argument
    // to".
    if (arg.kind == ArgKind::None) return "no";
    const std::string_view name = ArgKindName(arg.kind);
    return (name.front() == 'i' ? "an " : "a ") + std::string(name);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------------------------

void ClipSampler::Bind(const AnimationClip* clip, GameObject& root, bool loop, bool rootMotion) {
    // Raised before anything else, even for a null clip, so that a FireEvents call further up the
    // stack sees that its clip and event list are no longer the bound ones.
    ++serial_;
    clip_ = clip;
    root_ = &root;
    loop_ = loop;
    rootMotion_ = rootMotion;
    targets_.clear();
    bound_.clear();
    // Both arrays are cleared because the new clip may drive fewer axes; a leftover pointer would
    // keep reading a curve of the previous clip.
    std::fill(std::begin(rootPosition_), std::end(rootPosition_), nullptr);
    std::fill(std::begin(rootEuler_), std::end(rootEuler_), nullptr);
    if (!clip) return;

    for (uint32_t i = 0; i < clip->curves.size(); ++i) {
        const ClipCurve& c = clip->curves[i];
        Transform* t = root.GetTransform().Find(c.path);
        if (!t) {
            if (ReportOnce(clip, i))
                Log::Warning(fmt::format("clip '{}': no object at '{}' for {}; curve skipped",
                                         clip->Name(), c.path, c.PropertyName()),
                             &root);
            continue;
        }
        // Root motion curves go into the per-axis arrays and never become a target, so Apply
        // cannot also move the root by them. Other curves on the root, such as scale, bind as
        // usual.
        if (rootMotion && t == &root.GetTransform()) {
            if (c.property == ClipProperty::LocalPosition) {
                rootPosition_[c.channel] = &c.curve;
                continue;
            }
            if (c.property == ClipProperty::LocalEulerAngles) {
                rootEuler_[c.channel] = &c.curve;
                continue;
            }
        }
        GameObject& object = t->GetGameObject();
        // The object gets its target before the component check, so a skipped curve can leave a
        // target with no groups set. Apply writes nothing for such a target.
        const uint16_t index = TargetFor(object);
        Target& target = targets_[index];
        bool usable = true;
        switch (c.property) {
            case ClipProperty::LocalPosition:
                target.groups |= kPosition;
                break;
            case ClipProperty::LocalEulerAngles:
                target.groups |= kEuler;
                break;
            case ClipProperty::LocalScale:
                target.groups |= kScale;
                break;
            case ClipProperty::Color:
                // The component is looked up only while the reference is empty, so four color
                // curves on one object share a single lookup. The cases below follow the same
                // pattern.
                if (!target.mesh) target.mesh = object.GetComponent<MeshRenderer>();
                usable = static_cast<bool>(target.mesh);
                break;
            case ClipProperty::BlendShape:
                if (!target.skinned) target.skinned = object.GetComponent<SkinnedMeshRenderer>();
                usable = static_cast<bool>(target.skinned);
                break;
            case ClipProperty::GraphicColor:
                if (!target.graphic) target.graphic = object.GetComponent<Graphic>();
                usable = static_cast<bool>(target.graphic);
                break;
            case ClipProperty::GroupAlpha:
                if (!target.group) target.group = object.GetComponent<CanvasGroup>();
                usable = static_cast<bool>(target.group);
                break;
            case ClipProperty::AnchoredPosition:
            case ClipProperty::SizeDelta:
            case ClipProperty::AnchorMin:
            case ClipProperty::AnchorMax:
                if (!target.rect) target.rect = object.GetComponent<RectTransform>();
                usable = static_cast<bool>(target.rect);
                break;
            case ClipProperty::Active:
                break;
        }
        if (!usable) {
            if (ReportOnce(clip, i))
                Log::Warning(
                    fmt::format("clip '{}': '{}' has no {} for {}; curve skipped", clip->Name(),
                                object.Name(), NeededComponent(c.property), c.PropertyName()),
                    &root);
            continue;
        }
        // Stores a pointer into clip->curves, so the clip must outlive the binding and its curve
        // list must not be reallocated while bound.
        bound_.push_back({&c, index});
    }
}

void ClipSampler::Reserve(size_t curves) {
    // Each curve adds at most one target and one bound entry, so the curve count is enough room
    // for both lists.
    targets_.reserve(curves);
    bound_.reserve(curves);
}

void ClipSampler::Unbind() {
    // Counts as a rebind, so an event operation that unbinds the sampler also ends the FireEvents
    // loop that called it. The list of reported problems is kept, as it is in Bind.
    ++serial_;
    clip_ = nullptr;
    root_ = nullptr;
    targets_.clear();
    bound_.clear();
    std::fill(std::begin(rootPosition_), std::end(rootPosition_), nullptr);
    std::fill(std::begin(rootEuler_), std::end(rootEuler_), nullptr);
}

uint16_t ClipSampler::TargetFor(GameObject& object) {
    // A linear search that gives all curves of one object the same target, which lets Apply
    // combine their axes into one write. The index has 16 bits, so a binding can address at most
    // 65536 objects.
    for (size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].object.Get() == &object) return static_cast<uint16_t>(i);
    Target target;
    target.object = &object;
    // Seeds the axes that have no curve. With only a y curve on an object bound at (10, 0, 0),
    // each Apply writes (10, y, 0), even if other code has turned the object since. Position and
    // scale are read afresh in Apply instead.
    target.euler = object.GetTransform().LocalEulerAngles();
    targets_.push_back(target);
    return static_cast<uint16_t>(targets_.size() - 1);
}

bool ClipSampler::ReportOnce(const void* what, uint32_t index) {
    // Curve problems are keyed by the clip's address and event problems by the address of its
    // event list, each with the entry's index. Entries are never removed, so rebinding the same
    // clip does not log again.
    const std::pair<const void*, uint32_t> key{what, index};
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return false;
    reported_.push_back(key);
    return true;
}

float ClipSampler::Length() const {
    return clip_ ? clip_->Length() : 0.0f;
}

double ClipSampler::Wrap(double time) const {
    const double length = Length();
    if (loop_) {
        // fmod keeps the sign of the time, so negative times need shifting: with a length of 1,
        // -0.25 gives -0.25 and then 0.75. A time of exactly one length wraps to 0 and shows the
        // first pose, while the clamp below holds the last pose of a clip that does not loop.
        const double r = std::fmod(time, length);
        return r < 0.0 ? r + length : r;
    }
    return std::clamp(time, 0.0, length);
}

// ---------------------------------------------------------------------------------------------
// Sampling
// ---------------------------------------------------------------------------------------------

void ClipSampler::Apply(double time) {
    if (!clip_) return;
    // Wrapping happens in double and only the small result is narrowed. Narrowing first would lose
    // fractions of a second once a looping clip has run for long.
    const float t = static_cast<float>(Wrap(time));
    // Current values are loaded first so that axes without a curve keep what the object has now.
    // Rotation is not loaded, since target.euler carries over from the previous sample.
    for (Target& target : targets_) {
        GameObject* object = target.object.Get();
        if (!object) continue;
        if (target.groups & kPosition) target.position = object->GetTransform().LocalPosition();
        if (target.groups & kScale) target.scale = object->GetTransform().LocalScale();
    }
    // Transform curves only fill in the target's vectors here, while the other properties are
    // written at once, in curve order.
    for (const Bound& b : bound_) {
        Target& target = targets_[b.target];
        GameObject* object = target.object.Get();
        if (!object) continue;
        const ClipCurve& c = *b.curve;
        const float v = c.curve.Evaluate(t);
        switch (c.property) {
            case ClipProperty::LocalPosition:
                target.position[c.channel] = v;
                break;
            case ClipProperty::LocalEulerAngles:
                target.euler[c.channel] = v;
                break;
            case ClipProperty::LocalScale:
                target.scale[c.channel] = v;
                break;
            case ClipProperty::Color:
                if (MeshRenderer* mesh = target.mesh.Get()) {
                    // The color is read, changed in one channel and written back, so several
                    // curves on the same color build on each other's result.
                    Material& material = mesh->GetMaterial();
                    Color color = material.GetColor(c.colorName);
                    SetChannel(color, c.channel, v);
                    material.SetColor(c.colorName, color);
                }
                break;
            case ClipProperty::Active:
                // The curve is a number used as a switch: 0.5 itself still means inactive.
                object->SetActive(v > 0.5f);
                break;
            case ClipProperty::BlendShape:
                if (SkinnedMeshRenderer* skinned = target.skinned.Get())
                    skinned->SetBlendShapeWeight(c.channel, v);
                break;
            case ClipProperty::GraphicColor:
                if (Graphic* graphic = target.graphic.Get())
                    SetChannel(graphic->color, c.channel, v);
                break;
            case ClipProperty::GroupAlpha:
                if (CanvasGroup* group = target.group.Get()) group->alpha = v;
                break;
            case ClipProperty::AnchoredPosition:
                if (RectTransform* rect = target.rect.Get()) rect->anchoredPosition[c.channel] = v;
                break;
            case ClipProperty::SizeDelta:
                if (RectTransform* rect = target.rect.Get()) rect->sizeDelta[c.channel] = v;
                break;
            case ClipProperty::AnchorMin:
                if (RectTransform* rect = target.rect.Get()) rect->anchorMin[c.channel] = v;
                break;
            case ClipProperty::AnchorMax:
                if (RectTransform* rect = target.rect.Get()) rect->anchorMax[c.channel] = v;
                break;
        }
    }
    // One setter call per driven group, once all its axes are in. Rotation depends on this,
    // because the three angles are applied together.
    for (const Target& target : targets_) {
        GameObject* object = target.object.Get();
        if (!object) continue;
        Transform& transform = object->GetTransform();
        if (target.groups & kPosition) transform.SetLocalPosition(target.position);
        if (target.groups & kEuler) transform.SetLocalEulerAngles(target.euler);
        if (target.groups & kScale) transform.SetLocalScale(target.scale);
    }
}

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

bool ClipSampler::FireEvents(double from, double to, bool includeStart) {
    // True means that the sampler was not rebound, not that something was called. Time running
    // backwards fires nothing, but from == to passes, so with includeStart an event exactly at
    // `from` fires on a step of zero length.
    if (!clip_ || clip_->events.empty() || to < from) return true;
    const uint32_t serial = serial_;
    const std::vector<AnimationEvent>& events = clip_->events;
    // Leaving out `from` lets consecutive steps share an end point: an event at 0.5 fires in (0.4,
    // 0.5] and not again in (0.5, 0.6].
    auto inRange = [&](double at) {
        return (at > from || (includeStart && at >= from)) && at <= to;
    };
    if (!loop_) {
        for (uint32_t i = 0; i < events.size(); ++i) {
            if (!inRange(events[i].time)) continue;
            CallEvent(events[i], i);
            // Must come straight after the call: `events` refers to the old clip's list, which the
            // operation may have released by rebinding, so the loop may not read it again.
            if (serial_ != serial) return false;
        }
        return true;
    }
    const double length = Length();
    // Passes are numbered from 0. With a length of 1, the span from 0.9 to 2.25 covers passes 0 to
    // 2, and an event at 0.2 fires at 1.2 and 2.2, while 0.2 itself lies before the span.
    double first = std::floor(from / length);
    const double last = std::floor(to / length);
    // When the span holds too many passes, the oldest are dropped and the most recent kept.
    first = std::max(first, last - kMaxPasses);
    for (double pass = first; pass <= last; pass += 1.0) {
        for (uint32_t i = 0; i < events.size(); ++i) {
            // An event past the end of a looping clip would belong to the next pass, which has
            // its own copy of the events: it never fires.
            if (events[i].time > length) continue;
            if (!inRange(pass * length + events[i].time)) continue;
            CallEvent(events[i], i);
            if (serial_ != serial) return false;
        }
    }
    return true;
}

void ClipSampler::CallEvent(const AnimationEvent& event, uint32_t index) {
    // Looked up for each event because an earlier one may have destroyed the root; the remaining
    // events then do nothing. Operations are searched on the root alone, not on its children.
    GameObject* root = root_.Get();
    if (!root) return;
    auto [component, op] = FindEventTarget(*root, event.function);
    if (!op) {
        if (ReportOnce(&clip_->events, index))
            Log::Warning(fmt::format("clip '{}': event '{}' at {} s: no component of '{}' has an "
                                     "operation of that name",
                                     clip_->Name(), event.function, event.time, root->Name()),
                         root);
        return;
    }
    if (!EventArgFits(op->arg, event.arg)) {
        if (ReportOnce(&clip_->events, index))
            Log::Warning(
                fmt::format("clip '{}': event '{}' at {} s gives {} argument to {}", clip_->Name(),
                            event.function, event.time, EventArgName(event.arg), op->Signature()),
                root);
        return;
    }
    // Comes last because the operation may rebind the sampler, after which `event` and clip_ may
    // no longer be usable. The argument is passed as a pointer into the clip's event, and an
    // operation that takes none gets null.
    op->invoke(*component, op->arg == ArgKind::None ? nullptr : &event.arg);
}

// ---------------------------------------------------------------------------------------------
// Root motion
// ---------------------------------------------------------------------------------------------

ClipSampler::RootPose ClipSampler::SampleRoot(float t) const {
    // Position zero and the identity rotation (w comes first) stand in for axes without a curve.
    // They are the same at both ends of a piece, so such axes add no motion of their own.
    RootPose pose{glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    glm::vec3 euler(0.0f);
    bool turns = false;
    for (int axis = 0; axis < 3; ++axis) {
        if (rootPosition_[axis]) pose.position[axis] = rootPosition_[axis]->Evaluate(t);
        if (rootEuler_[axis]) {
            euler[axis] = rootEuler_[axis]->Evaluate(t);
            turns = true;
        }
    }
    if (turns) pose.rotation = EulerToQuat(euler);
    return pose;
}

void ClipSampler::AccumulateRootMotion(double from, double to, glm::quat& facing,
                                       glm::vec3& deltaPosition, glm::quat& deltaRotation) const {
    // Written as !(to > from) so that a NaN time is rejected as well as an empty or backward span.
    if (!clip_ || !rootMotion_ || !(to > from)) return;
    const bool any = std::any_of(std::begin(rootPosition_), std::end(rootPosition_),
                                 [](const AnimationCurve* c) { return c != nullptr; }) ||
                     std::any_of(std::begin(rootEuler_), std::end(rootEuler_),
                                 [](const AnimationCurve* c) { return c != nullptr; });
    // Without root curves the outputs stay exactly as they were, and `facing` is not even
    // renormalized.
    if (!any) return;
    auto piece = [&](double a, double b) {
        const RootPose pa = SampleRoot(static_cast<float>(a));
        const RootPose pb = SampleRoot(static_cast<float>(b));
        // The inverse of the starting rotation expresses the movement in the root's own frame. If
        // the clip starts the piece turned by 90 degrees and moves along that direction, the
        // object still moves along its own forward, whichever way it faces.
        const glm::quat toClip = glm::inverse(pa.rotation);
        const glm::vec3 moved = toClip * (pb.position - pa.position);
        const glm::quat turn = toClip * pb.rotation;
        // The movement uses `facing` as it was at the start of the piece, so it must be added
        // before `facing` is advanced. Normalizing afterwards keeps rounding errors from building
        // up over many frames.
        deltaPosition += facing * moved;
        facing = glm::normalize(facing * turn);
        deltaRotation = glm::normalize(deltaRotation * turn);
    };
    const double length = Length();
    if (!loop_) {
        // Clamping drops time beyond the ends: on a clip of 1 s, a step from 0.8 to 1.5 yields the
        // motion from 0.8 to 1.0, and later steps yield none.
        const double a = std::clamp(from, 0.0, length);
        const double b = std::clamp(to, 0.0, length);
        if (b > a) piece(a, b);
        return;
    }
    // The span is cut at every loop boundary. With a length of 1, 0.9 to 1.2 becomes 0.9 to 1.0
    // and 0.0 to 0.2; sampling both ends directly would count the jump back to the first pose as
    // movement.
    double at = from;
    for (int passes = 0; at < to && passes < kMaxPasses; ++passes) {
        double pass = std::floor(at / length);
        // Without this step `end` would not lie past `at`, and the loop would use up its passes
        // without advancing.
        if ((pass + 1.0) * length <= at) pass += 1.0;  // `at` sits on a boundary after rounding
        const double end = std::min((pass + 1.0) * length, to);
        // Subtracting the pass start gives times within the clip, with the end of a full pass at
        // `length` rather than 0. That is why SampleRoot is given these times directly and not
        // through Wrap, which would turn the end into the start.
        piece(at - pass * length, end - pass * length);
        at = end;
    }
}

// ---------------------------------------------------------------------------------------------
// Checks against an object
// ---------------------------------------------------------------------------------------------

void CheckClipBindings(const AnimationClip& clip, const GameObject& object, std::string_view label,
                       std::vector<std::string>& problems) {
    // Every failure is appended, with no filter for repeats, and entries already in `problems`
    // stay. Curves on the root's position and rotation are checked like the others, whether or not
    // root motion will be used.
    for (const ClipCurve& c : clip.curves) {
        const Transform* t = object.GetTransform().Find(c.path);
        if (!t) {
            problems.push_back(fmt::format("{}: {} of '{}': '{}' has no object at that path", label,
                                           c.PropertyName(), c.path, object.Name()));
            continue;
        }
        const GameObject& target = t->GetGameObject();
        if (!HasNeededComponent(target, c.property))
            problems.push_back(fmt::format("{}: {} needs a {} on '{}'", label, c.PropertyName(),
                                           NeededComponent(c.property), target.Name()));
    }
    for (const AnimationEvent& e : clip.events) {
        auto [component, op] = FindEventTarget(object, e.function);
        if (!op) {
            // Lists what could have been called, as "Type: operations" joined by "; ", so that a
            // misspelled event name can be compared with the real ones.
            std::string available;
            for (const auto& c : object.Components()) {
                if (const TypeInfo* info = TypeOf(*c)) {
                    if (!available.empty()) available += "; ";
                    available += info->name + ": " + info->OperationNames();
                }
            }
            problems.push_back(fmt::format(
                "{}: event '{}' at {} s: no component of '{}' has an operation of that name ({})",
                label, e.function, e.time, object.Name(),
                available.empty() ? "no registered components" : available));
        } else if (!EventArgFits(op->arg, e.arg)) {
            // Reached only when the operation exists. It applies the same test as CallEvent, which
            // at run time would log the mismatch and skip the call.
            problems.push_back(fmt::format("{}: event '{}' at {} s gives {} argument to {}", label,
                                           e.function, e.time, EventArgName(e.arg),
                                           op->Signature()));
        }
    }
}

}  // namespace em
