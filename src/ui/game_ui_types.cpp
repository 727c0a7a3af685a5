/*
 * Gives the content system the names under which scenes and assets refer to the UI's components,
 * assets and enum values. RegisterGameUiTypes is the single entry point; it registers the easing
 * names through a local helper, then the remaining types one by one. The strings are what content
 * spells out, so changing one breaks the content that uses it, even though the code still
 * compiles.
 */
#include "ui/game_ui_types.h"

#include "platform/content/content.h"
#include "platform/tween/easing.h"
#include "ui/button_animations.h"
#include "ui/button_holding.h"
#include "ui/data_text.h"
#include "ui/mouse_trail.h"
#include "ui/safe_area.h"
#include "ui/text_links.h"
#include "ui/touch_visuals.h"
#include "ui/ui_behaviour.h"
#include "ui/ui_demo.h"
#include "ui/ui_move_tween.h"
#include "ui/ui_to_world.h"

namespace em {

namespace {

// Easing names as content writes them ("OutQuad"); the list follows the enum.
void RegisterEase() {
// Builds the string and the value from one token, so EM_EASE(OutQuad) gives {"OutQuad",
// Ease::OutQuad} and the two cannot drift apart.
#define EM_EASE(name) {#name, Ease::name}
    RegisterEnum<Ease>(
        "Ease",
        {EM_EASE(Linear),     EM_EASE(InSine),     EM_EASE(OutSine),    EM_EASE(InOutSine),
         EM_EASE(InQuad),     EM_EASE(OutQuad),    EM_EASE(InOutQuad),  EM_EASE(InCubic),
         EM_EASE(OutCubic),   EM_EASE(InOutCubic), EM_EASE(InQuart),    EM_EASE(OutQuart),
         EM_EASE(InOutQuart), EM_EASE(InQuint),    EM_EASE(OutQuint),   EM_EASE(InOutQuint),
         EM_EASE(InExpo),     EM_EASE(OutExpo),    EM_EASE(InOutExpo),  EM_EASE(InCirc),
         EM_EASE(OutCirc),    EM_EASE(InOutCirc),  EM_EASE(InBack),     EM_EASE(OutBack),
         EM_EASE(InOutBack),  EM_EASE(InElastic),  EM_EASE(OutElastic), EM_EASE(InOutElastic),
         EM_EASE(InBounce),   EM_EASE(OutBounce),  EM_EASE(InOutBounce)});
#undef EM_EASE
    // The list holds Linear plus ten families of In, Out and InOut: 1 + 10 x 3 = 31. The check
    // compares the enum's count with that number, not with the list, so update both together.
    static_assert(kEaseCount == 31, "a new easing needs its content name here");
}

}  // namespace

void RegisterGameUiTypes() {
    RegisterEase();
    RegisterEnum<ButtonAnimations::ScaleWay>("ScaleWay",
                                             {{"Decrease", ButtonAnimations::ScaleWay::Decrease},
                                              {"Increase", ButtonAnimations::ScaleWay::Increase}});
    // An asset rather than a component: buttons point to it by name through their data field, so
    // several can share one set of settings.
    RegisterAsset<ButtonAnimations>("ButtonAnimations");
    RegisterComponent<UIBehaviourBase>("UIBehaviourBase");
    RegisterComponent<UI_MoveTween>("UI_MoveTween");
    RegisterComponent<ButtonHolding>("ButtonHolding");
    RegisterComponent<SafeArea>("SafeArea");
    RegisterEnum<DataMode>("DataMode",
                           {{"Bank", DataMode::Bank}, {"Accessor", DataMode::Accessor}});
    // The DataText template leaves CreateAnimateTween pure, so it is this concrete label that gets
    // registered.
    RegisterComponent<IntDataText>("IntDataText");
    // This enum and the player-pref one below are both called Type in their classes; the class
    // name in front keeps their registered names distinct.
    RegisterEnum<LinkTextWithDataBank::Type>("LinkTextWithDataBankType",
                                             {{"Float", LinkTextWithDataBank::Type::Float},
                                              {"Int", LinkTextWithDataBank::Type::Int},
                                              {"String", LinkTextWithDataBank::Type::String}});
    RegisterComponent<LinkTextWithDataBank>("LinkTextWithDataBank");
    RegisterEnum<LinkTextWithPlayerPref::Type>("LinkTextWithPlayerPrefType",
                                               {{"Int", LinkTextWithPlayerPref::Type::Int},
                                                {"Float", LinkTextWithPlayerPref::Type::Float},
                                                {"String", LinkTextWithPlayerPref::Type::String}});
    RegisterComponent<LinkTextWithPlayerPref>("LinkTextWithPlayerPref");
    RegisterAsset<TextRef>("TextRef");
    RegisterAsset<ImageRef>("ImageRef");
    RegisterComponent<TextRefAssigner>("TextRefAssigner");
    RegisterComponent<UIToWorld>("UIToWorld");
    RegisterComponent<UiToWorldTest>("UiToWorldTest");
    RegisterComponent<HandUI>("HandUI");
    RegisterComponent<CursorFollow>("CursorFollow");
    RegisterComponent<LocalTrail>("LocalTrail");
    RegisterComponent<MouseTrailController>("MouseTrailController");
    RegisterComponent<UiDemo>("UiDemo");
}

}  // namespace em
