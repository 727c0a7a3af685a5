#pragma once
// A mining gate across the track in front of a block group. It demands the units of one
// evolution object of the timeline, shown on its sign. With enough units (equal is enough) the
// run stops for the tool's four swings and the gate's number counts down to 0 with each impact;
// with too few the blocks explode, the player is thrown back and loses units. While the runner
// comes near without the units, the sign is red and the units tag over the runner warns. A
// gate reacts to the player once: a second collider, or a later entry, does nothing.
//
//   {"type": "MiningGate", "_blocks": {"ref": "Blocks"}, "_text": {"ref": "Label"},
//    "_pickLvl": 2, "takeIfFailed": 5}
// with a ScriptableEventListener on the shared hit event calling UpdateVal.

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/renderers.h"
#include "track/blocks.h"

namespace em {

template <class T>
class TypeBuilder;

/// A parameterless event that lives for the whole process. Subscribing and unsubscribing
/// replace the list; a raise walks the list as it was when the raise began, so a change made
/// by a callback takes effect from the next raise. A raise reads the list in place (a list
/// replaced during it is kept until the outermost raise ends), so raising allocates nothing.
/// Main thread only.
class StaticEvent {
  public:
    /// Calls `callback` on each raise until `owner` unsubscribes or is destroyed.
    void Subscribe(const Component& owner, std::function<void()> callback);
    void Unsubscribe(const Component& owner);
    void Raise();
    size_t Count() const { return entries_.size(); }

  private:
    struct Entry {
        Ref<Component> owner;
        std::function<void()> callback;
    };
    void Replace(std::vector<Entry> next);
    std::vector<Entry> entries_;
    std::vector<std::vector<Entry>> retired_;  // lists replaced while a raise reads them
    int raising_ = 0;
};

class MiningGate : public Component {
  public:
    static void Reflect(TypeBuilder<MiningGate>& t);

    /// Red, the flash of a failed gate.
    static constexpr Color kFailColor{1, 0, 0, 1};

    /// The block group behind the gate; editor-set.
    Ref<Blocks> _blocks;
    /// Shows the required units; editor-set.
    Ref<TextLabel> _text;
    /// The timeline index of the object the gate demands.
    int _pickLvl = 1;
    /// Units taken when the player fails the gate.
    int takeIfFailed = 5;
    /// The sign the requirement stands on (optional): `readyColor` while the player has the
    /// units, `shortColor` while not, `passedColor` once mined.
    Ref<MeshRenderer> _sign;
    Color readyColor{0.16f, 0.2f, 0.32f, 1};
    Color shortColor{0.78f, 0.16f, 0.18f, 1};
    Color passedColor{0.2f, 0.62f, 0.3f, 1};
    /// Metres ahead of the runner within which a gate it cannot pass makes the units tag warn.
    float warnDistance = 30.0f;

    /// The last gate failed: the units the player had and the gate demanded, and when (game
    /// time). The fail screen names it when the level was lost there.
    struct Failure {
        Ref<MiningGate> gate;
        int units = 0;
        int required = 0;
        double time = -1.0;
    };
    static Failure& LastFailure();

    /// Raised whenever any mining gate is failed (every enabled tool reacts).
    static StaticEvent& failedGate();

    int PickLvl() const { return _pickLvl; }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    /// One impact on the counter: shows floor((1 − 0.25 × cur) × trueVal) and pulses; hides the
    /// label at the fourth.
    void UpdateVal();
    /// Whether the player has reached the gate (passed or failed).
    bool Reacted() const { return reacted_; }
    /// The required units, from the timeline at the first frame.
    int TrueVal() const { return trueVal; }
    /// This gate once the player passed it; only then do hits count it down.
    MiningGate* CurGate() const { return _curGate.Get(); }
    /// Hits counted so far.
    int HitCount() const { return cur; }
    /// Whether the units tag is warned by this gate now (ahead, near, too few units).
    bool Warning() const { return warning_; }

  private:
    Sequence Wait();
    Sequence Failed();
    glm::vec3 _textScale{1.0f};  // the label's scale at the first frame
    int trueVal = 0;
    Ref<MiningGate> _curGate;
    int cur = 0;
    bool reacted_ = false;
    bool warning_ = false;
    bool signShort_ = false, signPainted_ = false;  // the sign's colour is set on a change only
    void SetWarning(bool on);
    void PaintSign(const Color& c);
};

}  // namespace em
