#pragma once
// Labels bound to one data-bank value, through a data asset (Bank mode) or an accessor key
// (Accessor mode), rewritten whenever the value changes, optionally counting from the old
// value to the new one. Code and wiring may also hand a label a figure of their own (CountTo),
// which it shows as it would a change of its value: the win screen's figures and the money
// counter are labels of this kind, bound to nothing.
//
//   {"type": "IntDataText", "mode": "Bank", "data": {"asset": "Level"}, "offset": 1,
//    "Format": "LEVEL {0}", "animate": true, "animateDuration": 0.5}
//   {"type": "IntDataText", "Format": "+{0}$", "compact": true, "animate": true,
//    "animateDuration": 0.8, "easeType": "OutQuad", "realTime": true}
//
// Before the label's first frame (values written while the scene wakes) and with `animate`
// off the text is written at once; afterwards a change starts a count tween. A new value
// during a count stops it where it is and counts on from the number shown. A count always
// ends on its figure exactly, however large; with `realTime` it runs on unscaled time, so a
// slow-motion beat or a pause does not hold it half-way.

#include <cmath>
#include <string>

#include "foundations/boxed_value.h"
#include "foundations/composite_format.h"
#include "foundations/data_accessor.h"
#include "foundations/handler.h"
#include "foundations/scriptable_data.h"
#include "foundations/typed_data.h"
#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween_engine.h"
#include "ui/label_target.h"

namespace em {

template <class T>
class TypeBuilder;

/// How a DataText is bound.
enum class DataMode { Bank = 0, Accessor = 1 };

template <class TData, class TAccessor, class TValue>
class DataText : public Component {
  public:
    /// The label's object; unset: this object. Its UI Text or world TextLabel is written.
    Ref<GameObject> Text;
    /// Composite format with the value as argument 0; empty: the label's authored text.
    std::string Format;
    DataMode mode = DataMode::Bank;
    TData* data = nullptr;
    TAccessor accessor;
    /// Count from the old value to the new one instead of jumping.
    bool animate = false;
    float animateDuration = 0.5f;
    /// How a count moves towards its figure.
    Ease easeType = kDefaultEase;
    /// Count on unscaled time (screens that must not stall under slow motion or a pause).
    bool realTime = false;

    /// Binds to `d` (Bank mode) and shows its value; null unbinds and counts 0, text kept.
    void SetData(TData* d) {
        Tw.Kill(false);
        StopListenValue();
        data = d;
        mode = DataMode::Bank;
        accessor = TAccessor();
        if (!d) {
            CurrentValue = TValue{};
            return;
        }
        connection_ = d->OnValueChange().Connect(Self());
        UpdateText(d->Value());
    }
    /// Binds to `acc`'s key (Accessor mode) and shows its value once the key holds one.
    void SetAccessor(const TAccessor& acc) {
        Tw.Kill(false);
        StopListenValue();
        accessor = acc;
        mode = DataMode::Accessor;
        data = nullptr;
        connection_ = accessor.OnValueChange().Connect(Self());
        TValue v{};
        if (accessor.TryGetValue(v)) UpdateText(v);
    }

    /// Shows `v` as a change of the bound value would be shown: counted once the label has
    /// started and `animate` is on, at once otherwise. The binding, if any, is kept.
    void CountTo(TValue v) { CountToAfter(v, 0.0f); }
    /// The same, the count holding the number shown for `delay` seconds first.
    void CountToAfter(TValue v, float delay) {
        Tw.Kill(false);
        const TValue start = CountStart();
        if (!hasStarted_ || !animate || animateDuration <= 0.0f || start == v) {
            UpdateText(v);
            return;
        }
        Tw = CreateAnimateTween(start, v, animateDuration);
        Tw.SetEase(easeType).SetRealTime(realTime);
        if (delay > 0.0f) Tw.SetDelay(delay);
        Ref<DataText> self(this);
        Tw.OnComplete([self] {
            if (DataText* d = self.Get()) d->Tw = {};
        });
    }
    /// Stops a count and shows `v` at once.
    void ShowNow(TValue v) {
        Tw.Kill(false);
        UpdateText(v);
    }

    /// The value the label shows now.
    TValue GetCurrentValue() const { return CurrentValue; }
    /// The running count, if any.
    TweenHandle CountTween() const { return Tw; }
    /// The label's first frame has run.
    bool Started() const { return hasStarted_; }

    void OnWake() override {
        if (!Text) {
            Text = &GetGameObject();
            label_ = LabelTarget(&GetGameObject());
            if (Format.empty()) Format = label_.Get();
        } else {
            label_ = LabelTarget(Text.Get());
            if (Format.empty()) Format = label_.Get();
        }
        if (!label_.Valid())
            Log::Warning("DataText: no Text or TextLabel on its label object; nothing is shown",
                         this);
        if (mode == DataMode::Bank && data)
            SetData(data);
        else if (mode == DataMode::Accessor && !accessor.dataKey.empty())
            SetAccessor(accessor);
    }
    void OnFirstFrame() override { hasStarted_ = true; }
    void OnDestroy() override {
        Tw.Kill(false);
        StopListenValue();
    }

  protected:
    void StopListenValue() { connection_.Reset(); }
    void OnValueChanged(const TValue& value) { CountTo(value); }
    void UpdateText(const TValue& v) {
        if (!label_.Valid()) {
            label_ = LabelTarget(Text ? Text.Get() : &GetGameObject());
            if (Format.empty()) Format = label_.Get();
        }
        UpdateCurrentValue(v);
        std::string error;
        const std::string text = FormatComposite(Format, Shown(), &error);
        if (!error.empty()) Log::Warning(error, this);
        label_.Set(text);
    }
    /// Where a count begins: the number the label counts in.
    virtual TValue CountStart() const { return CurrentValue; }
    /// A tween that writes the figures from `start` to `end` over `duration`, ending on `end`;
    /// its easing, clock and delay are set by the caller.
    virtual TweenHandle CreateAnimateTween(TValue start, TValue end, float duration) = 0;
    /// What goes into the format as argument 0.
    virtual BoxedValue Shown() const { return BoxedValue(CurrentValue); }
    virtual void UpdateCurrentValue(const TValue& v) { CurrentValue = v; }

    TValue CurrentValue{};
    TweenHandle Tw;

  private:
    Handler<TValue> Self() {
        return Handler<TValue>::template Method<&DataText::OnValueChanged>(*this);
    }
    bool hasStarted_ = false;
    LabelTarget label_;
    BankConnection connection_;
};

/// An integer label: shows the value plus `offset`, counting in whole numbers (halves round to
/// the even neighbour), and tells `onValueChanged` every number it shows. With `compact` the
/// number is written in the money's compact form ("1.2K").
class IntDataText : public DataText<IntScriptableData, IntDataAccessor, int> {
  public:
    static void Reflect(TypeBuilder<IntDataText>& t);

    /// Added to the bound value for display (1 shows a 0-based level index as a level number).
    int offset = 0;
    /// Every number shown, offset included.
    CallbackList<int> onValueChanged;
    /// Write the number as the money and gain labels do: "999", "1.2K", "3.5M".
    bool compact = false;

    /// The number shown for a count value: nearest integer, halves to even.
    static int RoundCount(float v);
    /// The figure a count from `start` to `end` shows at eased progress `p`: the nearest
    /// integer (halves to even) to start + (end - start) * p, exact at 0 and 1 for any ints.
    static int CountFigure(int start, int end, float p);

  protected:
    int CountStart() const override { return CurrentValue - offset; }
    TweenHandle CreateAnimateTween(int start, int end, float duration) override;
    void UpdateCurrentValue(const int& v) override;
    BoxedValue Shown() const override;
};

}  // namespace em
