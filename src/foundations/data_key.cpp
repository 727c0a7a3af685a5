#include "foundations/data_key.h"

#include "platform/core/object.h"

namespace em {

DataKey DataKey::Identity(const Object& object) {
    DataKey key{std::string(object.Name())};
    // Generation is never 0 for a live object, so the identity is never 0 either.
    key.identity_ = (static_cast<uint64_t>(object.SlotIndex()) << 32) | object.Generation();
    return key;
}

std::string DataKey::ToString() const {
    return IsIdentity() ? name_ + " (the asset itself)" : name_;
}

}  // namespace em
