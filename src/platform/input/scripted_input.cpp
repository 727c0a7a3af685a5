/*
 * Replays pointer events from a JSON script as an input source. FromFile reads a size-limited file
 * and passes its text to FromText, which checks every entry and builds the player only if all are
 * valid. The constructor sorts the events by time, and Poll relies on that order to hand out each
 * event once as time advances. Failures come back as nullopt, with a message in `error` if the
 * caller gave one.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/core/bounded_read.h"

namespace em {

namespace {
// A finger number is an int in the game.
constexpr uint64_t kMaxFinger = 2147483647;
// Far beyond any screen: a larger position is a mistake, not a place to point at.
constexpr double kMaxPixel = 1e6;
}  // namespace

ScriptedInput::ScriptedInput(std::vector<Timed> events) : events_(std::move(events)) {
    // Stable, so events with equal times keep their script order: a down and an up both at t = 1
    // must not swap.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Timed& a, const Timed& b) { return a.time < b.time; });
}

std::optional<ScriptedInput> ScriptedInput::FromFile(const std::filesystem::path& file,
                                                     std::string* error) {
    BoundedRead read = ReadBounded(file, kMaxBytes, /*allowPipe=*/true);
    if (!read.Ok()) {
        if (error) *error = file.string() + " " + read.problem;
        return std::nullopt;
    }
    return FromText(read.text, file.string(), error);
}

std::optional<ScriptedInput> ScriptedInput::FromText(const std::string& text,
                                                     const std::string& name, std::string* error) {
    // Messages name the source and the place in the document, as in "tap.json: /events/3/t:
    // expected a time in seconds, 0 or more".
    auto fail = [&](const std::string& path, const std::string& what) {
        if (error) *error = name + ": " + path + ": " + what;
        return std::nullopt;
    };
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The reader's message names the line and column ("... at line 3, column 7: ...").
        std::string what = e.what();
        if (const auto tag = what.find("] ");
            what.starts_with("[json.exception.") && tag != std::string::npos)
            what.erase(0, tag + 2);
        // A number too big for a double, such as 1e999, is correct JSON syntax but still throws
        // while parsing, so the message says which case it is.
        const bool range = dynamic_cast<const nlohmann::json::out_of_range*>(&e) != nullptr;
        return fail("/", std::string("not valid JSON (") + (range ? "number out of range: " : "") +
                             what + ")");
    }
    // The order of the tests matters: indexing a non-object by key throws, and indexing a missing
    // key here would insert a null.
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
        return fail("/", "expected an object with an \"events\" list");
    std::vector<Timed> events;
    const auto& list = doc["events"];
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string path = "/events/" + std::to_string(i);
        const auto& e = list[i];
        if (!e.is_object()) return fail(path, "expected an object");
        // Each key is tested with contains first because `e` is const, and reading a missing key
        // of a const object is undefined. Entries need not be in time order.
        if (!e.contains("t") || !e["t"].is_number() || e["t"].get<double>() < 0.0)
            return fail(path + "/t", "expected a time in seconds, 0 or more");
        Timed timed{e["t"].get<double>(), {}};
        int kinds = 0;
        // Looks for all three keys instead of stopping at the first, so an entry holding both
        // "down" and "up" is counted as two and refused below, as is one with none.
        for (const auto& [key, kind] : {std::pair{"down", PointerEvent::Kind::Down},
                                        std::pair{"move", PointerEvent::Kind::Move},
                                        std::pair{"up", PointerEvent::Kind::Up}}) {
            if (!e.contains(key)) continue;
            ++kinds;
            const auto& p = e[key];
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                return fail(path + "/" + key, "expected a pixel position [x, y]");
            // Checked as double before the narrowing to float; exactly 1000000 still passes.
            if (std::abs(p[0].get<double>()) > kMaxPixel ||
                std::abs(p[1].get<double>()) > kMaxPixel)
                return fail(path + "/" + key, "a pixel position too large (at most 1000000)");
            timed.event.kind = kind;
            timed.event.position = {p[0].get<float>(), p[1].get<float>()};
        }
        if (kinds != 1) return fail(path, "expected exactly one of \"down\", \"move\", \"up\"");
        // Optional: without it the event keeps finger 0, the mouse or first touch.
        if (e.contains("finger")) {
            const auto& f = e["finger"];
            if (!f.is_number_integer())
                return fail(path + "/finger", "expected a finger number, a whole number");
            // The parser stores whole numbers from 0 up as unsigned and negative ones as signed,
            // so each is compared in its own type: 3000000000 fails the first test, -1 the second.
            // Both are caught before the conversion to int.
            if (f.is_number_unsigned() ? f.get<uint64_t>() > kMaxFinger : f.get<int64_t>() < 0)
                return fail(path + "/finger", f.is_number_unsigned()
                                                  ? "a finger number too large (at most 2147483647)"
                                                  : "expected a finger number, 0 or more");
            timed.event.finger = f.get<int>();
        }
        events.push_back(timed);
    }
    return ScriptedInput(std::move(events));
}

// next_ only moves forward, so a long frame delivers all overdue events together, in order, and a
// finished script adds nothing. Events are appended without their times.
void ScriptedInput::Poll(double realTime, std::vector<PointerEvent>& out) {
    // A small tolerance: a script written in frames (t = n/60) lands on frame n exactly.
    while (next_ < events_.size() && events_[next_].time <= realTime + 1e-9)
        out.push_back(events_[next_++].event);
}

}  // namespace em
