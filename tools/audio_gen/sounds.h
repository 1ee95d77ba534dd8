#pragma once
#include <string>
#include <vector>

namespace audio_gen {

struct Sound {
    std::string relPath;  // below the audio folder, e.g. "bgm/home.wav"
    std::vector<float> samples;
};

// The eight music tracks.
std::vector<Sound> makeMusic();
// The twenty sound effects.
std::vector<Sound> makeEffects();

}  // namespace audio_gen
