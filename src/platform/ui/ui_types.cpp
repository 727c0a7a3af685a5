#include "platform/ui/ui_types.h"

#include "platform/content/content.h"
#include "platform/ui/ui.h"

namespace em {

void RegisterUiTypes() {
    // Enums -------------------------------------------------------------------------------
    // TextAlign is shared with world-space labels; registering it twice would do nothing,
    // but this is its one place.
    RegisterEnum<TextAlign>(
        "TextAlign",
        {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
    // FontFace is shared with world-space labels too.
    RegisterEnum<FontFace>("FontFace", {{"Regular", FontFace::Regular}, {"Bold", FontFace::Bold}});
    RegisterEnum<VerticalAlign>("VerticalAlign", {{"Top", VerticalAlign::Top},
                                                  {"Middle", VerticalAlign::Middle},
                                                  {"Bottom", VerticalAlign::Bottom}});
    RegisterEnum<CanvasScaleMode>("CanvasScaleMode",
                                  {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                                   {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    RegisterEnum<ImageType>("ImageType",
                            {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
    RegisterEnum<FillMethod>(
        "FillMethod", {{"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical}});
    RegisterEnum<AxisOptions>("AxisOptions", {{"Both", AxisOptions::Both},
                                              {"Horizontal", AxisOptions::Horizontal},
                                              {"Vertical", AxisOptions::Vertical}});

    // Layout ------------------------------------------------------------------------------
    RegisterComponent<Canvas>("Canvas", [](TypeBuilder<Canvas>& t) {
        t.Field("sortingOrder", &Canvas::sortingOrder)
            .Field("scaleMode", &Canvas::scaleMode)
            .Field("referenceResolution", &Canvas::referenceResolution)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .Field("scaleFactor", &Canvas::scaleFactor);
    });
    RegisterComponent<RectTransform>("RectTransform", [](TypeBuilder<RectTransform>& t) {
        t.Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta);
    });
    RegisterComponent<CanvasGroup>("CanvasGroup", [](TypeBuilder<CanvasGroup>& t) {
        t.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
            .Operation("SetAlpha", &CanvasGroup::SetAlpha)
            .Operation("SetInteractable", &CanvasGroup::SetInteractable)
            .Operation("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
    });

    // Graphics ----------------------------------------------------------------------------
    RegisterComponent<Graphic>("Graphic", [](TypeBuilder<Graphic>& t) {
        t.Field("color", &Graphic::color)
            .Field("raycastTarget", &Graphic::raycastTarget)
            .Operation("SetRaycastTarget", &Graphic::SetRaycastTarget);
    });
    RegisterComponent<Image>("Image", [](TypeBuilder<Image>& t) {
        t.Base<Graphic>()
            .Field("sprite", &Image::sprite)
            .Field("uvRect", &Image::uvRect)
            .Field("imageType", &Image::imageType)
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("fillAmount", &Image::fillAmount)
            .Operation("SetFillAmount", &Image::SetFillAmount);
    });
    RegisterComponent<Text>("Text", [](TypeBuilder<Text>& t) {
        t.Base<Graphic>()
            .Field("text", &Text::text)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment)
            .Field("verticalAlignment", &Text::verticalAlignment)
            .Field("wrap", &Text::wrap)
            .Field("font", &Text::font)
            .Operation("SetText", &Text::SetText);
    });

    // Input -------------------------------------------------------------------------------
    RegisterComponent<EventSystem>("EventSystem", [](TypeBuilder<EventSystem>& t) {
        t.Field("dragThreshold", &EventSystem::dragThreshold);
    });
    RegisterComponent<Button>("Button", [](TypeBuilder<Button>& t) {
        t.Field("onClick", &Button::onClick)
            .Field("interactable", &Button::interactable)
            .Operation("SetInteractable", &Button::SetInteractable);
    });
    RegisterComponent<JoystickBase>("JoystickBase", [](TypeBuilder<JoystickBase>& t) {
        t.Field("background", &JoystickBase::background)
            .Field("handle", &JoystickBase::handle)
            .Field("handleRange", &JoystickBase::handleRange)
            .Field("deadZone", &JoystickBase::deadZone)
            .Field("axisOptions", &JoystickBase::axisOptions)
            .Field("snapX", &JoystickBase::snapX)
            .Field("snapY", &JoystickBase::snapY);
    });
}

}  // namespace em
