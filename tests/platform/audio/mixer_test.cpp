/*
 * Feeds synthesized clips to a Mixer and inspects the frames it writes, with no audio device
 * involved. Play only queues a request; Mix takes the queue, advances the voices and writes
 * interleaved stereo, so each test calls Play first and then pulls blocks through Capture. The
 * checks cover length and peak at several pitches, the limit on loud sums, pan and mute, and the
 * caps on queue and voices.
 */
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/audio/sound_recipes.h"

namespace em {
namespace {

constexpr int kRate = 48000;
// Frames per Mix call: 512 at 48000 Hz are about 10.7 ms.
constexpr int kBlock = 512;

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns a clip. After a failure the test goes on with whatever clip holds.
SoundClip Synth(const char* name) {
    SoundClip clip;
    EXPECT_TRUE(SynthesizeSound(name, kRate, clip)) << name;
    return clip;
}

// What the mixer wrote, block by block, as the device would pull it.
struct Capture {
    std::vector<float> left, right;
    int lastSoundingFrame = -1;  // last frame with any output

    // Appends to what was pulled before, so frame indices run on across calls. The samples come
    // interleaved: frame f has its left value at 2 * f and its right value at 2 * f + 1.
    void Pull(Mixer& mixer, int blocks) {
        std::vector<float> buffer(2 * kBlock);
        for (int b = 0; b < blocks; ++b) {
            mixer.Mix(buffer.data(), kBlock);
            for (int f = 0; f < kBlock; ++f) {
                left.push_back(buffer[2 * f]);
                right.push_back(buffer[2 * f + 1]);
                if (buffer[2 * f] != 0.0f || buffer[2 * f + 1] != 0.0f)
                    lastSoundingFrame = static_cast<int>(left.size()) - 1;
            }
        }
    }
    // Largest magnitude over both channels, or 0 if nothing has been pulled.
    float Peak() const {
        float p = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
            p = std::max({p, std::abs(left[i]), std::abs(right[i])});
        return p;
    }
};

TEST(Mixer, ASynthesizedSoundKeepsItsLengthAndPeak) {
    const SoundClip coin = Synth("coin");
    struct Case {
        float pitch;
        float lengthFactor;  // output frames per clip sample
    };
    // Pitch is playback speed: at 2 a clip of 1000 samples would last about 500 frames, at 0.5
    // about 2000.
    const Case cases[] = {{1.0f, 1.0f}, {2.0f, 0.5f}, {0.5f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        Mixer mixer(kRate);
        ASSERT_TRUE(mixer.Play(coin, 1.0f, c.pitch));
        Capture out;
        out.Pull(mixer, 1);
        EXPECT_EQ(mixer.ActiveVoices(), 1);
        // With the first block this makes 201 * 512 = 102912 frames. At pitch 0.5 the coin must
        // therefore be shorter than 51456 samples for its voice to have ended.
        out.Pull(mixer, 200);
        EXPECT_EQ(mixer.ActiveVoices(), 0) << "the voice ends with its clip";
        const float expected = coin.samples.size() * c.lengthFactor;
        // Adding 1 turns the last index into a length. The tolerance of 3 frames covers closing
        // samples that are zero, which do not count as sounding, and rounding at the other
        // pitches.
        EXPECT_NEAR(out.lastSoundingFrame + 1, expected, 3.0f);
        // In the middle the pan gives each ear the clip as it is, times its own volume.
        EXPECT_NEAR(out.Peak(), coin.Peak() * coin.volume, 0.02f);
        EXPECT_LT(out.Peak(), Mixer::kKnee) << "one coin stays in the linear range";
    }
}

TEST(Mixer, TwoLoudVoicesMixWithoutClipping) {
    // A copy of its own, so that its volume can be raised to 1 and the mix depends on the samples
    // alone.
    SoundClip loud = Synth("explosion");
    loud.volume = 1.0f;
    const float alone = loud.Peak();
    ASSERT_GT(alone, 0.6f);

    // The first mixer plays a single voice as the reference, the second plays the same clip twice
    // from the same frame, so an undistorted mix would be exactly twice the reference.
    Mixer one(kRate), two(kRate);
    one.Play(loud, 1.0f);
    two.Play(loud, 1.0f);
    two.Play(loud, 1.0f);
    Capture a, b;
    a.Pull(one, 120);
    b.Pull(two, 120);

    EXPECT_LT(b.Peak(), 1.0f) << "the sum of two peaks near 0.9 never reaches full scale";
    EXPECT_GT(b.Peak(), Mixer::kKnee) << "but it is louder than one";
    int flat = 0;  // neighbouring samples stuck at the same peak value: a clipped top
    for (size_t i = 1; i < b.left.size(); ++i)
        flat += std::abs(b.left[i]) > 0.95f && b.left[i] == b.left[i - 1];
    EXPECT_EQ(flat, 0);
    // Where the two are quiet the mix is exactly their sum.
    int checked = 0;
    for (size_t i = 0; i < a.left.size(); ++i) {
        // Compares only frames whose doubled value stays below half the knee, well inside the
        // range the mixer leaves linear.
        if (std::abs(2.0f * a.left[i]) < 0.5f * Mixer::kKnee) {
            ASSERT_NEAR(b.left[i], 2.0f * a.left[i], 1e-5f) << "frame " << i;
            ++checked;
        }
    }
    // Makes sure the loop really compared something; with no quiet frames it would pass without a
    // single check.
    EXPECT_GT(checked, 1000);
}

TEST(Mixer, PanMasterVolumeAndMute) {
    const SoundClip tap = Synth("ui_tap");
    {
        Mixer mixer(kRate);
        mixer.Play(tap, 1.0f, 1.0f, -1.0f);
        Capture out;
        out.Pull(mixer, 8);
        float right = 0.0f;
        for (float r : out.right)
            right = std::max(right, std::abs(r));
        EXPECT_LT(right, 1e-6f) << "hard left: nothing in the right ear";
        EXPECT_GT(out.Peak(), 0.1f);
    }
    {
        // Muting glides to silence within one block instead of cutting (a click).
        Mixer mixer(kRate);
        SoundClip tone = Synth("gate_good");
        mixer.Play(tone, 1.0f);
        // The test pulls 8 blocks in all, 4096 frames or about 85 ms, so the tone has to last
        // longer than that for the final peak to be above zero.
        Capture before;
        before.Pull(mixer, 1);
        mixer.SetMuted(true);
        Capture fading, after;
        fading.Pull(mixer, 1);
        after.Pull(mixer, 4);
        // Frame 128 is a quarter of the way into the fading block: a mixer that cut at once would
        // already give zero there.
        EXPECT_GT(std::abs(fading.left[kBlock / 4]), 0.0f);
        // Exactly zero, not just quiet: the glide has to be finished when its block ends.
        EXPECT_EQ(after.Peak(), 0.0f);
        EXPECT_EQ(mixer.ActiveVoices(), 1) << "muted voices play on, unheard";
        mixer.SetMuted(false);
        mixer.SetMasterVolume(0.5f);
        Capture back;
        back.Pull(mixer, 2);
        EXPECT_GT(back.Peak(), 0.0f);
    }
}

TEST(Mixer, BusyMomentsStealVoicesAndDropRequestsWithoutWaiting) {
    const SoundClip coin = Synth("coin");
    Mixer mixer(kRate);
    int queued = 0;
    // No Mix runs between the requests, so nothing empties the queue and the number accepted
    // equals its capacity.
    for (int i = 0; i < 100; ++i)
        queued += mixer.Play(coin, 1.0f);
    EXPECT_EQ(queued, Mixer::kQueue) << "a full queue refuses instead of blocking";
    Capture out;
    out.Pull(mixer, 1);
    // One Mix has taken the whole queue, yet the number of voices stops at its own cap.
    EXPECT_EQ(mixer.ActiveVoices(), Mixer::kVoices);
    EXPECT_LT(out.Peak(), 1.0f);
    EXPECT_TRUE(mixer.Play(coin, 1.0f)) << "room again once the mixer has taken them";

    SoundClip empty;
    EXPECT_FALSE(mixer.Play(empty, 1.0f));
    EXPECT_FALSE(mixer.Play(coin, 0.0f));
    // The third argument is the pitch: a NaN there is refused just like a clip without samples or
    // a volume of zero.
    EXPECT_FALSE(mixer.Play(coin, 1.0f, std::nanf("")));
}

}  // namespace
}  // namespace em
