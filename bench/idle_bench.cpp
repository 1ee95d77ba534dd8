// What a resting screen costs: the process's CPU time (user and system) over a
// stretch of wall time while the event loop runs and nobody touches anything,
// at 1920×1080 offscreen. Four scenes: the title with the pointer resting inside
// the window, the exploration screen, the combat screen choosing a command, and
// the timing meter's needle sweeping.
//
//   vorn_idle_bench [seconds=20] [runs=5] [scene] [--beside OTHER]
//
// Prints each run as a share of one core, then the median of the runs, and
// which widgets painted how often while nothing was touched (the first place to
// look when a figure rises). A scene number (1-4) runs that scene alone (0:
// all). With --beside, each run is followed by one of the same scene by OTHER
// (this bench as an older build made it), so both medians come from the same
// stretch of the machine's load. Not a timed test: run it by hand.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "combat_stage.h"
#include "exploration_stage.h"
#include "title_stage.h"
#include "platform_qt/qt_platform.h"
#include "screens/home_screen.h"
#include "ui/home/home_ambient_background.h"
#include "services/fake_audio_backend.h"
#include "services/preference_store.h"
#include "support/asset_bundle.h"
#include "ui/app_startup.h"
#include "ui/combat/combat_charge_meter.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/components/picture_cache.h"
#include "ui/navigation/navigator.h"
#include "ui/vorn_app.h"

using namespace vorn;

namespace {

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Counts paint events by widget class while a scene rests.
class PaintCensus : public QObject {
public:
    std::map<std::string, int> counts, rested;  // now, and over the last resting stretch
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++counts[o->metaObject()->className()];
        return false;
    }
};
PaintCensus* census = nullptr;

void spin(int turns = 10) {
    for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
}

// The share of one core the event loop took over `seconds` of wall time.
double idleShare(int seconds) {
    spin();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    census->counts.clear();
    const double before = cpuMs();
    loop.exec();
    census->rested = census->counts;
    return (cpuMs() - before) / (seconds * 1000.0) * 100.0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each scene is built anew for every run, then left alone.
using Scene = std::function<double(int seconds)>;

double titleWithPointerInside(int seconds) {
    vorn::bench::RestingTitle scene;
    return idleShare(seconds);
}

double explorationResting(int seconds) {
    vorn::bench::ExplorationStage stage;
    return idleShare(seconds);
}

double combatChoosing(int seconds) {
    vorn::bench::Arena arena;
    vorn::bench::Stage stage(*arena.controller);
    stage.window.show();
    stage.settle();
    return idleShare(seconds);
}

double meterSweeping(int seconds) {
    vorn::bench::Arena arena;
    vorn::bench::Stage stage(*arena.controller);
    stage.window.show();
    stage.settle();
    TurnCombatState& st = stage.screen->state();
    st.selectCommand(CombatCommandOption::skill);
    st.onKey(Qt::Key_Return);
    if (st.phase == CombatUiPhase::pickingTarget) st.onKey(Qt::Key_Return);
    stage.settle();
    if (st.phase != CombatUiPhase::charging || !stage.screen->chargeMeter()) {
        std::fprintf(stderr, "the timing meter did not come up\n");
        return -1;
    }
    return idleShare(seconds);
}

// One run of `scene` by another build of this bench: its median line's figure.
std::optional<double> besideRun(const char* other, int seconds, int scene) {
    const std::string command = std::string("'") + other + "' " + std::to_string(seconds) + " 1 " + std::to_string(scene);
    FILE* out = popen(command.c_str(), "r");
    if (!out) return std::nullopt;
    std::optional<double> share;
    char line[4096];
    while (std::fgets(line, sizeof line, out)) {
        const char* at = std::strstr(line, "% of a core (median");
        if (std::strncmp(line, "idle ", 5) != 0 || !at) continue;
        const char* colon = at;
        while (colon > line && *colon != ':') --colon;
        if (*colon == ':') share = std::atof(colon + 1);
    }
    pclose(out);
    return share;
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int only = argc > 3 ? std::atoi(argv[3]) : 0;
    const char* beside = argc > 5 && std::string(argv[4]) == "--beside" ? argv[5] : nullptr;
    QApplication app(argc, argv);
    // The game sets this at start-up; a scene run alone must draw the same sprites, not their emoji.
    PictureCache::instance().setRoot(toQString(DirectoryAssetBundle::defaultRoot()));
    PaintCensus paints;
    census = &paints;
    app.installEventFilter(&paints);
    const std::pair<const char*, Scene> scenes[] = {
        {"title, pointer inside, 1920x1080", titleWithPointerInside},
        {"exploration, resting", explorationResting},
        {"combat, choosing a command", combatChoosing},
        {"timing meter sweeping", meterSweeping},
    };
    int index = 0;
    for (const auto& [name, scene] : scenes) {
        ++index;
        if (only && index != only) continue;
        std::vector<double> shares, others;
        for (int r = 0; r < runs; ++r) {
            shares.push_back(scene(seconds));
            std::printf("  %s run %d: %.2f %% of a core; paints:", name, r + 1, shares.back());
            for (const auto& [cls, n] : paints.rested) std::printf(" %s %d", cls.c_str(), n);
            std::printf("\n");
            std::fflush(stdout);
            if (beside) {
                if (const auto other = besideRun(beside, seconds, index)) {
                    others.push_back(*other);
                    std::printf("  %s run %d beside: %.2f %% of a core\n", name, r + 1, *other);
                }
            }
        }
        std::printf("idle %s: %.2f %% of a core (median of %d runs of %d s)\n", name, median(shares), runs, seconds);
        if (!others.empty()) {
            std::printf("idle %s beside: %.2f %% of a core (median of %zu runs); this build costs %.2f of it\n", name,
                        median(others), others.size(), median(shares) / median(others));
        }
        std::fflush(stdout);
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
