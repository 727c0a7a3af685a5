// The content side of animation: reflection tables, and the checks that can only run once a
// whole controller, or the object an animation plays on, has been read.

#include "platform/anim/animation_types.h"

#include <fmt/format.h>
#include <functional>

#include "platform/anim/animation_codecs.h"
#include "platform/anim/animator.h"
#include "platform/anim/clip_player.h"
#include "platform/content/reflection.h"

namespace em {

namespace {

// Runs `after` once the field registered last has been read; `clean` is false when reading it
// recorded errors (checks that would only repeat them are then skipped).
template <class T>
void ThenCheck(TypeBuilder<T>& t, std::function<void(T&, ReadContext&, bool clean)> after) {
    // Wraps the reader of the last field in the list, so it must be called right after the Field
    // call it belongs to. With chained Field calls it would attach to the last one in the chain.
    FieldInfo& field = t.Info().fields.back();
    // The old reader is copied into the new one, which runs it first and then the check. Comparing
    // error counts before and after tells whether this field alone read without errors, whatever
    // went wrong earlier in the file.
    field.read = [read = field.read, after](void* object, const Json& json, ReadContext& ctx) {
        const size_t errors = ctx.ErrorCount();
        read(object, json, ctx);
        after(*static_cast<T*>(object), ctx, ctx.ErrorCount() == errors);
    };
}

// The object a component sits on is only complete once its whole file is built: a deferred
// reference to the file's root ("." always resolves) is the moment to look at it.
void CheckOnceBuilt(ReadContext& ctx, std::function<void(std::vector<std::string>&)> check) {
    ctx.DeferRef(".", [check = std::move(check)](GameObject&, ReadContext& at) {
        // The check only gathers text, so it needs no ReadContext of its own. The messages are
        // recorded through the context passed in when the reference resolves, not the one that was
        // current while the field was read.
        std::vector<std::string> problems;
        check(problems);
        for (std::string& p : problems)
            at.Error(std::move(p));
    });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Clips
// ---------------------------------------------------------------------------------------------

void AnimationClip::Reflect(TypeBuilder<AnimationClip>& t) {
    t.Field("length", &AnimationClip::length);
    // Attached to "length" alone, since the other fields are registered afterwards. A length that
    // failed to read is not judged a second time.
    ThenCheck<AnimationClip>(t, [](AnimationClip& clip, ReadContext& ctx, bool clean) {
        if (clean && clip.length < 0.0f)
            ctx.Error("length must be 0 (up to the last key) or more seconds");
    });
    t.Field("loop", &AnimationClip::loop).Field("curves", &AnimationClip::curves);
    t.Field("events", &AnimationClip::events);
    // Events may be listed in any order in the content. They are sorted even after a read error,
    // so whatever was read ends up in order.
    ThenCheck<AnimationClip>(t, [](AnimationClip& clip, ReadContext&, bool) { clip.SortEvents(); });
}

// A name and a clip link. ClipPlayer identifies the entry by Key(), which its check below tests
// for being empty or repeated.
void NamedClip::Reflect(TypeBuilder<NamedClip>& t) {
    t.Field("name", &NamedClip::name).Field("clip", &NamedClip::clip);
}

void ClipPlayer::Reflect(TypeBuilder<ClipPlayer>& t) {
    t.Field("clips", &ClipPlayer::clips);
    // Only a list that read without errors gets the deferred check, since entries that failed to
    // read would raise follow-on problems.
    ThenCheck<ClipPlayer>(t, [](ClipPlayer& player, ReadContext& ctx, bool clean) {
        if (!clean) return;
        // The deferred check keeps this raw pointer, so the player must stay at the same address
        // until the file is built.
        ClipPlayer* self = &player;
        CheckOnceBuilt(ctx, [self](std::vector<std::string>& problems) {
            for (size_t i = 0; i < self->clips.size(); ++i) {
                const NamedClip& entry = self->clips[i];
                const std::string label = fmt::format("clip '{}'", entry.Key());
                // Reported by index because the label would only say "clip ''". The entry is still
                // checked further, so its binding problems show up in the same load.
                if (entry.Key().empty())
                    problems.push_back(fmt::format("clips/{}: an inline clip needs a name", i));
                // Without a clip there are no bindings to check, and the duplicate test is skipped
                // as well.
                if (!entry.clip) {
                    problems.push_back(label + " has no clip");
                    continue;
                }
                // Each entry is compared only with those before it, so a pair is reported once, at
                // the later entry. Three entries with one key give three messages: one for the
                // second and two for the third.
                for (size_t j = 0; j < i; ++j)
                    if (self->clips[j].Key() == entry.Key())
                        problems.push_back(label + " is in the list twice");
                // Bindings are checked against the player's own object, which is why this waits
                // until the whole file has been built.
                CheckClipBindings(*entry.clip, self->GetGameObject(), label, problems);
            }
            // An empty defaultClip is accepted as it is. Because the check is deferred,
            // defaultClip has been read by now even though its field is registered after "clips".
            if (!self->defaultClip.empty() &&
                std::none_of(self->clips.begin(), self->clips.end(),
                             [self](const NamedClip& c) { return c.Key() == self->defaultClip; }))
                problems.push_back("defaultClip '" + self->defaultClip + "' is not in the list");
        });
    });
    // These come after ThenCheck on purpose: chained directly to "clips", they would have moved
    // the check to the last of them.
    t.Field("defaultClip", &ClipPlayer::defaultClip)
        .Field("playAutomatically", &ClipPlayer::playAutomatically)
        .Field("speed", &ClipPlayer::speed)
        .Operation("Play", &ClipPlayer::Play)
        .Operation("PlayDefault", &ClipPlayer::PlayDefault)
        .Operation("Stop", &ClipPlayer::Stop);
}

// ---------------------------------------------------------------------------------------------
// Controllers
// ---------------------------------------------------------------------------------------------

void AnimatorCondition::Reflect(TypeBuilder<AnimatorCondition>& t) {
    // The parameter is given by name and resolved when the controller links. The threshold matters
    // only to the four comparing modes; If and IfNot look at the bool value alone.
    t.Field("parameter", &AnimatorCondition::parameter)
        .Field("mode", &AnimatorCondition::mode)
        .Field("threshold", &AnimatorCondition::threshold);
}

// Left out or null, "loop" stays without a value and the state follows its clip's own loop
// setting. That reading comes from the std::optional codec in animation_codecs.h, so the include
// is needed here.
void AnimatorState::Reflect(TypeBuilder<AnimatorState>& t) {
    t.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed)
        .Field("loop", &AnimatorState::loop);
}

// "from" and "to" hold state names as written in the content. Linking turns them into the state
// indexes that the Animator compares while running.
void AnimatorTransition::Reflect(TypeBuilder<AnimatorTransition>& t) {
    t.Field("from", &AnimatorTransition::from)
        .Field("to", &AnimatorTransition::to)
        .Field("conditions", &AnimatorTransition::conditions)
        .Field("hasExitTime", &AnimatorTransition::hasExitTime)
        .Field("exitTime", &AnimatorTransition::exitTime)
        .Field("duration", &AnimatorTransition::duration)
        .Field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
}

// Names in one list point into another (transitions name states and parameters), and the
// fields may come in any order. After each list is read the controller links what it has; a
// problem is reported when the last of the lists it involves has been read, so each is
// reported once, at the JSON path of the offending value.
void AnimatorController::Reflect(TypeBuilder<AnimatorController>& t) {
    // Makes the check for one list, given that list's bit. The four checks differ only in this bit
    // and share listsRead_ on the controller.
    auto linkAfter = [](uint8_t list) {
        return [list](AnimatorController& c, ReadContext& ctx, bool clean) {
            // The bit is set even if the list had errors, so that lists read later do not keep
            // waiting for it. The list itself then skips linking below.
            c.listsRead_ |= list;
            if (!clean) return;
            // Strips the last path segment, the field's own name, because a problem may lie in
            // another list: "x/states" becomes "x", and the problem's own location is appended to
            // that.
            const std::string& path = ctx.Path();
            const std::string file = path.substr(0, path.rfind('/'));
            for (const Problem& p : c.Link()) {
                // Skips problems that don't involve this list, which belong to another check, and
                // those that still wait for an unread list. With transitions read before states, a
                // transition to an unknown state is passed over after the transitions and reported
                // after the states.
                if (!(p.lists & list) || (p.lists & ~c.listsRead_) != 0) continue;
                auto scope = ctx.At(file + p.at);
                ctx.Error(p.message);
            }
        };
    };
    // Each ThenCheck sits directly behind its field, so the bit passed to linkAfter must match the
    // field registered just above it.
    t.Field("parameters", &AnimatorController::parameters);
    ThenCheck<AnimatorController>(t, linkAfter(kParameterList));
    t.Field("states", &AnimatorController::states);
    ThenCheck<AnimatorController>(t, linkAfter(kStateList));
    t.Field("transitions", &AnimatorController::transitions);
    ThenCheck<AnimatorController>(t, linkAfter(kTransitionList));
    t.Field("defaultState", &AnimatorController::defaultState);
    ThenCheck<AnimatorController>(t, linkAfter(kDefaultStateField));
}

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller);
    ThenCheck<Animator>(t, [](Animator& animator, ReadContext& ctx, bool clean) {
        // An Animator without a controller is valid content and needs no check.
        if (!clean || !animator.controller) return;
        Animator* self = &animator;
        CheckOnceBuilt(ctx, [self](std::vector<std::string>& problems) {
            // The controller is fetched again through the component, since the check runs later
            // than the read and the field may have changed by then.
            const AnimatorController* c = self->controller;
            if (!c) return;
            // Clips already checked, by address. A clip used by several states is checked once,
            // and its problems are reported under the first state that uses it.
            std::vector<const AnimationClip*> seen;
            for (const AnimatorState& s : c->states) {
                // States without a clip are allowed and have no bindings to check.
                if (!s.clip || std::find(seen.begin(), seen.end(), s.clip.Get()) != seen.end())
                    continue;
                seen.push_back(s.clip.Get());
                CheckClipBindings(
                    *s.clip, self->GetGameObject(),
                    fmt::format("controller '{}', {} of state '{}'", c->Name(),
                                s.clip.IsInline() ? std::string("the inline clip")
                                                  : fmt::format("clip '{}'", s.clip->Name()),
                                s.name),
                    problems);
            }
        });
    });
    using ByName = void (Animator::*)(std::string_view);
    // SetTrigger, ResetTrigger and Play are overloaded on a hash and on a name. The ByName casts
    // pick the name versions, since a plain member pointer would be ambiguous.
    t.Field("speed", &Animator::speed)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Operation("SetTrigger", static_cast<ByName>(&Animator::SetTrigger))
        .Operation("ResetTrigger", static_cast<ByName>(&Animator::ResetTrigger))
        .Operation("Play", static_cast<ByName>(&Animator::Play))
        .Operation("Rebind", &Animator::Rebind);
}

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

