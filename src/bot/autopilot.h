#pragma once
// The autopilot: a finger for headless runs, balancing and benchmarks. It replaces the pointer
// as the engine's input source and plays as a player would, from what the screen shows: it taps
// the menu to start (where no button covers it), drags to steer, and taps "Next" or "Try again"
// on the end screens.
//
// It reads the level as the player sees it: the gates' labels ("+25$", "-10$", "x2") and where the
// gates stand, obstacles and mining gates ahead with the units their labels demand, the units
// on the runner's tag and where the runner is. Steering is by drags only: the finger moves
// sideways by an amount that follows how far the runner is from where it wants to be.
//
//   good    takes the better gate of each pair, steers round obstacles, and round a mining gate
//           it cannot afford where the gate leaves room to pass it; on the menu it first buys
//           the cheapest upgrades it can afford
//   bad     takes the worse gate of each pair and runs into obstacles
//   random  drags to random places at random times (repeatable from its seed)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/object.h"
#include "platform/input/input.h"

namespace em {

class Scene;
class GameObject;
class SplineTrack;
class Gate;
class Obstacle;
class MiningGate;

namespace bot {

enum class Style { Good, Bad, Random };

/// "good", "bad", "random"; nullopt for anything else.
std::optional<Style> ParseStyle(std::string_view name);
const char* StyleName(Style style);

/// A number as the game's labels write it: "25", "+25$", "-1.5K$", "2M". nullopt when the text
/// holds no number.
std::optional<double> ParseLabelNumber(std::string_view text);

/// What passing a gate whose label reads `text` does to `units`: "+25$" and "-10$" their
/// number, "x2" and "\u00F7" "2" (÷2) the change they make to the units. nullopt when the label
/// holds no number.
std::optional<double> GateLabelChange(std::string_view text, double units);

class Autopilot final : public InputSource {
  public:
    Autopilot(Style style, uint64_t seed);

    void Poll(double realTime, std::vector<PointerEvent>& out) override;

    Style GetStyle() const { return style_; }

    /// One thing on the track ahead, relative to the runner: metres ahead along the road and
    /// metres to the runner's right across it (on a curve, the difference of the two places
    /// across the road, as the runner's own steering counts).
    struct Seen {
        float ahead = 0.0f;
        float side = 0.0f;
        double value = 0.0;      // a gate's signed value; a mining gate's demanded units
        float halfWidth = 0.0f;  // a mining gate's half width
        bool passable = true;    // a mining gate the runner can go round
    };

    /// Where the finger should steer the runner to, in metres to the runner's right, given the
    /// gates (signed values), obstacles and mining gates ahead and the units it carries; 0 to
    /// keep its line. Pure, so the choice is testable without a scene.
    static float ChooseSide(Style style, const std::vector<Seen>& gates,
                            const std::vector<Seen>& obstacles, const std::vector<Seen>& mines,
                            double units);

  private:
    /// An object the autopilot looks up by its scene path, kept while it lives so the path is
    /// walked again only once it has gone (a scene reload).
    struct Named {
        std::string_view path;
        Ref<GameObject> object;
    };
    const GameObject* Find(const Scene& scene, Named& named) const;
    bool Visible(const Scene& scene, Named& named) const;
    /// The gates, obstacles and mining gates of the scene, active or not, found again only when
    /// objects have been made since the last look (nothing else can add one).
    void FindThingsAhead(const Scene& scene);

    enum class Screen { Wait, Menu, Run, Win, Fail };
    Screen Look(const Scene& scene) const;
    void Steer(const Scene& scene, double now, std::vector<PointerEvent>& out);
    void SteerRandomly(double now, std::vector<PointerEvent>& out);
    void Tap(const Scene& scene, const char* path, std::vector<PointerEvent>& out);
    void Tap(const GameObject& button, std::vector<PointerEvent>& out);
    /// On the menu: taps the cheapest upgrade the screen shows as affordable; false when there
    /// is none (or the last tap bought nothing).
    bool BuyUpgrade(const Scene& scene, double now, std::vector<PointerEvent>& out);
    void Lift(std::vector<PointerEvent>& out);
    /// Where to press to start the run: a place on the menu's start area that no button
    /// covers, trying the middle first (then others, one more each time a press failed).
    glm::vec2 StartPoint(const Scene& scene) const;
    /// Samples the road the runner is on, once a run starts (no allocation past the first).
    void LearnRoad(const Scene& scene);
    /// The road sample nearest `p` among [from, to).
    size_t NearestOnRoad(const glm::vec3& p, size_t from, size_t to) const;
    double Uniform();  // [0, 1)
    glm::vec2 ScreenSize() const;

    Style style_;
    uint64_t rng_;
    Screen screen_ = Screen::Wait;
    double screenSince_ = 0.0;
    // Upgrades bought on this visit to the menu: the button last tapped and the price it
    // showed, and when the screen may be looked at again.
    const GameObject* boughtAt_ = nullptr;
    double boughtPrice_ = 0.0;
    double nextMenuLook_ = 0.0;
    int buysThisVisit_ = 0;
    double pressedAt_ = 0.0;  // when the finger came down on the menu
    int startTries_ = 0;      // presses on this menu that did not start the run
    bool buyingDone_ = false;
    bool held_ = false;
    bool tapPending_ = false;  // a tap's press went out last frame; its lift goes out now
    glm::vec2 finger_{0.0f};
    double nextRandomMove_ = 0.0;
    float randomSpeed_ = 0.0f;  // the random finger's drag, screen widths per second
    // The runner where it stood last frame, for its sideways speed.
    glm::vec3 lastAt_{0.0f};
    double lastNow_ = 0.0;
    bool haveLast_ = false;
    // Looked up by path (see Named).
    mutable Named cover_{"Transition/Cover", {}}, win_{"WinCanvas", {}}, fail_{"FailCanvas", {}},
        hud_{"HudCanvas", {}}, startArea_{"MenuCanvas/StartArea", {}}, runner_{"Player", {}},
        tag_{"Player/Tag/Label", {}};
    // The scene's things ahead as last found, and the count of objects made then.
    std::vector<Ref<Gate>> gateRefs_;
    std::vector<Ref<Obstacle>> obstacleRefs_;
    std::vector<Ref<MiningGate>> mineRefs_;
    uint64_t madeAtLook_ = 0;
    const Scene* lookedAt_ = nullptr;
    // Reused each frame, so steering allocates nothing once a level runs.
    std::vector<Gate*> gates_;
    std::vector<Obstacle*> obstacles_;
    std::vector<MiningGate*> mines_;
    std::vector<Seen> seenGates_, seenObstacles_, seenMines_;
    // Sliding gates and where each stood last frame (which way it slides).
    std::vector<std::pair<const Gate*, float>> slides_;
    float forwardSpeed_ = 8.0f;  // the runner's speed along its heading, as seen
    // The road as seen: a point every metre or so, with its heading and its right, flat.
    struct RoadPoint {
        glm::vec3 at{0.0f}, forward{0.0f, 0.0f, 1.0f}, right{1.0f, 0.0f, 0.0f};
        float distance = 0.0f;  // along the road from its start
    };
    std::vector<RoadPoint> road_;
    size_t runnerOnRoad_ = 0;
};

}  // namespace bot
}  // namespace em
