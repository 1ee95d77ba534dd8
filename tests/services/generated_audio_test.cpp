// The build's generated sounds match what the audio service asks for, and the
// long music loops are what a player can listen to for an hour.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>

#include "services/audio/audio_assets.h"
#include "services/audio/game_audio_service.h"
#include "services/audio/wav_info.h"

using namespace vorn;

namespace {
const std::filesystem::path kAudioDir = VORN_AUDIO_DIR;

std::filesystem::path fileOf(const std::string& assetPath) {
    const auto file = AudioAssets::fileOfKey(AudioAssets::resolve(assetPath), kAudioDir);
    EXPECT_TRUE(file.has_value()) << assetPath;
    return file.value_or(std::filesystem::path());
}

WavInfo infoOf(const std::string& assetPath) {
    auto info = readWavInfo(fileOf(assetPath));
    EXPECT_TRUE(info.has_value()) << assetPath << " is not a WAV file";
    return info.value_or(WavInfo{});
}

// The short sounds: the effects and the title, prologue and ending tracks.
void expectShortFormat(const WavInfo& info) {
    EXPECT_EQ(info.format, 1);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.sampleRate, 22050u);
    EXPECT_EQ(info.bitsPerSample, 16);
}

// The tracks a player hears for as long as they stay in a layer or a fight.
std::vector<std::string> longLoops() {
    std::vector<std::string> out;
    for (int layer = 0; layer < 4; ++layer) out.emplace_back(GameAudioService::explorationTrack(layer));
    out.emplace_back("assets/audio/bgm/combat.ogg");
    return out;
}

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Integer PCM as fractions of full scale, one vector per channel.
std::vector<std::vector<double>> samplesOf(const std::filesystem::path& file, const WavInfo& info) {
    const std::string bytes = bytesOf(file);
    const std::size_t width = info.bitsPerSample / 8u;
    std::vector<std::vector<double>> out(info.channels);
    if (info.dataOffset + info.dataBytes > bytes.size() || (width != 1 && width != 2)) {
        ADD_FAILURE() << file << ": samples cannot be read";
        return out;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + info.dataOffset);
    for (auto& channel : out) channel.reserve(info.frames());
    for (std::uint64_t frame = 0; frame < info.frames(); ++frame) {
        for (std::size_t c = 0; c < info.channels; ++c, p += width) {
            // 8-bit PCM is unsigned around 128; 16-bit is signed little-endian.
            const double v = width == 1 ? (p[0] - 128) / 128.0
                                        : static_cast<std::int16_t>(p[0] | (p[1] << 8)) / 32768.0;
            out[c].push_back(v);
        }
    }
    return out;
}

