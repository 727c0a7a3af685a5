/*
 * Drives particle systems through a particle world stepped by hand and compares what is alive,
 * where it is drawn and who is told when it ends. A test configures a system before it starts,
 * plays or emits, advances the world by fixed steps, then reads counts or draw records. The step
 * in which a burst falls due leaves its particles at age 0, so expected ages count only the steps
 * after it. The fixture's world is the newest one, which is why systems join it and nothing moves
 * until it is updated. The last two tests do without the fixture, because they look at a system
 * with no world and at a world that goes before its system.
 */
#include "platform/particles/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/engine/engine.h"
#include "platform/particles/particle_world.h"
#include "platform/render/render_frame.h"

namespace em {
namespace {

// Not exactly representable in binary, so sums of it drift a little. Tests that need a death on an
// exact frame step by kEighth instead, and RunUntil allows for the drift.
constexpr float kFrame = 1.0f / 60.0f;
// A power of two: ages add up exactly, so "dies at 0.5 s" means a known frame.
constexpr float kEighth = 0.125f;

/// Counts the stop notifications of the systems on its object.
class StopCounter : public Component, public ParticleStopListener {
  public:
    int stops = 0;
    // Runs inside the notification, after the count has gone up, so a test can change systems
    // while the world is still updating. It stays empty unless a test sets it, and calling an
    // empty std::function throws, hence the check before the call.
    std::function<void()> onStop;
    void OnParticleSystemStopped() override {
        ++stops;
        if (onStop) onStop();
    }
};

// Nothing emitted until a test asks, particles that neither move nor die: each test turns on
// only what it looks at.
void Quiet(ParticleSystem& s) {
    // With this off, activating the object starts nothing and the test picks the moment of Play. A
    // test that wants the automatic start turns it back on in its configure function.
    s.playOnAwake = false;
    s.emission.rateOverTime = 0.0f;
    // Far longer than the few seconds any test with this default simulates, so a count that falls
    // short there means a particle was not emitted, not that it died.
    s.startLifetime = FloatRange::Constant(100.0f);
    s.startSpeed = FloatRange::Constant(0.0f);
    s.startSize = FloatRange::Constant(1.0f);
    s.shape.type = ParticleShapeType::Point;
    s.simulationSpace = ParticleSimulationSpace::World;
}

// Simulated time passes only through world.Update; the engine is there to own the scene and is
// never stepped. Members are destroyed in reverse order, so moving world above engine would
// reverse the teardown described below.
class ParticleTest : public ::testing::Test {
  protected:
    Engine engine;
    // After the engine: the newest world is the one systems join, even if the engine has one.
    // It goes first, taking the particles with it; the scene's systems then leave no world.
    ParticleWorld world;

    /// A system configured before it starts running (so playOnAwake sees the settings).
    ParticleSystem* Make(const std::function<void(ParticleSystem&)>& configure,
                         Transform* parent = nullptr, const std::string& name = "Fx") {
        GameObject* object = GameObject::Create(name, parent);
        // A component added to an active object starts at once with its default settings. Adding
        // it while the object is inactive leaves room for Quiet and then configure, in that order
        // so the test's values win; the activation below starts the system. The scene keeps
        // ownership of the returned system, and tests that make several destroy each object
        // themselves.
        object->SetActive(false);
        auto* system = object->AddComponent<ParticleSystem>();
        Quiet(*system);
        configure(*system);
        object->SetActive(true);
        return system;
    }

    // Leaves elapsed_ alone, so these steps do not count towards a later RunUntil.
    void Steps(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i)
            world.Update(dt);
    }

    /// Steps until `seconds` of simulated time have passed since the last Reset of the clock.
    void RunUntil(float seconds, float dt = kFrame) {
        // The half step makes the loop stop at the nearest whole number of steps, whichever way
        // the summed floats have drifted. For 1 s at 1/60 it still steps at 59/60, since 0.983 +
        // 0.008 is below 1, and stops after 60. Without it a sum just under 1 would cost a 61st
        // step.
        while (elapsed_ + dt * 0.5f < seconds) {
            world.Update(dt);
            elapsed_ += dt;
        }
    }
    // Rewinds only the fixture's own count; systems keep their cycle time. Call it together with
    // Play so that RunUntil measures seconds since Play.
    void ResetClock() { elapsed_ = 0.0f; }

    // A snapshot by value: records taken before a step stay as they were and can be compared with
    // those taken after it.
    std::vector<ParticleDraw> Draws(const ParticleSystem& s) const {
        std::vector<ParticleDraw> out;
        s.AppendDraws(out);
        return out;
    }

