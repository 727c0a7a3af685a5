/*
 * Turns a data asset's value into formatted text and hands it to a callback list. TextDataLink
 * joins the asset's untyped change event when enabled, or when given another asset while running,
 * and both that first value and later changes go through PassText.
 */
#include "foundations/text_links.h"

#include "foundations/blackboard.h"
#include "foundations/callback_args.h"
#include "foundations/data_listeners.h"
#include "foundations/foundations_demo.h"
#include "foundations/polymorphic_codec.h"
#include "foundations/state_listeners.h"
#include "foundations/state_machine.h"
#include "foundations/state_machine_manager.h"
#include "foundations/typed_data.h"
#include "platform/content/content.h"

#include "platform/content/reflection.h"

#include "platform/core/log.h"

namespace em {

void TextLinkBase::PassText(const BoxedValue& value) {
    std::string error;
    std::string text = FormatComposite(format, value, &error);
    if (!error.empty()) Log::Warning(error, this);
    onDataChanged.Invoke(std::move(text));
}

void TextDataLink::Set(ScriptableData<>* scriptableData) {
    connection_.Reset();
    data = scriptableData;
    // When not running only the pointer changes, and OnEnable subscribes to the new asset later.
    if (IsRunning()) Subscribe();
}

void TextDataLink::OnEnable() {
    Subscribe();
}

void TextDataLink::OnDisable() {
    connection_.Reset();
}

void TextDataLink::Subscribe() {
    // Dropped before the null test, so a link without data follows nothing.
    connection_.Reset();
    if (!data) return;
    connection_ = data->OnRawValueChange().Connect(
        Handler<BoxedValue>::Method<&TextDataLink::OnValue>(*this));
    // The event reports only changes, so the present value is sent by hand. With a value of 5 and
    // the format "Score: {0}", enabling sends "Score: 5" at once.
    PassText(data->RawValue());
}

void TextLinkBase::Reflect(TypeBuilder<TextLinkBase>& t) {
    t.Field("format", &TextLinkBase::format).Field("onDataChanged", &TextLinkBase::onDataChanged);
}

void TextDataLink::Reflect(TypeBuilder<TextDataLink>& t) {
    t.Base<TextLinkBase>().Field("data", &TextDataLink::data).Operation("Set", &TextDataLink::Set);
}

}  // namespace em
