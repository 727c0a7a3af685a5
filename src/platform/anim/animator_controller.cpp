/*
 * Resolves the names in a controller's lists into indices and collects a message for whatever does
 * not fit. Link() hashes the parameter and state names first, since StateIndex() and
 * ParameterIndex() search those hashes when it resolves the default state, the transitions' ends
 * and their conditions. A transition with a problem is reported and left out while the rest keep
 * their list order, and OnAssetEnable() logs what Link() returns.
 */
#include "platform/anim/animator_controller.h"

#include <fmt/format.h>

#include "platform/core/log.h"

namespace em {

namespace {

std::string_view KindName(AnimatorParameterKind kind) {
    switch (kind) {
        case AnimatorParameterKind::Trigger:
            return "Trigger";
        case AnimatorParameterKind::Bool:
            return "Bool";
        case AnimatorParameterKind::Int:
            return "Int";
        case AnimatorParameterKind::Float:
            return "Float";
    }
    return "?";
}

std::string_view ModeName(AnimatorConditionMode mode) {
    switch (mode) {
        case AnimatorConditionMode::If:
            return "If";
        case AnimatorConditionMode::IfNot:
            return "IfNot";
        case AnimatorConditionMode::Greater:
            return "Greater";
        case AnimatorConditionMode::Less:
            return "Less";
        case AnimatorConditionMode::Equals:
            return "Equals";
        case AnimatorConditionMode::NotEqual:
            return "NotEqual";
    }
    return "?";
}

// Both flags must agree: If and IfNot go with Bool or Trigger, the comparisons with Int or Float.
// Greater on a Bool gives false == true, so it is refused; Less on a Float gives false == false,
// so it fits.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterKind kind) {
    const bool truth = mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
    const bool flag = kind == AnimatorParameterKind::Bool || kind == AnimatorParameterKind::Trigger;
    return truth == flag;
}

template <class T>
std::string Names(const std::vector<T>& items) {
    if (items.empty()) return "none";
    std::string out;
    for (const T& item : items) {
        if (!out.empty()) out += ", ";
        out += item.name;
    }
    return out;
}

// Index of the first earlier entry with the same hash as entry `i`, or -1.
int EarlierWithHash(const std::vector<int>& hashes, size_t i) {
    // Stopping before `i` blames the later entry of a pair and names the earliest: hashes 5, 7, 5
    // give -1, -1, 0.
    for (size_t j = 0; j < i; ++j)
        if (hashes[j] == hashes[i]) return static_cast<int>(j);
    return -1;
}

}  // namespace

