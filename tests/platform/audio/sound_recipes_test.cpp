/*
 * Synthesizes each named recipe and checks the rules the mixer and the bank can build on: bounded
 * length and peak, silent ends, finite samples and the same result on every call.
 */
#include "platform/audio/sound_recipes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace em {
namespace {

TEST(SoundRecipes, EveryRecipeIsAShortCleanSound) {
    // A recipe added or removed has to change this number too.
    ASSERT_EQ(SoundRecipeNames().size(), 11u);
    for (std::string_view name : SoundRecipeNames()) {
        SCOPED_TRACE(name);
        SoundClip clip;
        ASSERT_TRUE(SynthesizeSound(name, 48000, clip));
        EXPECT_EQ(clip.name, name);
        EXPECT_GT(clip.Seconds(), 0.04f);
        EXPECT_LT(clip.Seconds(), 1.5f) << "effects are short";
        EXPECT_GT(clip.Peak(), 0.5f);
        EXPECT_LE(clip.Peak(), 0.9f + 1e-6f) << "headroom for the mix";
        EXPECT_EQ(clip.samples.front(), 0.0f) << "no click at the start";
        EXPECT_NEAR(clip.samples.back(), 0.0f, 1e-6f) << "nor at the end";
        for (float s : clip.samples)
            ASSERT_TRUE(std::isfinite(s));
        SoundClip again;
        SynthesizeSound(name, 48000, again);
        // Compares sample for sample, so a recipe may not depend on earlier calls or on unseeded
        // noise.
        EXPECT_EQ(again.samples, clip.samples) << "the same sound every start";
    }
    SoundClip half;
    ASSERT_TRUE(SynthesizeSound("coin", 24000, half));
    SoundClip full;
    SynthesizeSound("coin", 48000, full);
    // Half the rate must give about half the samples, so that the duration in seconds stays the
    // same.
    EXPECT_NEAR(half.Seconds(), full.Seconds(), 1e-3f) << "the rate does not change the length";

    SoundClip untouched;
    EXPECT_FALSE(SynthesizeSound("trumpet", 48000, untouched));
    EXPECT_FALSE(SynthesizeSound("coin", 0, untouched));
    // Both refusals, an unknown name and a rate of 0, must leave the caller's clip without
    // samples.
    EXPECT_TRUE(untouched.samples.empty());
}

}  // namespace
}  // namespace em
