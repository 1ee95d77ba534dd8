#pragma once
// The facts of a PCM WAV file the players need up front (how long an effect
// should take at most) without decoding it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vorn {

struct WavInfo {
    std::uint16_t format = 0;  // 1: integer PCM
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataBytes = 0;
    std::uint64_t dataOffset = 0;  // where the samples start in the file

    std::uint64_t frames() const {
        const std::uint32_t frameBytes = channels * ((bitsPerSample + 7u) / 8u);
        return frameBytes ? dataBytes / frameBytes : 0;
    }
    std::uint64_t durationMs() const { return sampleRate ? frames() * 1000u / sampleRate : 0; }
};

// None for anything that is not a RIFF/WAVE file with a fmt and a data chunk.
std::optional<WavInfo> parseWavHeader(std::string_view bytes);
std::optional<WavInfo> readWavInfo(const std::filesystem::path& file);

}  // namespace vorn
