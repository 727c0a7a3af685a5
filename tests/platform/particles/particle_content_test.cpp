/*
 * Covers particle systems as content: reading their settings from JSON, running wired calls and
 * reporting broken settings. The fixture registers the types, then writes a one-component template
 * to a temporary folder and loads it. Settings are read from the template's prototype, whereas
 * behaviour is tested on live systems, for which an Engine and a ParticleWorld are created first.
 * The failing cases compare the file, the JSON path and part of the message of the single error
 * each must give.
 */
#include "platform/particles/particle_content.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/content.h"
#include "platform/engine/engine.h"
#include "platform/particles/particle_system.h"
#include "platform/particles/particle_world.h"
#include "platform/platform_types.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// Each test writes a small content folder with one template, templates/fx.json.
class ParticleContentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Types have to be registered before a template naming them is loaded. This runs before
        // each test, so the registration functions get called repeatedly when the tests share a
        // process.
        RegisterPlatformTypes();
        RegisterParticleTypes();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep parallel runs from sharing a folder.
        root_ = fs::temp_directory_path() /
                ("em-particles-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "templates");
    }
    void TearDown() override {
        std::error_code ec;
        // The error code overload keeps a failed cleanup from throwing out of the teardown.
        fs::remove_all(root_, ec);
    }

    /// Loads a template whose only component is `component` (a JSON object body).
    LoadResult LoadEffect(const std::string& component) {
        // The text is spliced in after the type and a comma, so it must be a non-empty list of
        // fields without outer braces. The temporary stream closes at the end of the statement,
        // before Load reads the file, and each call overwrites the previous template.
        std::ofstream(root_ / "templates/fx.json")
            << R"({ "name": "Fx", "components": [ { "type": "ParticleSystem", )" << component
            << " } ] }";
        return ContentDatabase::Load(root_);
    }

  private:
    fs::path root_;
};

TEST_F(ParticleContentTest, EveryFieldReadsFromJson) {
    LoadResult result = LoadEffect(R"(
        "playOnAwake": false, "looping": false, "duration": 1.5,
        "startLifetime": {"min": 0.4, "max": 0.8}, "startSpeed": 6,
        "startSize": {"min": 0.1, "max": 0.2},
        "startColor": {"min": "#FF0000", "max": [0, 0, 1, 0.5]},
        "gravityModifier": 1.25, "simulationSpace": "World", "maxParticles": 200,
        "emission": {"rateOverTime": 12, "bursts": [{"time": 0, "count": 40}, {"time": 0.5, "count": 5}]},
        "shape": {"type": "Box", "radius": 0.3, "angle": 10, "boxSize": [1, 2, 3]},
        "sizeOverLifetime": {"curve": [[0, 1], [0.5, 2], {"time": 1, "value": 0, "inTangent": -3}]},
        "colorOverLifetime": {"enabled": true, "start": [1, 1, 1, 1], "end": "#FFFFFF00"})");
    ASSERT_TRUE(result.Ok()) << result.FormatErrors();
    // No Engine is needed here, as the settings are read from the prototype and no instance is
    // made.
    const GameObject* prototype = result.database->Template("templates/fx.json").Prototype();
    ASSERT_NE(prototype, nullptr);
    const auto* s = prototype->GetComponent<ParticleSystem>();
    ASSERT_NE(s, nullptr);

    EXPECT_FALSE(s->playOnAwake);
    EXPECT_FALSE(s->looping);
    EXPECT_FLOAT_EQ(s->duration, 1.5f);
    EXPECT_FLOAT_EQ(s->startLifetime.min, 0.4f);
    EXPECT_FLOAT_EQ(s->startLifetime.max, 0.8f);
    // A bare number stands for a range whose ends are equal, while an object with min and max
    // gives a real range.
    EXPECT_TRUE(s->startSpeed.IsConstant());
    EXPECT_FLOAT_EQ(s->startSpeed.min, 6.0f);
    EXPECT_FLOAT_EQ(s->startSize.max, 0.2f);
    // Six hex digits leave alpha at 1; the array form below gives it as a fourth number.
    EXPECT_EQ(s->startColor.min, (Color{1, 0, 0, 1}));
    EXPECT_EQ(s->startColor.max, (Color{0, 0, 1, 0.5f}));
    EXPECT_FLOAT_EQ(s->gravityModifier, 1.25f);
    EXPECT_EQ(s->simulationSpace, ParticleSimulationSpace::World);
    EXPECT_EQ(s->maxParticles, 200);
    EXPECT_FLOAT_EQ(s->emission.rateOverTime, 12.0f);
    ASSERT_EQ(s->emission.bursts.size(), 2u);
    EXPECT_FLOAT_EQ(s->emission.bursts[1].time, 0.5f);
    EXPECT_EQ(s->emission.bursts[1].count, 5);
    EXPECT_EQ(s->shape.type, ParticleShapeType::Box);
    EXPECT_FLOAT_EQ(s->shape.radius, 0.3f);
    EXPECT_FLOAT_EQ(s->shape.angle, 10.0f);
    EXPECT_EQ(s->shape.boxSize, glm::vec3(1, 2, 3));
    EXPECT_TRUE(s->sizeOverLifetime.enabled) << "writing the module turns it on";
    // [time, value] keys are joined by straight lines.
    EXPECT_FLOAT_EQ(s->sizeOverLifetime.Evaluate(0.25f), 1.5f);
    EXPECT_FLOAT_EQ(s->sizeOverLifetime.Evaluate(0.5f), 2.0f);
    // The third key uses the object form, which can carry a tangent that the [time, value] form
    // has no place for.
    EXPECT_EQ(s->sizeOverLifetime.curve.Keys()[2].inTangent, -3.0f);
    EXPECT_TRUE(s->colorOverLifetime.enabled);
    // With eight hex digits the last pair is alpha, here 0.
    EXPECT_EQ(s->colorOverLifetime.end, (Color{1, 1, 1, 0}));
}

