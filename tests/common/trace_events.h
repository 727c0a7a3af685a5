#pragma once
// The lines of a captured trace (Trace::BeginCapture) picked by their "event".

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace em::test {

/// The trace lines whose "event" is `event`, in order, parsed.
inline std::vector<nlohmann::json> Events(const std::vector<std::string>& trace,
                                          const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const std::string& line : trace) {
        nlohmann::json j = nlohmann::json::parse(line);
        if (j.value("event", "") == event) out.push_back(std::move(j));
    }
    return out;
}

}  // namespace em::test
