/*
 * Finds the label on an object once, then reads and writes it through whichever of two references
 * was filled.
 */
#include "ui/label_target.h"

#include "platform/core/game_object.h"
#include "platform/render/renderers.h"
#include "platform/ui/text.h"

namespace em {

LabelTarget::LabelTarget(GameObject* object) {
    if (!object) return;
    // The UI text wins when an object has both, and at most one reference is ever set.
    if (Text* t = object->GetComponent<Text>())
        ui_ = t;
    else if (TextLabel* l = object->GetComponent<TextLabel>())
        world_ = l;
}

bool LabelTarget::Valid() const {
    return ui_ || world_;
}

std::string LabelTarget::Get() const {
    if (const Text* t = ui_.Get()) return t->text;
    if (const TextLabel* l = world_.Get()) return l->text;
    return {};
}

// Without a live label nothing is written, so callers may ignore the result.
bool LabelTarget::Set(std::string_view text) const {
    if (Text* t = ui_.Get()) {
        t->text = text;
        return true;
    }
    if (TextLabel* l = world_.Get()) {
        l->text = std::string(text);
        return true;
    }
    return false;
}

}  // namespace em
