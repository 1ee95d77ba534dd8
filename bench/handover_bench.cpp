// From a fight becoming pending in a room to the combat page's first painted
// frame, at 1920×1080, without the intro's own time on screen: the work of the
// hand-over itself. Animations run at zero length here.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QElapsedTimer>

#include "domain/game_session.h"
#include "exploration_stage.h"
#include "screens/exploration_screen.h"
#include "screens/turn_combat_screen.h"

using namespace vorn;

namespace {

// One step south of the crows on the tower road, the exploration page on top.
struct Road : bench::ExplorationStage {
    Road()
        : ExplorationStage([](GameController& c) {
              if (GameSession* s = c.session.get()) s->currentRoomId = "village_gate";
          }) {}
    TurnCombatScreen* combatPage() const {
        for (QWidget* r : nav->routes()) {
            if (auto* c = qobject_cast<TurnCombatScreen*>(r)) return c;
        }
        return nullptr;
    }
};

// The figure is manual time: the whole way from the command to the painted combat
// frame less the time the intro stood on screen (its own animation, a frame or two at
// zero length). The counters show the three parts.
void BM_PendingFightToFirstCombatFrame(benchmark::State& state) {
    double command = 0, toIntro = 0, introShown = 0, toFrame = 0;
    int runs = 0;
    for (auto _ : state) {
        auto road = std::make_unique<Road>();
        auto* screen = qobject_cast<ExplorationScreen*>(road->nav->topPage());
        QElapsedTimer clock;
        clock.start();
        road->controller->executeCommand("north");
        const double commandMs = clock.nsecsElapsed() / 1e6;
        double introAt = -1;
        TurnCombatScreen* page = nullptr;
        while (!(page = road->combatPage()) && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (introAt < 0 && screen && screen->encounterIntro()) introAt = clock.nsecsElapsed() / 1e6;
        }
        const double pushedMs = clock.nsecsElapsed() / 1e6;
        if (!page || introAt < 0) {
            state.SkipWithError("no intro or no combat page");
            break;
        }
        page->repaint();
        const double paintedMs = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime((paintedMs - (pushedMs - introAt)) / 1e3);
        command += commandMs;
        toIntro += introAt - commandMs;
        introShown += pushedMs - introAt;
        toFrame += paintedMs - pushedMs;
        ++runs;
        road.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (runs > 0) {
        state.counters["command_ms"] = command / runs;
        state.counters["to_intro_ms"] = toIntro / runs;
        state.counters["intro_shown_ms"] = introShown / runs;
        state.counters["push_to_frame_ms"] = toFrame / runs;
    }
}
BENCHMARK(BM_PendingFightToFirstCombatFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace
