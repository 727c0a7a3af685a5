#pragma once
// Text links: components that turn a data-bank value into a text with a composite format
// ("Score: {0}", see composite_format.h) and pass it to onDataChanged whenever the value
// changes. onDataChanged is an ordinary callback list, so any component with an operation
// taking a string can show the text: TextLabel.SetText today, the UI text tomorrow.
//
//   {"type": "TextDataLink", "data": {"asset": "Score"}, "format": "Score: {0}",
//    "onDataChanged": [{"target": {"ref": "Label"}, "call": "SetText"}]}

#include <string>

#include "foundations/composite_format.h"
#include "foundations/data_accessor.h"
#include "foundations/scriptable_data.h"
#include "platform/content/callback_list.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

/// The format and the text target shared by the links.
class TextLinkBase : public Component {
  public:
    static void Reflect(TypeBuilder<TextLinkBase>& t);
    /// Authored composite format; the value is argument 0.
    std::string format = "{0}";
    /// Called with every new text.
    CallbackList<std::string> onDataChanged;

  protected:
    /// Formats `value` and passes the text on; a broken format is logged (the text keeps the
    /// broken items as written).
    void PassText(const BoxedValue& value);
};

/// Follows a data asset's untyped change event.
class TextDataLink : public TextLinkBase {
  public:
    static void Reflect(TypeBuilder<TextDataLink>& t);
    /// Authored: any data asset; may be null.
    ScriptableData<>* data = nullptr;

    /// Follows `scriptableData` instead (null: follows nothing) and passes its text at once
    /// when running.
    void Set(ScriptableData<>* scriptableData);

    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnValue(const BoxedValue& value) { PassText(value); }
    void Subscribe();
    BankConnection connection_;
};

/// Follows an accessor's change event. While the key holds nothing no text is passed; the
/// first write brings the first text.
template <class TAccessor, class T>
class TextAccessorLink : public TextLinkBase {
  public:
    /// Authored key.
    TAccessor data;

    /// Follows `accessor`'s key instead, passing its text at once when running.
    void Set(const TAccessor& accessor) {
        connection_.Reset();
        data = accessor;
        if (IsRunning()) Subscribe();
    }

    void OnEnable() override { Subscribe(); }
    void OnDisable() override { connection_.Reset(); }

  private:
    void OnValue(const T& value) { PassText(BoxedValue(value)); }
    Handler<T> Self() { return Handler<T>::template Method<&TextAccessorLink::OnValue>(*this); }
    void Subscribe() {
        connection_.Reset();
        connection_ = data.OnValueChange().Connect(Self());
        T value{};
        if (data.TryGetValue(value)) PassText(BoxedValue(value));
    }
    BankConnection connection_;
};

class TextIntAccessorLink : public TextAccessorLink<IntDataAccessor, int> {};

}  // namespace em
