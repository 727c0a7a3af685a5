#pragma once
// Haptic pulses on a real device: while it lives, the first game controller that can rumble
// plays the game's light, medium, heavy and success pulses (the trace records them whether or
// not a device exists).

#include <memory>

namespace em {

class Rumble {
  public:
    /// Opens the first controller with rumble, if any, and routes haptic pulses to it.
    Rumble();
    /// Stops routing pulses and closes the controller.
    ~Rumble();
    Rumble(const Rumble&) = delete;
    Rumble& operator=(const Rumble&) = delete;
    /// A controller was found and pulses reach it.
    bool HasDevice() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace em
