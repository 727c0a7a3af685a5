#pragma once
// Handlers of the data bank's change events, and the sets that hold them.
//
// A handler is a callee and the object it is bound to, compared by both: subscribing the same
// member function of the same object twice keeps one entry, and unsubscribing needs nothing
// but an equal handler. Handlers are two pointers, never allocate, and never own their object.
//
// Two ways to join a set:
//   - Connect returns a BankConnection that owns the subscription: moving it moves the
//     ownership, destroying or resetting it unsubscribes. A component that subscribes while
//     enabled holds one, so it cannot leave a handler behind when it is destroyed;
//   - Subscribe / Unsubscribe by hand, for callers that pair them themselves.
//
//   connection_ = data.OnValueChange().Connect(Handler<int>::Method<&Score::OnChanged>(*this));
//   ...  connection_.Reset();   // or let it go with the component
//
//   auto h = Handler<int>::Method<&Score::OnChanged>(*this);
//   data.OnValueChange().Subscribe(h);   ...   data.OnValueChange().Unsubscribe(h);

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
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

namespace detail {
/// Where the connections of one set find it; `set` is cleared when the set goes, so a
/// connection outliving its set does nothing.
struct ConnectionAnchor {
    void* set = nullptr;
    void (*disconnect)(void* set, uint32_t id) = nullptr;
    bool (*holds)(const void* set, uint32_t id) = nullptr;
};
}  // namespace detail

