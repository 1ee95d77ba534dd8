// Writes the game's music and sound effects as WAV files below one folder:
//   vorn_audio_gen <audio folder>
// The output depends only on this program, so the build reruns it only when
// the generator changes.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "sounds.h"
#include "synth.h"

namespace {

bool write(const std::filesystem::path& root, const audio_gen::Sound& s) {
    const auto file = root / s.relPath;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec || !audio_gen::writeWav(file.string(), s.samples, s.format)) {
        std::fprintf(stderr, "audio_gen: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <audio folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::vector<std::function<bool()>> jobs;
    for (auto make : audio_gen::musicMakers()) jobs.emplace_back([make, &root] { return write(root, make()); });
    jobs.emplace_back([&root] {
        bool ok = true;
        for (const auto& s : audio_gen::makeEffects()) ok = write(root, s) && ok;
        return ok;
    });
    // The long loops take seconds each and share nothing, so a few are made at
    // once; each is written as soon as it is done, which keeps memory to a few
    // tracks. No file depends on the order the jobs finish in.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < jobs.size(); i = next++) {
                if (!jobs[i]()) ok = false;
            }
        });
    }
    for (auto& t : pool) t.join();
    return ok ? 0 : 1;
}
