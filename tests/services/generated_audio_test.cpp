// The build's generated sounds match what the audio service asks for.
#include <gtest/gtest.h>

#include "services/audio/audio_assets.h"
#include "services/audio/game_audio_service.h"
#include "services/audio/wav_info.h"

using namespace vorn;

namespace {
const std::filesystem::path kAudioDir = VORN_AUDIO_DIR;

WavInfo infoOf(const std::string& assetPath) {
    const auto file = AudioAssets::fileOfKey(AudioAssets::resolve(assetPath), kAudioDir);
    EXPECT_TRUE(file.has_value()) << assetPath;
    auto info = file ? readWavInfo(*file) : std::nullopt;
    EXPECT_TRUE(info.has_value()) << assetPath << " is not a WAV file";
    if (!info) return {};
    EXPECT_EQ(info->format, 1);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->sampleRate, 22050u);
    EXPECT_EQ(info->bitsPerSample, 16);
    return *info;
}
}  // namespace

TEST(GeneratedAudio, EveryEffectExistsAndIsShort) {
    for (GameSfx sfx : allGameSfx) {
        SCOPED_TRACE(gameSfxName(sfx));
        const WavInfo info = infoOf(std::string(assetPath(sfx)));
        EXPECT_GT(info.durationMs(), 10u);
        EXPECT_LT(info.durationMs(), 3000u);
    }
}

TEST(GeneratedAudio, EveryTrackExistsAndLastsTwentyToSixtySeconds) {
    std::vector<std::string> tracks = {"assets/audio/bgm/home.ogg", "assets/audio/bgm/prologue.ogg",
                                       "assets/audio/bgm/combat.ogg", "assets/audio/bgm/ending.ogg"};
    for (int layer = 0; layer < 4; ++layer) tracks.emplace_back(GameAudioService::explorationTrack(layer));
    for (const auto& track : tracks) {
        SCOPED_TRACE(track);
        const WavInfo info = infoOf(track);
        EXPECT_GE(info.durationMs(), 20'000u);
        EXPECT_LE(info.durationMs(), 60'000u);
    }
}

TEST(WavHeader, RejectsWhatIsNotAPcmWave) {
    EXPECT_FALSE(parseWavHeader(""));
    EXPECT_FALSE(parseWavHeader("RIFF\0\0\0\0WAVE"));  // no chunks
    EXPECT_FALSE(parseWavHeader(std::string("RIFF\x04\0\0\0OggS", 12)));
    std::string data("RIFF\0\0\0\0WAVEdata\x08\0\0\0", 20);  // data before fmt
    EXPECT_FALSE(parseWavHeader(data));
}
