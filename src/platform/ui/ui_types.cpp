/*
 * Binds the names used in content to the UI's C++ enums and component classes. Enums come first,
 * then components grouped by purpose. The calls only fill the content registry; no canvas or
 * element is created here.
 */
#include "platform/ui/ui_types.h"

#include "platform/content/content.h"
#include "platform/ui/ui.h"

namespace em {

// Content can name a UI component or enum value only after this has run, so call it before loading
// scenes or templates. A new component needs its own line here as well as its class.
void RegisterUiTypes() {
    // Enums -------------------------------------------------------------------------------
    // TextAlign is shared with world-space labels; registering it twice would do nothing,
    // but this is its one place.
    RegisterEnum<TextAlign>(
        "TextAlign",
        {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
    // FontFace is shared with world-space labels too.
    RegisterEnum<FontFace>("FontFace", {{"Regular", FontFace::Regular}, {"Bold", FontFace::Bold}});
    // The quoted string is what content has to write. Renaming the C++ enumerator leaves content
    // alone; changing the string breaks files that use the old one.
    RegisterEnum<VerticalAlign>("VerticalAlign", {{"Top", VerticalAlign::Top},
                                                  {"Middle", VerticalAlign::Middle},
                                                  {"Bottom", VerticalAlign::Bottom}});
    RegisterEnum<ScreenMatchMode>("ScreenMatchMode",
                                  {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                   {"Expand", ScreenMatchMode::Expand},
                                   {"Shrink", ScreenMatchMode::Shrink}});
    RegisterEnum<CanvasScaleMode>("CanvasScaleMode",
                                  {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                   {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    RegisterEnum<ImageType>("ImageType", {{"Simple", ImageType::Simple},
                                          {"Filled", ImageType::Filled},
                                          {"Sliced", ImageType::Sliced}});
    RegisterEnum<FillMethod>(
        "FillMethod", {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}});
    RegisterEnum<AxisOptions>("AxisOptions", {{"Both", AxisOptions::Both},
                                              {"Horizontal", AxisOptions::Horizontal},
                                              {"Vertical", AxisOptions::Vertical}});

    // Layout ------------------------------------------------------------------------------
    RegisterComponent<Canvas>("Canvas");
    RegisterComponent<RectTransform>("RectTransform");
    RegisterComponent<CanvasGroup>("CanvasGroup");

    // Graphics ----------------------------------------------------------------------------
    RegisterComponent<Graphic>("Graphic");
    RegisterComponent<Image>("Image");
    // The registered name stands apart from the class name: content finds the component by the
    // string, while the template argument decides which class is built.
    RegisterComponent<Text>("Text");

    // Input -------------------------------------------------------------------------------
    RegisterComponent<EventSystem>("EventSystem");
    RegisterComponent<Button>("Button");
    RegisterComponent<JoystickBase>("JoystickBase");
}

}  // namespace em
