/*
 * Gives each Object a slot in the handle table for its lifetime. The constructor reuses the most
 * recently freed slot before it takes a new one, growing the array when full. The destructor bumps
 * the slot's generation, so older handles stop matching.
 */
#include "platform/core/object.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/objects_made.h"

namespace em {

constinit detail::HandleTable detail::g_handles;

namespace {

// Room for one more slot at the end; the first call also reserves slot 0.
void GrowHandles() {
    detail::HandleTable& t = detail::g_handles;
    const uint32_t capacity = t.capacity == 0 ? 1024 : t.capacity * 2;
    auto* slots = new detail::HandleSlot[capacity];
    std::copy(t.slots, t.slots + t.size, slots);
    delete[] t.slots;
    t.slots = slots;
    t.capacity = capacity;
    // Index 0 ends the free list, so the first object gets slot 1.
    if (t.size == 0) t.size = 1;
}

}  // namespace

Object::Object() {
    detail::HandleTable& t = detail::g_handles;
    if (t.freeHead != 0) {
        slot_ = t.freeHead;
        t.freeHead = t.slots[slot_].nextFree;
    } else {
        if (t.size == t.capacity) GrowHandles();
        slot_ = t.size++;
    }
    // Bound only after GrowHandles, which deletes the old array.
    detail::HandleSlot& s = t.slots[slot_];
    s.object = this;
    generation_ = s.generation;
    ++t.made;
}

uint64_t ObjectsMade() {
    return detail::g_handles.made;
}

Object::~Object() {
    detail::HandleTable& t = detail::g_handles;
    detail::HandleSlot& s = t.slots[slot_];
    s.object = nullptr;
    // Wraps from 0xFFFFFFFF to 1, as generation 0 marks an unset Ref.
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s.nextFree = t.freeHead;
    t.freeHead = slot_;
}

std::string DescribeForLog(const Object* object) {
    if (!object) return "none";
    std::string name(object->Name());
    std::string type = typeid(*object).name();
    return name.empty() ? type : name + " (" + type + ")";
}

}  // namespace em
