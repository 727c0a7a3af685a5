#pragma once
// The compact number text of every money, gain, gate, unit and pop-up label: "999", "12.3K",
// "2.5M", "1B". One decimal at most, rounded half to even in single precision as the labels
// have always shown it (1050 shows "1K": 1050/1000 is just below 1.05 as a float).

#include <string>

namespace em {

class UnitConversion {
  public:
    /// Compact text of `nb`: divided by 1000 ("K"), a million ("M") or a billion ("B") when at
    /// least that large, rounded to one decimal. Negative amounts are never abbreviated.
    static std::string ConvertNumber(float nb);
    /// The suffix the last conversion chose ("", "K", "M" or "B"). Main thread only.
    static const std::string& Unit() { return unit_; }
    /// A single-precision value as the labels write it: up to the digits that the value holds
    /// at seven significant places, trailing zeros and a bare point dropped ("12.3", "0.5",
    /// "1000", "-5000").
    static std::string WriteDecimal(float value);

  private:
    static std::string unit_;
};

}  // namespace em
