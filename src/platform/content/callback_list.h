#pragma once
// Callback lists: the editor-wired events of components ("onTriggered", "onClick").
//
// A list holds two kinds of subscriber. Persistent calls come from content: a target object, an
// operation registered on it, and either a fixed argument or "pass the invoked argument on".
// Run-time listeners are added by code. Invoke calls the persistent calls in list order, then
// the listeners in the order they were added; a persistent call whose target has been destroyed
// is skipped. Listeners may add or remove listeners (of this list too) while it is invoked:
// a listener added during an invoke is first called by the next one.
//
//   CallbackList<float> onProgress;               // a field, reflected with .Field(...)
//   ListenerId id = onProgress.AddListener([](float p) { ... });
//   onProgress.Invoke(0.5f);
//   onProgress.RemoveListener(id);

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace em {

struct OperationInfo;
struct SceneLookup;

// ---------------------------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------------------------

/// Kind of the single parameter an operation takes, and of the value a persistent call passes.
enum class ArgKind : uint8_t { None, Bool, Int, Float, String, Object };

/// "none", "bool", "int", "float", "string", "object": for error messages.
std::string_view ArgKindName(ArgKind kind);

/// One argument value of a persistent call; only the member matching `kind` is meaningful.
struct CallArg {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int64_t i = 0;
    double f = 0.0;
    std::string s;
    Ref<Object> object;  // checked: reads as nullptr once the object is destroyed
};

namespace detail {

/// How a C++ parameter type maps to an ArgKind; specialised for the supported types only.
template <class A>
struct ArgTraits {
    static constexpr bool kSupported = false;
};

template <>
struct ArgTraits<bool> {
    static constexpr bool kSupported = true;
    static constexpr ArgKind kKind = ArgKind::Bool;
    static bool From(const CallArg* a) { return a && a->b; }
    static void To(bool v, CallArg& a) { a.b = v; }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct ArgTraits<I> {
    static constexpr bool kSupported = true;
    static constexpr ArgKind kKind = ArgKind::Int;
    static I From(const CallArg* a) { return a ? static_cast<I>(a->i) : I{}; }
    static void To(I v, CallArg& a) { a.i = static_cast<int64_t>(v); }
};

template <class F>
requires std::is_floating_point_v<F>
struct ArgTraits<F> {
    static constexpr bool kSupported = true;
    static constexpr ArgKind kKind = ArgKind::Float;
    static F From(const CallArg* a) { return a ? static_cast<F>(a->f) : F{}; }
    static void To(F v, CallArg& a) { a.f = static_cast<double>(v); }
};

template <>
struct ArgTraits<std::string> {
    static constexpr bool kSupported = true;
    static constexpr ArgKind kKind = ArgKind::String;
    static std::string From(const CallArg* a) { return a ? a->s : std::string{}; }
    static void To(const std::string& v, CallArg& a) { a.s = v; }
};

template <>
struct ArgTraits<std::string_view> {
    static constexpr bool kSupported = true;
    static constexpr ArgKind kKind = ArgKind::String;
    // The view lives as long as the call: the CallArg outlives the operation it is passed to.
    static std::string_view From(const CallArg* a) { return a ? std::string_view(a->s) : ""; }
    static void To(std::string_view v, CallArg& a) { a.s = v; }
};

template <class T>
struct ArgTraits<T*> {
    static constexpr bool kSupported = true;
    static constexpr ArgKind kKind = ArgKind::Object;
    using Pointee = std::remove_const_t<T>;
    static T* From(const CallArg* a) { return a ? dynamic_cast<T*>(a->object.Get()) : nullptr; }
    static void To(T* v, CallArg& a) { a.object = const_cast<Pointee*>(v); }
};

template <class T>
struct ArgTraits<Ref<T>> {
    static constexpr bool kSupported = true;
    static constexpr ArgKind kKind = ArgKind::Object;
    using Pointee = T;
    static Ref<T> From(const CallArg* a) {
        return a ? Ref<T>(dynamic_cast<T*>(a->object.Get())) : Ref<T>();
    }
    static void To(const Ref<T>& v, CallArg& a) { a.object = v.Get(); }
};

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------------------------

/// One call wired in content. `operation` points into the type registry (lives for the process).
struct PersistentCall {
    Ref<Object> target;                        // skipped at invoke once destroyed
    const OperationInfo* operation = nullptr;  // registered on the target's type
    CallArg arg;                               // the fixed argument (kind None: no argument)
    bool passInvokedArg = false;               // the "dynamic" form: Invoke's argument goes on
    /// A target written {"find": ...}: searched at invoke when `target` is empty or dying.
    std::shared_ptr<const SceneLookup> targetLookup;
    /// An object argument written {"find": ...}: searched the same way into `arg.object`.
    std::shared_ptr<const SceneLookup> argLookup;
    Ref<Object> argFound;  // the component argLookup found last
    bool warned = false;   // a missing found target is logged once until it is found again
};

/// Identifies a run-time listener of one list; 0 is never handed out.
using ListenerId = uint32_t;

/// Removes a subscription when it goes (or on Reset): a component that subscribes while
/// enabled holds one and resets it in OnDisable, or simply lets it go with the component.
/// Safe in either order of death: a connection to a list that has gone does nothing.
class ScopedConnection {
  public:
    ScopedConnection() = default;
    explicit ScopedConnection(std::function<void()> disconnect)
        : disconnect_(std::move(disconnect)) {}
    ~ScopedConnection() { Reset(); }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ScopedConnection(ScopedConnection&& other) noexcept
        : disconnect_(std::exchange(other.disconnect_, nullptr)) {}
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            Reset();
            disconnect_ = std::exchange(other.disconnect_, nullptr);
        }
        return *this;
    }
    /// Unsubscribes now; afterwards the connection is empty.
    void Reset() {
        if (auto d = std::exchange(disconnect_, nullptr)) d();
    }
    bool Connected() const { return static_cast<bool>(disconnect_); }

  private:
    std::function<void()> disconnect_;
};

namespace detail {
struct CallbackAccess;
}

/// The part of every callback list that does not depend on its argument type.
class CallbackListBase {
  public:
    /// The calls loaded from content, in invoke order.
    const std::vector<PersistentCall>& PersistentCalls() const { return persistent_; }

  protected:
    /// Calls every live persistent target; `invoked` is Invoke's argument (nullptr: none).
    void InvokePersistent(const CallArg* invoked);

  private:
    friend struct detail::CallbackAccess;
    std::vector<PersistentCall> persistent_;
};

/// An event with zero or one argument. Copying copies the persistent calls only: run-time
/// listeners belong to the list they were added to.
template <class... Args>
class CallbackList : public CallbackListBase {
    static_assert(sizeof...(Args) <= 1, "a callback list passes at most one argument");

  public:
    using Listener = std::function<void(Args...)>;

    CallbackList() = default;
    CallbackList(const CallbackList& other) : CallbackListBase(other) {}
    CallbackList& operator=(const CallbackList& other) {
        CallbackListBase::operator=(other);
        return *this;
    }
    CallbackList(CallbackList&& other) noexcept { *this = std::move(other); }
    CallbackList& operator=(CallbackList&& other) noexcept {
        if (this == &other) return *this;
        if (self_) *self_ = nullptr;
        CallbackListBase::operator=(std::move(other));
        listeners_ = std::move(other.listeners_);
        nextId_ = other.nextId_;
        removed_ = other.removed_;
        depth_ = other.depth_;
        self_ = std::move(other.self_);
        if (self_) *self_ = this;  // connections follow the listeners to their new list
        return *this;
    }
    ~CallbackList() {
        if (self_) *self_ = nullptr;
    }

    /// Adds a listener that stays until the returned connection goes or is reset.
    [[nodiscard]] ScopedConnection Connect(Listener listener) {
        const ListenerId id = AddListener(std::move(listener));
        if (!self_) self_ = std::make_shared<CallbackList*>(this);
        return ScopedConnection([cell = self_, id] {
            if (CallbackList* list = *cell) list->RemoveListener(id);
        });
    }

    /// Adds a listener called after the persistent calls; keep the id to remove it.
    ListenerId AddListener(Listener listener) {
        const ListenerId id = nextId_++;
        listeners_.push_back(std::make_unique<Entry>(Entry{id, std::move(listener), false}));
        return id;
    }
    /// Removes one listener; unknown ids are ignored. Safe inside an invoke.
    void RemoveListener(ListenerId id) {
        for (auto& e : listeners_) {
            if (e->id == id && !e->removed) {
                e->removed = true;
                ++removed_;
            }
        }
        Compact();
    }
    /// Removes every run-time listener; the persistent calls from content stay.
    void RemoveAllListeners() {
        for (auto& e : listeners_) {
            if (!e->removed) ++removed_;
            e->removed = true;
        }
        Compact();
    }
    /// Number of run-time listeners still subscribed.
    size_t ListenerCount() const { return listeners_.size() - removed_; }

    /// Persistent calls in list order, then listeners in the order added.
    void Invoke(Args... args) {
        if (!PersistentCalls().empty()) {
            if constexpr (sizeof...(Args) == 0) {
                InvokePersistent(nullptr);
            } else {
                CallArg invoked;
                (ToArg(args, invoked), ...);
                InvokePersistent(&invoked);
            }
        }
        ++depth_;
        // Entries are heap cells so that a listener added now cannot move the one running.
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count; ++i) {
            Entry* e = listeners_[i].get();
            if (!e->removed) e->fn(args...);
        }
        --depth_;
        Compact();
    }

  private:
    struct Entry {
        ListenerId id;
        Listener fn;
        bool removed;
    };

    template <class A>
    static void ToArg(const A& value, CallArg& out) {
        using Traits = detail::ArgTraits<std::remove_cvref_t<A>>;
        static_assert(Traits::kSupported,
                      "callback argument must be bool, an integer, a float, a string, or an "
                      "object pointer or Ref");
        out.kind = Traits::kKind;
        Traits::To(value, out);
    }

    // Removed entries stay in place while an invoke walks the list (a listener may be removing
    // itself) and go when the outermost invoke has finished.
    void Compact() {
        if (depth_ != 0 || removed_ == 0) return;
        std::erase_if(listeners_, [](const std::unique_ptr<Entry>& e) { return e->removed; });
        removed_ = 0;
    }

    std::vector<std::unique_ptr<Entry>> listeners_;
    std::shared_ptr<CallbackList*> self_;  // where connections find this list; null once gone
    ListenerId nextId_ = 1;
    size_t removed_ = 0;
    int depth_ = 0;
};

}  // namespace em
