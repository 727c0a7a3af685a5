/*
 * Puts stored values into labels and lets assets hand out references to scene objects. One
 * component subscribes to data-bank values and rewrites its label when they change; the other
 * reads a player preference when enabled, on request, or every frame if asked. Both find their
 * label on waking and write through LabelTarget, which ignores writes when no label is alive.
 * TextRefAssigner publishes its object's Text in a shared TextRef, where other code can fetch it
 * with GetText.
 */
#include "ui/text_links.h"

#include "foundations/value_traits.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// LinkTextWithDataBank
// ---------------------------------------------------------------------------------------------

void LinkTextWithDataBank::Reflect(TypeBuilder<LinkTextWithDataBank>& t) {
    t.Field("dataType", &LinkTextWithDataBank::type)
        .Field("before", &LinkTextWithDataBank::before)
        .Field("floatData", &LinkTextWithDataBank::floatData)
        .Field("intData", &LinkTextWithDataBank::intData)
        .Field("stringData", &LinkTextWithDataBank::stringData)
        .Field("after", &LinkTextWithDataBank::after);
}

void LinkTextWithDataBank::SetText(int value) {
    textMesh.Set(ToText(value));
}

void LinkTextWithDataBank::SetText(float value) {
    textMesh.Set(ToText(value));
}

void LinkTextWithDataBank::SetText(const std::string& value) {
    textMesh.Set(value);
}

void LinkTextWithDataBank::OnWake() {
    textMesh = LabelTarget(&GetGameObject());
    if (!textMesh.Valid())
        Log::Warning("LinkTextWithDataBank: no Text or TextLabel on this object", this);
    // SetText is overloaded, so the cast picks the int version for the handler. The three sources
    // are connected independently; if several are set, the latest change is what the label shows.
    if (intData)
        intConnection_ = intData->OnValueChange().Connect(
            Handler<int>::Method<static_cast<void (LinkTextWithDataBank::*)(int)>(
                &LinkTextWithDataBank::SetText)>(*this));
    if (floatData)
        floatConnection_ = floatData->OnValueChange().Connect(
            Handler<float>::Method<static_cast<void (LinkTextWithDataBank::*)(float)>(
                &LinkTextWithDataBank::SetText)>(*this));
    if (stringData)
        stringConnection_ = stringData->OnValueChange().Connect(
            Handler<std::string>::Method<static_cast<void (LinkTextWithDataBank::*)(
                const std::string&)>(&LinkTextWithDataBank::SetText)>(*this));
}

// ---------------------------------------------------------------------------------------------
// LinkTextWithPlayerPref
// ---------------------------------------------------------------------------------------------

void LinkTextWithPlayerPref::Reflect(TypeBuilder<LinkTextWithPlayerPref>& t) {
    t.Field("prefType", &LinkTextWithPlayerPref::type)
        .Field("before", &LinkTextWithPlayerPref::before)
        .Field("playerPrefName", &LinkTextWithPlayerPref::playerPrefName)
        .Field("after", &LinkTextWithPlayerPref::after)
        .Field("updateInUpdate", &LinkTextWithPlayerPref::updateInUpdate)
        .Operation("UpdateText", &LinkTextWithPlayerPref::UpdateText);
}

void LinkTextWithPlayerPref::OnWake() {
    _gui = LabelTarget(&GetGameObject());
    if (!_gui.Valid())
        Log::Warning("LinkTextWithPlayerPref: no Text or TextLabel on this object", this);
}

void LinkTextWithPlayerPref::OnEnable() {
    // Refreshes on every enable, so a preference changed while the object was disabled shows up
    // when it returns.
    UpdateText();
}

void LinkTextWithPlayerPref::OnFrame() {
    // Nothing here subscribes to preference changes, so polling is how the label follows them
    // while it stays enabled.
    if (updateInUpdate) UpdateText();
}

// Reads the entry as the chosen type, turns it into text and joins the parts without adding
// spaces: before "Level ", an Int entry of 3 and after "!" give "Level 3!". Any spacing must be in
// before or after.
void LinkTextWithPlayerPref::UpdateText() {
    std::string value;
    switch (type) {
        case Type::String:
            value = Prefs::GetString(playerPrefName, "");
            break;
        case Type::Float:
            // A missing entry reads as zero here and in the Int case, while a missing String entry
            // leaves only before and after.
            value = ToText(Prefs::GetFloat(playerPrefName, 0.0f));
            break;
        case Type::Int:
            value = ToText(Prefs::GetInt(playerPrefName, 0));
            break;
        default:
            return;  // not a way to read the entry: the label stays as it is
    }
    _gui.Set(before + value + after);
}

// ---------------------------------------------------------------------------------------------
// References
// ---------------------------------------------------------------------------------------------

void TextRef::Reflect(TypeBuilder<TextRef>& /*t*/) {}

Text* TextRef::GetText() const {
    return text.Get();
}

void TextRef::SetText(Text* label) {
    text = label;
}

void TextRefAssigner::Reflect(TypeBuilder<TextRefAssigner>& t) {
    t.Field("textRef", &TextRefAssigner::textRef);
}

void TextRefAssigner::OnWake() {
    if (!textRef) {
        // Without an asset there is nowhere to store the label, so waking stops here.
        Log::Error("TextRefAssigner: no TextRef to fill", this);
        return;
    }
    Text* label = GetGameObject().GetComponent<Text>();
    if (!label) Log::Error("TextRefAssigner: no Text on this object", this);
    // Runs even when no Text was found: the null replaces whatever the asset held, so GetText
    // won't return a label left by an earlier object.
    textRef->SetText(label);
}

// No fields are exposed to content; the image is supplied at run time through SetImage.
void ImageRef::Reflect(TypeBuilder<ImageRef>& /*t*/) {}

Image* ImageRef::GetImage() const {
    return image.Get();
}

void ImageRef::SetImage(Image* picture) {
    image = picture;
}

}  // namespace em