/// Owns one handler's place in a set (made by HandlerSet::Connect, EventSink::Connect and the
/// Connect calls of assets and accessors). Destroying or resetting it removes the handler;
/// moving it moves the ownership. It is safe in either order of death: a connection whose set
/// has gone does nothing. Resetting it while the set is being raised also takes the handler
/// out of that dispatch, so the owner may be destroyed right after. Never allocates.
class [[nodiscard]] BankConnection {
  public:
    BankConnection() = default;
    ~BankConnection() { Reset(); }
    BankConnection(const BankConnection&) = delete;
    BankConnection& operator=(const BankConnection&) = delete;
    BankConnection(BankConnection&& other) noexcept
        : anchor_(std::move(other.anchor_)), id_(std::exchange(other.id_, 0)) {}
    BankConnection& operator=(BankConnection&& other) noexcept {
        if (this != &other) {
            Reset();
            anchor_ = std::move(other.anchor_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }

    /// Removes the handler now (if its set still holds it for this connection); afterwards
    /// the connection is empty.
    void Reset() {
        std::shared_ptr<detail::ConnectionAnchor> anchor = std::move(anchor_);
        anchor_.reset();
        const uint32_t id = std::exchange(id_, 0);
        if (anchor && anchor->set) anchor->disconnect(anchor->set, id);
    }
    /// True while the set lives and still holds the handler for this connection (false once
    /// it was unsubscribed by hand, cleared, or taken over by a later Connect).
    bool Connected() const { return anchor_ && anchor_->set && anchor_->holds(anchor_->set, id_); }

  private:
    template <class... Args>
    friend class HandlerSet;
    BankConnection(std::shared_ptr<detail::ConnectionAnchor> anchor, uint32_t id)
        : anchor_(std::move(anchor)), id_(id) {}

    std::shared_ptr<detail::ConnectionAnchor> anchor_;
    uint32_t id_ = 0;
};

/// Handlers of one key: each at most once, called in the order they were added.
///
/// Invoke calls the set as it was when the dispatch began: handlers that subscribe or
/// unsubscribe while it runs change the set for later dispatches only (a handler unsubscribed
/// by hand is still called by the dispatch that was running). Rather than copying the set for
/// every dispatch, a dispatch reads the set's own storage, and a change made while a dispatch
/// reads it copies the set first (the storage being read is kept until the last dispatch of
/// the set has ended). Dispatching therefore never allocates; only a change made from inside a
/// handler does. The one exception to "as it began": a connection reset during a dispatch
/// takes its handler out of that dispatch too, since its owner may be gone right after. Such a
/// reset blanks the entry where the dispatch reads it instead of copying the set, and the
/// blanks are swept out when the last dispatch ends, so unsubscribing from inside a handler
/// does not allocate either, and a handler added while the storage has room is appended in
/// place (behind the entries the dispatch reads).
///
/// A copy of a set holds the same handlers, but connections stay with the set they were made
/// on. A set must not move while connections point at it (the bank's sets never move).
template <class... Args>
class HandlerSet {
  public:
    using Entry = Delegate<Args...>;

    HandlerSet() = default;
    HandlerSet(const HandlerSet& other) : handlers_(other.handlers_), nextId_(other.nextId_) {
        SweepBlanks();
    }
    HandlerSet& operator=(const HandlerSet& other) {
        if (this == &other) return *this;
        Detach();
        handlers_ = other.handlers_;
        blanks_ = other.blanks_;
        SweepBlanks();
        // Ids keep growing, so a connection made before never meets a copied entry's id.
        if (other.nextId_ > nextId_) nextId_ = other.nextId_;
        return *this;
    }
    ~HandlerSet() {
        if (anchor_) anchor_->set = nullptr;
    }

    /// Adds `handler` unless the set holds it already; false when it was there (or empty).
    bool Add(const Entry& handler) {
        if (!handler || Contains(handler)) return false;
        DetachToAppend();
        handlers_.push_back({handler, 0});
        return true;
    }
    /// Adds `handler` (or takes over its entry, when the set holds it already) and returns the
    /// connection that owns it; an earlier connection of the same handler is left empty. Remove
    /// still takes out an equal handler, whoever owns it. An empty handler gives an empty
    /// connection.
    BankConnection Connect(const Entry& handler) {
        if (!handler) return {};
        if (nextId_ == 0) nextId_ = 1;  // 0 marks a hand subscription
        const uint32_t id = nextId_++;
        bool found = false;
        for (Slot& s : handlers_) {
            if (s.handler == handler) {
                s.id = id;  // dispatches read only the handler: no copy needed
                found = true;
                break;
            }
        }
        if (!found) {
            DetachToAppend();
            handlers_.push_back({handler, id});
        }
        // Storage read by dispatches in flight follows, so resetting the earlier connection
        // does not blank the entry the new one owns.
        for (std::vector<Slot>& storage : retired_)
            for (Slot& s : storage)
                if (s.handler == handler) s.id = id;
        if (!anchor_)
            anchor_ = std::make_shared<detail::ConnectionAnchor>(
                detail::ConnectionAnchor{this, &DisconnectThunk, &HoldsThunk});
        return BankConnection(anchor_, id);
    }
    /// Room for `more` handlers besides those the set holds, and what Connect needs: a
    /// subscriber that will join during play (a block group as it is mined) asks as the
    /// level loads, so joining then allocates nothing.
    void Reserve(size_t more) {
        if (!anchor_)
            anchor_ = std::make_shared<detail::ConnectionAnchor>(
                detail::ConnectionAnchor{this, &DisconnectThunk, &HoldsThunk});
        const size_t wanted = handlers_.size() + more;
        if (handlers_.capacity() >= wanted) return;
        Detach();  // a dispatch reading the storage keeps it
        handlers_.reserve(wanted);
    }
    /// Removes `handler`; false when the set did not hold it.
    bool Remove(const Entry& handler) {
        if (!handler) return false;
        for (size_t i = 0; i < handlers_.size(); ++i) {
            if (handlers_[i].handler == handler) {
                Detach();
                handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }
    bool Contains(const Entry& handler) const {
        for (const Slot& s : handlers_)
            if (s.handler == handler) return true;
        return false;
    }
    size_t Size() const { return handlers_.size() - blanks_; }
    bool Empty() const { return Size() == 0; }
    /// Removes every handler; connections made before are left empty.
    void Clear() {
        if (handlers_.empty()) return;
        Detach();
        handlers_.clear();
        blanks_ = 0;
    }

    /// Calls every handler of the set as it is now. An exception from a handler leaves at once
    /// (the remaining handlers of this dispatch are not called).
    void Invoke(Args... args) {
        if (Empty()) return;
        const Slot* entries = handlers_.data();
        const size_t count = handlers_.size();
        ++readers_;
        ++depth_;
        struct Leave {
            HandlerSet& set;
            uint32_t generation;
            ~Leave() {
                if (set.generation_ == generation) --set.readers_;
                if (--set.depth_ == 0) {
                    set.retired_.clear();
                    set.SweepBlanks();
                }
            }
        } leave{*this, generation_};
        for (size_t i = 0; i < count; ++i) {
            const Entry handler = entries[i].handler;  // empty: its connection was reset
            if (handler) handler(args...);
        }
    }

  private:
    struct Slot {
        Entry handler;
        uint32_t id;  // the connection owning it; 0: subscribed by hand
    };

    // Before a change: if dispatches are reading the storage, keep it for them and change a
    // copy. Moving a vector keeps its buffer, so their pointers stay good.
    void Detach() {
        if (readers_ == 0) return;
        std::vector<Slot> copy = handlers_;
        retired_.push_back(std::move(handlers_));
        handlers_ = std::move(copy);
        readers_ = 0;
        ++generation_;
    }

    // Takes out the entries a reset left blank; none are left once no dispatch reads them.
    void SweepBlanks() {
        if (blanks_ == 0) return;
        std::erase_if(handlers_, [](const Slot& s) { return !s.handler; });
        blanks_ = 0;
    }

    // Before appending: a dispatch reads only the entries it began with, through a pointer, so
    // an entry added behind them while the storage has room disturbs none of them.
    void DetachToAppend() {
        if (handlers_.size() < handlers_.capacity()) return;
        Detach();
    }

    void Disconnect(uint32_t id) {
        for (size_t i = 0; i < handlers_.size(); ++i) {
            if (handlers_[i].id == id) {
                if (readers_ > 0) {
                    // A dispatch reads this storage: blank the entry in place (it skips it)
                    // and sweep it out when the last dispatch ends.
                    handlers_[i] = Slot{Entry(), 0};
                    ++blanks_;
                    break;
                }
                handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        // Dispatches in flight read retired storage: blank the entry there, so that none of
        // them calls a handler whose owner may be destroyed as soon as this returns.
        if (depth_ == 0) return;
        for (std::vector<Slot>& storage : retired_)
            for (Slot& s : storage)
                if (s.id == id) s.handler = Entry();
    }
    bool Holds(uint32_t id) const {
        for (const Slot& s : handlers_)
            if (s.id == id) return true;
        return false;
    }
    static void DisconnectThunk(void* set, uint32_t id) {
        static_cast<HandlerSet*>(set)->Disconnect(id);
    }
    static bool HoldsThunk(const void* set, uint32_t id) {
        return static_cast<const HandlerSet*>(set)->Holds(id);
    }

    std::vector<Slot> handlers_;
    int readers_ = 0;                         // dispatches reading handlers_' current storage
    int depth_ = 0;                           // dispatches of this set in flight
    uint32_t generation_ = 0;                 // bumped each time the storage is retired
    uint32_t nextId_ = 1;                     // the next connection's id
    size_t blanks_ = 0;                       // entries of handlers_ blanked by a reset
    std::vector<std::vector<Slot>> retired_;  // storage still read by dispatches
    std::shared_ptr<detail::ConnectionAnchor> anchor_;  // made by the first Connect
};

}  // namespace em