TEST_F(ParticleContentTest, AnInstanceKeepsTheSettingsAndItsWiredStopCallRuns) {
    // A one-shot effect that hides its own object once it has finished.
    LoadResult result = LoadEffect(R"(
        "looping": false, "duration": 0.1, "startLifetime": 0.2,
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 8}]},
        "startColor": "#00FF00",
        "onStopped": [{"target": {"ref": "."}, "call": "SetActive", "arg": false}])");
    ASSERT_TRUE(result.Ok()) << result.FormatErrors();
    Engine engine;
    // The world must exist before Instantiate, so that the new system has one to join.
    ParticleWorld world;  // the newest world is the one systems join
    GameObject* fx = Instantiate(result.database->Template("templates/fx.json"));
    auto* s = fx->GetComponent<ParticleSystem>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(s->GetStartColor(), (Color{0, 1, 0, 1}));
    world.Update(0.05f);
    // The rate is 0, so all 8 particles come from the burst at time 0. At 0.05 s they are well
    // within their 0.2 s life.
    EXPECT_EQ(s->ParticleCount(), 8);
    // These ten updates bring the total to 0.55 s, past the 0.1 s of emission plus the 0.2 s the
    // particles live, so the system has finished.
    for (int i = 0; i < 10; ++i)
        world.Update(0.05f);
    // The wired call targets the effect's own object through the reference ".", so the inactive
    // object is the proof that the call ran.
    EXPECT_FALSE(fx->ActiveSelf());
}

TEST_F(ParticleContentTest, OperationsPlayStopClearAndEmitNeedNoWithChildrenArgument) {
    const TypeInfo* type = TypeRegistry::Instance().Find<ParticleSystem>();
    ASSERT_NE(type, nullptr);
    for (const char* name : {"Play", "Stop", "Clear"}) {
        const OperationInfo* op = type->FindOperation(name);
        ASSERT_NE(op, nullptr) << name;
        // A wired call can then be made without an argument; the invocations below pass nullptr
        // accordingly.
        EXPECT_EQ(op->arg, ArgKind::None) << name;
    }
    ASSERT_NE(type->FindOperation("Emit"), nullptr);
    EXPECT_EQ(type->FindOperation("Emit")->arg, ArgKind::Int);

    Engine engine;
    ParticleWorld world;  // the newest world is the one systems join
    GameObject* parent = GameObject::Create("Parent");
    auto* root = parent->AddComponent<ParticleSystem>();
    auto* child =
        GameObject::Create("Child", &parent->GetTransform())->AddComponent<ParticleSystem>();
    // Both systems are stopped first, so that a playing child afterwards is the result of the Play
    // operation and not of its initial state.
    root->Stop();
    child->Stop();
    type->FindOperation("Play")->invoke(*root, nullptr);
    EXPECT_TRUE(child->IsPlaying()) << "wired calls reach the children";
    CallArg three;
    // The kind says which member holds the value, so it is set together with the integer.
    three.kind = ArgKind::Int;
    three.i = 3;
    type->FindOperation("Emit")->invoke(*root, &three);
    // The world is not updated between Play and this check, so no particles from timed emission
    // are mixed into the count.
    EXPECT_EQ(root->ParticleCount(), 3);
    type->FindOperation("Clear")->invoke(*root, nullptr);
    EXPECT_EQ(root->ParticleCount(), 0);
    type->FindOperation("Stop")->invoke(*root, nullptr);
    EXPECT_FALSE(child->IsPlaying());
}

