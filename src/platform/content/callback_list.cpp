/*
 * Loads, clones and runs the calls that content wires into a callback list. Reading turns each
 * JSON entry into one slot: an asset target or a scene search is bound at once, while a target
 * given by path is bound in a deferred step, when its game object is handed over. In each case the
 * operation is settled first, because its parameter decides how the argument is read. Invoking
 * then walks the slots in order, searching again for found objects that have gone, and cloning
 * copies the slots but drops what those searches had found.
 */
#include "platform/content/callback_list.h"

#include "platform/content/reflection.h"
#include "platform/content/scene_ref.h"
#include "platform/core/log.h"

namespace em {

// The friend that the list's base class names, so the copying and reading functions here can reach
// its private vector without a public way to change it.
struct detail::CallbackAccess {
    static std::vector<PersistentCall>& Calls(CallbackListBase& list) { return list.persistent_; }
    static const std::vector<PersistentCall>& Calls(const CallbackListBase& list) {
        return list.persistent_;
    }
};

// ---------------------------------------------------------------------------------------------
// Invoking
// ---------------------------------------------------------------------------------------------

namespace {

// A found target: the one found before while it lives and is not dying, else a new search.
Object* Refind(Ref<Object>& cached, const SceneLookup& lookup) {
    // The cast needs no check because the caches passed here hold only what a scene search
    // returned, and that is a component. An empty cache stays null and goes straight to the
    // search.
    Object* o = cached.Get();
    if (auto* c = static_cast<Component*>(o); c && !c->IsDestroying()) return o;
    Component* found = lookup.Find();
    cached = found;
    return found;
}

// A component where the operation takes its game object or transform passes those instead.
Object* FitArgument(Object* value, const OperationInfo& op) {
    // Tries the value itself, then its game object, then its transform. If none fits, the value
    // comes back unchanged, so the caller must not take the result as proof of a match. Null and
    // operations without an accepts test pass straight through.
    if (!value || !op.accepts || op.accepts(*value)) return value;
    auto* c = dynamic_cast<Component*>(value);
    if (!c) return value;
    if (op.accepts(c->GetGameObject())) return &c->GetGameObject();
    if (op.accepts(c->GetTransform())) return &c->GetTransform();
    return value;
}

}  // namespace

void CallbackListBase::InvokePersistent(const CallArg* invoked) {
    // By index: an operation may be what triggers a reload of this list's owner.
    for (size_t i = 0; i < persistent_.size(); ++i) {
        PersistentCall& call = persistent_[i];
        // An entry whose target or operation could not be resolved keeps its slot with no
        // operation, and is passed over here.
        if (!call.operation) continue;
        Object* target =
            call.targetLookup ? Refind(call.target, *call.targetLookup) : call.target.Get();
        if (!target) {  // destroyed since it was wired, or nothing to find now
            if (call.targetLookup && !call.warned) {
                call.warned = true;
                Log::Warning("Callback target " + call.targetLookup->Describe() +
                             " not found in the scene: " + call.operation->Signature() +
                             " is skipped");
            }
            continue;
        }
        // The target is there again, so a later loss is worth a new warning.
        call.warned = false;
        if (call.argLookup) {
            // The component found, or the object or transform it is on, as the parameter needs.
            call.arg.object = FitArgument(Refind(call.argFound, *call.argLookup), *call.operation);
        }
        // Only an object argument may need fitting. The fitted object goes into a copy, since the
        // same invoked argument is handed to the remaining calls, and each must start from the
        // original object.
        if (call.passInvokedArg && invoked && invoked->kind == ArgKind::Object) {
            Object* given = invoked->object.Get();
            if (Object* fitted = FitArgument(given, *call.operation); fitted != given) {
                CallArg passed = *invoked;
                passed.object = fitted;
                call.operation->invoke(*target, &passed);
                continue;
            }
        }
        // A pass-through call hands on whatever Invoke was given, and any other call its own
        // stored argument, whose kind is None when the operation takes nothing.
        call.operation->invoke(*target, call.passInvokedArg ? invoked : &call.arg);
    }
}

// ---------------------------------------------------------------------------------------------
// Copying into a clone
// ---------------------------------------------------------------------------------------------

void detail::CopyCallbackList(const CallbackListBase& from, CallbackListBase& to,
                              CloneContext& clone) {
    auto& calls = CallbackAccess::Calls(to);
    // Copies everything first, including operation pointers and plain values. The searches are
    // shared rather than duplicated, which works because they are held as const. The loop then
    // corrects only what is tied to one particular object.
    calls = CallbackAccess::Calls(from);
    for (PersistentCall& call : calls) {
        // A found target or argument is searched for again by the copy itself.
        call.target = call.targetLookup ? nullptr : clone.Remap(call.target.Get());
        if (call.arg.kind == ArgKind::Object)
            call.arg.object = call.argLookup ? nullptr : clone.Remap(call.arg.object.Get());
        // Without this the copy's first invoke would reuse the live component found for the source
        // instead of searching for itself.
        call.argFound = nullptr;
        call.warned = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

namespace {

// What one entry said, kept until its target has been found.
struct WrittenCall {
    std::string entryPath;  // JSON pointer of the entry, for errors at "/call" and "/arg"
    std::string operation;
    // Tells a missing argument, which may mean pass-through, from one written as null.
    bool hasArg = false;
    Json arg;
    // What the owning list passes on Invoke; None for a list without an argument.
    ArgKind invokedArg = ArgKind::None;
};

// Fills an object argument from one of four forms: null, an asset link, a scene search or a path
// reference. An asset is checked against the parameter at once, a path only when its object is
// known, and a search result is fitted at each invoke.
void BindObjectArg(PersistentCall& call, const WrittenCall& written, ReadContext& ctx) {
    const OperationInfo& op = *call.operation;
    const Json& arg = written.arg;
    if (arg.is_null()) return;  // an explicit null passes nullptr
    if (arg.is_object() && arg.contains("asset")) {
        DataAsset* asset = nullptr;
        if (!detail::ReadAssetLink(arg, asset, ctx)) return;
        if (!op.accepts(*asset)) {
            ctx.Error("data asset '" + std::string(asset->Name()) + "' does not fit " +
                      op.Signature());
            return;
        }
        call.arg.object = asset;
        return;
    }
    if (detail::IsSceneLookup(arg)) {
        SceneLookup lookup;
        if (detail::ReadSceneLookup(arg, typeid(Component), lookup, ctx))
            call.argLookup = std::make_shared<const SceneLookup>(std::move(lookup));
        return;
    }
    detail::RefLink ref;
    if (!detail::ReadRefLink(arg, true, ref, ctx)) return;
    // Taking the address of the reference gives the registry's own entry, not a local, so the
    // deferred step can still use it after this function has returned.
    const OperationInfo* opPtr = &op;
    PersistentCall* target = &call;
    // This can itself run inside a deferred step, when the call's target was also given by path;
    // the argument is then queued from there.
    ctx.DeferRef(ref.path, [target, opPtr, ref](GameObject& found, ReadContext& at) {
        Object* picked = nullptr;
        // A component named in the link decides the choice alone. Otherwise the operation's own
        // pick function selects something from the game object, and the accepts test below covers
        // both ways.
        if (ref.component) {
            picked = detail::FindComponentOfType(found, *ref.component);
        } else if (opPtr->pick) {
            picked = opPtr->pick(found);
        }
        if (!picked || !opPtr->accepts(*picked)) {
            at.Error("'" + ref.path + "' has nothing that fits the argument of " +
                     opPtr->Signature());
            return;
        }
        target->arg.object = picked;
    });
}

// Checks "arg" against the operation's parameter, or chooses the pass-through form.
void BindArg(PersistentCall& call, const WrittenCall& written, ReadContext& ctx) {
    const OperationInfo& op = *call.operation;
    if (!written.hasArg) {
        if (op.arg == ArgKind::None) return;
        // The kinds must be equal, with no conversion: a list passing a float feeds a float
        // operation without "arg", but an int operation on the same list is an error.
        if (op.arg == written.invokedArg) {
            call.passInvokedArg = true;
            return;
        }
        // There is no "arg" to point at, so the error is placed on the operation that requires
        // one.
        auto scope = ctx.At(written.entryPath + "/call");
        std::string message =
            op.Signature() + " needs \"arg\": a " + std::string(ArgKindName(op.arg));
        if (written.invokedArg != ArgKind::None)
            message += " (this list passes a " + std::string(ArgKindName(written.invokedArg)) + ")";
        ctx.Error(message);
        return;
    }
    // Uses the stored entry path because this may run from a deferred step, long after the reader
    // has left the entry.
    auto scope = ctx.At(written.entryPath + "/arg");
    const Json& arg = written.arg;
    const std::string forOp = " for " + op.Signature();
    // Set from the parameter rather than from the JSON value, so the kind matches the operation
    // even if the value is then rejected.
    call.arg.kind = op.arg;
    switch (op.arg) {
        case ArgKind::None:
            ctx.Error(op.Signature() + " takes no argument");
            break;
        case ArgKind::Bool:
            if (arg.is_boolean()) {
                call.arg.b = arg.get<bool>();
            } else {
                ctx.Expected("true or false" + forOp, arg);
            }
            break;
        case ArgKind::Int:
            detail::ReadInteger(arg, std::numeric_limits<int64_t>::min(),
                                std::numeric_limits<int64_t>::max(), call.arg.i, ctx);
            break;
        case ArgKind::Float:
            if (arg.is_number()) {
                call.arg.f = arg.get<double>();
            } else {
                ctx.Expected("a number" + forOp, arg);
            }
            break;
        case ArgKind::String:
            if (arg.is_string()) {
                call.arg.s = arg.get<std::string>();
            } else {
                ctx.Expected("a string" + forOp, arg);
            }
            break;
        case ArgKind::Object:
            BindObjectArg(call, written, ctx);
            break;
    }
}

// Without an explicit component, the game object's own operations come first, then those of
// its components in order: the first match is the target.
void ResolveOperation(PersistentCall& call, const WrittenCall& written, const detail::RefLink& ref,
                      GameObject& found, ReadContext& ctx) {
    const TypeRegistry& registry = TypeRegistry::Instance();
    Object* target = nullptr;
    const OperationInfo* op = nullptr;
    std::string available;
    // An explicit component narrows the search to that one: the game object and its other
    // components are not tried, even if they have the operation.
    if (ref.component) {
        Component* c = detail::FindComponentOfType(found, *ref.component);
        if (!c) {
            ctx.Error("'" + ref.path + "' has no " + ref.component->name + " component");
            return;
        }
        const TypeInfo* info = TypeOf(*c);
        op = info->FindOperation(written.operation);
        target = c;
        available = info->name + ": " + info->OperationNames();
    } else {
        const TypeInfo* objectInfo = registry.Find<GameObject>();
        op = objectInfo->FindOperation(written.operation);
        target = &found;
        available = "GameObject: " + objectInfo->OperationNames();
        // The loop ends as soon as an operation is found, so target and op come from the same
        // object. Until then the names seen are collected for the error message below.
        for (size_t i = 0; !op && i < found.Components().size(); ++i) {
            Component* c = found.Components()[i].get();
            const TypeInfo* info = TypeOf(*c);
            if (!info) continue;
            op = info->FindOperation(written.operation);
            target = c;
            available += "; " + info->name + ": " + info->OperationNames();
        }
    }
    if (!op) {
        auto scope = ctx.At(written.entryPath + "/call");
        ctx.Error("unknown operation '" + written.operation + "' on '" + ref.path + "' (" +
                  available + ")");
        return;
    }
    // Target and operation are stored together, and before the argument is bound, because BindArg
    // reads the parameter kind from the stored operation.
    call.target = target;
    call.operation = op;
    BindArg(call, written, ctx);
}

// Checks the keys first, then tells the target forms apart in order: asset, scene search, path
// reference. The slot must keep its address until deferred steps have run.
void ReadCall(const Json& entry, PersistentCall& call, ArgKind invokedArg, ReadContext& ctx) {
    if (!entry.is_object()) {
        ctx.Expected("a call {\"target\": {\"ref\": ...}, \"call\": \"Operation\"}", entry);
        return;
    }
    WrittenCall written;
    written.entryPath = ctx.Path();
    written.invokedArg = invokedArg;
    // Key and operation name errors are gathered rather than ending the read, so one pass reports
    // them all before the target is looked at.
    bool ok = true;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it.key() != "target" && it.key() != "call" && it.key() != "arg") {
            auto scope = ctx.Enter(it.key());
            ctx.Error("unknown key '" + it.key() + "' in a call (keys: target, call, arg)");
            ok = false;
        }
    }
    if (!entry.contains("call") || !entry["call"].is_string()) {
        auto scope = ctx.Enter("call");
        ctx.Expected("the operation name", entry.contains("call") ? entry["call"] : Json());
        ok = false;
    } else {
        written.operation = entry["call"].get<std::string>();
    }
    if (entry.contains("arg")) {
        written.hasArg = true;
        written.arg = entry["arg"];
    }
    // A missing target is treated like an explicit null and is left to the reference branch at the
    // end.
    const Json target = entry.contains("target") ? entry["target"] : Json();
    // From here on errors belong to "/target". Those about the operation step out with an absolute
    // path, such as "/onClick/0/call" for an entry at "/onClick/0".
    auto scope = ctx.Enter("target");
    if (!ok) return;

    if (target.is_object() && target.contains("asset")) {
        DataAsset* asset = nullptr;
        if (!detail::ReadAssetLink(target, asset, ctx)) return;
        const TypeInfo* info = TypeOf(*asset);
        call.operation = info ? info->FindOperation(written.operation) : nullptr;
        if (!call.operation) {
            auto at = ctx.At(written.entryPath + "/call");
            ctx.Error("unknown operation '" + written.operation + "' on data asset '" +
                      std::string(asset->Name()) + "' (" +
                      (info ? info->OperationNames() : std::string("none")) + ")");
            return;
        }
        call.target = asset;
        BindArg(call, written, ctx);
        return;
    }
    if (detail::IsSceneLookup(target)) {
        SceneLookup lookup;
        // Receives the component type that the search names. The operation is looked up on that
        // type now, so a wrong name is reported at load although the component itself is searched
        // for at invoke.
        const TypeInfo* info = nullptr;
        if (!detail::ReadSceneLookup(target, typeid(Component), lookup, ctx, &info)) return;
        call.operation = info->FindOperation(written.operation);
        if (!call.operation) {
            auto at = ctx.At(written.entryPath + "/call");
            ctx.Error("unknown operation '" + written.operation + "' on " + info->name + " (" +
                      info->OperationNames() + ")");
            return;
        }
        // The target stays empty, which makes the first invoke run the search.
        call.targetLookup = std::make_shared<const SceneLookup>(std::move(lookup));
        BindArg(call, written, ctx);
        return;
    }
    detail::RefLink ref;
    if (!detail::ReadRefLink(target, true, ref, ctx)) return;
    if (ref.isNull) {
        ctx.Error("a call needs a target {\"ref\": \"path\"} or {\"asset\": \"Name\"}");
        return;
    }
    PersistentCall* slot = &call;
    // The written entry and the link are captured by value, since both are locals that end with
    // this function; only the slot is held by address.
    ctx.DeferRef(ref.path, [slot, written, ref](GameObject& found, ReadContext& at) {
        ResolveOperation(*slot, written, ref, found, at);
    });
}

}  // namespace

void detail::ReadCallbackList(const Json& json, CallbackListBase& list, ArgKind invokedArg,
                              ReadContext& ctx) {
    // Anything but an array is reported and leaves the list's present calls in place.
    if (!json.is_array()) {
        ctx.Expected("an array of calls", json);
        return;
    }
    auto& calls = CallbackAccess::Calls(list);
    // Clearing before the resize makes every slot a fresh default, so no target, argument or
    // warning state survives from an earlier read.
    calls.clear();
    // Sized first: each call's deferred target keeps the address of its slot.
    calls.resize(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
        auto scope = ctx.Enter(i);
        ReadCall(json[i], calls[i], invokedArg, ctx);
    }
}

}  // namespace em
