#pragma once
// The game's UI behaviour on top of the engine's canvases: panels, buttons, labels bound to
// data, screen-world helpers and touch visuals. Main thread only; every piece is a scene
// component or a data asset configured in content.
//
//   ui_behaviour.h      UIBehaviour (Open / Close), UIBehaviourBase: canvas switch, fade, animator
//   ui_move_tween.h     UI_MoveTween: A -> B passes with a rest at A, looped
//   button_animations.h ButtonAnimations (asset): press, release and idle-pulse settings
//   button_holding.h    ButtonHolding: down / up / click lists, drag-out, block after release
//   data_text.h         DataMode, DataText<TData, TAccessor, TValue>, IntDataText (counting)
//   text_links.h        LinkTextWithDataBank, LinkTextWithPlayerPref, TextRef, TextRefAssigner,
//                       ImageRef
//   label_target.h      LabelTarget: a checked UI Text or world TextLabel
//   ui_to_world.h       UIToWorld (GetPos: 10 units along the ray through an element),
//                       UiToWorldTest, ScreenPointOf
//   touch_visuals.h     HandUI, CursorFollow, PlaceOnScreenPoint
//   mouse_trail.h       MouseTrailController, LocalTrail
//   ui_demo.h           UiDemo: the demo scene's helpers
//   game_ui_types.h     RegisterGameUiTypes() (also the "Ease" enum for content)

#include "ui/button_animations.h"
#include "ui/button_holding.h"
#include "ui/data_text.h"
#include "ui/game_ui_types.h"
#include "ui/label_target.h"
#include "ui/mouse_trail.h"
#include "ui/text_links.h"
#include "ui/touch_visuals.h"
#include "ui/ui_behaviour.h"
#include "ui/ui_move_tween.h"
#include "ui/ui_to_world.h"
