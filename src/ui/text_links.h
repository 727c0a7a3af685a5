#pragma once
// Labels that show the data-bank value that changed last, or a preference-store entry between
// two fixed strings; and assets through which code reaches a label or an image of the
// current scene.
//
//   {"type": "LinkTextWithDataBank", "intData": {"asset": "Score"}}
//   {"type": "LinkTextWithPlayerPref", "prefType": "Int", "before": "Best: ",
//    "playerPrefName": "BestScore", "updateInUpdate": true}

#include <string>

#include "foundations/handler.h"
#include "foundations/typed_data.h"
#include "platform/content/data_asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "ui/label_target.h"

namespace em {

class Image;
class Text;
template <class T>
class TypeBuilder;

/// Shows whichever of its three assets changed last; writes nothing at wake.
class LinkTextWithDataBank : public Component {
  public:
    static void Reflect(TypeBuilder<LinkTextWithDataBank>& t);

    /// Kept for content; not read.
    enum class Type { Float = 0, Int = 1, String = 2 };
    Type type = Type::Int;
    std::string before;
    FloatScriptableData* floatData = nullptr;
    IntScriptableData* intData = nullptr;
    StringScriptableData* stringData = nullptr;
    std::string after;

    /// The integer in decimal.
    void SetText(int value);
    /// The float in general format (up to 7 significant digits).
    void SetText(float value);
    /// The string itself.
    void SetText(const std::string& value);

    void OnWake() override;

  private:
    LabelTarget textMesh;
    // Joined at wake, left when the component goes: leaving through them never touches an
    // asset (or a key) that was changed meanwhile.
    BankConnection intConnection_;
    BankConnection floatConnection_;
    BankConnection stringConnection_;
};

/// Shows `before` + a preference-store entry + `after`, when enabled and, with updateInUpdate,
/// every frame.
class LinkTextWithPlayerPref : public Component {
  public:
    static void Reflect(TypeBuilder<LinkTextWithPlayerPref>& t);

    /// How the entry is read (content key "prefType": "type" names the component).
    enum class Type { Int = 0, Float = 1, String = 2 };
    Type type = Type::Int;
    std::string before;
    std::string playerPrefName;
    std::string after;
    /// Reread every frame (the one polling label).
    bool updateInUpdate = false;

    /// Rereads the entry (int and float default 0, string "") and rewrites the label.
    void UpdateText();

    void OnWake() override;
    void OnEnable() override;
    void OnFrame() override;

  private:
    LabelTarget _gui;
};

/// A scene label reachable from an asset; filled by TextRefAssigner when its scene wakes.
class TextRef : public DataAsset {
  public:
    static void Reflect(TypeBuilder<TextRef>& t);
    /// The label; reads as null once its scene has gone (a reload), until the next scene
    /// fills it.
    Text* GetText() const;
    void SetText(Text* label);

  private:
    Ref<Text> text;  // checked: never dangles
};

/// Stores the UI text on its object into `textRef` when it wakes.
class TextRefAssigner : public Component {
  public:
    static void Reflect(TypeBuilder<TextRefAssigner>& t);
    TextRef* textRef = nullptr;
    void OnWake() override;
};

/// A scene image reachable from an asset (nothing in the game fills it yet).
class ImageRef : public DataAsset {
  public:
    static void Reflect(TypeBuilder<ImageRef>& t);
    /// The image; reads as null once its scene has gone.
    Image* GetImage() const;
    void SetImage(Image* picture);

  private:
    Ref<Image> image;
};

}  // namespace em
