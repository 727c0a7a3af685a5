#pragma once
// Handlers of the data bank's change events, and the sets that hold them.
//
// A handler is a callee and the object it is bound to, compared by both: subscribing the same
// member function of the same object twice keeps one entry, and unsubscribing needs nothing
// but an equal handler. Handlers are two pointers, never allocate, and never own their object:
// whoever subscribes must unsubscribe before the object dies (components do it when disabled).
//
//   auto h = Handler<int>::Method<&Score::OnChanged>(*this);
//   data.OnValueChange().Subscribe(h);   ...   data.OnValueChange().Unsubscribe(h);

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace em {

/// A callee with its bound object, called with Args. Equal when callee and object are equal.
template <class... Args>
class Delegate {
  public:
    using Thunk = void (*)(void* object, Args... args);

    /// An empty handler; calling it is an error.
    Delegate() = default;

    /// `Method` of `instance`. The method may take the arguments by value or by reference.
    template <auto M, class C>
    static Delegate Method(C& instance) {
        return Delegate(const_cast<void*>(static_cast<const void*>(&instance)), &MethodThunk<M, C>);
    }
    /// A free function or static member.
    template <auto F>
    static Delegate Function() {
        return Delegate(nullptr, &FunctionThunk<F>);
    }
    /// A callable object (a lambda kept in a variable) by address; it must outlive the handler.
    template <class F>
    static Delegate Callable(F& callable) {
        return Delegate(static_cast<void*>(&callable), &CallableThunk<F>);
    }

    void operator()(Args... args) const { thunk_(object_, std::forward<Args>(args)...); }
    explicit operator bool() const { return thunk_ != nullptr; }
    bool operator==(const Delegate& other) const = default;
    /// The bound object; nullptr for a free function.
    void* Object() const { return object_; }

  private:
    Delegate(void* object, Thunk thunk) : object_(object), thunk_(thunk) {}

    template <auto M, class C>
    static void MethodThunk(void* object, Args... args) {
        (static_cast<C*>(object)->*M)(std::forward<Args>(args)...);
    }
    template <auto F>
    static void FunctionThunk(void*, Args... args) {
        F(std::forward<Args>(args)...);
    }
    template <class F>
    static void CallableThunk(void* object, Args... args) {
        (*static_cast<F*>(object))(std::forward<Args>(args)...);
    }

    void* object_ = nullptr;
    Thunk thunk_ = nullptr;
};

/// A change handler taking the new value of a T.
template <class T>
using Handler = Delegate<const T&>;
/// A handler of a parameterless event.
using VoidHandler = Delegate<>;

/// Handlers of one key: each at most once, called in the order they were added.
///
/// Invoke calls a copy of the set taken when it starts: handlers that subscribe or unsubscribe
/// while it runs change the set for later dispatches only. The copy goes on a shared stack that
/// keeps its capacity, so dispatching allocates nothing once the stack has grown to the
/// deepest nesting the game reaches.
template <class... Args>
class HandlerSet {
  public:
    using Entry = Delegate<Args...>;

    /// Adds `handler` unless the set holds it already; false when it was there (or empty).
    bool Add(const Entry& handler) {
        if (!handler || Contains(handler)) return false;
        handlers_.push_back(handler);
        return true;
    }
    /// Removes `handler`; false when the set did not hold it.
    bool Remove(const Entry& handler) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (*it == handler) {
                handlers_.erase(it);
                return true;
            }
        }
        return false;
    }
    bool Contains(const Entry& handler) const {
        for (const Entry& h : handlers_)
            if (h == handler) return true;
        return false;
    }
    size_t Size() const { return handlers_.size(); }
    bool Empty() const { return handlers_.empty(); }
    void Clear() { handlers_.clear(); }

    /// Calls every handler of the set as it is now. An exception from a handler leaves at once
    /// (the remaining handlers of this dispatch are not called).
    void Invoke(Args... args) const {
        if (handlers_.empty()) return;
        std::vector<Entry>& stack = DispatchStack();
        const size_t base = stack.size();
        stack.insert(stack.end(), handlers_.begin(), handlers_.end());
        const size_t end = stack.size();
        struct Pop {
            std::vector<Entry>& stack;
            size_t base;
            ~Pop() { stack.resize(base); }
        } pop{stack, base};
        // By index: a nested dispatch may grow (and move) the stack under us, but it always
        // shrinks back to our end before returning.
        for (size_t i = base; i < end; ++i) {
            const Entry handler = stack[i];
            handler(args...);
        }
    }

  private:
    static std::vector<Entry>& DispatchStack() {
        static std::vector<Entry> stack = [] {
            std::vector<Entry> s;
            s.reserve(64);
            return s;
        }();
        return stack;
    }

    std::vector<Entry> handlers_;
};

}  // namespace em
