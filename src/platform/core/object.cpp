#include "platform/core/object.h"

#include <typeinfo>
#include <vector>

#include "platform/core/objects_made.h"

namespace em {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
};

// Slot 0 is never handed out so that a default Ref can never match a live object.
struct HandleTable {
    std::vector<Slot> slots = std::vector<Slot>(1);
    uint32_t freeHead = 0;  // 0 = empty free list
    uint64_t made = 0;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

Object::Object() {
    HandleTable& t = Table();
    if (t.freeHead != 0) {
        slot_ = t.freeHead;
        t.freeHead = t.slots[slot_].nextFree;
    } else {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& s = t.slots[slot_];
    s.object = this;
    generation_ = s.generation;
    ++t.made;
}

uint64_t ObjectsMade() {
    return Table().made;
}

Object::~Object() {
    HandleTable& t = Table();
    Slot& s = t.slots[slot_];
    s.object = nullptr;
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s.nextFree = t.freeHead;
    t.freeHead = slot_;
}

Object* detail::ResolveSlot(uint32_t slot, uint32_t generation) {
    const HandleTable& t = Table();
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

std::string DescribeForLog(const Object* object) {
    if (!object) return "none";
    std::string name(object->Name());
    std::string type = typeid(*object).name();
    return name.empty() ? type : name + " (" + type + ")";
}

}  // namespace em
