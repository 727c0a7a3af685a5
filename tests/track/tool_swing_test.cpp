// The tool's blow as a player sees and hears it: the shipped runner swings the shipped pickaxe
// with the shipped swing clip, and the impact (hit sound, hit event, pulse) lands in the frame
// in which that clip passes its "Impact" event, once per swing, at any time scale and frame
// length; a swing cut short before its blow strikes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/content/content_loader.h"
#include "platform/content/instantiate.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "track/tool_instance.h"
#include "track/track_fixture.h"
#include "utils/animation_events.h"

namespace em {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStatesFile = "data/character/CharacterStates.json";

std::string ShippedText(const std::string& key) {
    std::ifstream in(fs::path(EM_SOURCE_DIR) / "content" / key);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const AnimationClip* SwingClip(const AnimatorController& states) {
    for (const AnimatorState& s : states.states)
        if (s.name == "Swing") return s.clip.Get();
    return nullptr;
}

class ToolSwingTest : public test::TrackWorld {
  protected:
    void SetUp() override {
        TrackWorld::SetUp();
        content = ContentDatabase::Load(fs::path(EM_SOURCE_DIR) / "content");
        ASSERT_TRUE(content.Ok()) << content.FormatErrors();
        hit = test::MakeAsset<ScriptableEvent<>>(test::UniqueKey("PlayerHit"));
        hit->OnAssetEnable();
        hit->OnInvoked().Subscribe(VoidHandler::Method<&ToolSwingTest::Hit>(*this));
        MakeRunner();
    }
    /// The shipped runner with the shipped pickaxe in its hand, woken.
    void MakeRunner() {
        runner = Instantiate(content.database->Template("templates/character/runner.json"));
        ASSERT_NE(runner, nullptr);
        animator = runner->GetComponent<Animator>();
        events = runner->GetComponent<AnimationEvents>();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(events, nullptr) << "the runner carries the clips' events";
        Transform* hand = runner->GetTransform().Find("Body/ArmR/Hand");
        ASSERT_NE(hand, nullptr);
        GameObject* pick =
            Instantiate(content.database->Template("templates/tools/pickaxe.json"), hand);
        ASSERT_NE(pick, nullptr);
        tool = pick->GetComponent<ToolInstance>();
        ASSERT_NE(tool, nullptr);
        tool->UseCarrierAnimator(animator);
        tool->_OnPlayerHit = hit.get();
        Frames(1);
        Events();
    }
    void TearDown() override {
        Time::SetTimeScale(1.0f);
        hit->OnInvoked().Unsubscribe(VoidHandler::Method<&ToolSwingTest::Hit>(*this));
        TrackWorld::TearDown();
    }
    void Hit() { ++hits; }

    /// The swing clip's time when the runner plays it; -1 otherwise.
    double SwingTime() {
        const AnimatorStateInfo s = animator->GetCurrentStateInfo();
        return s.IsName("Swing") ? static_cast<double>(s.normalizedTime) * s.length : -1.0;
    }
    /// The shipped swing states with the swing clip's events given as `events` (JSON).
    const AnimatorController* StatesWithSwingEvents(const std::string& eventsJson) {
        std::string text = ShippedText(kStatesFile);
        const std::string shipped =
            R"("events": [{"time": 0.35, "function": "PlayEvent", "arg": "Impact"}])";
        const size_t at = text.find(shipped);
        EXPECT_NE(at, std::string::npos) << "the shipped swing clip's event has moved";
        if (at == std::string::npos) return nullptr;
        text.replace(at, shipped.size(), R"("events": )" + eventsJson);
        edited = ContentDatabase::LoadBeside(*content.database, kStatesFile, text);
        EXPECT_TRUE(edited.Ok()) << edited.FormatErrors();
        if (!edited.Ok() || edited.database->Assets().empty()) return nullptr;
        return dynamic_cast<const AnimatorController*>(edited.database->Assets()[0]);
    }

    LoadResult content, edited;
    GameObject* runner = nullptr;
    Animator* animator = nullptr;
    AnimationEvents* events = nullptr;
    ToolInstance* tool = nullptr;
    std::unique_ptr<ScriptableEvent<>> hit;
    int hits = 0;
};

// Frame by frame: every hit comes in a frame in which the swing clip passed its event, and
// every such pass brings one hit, however long the frames and whatever the time scale; a moved
// event moves the blow with it.
TEST_F(ToolSwingTest, TheToolStrikesInTheFrameItsSwingClipPassesItsImpactEvent) {
    struct Case {
        const char* name;
        float timeScale;
        double frame;   // real seconds
        double slowAt;  // game seconds after the start at which one 0.3 s frame comes; <0: none
        float eventAt;  // where the clip has its event; 0: as shipped
    };
    const Case cases[] = {
        {"60 fps", 1.0f, 1.0 / 60.0, -1.0, 0.0f},
        {"slow motion", 0.25f, 1.0 / 60.0, -1.0, 0.0f},
        {"20 fps", 1.0f, 1.0 / 20.0, -1.0, 0.0f},
        {"a 0.3 s frame jumps over the blow", 1.0f, 1.0 / 60.0, 0.25 + 0.2, 0.0f},
        {"the event moved earlier in the clip", 1.0f, 1.0 / 60.0, -1.0, 0.2f},
    };
    LogCapture quiet;  // a long frame makes physics fall behind
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.eventAt > 0.0f) {
            const AnimatorController* moved =
                StatesWithSwingEvents(R"([{"time": )" + std::to_string(c.eventAt) +
                                      R"(, "function": "PlayEvent", "arg": "Impact"}])");
            ASSERT_NE(moved, nullptr);
            animator->controller = const_cast<AnimatorController*>(moved);
        }
        ASSERT_NE(animator->controller, nullptr);
        const AnimationClip* clip = SwingClip(*animator->controller);
        ASSERT_TRUE(clip && clip->events.size() == 1u);
        const float blow = clip->events[0].time;
        EXPECT_FLOAT_EQ(blow, c.eventAt > 0.0f ? c.eventAt : 0.35f);

        Time::SetTimeScale(c.timeScale);
        hits = 0;
        const double start = Time::Now();
        tool->StartMining();
        int passes = 0, strikes = 0;
        double before = SwingTime();
        bool slowDone = c.slowAt < 0.0;
        while (Time::Now() - start < 3.0) {
            const int hitsBefore = hits;
            const bool slow = !slowDone && Time::Now() - start >= c.slowAt;
            slowDone = slowDone || slow;
            engine.RunFrame(slow ? 0.3 : c.frame);
            const double now = SwingTime();
            // The clip passed its event this frame: it went over it, or the swing began again
            // (a new swing state starts at 0) and has already reached it.
            const bool passed = now >= blow && (before < blow || (before >= 0.0 && now < before));
            passes += passed ? 1 : 0;
            const int struck = hits - hitsBefore;
            strikes += struck;
            EXPECT_EQ(struck, passed ? 1 : 0) << "at " << Time::Now() - start << " s: clip at "
                                              << now << " s, before " << before << " s";
            before = now;
        }
        EXPECT_EQ(passes, ToolInstance::kSwings);
        EXPECT_EQ(strikes, ToolInstance::kSwings) << "once per swing";
        // The blow is heard and felt with the hit, in the same frame.
        const std::vector<std::string> blowEvents =
            Events({"tool_impact", "sound", "haptic", "blocks_hit"});
        std::vector<std::string> expected;
        for (int i = 0; i < ToolInstance::kSwings; ++i)
            expected.insert(expected.end(), {"tool_impact tool=PickaxeTool", "sound name=mine_hit",
                                             "haptic kind=heavy"});
        EXPECT_EQ(blowEvents, expected);
        EXPECT_FALSE(quiet.Contains(LogLevel::Warning, "ToolInstance")) << "no late landing";
    }
}

