// Writes the game's music and sound effects as WAV files below one folder:
//   vorn_audio_gen <audio folder>
// The output depends only on this program, so the build reruns it only when
// the generator changes.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "sounds.h"
#include "synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <audio folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    auto sounds = audio_gen::makeMusic();
    for (auto& s : audio_gen::makeEffects()) sounds.push_back(std::move(s));
    for (const auto& s : sounds) {
        const auto file = root / s.relPath;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec || !audio_gen::writeWav(file.string(), s.samples)) {
            std::fprintf(stderr, "audio_gen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
