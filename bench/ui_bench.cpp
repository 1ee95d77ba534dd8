// The window's figures: process start to the first painted frame (offscreen),
// resident memory at that point, and painting a full 1080p frame of the
// settings panel over a skinned page.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include "platform_qt/qt_platform.h"
#include "services/preference_store.h"
#include "support/asset_bundle.h"
#include "ui/components/game_panel.h"
#include "ui/components/picture_cache.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_scaffold.h"
#include "ui/navigation/navigator.h"
#include "ui/settings/settings_overlay.h"
#include "ui/ui_timing.h"

using namespace vorn;

namespace {

// A negative figure means the game never reported it. wallMs doubles as the sign that the
// first-frame line was seen.
struct Probe {
    double wallMs = -1;
    double cpuMs = -1;
    double rssKb = -1;
};

// Runs the game with its first-frame probe and times it from the spawn.
Probe runProbe() {
    // The game gets a home folder of its own under the system's temporary folder, so a run neither
    // reads nor changes the user's data. It is not emptied between runs, so a later run may find
    // what an earlier one left.
    const std::string home = (std::filesystem::temp_directory_path() / "vorn_bench_home").string();
    const std::string cmd = "env HOME=" + home + " XDG_DATA_HOME=" + home + " QT_QPA_PLATFORM=offscreen " +
                            VORN_GAME_EXE + " --first-frame-probe 2>/dev/null";
    // The clock starts before popen, so the wall time includes starting the shell and env as well
    // as the game.
    const auto t0 = std::chrono::steady_clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    Probe out;
    if (!p) return out;
    char line[512];
    // Reads on to the end of the output even after the line is found, so the game is not cut off
    // by a closed pipe.
    while (std::fgets(line, sizeof line, p)) {
        // Only the first matching line counts, and the time is taken before its figures are
        // parsed.
        if (std::strncmp(line, "first-frame", 11) == 0 && out.wallMs < 0) {
            out.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            // Both labels are seven characters long, hence the + 7: "rss-kb=20480" leaves atof at
            // "20480". A missing label leaves its figure at -1.
            if (const char* r = std::strstr(line, "rss-kb=")) out.rssKb = std::atof(r + 7);
            if (const char* c = std::strstr(line, "cpu-ms=")) out.cpuMs = std::atof(c + 7);
        }
    }
    // pclose waits for the child to exit, so one run has ended before the next is timed, and its
    // shutdown stays out of wallMs.
    pclose(p);
    return out;
}

}  // namespace

static void BM_StartupToFirstFrame(benchmark::State& state) {
    double rss = 0, cpu = 0;
    for (auto _ : state) {
        const Probe probe = runProbe();
        if (probe.wallMs < 0) {
            state.SkipWithError("the game did not report its first frame");
            return;
        }
        // Manual timing takes seconds, so 250 ms is passed as 0.25. It works together with
        // UseManualTime in the registration below.
        state.SetIterationTime(probe.wallMs / 1000.0);
        // Memory is the last run's figure, while CPU time is summed here and divided by the
        // iterations in its counter.
        rss = probe.rssKb;
        cpu += probe.cpuMs;
    }
    state.counters["rss_MB"] = rss / 1024.0;
    // Wall time follows the machine's load; the process's own CPU time does not.
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_SettingsPanelFrame1080p(benchmark::State& state) {
    QWidget window;
    window.resize(1920, 1080);
    auto* nav = new Navigator(&window);
    nav->setGeometry(0, 0, 1920, 1080);
    auto* scope = new GameSkinScope(GameUiSkin::cave);
    auto* scaffold = new LandscapeScaffold(argb(GameUiTheme::data(GameUiSkin::cave).scaffold), scope);
    auto* sl = new QVBoxLayout(scope);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(scaffold);
    auto* panel = new GamePanel();
    panel->setTextured(true);
    panel->setDark(true);
    scaffold->setContent(panel);
    nav->push(scope, PageTransition{});
    window.show();
    SettingsEntry::open(scope, GameUiSkin::cave, TutorialScope::explore, [] {});
    // Lets the queued layout and show events run first, so the loop times painting and not the
    // page's setup.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        window.render(&p);
        // The painter is ended before the pixels are read, and the next pass opens a new one on
        // the same image.
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_SettingsPanelFrame1080p)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform the caller has already chosen. This has to come before
    // QApplication, which reads the variable when it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ui::setAnimationScale(0);
    // A store in memory is installed before a benchmark can open the settings panel, so that panel
    // works on no settings file.
    PreferenceStore::installShared(std::make_shared<MemoryPreferenceStore>());
    PictureCache::instance().setRoot(toQString(DirectoryAssetBundle::defaultRoot()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
