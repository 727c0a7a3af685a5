#pragma once
// The one instance of a facility's state that its facade reaches (the input state behind
// Input::, the physics system behind Physics::, the tween engine behind Tweens::, ...).
//
// The owner, the engine, holds one CurrentInstance<T> per facility for as long as it lives, so
// a facility never names the engine: it reads CurrentInstance<T>::Get(), a single pointer load.
// Installs nest: an engine made while another lives (in tests) takes over, and when it goes the
// outer engine's instances are current again.

#include <utility>

namespace em {

/// Throws logic_error: `facade` was used while no engine lives (no instance is installed).
[[noreturn]] void ThrowNoCurrentInstance(const char* facade);

template <class T>
class CurrentInstance {
  public:
    /// Makes `instance` current until this installer goes.
    explicit CurrentInstance(T& instance) : previous_(std::exchange(current_, &instance)) {}
    ~CurrentInstance() { current_ = previous_; }
    CurrentInstance(const CurrentInstance&) = delete;
    CurrentInstance& operator=(const CurrentInstance&) = delete;

    /// The installed instance; nullptr while none is.
    static T* Get() { return current_; }
    /// The installed instance; throws logic_error naming `facade` while none is.
    static T& Require(const char* facade) {
        if (!current_) ThrowNoCurrentInstance(facade);
        return *current_;
    }

  private:
    inline static T* current_ = nullptr;
    T* previous_;
};

}  // namespace em
