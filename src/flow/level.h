#pragma once
// The root of every level template: the level's track and the units the player starts with.
// Init announces the level on `levelStarted`, where the player starts itself on it.
//
//   {"name": "Level", "components": [{"type": "Level", "levelSpline": {"ref": "Track"},
//                                     "startingYear": {"asset": "Level1_StartYear"}}],
//    "children": [{"name": "Track", "components": [{"type": "SplineTrack", ...}]}]}

#include "foundations/typed_data.h"
#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/spline/path_follower.h"

namespace em {

template <class T>
class TypeBuilder;
class LevelData;
class ChapterData;

class Level : public Component {
  public:
    static void Reflect(TypeBuilder<Level>& t);

    /// The track of this level.
    Ref<SplineTrack> levelSpline;
    /// The evolution units the player starts with, shown as a year.
    FloatScriptableData* startingYear = nullptr;
    /// The level's own era: units added to the starting year (the head-start upgrade's value),
    /// so later levels start further along the timeline.
    int baseYear = 0;

    virtual ~Level() = default;
    /// Announces this level on `levelStarted`, where the player starts on its track with
    /// PlayerUnits(). Nothing listening is logged as an error.
    /// The arguments are for levels that override it.
    virtual void Init(LevelData* levelData, ChapterData* chapterData);

    /// Raised by Init with the level once it is in place under the loader, before analytics
    /// hear of it. One list for the whole run: the player listens while it is enabled and holds
    /// the connection, so a player that goes stops listening.
    static CallbackList<Level*>& levelStarted();

    /// The units the player starts this level with: baseYear plus the starting year truncated
    /// toward zero (0 without one), held inside the int range.
    int PlayerUnits() const;

    /// The starting year as the player gets it: truncated toward zero, held inside the int
    /// range (a value that is not a number gives 0).
    static int StartingUnits(float year);
};

}  // namespace em