// The end-shaft swing: one blow from the same clip event, with the tool's own sparks.
TEST_F(ToolSwingTest, AnEndShaftSwingStrikesOnceAtItsBlow) {
    const double start = Time::Now();
    tool->EolMine();
    ParticleSystem* sparks = tool->_hitFx.Get();
    ASSERT_NE(sparks, nullptr);
    double struckAt = -1.0;
    for (int i = 0; i < 60; ++i) {
        const int before = hits;
        Frames(1);
        if (hits == before) continue;
        struckAt = Time::Now() - start;
        EXPECT_TRUE(sparks->IsPlaying()) << "the tip sparks itself with the blow";
    }
    EXPECT_EQ(hits, 1);
    EXPECT_GE(struckAt, 0.35);
    EXPECT_LT(struckAt, 0.35 + 2.0 * test::kStep);
}

// Cut short before the blow, in each way a game cuts a swing: the mining ends, the tool is
// swapped for another, the tool is destroyed (the clip goes on and passes its event: under
// the address sanitizer a listener left behind would be called on freed memory), the runner
// with the tool in its hand is destroyed.
TEST_F(ToolSwingTest, ASwingCutShortBeforeItsBlowStrikesNothing) {
    enum class Cut { StopMining, Swapped, ToolDestroyed, RunnerDestroyed };
    for (const Cut cut :
         {Cut::StopMining, Cut::Swapped, Cut::ToolDestroyed, Cut::RunnerDestroyed}) {
        SCOPED_TRACE(static_cast<int>(cut));
        if (!tool) {
            MakeRunner();  // the last case took them away
            if (HasFatalFailure()) return;
        }
        hits = 0;
        tool->StartMining();
        Seconds(ToolInstance::kLeadIn + 0.2);  // the first swing is up, its blow not yet come
        ASSERT_GE(SwingTime(), 0.0);
        ASSERT_LT(SwingTime(), 0.35);
        ASSERT_EQ(hits, 0);
        switch (cut) {
            case Cut::StopMining:
                tool->StopMinig();
                break;
            case Cut::Swapped:
                tool->GetGameObject().SetActive(false);
                break;
            case Cut::ToolDestroyed:
                Destroy(&tool->GetGameObject());
                break;
            case Cut::RunnerDestroyed:
                Destroy(runner);
                break;
        }
        Seconds(0.3);  // the clip passes its event where the runner still lives
        if (cut != Cut::RunnerDestroyed) {
            EXPECT_GT(SwingTime(), 0.35) << "the swing went on past its blow";
            EXPECT_TRUE(events->Actions().at(ToolInstance::kImpactEvent).empty())
                << "the cut swing took its listener along";
        }
        Seconds(2.5);
        EXPECT_EQ(hits, 0);
        EXPECT_EQ(Events({"tool_impact", "sound"}), std::vector<std::string>{});
        if (cut == Cut::Swapped) {
            // Shown again, it swings afresh: four blows.
            tool->GetGameObject().SetActive(true);
            tool->StartMining();
            Seconds(2.5);
            EXPECT_EQ(hits, ToolInstance::kSwings);
            Events();
        }
        if (cut == Cut::ToolDestroyed || cut == Cut::RunnerDestroyed) {
            if (cut == Cut::ToolDestroyed) Destroy(runner);
            Frames(1);
            tool = nullptr;
        }
    }
}

