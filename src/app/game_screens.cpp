/*
 * Turns presses and content-wired calls into changes of preferences, time scale and screen
 * visibility. Settings flow one way: a toggle writes the preference store, then Apply reads it
 * back and pushes the result to labels, sound, haptics and tints. Pausing saves the time scale,
 * stops the clock and shows a panel; resuming undoes this in turn. Quitting the run only raises a
 * flag shared by the whole process, which stays up until it is cleared.
 */
#include "app/game_screens.h"

#include "feedback/time_manager.h"
#include "flow/tutorial_manager.h"
#include "platform/anim/animator.h"
#include "platform/audio/sound.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/services/haptics.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "track/evolution_unit_tag.h"
#include "ui/ui_behaviour.h"

namespace em {

namespace {
// Kept outside the component so that the request outlives the PausePanel that made it.
bool quitRequested = false;

// Any stored value but 0 counts as on; def answers for a key that was never stored or has been
// deleted.
bool StoredSwitch(const char* key, bool def) {
    return Prefs::GetInt(key, def ? 1 : 0) != 0;
}

void ShowSwitch(const Ref<Text>& label, const char* name, bool on) {
    if (Text* t = label.Get()) t->SetText(std::string(name) + (on ? ": On" : ": Off"));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// StartArea
// ---------------------------------------------------------------------------------------------

void StartArea::Reflect(TypeBuilder<StartArea>& t) {
    t.Field("onPressed", &StartArea::onPressed);
}

void StartArea::OnPointerDown(PointerEventData&) {
    if (pressed_) return;
    // Set before the callbacks run, so a press arriving from inside one of them is ignored.
    pressed_ = true;
    onPressed.Invoke();
}

// ---------------------------------------------------------------------------------------------
// GameSettings
// ---------------------------------------------------------------------------------------------

void GameSettings::Reflect(TypeBuilder<GameSettings>& t) {
    t.Field("soundLabel", &GameSettings::soundLabel)
        .Field("hapticsLabel", &GameSettings::hapticsLabel)
        .Field("flashingLabel", &GameSettings::flashingLabel)
        .Field("flashGroup", &GameSettings::flashGroup)
        .Field("calendarAnimator", &GameSettings::calendarAnimator)
        .Field("calendarTint", &GameSettings::calendarTint)
        .Field("calendarTintReduced", &GameSettings::calendarTintReduced)
        .Field("unitsTag", &GameSettings::unitsTag)
        .Operation("ToggleSound", &GameSettings::ToggleSound)
        .Operation("ToggleHaptics", &GameSettings::ToggleHaptics)
        .Operation("ToggleReducedFlashing", &GameSettings::ToggleReducedFlashing);
}

bool GameSettings::SoundOn() {
    return StoredSwitch(kSoundKey, true);
}
bool GameSettings::HapticsOn() {
    return StoredSwitch(kHapticsKey, true);
}
bool GameSettings::ReducedFlashing() {
    return StoredSwitch(kReducedFlashingKey, false);
}
float GameSettings::FlashStrength() {
    return ReducedFlashing() ? kReducedFlashStrength : 1.0f;
}

void GameSettings::OnWake() {
    Apply();
}

// Writes the copies taken by the last Apply, not the store's present values. If sound was off and
// a reset deleted its key, SoundOn() would answer true by default, while sound_ still holds false
// and puts the player's choice back.
void GameSettings::OnDestroy() {
    Prefs::SetInt(kSoundKey, sound_ ? 1 : 0);
    Prefs::SetInt(kHapticsKey, haptics_ ? 1 : 0);
    Prefs::SetInt(kReducedFlashingKey, reducedFlashing_ ? 1 : 0);
}

// Works from the store alone, so it serves both waking and every toggle. It also refreshes the
// copies that OnDestroy writes back, so a setting changed in the store without a call to Apply is
// overwritten when the component goes.
void GameSettings::Apply() {
    sound_ = SoundOn();
    haptics_ = HapticsOn();
    reducedFlashing_ = ReducedFlashing();
    Haptics::SetEnabled(HapticsOn());
    if (CanvasGroup* g = flashGroup.Get()) g->alpha = FlashStrength();
    if (Animator* a = calendarAnimator.Get()) {
        AnimatorController* tint = ReducedFlashing() ? calendarTintReduced : calendarTint;
        // A tint left unset in the content keeps the animator's present controller.
        if (tint && a->controller != tint) a->controller = tint;
    }
    if (EvolutionUnitTag* tag = unitsTag.Get()) tag->tintStrength = FlashStrength();
    ShowSwitch(soundLabel, "Sound", SoundOn());
    Sound::SetMuted(!SoundOn());
    ShowSwitch(hapticsLabel, "Haptics", HapticsOn());
    ShowSwitch(flashingLabel, "Reduced flashing", ReducedFlashing());
    if (Trace::Enabled())
        Trace::Write("settings", {{"sound", SoundOn()},
                                  {"haptics", HapticsOn()},
                                  {"reducedFlashing", ReducedFlashing()}});
}

void GameSettings::ToggleSound() {
    // The store is written first because Apply reads from it. With no key stored, sound counts as
    // on, so the first toggle stores 0.
    Prefs::SetInt(kSoundKey, SoundOn() ? 0 : 1);
    Apply();
}
void GameSettings::ToggleHaptics() {
    Prefs::SetInt(kHapticsKey, HapticsOn() ? 0 : 1);
    Apply();
}
void GameSettings::ToggleReducedFlashing() {
    Prefs::SetInt(kReducedFlashingKey, ReducedFlashing() ? 0 : 1);
    Apply();
}

// ---------------------------------------------------------------------------------------------
// PausePanel
// ---------------------------------------------------------------------------------------------

void PausePanel::Reflect(TypeBuilder<PausePanel>& t) {
    t.Field("panel", &PausePanel::panel)
        .Field("settingsPanel", &PausePanel::settingsPanel)
        .Field("onPaused", &PausePanel::onPaused)
        .Field("onResumed", &PausePanel::onResumed)
        .Operation("Pause", &PausePanel::Pause)
        .Operation("Resume", &PausePanel::Resume)
        .Operation("TogglePause", &PausePanel::TogglePause)
        .Operation("OpenSettings", &PausePanel::OpenSettings)
        .Operation("CloseSettings", &PausePanel::CloseSettings)
        .Operation("QuitToMenu", &PausePanel::QuitToMenu)
        .Operation("Quit", &PausePanel::Quit);
}

namespace {
/// Opens or closes a screen: through its panel component (a fade) when it has one, else by
/// switching the object.
void ShowScreen(GameObject* screen, bool on) {
    if (!screen) return;
    if (UIBehaviour* panel = screen->GetComponent<UIBehaviour>()) {
        // Closing activates the object too, and this branch never switches it off: from here on
        // the panel component decides what shows.
        if (!screen->ActiveSelf()) screen->SetActive(true);
        if (on)
            panel->Open();
        else
            panel->Close();
        return;
    }
    screen->SetActive(on);
}
}  // namespace

void PausePanel::OnWake() {
    // Only a plain object is switched off here; one with a panel component is left as it is.
    if (GameObject* p = panel.Get(); p && !p->GetComponent<UIBehaviour>()) p->SetActive(false);
}

void PausePanel::OnDestroy() {
    // A scene reload while paused must not leave the next scene frozen.
    if (paused_) Time::SetTimeScale(scaleBeforePause_);
    paused_ = false;
}

void PausePanel::Pause() {
    // A second pause would save the frozen scale: scaleBeforePause_ would become 0 and Resume
    // would leave the game standing still.
    if (paused_) return;
    paused_ = true;
    // A slow-motion beat or a freeze frame running now would set the clock behind the pause.
    if (MyTimeManager* clock = ActiveScene().FindFirstObjectOfType<MyTimeManager>())
        clock->StopEffects();
    // Read after the effects are stopped and before the clock is set to 0, so Resume restores
    // neither a passing effect's scale nor the pause itself.
    scaleBeforePause_ = Time::TimeScale();
    Time::SetTimeScale(0.0f);
    ShowScreen(panel.Get(), true);
    if (Trace::Enabled()) Trace::Write("pause", {{"paused", true}});
    onPaused.Invoke();
}

void PausePanel::Resume() {
    if (!paused_) return;
    paused_ = false;
    Time::SetTimeScale(scaleBeforePause_);
    ShowScreen(panel.Get(), false);
    // TogglePause can resume while the settings stand in the panel's place, so both are closed.
    ShowScreen(settingsPanel.Get(), false);
    if (Trace::Enabled()) Trace::Write("pause", {{"paused", false}});
    onResumed.Invoke();
}

void PausePanel::TogglePause() {
    if (paused_)
        Resume();
    else
        Pause();
}

void PausePanel::OpenSettings() {
    // The settings take the panel's place: nothing of it shows through them.
    ShowScreen(panel.Get(), false);
    ShowScreen(settingsPanel.Get(), true);
}

void PausePanel::CloseSettings() {
    ShowScreen(settingsPanel.Get(), false);
    // OpenSettings doesn't require a pause; without one there is no pause panel to bring back.
    if (paused_) ShowScreen(panel.Get(), true);
}

// Goes through Resume, so the onResumed callbacks run as well; when nothing is paused only the
// trace line is written.
void PausePanel::QuitToMenu() {
    if (Trace::Enabled()) Trace::Write("quit_to_menu", {});
    Resume();
}

// Leaves the pause and the time scale untouched.
void PausePanel::Quit() {
    quitRequested = true;
    if (Trace::Enabled()) Trace::Write("quit", {});
}

bool PausePanel::QuitRequested() {
    return quitRequested;
}
void PausePanel::ClearQuitRequest() {
    quitRequested = false;
}

PausePanel* PausePanel::Find() {
    return Engine::Current().ActiveScene().FindFirstObjectOfType<PausePanel>();
}

// ---------------------------------------------------------------------------------------------
// GamePrompts
// ---------------------------------------------------------------------------------------------

void GamePrompts::Reflect(TypeBuilder<GamePrompts>& t) {
    t.Field("caption", &GamePrompts::caption)
        .Field("delay", &GamePrompts::delay)
        .Field("fadeTime", &GamePrompts::fadeTime)
        .Operation("ShowHoldAndDrag", &GamePrompts::ShowHoldAndDrag)
        .Operation("Hide", &GamePrompts::Hide);
}

// Uses the same HOLD phase as Hide, which must match for the prompt to be taken down again.
void GamePrompts::ShowHoldAndDrag() {
    TutorialManager::Instance()->ToggleGestureTutorial(TutorialManager::TutorialPhases::HOLD, true,
                                                       fadeTime, delay, caption);
}

// Ignores the content's delay and fadeTime: the prompt goes at once with a fixed 0.15 s fade.
void GamePrompts::Hide() {
    TutorialManager::Instance()->ToggleGestureTutorial(TutorialManager::TutorialPhases::HOLD, false,
                                                       0.15f, 0.0f, "");
}

// These strings are the "type" names in scene files, so renaming one means changing the content
// with it.
void RegisterGameScreenTypes() {
    RegisterComponent<GamePrompts>("GamePrompts");
    RegisterComponent<StartArea>("StartArea");
    RegisterComponent<GameSettings>("GameSettings");
    RegisterComponent<PausePanel>("PausePanel");
}

}  // namespace em
