/*
 * Maps a count of evolution units onto an ordered list of threshold objects, giving the current
 * object, a level's threshold and the progress toward the next one. ManualAwake has to run before
 * an object's index is used, since it writes each entry's list position into the entry itself. The
 * lookups after that are const and rescan the list on each call, so they keep no cached state.
 * Null entries are reported by Validate and stepped over by the scans.
 */
#include "player/object_data.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/content/content.h"
#include "platform/core/log.h"

namespace em {

void ObjectData::Reflect(TypeBuilder<ObjectData>& t) {
    // A loaded index lasts only until ObjectDataBank::ManualAwake overwrites it with the list
    // position.
    t.Field("index", &ObjectData::index, {0, 10'000})
        .Field("unitDisplay", &ObjectData::unitDisplay, {0, 1'000'000})
        .Field("prefab", &ObjectData::prefab)
        .Field("myObjectType", &ObjectData::myObjectType);
}

void ObjectDataBank::Reflect(TypeBuilder<ObjectDataBank>& t) {
    t.Field("objectDatasList", &ObjectDataBank::objectDatasList)
        .Field("lowestValueObjectData", &ObjectDataBank::lowestValueObjectData);
}

void ObjectDataBank::Validate(std::vector<std::string>& problems) const {
    if (objectDatasList.empty()) {
        problems.push_back(fmt::format(
            "ObjectDataBank '{}': objectDatasList is empty; a timeline needs at least one object",
            Name()));
        return;
    }
    for (size_t i = 0; i < objectDatasList.size(); ++i) {
        if (!objectDatasList[i]) {
            problems.push_back(
                fmt::format("ObjectDataBank '{}': objectDatasList/{} is null", Name(), i));
            continue;
        }
        // Only direct neighbours are compared, and a null predecessor skips the check. Equal
        // thresholds pass: 0, 100, 100 is accepted, while 0, 100, 50 reports entry 2.
        if (i > 0 && objectDatasList[i - 1] &&
            objectDatasList[i]->unitDisplay < objectDatasList[i - 1]->unitDisplay)
            problems.push_back(fmt::format(
                "ObjectDataBank '{}': objectDatasList/{} ('{}', {}) comes after a higher "
                "threshold ({}); the list must ascend",
                Name(), i, objectDatasList[i]->Name(), objectDatasList[i]->unitDisplay,
                objectDatasList[i - 1]->unitDisplay));
    }
}

ObjectData* ObjectDataBank::Lowest() const {
    if (objectDatasList.empty()) return nullptr;
    // Membership is tested by pointer, because an object outside the list would carry an index
    // that ManualAwake never set.
    if (lowestValueObjectData && std::find(objectDatasList.begin(), objectDatasList.end(),
                                           lowestValueObjectData) != objectDatasList.end())
        return lowestValueObjectData;
    ObjectData* lowest = nullptr;
    // The strict comparison keeps the earlier of two equal thresholds; a list of nulls yields
    // nullptr.
    for (ObjectData* d : objectDatasList)
        if (d && (!lowest || d->unitDisplay < lowest->unitDisplay)) lowest = d;
    return lowest;
}

void ObjectDataBank::ManualAwake() {
    // A null entry still uses up its position, so indices keep matching the list slots.
    for (size_t i = 0; i < objectDatasList.size(); ++i)
        if (objectDatasList[i]) objectDatasList[i]->ManualAwake(static_cast<int>(i));
    if (warnedLowest_ || objectDatasList.empty()) return;
    ObjectData* lowest = Lowest();
    // The two differ when the field is unset or unlisted. The field itself stays unchanged;
    // Lowest() makes the substitution on each call.
    if (lowest != lowestValueObjectData) {
        warnedLowest_ = true;
        Log::Warning(
            fmt::format("ObjectDataBank '{}': lowestValueObjectData {} is not in objectDatasList; "
                        "'{}' (threshold {}) stands in for it",
                        Name(),
                        lowestValueObjectData ? fmt::format("'{}'", lowestValueObjectData->Name())
                                              : std::string("is unset and"),
                        lowest ? lowest->Name() : "", lowest ? lowest->unitDisplay : 0),
            this);
    }
}

ObjectData* ObjectDataBank::GetObjectInTimeline(int year) const {
    ObjectData* candidate = Lowest();
    if (!candidate) return nullptr;
    // The whole list is scanned, without relying on its order. With thresholds 0, 100 and 250,
    // year 120 moves the candidate from 0 to 100 and rejects 250.
    for (ObjectData* d : objectDatasList)
        if (d && year >= d->unitDisplay && d->unitDisplay > candidate->unitDisplay) candidate = d;
    return candidate;
}

int ObjectDataBank::GetValByLevel(int l) const {
    if (objectDatasList.empty()) return 0;
    const int last = static_cast<int>(objectDatasList.size()) - 1;
    // Clamping happens while the value is still signed; a negative level cast to size_t first
    // would become a huge index. With three entries, 7 reads entry 2 and -1 reads entry 0.
    const ObjectData* d = objectDatasList[static_cast<size_t>(std::clamp(l, 0, last))];
    return d ? d->unitDisplay : 0;
}

float ObjectDataBank::GetFIll(int cur) const {
    if (objectDatasList.empty() || !objectDatasList[0]) return 0.0f;
    size_t k = 0;
    for (size_t i = 0; i < objectDatasList.size(); ++i) {
        const ObjectData* d = objectDatasList[i];
        // k moves only to non-null entries, and entry 0 was checked above, so it can be
        // dereferenced throughout.
        if (d && cur >= d->unitDisplay && d->unitDisplay > objectDatasList[k]->unitDisplay) k = i;
    }
    // In double: thresholds and units are ints whose differences may not fit one.
    const double u = objectDatasList[k]->unitDisplay;
    // A null next slot counts as the end of the list, so the 20-unit span applies there too.
    const bool last = k + 1 >= objectDatasList.size() || !objectDatasList[k + 1];
    const double next = last ? u + 20.0 : objectDatasList[k + 1]->unitDisplay;
    const double denominator = next - cur;
    // Reached when cur equals next, such as 120 with a last threshold of 100; the division would
    // have no finite result.
    if (denominator == 0.0) return 1.0f;
    // With thresholds 0 and 100, 25 units give 25 / 75, about 0.33, and 50 give 1. Units below the
    // first threshold make the numerator negative and clamp to 0.
    return static_cast<float>(std::clamp((cur - u) / denominator, 0.0, 1.0));
}

void RegisterObjectDataTypes() {
    RegisterEnum<ObjectData::objectEnumType>("objectEnumType",
                                             {{"OBJ001", ObjectData::objectEnumType::OBJ001},
                                              {"OBJ002", ObjectData::objectEnumType::OBJ002},
                                              {"OBJ003", ObjectData::objectEnumType::OBJ003},
                                              {"OBJ004", ObjectData::objectEnumType::OBJ004},
                                              {"OBJ005", ObjectData::objectEnumType::OBJ005}});
    RegisterAsset<ObjectData>("ObjectData");
    RegisterAsset<ObjectDataBank>("ObjectDataBank");
    RegisterComponent<ObjectItem>("ObjectItem");
}

}  // namespace em
