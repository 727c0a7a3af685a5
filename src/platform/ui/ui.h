#pragma once
// UI: screen-space overlay canvases of ordinary game objects, their layout, what they draw, and
// pointer notifications. Screen points are pixels with a bottom-left origin, +y up (the
// input's space); layout is in canvas units (reference pixels). The format and the rules are
// described in docs/ui.md.
//
// Layout
//   canvas.h                  Canvas (sortingOrder, reference resolution and scale factor),
//                             CanvasScaleMode
//   rect_transform.h          RectTransform (anchors, pivot, anchoredPosition, sizeDelta;
//                             LocalRect, ScreenRect, GetWorldCorners), Rect, UiPlacement,
//                             UiLayout::PlacementOf / PlaceChild / PlaceCanvas
//   rect_transform_utility.h  RectTransformUtility: screen point <-> local point, anchored
//                             position, RectangleContainsScreenPoint
//   canvas_group.h            CanvasGroup (alpha, interactable, blocksRaycasts), GroupState
//
// What canvases draw
//   graphic.h                 Graphic (colour, raycastTarget), UiDrawContext, ToPixelRect
//   image.h                   Image (sprite name / ImageId, fill), ImageType, FillMethod
//   text.h                    Text (text, font face, fontSize, alignment, wrap, PreferredSize),
//                             UiFont; icons in any text as "{icon:coin}"
//   (render/image_library.h)  ImageLibrary: PNG pictures under content/images by name
//   ui_renderer.h             AppendUi(frame, pixelSize): the UI into a RenderFrame
//
// Pointer notifications
//   pointer_events.h          PointerEventData; PointerDownHandler, PointerUpHandler,
//                             PointerClickHandler, PointerEnterHandler, PointerExitHandler,
//                             DragHandler
//   ui_raycaster.h            UiRaycaster::RaycastTop / RaycastAll: what is under a point
//   event_system.h            EventSystem: input to notifications, IsPointerOverUi
//   button.h                  Button (onClick, interactable)
//   joystick_base.h           JoystickBase (Direction, Horizontal, Vertical, dead zone,
//                             handle range), AxisOptions
//
// Content
//   ui_types.h                RegisterUiTypes()
//
// Internal to this folder: ui_tree.h (running canvases and the draw-order walk).

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick_base.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_raycaster.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_types.h"
