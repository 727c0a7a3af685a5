#pragma once
// The evolution timeline: the objects the character can carry, each from a threshold of
// evolution units (the year shown on the calendar) on.
//
//   data/Timeline.json  {"type": "ObjectDataBank",
//                        "objectDatasList": [{"asset": "Stick"}, {"asset": "Axe"}],
//                        "lowestValueObjectData": {"asset": "Stick"}}
//   data/Axe.json       {"type": "ObjectData", "unitDisplay": 100,
//                        "prefab": {"template": "templates/tools/axe.json"}}

#include <string>
#include <vector>

#include "platform/content/data_asset.h"
#include "platform/content/template_ref.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

/// One evolution object of the timeline.
class ObjectData : public DataAsset {
  public:
    /// A designer's tag; no logic reads it.
    enum class objectEnumType { OBJ001 = 0, OBJ002 = 1, OBJ003 = 2, OBJ004 = 3, OBJ005 = 4 };

    static void Reflect(TypeBuilder<ObjectData>& t);

    /// Position in the bank's list; set at run time by ObjectDataBank::ManualAwake.
    int index = 0;
    /// The threshold in evolution units from which this object is the current one.
    int unitDisplay = 0;
    /// What the character carries; its root holds a ToolInstance and an ObjectItem.
    TemplateRef prefab;
    objectEnumType myObjectType = objectEnumType::OBJ001;

    void ManualAwake(int a) { index = a; }
    int GetIndex() const { return index; }
};

/// The timeline: evolution objects in ascending order of threshold.
class ObjectDataBank : public DataAsset {
  public:
    static void Reflect(TypeBuilder<ObjectDataBank>& t);

    /// At least one entry, ascending by unitDisplay.
    std::vector<ObjectData*> objectDatasList;
    /// The object for units below every threshold: the first of the list.
    ObjectData* lowestValueObjectData = nullptr;

    /// Numbers every entry by its position. An unset lowest object, or one that is not in the
    /// list, is logged once and replaced by the entry of the lowest threshold, so every object
    /// a lookup can return has an index into the list.
    void ManualAwake();
    /// The object with the greatest threshold not above `year` (the earlier of equal ones);
    /// below every threshold the lowest object. nullptr only for an empty list.
    ObjectData* GetObjectInTimeline(int year) const;
    /// The threshold of object `l`, capped at the last object (and at the first below 0).
    int GetValByLevel(int l) const;
    /// Progress, 0..1, from the current object toward the next: (cur − u) / (next − cur),
    /// so it reaches 1 halfway between two thresholds; the last object's next is u + 20.
    float GetFIll(int cur) const;
    int GetLenghtOfObjectList() const { return static_cast<int>(objectDatasList.size()); }

    void Validate(std::vector<std::string>& problems) const override;

  private:
    /// The candidate a lookup starts from: the lowest object when it is in the list, else the
    /// entry of the lowest threshold.
    ObjectData* Lowest() const;
    bool warnedLowest_ = false;
};

/// Marks the root of an evolution object; the player keeps the one of the current object.
class ObjectItem : public Component {};

void RegisterObjectDataTypes();

}  // namespace em
