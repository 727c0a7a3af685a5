/*
 * Passes typed reads and writes on to Prefs and holds the tables behind the registration templates
 * of the header. Those templates look up how a value type is loaded and stored in a table keyed by
 * std::type_index, subscribe a Binding made by Bind to the value's change event, and then write
 * the loaded value into the bank. Bindings keep raw pointers to table entries, and handlers keep
 * raw pointers to Bindings, so both must stay at fixed addresses. The table, the two registration
 * lists and the Bindings are function-local statics, shared by the whole process and used without
 * locking.
 */
#include "foundations/save_data.h"

#include <algorithm>
#include <charconv>

#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Store
// ---------------------------------------------------------------------------------------------

void SaveData::SetInt(std::string_view key, int value) {
    Prefs::SetInt(key, value);
}

int SaveData::GetInt(std::string_view key, int defaultValue) {
    return Prefs::GetInt(key, defaultValue);
}

void SaveData::SetFloat(std::string_view key, float value) {
    Prefs::SetFloat(key, value);
}

float SaveData::GetFloat(std::string_view key, float defaultValue) {
    return Prefs::GetFloat(key, defaultValue);
}

void SaveData::SetBool(std::string_view key, bool value) {
    Prefs::SetInt(key, value ? 1 : 0);
}

bool SaveData::GetBool(std::string_view key, bool defaultValue) {
    // A stored int other than 0 or 1 reads as false: with 2 under the key the result is false even
    // when defaultValue is true.
    return Prefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void SaveData::SetString(std::string_view key, std::string_view value) {
    Prefs::SetString(key, value);
}

std::string SaveData::GetString(std::string_view key, std::string_view defaultValue) {
    return Prefs::GetString(key, std::string(defaultValue));
}

void SaveData::SetLong(std::string_view key, int64_t value) {
    Prefs::SetString(key, std::to_string(value));
}

SaveData::LongResult SaveData::GetLong(std::string_view key, int64_t defaultValue) {
    // The default takes the same route as a stored value: for an absent key and default 42 the
    // text is "42", which parses back to 42, so a missing entry gives no error.
    const std::string text = Prefs::GetString(key, std::to_string(defaultValue));
    LongResult result;
    // from_chars takes exactly an optional '-' and digits: no '+', spaces or separators.
    const char* end = text.data() + text.size();
    // Parsing stops at the first character that does not fit, without an error if digits came
    // before it. "12x" succeeds with stop at the 'x', hence the comparison with end below; empty
    // text fails through ec.
    const auto [stop, ec] = std::from_chars(text.data(), end, result.value);
    if (ec == std::errc::result_out_of_range) {
        result.value = 0;
        result.error = "preference '" + std::string(key) + "' holds \"" + text +
                       "\", which is outside the 64-bit integer range";
    } else if (ec != std::errc() || stop != end) {
        // Needed for partly parsed text: "12x" has already put 12 into result.value.
        result.value = 0;
        result.error = "preference '" + std::string(key) + "' holds \"" + text +
                       "\", which is not a 64-bit integer";
    }
    return result;
}

bool SaveData::Save() {
    return Prefs::Flush();
}

// ---------------------------------------------------------------------------------------------
// Type table
// ---------------------------------------------------------------------------------------------

namespace {

// Entries are added but never erased, and std::map keeps its nodes in place on insertion, so the
// entry pointers held by Bindings stay good as enum types join.
std::map<std::type_index, SaveData::GetSetDataBank>& Table() {
    // Built once, before first use: int, float, bool. Enums are added as they are registered.
    static std::map<std::type_index, SaveData::GetSetDataBank> table = [] {
        std::map<std::type_index, SaveData::GetSetDataBank> t;
        t[typeid(int)] = {[](std::string_view k, const BoxedValue& d) -> BoxedValue {
                              const int* def = d.As<int>();
                              return SaveData::GetInt(k, def ? *def : 0);
                          },
                          [](std::string_view k, const BoxedValue& v) {
                              // A box that does not hold an int is skipped, leaving the stored
                              // entry as it was.
                              if (const int* i = v.As<int>()) SaveData::SetInt(k, *i);
                          }};
        t[typeid(float)] = {[](std::string_view k, const BoxedValue& d) -> BoxedValue {
                                const float* def = d.As<float>();
                                return SaveData::GetFloat(k, def ? *def : 0.0f);
                            },
                            [](std::string_view k, const BoxedValue& v) {
                                if (const float* f = v.As<float>()) SaveData::SetFloat(k, *f);
                            }};
        t[typeid(bool)] = {[](std::string_view k, const BoxedValue& d) -> BoxedValue {
                               const bool* def = d.As<bool>();
                               return SaveData::GetBool(k, def && *def);
                           },
                           [](std::string_view k, const BoxedValue& v) {
                               if (const bool* b = v.As<bool>()) SaveData::SetBool(k, *b);
                           }};
        return t;
    }();
    return table;
}

}  // namespace

const SaveData::GetSetDataBank* SaveData::FindEntry(std::type_index type) {
    auto it = Table().find(type);
    return it != Table().end() ? &it->second : nullptr;
}

// An entry already present for the type wins: try_emplace leaves it alone and its address is
// returned, so existing Bindings are unaffected.
const SaveData::GetSetDataBank* SaveData::AddEntry(std::type_index type, GetSetDataBank entry) {
    return &Table().try_emplace(type, std::move(entry)).first->second;
}

// Only logs; EntryFor then returns null, and the registration ends before it subscribes or loads.
void SaveData::ReportUnsupported(std::type_index type, std::string_view key) {
    Log::Error("SaveData: values of type " + detail::ValueTypeName(type) +
               " have no saved form (int, float, bool and enums do); '" + std::string(key) +
               "' is not registered");
}

// ---------------------------------------------------------------------------------------------
// Registrations
// ---------------------------------------------------------------------------------------------

std::vector<uint64_t>& SaveData::Accessors() {
    static std::vector<uint64_t> list;
    return list;
}

std::vector<Ref<const ScriptableData<>>>& SaveData::Assets() {
    static std::vector<Ref<const ScriptableData<>>> list;
    return list;
}

bool SaveData::IsRegistered(const DataAccessor<>& data) {
    const auto& list = Accessors();
    return std::find(list.begin(), list.end(), data.InstanceId()) != list.end();
}

bool SaveData::IsRegistered(const ScriptableData<>& data) {
    const Ref<const ScriptableData<>> ref(&data);
    const auto& list = Assets();
    return std::find(list.begin(), list.end(), ref) != list.end();
}

// Each Binding has its own heap allocation, so growth of the vector moves just the owning pointers
// and the addresses bound into handlers stay valid. Two calls with the same key give two Bindings,
// and so two unequal handlers that a handler set does not merge.
SaveData::Binding& SaveData::Bind(std::string key, const GetSetDataBank& entry) {
    static std::vector<std::unique_ptr<Binding>> bindings;
    bindings.push_back(std::make_unique<Binding>(Binding{std::move(key), &entry}));
    return *bindings.back();
}

// An object registered before this call counts as new afterwards: registering it again loads its
// value again and subscribes a further Binding beside the first.
void SaveData::OnGameLoad() {
    Accessors().clear();
    Assets().clear();
}

}  // namespace em
