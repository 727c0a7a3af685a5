#pragma once
// The game scene's own screen components: the touch area that starts a run from the menu, the
// player's settings (sound, haptics, reduced flashing) kept in the preference store, and the
// pause panel that Escape, the pause button and a lost focus open.
//
//   {"type": "StartArea", "onPressed": [ {"target": ..., "call": "SetStates", "arg": 1} ]}
//   {"type": "GameSettings", "soundLabel": {"ref": "Sound/Label"}, ...}
//   {"type": "PausePanel", "panel": {"ref": "Pause"}, "settingsPanel": {"ref": "Settings"}}

#include <string>

#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/ui/pointer_events.h"

namespace em {

template <class T>
class TypeBuilder;
class Text;
class CanvasGroup;
class GameObject;
class Animator;
class AnimatorController;
class EvolutionUnitTag;

/// A full-screen, see-through touch area on the menu: the first press on it, a tap or the
/// start of a drag, calls onPressed once (until the object is enabled again).
class StartArea : public Component, public PointerDownHandler {
  public:
    static void Reflect(TypeBuilder<StartArea>& t);
    /// Called once on the first press.
    CallbackList<> onPressed;

    void OnEnable() override { pressed_ = false; }
    void OnPointerDown(PointerEventData& eventData) override;

  private:
    bool pressed_ = false;
};

/// The player's settings, read from the preference store when the component wakes and written
/// back on every change: sound, haptics, reduced flashing (the screen flashes, the calendar's
/// tint and the units tag's tint at a quarter of their strength). Labels show "On" / "Off"
/// after their setting's name.
class GameSettings : public Component {
  public:
    static constexpr const char* kSoundKey = "Settings_Sound";
    static constexpr const char* kHapticsKey = "Settings_Haptics";
    static constexpr const char* kReducedFlashingKey = "Settings_ReducedFlashing";
    /// How strong flashes and tints are with reduced flashing on.
    static constexpr float kReducedFlashStrength = 0.25f;

    static void Reflect(TypeBuilder<GameSettings>& t);

    /// Labels of the three switches (optional).
    Ref<Text> soundLabel, hapticsLabel, flashingLabel;
    /// The group over the screen flash: its alpha is FlashStrength().
    Ref<CanvasGroup> flashGroup;
    /// The calendar's tint: its animator plays `calendarTint`, or with reduced flashing
    /// `calendarTintReduced` (the same tints a quarter as far from white). Optional.
    Ref<Animator> calendarAnimator;
    AnimatorController* calendarTint = nullptr;
    AnimatorController* calendarTintReduced = nullptr;
    /// The units tag: its tintStrength is FlashStrength(). Optional.
    Ref<EvolutionUnitTag> unitsTag;

    void OnWake() override;

    void ToggleSound();
    void ToggleHaptics();
    void ToggleReducedFlashing();

    /// The stored settings (defaults: sound and haptics on, full flashing).
    static bool SoundOn();
    static bool HapticsOn();
    static bool ReducedFlashing();
    /// 1, or kReducedFlashStrength with reduced flashing on: what flash and tint alphas are
    /// multiplied by.
    static float FlashStrength();

    /// A progress reset deletes every stored key; the settings are the player's, not progress,
    /// so they are written back when the scene goes.
    void OnDestroy() override;

  private:
    void Apply();
    bool sound_ = true, haptics_ = true, reducedFlashing_ = false;
};

/// The pause: time stands still and the panel (resume, settings, quit) shows. Escape and the
/// pause button toggle it; a window that loses focus pauses. The panel's Quit leaves the level
/// for the menu (QuitToMenu, wired with the scene's reload), as phone games do; Quit asks the
/// run itself to end after this frame (the window loop reads QuitRequested). The settings
/// opened from the panel take its place, and closing them brings it back.
class PausePanel : public Component {
  public:
    static void Reflect(TypeBuilder<PausePanel>& t);

    /// The panel shown while paused, and the settings panel that Settings opens over it.
    Ref<GameObject> panel, settingsPanel;
    /// Called on pausing and on resuming (sounds, haptics, analytics).
    CallbackList<> onPaused, onResumed;

    void OnWake() override;
    void OnDestroy() override;

    void Pause();
    void Resume();
    void TogglePause();
    void OpenSettings();
    /// Closes the settings; while paused the panel shows again.
    void CloseSettings();
    /// Resumes time (the reload wired after it takes the game to the menu).
    void QuitToMenu();
    void Quit();
    bool IsPaused() const { return paused_; }

    /// True once a Quit was asked for; the run ends after the frame.
    static bool QuitRequested();
    static void ClearQuitRequest();
    /// The running pause panel of the active scene, or nullptr (sandbox scenes have none).
    static PausePanel* Find();

  private:
    bool paused_ = false;
    float scaleBeforePause_ = 1.0f;
};

/// The menu's gesture prompt, "hold and drag", through the tutorial manager: shown on the menu
/// after a short wait, hidden the moment the run starts.
class GamePrompts : public Component {
  public:
    static void Reflect(TypeBuilder<GamePrompts>& t);
    /// The caption under the moving hand.
    std::string caption = "hold and drag";
    /// Seconds on the menu before the prompt fades in, and its fade.
    float delay = 0.6f;
    float fadeTime = 0.3f;

    void ShowHoldAndDrag();
    void Hide();
};

void RegisterGameScreenTypes();

}  // namespace em
