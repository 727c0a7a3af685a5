/*
 * Encodes float samples into a complete WAV file held in memory and writes it in one go. It does
 * not check the format, so tests can also use it for files a reader should refuse, such as three
 * channels or 4 bits per sample.
 */
#pragma once
// Writes small WAV files for the audio tests.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace em::test {

/// A RIFF WAV of `values` (interleaved, -1..1) in the given format (1 PCM, 3 float).
inline void WriteWav(const std::filesystem::path& file, uint16_t format, uint16_t channels,
                     uint16_t bits, uint32_t rate, const std::vector<float>& values) {
    std::string data;
    for (float v : values) {
        // Copies the float's bytes as they lie in memory, which matches WAV's byte order on a
        // little-endian machine.
        if (format == 3) {
            char b[4];
            std::memcpy(b, &v, 4);
            data.append(b, 4);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 1.0 becomes 255 and -1.0 becomes
            // 1.
            data.push_back(static_cast<char>(std::lround(v * 127.0f) + 128));
        } else {
            // The largest positive value of the sample size: 32767 for 16 bits, so 0.5 is stored
            // as 16384.
            const double scale = std::ldexp(1.0, bits - 1) - 1.0;
            const int64_t s = std::llround(v * scale);
            // Low byte first. Below 8 bits the loop does not run and no sample bytes are written.
            for (int k = 0; k < bits / 8; ++k)
                data.push_back(static_cast<char>((s >> (8 * k)) & 0xFF));
        }
    }
    const auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    const auto u16 = [](uint16_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    // At least one byte per channel, so a 4-bit format does not get a block size of zero.
    const uint16_t block = static_cast<uint16_t>(channels * std::max<uint16_t>(bits / 8, 1));
    std::string fmt =
        u16(format) + u16(channels) + u32(rate) + u32(rate * block) + u16(block) + u16(bits);
    std::string body = "WAVE" + std::string("fmt ") + u32(static_cast<uint32_t>(fmt.size())) + fmt +
                       "data" + u32(static_cast<uint32_t>(data.size())) + data;
    // The RIFF size leaves out the tag and the size field themselves, which is why body starts at
    // "WAVE".
    std::ofstream(file, std::ios::binary)
        << "RIFF" << u32(static_cast<uint32_t>(body.size())) << body;
}

}  // namespace em::test
