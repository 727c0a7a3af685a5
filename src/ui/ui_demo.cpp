#include "ui/ui_demo.h"

#include "flow/tutorial_manager.h"
#include "platform/content/reflection.h"
#include "platform/core/prefs.h"
#include "platform/core/trace.h"

namespace em {

void UiDemo::Reflect(TypeBuilder<UiDemo>& t) {
    t.Field("prefKey", &UiDemo::prefKey)
        .Field("messageDelay", &UiDemo::messageDelay)
        .Field("messageSeconds", &UiDemo::messageSeconds)
        .Field("message", &UiDemo::message)
        .Operation("SavePref", &UiDemo::SavePref)
        .Operation("NoteCount", &UiDemo::NoteCount)
        .Operation("Note", &UiDemo::Note)
        .Operation("ShowMessage", &UiDemo::ShowMessage)
        .Operation("HideMessage", &UiDemo::HideMessage)
        .Operation("ShowHoldPrompt", &UiDemo::ShowHoldPrompt)
        .Operation("HidePrompt", &UiDemo::HidePrompt);
}

void UiDemo::OnFirstFrame() {
    StartSequence(Welcome());
}

Sequence UiDemo::Welcome() {
    // Timed here rather than with the prompts' own delays: a prompt shown by the tutorial
    // cancels everything the tutorial has pending, the message's hide included.
    co_await WaitSeconds(messageDelay);
    ShowMessage(message);
    ShowHoldPrompt();
    co_await WaitSeconds(messageSeconds);
    HideMessage();
}

void UiDemo::SavePref(int value) {
    Prefs::SetInt(prefKey, value);
}

void UiDemo::NoteCount(int value) {
    // The label reports the number it shows on every step of a count; one line per new number.
    if (value == lastCount_) return;
    lastCount_ = value;
    Trace::Write("ui_count", {{"value", value}});
}

void UiDemo::Note(const std::string& text) {
    Trace::Write("ui_note", {{"text", text}});
}

void UiDemo::ShowMessage(const std::string& text) {
    TutorialManager::Instance()->SimpleMessage(true, text, 0.0f);
}

void UiDemo::HideMessage() {
    TutorialManager::Instance()->SimpleMessage(false, "", 0.0f);
}

void UiDemo::ShowHoldPrompt() {
    TutorialManager::Instance()->ToggleGestureTutorial(TutorialManager::TutorialPhases::HOLD, true,
                                                       0.3f, 0.0f, "HOLD !");
}

void UiDemo::HidePrompt() {
    TutorialManager::Instance()->ToggleGestureTutorial(TutorialManager::TutorialPhases::HOLD, false,
                                                       0.3f, 0.0f, "");
}

}  // namespace em
