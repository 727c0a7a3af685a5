#pragma once
// Pointer input read from a JSON script, for headless runs, bots and tests:
//
//   { "events": [ { "t": 0.5, "down": [640, 200] },
//                 { "t": 0.6, "move": [700, 200] },
//                 { "t": 1.2, "up":   [700, 200] } ] }
//
// "t" is seconds of run time (the headless frame clock), positions are pixels with the
// bottom-left origin; an optional "finger" numbers extra touches (0 = the finger).

#include <cstddef>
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
    /// The largest script read: an hour's recording is far smaller.
    static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
    /// Reads (a regular file or a pipe, at most kMaxBytes) and parses a script; on a problem
    /// returns nullopt and sets `error` to a message naming the file and what is wrong with it
    /// or the JSON path of the bad entry.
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
