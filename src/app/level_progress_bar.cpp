/*
 * Keeps a HUD bar's fill and its gate marks in step with the runner. OnFrame drives it: it takes
 * the track from the follower, has PlaceMarks rebuild the marks when that track differs from the
 * last one, then sets the fill and recolours the marks of gates that have reacted. PlaceMarks
 * fills clones_, gates_ and fractions_ together, so one index means the same gate in all three,
 * which OnFrame relies on.
 */
#include "app/level_progress_bar.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "platform/content/instantiate.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"
#include "platform/spline/path_follower.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "track/mining_gate.h"

namespace em {

void LevelProgressBar::Reflect(TypeBuilder<LevelProgressBar>& t) {
    t.Field("follower", &LevelProgressBar::follower)
        .Field("fill", &LevelProgressBar::fill)
        .Field("marks", &LevelProgressBar::marks)
        .Field("mark", &LevelProgressBar::mark)
        .Field("reachedColor", &LevelProgressBar::reachedColor);
}

float LevelProgressBar::NearestFraction(const SplineTrack& track, const glm::vec3& at) {
    // 400 steps give 401 samples, both ends included, 0.0025 apart: a point closest to sample 148
    // gets 0.37.
    constexpr int kSamples = 400;
    // The negative bestD means nothing is measured yet, so sample 0 is taken at whatever distance;
    // on a tie the earlier fraction stays.
    float best = 0.0f, bestD = -1.0f;
    for (int i = 0; i <= kSamples; ++i) {
        const float f = static_cast<float>(i) / kSamples;
        const glm::vec3 d = track.Sample(f).position - at;
        const float d2 = glm::dot(d, d);
        if (bestD < 0.0f || d2 < bestD) {
            bestD = d2;
            best = f;
        }
    }
    return best;
}

void LevelProgressBar::PlaceMarks(const SplineTrack& track) {
    for (const Ref<GameObject>& c : clones_)
        if (GameObject* o = c.Get()) Destroy(o);
    clones_.clear();
    gates_.clear();
    fractions_.clear();
    // Set before the early return below, so a bar without mark or marks does not search the scene
    // again every frame for the same track.
    placedFor_ = &track;
    GameObject* proto = mark.Get();
    GameObject* parent = marks.Get();
    if (!proto || !parent) return;
    proto->SetActive(false);
    std::vector<MiningGate*> gates;
    GetGameObject().GetScene().FindObjectsOfType(gates);
    std::vector<std::pair<float, MiningGate*>> placed;
    // Only the gates of the track's own level: a level going away may still be in the scene.
    const Transform* level = track.GetTransform().Parent();
    for (MiningGate* g : gates)
        if (!level || g->GetTransform().IsChildOf(*level))
            placed.emplace_back(NearestFraction(track, g->GetTransform().Position()), g);
    std::sort(placed.begin(), placed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [f, g] : placed) {
        GameObject* clone = Instantiate(*proto, &parent->GetTransform());
        if (auto* rect = clone->GetComponent<RectTransform>()) {
            // Both anchors get the same x, which pins the mark to one point of the strip's width:
            // f = 0.25 on a strip 400 wide is 100 from its left edge. The y values stay the
            // template's.
            rect->anchorMin = {f, rect->anchorMin.y};
            rect->anchorMax = {f, rect->anchorMax.y};
            rect->anchoredPosition = {0.0f, rect->anchoredPosition.y};
        }
        clone->SetActive(true);
        clones_.push_back(clone);
        gates_.push_back(g);
        fractions_.push_back(f);
    }
}

void LevelProgressBar::OnFrame() {
    const PathFollower* pf = follower.Get();
    const SplineTrack* track = pf ? pf->track.Get() : nullptr;
    if (!track) return;
    // A new level brings a new track: its gates get their marks.
    if (track != placedFor_) PlaceMarks(*track);
    if (Image* f = fill.Get()) f->fillAmount = std::clamp(pf->fraction, 0.0f, 1.0f);
    for (size_t i = 0; i < clones_.size(); ++i) {
        const MiningGate* g = gates_[i].Get();
        GameObject* c = clones_[i].Get();
        if (!c || !g || !g->Reacted()) continue;
        if (auto* img = c->GetComponent<Image>()) img->color = reachedColor;
    }
}

void RegisterLevelProgressTypes() {
    RegisterComponent<LevelProgressBar>("LevelProgressBar");
}

}  // namespace em