  private:
    float elapsed_ = 0.0f;
};

// ---------------------------------------------------------------------------------------------
// Determinism
// ---------------------------------------------------------------------------------------------

TEST_F(ParticleTest, TheSameSeedPlaysTheSameParticlesAndAnotherSeedDoesNot) {
    const auto record = [&](uint64_t seed) {
        // Must come before Make: playOnAwake plays the system during activation, and Play is when
        // it draws its seed.
        Random::InitState(seed);
        ParticleSystem* s = Make([](ParticleSystem& p) {
            p.playOnAwake = true;
            p.emission.rateOverTime = 50.0f;
            p.startLifetime = FloatRange::Between(0.5f, 2.0f);
            p.startSpeed = FloatRange::Between(1.0f, 3.0f);
            p.startSize = FloatRange::Between(0.1f, 0.3f);
            p.SetStartColor({1, 0, 0, 1}, {0, 0, 1, 1});
            p.shape.type = ParticleShapeType::Sphere;
            p.gravityModifier = 0.5f;
        });
        Steps(60);
        std::vector<ParticleDraw> draws = Draws(*s);
        // Removes the system so that the next recording does not run beside it.
        engine.ActiveScene().DestroyImmediate(s->GetGameObject());
        return draws;
    };
    const auto a = record(7);
    const auto b = record(7);
    const auto c = record(8);
    ASSERT_EQ(a.size(), b.size());
    // Keeps the comparison from passing on a near-empty list. At 50 per second, the roughly 25
    // particles born in the last half second are younger than the shortest lifetime of 0.5 s and
    // must still be there.
    ASSERT_GT(a.size(), 20u);
    bool cDiffers = a.size() != c.size();
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].size, b[i].size) << i;
        EXPECT_EQ(a[i].color, b[i].color) << i;
        // Lifetimes are random, so seed 8 may leave fewer particles than seed 7; the bound check
        // keeps the index within the shorter list.
        if (i < c.size()) cDiffers = cDiffers || a[i].position != c[i].position;
    }
    EXPECT_TRUE(cDiffers);
}

TEST_F(ParticleTest, PlayingSeedsFromTheCosmeticStreamAndLeavesTheSharedOneAlone) {
    // How many effects a run plays depends on its frames and time scale: the numbers the game
    // decides with (the shared stream) must come out the same however many play. The seed is
    // two draws of the cosmetic stream at Play; the particles use the system's own stream.
    Random::InitState(3);
    // Copies, not references: they stand where the real streams stood before Play. The cosmetic
    // copy is then moved on by the two draws Play should make. If anything drew more or fewer
    // numbers, the next values compared at the end would be out of step.
    RandomStream shared = Random::Shared();
    RandomStream looks = Random::Cosmetic();
    looks.NextUint();
    looks.NextUint();
    ParticleSystem* s = Make([](ParticleSystem& p) { p.emission.rateOverTime = 100.0f; });
    s->Play();
    Steps(30);
    // Without particles the two checks below would say nothing about emission leaving the streams
    // alone.
    EXPECT_GT(s->ParticleCount(), 0);
    EXPECT_EQ(Random::Shared().NextUint(), shared.NextUint());
    EXPECT_EQ(Random::Cosmetic().NextUint(), looks.NextUint());
}

// ---------------------------------------------------------------------------------------------
// Emission
// ---------------------------------------------------------------------------------------------

struct BurstCase {
    const char* name;
    std::vector<ParticleBurst> bursts;
    float duration;
    bool looping;
    int maxParticles;
    // (seconds since Play, particles alive then)
    std::vector<std::pair<float, int>> checks;
};

TEST_F(ParticleTest, BurstsFireOncePerCycleAtTheirTime) {
    // A cycle covers its start but not its end. With a duration of 1 s a burst at 0 fires at 0, 1
    // and 2 s, giving 30 particles by 2.5 s, while one at 1.0 belongs to no cycle. The second case
    // lists its later burst first, so firing must not depend on the order of the list.
    const std::vector<BurstCase> cases = {
        {"one at the start", {{0.0f, 30}}, 1.0f, false, 1000, {{kFrame, 30}, {2.0f, 30}}},
        {"two in order",
         {{0.5f, 5}, {0.0f, 10}},
         1.0f,
         false,
         1000,
         {{0.25f, 10}, {0.75f, 15}, {3.0f, 15}}},
        {"looping repeats them",
         {{0.0f, 10}},
         1.0f,
         true,
         1000,
         {{0.5f, 10}, {1.5f, 20}, {2.5f, 30}}},
        {"at the duration never fires", {{1.0f, 10}}, 1.0f, true, 1000, {{2.5f, 0}}},
        {"limited by maxParticles", {{0.0f, 50}}, 1.0f, false, 20, {{0.5f, 20}}},
    };
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* s = Make([&](ParticleSystem& p) {
            p.emission.bursts = c.bursts;
            p.duration = c.duration;
            p.looping = c.looping;
            p.maxParticles = c.maxParticles;
        });
        s->Play();
        ResetClock();
        // Times must rise within a case, because the clock is reset once per case and RunUntil
        // only goes forward.
        for (auto [time, alive] : c.checks) {
            RunUntil(time);
            EXPECT_EQ(s->ParticleCount(), alive) << "at " << time << " s";
        }
        engine.ActiveScene().DestroyImmediate(s->GetGameObject());
    }
}

TEST_F(ParticleTest, OneLongFrameFiresTheBurstsOfEveryCycleItCrosses) {
    ParticleSystem* s = Make([](ParticleSystem& p) {
        p.emission.bursts = {{0.0f, 1}};
        // Looping is left at its default, which this test needs to be on: a one-shot would fire
        // the burst once and leave 1 particle instead of 4.
        p.duration = 0.1f;
    });
    s->Play();
    world.Update(0.35f);  // cycles starting at 0, 0.1, 0.2 and 0.3
    EXPECT_EQ(s->ParticleCount(), 4);
}

