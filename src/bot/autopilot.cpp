#include "bot/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "platform/core/game_object.h"
#include "platform/core/objects_made.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/renderers.h"
#include "platform/spline/path_follower.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_raycaster.h"
#include "track/gate.h"
#include "track/gate_placement.h"
#include "track/mining_gate.h"
#include "track/obstacle.h"
#include "ui/button_holding.h"

namespace em::bot {

namespace {

// How far ahead the finger looks, metres along the runner's heading.
constexpr float kGateSight = 45.0f;
constexpr float kObstacleSight = 20.0f;
constexpr float kMineSight = 22.0f;
// Gates less than this far apart along the track stand in one row (a pair).
constexpr float kRowDepth = 2.0f;
// A gate still takes a runner for some metres past its pane: until the runner is this far past
// a row it holds its line, or a swing towards the next row brushes the gate beside the one it
// took.
constexpr float kGateReach = 4.5f;
// An obstacle closer than this to the runner's line is in the way; a dodge passes it this far
// to the side.
constexpr float kObstacleClearance = 1.6f;  // a rock's half width and the runner's, and some
constexpr float kGateClearance = 1.8f;      // a gate's half width and the runner's, and some
constexpr float kDodgeMargin = 0.3f;
// A mining gate narrower than the road by this much leaves room to go round it.
constexpr float kRoadHalfWidth = 3.2f;
constexpr float kMineGap = 1.0f;
// The finger's feel: screen widths per second of drag per metre the runner is off its line,
// damped by how fast the runner already moves sideways, and the fastest drag.
constexpr float kDragGain = 0.1f;
constexpr float kDamping = 0.25f;
constexpr float kMaxDrag = 0.5f;  // screen widths per second
// A player's reaction to a screen that has just come up (buttons slide in).
constexpr double kScreenDelay = 0.6;
// How long a press on the menu may take to start the run before the finger tries elsewhere.
constexpr double kStartPatience = 1.5;
// The most upgrades the good bot buys on one visit to the menu, cheapest first.
constexpr int kMaxBuysPerVisit = 3;
// The road as the finger reads it: at most this many points, at least a metre apart; things
// further than this from the runner are not looked at.
constexpr size_t kRoadPoints = 2048;
constexpr float kRoadLook = 60.0f;

// The live, active ones of a list found with inactive objects included, in its order: what
// Scene::FindObjectsOfType would find now.
template <class T>
void LiveAndActive(const std::vector<Ref<T>>& found, std::vector<T*>& out) {
    out.clear();
    for (const Ref<T>& ref : found) {
        T* t = ref.Get();
        if (!t || t->IsDestroying()) continue;
        const GameObject& o = t->GetGameObject();
        if (o.ActiveInHierarchy() && !o.IsDestroyingInHierarchy()) out.push_back(t);
    }
}

/// On screen for a player: active, under canvases that are switched on, and not in a panel on
/// its way out (a closing panel's group stops taking touches at once).
bool OnScreen(const GameObject* o) {
    if (!o || !o->ActiveInHierarchy()) return false;
    for (const Transform* t = &o->GetTransform(); t; t = t->Parent()) {
        const GameObject& up = t->GetGameObject();
        if (const Canvas* c = up.GetComponent<Canvas>(); c && !c->Enabled()) return false;
        if (const CanvasGroup* g = up.GetComponent<CanvasGroup>(); g && !g->blocksRaycasts)
            return false;
    }
    return true;
}

}  // namespace

const GameObject* Autopilot::Find(const Scene& scene, Named& named) const {
    if (const GameObject* o = named.object.Get()) return o;
    GameObject* found = scene.Find(named.path);
    named.object = found;
    return found;
}

bool Autopilot::Visible(const Scene& scene, Named& named) const {
    return OnScreen(Find(scene, named));
}

void Autopilot::FindThingsAhead(const Scene& scene) {
    if (&scene != lookedAt_ || ObjectsMade() != madeAtLook_) {
        lookedAt_ = &scene;
        madeAtLook_ = ObjectsMade();
        gateRefs_.clear();
        obstacleRefs_.clear();
        mineRefs_.clear();
        gates_.clear();
        scene.FindObjectsOfType(gates_, true);
        for (Gate* g : gates_)
            gateRefs_.emplace_back(g);
        obstacles_.clear();
        scene.FindObjectsOfType(obstacles_, true);
        for (Obstacle* o : obstacles_)
            obstacleRefs_.emplace_back(o);
        mines_.clear();
        scene.FindObjectsOfType(mines_, true);
        for (MiningGate* m : mines_)
            mineRefs_.emplace_back(m);
    }
    LiveAndActive(gateRefs_, gates_);
    LiveAndActive(obstacleRefs_, obstacles_);
    LiveAndActive(mineRefs_, mines_);
}

std::optional<Style> ParseStyle(std::string_view name) {
    if (name == "good") return Style::Good;
    if (name == "bad") return Style::Bad;
    if (name == "random") return Style::Random;
    return std::nullopt;
}

const char* StyleName(Style style) {
    switch (style) {
        case Style::Good:
            return "good";
        case Style::Bad:
            return "bad";
        case Style::Random:
            return "random";
    }
    return "?";
}

std::optional<double> ParseLabelNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    double sign = 1.0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') sign = -1.0;
        ++i;
    }
    const size_t start = i;
    double value = 0.0, scale = 0.0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (scale > 0.0) {
                value += (c - '0') * scale;
                scale *= 0.1;
            } else {
                value = value * 10.0 + (c - '0');
            }
        } else if (c == '.' && scale == 0.0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    if (i == start || (i == start + 1 && text[start] == '.')) return std::nullopt;
    if (i < text.size()) {
        switch (text[i]) {
            case 'K':
                value *= 1e3;
                break;
            case 'M':
                value *= 1e6;
                break;
            case 'B':
                value *= 1e9;
                break;
            default:
                break;
        }
    }
    return sign * value;
}

