/*
 * Turns JSON content into animation values: clip curves, animation events, clip links and animator
 * parameters. A reader that gets the wrong JSON shape records an error in the ReadContext and
 * returns, while smaller mistakes inside an object are recorded and reading goes on, so one load
 * can report several. Scopes opened with ctx.Enter put the member's name on the path of errors
 * raised while they live. A clip link can lead back into the reflected fields of AnimationClip,
 * which is how an inline clip gets its curves and events read.
 */
#include "platform/anim/animation_codecs.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <memory>

#include "platform/content/reflection.h"

namespace em {

namespace {

// Returns true when the caller may go on: the string was read, or it was optional and left out, in
// which case `out` keeps its old value. Errors are already recorded when it returns false, so
// callers add no second one.
bool ReadStringMember(const Json& json, std::string_view key, bool required, std::string& out,
                      ReadContext& ctx) {
    const auto it = json.find(key);
    if (it == json.end()) {
        if (required) ctx.Error("missing \"" + std::string(key) + "\"");
        return !required;
    }
    // Entered only once the member is known to exist, so a missing member is reported at the
    // enclosing object's path and a wrong type at the member's own.
    auto scope = ctx.Enter(key);
    if (!it->is_string()) {
        ctx.Expected("a string", *it);
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Clip curves
// ---------------------------------------------------------------------------------------------

void Codec<ClipCurve>::Read(const Json& json, ClipCurve& out, ReadContext& ctx) {
    if (!json.is_object()) {
        ctx.Expected(
            "a curve {\"path\": \"Child\", \"property\": \"localPosition.x\", "
            "\"keys\": [[time, value], ...]}",
            json);
        return;
    }
    detail::OnlyKeys(json, {"path", "property", "keys"}, "a curve", ctx);
    // The result is ignored because a bad path has already been reported and the other members can
    // still be checked.
    ReadStringMember(json, "path", false, out.path, ctx);
    std::string property;
    // SetProperty runs only on a string that was really read, so a missing property is not
    // reported again as an unknown one.
    if (ReadStringMember(json, "property", true, property, ctx) && !out.SetProperty(property)) {
        auto scope = ctx.Enter("property");
        ctx.Error("unknown property '" + property + "' (" + std::string(ClipPropertyHelp()) + ")");
    }
    const auto keys = json.find("keys");
    if (keys == json.end()) {
        ctx.Error("missing \"keys\"");
        return;
    }
    auto scope = ctx.Enter("keys");
    Codec<AnimationCurve>::Read(*keys, out.curve, ctx);
}

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

void Codec<AnimationEvent>::Read(const Json& json, AnimationEvent& out, ReadContext& ctx) {
    if (!json.is_object()) {
        ctx.Expected("an event {\"time\": 0.5, \"function\": \"Name\", \"arg\": value}", json);
        return;
    }
    detail::OnlyKeys(json, {"time", "function", "arg"}, "an event", ctx);
    float time = 0.0f;
    // The range check depends on a successful read, which keeps a missing or non-numeric time from
    // producing two errors.
    if (detail::ReadNumberMember(json, "time", true, time, ctx) && time < 0.0f) {
        auto scope = ctx.Enter("time");
        ctx.Error("an event's time must be 0 or more seconds");
    }
    std::string function;
    if (ReadStringMember(json, "function", true, function, ctx) && function.empty()) {
        auto scope = ctx.Enter("function");
        ctx.Error("an event needs the name of the operation it calls");
    }
    // The event is built even after errors above. The argument branches below then reuse its time
    // and function.
    out = AnimationEvent::Make(time, std::move(function));
    const auto arg = json.find("arg");
    if (arg == json.end() || arg->is_null()) return;
    auto scope = ctx.Enter("arg");
    // The bool is written into the argument by hand and mirrored as a number: true gives b = true,
    // i = 1 and f = 1, while false gives 0 in both.
    if (arg->is_boolean()) {
        out.arg.kind = ArgKind::Bool;
        out.arg.b = arg->get<bool>();
        out.arg.i = out.arg.b ? 1 : 0;
        out.arg.f = out.arg.i;
    } else if (arg->is_number_integer()) {
        // Integers must be tested before is_number, which is also true for them. So 2 becomes an
        // int argument and 2.0 a float one.
        out = AnimationEvent::Make(out.time, std::move(out.function), arg->get<int>());
    } else if (arg->is_number()) {
        out = AnimationEvent::Make(out.time, std::move(out.function), arg->get<float>());
    } else if (arg->is_string()) {
        out = AnimationEvent::Make(out.time, std::move(out.function), arg->get<std::string>());
    } else {
        ctx.Expected("a bool, a number or a string", *arg);
    }
}

// ---------------------------------------------------------------------------------------------
// Clip links
// ---------------------------------------------------------------------------------------------

void Codec<ClipRef>::Read(const Json& json, ClipRef& out, ReadContext& ctx) {
    // An explicit null clears the link, replacing whatever clip the field held before.
    if (json.is_null()) {
        out = ClipRef();
        return;
    }
    if (!json.is_object()) {
        ctx.Expected(
            "a clip: {\"asset\": \"Name\"} or an inline clip {\"length\": ..., "
            "\"curves\": [...]}",
            json);
        return;
    }
    // The presence of "asset" decides the form: with it the object is a link to a named clip,
    // without it the whole object is read as an inline clip.
    if (json.contains("asset")) {
        DataAsset* asset = nullptr;
        if (!detail::ReadAssetLink(json, asset, ctx)) return;
        const auto* clip = dynamic_cast<const AnimationClip*>(asset);
        // The cast gives null both for a null asset and for an asset of another type, and only the
        // second is an error.
        if (asset && !clip) {
            detail::WrongAssetType(ctx, *asset, typeid(AnimationClip));
            return;
        }
        out = ClipRef(clip);
        return;
    }
    // Inline clips are read through the field table of AnimationClip, so RegisterAnimationTypes
    // has to run before any content that holds one.
    const TypeInfo* type = TypeRegistry::Instance().Find<AnimationClip>();
    if (!type) {
        ctx.Error("AnimationClip is not registered (RegisterAnimationTypes)");
        return;
    }
    // The clip is filled while still mutable and then handed over as a shared pointer to const, so
    // holders of the link share one clip and cannot change it through the link.
    auto clip = std::make_shared<AnimationClip>();
    detail::ReadFields(*type, clip.get(), json, ctx, {});
    out = ClipRef(std::shared_ptr<const AnimationClip>(std::move(clip)));
}

// ---------------------------------------------------------------------------------------------
// Animator parameters
// ---------------------------------------------------------------------------------------------

void Codec<AnimatorParameter>::Read(const Json& json, AnimatorParameter& out, ReadContext& ctx) {
    if (!json.is_object()) {
        ctx.Expected("a parameter {\"name\": \"Run\", \"kind\": \"Bool\", \"default\": false}",
                     json);
        return;
    }
    detail::OnlyKeys(json, {"name", "kind", "default"}, "a parameter", ctx);
    // Reading goes into a fresh parameter that replaces `out` at the end, so members left out get
    // their defaults and not values from an earlier read.
    AnimatorParameter p;
    ReadStringMember(json, "name", true, p.name, ctx);
    const auto kind = json.find("kind");
    if (kind == json.end()) {
        ctx.Error("missing \"kind\" (Trigger, Bool, Int or Float)");
    } else {
        // The kind is read before the default, whatever their order in the JSON, because it
        // decides which type the default must have.
        auto scope = ctx.Enter("kind");
        Codec<AnimatorParameterKind>::Read(*kind, p.kind, ctx);
    }
    const auto value = json.find("default");
    if (value != json.end()) {
        auto scope = ctx.Enter("default");
        // Only the field that matches the kind is filled: with kind Float, a default of 1.5 goes
        // to defaultFloat, and defaultBool and defaultInt stay as they were.
        switch (p.kind) {
            case AnimatorParameterKind::Trigger:
                ctx.Error("a trigger has no default: it starts unset");
                break;
            case AnimatorParameterKind::Bool:
                Codec<bool>::Read(*value, p.defaultBool, ctx);
                break;
            case AnimatorParameterKind::Int:
                Codec<int>::Read(*value, p.defaultInt, ctx);
                break;
            case AnimatorParameterKind::Float:
                Codec<float>::Read(*value, p.defaultFloat, ctx);
                break;
        }
    }
    out = std::move(p);
}

}  // namespace em
