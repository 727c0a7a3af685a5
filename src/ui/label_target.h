#pragma once
// The label a text component writes: a screen-space UI Text or a world-space TextLabel on one
// object. Held as a checked reference, so a label destroyed with its scene reads as absent.

#include <string>
#include <string_view>

#include "platform/core/object.h"

namespace em {

class GameObject;
class Text;
class TextLabel;

class LabelTarget {
  public:
    LabelTarget() = default;
    /// The UI text or, failing that, the world label on `object`.
    explicit LabelTarget(GameObject* object);

    /// A label was found and is still alive.
    bool Valid() const;
    /// Its current text ("" when none).
    std::string Get() const;
    /// Writes the text; false when there is no live label.
    bool Set(std::string_view text) const;

  private:
    Ref<Text> ui_;
    Ref<TextLabel> world_;
};

}  // namespace em
