#pragma once
// The current engine's preference store, for game code: Prefs::GetInt("MoneyData_Value").
// Changes are written at the end of the frame in which they were made, and at exit.

#include <string>
#include <string_view>

#include "platform/core/preference_store.h"

namespace em {

class Prefs {
  public:
    static int GetInt(std::string_view key, int def = 0) { return Store().GetInt(key, def); }
    static float GetFloat(std::string_view key, float def = 0.0f) {
        return Store().GetFloat(key, def);
    }
    static std::string GetString(std::string_view key, std::string def = "") {
        return Store().GetString(key, std::move(def));
    }
    static void SetInt(std::string_view key, int v) { Store().SetInt(key, v); }
    static void SetFloat(std::string_view key, float v) { Store().SetFloat(key, v); }
    static void SetString(std::string_view key, std::string_view v) { Store().SetString(key, v); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    /// Writes now instead of at the end of the frame; false when the write failed.
    static bool Flush() { return Store().Flush(); }
    static PreferenceStore& Store();
};

}  // namespace em
