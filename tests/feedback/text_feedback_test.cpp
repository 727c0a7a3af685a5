/*
 * Checks a fixed set of floating texts that are made once and then shown in turn. A request takes
 * the text at the back of the free list, moves it, sets its string and activates it; after 0.35 s
 * of game time it hides and goes to the back of the list again. The list therefore works as a
 * stack, and a request that finds it empty is dropped.
 */
#include "feedback/text_feedback.h"

#include <gtest/gtest.h>

#include "feedback/feedback_types.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/platform_types.h"
#include "platform/render/renderers.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class TextFeedbackPoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterFeedbackTypes();
        GameObject* proto = storage.CreateObject("FloatingText");
        auto* label = proto->AddComponent<TextLabel>();
        proto->AddComponent<TextFeedback>()->moneyText = label;
        // The pool makes its texts when it wakes, so the template and the size have to be set
        // before the object is activated.
        GameObject* o = GameObject::Create("Texts");
        o->SetActive(false);
        pool = o->AddComponent<TextFeedbackPool>();
        pool->prefab = TemplateRef(proto, "templates/floating_text.json");
        pool->poolSize = 3;
        o->SetActive(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
    static std::string Shown(const TextFeedback* t) { return t->moneyText->text; }

    Engine engine;
    Scene storage{"Templates", true};
    TextFeedbackPool* pool = nullptr;
};

TEST_F(TextFeedbackPoolTest, MadeOnceHiddenAndShownFor035SecondsOfGameTime) {
    ASSERT_EQ(pool->InactiveTextFeedbackList().size(), 3u);
    for (const auto& t : pool->InactiveTextFeedbackList()) {
        EXPECT_FALSE(t->GetGameObject().ActiveSelf()) << "each text hides itself as it wakes";
        EXPECT_EQ(t->GetTransform().Parent(), &pool->GetTransform());
    }
    // Spawning takes from the back, so this is the text the next request shows. It is fetched
    // first because the request removes it from the list.
    TextFeedback* last = pool->InactiveTextFeedbackList().back().Get();
    pool->SpawnTextFeedback({1, 2, 3}, "+25");
    EXPECT_TRUE(last->GetGameObject().ActiveSelf());
    EXPECT_EQ(Shown(last), "+25");
    EXPECT_EQ(last->GetTransform().Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(pool->InactiveTextFeedbackList().size(), 2u);

    // The scale changes after the text was shown and still stretches its time, so the timer
    // follows game time as it passes. The end falls at frame 42, between the checks at 41 and 43.
    Time::SetTimeScale(0.5f);  // 0.35 s of game time = 0.7 s of real time
    Frames(41);
    EXPECT_TRUE(last->GetGameObject().ActiveSelf());
    Frames(2);
    EXPECT_FALSE(last->GetGameObject().ActiveSelf());
    EXPECT_EQ(pool->InactiveTextFeedbackList().back().Get(), last) << "back on the free list";
    EXPECT_EQ(pool->InactiveTextFeedbackList().size(), 3u);
}

TEST_F(TextFeedbackPoolTest, ReusesLastInFirstOutAndAnEmptyListLogsAndShowsNothing) {
    LogCapture log;
    pool->SpawnTextFeedback({}, "a");
    Frames(1);
    pool->SpawnTextFeedback({}, "b");
    pool->SpawnTextFeedback({}, "c");
    EXPECT_TRUE(pool->InactiveTextFeedbackList().empty());
    // All three texts are showing, so these two requests must neither add a text nor overwrite one
    // that is still being read.
    pool->SpawnTextFeedback({}, "d");
    pool->SpawnTextFeedback({}, "e");
    EXPECT_EQ(pool->ShowingCount(), 3) << "the pool never grows";
    EXPECT_EQ(pool->GetTransform().ChildCount(), 3u);
    for (Transform* child : pool->GetTransform().Children()) {
        const std::string s = Shown(child->GetGameObject().GetComponent<TextFeedback>());
        EXPECT_TRUE(s == "a" || s == "b" || s == "c") << "'" << s << "' took over a showing text";
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "said once, not per request";

    // Half a second outlasts the 0.35 s of all three texts.
    Frames(30);
    ASSERT_EQ(pool->InactiveTextFeedbackList().size(), 3u);
    // The test doesn't assume which text came back last; it reads the back of the list and expects
    // that one to be used.
    TextFeedback* lastBack = pool->InactiveTextFeedbackList().back().Get();
    pool->SpawnTextFeedback({}, "f");
    EXPECT_EQ(Shown(lastBack), "f") << "the text returned last is shown first";

    // The front text is already free, so returning it must change nothing. Listed twice, it could
    // be handed to two requests at once.
    pool->BackInPool(pool->InactiveTextFeedbackList().front().Get());
    EXPECT_EQ(pool->InactiveTextFeedbackList().size(), 2u) << "a free text is not listed twice";
}

}  // namespace
}  // namespace em
