#pragma once
// Base of everything the scene hands out references to (objects, transforms, components,
// data assets), and the checked handle that refers to one of them.
//
// Every Object owns a slot in one process-wide table. A slot carries a generation number that
// is bumped when its object dies, so a Ref<T> made earlier then reads as absent instead of
// dangling. Reading a Ref is one table lookup and one compare.

#include <cstdint>
#include <string>
#include <string_view>

namespace em {

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Name shown in logs and used by content paths; game objects and data assets have one.
    virtual std::string_view Name() const { return {}; }
    /// Slot index in the handle table; with Generation() it identifies this object for life.
    uint32_t SlotIndex() const { return slot_; }
    uint32_t Generation() const { return generation_; }

  private:
    uint32_t slot_;
    uint32_t generation_;
};

namespace detail {
/// One entry of the handle table.
struct HandleSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;  ///< free list link, a slot index (0 = end)
};
/// The process-wide handle table. A plain array that only grows and is never freed, so it is
/// ready before any static object is made and outlives any that dies at exit; slot 0 is never
/// handed out. Reading a handle is on every hot path (tweens, physics events, hooks), so the
/// lookup below is inline and the table needs no first-use check.
struct HandleTable {
    HandleSlot* slots = nullptr;
    uint32_t size = 0;  ///< slots in use, including slot 0
    uint32_t capacity = 0;
    uint32_t freeHead = 0;  ///< 0 = empty free list
    uint64_t made = 0;      ///< objects made so far
};
extern constinit HandleTable g_handles;

/// The live object in a slot if its generation still matches, otherwise nullptr.
inline Object* ResolveSlot(uint32_t slot, uint32_t generation) {
    if (slot >= g_handles.size) return nullptr;
    const HandleSlot& s = g_handles.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}
}  // namespace detail

/// Checked, weak reference. Copyable and trivially cheap; never owns.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: a pointer converts to a handle implicitly, like a reference would
        if (object) {
            slot_ = static_cast<const Object*>(object)->SlotIndex();
            generation_ = static_cast<const Object*>(object)->Generation();
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.Get())) {}

    /// The object, or nullptr once it has been destroyed (or was never set).
    T* Get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(detail::ResolveSlot(slot_, generation_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const {
        return slot_ == other.slot_ && generation_ == other.generation_;
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    /// True when the handle was set once, whether or not the object still lives.
    bool WasSet() const { return generation_ != 0; }

  private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;  // 0 never names a live object
};

/// The object's slot and generation packed into one number (for tables that carry a plain
/// integer: physics bodies' user ids, tween targets). Never 0 for a live object.
inline uint64_t ObjectKey(const Object& object) {
    return (static_cast<uint64_t>(object.Generation()) << 32) | object.SlotIndex();
}
/// The live object a key names, or nullptr once it has died.
inline Object* ObjectFromKey(uint64_t key) {
    return detail::ResolveSlot(static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32));
}

/// "Name (Type)" for log lines about an object; "none" for nullptr.
std::string DescribeForLog(const Object* object);

}  // namespace em