std::vector<AnimatorController::Problem> AnimatorController::Link() {
    std::vector<Problem> problems;
    auto problem = [&](std::string at, std::string message, uint8_t lists) {
        problems.push_back({std::move(at), std::move(message), lists});
    };
    // Set even when problems follow, so IsLinked() tells that Link() ran, not that the controller
    // fits.
    linked_ = true;
    // Every run rebuilds from nothing; entries left from an earlier run would shift the new ones
    // off their list positions.
    stateHashes_.clear();
    parameterHashes_.clear();
    linkedTransitions_.clear();
    linkedConditions_.clear();
    defaultIndex_ = -1;

    for (size_t i = 0; i < parameters.size(); ++i) {
        // Pushed for an empty or repeated name too, so a position in the hash array is also the
        // position in `parameters`.
        parameterHashes_.push_back(AnimatorHash(parameters[i].name));
        const std::string at = fmt::format("/parameters/{}/name", i);
        if (parameters[i].name.empty()) problem(at, "a parameter needs a name", kParameterList);
        // Lookups go by hash alone, so two different names that collide are as ambiguous as a
        // repeated one; comparing the names only picks the message.
        if (const int j = EarlierWithHash(parameterHashes_, i); j >= 0)
            problem(at,
                    parameters[j].name == parameters[i].name
                        ? fmt::format("parameter '{}' is defined twice", parameters[i].name)
                        : fmt::format("parameters '{}' and '{}' have the same hash",
                                      parameters[j].name, parameters[i].name),
                    kParameterList);
    }
    for (size_t i = 0; i < states.size(); ++i) {
        stateHashes_.push_back(AnimatorHash(states[i].name));
        const std::string at = fmt::format("/states/{}/name", i);
        if (states[i].name.empty()) problem(at, "a state needs a name", kStateList);
        // A transition's `from` is compared with this name before any lookup, so a state called
        // that could not be named as a source.
        if (states[i].name == kAnyState)
            problem(at, fmt::format("'{}' is reserved for transitions from any state", kAnyState),
                    kStateList);
        if (const int j = EarlierWithHash(stateHashes_, i); j >= 0)
            problem(at,
                    states[j].name == states[i].name
                        ? fmt::format("state '{}' is defined twice", states[i].name)
                        : fmt::format("states '{}' and '{}' have the same hash", states[j].name,
                                      states[i].name),
                    kStateList);
    }

    if (states.empty()) {
        problem("/states", "a controller needs at least one state", kStateList);
    } else {
        defaultIndex_ = defaultState.empty() ? 0 : StateIndex(AnimatorHash(defaultState));
        if (defaultIndex_ < 0) {
            problem("/defaultState",
                    fmt::format("unknown state '{}' (states: {})", defaultState, Names(states)),
                    kDefaultStateField | kStateList);
            // With at least one state the default index stays valid, even after a bad name; -1 is
            // left for an empty list.
            defaultIndex_ = 0;
        }
    }

    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        const std::string base = fmt::format("/transitions/{}", i);
        // Cleared by a failed check while later checks still run, so one call can report several
        // problems of the same transition.
        bool usable = true;
        int from = -1;
        if (t.from != kAnyState) {
            from = StateIndex(AnimatorHash(t.from));
            if (from < 0) {
                problem(base + "/from",
                        fmt::format("unknown state '{}' (states: {}, or '{}')", t.from,
                                    Names(states), kAnyState),
                        kTransitionList | kStateList);
                // -1 in `from` means any state, so keeping a transition whose source was not found
                // would let it fire from everywhere.
                usable = false;
            }
        }
        int to = -1;
        if (t.to == kAnyState) {
            problem(base + "/to", fmt::format("a transition cannot lead to '{}'", kAnyState),
                    kTransitionList);
            usable = false;
        } else {
            to = StateIndex(AnimatorHash(t.to));
            if (to < 0) {
                problem(base + "/to",
                        fmt::format("unknown state '{}' (states: {})", t.to, Names(states)),
                        kTransitionList | kStateList);
                usable = false;
            }
        }
        if (t.conditions.empty() && !t.hasExitTime) {
            // It would fire on every frame.
            problem(base, "a transition needs a condition or \"hasExitTime\": true",
                    kTransitionList);
            usable = false;
        }
        // Written as a negated >= so that NaN, which fails every ordered comparison, is refused
        // along with negative values.
        if (t.hasExitTime && !(t.exitTime >= 0.0f)) {
            problem(base + "/exitTime", "exitTime must be 0 or more", kTransitionList);
            usable = false;
        }
        const size_t firstCondition = linkedConditions_.size();
        for (size_t j = 0; j < t.conditions.size(); ++j) {
            const AnimatorCondition& c = t.conditions[j];
            const std::string at = fmt::format("{}/conditions/{}", base, j);
            const int p = ParameterIndex(AnimatorHash(c.parameter));
            if (p < 0) {
                problem(at + "/parameter",
                        fmt::format("unknown parameter '{}' (parameters: {})", c.parameter,
                                    Names(parameters)),
                        kTransitionList | kParameterList);
                usable = false;
                continue;
            }
            const AnimatorParameterKind kind = parameters[static_cast<size_t>(p)].kind;
            if (!ModeFits(c.mode, kind)) {
                problem(at + "/mode",
                        fmt::format("{} does not apply to {} parameter '{}' ({})", ModeName(c.mode),
                                    KindName(kind), c.parameter,
                                    kind == AnimatorParameterKind::Bool ||
                                            kind == AnimatorParameterKind::Trigger
                                        ? "use If or IfNot"
                                        : "use Greater, Less, Equals or NotEqual"),
                        kTransitionList | kParameterList);
                usable = false;
                continue;
            }
            linkedConditions_.push_back({p, c.mode, c.threshold});
        }
        if (!usable) {
            // Drops the conditions already appended for this transition; they would otherwise stay
            // in the shared array with no transition owning them.
            linkedConditions_.resize(firstCondition);
            continue;
        }
        // Conditions of all transitions share one array: if 3 are stored and this transition adds
        // 2, it gets first 3 and count 2. `&t` points into `transitions`, so Link() must run again
        // after that vector is changed.
        linkedTransitions_.push_back(
            {from, to, static_cast<uint32_t>(firstCondition),
             static_cast<uint32_t>(linkedConditions_.size() - firstCondition), &t});
    }
    return problems;
}

void AnimatorController::OnAssetEnable() {
    for (const Problem& p : Link())
        Log::Error(fmt::format("animator controller '{}': {}: {}", Name(), p.at, p.message), this);
}

// Linear search returning the first match, so a repeated name resolves to its earliest state. It
// sees the hashes of the last Link(), and finds nothing before one has run.
int AnimatorController::StateIndex(int nameHash) const {
    for (size_t i = 0; i < stateHashes_.size(); ++i)
        if (stateHashes_[i] == nameHash) return static_cast<int>(i);
    return -1;
}

int AnimatorController::ParameterIndex(int nameHash) const {
    for (size_t i = 0; i < parameterHashes_.size(); ++i)
        if (parameterHashes_[i] == nameHash) return static_cast<int>(i);
    return -1;
}

}  // namespace em