// The files below a folder by their paths there, sorted.
std::vector<std::string> filesBelow(const std::filesystem::path& root) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) out.push_back(entry.path().lexically_relative(root).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

TEST(GeneratedAudio, EveryEffectExistsAndIsShort) {
    for (GameSfx sfx : allGameSfx) {
        SCOPED_TRACE(gameSfxName(sfx));
        const WavInfo info = infoOf(std::string(assetPath(sfx)));
        expectShortFormat(info);
        EXPECT_GT(info.durationMs(), 10u);
        EXPECT_LT(info.durationMs(), 3000u);
    }
}

TEST(GeneratedAudio, TitlePrologueAndEndingLastTwentyToSixtySeconds) {
    for (const char* track : {"assets/audio/bgm/home.ogg", "assets/audio/bgm/prologue.ogg",
                              "assets/audio/bgm/ending.ogg"}) {
        SCOPED_TRACE(track);
        const WavInfo info = infoOf(track);
        expectShortFormat(info);
        EXPECT_GE(info.durationMs(), 20'000u);
        EXPECT_LE(info.durationMs(), 60'000u);
    }
}

TEST(GeneratedAudio, LayerAndCombatLoopsAreLongStereoCdRate) {
    for (const auto& track : longLoops()) {
        SCOPED_TRACE(track);
        const WavInfo info = infoOf(track);
        EXPECT_EQ(info.format, 1);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.sampleRate, 44100u);
        // What the player's decoder reads as integer PCM.
        EXPECT_TRUE(info.bitsPerSample == 8 || info.bitsPerSample == 16) << info.bitsPerSample;
        EXPECT_GE(info.durationMs(), 90'000u);
    }
}

TEST(GeneratedAudio, LoopsAreCleanAndJoinWithoutAClick) {
    for (const auto& track : longLoops()) {
        SCOPED_TRACE(track);
        const auto file = fileOf(track);
        const WavInfo info = infoOf(track);
        const auto channels = samplesOf(file, info);
        ASSERT_EQ(channels.size(), 2u);
        ASSERT_GT(channels[0].size(), info.sampleRate);
        double mid = 0, side = 0;
        for (std::size_t i = 0; i < channels[0].size(); ++i) {
            const double m = channels[0][i] + channels[1][i];
            const double d = channels[0][i] - channels[1][i];
            mid += m * m;
            side += d * d;
        }
        // Two channels that differ: voices stand apart, not one mono copy twice.
        EXPECT_GT(side, mid / 400) << "side/mid " << side / mid;
        for (std::size_t c = 0; c < channels.size(); ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            const auto& x = channels[c];
            double peak = 0, sum = 0;
            for (double v : x) {
                peak = std::max(peak, std::abs(v));
                sum += v;
            }
            // At the level the generator aims for, with headroom: nothing clips.
            EXPECT_GT(peak, 0.5);
            EXPECT_LT(peak, 0.95);
            EXPECT_LT(std::abs(sum / static_cast<double>(x.size())), 0.002) << "offset from centre";
            // The step from the last sample back to the first is no larger than
            // the music's own steps around it, in the 20 ms on either side.
            const std::size_t window = info.sampleRate / 50;
            double around = 0;
            const std::size_t last = x.size() - 1;
            for (std::size_t i = 0; i < window; ++i) {
                around = std::max({around, std::abs(x[i + 1] - x[i]), std::abs(x[last - i] - x[last - i - 1])});
            }
            EXPECT_LE(std::abs(x.front() - x.back()), around + 1e-9)
                << "seam " << x.back() << " -> " << x.front();
        }
    }
}

TEST(GeneratedAudio, TheLoudestEffectOverTheLoudestMusicStaysUnderMinusOneDbfs) {
    // The sound server resamples a 22 kHz file to its 44.1 kHz, and the pulse
    // voices' edges overshoot there: measured on a null sink, up to 0.9 dB.
    const auto heard = [](const std::string& assetPath) {
        const WavInfo info = infoOf(assetPath);
        double peak = 0;
        for (const auto& channel : samplesOf(fileOf(assetPath), info)) {
            for (double v : channel) peak = std::max(peak, std::abs(v));
        }
        return peak * (info.sampleRate == 44100u ? 1.0 : 1.12);
    };
    double music = 0, effect = 0;
    for (const char* track : {"home", "prologue", "surface", "cave", "vezaz", "site", "combat", "ending"}) {
        music = std::max(music, heard(std::string("assets/audio/bgm/") + track + ".ogg"));
    }
    for (GameSfx sfx : allGameSfx) effect = std::max(effect, heard(std::string(assetPath(sfx))));
    const double mix = music * GameAudioService::musicVolume + effect * GameAudioService::sfxVolume;
    EXPECT_LT(20 * std::log10(mix), -1.0) << "music peak " << music << ", effect peak " << effect;
}

TEST(GeneratedAudio, AllOfItStaysUnderSixtyMegabytes) {
    std::uintmax_t total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kAudioDir)) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    EXPECT_LT(total, 60'000'000u);
}

TEST(GeneratedAudio, TheGeneratorWritesTheSameBytesOnEveryRun) {
    // Named after this build's folder and the moment, so builds testing side by side keep apart.
    const auto stamp = std::hash<std::string>{}(kAudioDir.string()) ^
                       static_cast<std::size_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto base = std::filesystem::temp_directory_path() / ("vorn_audio_gen_" + std::to_string(stamp));
    std::filesystem::remove_all(base);
    const auto run = [](const std::filesystem::path& dir) {
        const std::string command = std::string("\"") + VORN_AUDIO_GEN + "\" \"" + dir.string() + "\"";
        return std::system(command.c_str());
    };
    auto first = std::async(std::launch::async, run, base / "a");
    auto second = std::async(std::launch::async, run, base / "b");
    ASSERT_EQ(first.get(), 0);
    ASSERT_EQ(second.get(), 0);
    const auto written = filesBelow(base / "a");
    EXPECT_EQ(written, filesBelow(kAudioDir));
    ASSERT_EQ(written, filesBelow(base / "b"));
    for (const auto& path : written) {
        EXPECT_TRUE(bytesOf(base / "a" / path) == bytesOf(base / "b" / path)) << path << " differs between runs";
    }
    std::filesystem::remove_all(base);
}

namespace {
// A RIFF/WAVE header whose data chunk claims `dataBytes`, optionally with an
// odd-sized chunk between fmt and data.
std::string waveHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t dataBytes,
                       bool listChunk = false) {
    std::string b = "RIFF____WAVEfmt ";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<char>(v));
        b.push_back(static_cast<char>(v >> 8));
    };
    const std::uint16_t frameBytes = static_cast<std::uint16_t>(channels * bits / 8);
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * frameBytes);
    u16(frameBytes);
    u16(bits);
    if (listChunk) {
        b += "LIST";
        u32(3);
        b += std::string("abc\0", 4);  // padded to an even length
    }
    b += "data";
    u32(dataBytes);
    return b;
}
}  // namespace

TEST(WavHeader, ReadsLengthAndWhereTheSamplesStart) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint32_t rate;
        std::uint16_t bits;
        std::uint32_t dataBytes;
        bool listChunk;
        std::uint64_t frames;
        std::uint64_t durationMs;
        std::uint64_t dataOffset;
    };
    const Case cases[] = {
        {"16-bit mono effect", 1, 22050, 16, 22050, false, 11025, 500, 44},
        {"8-bit stereo loop", 2, 44100, 8, 96 * 44100 * 2, false, 96 * 44100, 96'000, 44},
        {"16-bit stereo after an odd chunk", 2, 44100, 16, 44100 * 4, true, 44100, 1000, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = parseWavHeader(waveHeader(c.channels, c.rate, c.bits, c.dataBytes, c.listChunk));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_EQ(info->bitsPerSample, c.bits);
        EXPECT_EQ(info->frames(), c.frames);
        EXPECT_EQ(info->durationMs(), c.durationMs);
        EXPECT_EQ(info->dataOffset, c.dataOffset);
    }
}

TEST(WavHeader, RejectsWhatIsNotAPcmWave) {
    EXPECT_FALSE(parseWavHeader(""));
    EXPECT_FALSE(parseWavHeader(std::string("RIFF\0\0\0\0WAVE", 12)));  // no chunks
    EXPECT_FALSE(parseWavHeader(std::string("RIFF\x04\0\0\0OggS", 12)));
    std::string data("RIFF\0\0\0\0WAVEdata\x08\0\0\0", 20);  // data before fmt
    EXPECT_FALSE(parseWavHeader(data));
}
