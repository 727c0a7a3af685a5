#include "foundations/text_links.h"

#include "platform/core/log.h"

namespace em {

void TextLinkBase::PassText(const BoxedValue& value) {
    std::string error;
    std::string text = FormatComposite(format, value, &error);
    if (!error.empty()) Log::Warning(error, this);
    onDataChanged.Invoke(std::move(text));
}

void TextDataLink::Set(ScriptableData<>* scriptableData) {
    Unsubscribe();
    data = scriptableData;
    if (IsRunning()) Subscribe();
}

void TextDataLink::OnEnable() {
    Subscribe();
}

void TextDataLink::OnDisable() {
    Unsubscribe();
}

void TextDataLink::OnDestroy() {
    Unsubscribe();
}

void TextDataLink::Subscribe() {
    Unsubscribe();
    if (!data) return;
    subscribed_ = data->OnRawValueChange();
    subscribed_.Subscribe(Handler<BoxedValue>::Method<&TextDataLink::OnValue>(*this));
    PassText(data->RawValue());
}

void TextDataLink::Unsubscribe() {
    subscribed_.Unsubscribe(Handler<BoxedValue>::Method<&TextDataLink::OnValue>(*this));
    subscribed_ = {};
}

}  // namespace em
