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
#include <cstdint>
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
/// Invoke calls the set as it was when the dispatch began: handlers that subscribe or
/// unsubscribe while it runs change the set for later dispatches only. Rather than copying the
/// set for every dispatch, a dispatch reads the set's own storage, and a change made while a
/// dispatch reads it copies the set first (the storage being read is kept until the last
/// dispatch of the set has ended). Dispatching therefore never allocates; only a change made
/// from inside a handler does.
template <class... Args>
class HandlerSet {
  public:
    using Entry = Delegate<Args...>;

    HandlerSet() = default;
    HandlerSet(const HandlerSet& other) : handlers_(other.handlers_) {}
    HandlerSet& operator=(const HandlerSet& other) {
        Detach();
        handlers_ = other.handlers_;
        return *this;
    }

    /// Adds `handler` unless the set holds it already; false when it was there (or empty).
    bool Add(const Entry& handler) {
        if (!handler || Contains(handler)) return false;
        Detach();
        handlers_.push_back(handler);
        return true;
    }
    /// Removes `handler`; false when the set did not hold it.
    bool Remove(const Entry& handler) {
        for (size_t i = 0; i < handlers_.size(); ++i) {
            if (handlers_[i] == handler) {
                Detach();
                handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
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
    void Clear() {
        if (handlers_.empty()) return;
        Detach();
        handlers_.clear();
    }

    /// Calls every handler of the set as it is now. An exception from a handler leaves at once
    /// (the remaining handlers of this dispatch are not called).
    void Invoke(Args... args) {
        if (handlers_.empty()) return;
        const Entry* entries = handlers_.data();
        const size_t count = handlers_.size();
        ++readers_;
        ++depth_;
        struct Leave {
            HandlerSet& set;
            uint32_t generation;
            ~Leave() {
                if (set.generation_ == generation) --set.readers_;
                if (--set.depth_ == 0) set.retired_.clear();
            }
        } leave{*this, generation_};
        for (size_t i = 0; i < count; ++i) {
            const Entry handler = entries[i];
            handler(args...);
        }
    }

  private:
    // Before a change: if dispatches are reading the storage, keep it for them and change a
    // copy. Moving a vector keeps its buffer, so their pointers stay good.
    void Detach() {
        if (readers_ == 0) return;
        std::vector<Entry> copy = handlers_;
        retired_.push_back(std::move(handlers_));
        handlers_ = std::move(copy);
        readers_ = 0;
        ++generation_;
    }

    std::vector<Entry> handlers_;
    int readers_ = 0;                          // dispatches reading handlers_' current storage
    int depth_ = 0;                            // dispatches of this set in flight
    uint32_t generation_ = 0;                  // bumped each time the storage is retired
    std::vector<std::vector<Entry>> retired_;  // storage still read by dispatches
};

}  // namespace em
