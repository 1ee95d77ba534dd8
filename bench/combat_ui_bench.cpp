// The combat screen's figures: one painted 1080p frame of a four-against-four
// fight in the middle of a round's playback, and resolving a round with the
// playback's preparation (everything but the animation's own waiting).
#include <benchmark/benchmark.h>

#include <memory>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "domain/combat/combat_encounter.h"
#include "screens/turn_combat_screen.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

using namespace vorn;

namespace {

std::vector<CombatActor> party() {
    std::vector<CombatActor> out;
    const char* ids[] = {"player", "bram", "seren", "pip"};
    for (int i = 0; i < 4; ++i)
        out.emplace_back(std::string(ids[i]) + "#0", ids[i], CombatSide::ally, ids[i], 500, 480, 9,
                         CombatActorOptions{.emoji = "🧑", .defense = 3, .speed = 5 + i, .isHero = i == 0,
                                            .commandOrder = i, .skillChargeMax = 2});
    return out;
}
std::vector<CombatActor> foes() {
    std::vector<CombatActor> out;
    const char* ids[] = {"forest_wolf", "cave_bat", "goblin_scout", "giant_spider"};
    for (int i = 0; i < 4; ++i)
        out.emplace_back(std::string(ids[i]) + "#0", ids[i], CombatSide::enemy, ids[i], 500, 500, 5,
                         CombatActorOptions{.emoji = "🐺", .defense = 2, .speed = 4 + i});
    out[0].statuses = {{"poison", 2, 2}};
    return out;
}

struct Arena {
    std::unique_ptr<GameController> controller = std::make_unique<GameController>();
    Arena() {
        TutorialPreferences::instance().load();
        TutorialPreferences::instance().markCombatSeen();
        controller->init();
        reset();
    }
    void reset() {
        auto& s = *controller->session;
        s.encounter = std::make_shared<CombatEncounter>(party(), foes(), HeldItemIds{});
        s.inCombat = true;
    }
};

void BM_CombatFrame4v4MidPlayback(benchmark::State& state) {
    Arena arena;
    QWidget window;
    window.resize(1920, 1080);
    auto* nav = new Navigator(&window);
    nav->setGeometry(0, 0, 1920, 1080);
    nav->push(new QWidget(), PageTransition{});
    auto* screen = new TurnCombatScreen(*arena.controller);
    nav->push(screen, PageTransition{});
    window.show();
    QCoreApplication::processEvents();
    auto& st = screen->state();
    st.animating = true;
    st.phase = CombatUiPhase::animating;
    st.activeActorId.reset();
    st.actingId = "player#0";
    st.flashKeys = {"forest_wolf#0_dmg"};
    st.floaters["forest_wolf#0"] = {{QStringLiteral("fx_1"), QStringLiteral("-36"), CombatFloaterKind::critDamage, true, 4.0}};
    st.critCounts["forest_wolf#0"] = 1;
    st.displayHp = {{"forest_wolf#0", 40}};
    screen->refreshNow();
    QCoreApplication::processEvents();
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        window.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_CombatFrame4v4MidPlayback)->Unit(benchmark::kMillisecond);

void BM_CombatResolveAndPrepareRound(benchmark::State& state) {
    Arena arena;
    QObject owner;
    for (auto _ : state) {
        state.PauseTiming();
        arena.reset();
        auto* combat = new TurnCombatState(*arena.controller, {}, &owner);
        for (int i = 0; i < 4; ++i) combat->selectCommand(CombatCommandOption::defend);
        state.ResumeTiming();
        combat->executeRound();  // resolves, marks deaths and plays the first step's show
        state.PauseTiming();
        delete combat;  // its waits go with it
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CombatResolveAndPrepareRound)->Unit(benchmark::kMicrosecond);

}  // namespace
