/*
 * Samples a spline track at even intervals and turns the samples into a ribbon mesh for the
 * MeshRenderer on the same object. Build runs on the first frame and must be called again when the
 * track or a setting changes. Each run makes a new MeshData, which the scene renderer then sees as
 * a new mesh.
 */
#include "platform/render/track_ribbon.h"

#include "platform/content/reflection.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/renderers.h"
#include "platform/spline/path_follower.h"

namespace em {

void TrackRibbon::Build() {
    const SplineTrack* t = track.Get();
    if (!t || t->Length() <= 0.0f) return;
    // Length 10.2 with step 0.5 gives ceil(20.4) + 1 = 22 sections, so the 21 gaps shrink to about
    // 0.486 and the last section lands on the track's end.
    const int sections =
        std::max(2, static_cast<int>(std::ceil(t->Length() / std::max(step, 0.05f))) + 1);
    std::vector<glm::vec3> centre, right;
    centre.reserve(static_cast<size_t>(sections));
    right.reserve(static_cast<size_t>(sections));
    // The ribbon is built in this object's space, so it follows the object if it moves.
    const Transform& self = GetTransform();
    for (int i = 0; i < sections; ++i) {
        const SplineSample s = t->Sample(static_cast<float>(i) / static_cast<float>(sections - 1));
        centre.push_back(self.InverseTransformPoint(s.position + s.up * lift));
        // Normalised so that the object's scale does not alter the sideways vector's length.
        right.push_back(glm::normalize(self.InverseTransformDirection(s.right)));
    }
    MeshRenderer* r = GetGameObject().GetComponent<MeshRenderer>();
    if (!r) r = GetGameObject().AddComponent<MeshRenderer>();
    r->meshData = std::make_shared<const MeshData>(MakeRibbon(centre, right, width));
    r->GetMaterial().baseColor = color;
    r->castShadows = false;  // a strip lying on the ground has nothing under it to shade
}

void TrackRibbon::Reflect(TypeBuilder<TrackRibbon>& t) {
    t.Field("track", &TrackRibbon::track)
        .Field("width", &TrackRibbon::width)
        .Field("step", &TrackRibbon::step)
        .Field("lift", &TrackRibbon::lift)
        .Field("color", &TrackRibbon::color)
        .Operation("Build", &TrackRibbon::Build);
}

}  // namespace em
