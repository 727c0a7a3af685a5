#pragma once
// The UI demo scene's own helpers: what content cannot wire by itself (calls with several
// arguments, writing a preference key) and the trace lines a headless run is read by.

#include <string>

#include "platform/core/component.h"
#include "platform/core/sequence.h"

namespace em {

template <class T>
class TypeBuilder;

class UiDemo : public Component {
  public:
    static void Reflect(TypeBuilder<UiDemo>& t);

    /// Preference key the hold count is saved under.
    std::string prefKey = "UiDemo_Holds";
    /// Seconds after the scene starts when the welcome message shows, and how long it stays.
    float messageDelay = 0.5f;
    float messageSeconds = 2.5f;
    std::string message = "HOLD THE GREEN BUTTON";

    /// Writes the count under prefKey.
    void SavePref(int value);
    /// A "ui_count" trace line with the number a label shows.
    void NoteCount(int value);
    /// A "ui_note" trace line.
    void Note(const std::string& text);
    /// Shows `text` on the tutorial's message panel at once / hides it.
    void ShowMessage(const std::string& text);
    void HideMessage();
    /// A hold gesture prompt, faded in over 0.3 s.
    void ShowHoldPrompt();
    void HidePrompt();

    void OnFirstFrame() override;

  private:
    Sequence Welcome();
    int lastCount_ = -1;
};

}  // namespace em
