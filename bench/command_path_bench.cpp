// The command path as the player pays for it: GameController::executeCommand on
// the shipped world with its autosave into the real file store, on a disk
// folder that holds eight saves, timed from the call to its return.
//
//   vorn_command_bench [commands=600] [runs=5] [folder=./command-data]
//
// Prints the median, the 90th and the 99th percentile of each run, then the
// median of the runs. Not a timed test: run it by hand.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/fake_audio_backend.h"
#include "services/audio/audio_preferences.h"
#include "services/audio/game_audio_service.h"
#include "services/play_games/play_games_service.h"
#include "services/preference_store.h"
#include "state/game_controller.h"
#include "support/asset_bundle.h"

using namespace vorn;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    double median, p90, p99, worst;
};

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5));
    return v[i];
}

Figures run(const std::filesystem::path& folder, int commands) {
    std::filesystem::remove_all(folder);
    auto store = std::make_shared<FilePreferenceStore>(folder);
    auto assets = std::make_shared<DirectoryAssetBundle>(VORN_SOURCE_ROOT);
    auto backend = std::make_shared<vorn::testing::FakeAudioBackend>();
    GameAudioService audio(backend, std::make_shared<AudioPreferences>(store), folder / "no-audio");
    PlayGamesService playGames(store);
    auto gate = std::make_shared<Clock::time_point>();
    GameController::Services services{assets, store, [gate] { return *gate += std::chrono::seconds(1); }, {},
                                      &audio, &playGames};
    GameController c(services);
    c.init();
    // Eight saves: a new game in every slot, the last one played on.
    for (int slot = 0; slot < SaveRepository::kSlotCount; ++slot) c.startNewGame(slot);
    store->flush();

    const GameSession& s = *c.session;
    std::string there = "look", back = "look";
    for (const auto& [dir, target] : s.room(s.currentRoomId).exits) {
        const auto& far = s.room(target);
        if (far.dark || far.monsterId || !far.monsterIds.empty()) continue;
        for (const auto& [d2, home] : far.exits) {
            if (home == s.currentRoomId) {
                there = std::string(name(dir));
                back = std::string(name(d2));
            }
        }
        if (there != "look") break;
    }
    const std::string cycle[] = {"look", there, "inventory", back};
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(commands));
    for (int i = 0; i < commands; ++i) {
        const auto t0 = Clock::now();
        c.executeCommand(cycle[i % 4]);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    c.flushSaves();
    return {percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.99), *std::max_element(ms.begin(), ms.end())};
}

}  // namespace

int main(int argc, char** argv) {
    const int commands = argc > 1 ? std::atoi(argv[1]) : 600;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::filesystem::path folder = argc > 3 ? argv[3] : "command-data";
    std::vector<double> medians, p90s, p99s;
    for (int r = 0; r < runs; ++r) {
        const Figures f = run(folder, commands);
        std::printf("run %d: median=%.3f ms p90=%.3f ms p99=%.3f ms worst=%.3f ms\n", r + 1, f.median, f.p90, f.p99,
                    f.worst);
        std::fflush(stdout);
        medians.push_back(f.median);
        p90s.push_back(f.p90);
        p99s.push_back(f.p99);
    }
    std::printf("command path (median of %d runs of %d commands): median=%.3f ms p90=%.3f ms p99=%.3f ms\n", runs,
                commands, percentile(medians, 0.5), percentile(p90s, 0.5), percentile(p99s, 0.5));
    return 0;
}
