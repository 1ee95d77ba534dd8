#pragma once
#include <string>
#include <vector>

#include "synth.h"

namespace audio_gen {

struct Sound {
    std::string relPath;  // below the audio folder, e.g. "bgm/home.wav"
    std::vector<float> samples;  // interleaved frames
    Format format = kShortFormat;
};

// The eight music tracks, one maker each, so they can be made side by side.
std::vector<Sound (*)()> musicMakers();
// The twenty sound effects.
std::vector<Sound> makeEffects();

}  // namespace audio_gen