std::optional<double> GateLabelChange(std::string_view text, double units) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::string_view rest = text.substr(i);
    constexpr std::string_view kDivide = "\u00F7";
    const bool times = !rest.empty() && (rest[0] == 'x' || rest[0] == 'X');
    const bool divide = rest.substr(0, kDivide.size()) == kDivide;
    if (!times && !divide) return ParseLabelNumber(text);
    const std::optional<double> factor = ParseLabelNumber(rest.substr(times ? 1 : kDivide.size()));
    if (!factor || *factor <= 0.0) return std::nullopt;
    return times ? units * (*factor - 1.0) : std::floor(units / *factor) - units;
}

namespace {
// The generator's first state: the seed's mix. A state of seed x the generator's increment
// would make seed n + 1 replay seed n one number late, so neighbouring seeds played alike.
uint64_t FirstState(uint64_t seed) {
    uint64_t z = seed + 0x2545F4914F6CDD1Dull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

Autopilot::Autopilot(Style style, uint64_t seed) : style_(style), rng_(FirstState(seed)) {
    road_.reserve(kRoadPoints);
    // Room for a large level's things ahead: a bigger level than the last one found (the
    // scene is loaded again for each) takes no new storage in the middle of its run.
    constexpr size_t kThings = 256;
    gateRefs_.reserve(kThings);
    obstacleRefs_.reserve(kThings);
    mineRefs_.reserve(kThings);
    gates_.reserve(kThings);
    obstacles_.reserve(kThings);
    mines_.reserve(kThings);
    for (auto* seen : {&seenGates_, &seenObstacles_, &seenMines_})
        seen->reserve(kThings);
    slides_.reserve(kThings);
}

double Autopilot::Uniform() {
    // splitmix64: the same numbers on every machine and library.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

glm::vec2 Autopilot::ScreenSize() const {
    return glm::vec2(Engine::Current().GetInput().screenSize);
}

Autopilot::Screen Autopilot::Look(const Scene& scene) const {
    if (Visible(scene, cover_)) return Screen::Wait;
    if (Visible(scene, win_)) return Screen::Win;
    if (Visible(scene, fail_)) return Screen::Fail;
    if (Visible(scene, hud_)) return Screen::Run;
    if (Visible(scene, startArea_)) return Screen::Menu;
    return Screen::Wait;
}

void Autopilot::Lift(std::vector<PointerEvent>& out) {
    if (!held_) return;
    out.push_back({PointerEvent::Kind::Up, finger_, 0});
    held_ = false;
}

void Autopilot::Tap(const Scene& scene, const char* path, std::vector<PointerEvent>& out) {
    if (const GameObject* o = scene.Find(path)) Tap(*o, out);
}

void Autopilot::Tap(const GameObject& button, std::vector<PointerEvent>& out) {
    const RectTransform* rect = button.GetComponent<RectTransform>();
    if (!rect || !button.ActiveInHierarchy()) return;
    const Rect r = rect->ScreenRect();
    finger_ = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    out.push_back({PointerEvent::Kind::Down, finger_, 0});
    held_ = true;
    tapPending_ = true;
}

glm::vec2 Autopilot::StartPoint(const Scene& scene) const {
    // Heights up the screen to try, the middle first; each failed press starts one further on.
    constexpr float kHeights[] = {0.5f, 0.65f, 0.8f, 0.35f, 0.2f};
    constexpr int kCount = static_cast<int>(std::size(kHeights));
    const glm::vec2 size = ScreenSize();
    const GameObject* area = scene.Find("MenuCanvas/StartArea");
    for (int i = 0; i < kCount; ++i) {
        const glm::vec2 p{size.x * 0.5f, size.y * kHeights[(startTries_ + i) % kCount]};
        const Graphic* top = UiRaycaster::RaycastTop(p, glm::ivec2(size));
        if (area && top && &top->GetGameObject() == area) return p;
    }
    return {size.x * 0.5f, size.y * kHeights[startTries_ % kCount]};
}

bool Autopilot::BuyUpgrade(const Scene& scene, double now, std::vector<PointerEvent>& out) {
    // The money counter and each upgrade button's price, as the menu shows them; a button
    // shows a lock while its price is out of reach.
    const GameObject* panel = scene.Find("MenuCanvas/Upgrades");
    const GameObject* counter = scene.Find("MenuCanvas/MoneyCounter/Value");
    const Text* moneyText = counter ? counter->GetComponent<Text>() : nullptr;
    if (!panel || !panel->ActiveInHierarchy() || !moneyText) return false;
    const double money = ParseLabelNumber(moneyText->text).value_or(0.0);
    const GameObject* cheapest = nullptr;
    double cheapestPrice = 0.0;
    for (const Transform* child : panel->GetTransform().Children()) {
        const GameObject& button = child->GetGameObject();
        if (!button.ActiveInHierarchy() ||
            (!button.GetComponent<Button>() && !button.GetComponent<ButtonHolding>()))
            continue;
        const Transform* priceAt = child->Find("Price");
        const Text* priceText = priceAt ? priceAt->GetGameObject().GetComponent<Text>() : nullptr;
        const std::optional<double> price =
            priceText ? ParseLabelNumber(priceText->text) : std::nullopt;
        if (!price || *price <= 0.0) continue;
        if (&button == boughtAt_ && *price == boughtPrice_) return false;  // the tap bought nothing
        const Transform* lock = child->Find("Lock");
        const bool locked = lock ? lock->GetGameObject().ActiveInHierarchy() : *price > money;
        if (locked || (cheapest && *price >= cheapestPrice)) continue;
        cheapest = &button;
        cheapestPrice = *price;
    }
    if (!cheapest || buysThisVisit_ >= kMaxBuysPerVisit) return false;
    Tap(*cheapest, out);
    boughtAt_ = cheapest;
    boughtPrice_ = cheapestPrice;
    ++buysThisVisit_;
    nextMenuLook_ = now + kScreenDelay;
    return true;
}

void Autopilot::LearnRoad(const Scene& scene) {
    road_.clear();
    runnerOnRoad_ = 0;
    const GameObject* runner = scene.Find("Player");
    const PathFollower* follower = runner ? runner->GetComponent<PathFollower>() : nullptr;
    const SplineTrack* track = follower ? follower->track.Get() : nullptr;
    if (!track || track->Length() <= 0.0f) return;
    const float length = track->Length();
    const size_t count = std::clamp(static_cast<size_t>(length) + 1, size_t{2}, kRoadPoints);
    for (size_t i = 0; i < count; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(count - 1);
        const SplineSample s = track->Sample(f);
        RoadPoint p;
        p.at = s.position;
        p.forward = {s.direction.x, 0.0f, s.direction.z};
        p.right = {s.right.x, 0.0f, s.right.z};
        if (glm::length(p.forward) < 1e-4f || glm::length(p.right) < 1e-4f) continue;
        p.forward = glm::normalize(p.forward);
        p.right = glm::normalize(p.right);
        p.distance = f * length;
        road_.push_back(p);
    }
}

size_t Autopilot::NearestOnRoad(const glm::vec3& p, size_t from, size_t to) const {
    size_t best = from;
    float bestD = 1e30f;
    for (size_t i = from; i < to; ++i) {
        const glm::vec3 d = p - road_[i].at;
        const float d2 = d.x * d.x + d.z * d.z + 4.0f * d.y * d.y;
        if (d2 < bestD) {
            bestD = d2;
            best = i;
        }
    }
    return best;
}

void Autopilot::Poll(double now, std::vector<PointerEvent>& out) {
    if (tapPending_) {  // the lift of last frame's tap
        tapPending_ = false;
        Lift(out);
        return;
    }
    const Scene& scene = Engine::Current().ActiveScene();
    const Screen screen = Look(scene);
    if (screen != screen_) {
        screen_ = screen;
        screenSince_ = now;
        haveLast_ = false;
        slides_.clear();
        if (screen != Screen::Run) Lift(out);
        if (screen == Screen::Run) LearnRoad(scene);
        if (screen == Screen::Menu) {
            boughtAt_ = nullptr;
            buysThisVisit_ = 0;
            buyingDone_ = false;
            nextMenuLook_ = 0.0;
            startTries_ = 0;
        }
    }
    const double shown = now - screenSince_;
    switch (screen) {
        case Screen::Wait:
            return;
        case Screen::Menu:
            // A press on the start area starts the run; the finger stays down and steers from
            // there. The good bot buys upgrades first.
            if (shown < kScreenDelay) return;
            if (held_) {
                // A press that has not started the run by now landed on something else: lift
                // and press somewhere else.
                if (now - pressedAt_ < kStartPatience) return;
                Lift(out);
                ++startTries_;
                return;
            }
            if (style_ == Style::Good && !buyingDone_) {
                if (now < nextMenuLook_) return;
                if (BuyUpgrade(scene, now, out)) return;
                buyingDone_ = true;
            }
            finger_ = StartPoint(scene);
            out.push_back({PointerEvent::Kind::Down, finger_, 0});
            held_ = true;
            pressedAt_ = now;
            return;
        case Screen::Win:
            if (shown >= kScreenDelay) Tap(scene, "WinCanvas/Next", out);
            return;
        case Screen::Fail:
            if (shown >= kScreenDelay) Tap(scene, "FailCanvas/TryAgain", out);
            return;
        case Screen::Run:
            // The run is steered on the game's clock, not the wall's: a slow motion or a
            // freeze frame slows the finger with everything else, so the time effects change
            // what is shown, never how the bot plays the level.
            Steer(scene, Time::Now(), out);
            return;
    }
}

float Autopilot::ChooseSide(Style style, const std::vector<Seen>& gates,
                            const std::vector<Seen>& obstacles, const std::vector<Seen>& mines,
                            double units) {
    // The nearest row of gates ahead: the better (or worse) of its values. A row that only
    // costs (for the good bot) or only pays (for the bad one) is a thing to keep clear of:
    // a lone sliding gate can be missed.
    float rowAhead = 1e9f;
    bool inRowJustPassed = false;
    for (const Seen& g : gates) {
        if (g.ahead > 0.0f && g.ahead <= kGateSight) rowAhead = std::min(rowAhead, g.ahead);
        if (g.ahead <= 0.0f && g.ahead > -kGateReach) inRowJustPassed = true;
    }
    // No row in sight, or one just passed: no gate to steer for; keep the line.
    if (inRowJustPassed || rowAhead > kGateSight) rowAhead = -1e9f;
    float target = 0.0f;
    bool haveGate = false;
    double chosen = 0.0;
    int inRow = 0;
    for (const Seen& g : gates) {
        if (g.ahead <= 0.0f || g.ahead > rowAhead + kRowDepth) continue;
        ++inRow;
        const bool better = style == Style::Bad ? g.value < chosen : g.value > chosen;
        if (!haveGate || better) {
            chosen = g.value;
            target = g.side;
            haveGate = true;
        }
    }
    const bool avoidRow =
        haveGate && inRow == 1 && (style == Style::Bad ? chosen > 0.0 : chosen < 0.0);
    if (avoidRow) {
        haveGate = false;
        target = 0.0f;
    }
    // What to keep clear of: obstacles (for the good bot), and the row it will not take.
    const Seen* hazard = nullptr;
    float clearance = kObstacleClearance;
    if (style != Style::Bad || !avoidRow) {
        for (const Seen& o : obstacles)
            if (o.ahead > 0.0f && o.ahead <= kObstacleSight && (!hazard || o.ahead < hazard->ahead))
                hazard = &o;
    }
    if (hazard && haveGate && hazard->ahead > rowAhead + kRowDepth) hazard = nullptr;
    if (hazard && style == Style::Bad) return hazard->side;  // straight into it
    if (avoidRow) {
        for (const Seen& g : gates) {
            if (g.ahead <= 0.0f || g.ahead > rowAhead + kRowDepth) continue;
            if (!hazard || g.ahead < hazard->ahead) {
                hazard = &g;
                clearance = kGateClearance;
            }
        }
    }
    if (hazard && std::abs(hazard->side - target) < clearance) {
        // Pass it on the side nearer the runner's own line (the road goes on that way).
        const float dir = hazard->side > 0.0f ? -1.0f : 1.0f;
        target = hazard->side + dir * (clearance + kDodgeMargin);
    }
    // A mining gate it cannot afford and can go round.
    if (style == Style::Good) {
        for (const Seen& m : mines) {
            if (m.ahead <= 0.0f || m.ahead > kMineSight || m.value <= units || !m.passable)
                continue;
            const float clear = m.halfWidth + kMineGap;
            return m.side > 0.0f ? m.side - clear : m.side + clear;
        }
    }
    return target;
}

void Autopilot::SteerRandomly(double now, std::vector<PointerEvent>& out) {
    // Now and then a new place for the runner; sometimes the finger lifts and comes down again.
    if (now >= nextRandomMove_) {
        nextRandomMove_ = now + 0.3 + Uniform() * 1.2;
        randomSpeed_ = static_cast<float>(Uniform() * 2.0 - 1.0) * kMaxDrag;
        if (held_ && Uniform() < 0.15) {
            Lift(out);
            return;
        }
    }
    if (!held_) {
        finger_ = ScreenSize() * glm::vec2(0.3f + static_cast<float>(Uniform()) * 0.4f, 0.5f);
        out.push_back({PointerEvent::Kind::Down, finger_, 0});
        held_ = true;
    }
}

void Autopilot::Steer(const Scene& scene, double now, std::vector<PointerEvent>& out) {
    // A frozen frame: nothing has moved since the last look, so the finger stays put.
    if (haveLast_ && now <= lastNow_) return;
    const GameObject* runner = Find(scene, runner_);
    const GameObject* tag = Find(scene, tag_);
    if (!runner) return;
    const Transform& rt = runner->GetTransform();
    const glm::vec3 at = rt.Position();
    glm::vec3 forward = rt.Forward(), right = rt.Right();
    forward.y = right.y = 0.0f;
    if (glm::length(forward) < 1e-4f || glm::length(right) < 1e-4f) return;
    forward = glm::normalize(forward);
    right = glm::normalize(right);
    // Where the runner is on the road, searched near where it was.
    const bool onRoad = road_.size() >= 2;
    float runnerAlong = 0.0f, runnerAcross = 0.0f;
    if (onRoad) {
        const size_t reach = static_cast<size_t>(kRoadLook);
        const size_t from = runnerOnRoad_ > reach ? runnerOnRoad_ - reach : 0;
        runnerOnRoad_ =
            NearestOnRoad(at, haveLast_ ? from : 0,
                          haveLast_ ? std::min(road_.size(), runnerOnRoad_ + reach) : road_.size());
        const RoadPoint& r = road_[runnerOnRoad_];
        runnerAlong = r.distance + glm::dot(at - r.at, r.forward);
        runnerAcross = glm::dot(at - r.at, r.right);
    }
    // A thing seen from the runner: along and across the road where there is one, along and
    // across the runner's heading where there is none.
    auto seen = [&](const GameObject& o) {
        const glm::vec3 p = o.GetTransform().Position();
        const glm::vec3 d = p - at;
        Seen s;
        if (!onRoad) {
            s.ahead = glm::dot(d, forward);
            s.side = glm::dot(d, right);
            return s;
        }
        if (d.x * d.x + d.z * d.z > kRoadLook * kRoadLook) {
            s.ahead = 1e9f;  // too far to matter yet
            return s;
        }
        const size_t reach = static_cast<size_t>(kRoadLook * 1.5f);
        const size_t from = runnerOnRoad_ > reach ? runnerOnRoad_ - reach : 0;
        const RoadPoint& r =
            road_[NearestOnRoad(p, from, std::min(road_.size(), runnerOnRoad_ + reach))];
        s.ahead = r.distance + glm::dot(p - r.at, r.forward) - runnerAlong;
        s.side = glm::dot(p - r.at, r.right) - runnerAcross;
        return s;
    };
    const TextLabel* tagLabel = tag ? tag->GetComponent<TextLabel>() : nullptr;
    const double units = tagLabel ? ParseLabelNumber(tagLabel->text).value_or(0.0) : 0.0;

    float target = 0.0f;
    if (style_ == Style::Random) {
        SteerRandomly(now, out);
    } else {
        seenGates_.clear();
        seenObstacles_.clear();
        seenMines_.clear();
        FindThingsAhead(scene);
        for (const Gate* g : gates_) {
            const TextLabel* label = g->topText.Get();
            if (!label) continue;
            const std::optional<double> value = GateLabelChange(label->text, units);
            if (!value) continue;
            Seen s = seen(g->GetGameObject());
            s.value = *value;
            // A sliding gate: where it will be when the runner gets there, from the way it
            // moved since last frame, turning at the ends of its slide.
            const Transform* parent = g->GetTransform().Parent();
            if (parent && parent->GetGameObject().GetComponent<GateBounce>()) {
                const float x = g->GetTransform().LocalPosition().x;
                float dir = 1.0f;
                for (auto& [gate, last] : slides_) {
                    if (gate != g) continue;
                    dir = x >= last ? 1.0f : -1.0f;
                    last = x;
                    dir = dir == 0.0f ? 1.0f : dir;
                }
                if (std::none_of(slides_.begin(), slides_.end(),
                                 [&](const auto& e) { return e.first == g; }))
                    slides_.emplace_back(g, x);
                const float half = GateBounce::kSpan / 2.0f;
                const float arrive = s.ahead / std::max(forwardSpeed_, 1.0f);
                float p = x + dir * GateBounce::kSpeed * arrive;
                for (int i = 0; i < 8 && (p > half || p < -half); ++i)
                    p = p > half ? 2.0f * half - p : -2.0f * half - p;
                s.side += p - x;
            }
            seenGates_.push_back(s);
        }
        for (const Obstacle* o : obstacles_)
            seenObstacles_.push_back(seen(o->GetGameObject()));
        for (const MiningGate* m : mines_) {
            const TextLabel* label = m->_text.Get();
            Seen s = seen(m->GetGameObject());
            s.value = label ? ParseLabelNumber(label->text).value_or(0.0) : 0.0;
            // Room beside the gate's frame for the runner to go round it.
            const auto* box = m->GetGameObject().GetComponent<BoxCollider>();
            s.halfWidth = box ? box->size.x * 0.5f : kRoadHalfWidth;
            s.passable = s.halfWidth + kMineGap < kRoadHalfWidth;
            seenMines_.push_back(s);
        }
        target = ChooseSide(style_, seenGates_, seenObstacles_, seenMines_, units);
        if (!held_) {
            finger_ = ScreenSize() * 0.5f;
            out.push_back({PointerEvent::Kind::Down, finger_, 0});
            held_ = true;
        }
    }
    // The runner's sideways speed, from where it stood a frame ago.
    // The first frame of a run has no frame before it to measure from.
    const float dt =
        haveLast_ ? static_cast<float>(std::clamp(now - lastNow_, 1e-3, 0.1)) : 1.0f / 60.0f;
    const float sideways = haveLast_ ? glm::dot(at - lastAt_, right) / dt : 0.0f;
    if (haveLast_) {
        const float ahead = glm::dot(at - lastAt_, forward) / dt;
        if (ahead > 0.5f) forwardSpeed_ += (ahead - forwardSpeed_) * 0.1f;
    }
    lastAt_ = at;
    lastNow_ = now;
    haveLast_ = true;
    if (!held_) return;
    const glm::vec2 size = ScreenSize();
    float speed = style_ == Style::Random
                      ? randomSpeed_
                      : kDragGain * (target - kDamping * sideways);  // screen widths per second
    speed = std::clamp(speed, -kMaxDrag, kMaxDrag);
    finger_.x += speed * dt * size.x;
    // A finger near the edge of the screen lets go and comes down again in the middle.
    if (finger_.x < size.x * 0.1f || finger_.x > size.x * 0.9f) {
        Lift(out);
        return;
    }
    out.push_back({PointerEvent::Kind::Move, finger_, 0});
}

}  // namespace em::bot
