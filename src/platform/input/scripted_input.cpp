#include "platform/input/scripted_input.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace em {

ScriptedInput::ScriptedInput(std::vector<Timed> events) : events_(std::move(events)) {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Timed& a, const Timed& b) { return a.time < b.time; });
}

std::optional<ScriptedInput> ScriptedInput::FromFile(const std::filesystem::path& file,
                                                     std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return FromText(text.str(), file.string(), error);
}

std::optional<ScriptedInput> ScriptedInput::FromText(const std::string& text,
                                                     const std::string& name, std::string* error) {
    auto fail = [&](const std::string& path, const std::string& what) {
        if (error) *error = name + ": " + path + ": " + what;
        return std::nullopt;
    };
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return fail("/", "not valid JSON");
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
        return fail("/", "expected an object with an \"events\" list");
    std::vector<Timed> events;
    const auto& list = doc["events"];
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string path = "/events/" + std::to_string(i);
        const auto& e = list[i];
        if (!e.is_object()) return fail(path, "expected an object");
        if (!e.contains("t") || !e["t"].is_number() || e["t"].get<double>() < 0.0)
            return fail(path + "/t", "expected a time in seconds, 0 or more");
        Timed timed{e["t"].get<double>(), {}};
        int kinds = 0;
        for (const auto& [key, kind] : {std::pair{"down", PointerEvent::Kind::Down},
                                        std::pair{"move", PointerEvent::Kind::Move},
                                        std::pair{"up", PointerEvent::Kind::Up}}) {
            if (!e.contains(key)) continue;
            ++kinds;
            const auto& p = e[key];
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                return fail(path + "/" + key, "expected a pixel position [x, y]");
            timed.event.kind = kind;
            timed.event.position = {p[0].get<float>(), p[1].get<float>()};
        }
        if (kinds != 1) return fail(path, "expected exactly one of \"down\", \"move\", \"up\"");
        if (e.contains("finger")) {
            if (!e["finger"].is_number_integer() || e["finger"].get<int>() < 0)
                return fail(path + "/finger", "expected a finger number, 0 or more");
            timed.event.finger = e["finger"].get<int>();
        }
        events.push_back(timed);
    }
    return ScriptedInput(std::move(events));
}

void ScriptedInput::Poll(double realTime, std::vector<PointerEvent>& out) {
    // A small tolerance: a script written in frames (t = n/60) lands on frame n exactly.
    while (next_ < events_.size() && events_[next_].time <= realTime + 1e-9)
        out.push_back(events_[next_++].event);
}

}  // namespace em