TEST_F(ParticleTest, RateEmitsItsCountPerSecondWhateverTheFrameLength) {
    struct Case {
        float rate;
        float dt;
        float seconds;
        int expected;
    };
    // The expected count is rate times seconds with the fraction dropped. At 25 per second and
    // 1/144 s a step is worth about 0.17 of a particle, so the remainder has to carry over from
    // frame to frame. At 0.25 s one step owes 25 particles at once. The last case reaches 0.5 *
    // 1.9 = 0.95 and so must show none.
    const Case cases[] = {
        {10.0f, 1.0f / 60.0f, 1.0f, 10},  {10.0f, 1.0f / 30.0f, 1.0f, 10},
        {25.0f, 1.0f / 144.0f, 1.0f, 25}, {7.5f, 1.0f / 60.0f, 2.0f, 15},
        {100.0f, 0.25f, 1.0f, 100},       {0.5f, 1.0f / 60.0f, 1.9f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << "/s at dt " << c.dt);
        ParticleSystem* s = Make([&](ParticleSystem& p) {
            p.emission.rateOverTime = c.rate;
            // Longer than the longest case, so the whole run lies inside one cycle and no wrap
            // affects the count.
            p.duration = 10.0f;
        });
        s->Play();
        ResetClock();
        RunUntil(c.seconds, c.dt);
        EXPECT_EQ(s->ParticleCount(), c.expected);
        engine.ActiveScene().DestroyImmediate(s->GetGameObject());
    }
}

TEST_F(ParticleTest, AOneShotSystemStopsEmittingAtTheEndOfItsDuration) {
    ParticleSystem* s = Make([](ParticleSystem& p) {
        p.looping = false;
        p.duration = 0.5f;
        p.emission.rateOverTime = 20.0f;
    });
    s->Play();
    ResetClock();
    // One frame short of the end, after 29 steps, the system must still be playing. The long run
    // that follows must then add nothing beyond 20 * 0.5 = 10 particles.
    RunUntil(0.5f - kFrame);
    EXPECT_TRUE(s->IsPlaying());
    RunUntil(2.0f);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->ParticleCount(), 10);
    EXPECT_TRUE(s->IsAlive()) << "stopped but still showing particles";
}

// ---------------------------------------------------------------------------------------------
// Particles over their life
// ---------------------------------------------------------------------------------------------

TEST_F(ParticleTest, ParticlesDieWhenTheirLifetimeIsUsedUp) {
    // Looping is off because a 0.1 s cycle would fire the burst again in the next step, and the
    // count would never reach 0.
    ParticleSystem* fixed = Make([](ParticleSystem& p) {
        p.looping = false;
        p.duration = 0.1f;
        p.emission.bursts = {{0.0f, 10}};
        p.startLifetime = FloatRange::Constant(0.5f);
    });
    fixed->Play();
    Steps(1, kEighth);  // born at age 0
    Steps(3, kEighth);  // age 0.375
    EXPECT_EQ(fixed->ParticleCount(), 10);
    Steps(1, kEighth);  // age 0.5: the end of their life
    EXPECT_EQ(fixed->ParticleCount(), 0);
    EXPECT_FALSE(fixed->IsAlive());

    ParticleSystem* ranged = Make([](ParticleSystem& p) {
        p.emission.bursts = {{0.0f, 200}};
        p.startLifetime = FloatRange::Between(0.25f, 0.5f);
    });
    ranged->Play();
    Steps(1, kEighth / 4);
    int previous = ranged->ParticleCount();
    EXPECT_EQ(previous, 200);
    // The loop ends at age 9 * 0.03125 = 0.28125. With lifetimes spread evenly over 0.25 to 0.5 s,
    // about an eighth of them, some 25 of 200, have run out by then. Eight more steps reach
    // 0.53125, past the longest possible life.
    for (int i = 0; i < 9; ++i) {  // to age 0.28125, then on past 0.5
        Steps(1, kEighth / 4);
        EXPECT_LE(ranged->ParticleCount(), previous);
        previous = ranged->ParticleCount();
    }
    EXPECT_GT(previous, 0);
    EXPECT_LT(previous, 200);
    Steps(8, kEighth / 4);
    EXPECT_EQ(ranged->ParticleCount(), 0);
}

TEST_F(ParticleTest, GravityPullsParticlesDownAlongTheExactCurveWhateverTheFrameLength) {
    struct Case {
        const char* name;
        float dt;
        int steps;
        float modifier;
        glm::vec3 emitterEuler;
        ParticleSimulationSpace space;
    };
    const Case cases[] = {
        {"60 fps", 1.0f / 60.0f, 60, 2.0f, {0, 0, 0}, ParticleSimulationSpace::World},
        {"7 fps", 1.0f / 7.0f, 7, 2.0f, {0, 0, 0}, ParticleSimulationSpace::World},
        {"no gravity", 1.0f / 60.0f, 60, 0.0f, {0, 0, 0}, ParticleSimulationSpace::World},
        // A local system on a turned emitter still falls down the world's up axis.
        {"local, turned emitter",
         1.0f / 60.0f,
         60,
         2.0f,
         {0, 0, 90},
         ParticleSimulationSpace::Local},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* s = Make([&](ParticleSystem& p) {
            p.emission.bursts = {{0.0f, 1}};
            p.gravityModifier = c.modifier;
            p.simulationSpace = c.space;
        });
        s->GetTransform().SetEulerAngles(c.emitterEuler);
        s->Play();
        // This step only brings the particle into being at age 0, so it is left out of t below.
        // Counting it would put the expected fall one frame ahead.
        Steps(1, c.dt);  // born at the emitter
        Steps(c.steps, c.dt);
        const float t = c.dt * static_cast<float>(c.steps);
        const auto draws = Draws(*s);
        ASSERT_EQ(draws.size(), 1u);
        // For a modifier of 2 and t = 1 the drop is 9.81. Seven frames that updated velocity and
        // then moved by it would give about 11.2, and the reverse order about 8.4, so the 7 fps
        // case passes only if the position follows the exact curve.
        EXPECT_NEAR(draws[0].position.y, -0.5f * 9.81f * c.modifier * t * t, 1e-3f);
        EXPECT_NEAR(draws[0].position.x, 0.0f, 1e-4f);
        engine.ActiveScene().DestroyImmediate(s->GetGameObject());
    }
}

