/*
 * Plays haptic pulses on hardware by installing a device hook in Haptics for as long as a Rumble
 * lives. PulseFor turns each kind into motor strengths and a length; the browser build uses only
 * the length, while the SDL build sends all three to a game controller. Finding no device is not
 * an error: the object stays usable, no hook is set and HasDevice returns false.
 */
#include "platform/window/rumble.h"

#include <SDL.h>
#include <spdlog/spdlog.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/services/haptics.h"

namespace em {

struct Rumble::Impl {
    // In the browser build this means the hook is installed; in the SDL build, that the controller
    // subsystem was started and must be quit.
    bool started = false;
    SDL_GameController* controller = nullptr;
};

namespace {
// Low- and high-frequency motor strengths (0..65535) and length of each pulse: light taps are
// short and soft, a success is a longer rising buzz.
struct Pulse {
    Uint16 low, high;
    Uint32 ms;
};
Pulse PulseFor(HapticKind kind) {
    switch (kind) {
        case HapticKind::Light:
            return {0x2800, 0x3000, 30};
        case HapticKind::Medium:
            return {0x5000, 0x6000, 50};
        case HapticKind::Heavy:
            return {0xB000, 0xC000, 80};
        case HapticKind::Success:
            return {0x3000, 0x9000, 140};
    }
    // Reached only by a value outside the listed kinds, which gives a pulse of no strength and no
    // length.
    return {0, 0, 0};
}
}  // namespace

#ifdef __EMSCRIPTEN__
// A phone's vibration, where the browser offers it (not in every browser, nor on a desktop).
EM_JS(int, BrowserCanVibrate, (), { return typeof navigator.vibrate == "function" ? 1 : 0; });
// An exception from the browser is swallowed here, so a refused pulse is merely lost and does not
// reach the game.
EM_JS(void, BrowserVibrate, (int ms), {
    try {
        navigator.vibrate(ms);
    } catch (e) {
    }
});

Rumble::Rumble() : impl_(std::make_unique<Impl>()) {
    if (!BrowserCanVibrate()) return;
    spdlog::info("Haptic pulses through the browser's vibration");
    impl_->started = true;
    Haptics::SetDeviceHook(
        [](HapticKind kind) { BrowserVibrate(static_cast<int>(PulseFor(kind).ms)); });
}

Rumble::~Rumble() {
    if (impl_->started) Haptics::SetDeviceHook(nullptr);
}

bool Rumble::HasDevice() const {
    return impl_->started;
}
#else
Rumble::Rumble() : impl_(std::make_unique<Impl>()) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    impl_->started = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        // The first controller with rumble stays open; those without it are closed again straight
        // away.
        if (SDL_GameControllerHasRumble(c)) {
            impl_->controller = c;
            break;
        }
        SDL_GameControllerClose(c);
    }
    if (!impl_->controller) return;
    spdlog::info("Haptic pulses on '{}'", SDL_GameControllerName(impl_->controller));
    SDL_GameController* c = impl_->controller;
    // The hook holds a raw copy of the controller pointer, so it must not outlive the open
    // controller.
    Haptics::SetDeviceHook([c](HapticKind kind) {
        const Pulse p = PulseFor(kind);
        SDL_GameControllerRumble(c, p.low, p.high, p.ms);
    });
}

// The hook goes first, so no pulse can reach a closed controller, and the controller is closed
// before its subsystem is quit.
Rumble::~Rumble() {
    if (impl_->controller) {
        Haptics::SetDeviceHook(nullptr);
        SDL_GameControllerClose(impl_->controller);
    }
    if (impl_->started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Rumble::HasDevice() const {
    return impl_->controller != nullptr;
}
#endif

}  // namespace em
