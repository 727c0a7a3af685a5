#pragma once
// The level's progress along the top of the HUD: a bar that fills from the start of the track
// to its end as the runner goes, with a mark where each mining gate stands (dimmed once the
// runner has reached it). The marks are clones of `mark`, placed when a level is loaded.
//
//   {"type": "LevelProgressBar", "follower": {"ref": "/Player", "component": "PathFollower"},
//    "fill": {"ref": "Fill"}, "marks": {"ref": "Marks"}, "mark": {"ref": "Marks/Mark"}}

#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;
class Image;
class Graphic;
class PathFollower;
class SplineTrack;
class MiningGate;

class LevelProgressBar : public Component {
  public:
    static void Reflect(TypeBuilder<LevelProgressBar>& t);
    /// The runner's place on the track.
    Ref<PathFollower> follower;
    /// A horizontal Filled image: its fill is the share of the track run.
    Ref<Image> fill;
    /// The rectangle the marks are placed across (from its left edge at the start to its right
    /// edge at the end), and the mark cloned for each mining gate (kept hidden itself).
    Ref<GameObject> marks, mark;
    /// The marks' colour once their gate has been reached.
    Color reachedColor{0.25f, 0.2f, 0.18f, 0.85f};

    void OnFrame() override;

    /// Where along the track (0..1) each gate's mark stands, in the order of the level.
    const std::vector<float>& MarkFractions() const { return fractions_; }
    /// The nearest fraction of `track` to a world point (to within a 1/400 of the track).
    static float NearestFraction(const SplineTrack& track, const glm::vec3& at);

  private:
    void PlaceMarks(const SplineTrack& track);
    const SplineTrack* placedFor_ = nullptr;
    std::vector<Ref<GameObject>> clones_;
    std::vector<Ref<MiningGate>> gates_;
    std::vector<float> fractions_;
};

void RegisterLevelProgressTypes();

}  // namespace em