TEST_F(ParticleTest, TheWorldsGravityIsTheOneSystemsScale) {
    // Gravity along Z at half strength is an acceleration of 2. The two steps after birth make 1
    // s, so the particle must have moved 0.5 * 2 * 1 = 1 along Z.
    world.SetGravity({0, 0, 4});
    ParticleSystem* s = Make([](ParticleSystem& p) {
        p.emission.bursts = {{0.0f, 1}};
        p.gravityModifier = 0.5f;
    });
    s->Play();
    Steps(1, 0.5f);
    Steps(2, 0.5f);
    EXPECT_NEAR(Draws(*s)[0].position.z, 0.5f * 2.0f * 1.0f, 1e-5f);
}

TEST_F(ParticleTest, WorldParticlesStayBehindAndLocalOnesFollowTheEmitter) {
    const auto moved = [&](ParticleSimulationSpace space) {
        ParticleSystem* s = Make([&](ParticleSystem& p) {
            p.emission.bursts = {{0.0f, 1}};
            p.simulationSpace = space;
            p.startSpeed = FloatRange::Constant(1.0f);
            p.shape.type = ParticleShapeType::Box;
            p.shape.boxSize = glm::vec3(0.0f);  // from the centre, straight along +Z
        });
        s->Play();
        Steps(1, 1.0f);
        // The emitter moves after the birth and before the flight, so the two spaces give
        // different results. A world particle keeps its old start and direction and ends at (0, 0,
        // 1). A local one sits at (0, 0, 1) in the emitter's frame, which the turn maps to +X and
        // the move shifts to (6, 0, 0).
        s->GetTransform().SetPosition({5, 0, 0});
        s->GetTransform().SetEulerAngles({0, 90, 0});  // forward is now +X
        Steps(1, 1.0f);  // one metre along the particle's own direction
        const glm::vec3 p = Draws(*s).at(0).position;
        engine.ActiveScene().DestroyImmediate(s->GetGameObject());
        return p;
    };
    const glm::vec3 worldSpace = moved(ParticleSimulationSpace::World);
    const glm::vec3 localSpace = moved(ParticleSimulationSpace::Local);
    EXPECT_NEAR(glm::distance(worldSpace, glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(localSpace, glm::vec3(6, 0, 0)), 0.0f, 1e-5f);
}

TEST_F(ParticleTest, SizeAndColourFollowTheirModulesOverTheLife) {
    const auto atHalfLife = [&](bool modulesOn, AnimationCurve curve) {
        ParticleSystem* s = Make([&](ParticleSystem& p) {
            p.emission.bursts = {{0.0f, 1}};
            p.startLifetime = FloatRange::Constant(1.0f);
            p.startSize = FloatRange::Constant(2.0f);
            p.SetStartColor({0.5f, 1, 1, 1});
            p.sizeOverLifetime.enabled = modulesOn;
            p.sizeOverLifetime.curve = curve;
            p.colorOverLifetime.enabled = modulesOn;
            p.colorOverLifetime.start = {1, 1, 1, 1};
            p.colorOverLifetime.end = {1, 0, 0, 0};
        });
        s->Play();
        Steps(1, kEighth);
        // Four eighths after birth is age 0.5 of a life of 1 s, exactly halfway.
        Steps(4, kEighth);
        const ParticleDraw d = Draws(*s).at(0);
        engine.ActiveScene().DestroyImmediate(s->GetGameObject());
        return d;
    };
    // Modules multiply the start values. At half life the curve gives 0.5, so size 2 becomes 1.
    // The colour gradient stands at (1, 0.5, 0.5, 0.5), which leaves red at its starting 0.5 and
    // takes green and alpha from 1 to 0.5.
    const ParticleDraw on = atHalfLife(true, AnimationCurve::Linear(0, 1, 1, 0));
    EXPECT_FLOAT_EQ(on.size, 1.0f);
    EXPECT_NEAR(on.color.r, 0.5f, 1e-6f);
    EXPECT_NEAR(on.color.g, 0.5f, 1e-6f);
    EXPECT_NEAR(on.color.a, 0.5f, 1e-6f);

    const ParticleDraw off = atHalfLife(false, AnimationCurve::Linear(0, 1, 1, 0));
    EXPECT_FLOAT_EQ(off.size, 2.0f);
    EXPECT_EQ(off.color, glm::vec4(0.5f, 1, 1, 1));

    EXPECT_FLOAT_EQ(atHalfLife(true, AnimationCurve{}).size, 2.0f) << "an empty curve scales by 1";
    EXPECT_FLOAT_EQ(atHalfLife(true, AnimationCurve::Constant(0, 1, -3)).size, 0.0f)
        << "a curve below zero draws nothing rather than a negative size";
}

TEST_F(ParticleTest, StartColourIsOneColourOrABlendBetweenTwo) {
    ParticleSystem* s = Make([](ParticleSystem& p) { p.emission.bursts = {{0.0f, 100}}; });
    const Color a{1, 0, 0.2f, 1};
    const Color b{0, 1, 0.2f, 0.5f};
    // Set after Make but before Play, which is early enough because the colour is chosen as each
    // particle is born. With two colours set, the getter returns the first.
    s->SetStartColor(a, b);
    EXPECT_EQ(s->GetStartColor(), a);
    s->Play();
    Steps(1);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (const ParticleDraw& d : Draws(*s)) {
        // One blend factor for all four channels: red and green always add up to 1.
        EXPECT_NEAR(d.color.r + d.color.g, 1.0f, 1e-5f);
        EXPECT_NEAR(d.color.b, 0.2f, 1e-6f);
        // With a blend factor f, red is 1 - f, green is f and alpha is 1 - 0.5 f. For f = 0.4 that
        // is 0.6, 0.4 and 0.8, so green can stand in for the factor here.
        EXPECT_NEAR(d.color.a, 1.0f - 0.5f * d.color.g, 1e-5f);
        lowest = std::min(lowest, d.color.r);
        highest = std::max(highest, d.color.r);
    }
    // Shows that the factor spreads over the whole range. With 100 even draws, the chance that
    // none lands in a given end tenth is 0.9 to the power 100, about 0.003%.
    EXPECT_LT(lowest, 0.1f);
    EXPECT_GT(highest, 0.9f);

    s->SetStartColor({0.25f, 0.5f, 0.75f, 1});
    s->Clear();
    // Emit makes its particles at once; no world update is needed before they can be drawn.
    s->Emit(5);
    for (const ParticleDraw& d : Draws(*s))
        EXPECT_EQ(d.color, glm::vec4(0.25f, 0.5f, 0.75f, 1));
}

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------

TEST_F(ParticleTest, ShapesEmitFromTheirVolumeInTheirDirections) {
    struct Case {
        const char* name;
        ParticleShape shape;
        glm::vec3 scale;
        glm::vec3 euler;
        // Checks one particle's start (world) and its unit direction.
        std::function<void(glm::vec3 start, glm::vec3 direction)> check;
    };
    // A unit direction within 30 degrees of the axis has a component of at least cos 30, about
    // 0.866, along it. The angle therefore runs from the axis to the edge of the cone, not from
    // edge to edge.
    const float cosCone = std::cos(glm::radians(30.0f));
    // The shape values are type, radius, angle in degrees and box size; each case fills in all
    // four, though its type may not use them all. Box sizes are full widths, so {1, 2, 3} bounds
    // the starts at 0.5, 1 and 1.5 from the centre.
    const Case cases[] = {
        {"point",
         {ParticleShapeType::Point, 1, 25, glm::vec3(1)},
         glm::vec3(1),
         {},
         [](glm::vec3 start, glm::vec3) { EXPECT_EQ(start, glm::vec3(0)); }},
        {"sphere: inside the radius, flying outwards",
         {ParticleShapeType::Sphere, 2, 25, glm::vec3(1)},
         glm::vec3(1),
         {},
         [](glm::vec3 start, glm::vec3 dir) {
             EXPECT_LE(glm::length(start), 2.0f + 1e-5f);
             // The dot product equals the length of start only when the unit direction points the
             // same way as start. It also holds for a particle born exactly at the centre, where
             // both sides are 0.
             EXPECT_NEAR(glm::dot(start, dir), glm::length(start), 1e-4f);
         }},
        {"sphere on a scaled emitter",
         {ParticleShapeType::Sphere, 1, 25, glm::vec3(1)},
         glm::vec3(3),
         {},
         [](glm::vec3 start, glm::vec3) { EXPECT_LE(glm::length(start), 3.0f + 1e-5f); }},
        {"cone: base disc facing +Z, within its angle",
         {ParticleShapeType::Cone, 0.5f, 30, glm::vec3(1)},
         glm::vec3(1),
         {},
         [&](glm::vec3 start, glm::vec3 dir) {
             EXPECT_NEAR(start.z, 0.0f, 1e-6f);
             EXPECT_LE(glm::length(glm::vec2(start)), 0.5f + 1e-5f);
             EXPECT_GE(dir.z, cosCone - 1e-5f);
         }},
        {"cone on a turned emitter opens along its forward",
         {ParticleShapeType::Cone, 0, 30, glm::vec3(1)},
         glm::vec3(1),
         {0, 90, 0},
         [&](glm::vec3, glm::vec3 dir) { EXPECT_GE(dir.x, cosCone - 1e-5f); }},
        {"box: inside, flying along +Z",
         {ParticleShapeType::Box, 1, 25, {1, 2, 3}},
         glm::vec3(1),
         {},
         [](glm::vec3 start, glm::vec3 dir) {
             EXPECT_LE(std::abs(start.x), 0.5f + 1e-6f);
             EXPECT_LE(std::abs(start.y), 1.0f + 1e-6f);
             EXPECT_LE(std::abs(start.z), 1.5f + 1e-6f);
             EXPECT_NEAR(glm::distance(dir, glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* s = Make([&](ParticleSystem& p) {
            p.shape = c.shape;
            p.startSpeed = FloatRange::Constant(1.0f);
        });
        // The emitter's scale and rotation must be in place before Emit, since these particles are
        // simulated in world space and take the emitter's pose at birth.
        s->GetTransform().SetLocalScale(c.scale);
        s->GetTransform().SetEulerAngles(c.euler);
        s->Emit(200);
        const auto born = Draws(*s);
        Steps(1, 1.0f);  // each particle moves one metre along its direction
        const auto later = Draws(*s);
        ASSERT_EQ(born.size(), 200u);
        ASSERT_EQ(later.size(), 200u);
        for (size_t i = 0; i < born.size(); ++i) {
            // Pairing by index works because no particle dies or is added between the two
            // snapshots. With speed 1 and a step of 1 s, the displacement is the unit direction
            // itself.
            const glm::vec3 dir = later[i].position - born[i].position;
            ASSERT_NEAR(glm::length(dir), 1.0f, 1e-4f) << "speeds are not scaled";
            c.check(born[i].position, dir);
        }
        engine.ActiveScene().DestroyImmediate(s->GetGameObject());
    }
}

// ---------------------------------------------------------------------------------------------
// Stop notification
// ---------------------------------------------------------------------------------------------

TEST_F(ParticleTest, StopListenersHearOnceAfterTheLastParticleOfAOneShotDies) {
    ParticleSystem* s = Make([](ParticleSystem& p) {
        p.playOnAwake = true;
        p.looping = false;
        p.duration = 0.5f;
        p.emission.bursts = {{0.0f, 3}};
        p.startLifetime = FloatRange::Constant(1.0f);
    });
    auto* counter = s->GetGameObject().AddComponent<StopCounter>();
    auto* disabled = s->GetGameObject().AddComponent<StopCounter>();
    disabled->SetEnabled(false);
    auto* elsewhere = GameObject::Create("Other")->AddComponent<StopCounter>();
    int wired = 0;
    // There are two ways to hear of a stop, the listener interface on components and this event.
    // Both must report each finish once.
    s->onStopped.AddListener([&] { ++wired; });

    Steps(1, kEighth);
    Steps(7, kEighth);  // ages 0.875: stopped emitting, particles still alive
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(counter->stops, 0);
    Steps(1, kEighth);  // the last particle dies
    EXPECT_EQ(counter->stops, 1);
    EXPECT_EQ(wired, 1);
    Steps(40, kEighth);
    EXPECT_EQ(counter->stops, 1) << "exactly once";
    EXPECT_EQ(disabled->stops, 0) << "a disabled listener is not called";
    EXPECT_EQ(elsewhere->stops, 0) << "only listeners on the system's own object";

    s->Play();  // a second play earns a second notification
    // Twenty steps are 2.5 s, well over the 9 steps a full run takes: one for the birth and eight
    // for the 1 s life.
    Steps(20, kEighth);
    EXPECT_EQ(counter->stops, 2);
}

TEST_F(ParticleTest, ALoopingSystemIsNeverReportedUntilStoppedAndEmpty) {
    ParticleSystem* s = Make([](ParticleSystem& p) {
        p.playOnAwake = true;
        p.duration = 0.5f;
        // One particle every second frame, so the youngest is 0 or 1 frame old when Stop is
        // called. That is the source of the 11 and 16 frames counted below, on either side of the
        // 15-frame life.
        p.emission.rateOverTime = 30.0f;
        p.startLifetime = FloatRange::Constant(0.25f);
    });
    auto* counter = s->GetGameObject().AddComponent<StopCounter>();
    // Ten seconds, or 20 cycles of 0.5 s: the end of a cycle must not be taken for a stop.
    Steps(600);
    EXPECT_EQ(counter->stops, 0);
    s->Stop();
    EXPECT_GT(s->ParticleCount(), 0);
    Steps(10);  // the youngest particle is at most 11 frames old: alive
    EXPECT_EQ(counter->stops, 0) << "particles still alive";
    Steps(6);  // the youngest is 16 frames old, past its 15-frame life
    EXPECT_EQ(counter->stops, 1);
    EXPECT_FALSE(s->IsAlive());
}

TEST_F(ParticleTest, DeactivatingAnEffectClearsItSilentlyAndReactivatingPlaysItAgain) {
    ParticleSystem* s = Make([](ParticleSystem& p) {
        p.playOnAwake = true;
        p.emission.rateOverTime = 60.0f;
    });
    auto* counter = s->GetGameObject().AddComponent<StopCounter>();
    Steps(30);
    EXPECT_GT(s->ParticleCount(), 0);
    s->GetGameObject().SetActive(false);
    Steps(30);
    EXPECT_EQ(s->ParticleCount(), 0);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(counter->stops, 0);
    s->Play();  // not running: ignored
    EXPECT_FALSE(s->IsPlaying());
    s->GetGameObject().SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
    // A cycle time of 0 shows that reactivation starts from the beginning instead of resuming
    // where the effect was cut off.
    EXPECT_EQ(s->CycleTime(), 0.0f);
}

TEST_F(ParticleTest, AListenerMayRestartDestroyAndCreateSystemsDuringTheUpdate) {
    ParticleSystem* first = Make([](ParticleSystem& p) {
        p.looping = false;
        p.duration = 0.1f;
        p.emission.bursts = {{0.0f, 1}};
        p.startLifetime = FloatRange::Constant(0.2f);
    });
    ParticleSystem* second = Make([](ParticleSystem& p) { p.emission.rateOverTime = 60.0f; });
    second->Play();
    ParticleSystem* spawned = nullptr;
    auto* counter = first->GetGameObject().AddComponent<StopCounter>();
    counter->onStop = [&] {
        // The restarted one-shot finishes again and calls this a second time. By then second is
        // destroyed, so going on would use a dangling pointer.
        if (spawned) return;
        // Removing one system, adding another and replaying the caller all happen inside
        // world.Update, so the world's walk over its systems has to survive its list changing
        // under it.
        engine.ActiveScene().DestroyImmediate(second->GetGameObject());
        spawned = Make([](ParticleSystem& p) { p.emission.rateOverTime = 60.0f; });
        spawned->Play();
        first->Play();
    };
    first->Play();
    // Half a second. Each run of the one-shot lasts a little over the 12 frames of its 0.2 s life,
    // which leaves room for the first finish and the replayed one.
    Steps(30);
    ASSERT_NE(spawned, nullptr);
    // The two are first and spawned; second has left the world.
    EXPECT_EQ(world.SystemCount(), 2u);
    EXPECT_GT(spawned->ParticleCount(), 0);
    EXPECT_EQ(counter->stops, 2) << "the restarted one-shot finished again";
}

// ---------------------------------------------------------------------------------------------
// Children
// ---------------------------------------------------------------------------------------------

TEST_F(ParticleTest, PlayStopAndClearReachChildSystemsUnlessAskedNotTo) {
    const auto rate = [](ParticleSystem& p) { p.emission.rateOverTime = 60.0f; };
    ParticleSystem* root = Make(rate, nullptr, "Root");
    ParticleSystem* child = Make(rate, &root->GetTransform(), "Child");
    ParticleSystem* grandchild = Make(rate, &child->GetTransform(), "Grandchild");
    // Added to an object that is already active, so it starts with its defaults before the next
    // line can turn playOnAwake off. The Stop call is what brings it to rest.
    auto* sibling = root->GetGameObject().AddComponent<ParticleSystem>();  // same object
    sibling->playOnAwake = false;
    sibling->Stop();

    root->Play(false);
    EXPECT_TRUE(root->IsPlaying());
    EXPECT_FALSE(child->IsPlaying());
    EXPECT_FALSE(sibling->IsPlaying()) << "a system on the same object is not a child";

    root->Play();
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_TRUE(grandchild->IsPlaying());
    Steps(30);

    root->Stop();
    EXPECT_FALSE(root->IsPlaying());
    EXPECT_FALSE(grandchild->IsPlaying());
    EXPECT_TRUE(root->IsAlive()) << "children still show particles";

    // Empties the root alone, so IsAlive gives different answers with and without the children.
    root->Clear(false);
    EXPECT_EQ(root->ParticleCount(), 0);
    EXPECT_FALSE(root->IsAlive(false));
    EXPECT_TRUE(root->IsAlive(true));
    root->Clear();
    EXPECT_FALSE(root->IsAlive());
    EXPECT_EQ(world.LiveParticleCount(), 0u);
}

TEST_F(ParticleTest, InactiveChildrenDoNotPlay) {
    ParticleSystem* root = Make([](ParticleSystem&) {});
    ParticleSystem* child = Make([](ParticleSystem&) {}, &root->GetTransform());
    // The child is deactivated after Make has activated it; Play on the root passes it over while
    // it is in that state.
    child->GetGameObject().SetActive(false);
    root->Play();
    EXPECT_FALSE(child->IsPlaying());
}

// ---------------------------------------------------------------------------------------------
// World and storage
// ---------------------------------------------------------------------------------------------

TEST_F(ParticleTest, StorageIsLentAndReturnedSoRepeatedEffectsReuseIt) {
    const auto oneEffect = [&] {
        ParticleSystem* s = Make([](ParticleSystem& p) {
            p.looping = false;
            p.duration = 0.1f;
            p.emission.bursts = {{0.0f, 150}};  // three chunks
            p.startLifetime = FloatRange::Constant(0.5f);
        });
        s->Play();
        // Ten frames are about 0.17 s, so all 150 particles are still alive when the object is
        // destroyed. The chunks must come back through the destruction, not through particles
        // dying.
        Steps(10);
        engine.ActiveScene().DestroyImmediate(s->GetGameObject());
    };
    oneEffect();
    const size_t chunks = world.AllocatedChunkCount();
    EXPECT_EQ(chunks, 3u);
    EXPECT_EQ(world.FreeChunkCount(), chunks) << "a destroyed system gives its chunks back";
    for (int i = 0; i < 5; ++i)
        oneEffect();
    EXPECT_EQ(world.AllocatedChunkCount(), chunks);

    ParticleSystem* s = Make([](ParticleSystem& p) {
        p.maxParticles = 100;  // two chunks kept ready while it runs: within the three made
        p.emission.bursts = {{0.0f, 100}};
    });
    s->Play();
    Steps(1);
    // The 100 particles occupy two of the three chunks. Clear then hands both back although the
    // system stays in the world.
    EXPECT_EQ(world.FreeChunkCount(), 1u);
    s->Clear();
    EXPECT_EQ(world.FreeChunkCount(), chunks);
    EXPECT_EQ(world.SystemCount(), 1u);
}

struct ReadyCase {
    const char* name;
    bool looping;
    float rate;
    std::vector<ParticleBurst> bursts;
    int maxParticles;
    size_t chunks;  // made when the system joins the world
};

TEST_F(ParticleTest, ASystemJoiningTheWorldHasTheStorageItsBurstsNeedMadeThen) {
    // The storage is made as a level loads (its effects join then), so the first bursts of
    // play allocate nothing; a system that loops or emits at a rate is sized by maxParticles.
    const ReadyCase cases[] = {
        {"one-shot bursts", false, 0.0f, {{0.0f, 40}, {0.1f, 40}}, 200, 2},
        {"bursts past the duration never fire", false, 0.0f, {{0.0f, 10}, {5.0f, 500}}, 900, 1},
        {"bursts beyond maxParticles", false, 0.0f, {{0.0f, 300}}, 70, 2},
        {"looping", true, 0.0f, {{0.0f, 10}}, 130, 3},
        {"at a rate", false, 5.0f, {}, 64, 1},
    };
    for (const ReadyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleWorld fresh;  // the newest world: the one the system joins
        ParticleSystem* s = Make([&](ParticleSystem& p) {
            p.looping = c.looping;
            p.duration = 1.0f;
            p.emission.rateOverTime = c.rate;
            p.emission.bursts = c.bursts;
            p.maxParticles = c.maxParticles;
            p.startLifetime = FloatRange::Constant(3.0f);
        });
        EXPECT_EQ(fresh.AllocatedChunkCount(), c.chunks);
        s->Play();
        // Steps would advance the fixture's world, so this one is updated directly. Ninety frames
        // are 1.5 s, past the duration but short of the 3 s lifetime, so nothing emitted has died
        // yet.
        for (int i = 0; i < 90; ++i)
            fresh.Update(kFrame);
        EXPECT_EQ(fresh.AllocatedChunkCount(), c.chunks) << "playing made no storage";
        EXPECT_GT(s->ParticleCount(), 0);
        engine.ActiveScene().DestroyImmediate(s->GetGameObject());
    }
}

TEST_F(ParticleTest, AppendDrawsGivesEveryLiveParticleOfEverySystem) {
    ParticleSystem* a = Make([](ParticleSystem& p) { p.emission.bursts = {{0.0f, 3}}; });
    ParticleSystem* b = Make([](ParticleSystem& p) { p.emission.bursts = {{0.0f, 4}}; });
    b->GetTransform().SetPosition({0, 10, 0});
    b->image = ImageId{7};
    a->Play();
    b->Play();
    Steps(1);
    // Two placeholder records sit in front. The three particles of a follow at 2 to 4 and the four
    // of b at 5 to 8, in the order the systems joined.
    std::vector<ParticleDraw> draws(2);  // appended to, not replaced
    world.AppendDraws(draws);
    ASSERT_EQ(draws.size(), 9u);
    EXPECT_EQ(draws[2].position, glm::vec3(0));
    EXPECT_EQ(draws[5].position, glm::vec3(0, 10, 0));
    EXPECT_EQ(draws[8].image, ImageId{7});
    EXPECT_EQ(world.LiveParticleCount(), 7u);
}

TEST(ParticleWorldLife, WithoutAWorldASystemWarnsOnceAndShowsNothing) {
    // Declared before the engine, so it is already capturing while the engine starts and is
    // destroyed after it.
    LogCapture log;
    Engine engine;
    if (ParticleWorld::Current()) GTEST_SKIP() << "this engine brings its own particle world";
    auto* s = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
    EXPECT_TRUE(s->IsPlaying());
    // Starting and emitting both need a world, yet together they may log only one warning.
    s->Emit(10);
    EXPECT_EQ(s->ParticleCount(), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no ParticleWorld"));
}

TEST(ParticleWorldLife, AWorldThatGoesFirstTakesTheParticlesWithIt) {
    Engine engine;
    ParticleWorld* outer = ParticleWorld::Current();  // none, or the engine's own
    // Held by pointer so that the world can be destroyed while the system and its engine live on.
    auto world = std::make_unique<ParticleWorld>();
    auto* s = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
    // The system is already playing, but its clock has not moved before the first update, so a
    // burst at 0 set now still fires.
    s->emission.bursts = {{0.0f, 10}};
    world->Update(kFrame);
    EXPECT_EQ(s->World(), world.get());
    EXPECT_EQ(s->ParticleCount(), 10);
    world.reset();
    EXPECT_EQ(ParticleWorld::Current(), outer);
    EXPECT_EQ(s->World(), nullptr);
    EXPECT_EQ(s->ParticleCount(), 0);
    s->GetGameObject().SetActive(false);  // leaving a world that is gone is harmless
}

}  // namespace
}  // namespace em
