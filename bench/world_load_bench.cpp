// Loading the world happens at every new game, continue and language change.
#include <benchmark/benchmark.h>

#include "data/world_repository.h"

using namespace vorn;

// Argument 0 loads the world in English and 1 in French. The repository is made anew in every
// pass, so nothing it holds carries over, while the asset bundle is shared by all passes.
static void BM_LoadShippedWorld(benchmark::State& state) {
    DirectoryAssetBundle bundle(VORN_SOURCE_ROOT);
    const std::string tag = state.range(0) == 0 ? "en_US" : "fr";
    std::size_t rooms = 0;
    for (auto _ : state) {
        auto world = WorldRepository(tag, bundle).loadFromAssets();
        rooms = world.rooms.size();
        benchmark::DoNotOptimize(world);
    }
    state.counters["rooms"] = static_cast<double>(rooms);
}
BENCHMARK(BM_LoadShippedWorld)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
