/*
 * Records pointer events on their way from an input source to the game, writes them as JSON, and
 * reads back the run settings stored beside them. Polling stamps events with the time it was
 * given, and the formatter puts the header fields first and the event list last. The reader checks
 * only the settings and leaves the events alone. Failures reach the caller as text in the error
 * string.
 */
#include "bot/recording.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/bounded_read.h"
#include "platform/core/safe_file.h"
#include "platform/input/scripted_input.h"

namespace em::bot {

void RecordingInput::Poll(double realTime, std::vector<PointerEvent>& out) {
    if (!inner_) return;
    // Cleared first, since leftovers from the last poll would be recorded and passed on twice. The
    // separate buffer also keeps events already in the caller's list out of the recording.
    scratch_.clear();
    inner_->Poll(realTime, scratch_);
    for (const PointerEvent& e : scratch_) {
        events_.push_back({realTime, e});
        out.push_back(e);
    }
}

std::string FormatRecording(const RecordingHeader& header,
                            const std::vector<RecordingInput::Event>& events) {
    // The ordered type keeps keys in the order they are added, which the text below follows.
    nlohmann::ordered_json doc;
    doc["seed"] = header.seed;
    if (header.screen.x > 0 && header.screen.y > 0)
        doc["screen"] = {header.screen.x, header.screen.y};
    if (header.level) doc["level"] = *header.level;
    if (header.levels) doc["levels"] = *header.levels;
    doc["frames"] = header.frames;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RecordingInput::Event& e : events) {
        nlohmann::ordered_json line;
        // The exact time the event came at (JSON keeps a double whole), so a replay at the same
        // frame clock hands it over in the same frame.
        line["t"] = e.time;
        // The kind becomes the key that holds the position, so a press at 1.5 s by finger 0 has
        // just "t" and "down"; other fingers add "finger".
        const char* key = e.event.kind == PointerEvent::Kind::Down ? "down"
                          : e.event.kind == PointerEvent::Kind::Up ? "up"
                                                                   : "move";
        line[key] = {e.event.position.x, e.event.position.y};
        if (e.event.finger != 0) line["finger"] = e.event.finger;
        list.push_back(std::move(line));
    }
    doc["events"] = std::move(list);
    // One event per line: a bug report stays readable.
    std::string text = "{";
    bool first = true;
    // The separator goes before each entry but the first, so no comma trails the last one, which
    // JSON would reject.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        text += nlohmann::json(it.key()).dump() + ": ";
        if (it.key() != "events") {
            text += it.value().dump();
            continue;
        }
        text += "[";
        for (size_t i = 0; i < it.value().size(); ++i)
            text += (i ? ",\n    " : "\n    ") + it.value()[i].dump();
        text += it.value().empty() ? "]" : "\n  ]";
    }
    return text + "\n}\n";
}

// The error pointer must not be null: it is written on success too, when it becomes empty.
bool WriteRecording(const std::filesystem::path& file, const RecordingHeader& header,
                    const std::vector<RecordingInput::Event>& events, std::string* error) {
    *error = WriteWholeFile(file, FormatRecording(header, events));
    return error->empty();
}

std::optional<ScriptSettings> ReadScriptSettings(const std::filesystem::path& file,
                                                 std::string* error) {
    BoundedRead read = ReadBounded(file, ScriptedInput::kMaxBytes, /*allowPipe=*/true);
    if (!read.Ok()) {
        *error = file.string() + " " + read.problem;
        return std::nullopt;
    }
    return ReadScriptSettings(read.text, file.string(), error);
}

std::optional<ScriptSettings> ReadScriptSettings(const std::string& text, const std::string& name,
                                                 std::string* error) {
    // With exceptions off, text that does not parse gives a value that is no object, so it ends in
    // default settings here, not in an error.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    ScriptSettings s;
    if (!doc.is_object()) return s;  // the script reader names what is wrong with the file
    // Builds messages such as "run.json: /seed: expected a seed, a whole number 0 or more", and
    // returns nullopt so that a check can report and leave in one statement.
    auto fail = [&](const char* key, const char* what) {
        *error = name + ": /" + key + ": " + what;
        return std::nullopt;
    };
    if (doc.contains("seed")) {
        // Unsigned is tested first because the largest seeds do not fit int64_t:
        // 18446744073709551615 would read as -1 and be refused. Fractions, and numbers too large
        // for 64 bits, parse as floating point and fail both tests.
        if (!doc["seed"].is_number_unsigned() &&
            !(doc["seed"].is_number_integer() && doc["seed"].get<int64_t>() >= 0))
            return fail("seed", "expected a seed, a whole number 0 or more");
        s.seed = doc["seed"].get<uint64_t>();
    }
    if (doc.contains("screen")) {
        const auto& v = doc["screen"];
        // The order matters: the shape and types are settled before any element is read as a
        // number. The comparisons use 64 bits, so a huge value cannot wrap into range before the
        // narrowing to int below.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() ||
            !v[1].is_number_integer() || v[0].get<int64_t>() < 64 || v[1].get<int64_t>() < 64 ||
            v[0].get<int64_t>() > 8192 || v[1].get<int64_t>() > 8192)
            return fail("screen", "expected [width, height] in pixels, each 64..8192");
        s.screen = glm::ivec2(v[0].get<int>(), v[1].get<int>());
    }
    // Both keys share one check and differ in the lowest value allowed; a missing key leaves its
    // field unset.
    for (const auto& [key, field] :
         {std::pair{"level", &s.level}, std::pair{"levels", &s.levels}}) {
        if (!doc.contains(key)) continue;
        const auto& v = doc[key];
        const int64_t low = std::string_view(key) == "level" ? 0 : 1;
        // The top value accepted is 2147483646, one below the int limit, so adding 1 to a level
        // number still fits.
        if (!v.is_number_integer() || v.get<int64_t>() < low ||
            v.get<int64_t>() > std::numeric_limits<int>::max() - 1)
            return fail(key, low == 0 ? "expected a level number, 0 or more"
                                      : "expected a number of levels, 1 or more");
        *field = v.get<int>();
    }
    if (doc.contains("frames")) {
        const auto& v = doc["frames"];
        // The message is a temporary string, which lives until the return expression ends; fail
        // has copied it by then.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > kMaxFrames)
            return fail("frames", ("expected a number of frames from 0 to " +
                                   std::to_string(kMaxFrames) + " (a day at 60 frames a second)")
                                      .c_str());
        s.frames = v.get<int64_t>();
    }
    return s;
}

}  // namespace em::bot
