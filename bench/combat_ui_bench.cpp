// The combat screen's figures: one painted 1080p frame of a four-against-four
// fight in the middle of a round's playback, and resolving a round with the
// playback's preparation (everything but the animation's own waiting).
#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "combat_stage.h"
#include "domain/combat/combat_encounter.h"
#include "fixtures/combat_playback_scene.h"
#include "screens/turn_combat_screen.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

using namespace vorn;
using vorn::bench::Arena;
using vorn::bench::Stage;

namespace {

// The whole window painted a fifth of a second into the step. At a standing
// clock the floaters and the critical spark are drawn part-way, as a player sees
// them, and every kept picture and glyph is found again; `moving` steps the clock
// a 16 ms frame each time through the step's first 600 ms instead, so the
// floaters grow and fade and the sprites turn their frames as in playback.
void paintCombatFrames(benchmark::State& state, bool moving) {
    qint64 now = 1'000'000;
    ui::setClockForTests([&now] { return now; });
    ui::setAnimationScale(1);
    Arena arena;
    Stage stage(*arena.controller);
    stage.window.show();
    stage.settle();
    auto& st = stage.screen->state();
    vorn::testing::catchMidStep(st, {.damage = 136, .wolfHpShown = 40, .healerHpShown = 200, .missedId = "cave_bat#0"});
    for (int i = 0; i < 12; ++i) st.logLines.push_back("The wolf snaps at the party, and the party answers in kind.");
    CombatActionStep step;
    step.kind = CombatActionKind::attack;
    step.message = "The hero strikes the wolf for 136!";
    st.roundSteps = {step, step};
    stage.screen->refreshNow();
    stage.settle();
    const qint64 stepStart = now;
    now += 200;
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (moving) now = now + 16 > stepStart + 600 ? stepStart : now + 16;
        QPainter p(&frame);
        stage.window.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    ui::setAnimationScale(0);
    ui::setClockForTests({});
}

void BM_CombatFrame4v4MidPlayback(benchmark::State& state) { paintCombatFrames(state, false); }
BENCHMARK(BM_CombatFrame4v4MidPlayback)->Unit(benchmark::kMillisecond);

void BM_CombatFrame4v4PlaybackFrames(benchmark::State& state) { paintCombatFrames(state, true); }
BENCHMARK(BM_CombatFrame4v4PlaybackFrames)->Unit(benchmark::kMillisecond);

// Every ally attacks the first enemy; nobody falls, so every round is a full one.
void orderAttacks(TurnCombatState& st) {
    for (int i = 0; i < 4 && st.phase == CombatUiPhase::pickingCommand; ++i) {
        st.selectCommand(CombatCommandOption::attack);
        st.onKey(Qt::Key_Return);
    }
}

// Rounds of every ally attacking, each from the same start. The playback runs
// out on a zero clock; `timePlayback` says whether its steps count.
void timeRounds(benchmark::State& state, bool timePlayback) {
    Arena arena;
    Stage stage(*arena.controller);
    stage.showThenHide();
    auto& st = stage.screen->state();
    for (auto _ : state) {
        state.PauseTiming();
        arena.reset();
        stage.settle();
        orderAttacks(st);
        state.ResumeTiming();
        st.executeRound();
        if (!timePlayback) {
            stage.screen->refreshNow();
            state.PauseTiming();
        }
        QElapsedTimer t;
        t.start();
        while (st.animating && t.elapsed() < 2000) QCoreApplication::processEvents();
        if (!timePlayback) state.ResumeTiming();
    }
}

// What the player waits for between Enter and the first step on screen: the round
// resolved, the dying marked, the first step's show, and the screen's rebuild.
void BM_CombatResolveAndPrepareRound(benchmark::State& state) { timeRounds(state, false); }
BENCHMARK(BM_CombatResolveAndPrepareRound)->Unit(benchmark::kMicrosecond);

// A whole round's work on a zero clock: every step's effects and every rebuild of
// the screen, with the waits taking no time.
void BM_CombatWholeRoundWithoutWaits(benchmark::State& state) { timeRounds(state, true); }
BENCHMARK(BM_CombatWholeRoundWithoutWaits)->Unit(benchmark::kMicrosecond);

}  // namespace

