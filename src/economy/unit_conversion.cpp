#include "economy/unit_conversion.h"

#include <fmt/format.h>
#include <cmath>
#include <cstdint>

namespace em {

std::string UnitConversion::unit_;

std::string UnitConversion::WriteDecimal(float value) {
    if (value == 0.0f) return "0";
    if (std::isnan(value)) return "NaN";
    if (value < 0.0f) return "-" + WriteDecimal(-value);
    if (std::isinf(value)) return "Infinity";
    // Scale up to at least seven digits, counting the scalings: that is where the point goes.
    double v = static_cast<double>(value);
    int d = 0;
    while (v < 1000000.0) {
        v *= 10.0;
        ++d;
    }
    // Floats reach 3.4E+38: past 2^64 the whole number is written from the double itself
    // (exact, and never an out-of-range conversion).
    const double rounded = std::nearbyint(v);  // ties to even (default mode)
    std::string digits = rounded < 1.8e19 ? std::to_string(static_cast<uint64_t>(rounded))
                                          : fmt::format("{:.0f}", rounded);
    if (d == 0) return digits;
    if (static_cast<int>(digits.size()) <= d)
        digits.insert(0, static_cast<size_t>(d) - digits.size() + 1, '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(d));
    std::string fraction = digits.substr(digits.size() - static_cast<size_t>(d));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (whole.empty()) whole = "0";
    return fraction.empty() ? whole : whole + "." + fraction;
}

std::string UnitConversion::ConvertNumber(float nb) {
    float divisor = 1.0f;
    unit_.clear();
    if (nb >= 1000.0f) {
        divisor = 1000.0f;
        unit_ = "K";
        if (nb >= 1000000.0f) {
            divisor = 1000000.0f;
            unit_ = "M";
            if (nb >= 1000000000.0f) {
                divisor = 1000000000.0f;
                unit_ = "B";
            }
        }
    }
    const float q = nb / divisor;
    const float rounded = static_cast<float>(std::nearbyint(static_cast<double>(q) * 10.0) / 10.0);
    return WriteDecimal(rounded) + unit_;
}

}  // namespace em
