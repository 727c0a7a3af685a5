/*
 * Writes small WAV files, reads them back with ReadWav and compares the mono samples or the error
 * text. The first test covers accepted formats, mixing down and resampling to 48000 Hz. The second
 * derives damaged files from one good file by cutting its bytes, which ties its offsets to the
 * header layout WriteWav produces.
 */
#include "platform/audio/wav_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "wav_test_support.h"

namespace em {
namespace {

namespace fs = std::filesystem;

TEST(WavReader, ReadsTheCommonFormatsAsMonoAtTheMixersRate) {
    const fs::path dir = test::TempPath("em-wav-formats");
    fs::create_directories(dir);
    struct Case {
        const char* what;
        uint16_t format, channels, bits;
        uint32_t rate;
        std::vector<float> frames;  // interleaved values to encode
        size_t expectedSamples;
        float firstValue;  // the first sample read back (stereo: the mean)
    };
    // In the stereo case four values make two frames, and the first reads back as (1.0 + 0.0) / 2
    // = 0.5. In the 24 kHz case three samples become five, because one is put into each of the two
    // gaps and none after the last. That case must stay last: its file is read again after the
    // loop.
    const Case cases[] = {
        {"16-bit mono", 1, 1, 16, 48000, {0.5f, -0.5f, 0.25f, 0.0f}, 4, 0.5f},
        {"8-bit stereo is mixed down", 1, 2, 8, 48000, {1.0f, 0.0f, 0.5f, 0.5f}, 2, 0.5f},
        {"24-bit", 1, 1, 24, 48000, {-0.75f, 0.75f}, 2, -0.75f},
        {"32-bit float", 3, 1, 32, 48000, {0.125f, 0.5f}, 2, 0.125f},
        {"24 kHz doubles its samples", 1, 1, 16, 24000, {0.0f, 1.0f, 0.0f}, 5, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so the last one remains on disk.
        const fs::path file = dir / "sound.wav";
        test::WriteWav(file, c.format, c.channels, c.bits, c.rate, c.frames);
        SoundClip clip;
        clip.volume = 0.3f;
        std::string error;
        ASSERT_TRUE(ReadWav(file, 48000, clip, error)) << error;
        EXPECT_EQ(clip.sampleRate, 48000);
        ASSERT_EQ(clip.samples.size(), c.expectedSamples);
        // The tolerance covers the coarsest format: one 8-bit step is 1/127, about 0.008.
        EXPECT_NEAR(clip.samples[0], c.firstValue, 0.01f);
        EXPECT_EQ(clip.volume, 0.3f) << "the caller's settings are kept";
    }
    // Resampled 24 kHz: the values between the originals are interpolated.
    SoundClip clip;
    std::string error;
    ASSERT_TRUE(ReadWav(dir / "sound.wav", 48000, clip, error));
    // Index 1 lies halfway between the original samples 0.0 and 1.0.
    EXPECT_NEAR(clip.samples[1], 0.5f, 0.01f);
    fs::remove_all(dir);
}

TEST(WavReader, BrokenFilesAreRefusedByNameAndReason) {
    const fs::path dir = test::TempPath("em-wav-broken");
    fs::create_directories(dir);
    const auto bytesOf = [](const fs::path& f) {
        // Binary mode matters on platforms that translate line ends in text mode, which would
        // change the bytes.
        std::ifstream in(f, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const auto write = [](const fs::path& f, const std::string& bytes) {
        std::ofstream(f, std::ios::binary) << bytes;
    };
    test::WriteWav(dir / "good.wav", 1, 1, 16, 48000, {0.1f, 0.2f});
    const std::string good = bytesOf(dir / "good.wav");
    // Three values at three channels make one complete frame, so the channel count is the only
    // thing to refuse.
    test::WriteWav(dir / "three.wav", 1, 3, 16, 48000, {0.1f, 0.2f, 0.3f});
    test::WriteWav(dir / "adpcm.wav", 2, 1, 4, 48000, {});
    write(dir / "text.wav", "hello, not a sound");
    // The first 36 bytes are the 12-byte RIFF header and the format chunk, 8 bytes of chunk header
    // plus 16 of content. The data chunk would start at byte 36.
    write(dir / "nodata.wav", good.substr(0, 36));  // the format chunk and nothing after it

    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {{"missing.wav", "cannot be opened"},
                          {"text.wav", "is not a WAV file"},
                          {"nodata.wav", "has no sound data"},
                          {"three.wav", "3 channels"},
                          {"adpcm.wav", "is not supported"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SoundClip clip;
        std::string error;
        EXPECT_FALSE(ReadWav(dir / c.file, 48000, clip, error));
        // The message has to name the file as well as the reason, so that a user with many sounds
        // can find the bad one.
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(clip.samples.empty());
    }
    // A data chunk cut short is read as far as it goes.
    write(dir / "cut.wav", good.substr(0, good.size() - 2));
    // The good file holds two 16-bit samples. Without its last 2 bytes one sample is left, while
    // the header still announces 4 bytes of data.
    SoundClip cut;
    std::string error;
    ASSERT_TRUE(ReadWav(dir / "cut.wav", 48000, cut, error)) << error;
    EXPECT_EQ(cut.samples.size(), 1u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em