void RegisterAnimationTypes() {
    // The strings are the spellings content uses for "kind", and the parameter codec reads them
    // through this table.
    RegisterEnum<AnimatorParameterKind>("AnimatorParameterKind",
                                        {{"Trigger", AnimatorParameterKind::Trigger},
                                         {"Bool", AnimatorParameterKind::Bool},
                                         {"Int", AnimatorParameterKind::Int},
                                         {"Float", AnimatorParameterKind::Float}});
    RegisterEnum<AnimatorConditionMode>("AnimatorConditionMode",
                                        {{"If", AnimatorConditionMode::If},
                                         {"IfNot", AnimatorConditionMode::IfNot},
                                         {"Greater", AnimatorConditionMode::Greater},
                                         {"Less", AnimatorConditionMode::Less},
                                         {"Equals", AnimatorConditionMode::Equals},
                                         {"NotEqual", AnimatorConditionMode::NotEqual}});
    // Registered as an asset so that clips can be linked by name. The ClipRef codec also looks
    // this entry up to read inline clips.
    RegisterAsset<AnimationClip>("AnimationClip");
    RegisterStruct<NamedClip>("NamedClip");
    RegisterStruct<AnimatorCondition>("AnimatorCondition");
    RegisterStruct<AnimatorState>("AnimatorState");
    RegisterStruct<AnimatorTransition>("AnimatorTransition");
    RegisterAsset<AnimatorController>("AnimatorController");
    // Components go on game objects, and their Operation entries register methods by name beside
    // the fields.
    RegisterComponent<Animator>("Animator");
    RegisterComponent<ClipPlayer>("ClipPlayer");
}

}  // namespace em
