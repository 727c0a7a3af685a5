#pragma once
// Registers the animation types with the content loader: clips and animator controllers as data
// assets, Animator and ClipPlayer as components, and the structs and enums they hold.

namespace em {

/// Safe to call more than once; call before the content loads.
void RegisterAnimationTypes();

}  // namespace em
