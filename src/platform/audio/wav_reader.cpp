/*
 * Loads a whole WAV file into memory, walks its chunks to find the format and the sound data, then
 * decodes, mixes to mono and resamples. Checks run before any decoding, so the sample code can
 * rely on one or two channels, a supported bit depth and at least one whole frame. The clip is
 * written only in the last steps, so a failed read leaves it as it was and puts the reason in the
 * error text.
 */
#include "platform/audio/wav_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/format.h>

namespace em {

namespace {

// Longest sound a replacement may be: the game's sounds are effects of a second or two, and
// the limit keeps a wrong file (an hour of music) from filling memory.
constexpr double kMaxSeconds = 30.0;

// Builds the value byte by byte, so it is little-endian on every host and needs no alignment. The
// top byte is widened to unsigned first, because shifting it as an int could reach the sign bit.
uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

bool ReadWav(const std::filesystem::path& file, int sampleRate, SoundClip& out,
             std::string& error) {
    const auto fail = [&](const std::string& why) {
        error = fmt::format("{}: {}", file.string(), why);
        return false;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be opened");
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    // The size test comes first: it guarantees the 12 header bytes that both comparisons read.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("is not a WAV file");

    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    // Walk the chunks; every chunk is padded to an even size.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const uint32_t size = U32(chunk + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap, whereas
        // body + size could on a 32-bit size_t.
        if (size > bytes.size() - body) {
            // A data chunk cut short is read as far as it goes; anything else is broken.
            if (std::memcmp(chunk, "data", 4) != 0) return fail("is cut off inside a chunk");
        }
        const size_t available = std::min<size_t>(size, bytes.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) return fail("has a short format chunk");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            bits = U16(chunk + 22);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format in its sub-format's first two bytes.
            if (format == 0xFFFE && available >= 26) format = U16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Points into bytes, which must stay alive and unchanged until decoding ends. A later
            // data chunk replaces an earlier one.
            data = chunk + 8;
            dataSize = available;
        }
        // The last term skips the pad byte: a 5-byte body starting at 20 ends at 25, so the next
        // chunk starts at 26.
        at = body + available + (available & 1);
    }
    // Tested after the walk, so the format and data chunks may come in either order.
    if (channels == 0 || rate == 0) return fail("has no format chunk");
    if (!data) return fail("has no sound data");
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floats = format == 3 && bits == 32;
    if (!pcm && !floats)
        return fail(
            fmt::format("format {} with {} bits is not supported (PCM 8/16/24/32 or "
                        "32-bit float)",
                        format, bits));
    if (channels > 2) return fail(fmt::format("has {} channels; mono or stereo only", channels));
    if (rate < 4000 || rate > 192000) return fail(fmt::format("{} Hz is not a sound rate", rate));

    const size_t bytesPerSample = bits / 8;
    // Integer division drops an incomplete last frame: 7 bytes of 16-bit stereo give 7 / 4 = 1
    // frame.
    const size_t frames = dataSize / (bytesPerSample * channels);
    if (frames == 0) return fail("holds no samples");
    if (frames > kMaxSeconds * rate)
        return fail(fmt::format("lasts {:.1f} s; sounds are at most {} s",
                                static_cast<double>(frames) / rate, kMaxSeconds));

    const auto sampleAt = [&](size_t index) -> float {
        const unsigned char* p = data + index * bytesPerSample;
        if (floats) {
            float f;
            std::memcpy(&f, p, 4);
            // A NaN or infinity becomes silence here, before mixing and interpolation could spread
            // it to neighbouring samples.
            return std::isfinite(f) ? f : 0.0f;
        }
        switch (bits) {
            case 8:
                // 8-bit samples are unsigned with silence at 128: 0 gives -1.0 and 255 about
                // 0.992.
                return (static_cast<int>(p[0]) - 128) / 128.0f;
            case 16:
                return static_cast<int16_t>(U16(p)) / 32768.0f;
            case 24: {
                int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
                // Extends the sign from bit 23: 0x800000 becomes -8388608, which scales to -1.0.
                if (v & 0x800000) v -= 0x1000000;
                return static_cast<float>(v) / 8388608.0f;
            }
            default:
                return static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
        }
    };
    std::vector<float> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (size_t c = 0; c < channels; ++c)
            sum += sampleAt(f * channels + c);
        mono[f] = sum / channels;
    }

    // Linear resampling to the mixer's rate: good enough for short effects, and the mixer
    // then never converts rates while it plays.
    if (static_cast<int>(rate) != sampleRate && sampleRate > 0) {
        const double ratio = static_cast<double>(rate) / sampleRate;
        // Counts the output positions that fall on or before the last input frame: 4 frames from
        // 22050 to 44100 Hz have ratio 0.5, so floor(3 / 0.5) + 1 = 7.
        const size_t count = static_cast<size_t>(std::floor((frames - 1) / ratio)) + 1;
        std::vector<float> resampled(count);
        for (size_t i = 0; i < count; ++i) {
            const double x = i * ratio;
            const size_t k = static_cast<size_t>(x);
            const float frac = static_cast<float>(x - k);
            // The last frame has no successor and is used as its own, which keeps the read inside
            // mono.
            const float next = k + 1 < frames ? mono[k + 1] : mono[k];
            resampled[i] = mono[k] + (next - mono[k]) * frac;
        }
        mono = std::move(resampled);
        rate = static_cast<uint32_t>(sampleRate);
    }
    out.samples = std::move(mono);
    out.sampleRate = static_cast<int>(rate);
    return true;
}

}  // namespace em
