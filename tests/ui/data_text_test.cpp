/*
 * Exercises labels that write numbers and strings into a text component from a bound asset, a
 * keyed accessor, a stored preference or a direct call. The helpers build each label on an
 * inactive object, fill its fields and only then activate it, because waking is when a label binds
 * and may write its first text. Time passes only through Engine::RunFrame in steps of 1/60 s, so a
 * 0.5 s count takes 30 frames and the usual run of 40 leaves room to finish. Assets are declared
 * before the engine, so they outlive the components that point to them.
 */
#include "ui/data_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/render/renderers.h"
#include "platform/ui/text.h"
#include "ui/text_links.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// An exact half goes to the even neighbour: 0.5 gives 0 and 1.5 gives 2, but 2.5 gives 2 as well.
// Rounding halves away from zero would fail on 0.5, 2.5 and their negatives.
TEST(IntDataText, RoundCountTakesTheNearestIntegerAndHalvesToEven) {
    struct Case {
        float v;
        int shown;
    };
    const Case cases[] = {{0.4f, 0},  {0.5f, 0},   {0.6f, 1},   {1.5f, 2},  {2.5f, 2}, {3.5f, 4},
                          {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2}, {4.49f, 4}, {7.0f, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(IntDataText::RoundCount(c.v), c.shown) << c.v;
}

// A label "LV {0}" with offset 1 bound to a fresh int asset; every number it reports is kept.
struct Label {
    // The label is given this asset as a raw pointer. Members are destroyed in reverse order, so
    // the engine and its scene go first and the asset is still there while they do.
    std::unique_ptr<IntScriptableData> asset =
        test::MakeAsset<IntScriptableData>(test::UniqueKey("Level"));
    std::vector<int> told;  // before the engine: the label may report while the scene goes
    Engine engine;
    GameObject* object = nullptr;
    Text* text = nullptr;
    IntDataText* label = nullptr;

    // The listener is added before activation, so a report made during waking would be kept too.
    // Tests that care only about later numbers clear told first.
    explicit Label(bool animate = true, int start = 0) {
        asset->SetValue(start);
        object = GameObject::Create("Label");
        object->SetActive(false);
        text = object->AddComponent<Text>();
        text->text = "LV {0}";
        label = object->AddComponent<IntDataText>();
        label->data = asset.get();
        label->offset = 1;
        label->animate = animate;
        label->animateDuration = 0.5f;
        label->onValueChanged.AddListener([this](int v) { told.push_back(v); });
        object->SetActive(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
};

// Covers both sides of the first frame. Before it has run a change is written directly, 2 + 1 = 3;
// after it the same SetValue starts a count and the text moves only as frames run.
TEST(IntDataText, ShowsTheValueAtOnceBeforeTheFirstFrameAndCountsAfterIt) {
    Label l;
    EXPECT_EQ(l.text->text, "LV 1") << "value 0 with offset 1, written at wake";
    l.asset->SetValue(2);
    EXPECT_EQ(l.text->text, "LV 3") << "before the first frame a change is shown at once";
    l.Frames(1);
    // Drops the numbers reported during setup, which would otherwise spoil the comparison of sets
    // at the end.
    l.told.clear();

    l.asset->SetValue(6);
    EXPECT_EQ(l.text->text, "LV 3") << "a count starts; nothing jumps";
    std::vector<int> shown;
    // 40 frames are 0.67 s, past the 0.5 s count, so the last samples show the settled number.
    for (int i = 0; i < 40; ++i) {
        l.Frames(1);
        // The three characters skipped are the "LV " in front of the number.
        shown.push_back(std::stoi(l.text->text.substr(3)));
    }
    EXPECT_EQ(shown.back(), 7) << "ends on the new value plus the offset";
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GE(shown[i], shown[i - 1]) << "counts up, never back";
        EXPECT_GE(shown[i], 3);
        EXPECT_LE(shown[i], 7);
    }
    // Compared as sets because 3 to 7 is spread over about 30 frames: the text repeats a number
    // for several frames, and how often the listener hears it is not what is checked here.
    EXPECT_EQ(std::set<int>(l.told.begin(), l.told.end()),
              std::set<int>(shown.begin(), shown.end()))
        << "onValueChanged hears every number shown";
    EXPECT_FALSE(l.label->CountTween().IsActive());
    EXPECT_EQ(l.label->GetCurrentValue(), 7);
}

// Retargets a running count. The first goes from 1 to 101 and is caught after 10 of its 30 frames;
// the second must start from the number on screen, not from 101 or from the target.
TEST(IntDataText, ANewValueDuringACountCountsOnFromTheNumberShown) {
    Label l;
    l.Frames(1);
    l.asset->SetValue(100);
    l.Frames(10);
    const int shown = l.label->GetCurrentValue();
    // Fatal checks, because the rest means something only if the first count is really under way
    // and not yet finished.
    ASSERT_GT(shown, 1);
    ASSERT_LT(shown, 101);
    l.told.clear();
    l.asset->SetValue(0);
    l.Frames(1);
    EXPECT_LE(l.label->GetCurrentValue(), shown) << "from where it stood, down towards 1";
    // The margin of 20 leaves room for the first frame's step of the new count, whose size depends
    // on the ease.
    EXPECT_GE(l.label->GetCurrentValue(), shown - 20);
    l.Frames(40);
    EXPECT_EQ(l.text->text, "LV 1");
}

// A counting label bound to nothing, as the win screen and the money counter use them: code
// hands it each figure. Started (its first frame has run) unless told otherwise.
struct Counter {
    Engine engine;
    Text* text = nullptr;
    IntDataText* label = nullptr;

    // Format, duration and the optional setup are applied while the object is inactive. The one
    // frame run at the end matters: a label whose first frame has not run writes a figure at once
    // and does not count.
    explicit Counter(const char* format = "{0}", void (*setup)(IntDataText&) = nullptr) {
        GameObject* o = GameObject::Create("Counter");
        o->SetActive(false);
        text = o->AddComponent<Text>();
        label = o->AddComponent<IntDataText>();
        label->Format = format;
        label->animate = true;
        label->animateDuration = 0.5f;
        if (setup) setup(*label);
        o->SetActive(true);
        engine.RunFrame(kFrame);
    }
    void Seconds(double s) {
        // The small slack absorbs rounding in the summed frame times. 0.25 s should take 15
        // frames, and a sum falling just short of 0.25 would otherwise add a sixteenth.
        for (double t = 0.0; t < s - 1e-9; t += kFrame)
            engine.RunFrame(kFrame);
    }
};

// Each row places a figure with ShowNow, counts to another and checks every frame on the way. The
// number has to stay between the two ends, never turn back, and finish exactly on the target.
TEST(IntDataText, ACountEndsExactlyOnItsFigureUpDownOrNowhere) {
    struct Case {
        const char* what;
        int from, to;
        bool compact;
        const char* format;
        const char* last;
    };
    const Case cases[] = {
        {"up", 0, 450, false, "+{0}$", "+450$"},
        {"down (money spent)", 5000, 1200, false, "{0}", "1200"},
        // A float count from 0 lands on 123456792: money this large must still end exact.
        {"beyond a float's whole numbers", 0, 123456789, false, "{0}", "123456789"},
        {"across the whole int range", -2147483647 - 1, 2147483647, false, "{0}", "2147483647"},
        {"nothing to count", 0, 0, true, "+{0}$", "+0$"},
        {"to where it stands", 77, 77, false, "{0}", "77"},
        {"compact money", 0, 1250, true, "+{0}$", "+1.2K$"},
        {"compact, a loss", 0, -5, true, "+{0}$", "+-5$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Counter k(c.format);
        k.label->compact = c.compact;
        k.label->ShowNow(c.from);
        k.label->CountTo(c.to);
        // A count to the figure already shown must not start a tween at all, which the two rows
        // with equal ends check.
        const bool counts = c.from != c.to;
        EXPECT_EQ(k.label->CountTween().IsActive(), counts) << "no count to the figure shown";
        const int64_t lo = std::min(c.from, c.to), hi = std::max(c.from, c.to);
        int previous = c.from;
        for (int i = 0; i < 40; ++i) {
            k.engine.RunFrame(kFrame);
            const int now = k.label->GetCurrentValue();
            EXPECT_GE(now, lo);
            EXPECT_LE(now, hi);
            EXPECT_TRUE(c.to >= c.from ? now >= previous : now <= previous) << "one way only";
            previous = now;
        }
        // Compact form changes only the text: 1250 reads "+1.2K$" while GetCurrentValue still
        // returns 1250. A negative number keeps its own sign inside the format, hence "+-5$".
        EXPECT_EQ(k.text->text, c.last);
        EXPECT_EQ(k.label->GetCurrentValue(), c.to);
        EXPECT_FALSE(k.label->CountTween().IsActive());
    }
}

// At 0.25 s half of the 0.5 s count is done: Linear shows 50, OutQuad shows 1 - (1 - 0.5)^2 =
// 0.75, so 75. A delay of 0.4 s shifts the whole curve, so 0.65 s is again the half-way point and
// 0.35 s still shows 0.
TEST(IntDataText, TheEaseShapesTheCountAndADelayHoldsTheNumberShown) {
    struct Case {
        Ease ease;
        float delay;
        double at;  // seconds after CountTo
        int shown;  // of a count 0 -> 100 over 0.5 s
    };
    const Case cases[] = {
        {Ease::Linear, 0.0f, 0.25, 50}, {Ease::OutQuad, 0.0f, 0.25, 75},
        {Ease::Linear, 0.4f, 0.35, 0},  {Ease::Linear, 0.4f, 0.65, 50},
        {Ease::Linear, 0.4f, 1.0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " after " + std::to_string(c.at));
        Counter k;
        k.label->easeType = c.ease;
        k.label->ShowNow(0);
        k.label->CountToAfter(100, c.delay);
        k.Seconds(c.at);
        // Near the middle one frame moves the number by 100 / 30, about 3.3, so a tolerance of 2
        // still notices a count that runs one frame early or late.
        EXPECT_NEAR(k.label->GetCurrentValue(), c.shown, 2);
    }
}

// Slow-motion beats and the pause scale game time; a screen counting on real time must still
// arrive, and one on game time waits with the game.
TEST(IntDataText, ARealTimeCountArrivesUnderSlowMotionAndPause) {
    struct Case {
        bool realTime;
        float timeScale;
        bool arrives;
    };
    for (const Case& c : {Case{true, 0.0f, true}, Case{true, 0.1f, true}, Case{false, 0.0f, false},
                          Case{false, 1.0f, true}}) {
        SCOPED_TRACE(std::to_string(c.realTime) + " at scale " + std::to_string(c.timeScale));
        Counter k;
        k.label->realTime = c.realTime;
        // Set after the counter's first frame has run, so only the count itself meets the changed
        // scale.
        Time::SetTimeScale(c.timeScale);
        k.label->CountTo(900);
        k.Seconds(0.6);
        EXPECT_EQ(k.label->GetCurrentValue() == 900, c.arrives) << k.label->GetCurrentValue();
        // The scale is set through a static call and does not belong to k, so it is put back
        // before the next case. The check above is an EXPECT, so this line is reached even when it
        // fails.
        Time::SetTimeScale(1.0f);
    }
}

// Two separate reasons to skip the count: in the first pass no frame has run although a duration
// is set, in the second a frame has run but the duration is 0.
TEST(IntDataText, ACountStartedBeforeTheFirstFrameOrWithoutADurationIsWrittenAtOnce) {
    for (bool started : {false, true}) {
        Engine engine;
        GameObject* o = GameObject::Create("Counter");
        auto* text = o->AddComponent<Text>();
        text->text = "{0}";
        auto* label = o->AddComponent<IntDataText>();
        label->animate = true;
        label->animateDuration = started ? 0.0f : 0.5f;
        if (started) engine.RunFrame(kFrame);
        label->CountTo(640);  // the money loaded as the scene starts: no count from 0
        EXPECT_EQ(text->text, "640") << started;
        EXPECT_FALSE(label->CountTween().IsActive());
    }
}

// The offset still applies without a count, 4 + 1 and then 9 + 1, and the listener is told the
// number shown, 10, not the asset's 9.
TEST(IntDataText, WithoutAnimationEveryChangeIsWrittenAtOnce) {
    Label l(false, 4);
    l.Frames(1);
    EXPECT_EQ(l.text->text, "LV 5");
    l.asset->SetValue(9);
    EXPECT_EQ(l.text->text, "LV 10");
    EXPECT_EQ(l.told.back(), 10);
}

// Rebinds in the middle of a count. SetData has to stop the tween, stop listening to the old asset
// and write the new value, 20 + 1, at once.
TEST(IntDataText, RebindingStopsTheCountAndLeavesTheOldAssetUnheard) {
    Label l;
    l.Frames(1);
    l.asset->SetValue(50);
    l.Frames(5);
    // Declared after l and therefore destroyed before it. The label has been unbound again by
    // then, so it no longer points to this asset.
    auto other = test::MakeAsset<IntScriptableData>(test::UniqueKey("Other"));
    other->SetValue(20);
    l.label->SetData(other.get());
    EXPECT_EQ(l.text->text, "LV 21");
    EXPECT_FALSE(l.label->CountTween().IsActive());
    l.asset->SetValue(3);
    // If the old asset were still heard, its 3 would count the text to 4 within these frames.
    l.Frames(40);
    EXPECT_EQ(l.text->text, "LV 21") << "the old asset is no longer heard";

    l.label->SetData(nullptr);
    // The value and the text part ways here: an unbound label reports 0, without the offset, while
    // the text keeps its last number.
    EXPECT_EQ(l.label->GetCurrentValue(), 0);
    EXPECT_EQ(l.text->text, "LV 21") << "unbinding keeps the text";
    other->SetValue(5);
    EXPECT_EQ(l.text->text, "LV 21");
}

// The label is bound to a key that nobody has written yet. The write goes through a separate
// accessor, so the two meet only through the shared key, and no frame is needed for the text to
// change.
TEST(IntDataText, AccessorModeShowsTheKeyFromItsFirstWrite) {
    Engine engine;
    const std::string key = test::UniqueKey("Gems");
    GameObject* o = GameObject::Create("Label");
    o->SetActive(false);
    auto* text = o->AddComponent<TextLabel>();  // a world-space label works the same
    text->text = "{0} gems";
    auto* label = o->AddComponent<IntDataText>();
    label->mode = DataMode::Accessor;
    label->accessor.dataKey = key;
    o->SetActive(true);
    EXPECT_EQ(text->text, "{0} gems") << "nothing written while the key holds nothing";
    IntDataAccessor(key).SetValue(12);
    EXPECT_EQ(text->text, "12 gems");
}

// A label with nothing to read must leave its placeholder alone and not fill in a 0. In the Bank
// row, data is never assigned.
TEST(IntDataText, UnboundAtWakeKeepsTheAuthoredText) {
    Engine engine;
    struct Case {
        DataMode mode;
        const char* key;
    };
    for (const Case& c : {Case{DataMode::Bank, ""}, Case{DataMode::Accessor, ""}}) {
        GameObject* o = GameObject::Create("Label");
        o->SetActive(false);
        auto* text = o->AddComponent<Text>();
        text->text = "Level {0}";
        auto* label = o->AddComponent<IntDataText>();
        label->mode = c.mode;
        label->accessor.dataKey = c.key;
        o->SetActive(true);
        EXPECT_EQ(text->text, "Level {0}");
    }
}

// The label is destroyed two frames into a count, so both the running tween and the asset's
// listener must let go of it.
TEST(IntDataText, ADestroyedLabelIsNeverWrittenAgain) {
    Label l;
    l.Frames(1);
    l.asset->SetValue(30);
    l.Frames(2);
    Destroy(l.object);
    // Lets the destruction take effect before the asset changes again.
    l.Frames(1);
    l.asset->SetValue(31);  // would reach a freed component if it still listened
    l.Frames(40);
    // There is no value left to compare. A late write would show up as a crash or a memory error,
    // so reaching this line is the result.
    SUCCEED();
}

// ---------------------------------------------------------------------------------------------
// LinkTextWithDataBank, LinkTextWithPlayerPref, TextRef
// ---------------------------------------------------------------------------------------------

TEST(LinkTextWithDataBank, ShowsTheValueThatChangedLastAndIgnoresUnassignedOnes) {
    auto i = test::MakeAsset<IntScriptableData>(test::UniqueKey("I"));
    auto f = test::MakeAsset<FloatScriptableData>(test::UniqueKey("F"));
    auto s = test::MakeAsset<StringScriptableData>(test::UniqueKey("S"));
    Engine engine;
    GameObject* o = GameObject::Create("Label");
    o->SetActive(false);
    auto* text = o->AddComponent<Text>();
    text->text = "authored";
    auto* link = o->AddComponent<LinkTextWithDataBank>();
    link->intData = i.get();
    link->floatData = f.get();
    o->SetActive(true);
    EXPECT_EQ(text->text, "authored") << "nothing written at wake";
    i->SetValue(42);
    EXPECT_EQ(text->text, "42");
    f->SetValue(1.25f);
    EXPECT_EQ(text->text, "1.25");
    s->SetValue("not assigned");
    EXPECT_EQ(text->text, "1.25");
    i->SetValue(-7);
    EXPECT_EQ(text->text, "-7");
    Destroy(o);
    engine.RunFrame(kFrame);
    i->SetValue(8);  // unsubscribed: no write into a freed label
}

// The text is written during activation; no frame is run here. A missing Int entry reads as 0.
TEST(LinkTextWithPlayerPref, ReadsTheEntryAsItsTypeBetweenTheFixedStrings) {
    Engine engine;
    Prefs::SetInt("ui.count", 12);
    Prefs::SetFloat("ui.speed", 2.5f);
    Prefs::SetString("ui.name", "Ada");
    struct Case {
        LinkTextWithPlayerPref::Type type;
        const char* key;
        const char *before, *after, *shown;
    };
    // The last row casts 7, which names no type, and expects the authored text to stay as it was.
    const Case cases[] = {
        {LinkTextWithPlayerPref::Type::Int, "ui.count", "x", "!", "x12!"},
        {LinkTextWithPlayerPref::Type::Float, "ui.speed", "", " m/s", "2.5 m/s"},
        {LinkTextWithPlayerPref::Type::String, "ui.name", "Hi ", "", "Hi Ada"},
        {LinkTextWithPlayerPref::Type::Int, "ui.absent", "", "", "0"},
        {LinkTextWithPlayerPref::Type::String, "ui.absent", "", "", ""},
        {static_cast<LinkTextWithPlayerPref::Type>(7), "ui.count", "", "", "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        GameObject* o = GameObject::Create("Label");
        o->SetActive(false);
        auto* text = o->AddComponent<Text>();
        text->text = "untouched";
        auto* link = o->AddComponent<LinkTextWithPlayerPref>();
        link->type = c.type;
        link->playerPrefName = c.key;
        link->before = c.before;
        link->after = c.after;
        o->SetActive(true);
        EXPECT_EQ(text->text, c.shown);
    }
}

// Both labels read 1 on waking. After the entry changes to 2 and one frame runs, only the label
// with updateInUpdate set may have picked it up.
TEST(LinkTextWithPlayerPref, PollsEveryFrameOnlyWhenAskedTo) {
    Engine engine;
    Prefs::SetInt("ui.poll", 1);
    // Indexed by the polling flag: 0 reads once, 1 reads again in the frame.
    Text* texts[2];
    for (int polling = 0; polling < 2; ++polling) {
        GameObject* o = GameObject::Create("Label");
        o->SetActive(false);
        texts[polling] = o->AddComponent<Text>();
        auto* link = o->AddComponent<LinkTextWithPlayerPref>();
        link->playerPrefName = "ui.poll";
        link->updateInUpdate = polling == 1;
        o->SetActive(true);
    }
    Prefs::SetInt("ui.poll", 2);
    engine.RunFrame(kFrame);
    EXPECT_EQ(texts[0]->text, "1");
    EXPECT_EQ(texts[1]->text, "2");
}

// TextRef is an asset that outlives the scene, and the assigner puts the label beside it into the
// asset on waking. Once the label is destroyed the asset must give null instead of the old
// pointer.
TEST(TextRef, HoldsTheCurrentSceneLabelAndReadsAsNullOnceItIsGone) {
    auto ref = test::MakeAsset<TextRef>("HudLabel");
    Engine engine;
    GameObject* o = GameObject::Create("Label");
    o->SetActive(false);
    auto* text = o->AddComponent<Text>();
    o->AddComponent<TextRefAssigner>()->textRef = ref.get();
    o->SetActive(true);
    EXPECT_EQ(ref->GetText(), text);
    Destroy(o);
    engine.RunFrame(kFrame);
    EXPECT_EQ(ref->GetText(), nullptr) << "no dangling label after its scene has gone";
}

}  // namespace
}  // namespace em