// A runner without the events component, or a swing clip without its event: the mining still
// ends (each impact lands as its swing ends) and the log says once what is missing and where.
TEST_F(ToolSwingTest, WithoutTheBlowEventEachImpactLandsAsItsSwingEndsAndTheLogSaysWhy) {
    struct Case {
        const char* name;
        bool dropComponent;
        const char* warning;
    };
    // The component goes last: the fixture has one runner.
    for (const Case& c : {Case{"no event in the clip", false, "played no 'Impact' event"},
                          Case{"no AnimationEvents", true, "has no AnimationEvents"}}) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        if (c.dropComponent) {
            Destroy(events);
            Frames(1);
        } else {
            const AnimatorController* bare = StatesWithSwingEvents("[]");
            ASSERT_NE(bare, nullptr);
            animator->controller = const_cast<AnimatorController*>(bare);
        }
        hits = 0;
        const double start = Time::Now();
        std::vector<double> at;
        tool->StartMining();
        for (int i = 0; i < 150; ++i) {
            const int before = hits;
            Frames(1);
            if (hits != before) at.push_back(Time::Now() - start);
        }
        ASSERT_EQ(at.size(), 4u);
        for (size_t i = 0; i < at.size(); ++i)
            EXPECT_NEAR(at[i], ToolInstance::kLeadIn + (i + 1) * ToolInstance::kSwingSeconds,
                        test::kStep + 1e-6);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "said once, not at every swing";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Visual"));
    }
}

}  // namespace
}  // namespace em