struct BrokenField {
    // Body of the component as LoadEffect takes it: fields without outer braces.
    const char* component;
    // Where the error must point. An unknown key is reported at the key itself, a missing one at
    // the object that lacks it.
    const char* jsonPath;
    // A part of the expected message, searched for as a substring.
    const char* message;
};

TEST_F(ParticleContentTest, BrokenSettingsNameTheFileThePathAndWhatIsWrong) {
    // Each entry breaks one setting, so one error is expected. In lists the path ends at the
    // offending index: for the curve times 0.5 and 0.2 it is key 1, the first that goes down.
    const BrokenField cases[] = {
        {R"("startSpeed": "fast")", "/components/0/startSpeed",
         R"(expected a number or {"min": a, "max": b}, found the string "fast")"},
        {R"("startSize": {"min": 1})", "/components/0/startSize", "missing key 'max'"},
        {R"("startLifetime": {"min": 1, "max": 2, "mean": 1.5})",
         "/components/0/startLifetime/mean", "unknown key 'mean' (keys: min, max)"},
        {R"("startColor": {"min": "#FF0000", "max": [2, 0, 0]})", "/components/0/startColor/max/0",
         "outside 0..1"},
        {R"("startColor": "red")", "/components/0/startColor", "not #RRGGBB"},
        {R"("sizeOverLifetime": {"curve": [[0, 1], [1.5, 0]]})",
         "/components/0/sizeOverLifetime/curve/1", "key time 1.5 is outside the particle's life"},
        {R"("sizeOverLifetime": {"curve": [[0.5, 1], [0.2, 0]]})",
         "/components/0/sizeOverLifetime/curve/1", "key times must not go down"},
        {R"("sizeOverLifetime": {"curve": [[0, 1, 2]]})", "/components/0/sizeOverLifetime/curve/0",
         "expected a key [time, value]"},
        {R"("sizeOverLifetime": {"curve": [{"time": 0, "valu": 1}]})",
         "/components/0/sizeOverLifetime/curve/0/valu", "unknown key 'valu'"},
        {R"("sizeOverLifetime": [[0, 1]])", "/components/0/sizeOverLifetime",
         "expected {\"curve\""},
        {R"("shape": {"type": "Ring"})", "/components/0/shape/type",
         "unknown ParticleShapeType 'Ring' (valid: Point, Sphere, Cone, Box)"},
        {R"("simulationSpace": "Global")", "/components/0/simulationSpace",
         "unknown ParticleSimulationSpace 'Global'"},
        {R"("emission": {"bursts": [{"time": 0, "cuont": 3}]})",
         "/components/0/emission/bursts/0/cuont", "unknown field 'cuont' on ParticleBurst"},
    };
    for (const BrokenField& c : cases) {
        SCOPED_TRACE(c.component);
        LoadResult result = LoadEffect(c.component);
        ASSERT_FALSE(result.Ok());
        // Stops the test unless there is exactly one error. This guards the indexing below and
        // shows that a single mistake does not set off follow-up errors.
        ASSERT_EQ(result.errors.size(), 1u) << result.FormatErrors();
        EXPECT_EQ(result.errors[0].file, "templates/fx.json");
        EXPECT_EQ(result.errors[0].jsonPath, c.jsonPath);
        EXPECT_NE(result.errors[0].message.find(c.message), std::string::npos)
            << result.errors[0].message;
    }
}

}  // namespace
}  // namespace em
