#pragma once
// Pointer input read from a JSON script, for headless runs, bots and tests:
//
//   { "events": [ { "t": 0.5, "down": [640, 200] },
//                 { "t": 0.6, "move": [700, 200] },
//                 { "t": 1.2, "up":   [700, 200] } ] }
//
// "t" is seconds of run time (the headless frame clock), positions are pixels with the
// bottom-left origin; an optional "finger" numbers extra touches (0 = the finger).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace em {

class ScriptedInput final : public InputSource {
  public:
    struct Timed {
        double time;
        PointerEvent event;
    };
    /// Parses a script; on a problem returns nullopt and sets `error` to a message naming the
    /// file and the JSON path of the bad entry.
    static std::optional<ScriptedInput> FromFile(const std::filesystem::path& file,
                                                 std::string* error);
    static std::optional<ScriptedInput> FromText(const std::string& json, const std::string& name,
                                                 std::string* error);
    explicit ScriptedInput(std::vector<Timed> events);

    void Poll(double realTime, std::vector<PointerEvent>& out) override;
    bool Finished() const { return next_ >= events_.size(); }

  private:
    std::vector<Timed> events_;  // sorted by time, stable
    size_t next_ = 0;
};

}  // namespace em
