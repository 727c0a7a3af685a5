#pragma once
// Draws a track: a flat ribbon of `width` extruded along a SplineTrack, sampled every
// `step` units, given to the MeshRenderer on the same object (made if missing).

#include "platform/core/color.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

class SplineTrack;

class TrackRibbon : public Component {
  public:
    static void Reflect(TypeBuilder<TrackRibbon>& t);
    Ref<SplineTrack> track;
    float width = 5.0f;
    /// Distance between cross-sections, world units.
    float step = 0.5f;
    /// Height above the path, so the runner's feet are on the ribbon.
    float lift = 0.0f;
    Color color{0.62f, 0.58f, 0.52f, 1.0f};

    void OnFirstFrame() override { Build(); }
    /// Rebuilds the ribbon now (after the track changed).
    void Build();
};

}  // namespace em
