#pragma once
// Recording a session's pointer input, for replays: every event the input source hands the
// engine is kept with the run time it came at, and written as an input script
// (docs/input-script.md) that also carries what the replay needs to start the same game: the
// seed, the screen size, the starting level, the number of levels and the frames run.
//
//   {"seed": 7, "screen": [540, 960], "level": 0, "levels": 3, "frames": 5120,
//    "events": [{"t": 0.6, "down": [270, 480]}, ...]}

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/input.h"

namespace em::bot {

/// The most frames a run may be asked for, by --frames or by a recording: a day at 60 frames a
/// second. A larger number is a mistake (a recording claiming 10^12 frames would run 19 days).
inline constexpr int64_t kMaxFrames = int64_t{24} * 60 * 60 * 60;

class RecordingInput final : public InputSource {
  public:
    /// Records what `inner` produces (nothing when it is null: a run without input).
    explicit RecordingInput(InputSource* inner = nullptr) : inner_(inner) {}
    void SetInner(InputSource* inner) { inner_ = inner; }

    void Poll(double realTime, std::vector<PointerEvent>& out) override;

    struct Event {
        double time;
        PointerEvent event;
    };
    const std::vector<Event>& Events() const { return events_; }

  private:
    InputSource* inner_;
    std::vector<Event> events_;
    std::vector<PointerEvent> scratch_;
};

/// What a replay must start the same way.
struct RecordingHeader {
    uint64_t seed = 1;
    glm::ivec2 screen{0, 0};  // 0: the default screen
    std::optional<int> level, levels;
    int64_t frames = 0;
};

/// The script text of a recording.
std::string FormatRecording(const RecordingHeader& header,
                            const std::vector<RecordingInput::Event>& events);
/// Writes it to `file` through a SafeFile (whole or not at all; nothing but a regular file or a
/// link to one is replaced). False with a message naming the file in `error` when it cannot.
bool WriteRecording(const std::filesystem::path& file, const RecordingHeader& header,
                    const std::vector<RecordingInput::Event>& events, std::string* error);
/// Reads the header fields of an input script; fields the file lacks stay unset (seed: nullopt).
/// Problems with those fields are named in `error` (the events are checked by the script reader).
struct ScriptSettings {
    std::optional<uint64_t> seed;
    std::optional<glm::ivec2> screen;
    std::optional<int> level, levels;
    std::optional<int64_t> frames;
};
std::optional<ScriptSettings> ReadScriptSettings(const std::filesystem::path& file,
                                                 std::string* error);
/// The same from the script's text, read once by the caller (a pipe cannot be read twice);
/// `name` names it in messages.
std::optional<ScriptSettings> ReadScriptSettings(const std::string& text, const std::string& name,
                                                 std::string* error);

}  // namespace em::bot
