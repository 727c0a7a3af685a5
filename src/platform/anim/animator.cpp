/*
 * Steps a linked controller's state machine through time and hands the sampling, events and root
 * motion to a ClipSampler. Setters, queries and Update first go through Ready(), which rebinds
 * when the assigned controller has changed, so values_, state_ and time_ fit the bound controller.
 * Update tests condition transitions once, then walks the frame in slices that end at exit-time
 * transitions. Enter() is the single way into a state and leaves the pose alone; callers run Apply
 * once the final time is known. Events run in the middle of an update and may call back in, which
 * serial_ and the bound_ comparison detect.
 */
#include "platform/anim/animator.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace em {

namespace {

using LinkedTransition = AnimatorController::LinkedTransition;

// A state without a clip still has a normalised time for exit times to read.
constexpr float kEmptyStateLength = 1.0f;

// The first clip time in (from, to] (or [from, to] with includeStart) at which a state of
// `length` seconds reaches normalised time `exitTime`: at every pass when it loops and the
// exit time lies inside one pass, only once otherwise.
bool ExitCrossing(double from, double to, bool includeStart, double exitTime, double length,
                  bool eachPass, double& at) {
    // Time is not wrapped, so the pass is found by arithmetic. With length 2, exitTime 0.75 and
    // from 3.6: ceil(1.8 - 0.75) is pass 2, giving a crossing at 2.75 * 2 = 5.5, which counts when
    // `to` is at least 5.5.
    if (eachPass && exitTime < 1.0) {
        // The clamp keeps a start time below zero from producing a pass before the first.
        double pass = std::max(0.0, std::ceil(from / length - exitTime));
        double crossing = (pass + exitTime) * length;
        // A start lying exactly on a crossing was already handled by the slice that ended there,
        // so the next pass is taken: from 1.5 with length 2 and exitTime 0.75 moves on to 3.5. The
        // first comparison catches a crossing that rounding put just below `from`.
        if (crossing < from || (!includeStart && crossing <= from)) crossing += length;
        at = crossing;
        return crossing <= to;
    }
    // Measured from entry in unwrapped seconds, so exitTime 2.5 on a 2 second loop is reached
    // once, at 5 seconds.
    const double crossing = exitTime * length;
    at = crossing;
    // The interval is open at the start so that two consecutive slices can't both report the
    // crossing they share; only a freshly entered state includes its start.
    return (includeStart ? crossing >= from : crossing > from) && crossing <= to;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parameters
// ---------------------------------------------------------------------------------------------

void Animator::WarnOnce(int hash, std::string_view what) {
    // Keyed by the hash alone, not by the text: a second problem with the same hash stays silent
    // for this animator.
    if (std::find(warned_.begin(), warned_.end(), hash) != warned_.end()) return;
    warned_.push_back(hash);
    Log::Warning(fmt::format("Animator: {}", what), this);
}

// Finds the index into values_ for a parameter, or -1 after a warning. `setting` tells writers
// from readers, because a trigger may be read as a bool but not written as one.
int Animator::Param(int hash, AnimatorParameterKind wanted, bool setting) {
    // The result is ignored on purpose: Ready() is also false for a controller without states,
    // whose parameters can still be set and read.
    Ready();
    if (!bound_) return -1;
    const int index = bound_->ParameterIndex(hash);
    if (index < 0) {
        std::string names;
        for (const AnimatorParameter& p : bound_->parameters)
            names += (names.empty() ? "" : ", ") + p.name;
        WarnOnce(hash, fmt::format("controller '{}' has no parameter with hash {} (parameters: {})",
                                   bound_->Name(), hash, names.empty() ? "none" : names));
        return -1;
    }
    const AnimatorParameter& p = bound_->parameters[static_cast<size_t>(index)];
    const bool readsTrigger = !setting && wanted == AnimatorParameterKind::Bool &&
                              p.kind == AnimatorParameterKind::Trigger;
    if (p.kind != wanted && !readsTrigger) {
        WarnOnce(hash, fmt::format("parameter '{}' of controller '{}' is not the kind asked for",
                                   p.name, bound_->Name()));
        return -1;
    }
    return index;
}

void Animator::SetTrigger(int hash) {
    const int i = Param(hash, AnimatorParameterKind::Trigger, true);
    if (i >= 0) values_[static_cast<size_t>(i)].b = true;
}

void Animator::ResetTrigger(int hash) {
    const int i = Param(hash, AnimatorParameterKind::Trigger, true);
    if (i >= 0) values_[static_cast<size_t>(i)].b = false;
}

void Animator::SetBool(int hash, bool value) {
    const int i = Param(hash, AnimatorParameterKind::Bool, true);
    if (i >= 0) values_[static_cast<size_t>(i)].b = value;
}

void Animator::SetInteger(int hash, int value) {
    const int i = Param(hash, AnimatorParameterKind::Int, true);
    if (i >= 0) values_[static_cast<size_t>(i)].i = value;
}

void Animator::SetFloat(int hash, float value) {
    const int i = Param(hash, AnimatorParameterKind::Float, true);
    if (i >= 0) values_[static_cast<size_t>(i)].f = value;
}

bool Animator::GetBool(int hash) {
    const int i = Param(hash, AnimatorParameterKind::Bool, false);
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}

int Animator::GetInteger(int hash) {
    const int i = Param(hash, AnimatorParameterKind::Int, false);
    return i >= 0 ? values_[static_cast<size_t>(i)].i : 0;
}

float Animator::GetFloat(int hash) {
    const int i = Param(hash, AnimatorParameterKind::Float, false);
    return i >= 0 ? values_[static_cast<size_t>(i)].f : 0.0f;
}

bool Animator::HasParameter(int hash) {
    Ready();
    return bound_ && bound_->ParameterIndex(hash) >= 0;
}

// ---------------------------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------------------------

bool Animator::Ready() {
    // Compares pointers only, so editing the same controller in place does not cause a rebind.
    // False means no controller or no state to play.
    if (controller != bound_) Rebind();
    return bound_ && state_ >= 0;
}

void Animator::Rebind() {
    // Set before anything else, so a Ready() call made from here on sees matching pointers and
    // does not rebind again.
    bound_ = controller;
    values_.clear();
    state_ = -1;
    time_ = 0.0;
    entered_ = false;
    deltaPosition_ = glm::vec3(0.0f);
    deltaRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (!bound_) {
        sampler_.Unbind();
        return;
    }
    // Linking must come before the default state and hashes are used. Problems are only logged;
    // binding continues with the transitions that did resolve.
    if (!bound_->IsLinked()) {
        for (const AnimatorController::Problem& p : bound_->Link())
            Log::Error(
                fmt::format("animator controller '{}': {}: {}", bound_->Name(), p.at, p.message),
                this);
    }
    // values_ is parallel to the controller's parameters: the same index addresses both, and
    // linked conditions rely on it.
    for (const AnimatorParameter& p : bound_->parameters) {
        Value v;
        // Testing the kind keeps a trigger unset even if its defaultBool is true.
        v.b = p.kind == AnimatorParameterKind::Bool && p.defaultBool;
        v.i = p.defaultInt;
        v.f = p.defaultFloat;
        values_.push_back(v);
    }
    // Every state's clip binds into the same lists: room for the largest now.
    size_t curves = 0;
    for (const AnimatorState& s : bound_->states)
        if (const AnimationClip* clip = s.clip.Get())
            curves = std::max(curves, clip->curves.size());
    sampler_.Reserve(curves);
    const int first = bound_->DefaultStateIndex();
    if (first < 0) {
        sampler_.Unbind();
        return;
    }
    // Enter does not write the pose, so Apply follows to show the first frame at once.
    Enter(first, 0.0);
    sampler_.Apply(time_);
}

void Animator::Play(int stateHash, float normalizedTime) {
    // Runs a pending rebind first; done later, it would replace the state chosen here with the
    // default one.
    Ready();
    if (!bound_) {
        WarnOnce(stateHash, "Play without a controller");
        return;
    }
    const int s = bound_->StateIndex(stateHash);
    if (s < 0) {
        WarnOnce(stateHash, fmt::format("controller '{}' has no state with hash {}", bound_->Name(),
                                        stateHash));
        return;
    }
    // Normalised time becomes clip seconds: 0.5 in a 2 second clip starts at 1.0. Whole passes are
    // kept, so 1.5 starts at 3.0.
    Enter(s, static_cast<double>(normalizedTime) * StateLength(s));
    sampler_.Apply(time_);
}

void Animator::Enter(int state, double time) {
    state_ = state;
    time_ = time;
    entered_ = true;
    // Grows even when the same state is entered again, which lets Update notice a restart that
    // state_ alone would not show.
    ++serial_;
    const AnimatorState& s = bound_->states[static_cast<size_t>(state)];
    sampler_.Bind(s.clip.Get(), GetGameObject(), StateLoops(state), applyRootMotion);
}

float Animator::StateLength(int state) const {
    const AnimationClip* clip = bound_->states[static_cast<size_t>(state)].clip.Get();
    return clip ? clip->Length() : kEmptyStateLength;
}

bool Animator::StateLoops(int state) const {
    const AnimatorState& s = bound_->states[static_cast<size_t>(state)];
    // The state's own setting wins, even when it is false and the clip loops. Without either a
    // setting or a clip the state does not loop.
    return s.loop.value_or(s.clip ? s.clip->loop : false);
}

float Animator::StateSpeed(int state) const {
    return std::max(bound_->states[static_cast<size_t>(state)].speed, 0.0f);
}

AnimatorStateInfo Animator::GetCurrentStateInfo() {
    AnimatorStateInfo info;
    if (!Ready()) return info;
    info.nameHash = bound_->StateHash(state_);
    info.length = StateLength(state_);
    info.normalizedTime = static_cast<float>(time_ / info.length);
    info.speed = StateSpeed(state_) * std::max(speed, 0.0f);
    info.loop = StateLoops(state_);
    return info;
}

std::string_view Animator::CurrentStateName() {
    if (!Ready()) return {};
    return bound_->states[static_cast<size_t>(state_)].name;
}

// ---------------------------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------------------------

bool Animator::ConditionsHold(const LinkedTransition& t) const {
    const auto& conditions = bound_->Conditions();
    // An empty range falls through to true, so a transition without conditions is always ready.
    for (uint32_t k = t.firstCondition; k < t.firstCondition + t.conditionCount; ++k) {
        const AnimatorController::LinkedCondition& c = conditions[k];
        const Value& v = values_[static_cast<size_t>(c.parameter)];
        const bool isInt =
            bound_->parameters[static_cast<size_t>(c.parameter)].kind == AnimatorParameterKind::Int;
        // Compared as double because it holds every int and float exactly. An Int of 16777217
        // differs from a threshold of 16777216 here, while as a float it would round to the same
        // number.
        const double number = isInt ? static_cast<double>(v.i) : static_cast<double>(v.f);
        const double threshold = c.threshold;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                holds = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                holds = number > threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = number < threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = number == threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = number != threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Any-state transitions first, then the current state's, each in list order.
const LinkedTransition* Animator::FindConditionTransition() const {
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? -1 : state_;
        for (const LinkedTransition& t : bound_->Transitions()) {
            if (t.from != from || t.source->hasExitTime) continue;
            // Without this, an any-state transition whose condition stays true would restart its
            // own target on every update.
            if (from < 0 && t.to == state_ && !t.source->canTransitionToSelf) continue;
            if (ConditionsHold(t)) return &t;
        }
    }
    return nullptr;
}

// Picks the earliest crossing in the slice among exit-time transitions whose conditions hold now.
// `at` is infinity when nothing is found, so use it only with a non-null result.
const LinkedTransition* Animator::FindExitTransition(double from, double to, double& at) const {
    const double length = StateLength(state_);
    const bool loops = StateLoops(state_);
    const LinkedTransition* best = nullptr;
    double bestAt = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < 2; ++pass) {
        const int source = pass == 0 ? -1 : state_;
        for (const LinkedTransition& t : bound_->Transitions()) {
            if (t.from != source || !t.source->hasExitTime) continue;
            if (source < 0 && t.to == state_ && !t.source->canTransitionToSelf) continue;
            double crossing = 0.0;
            // entered_ lets an exit time of 0 fire on the first slice after entry, which an open
            // start would miss.
            if (!ExitCrossing(from, to, entered_, t.source->exitTime, length, loops, crossing))
                continue;
            // Strictly earlier only: on a tie the one found first (any state, list order) wins.
            if (crossing < bestAt && ConditionsHold(t)) {
                best = &t;
                bestAt = crossing;
            }
        }
    }
    at = bestAt;
    return best;
}

void Animator::Fire(const LinkedTransition& t) {
    const auto& conditions = bound_->Conditions();
    // Resets just the triggers this transition tests; others stay set until a transition that
    // tests them fires or ResetTrigger is called.
    for (uint32_t k = t.firstCondition; k < t.firstCondition + t.conditionCount; ++k) {
        const int p = conditions[k].parameter;
        if (bound_->parameters[static_cast<size_t>(p)].kind == AnimatorParameterKind::Trigger)
            values_[static_cast<size_t>(p)].b = false;
    }
    Enter(t.to, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------------------------

void Animator::Update(float deltaTime) {
    if (!IsRunning()) return;
    // Cleared before the Ready() check, so an animator left with no state reports no movement
    // instead of repeating its last deltas.
    deltaPosition_ = glm::vec3(0.0f);
    deltaRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (!Ready()) return;
    if (applyRootMotion != sampler_.RootMotion()) {
        // Switched since the state was entered: bind again, keeping the time.
        const AnimatorState& s = bound_->states[static_cast<size_t>(state_)];
        // Binds directly instead of through Enter, which would reset entered_ and serial_ as if
        // the state had started again.
        sampler_.Bind(s.clip.Get(), GetGameObject(), StateLoops(state_), applyRootMotion);
    }

    glm::quat facing = GetTransform().LocalRotation();
    // Kept in seconds before the state's own speed, since a switch can hand the rest of the frame
    // to a state with a different speed.
    double remaining =
        static_cast<double>(std::max(deltaTime, 0.0f)) * static_cast<double>(std::max(speed, 0.0f));
    int switches = 0;
    // Tested outside the loop, so condition transitions of a state entered during this update wait
    // for the next one. The switch still counts towards the limit.
    if (const LinkedTransition* t = FindConditionTransition()) {
        Fire(*t);
        ++switches;
    }
    for (;;) {
        const double rate = StateSpeed(state_);
        const double from = time_;
        const double to = from + remaining * rate;
        double at = to;
        // Once the limit is reached no exit is searched for, so the current state plays out the
        // remaining time and the loop ends.
        const LinkedTransition* exit =
            switches < kMaxTransitionsPerUpdate ? FindExitTransition(from, to, at) : nullptr;
        const double end = exit ? at : to;

        const uint32_t serial = serial_;
        sampler_.AccumulateRootMotion(from, end, facing, deltaPosition_, deltaRotation_);
        // Time is stored before the events run, so a callback reads the time reached and a Play it
        // makes is not overwritten.
        time_ = end;
        const bool includeStart = entered_;
        // Must be cleared before FireEvents: a Play inside an event sets it again, and clearing it
        // afterwards would lose the new state's events at time 0.
        entered_ = false;
        sampler_.FireEvents(from, end, includeStart);
        // An event may have played another state or rebound: that call has set the time.
        if (serial_ != serial || controller != bound_ || state_ < 0) break;
        if (!exit) break;
        // Converts clip seconds back before subtracting. With 0.1 remaining at speed 2 from 0.95,
        // an exit at 1.0 uses 0.025 and leaves 0.075 for the next state. At speed 0 no time was
        // used, so nothing is taken off.
        if (rate > 0.0) remaining = std::max(0.0, remaining - (end - from) / rate);
        Fire(*exit);
        ++switches;
    }
    // The pose is written once, for the state the frame ends in; states passed through on the way
    // contribute events and root motion only. The check covers an event that rebound to a
    // controller with no states or to none.
    if (state_ >= 0) sampler_.Apply(time_);

    if (!applyRootMotion) return;
    // Comes after Apply, as the receiver expects the pose to be written already. With a receiver
    // present the transform is not moved here.
    if (RootMotionReceiver* receiver = GetGameObject().GetComponent<RootMotionReceiver>()) {
        receiver->OnAnimatorMove(*this);
    } else {
        ApplyBuiltinRootMotion();
    }
}

void Animator::ApplyBuiltinRootMotion() {
    // A still root stays untouched: physics reads any write as a move made by code.
    Transform& t = GetTransform();
    // The delta is already in the parent's space, so it is added without rotating it. The turn
    // below is local and multiplies on the right; normalising keeps rounding from building up over
    // many frames.
    if (deltaPosition_ != glm::vec3(0.0f)) t.SetLocalPosition(t.LocalPosition() + deltaPosition_);
    if (deltaRotation_ != glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
        t.SetLocalRotation(glm::normalize(t.LocalRotation() * deltaRotation_));
}

// Binds on enable so the default pose shows before the first update. If the controller is
// unchanged, enabling again continues from the kept state and time.
void Animator::OnEnable() {
    Ready();
}

void Animator::OnFrame() {
    Update(Time::DeltaTime());
}

}  // namespace em
