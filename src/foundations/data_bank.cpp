/*
 * Implements the parts of the bank that do not depend on a value type: the missing-key error, the
 * list of tables, and the parameterless named events. The EventProvider<void> functions are a thin
 * layer over the single VoidEventTable, where Get makes a missing handler set and Find does not.
 * Sets are emptied but not erased, because sinks keep pointers to them.
 */
#include "foundations/data_bank.h"

namespace em {

KeyNotFoundError::KeyNotFoundError(const DataKey& key, std::string_view valueType)
    : std::out_of_range("key not found in the data bank: '" + key.ToString() + "' holds no " +
                        std::string(valueType) + " value"),
      key_(key) {}

namespace detail {

// Gives the known types fixed, readable names for error messages; other types fall through to
// TypeName.
std::string ValueTypeName(std::type_index type) {
    if (type == typeid(int)) return "int";
    if (type == typeid(float)) return "float";
    if (type == typeid(bool)) return "bool";
    if (type == typeid(double)) return "double";
    if (type == typeid(std::string)) return "string";
    if (type == typeid(glm::vec2)) return "Vector2";
    if (type == typeid(glm::vec3)) return "Vector3";
    if (type == typeid(glm::quat)) return "Quaternion";
    if (type == typeid(BoxedValue)) return "untyped";
    return TypeName(type);
}

BankTableBase::BankTableBase() {
    // Only the address is stored: the derived table is not yet constructed here, so its virtual
    // functions must not be called.
    All().push_back(this);
}

std::vector<BankTableBase*>& BankTableBase::All() {
    static auto* tables = new std::vector<BankTableBase*>();  // lives for the process
    return *tables;
}

VoidEventTable& VoidEventTable::Instance() {
    static VoidEventTable* table = new VoidEventTable();  // lives for the process
    return *table;
}

HandlerSet<>* VoidEventTable::Find(KeyView key) {
    auto it = sets_.find(key);
    return it != sets_.end() ? &it->second : nullptr;
}

HandlerSet<>& VoidEventTable::Get(KeyView key) {
    if (HandlerSet<>* set = Find(key)) return *set;
    // The DataKey is built only when the lookup has failed, so finding an existing name does not
    // need one.
    return sets_.try_emplace(DataKey(key)).first->second;
}

void VoidEventTable::ClearAll() {
    for (auto& [key, set] : sets_)
        set.Clear();
}

std::shared_ptr<const void> VoidEventTable::SaveForTests() const {
    return std::make_shared<const Sets>(sets_);
}

void VoidEventTable::RestoreForTests(const void* saved) {
    const Sets* from = static_cast<const Sets*>(saved);
    for (auto& [key, set] : sets_) {
        // Without a saved copy, it is a placeholder that must not be compared; the test of from in
        // the next condition comes first for that reason.
        auto it = from ? from->find(key) : Sets::const_iterator();
        if (from && it != from->end()) {
            // Assigns into the existing set, so its address stays the same.
            set = it->second;
        } else {
            set.Clear();
        }
    }
}

}  // namespace detail

void EventProvider<void>::RegisterEvent(KeyView name, const VoidHandler& action) {
    detail::VoidEventTable::Instance().Get(name).Add(action);
}

void EventProvider<void>::RegisterEvent_NoDebug(KeyView name, const VoidHandler& action) {
    RegisterEvent(name, action);
}

void EventProvider<void>::UnregisterEvent(KeyView name, const VoidHandler& action) {
    // Find rather than Get, so removing from an unknown name does not create a set; Invoke does
    // the same.
    if (HandlerSet<>* set = detail::VoidEventTable::Instance().Find(name)) set->Remove(action);
}

BankConnection EventProvider<void>::Connect(KeyView name, const VoidHandler& action) {
    return detail::VoidEventTable::Instance().Get(name).Connect(action);
}

void EventProvider<void>::Invoke(KeyView name) {
    if (HandlerSet<>* set = detail::VoidEventTable::Instance().Find(name)) set->Invoke();
}

EventSink<void> EventProvider<void>::Sink(KeyView name) {
    // Get is needed because a sink must point at a real set, even before anyone has subscribed to
    // the name.
    return EventSink<void>(detail::VoidEventTable::Instance().Get(name));
}

void EventProvider<void>::Initialise() {
    detail::VoidEventTable::Instance().ClearAll();
}

}  // namespace em
