// A typed command should answer in microseconds; a save round trip well under a frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "data/world_repository.h"
#include "domain/game_session.h"
#include "fixtures/session_world.h"

using namespace vorn;

namespace {

// The shipped world when it exists, else the test fixture.
std::unique_ptr<GameSession> benchSession() {
    static DirectoryAssetBundle shipped(VORN_SOURCE_ROOT);
    if (shipped.exists("assets/data/rooms.json")) {
        return GameSession::create(WorldRepository("en_US", shipped), shipped);
    }
    static vorn::testing::SessionWorld fixture;
    return fixture.session();
}

}  // namespace

static void BM_CommandCycle(benchmark::State& state) {
    auto s = benchSession();
    // Find one exit out of the start room and back, so the cycle is repeatable.
    const auto& exits = s->room(s->currentRoomId).exits;
    std::string there = "look", back = "look";
    for (const auto& [dir, target] : exits) {
        const auto& far = s->room(target);
        if (far.dark || far.monsterId || !far.monsterIds.empty()) continue;
        for (const auto& [d2, t2] : far.exits) {
            if (t2 == s->currentRoomId) {
                there = std::string(name(dir));
                back = std::string(name(d2));
            }
        }
        if (there != "look") break;
    }
    const std::string cycle[] = {"look", there, "inventory", back};
    std::size_t i = 0;
    for (auto _ : state) {
        auto r = s->processCommand(cycle[i++ % 4]);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CommandCycle)->Unit(benchmark::kMicrosecond);

static void BM_SaveRoundTrip(benchmark::State& state) {
    auto s = benchSession();
    auto fresh = benchSession();
    for (auto _ : state) {
        const std::string text = s->toSaveJson().dump();
        fresh->applySaveJson(Json::parse(text));
        benchmark::DoNotOptimize(fresh->currentRoomId);
    }
}
BENCHMARK(BM_SaveRoundTrip)->Unit(benchmark::kMicrosecond);
