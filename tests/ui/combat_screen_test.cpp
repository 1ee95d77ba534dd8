// The combat screen driven by keys and taps over fights the tests lay out.
#include <gtest/gtest.h>

#include <QTest>

#include "combat_fight.h"
#include "qt_app.h"
#include "screens/turn_combat_screen.h"
#include "services/tutorial_preferences.h"
#include "ui/combat/combat_battlefield.h"
#include "ui/combat/combat_charge_meter.h"
#include "ui/combat/combat_command_menu.h"
#include "ui/combat/combat_command_queue.h"
#include "ui/combat/combat_execute_bar.h"
#include "ui/combat/combat_turn_order_bar.h"
#include "ui/combat/combat_unit_card.h"
#include "ui/combat/combat_victory_overlay.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/components/game_button.h"
#include "ui/components/landscape_overlay.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

class CombatScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& prefs = TutorialPreferences::instance();
        prefs.load();
        prefs.markCombatSeen();
    }
    void TearDown() override {
        screen.reset();
        window.reset();
        fight.reset();
        ui::setClockForTests({});
    }

    // The screen alone in a window, or on a navigator above a bottom page.
    TurnCombatScreen& open(std::vector<CombatActor> allies, std::vector<CombatActor> enemies, bool onStack = false) {
        fight = std::make_unique<Fight>(std::move(allies), std::move(enemies));
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        if (onStack) {
            nav = new Navigator(window.get());
            nav->setGeometry(0, 0, 1280, 720);
            nav->push(new QWidget(), PageTransition{});
            auto* s = new TurnCombatScreen(*fight->controller);
            nav->push(s, PageTransition{});
            stacked = s;
        } else {
            screen = std::make_unique<TurnCombatScreen>(*fight->controller, window.get());
            screen->setGeometry(0, 0, 1280, 720);
        }
        window->show();
        spin(8);
        return onStack ? *stacked : *screen;
    }
    TurnCombatScreen& s() { return stacked ? *stacked : *screen; }
    TurnCombatState& st() { return s().state(); }
    void key(int k, int times = 1) {
        for (int i = 0; i < times; ++i) QTest::keyClick(window.get(), static_cast<Qt::Key>(k));
        spin(3);
    }
    void choose(CombatCommandOption o) {
        // From attack, Down walks the options in order.
        const int steps = (static_cast<int>(o) - static_cast<int>(st().option) + 6) % 6;
        key(Qt::Key_Down, steps);
        key(Qt::Key_Return);
    }
    bool lineLogged(const std::string& line) {
        const auto& l = st().logLines;
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    bool settled() {
        return waitUntil([&] { return !st().animating || st().ended; }, 5000);
    }

    std::unique_ptr<Fight> fight;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TurnCombatScreen> screen;
    Navigator* nav = nullptr;
    QPointer<TurnCombatScreen> stacked;
};

TEST_F(CombatScreenTest, AlliesAreAskedInCommandOrderAndTheQueueListsThemSo) {
    open({hero(), companion("cass", "Cass", 2, CompanionRole::warrior), companion("bram", "Bram", 1, CompanionRole::rogue)},
         {wolf(0, 1000)});
    std::vector<std::string> asked;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(st().activeActorId);
        asked.push_back(*st().activeActorId);
        choose(CombatCommandOption::defend);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"player#0", "bram#0", "cass#0"}));
    EXPECT_EQ(st().phase, CombatUiPhase::readyToExecute);
    EXPECT_FALSE(st().activeActorId);
    const auto rows = CombatCommandQueue::rowsFor(fight->encounter(), std::nullopt);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].id, "bram#0");
    EXPECT_EQ(rows[1].text.toStdString(), "Bram: Defend");
    // Every ally has an order: the strip shows the engine's own preview.
    s().refreshNow();
    const auto preview = fight->controller->previewCombatTurnOrder();
    const auto& shown = s().turnOrderBar()->entries();
    ASSERT_EQ(shown.size(), preview.size());
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].actorId, preview[i].actorId);
    EXPECT_TRUE(s().turnOrderBar()->isVisible());
    EXPECT_TRUE(s().readyCancelButton()->isVisible());
    EXPECT_FALSE(s().commandMenu()->isVisible());
}

TEST_F(CombatScreenTest, TargetsComeFromTheSideTheOrderAims) {
    open({hero(), companion("seren", "Seren", 1, CompanionRole::healer)}, {wolf(0, 1000), wolf(1, 1000)});
    choose(CombatCommandOption::attack);
    EXPECT_EQ(st().phase, CombatUiPhase::pickingTarget);
    EXPECT_FALSE(st().selectsAllyTargets());
    s().refreshNow();
    EXPECT_TRUE(s().battlefield()->cardFor("wolf#1")->data().targetable);
    EXPECT_FALSE(s().battlefield()->cardFor("player#0")->data().targetable);
    EXPECT_EQ(st().highlightedTargetId(), "wolf#0");
    key(Qt::Key_Right);
    EXPECT_EQ(st().highlightedTargetId(), "wolf#1");
    key(Qt::Key_Right);  // held at the end of the pool
    EXPECT_EQ(st().targetIndex, 1);
    // A tap on the card picks the unit.
    s().refreshNow();
    QTest::mouseClick(s().battlefield()->cardFor("wolf#0"), Qt::LeftButton);
    spin(3);
    ASSERT_TRUE(fight->encounter().allyCommands.find("player#0"));
    EXPECT_EQ(fight->encounter().allyCommands.find("player#0")->targetId, "wolf#0");
    // The healer's skill aims at the party.
    EXPECT_EQ(st().activeActorId, "seren#0");
    choose(CombatCommandOption::skill);
    EXPECT_TRUE(st().selectsAllyTargets());
    s().refreshNow();
    EXPECT_TRUE(s().battlefield()->cardFor("player#0")->data().targetable);
    EXPECT_FALSE(s().battlefield()->cardFor("wolf#0")->data().targetable);
    // A tap on an enemy is not a target of this skill.
    QTest::mouseClick(s().battlefield()->cardFor("wolf#0"), Qt::LeftButton);
    spin(3);
    EXPECT_FALSE(fight->encounter().allyCommands.find("seren#0"));
    key(Qt::Key_Return);
    EXPECT_EQ(fight->encounter().allyCommands.find("seren#0")->targetId, "player#0");
}

TEST_F(CombatScreenTest, SkillRestoringItemsOnlyReachAlliesBelowTheirMaximum) {
    open({hero(40, 40, 2), companion("bram", "Bram", 1, CompanionRole::rogue, 1, 2)}, {wolf(0, 1000)});
    fight->give("lesser_potion", 1);
    fight->give("focus_draught", 1);
    choose(CombatCommandOption::item);
    ASSERT_EQ(st().phase, CombatUiPhase::pickingItem);
    EXPECT_EQ(st().itemId, "lesser_potion") << "the first usable item is chosen";
    key(Qt::Key_Right);
    ASSERT_EQ(st().itemId, "focus_draught");
    const auto pool = st().currentPool();
    ASSERT_EQ(pool.size(), 1u) << "the keys only offer the ally below its maximum";
    EXPECT_EQ(pool[0]->instanceId, "bram#0");
    // A tap on the full hero is refused with a line, and nothing is used.
    s().refreshNow();
    QTest::mouseClick(s().battlefield()->cardFor("player#0"), Qt::LeftButton);
    spin(3);
    EXPECT_EQ(st().phase, CombatUiPhase::pickingItem);
    EXPECT_EQ(fight->held("focus_draught"), 1);
    EXPECT_EQ(st().logLines.back(), fight->session().messages().useSkillRestoreFull("Focus Draught"));
    // With no ally below its maximum the keys find an empty pool and do nothing.
    fight->encounter().actorById("bram#0")->skillCharges = 2;
    EXPECT_TRUE(st().currentPool().empty());
    EXPECT_FALSE(st().onKey(Qt::Key_Return));
    fight->encounter().actorById("bram#0")->skillCharges = 1;
    key(Qt::Key_Return);
    EXPECT_EQ(fight->held("focus_draught"), 0);
    EXPECT_EQ(st().activeActorId, "bram#0");
}

TEST_F(CombatScreenTest, TakingOrdersBackRefundsItemsAndCharges) {
    open({hero(30, 40, 2), companion("bram", "Bram", 1, CompanionRole::rogue, 2, 2)}, {wolf(0, 1000)});
    fight->give("lesser_potion", 1);
    choose(CombatCommandOption::item);
    key(Qt::Key_Return);  // the hero drinks it
    EXPECT_EQ(fight->held("lesser_potion"), 0) << "taken when the order is accepted";
    choose(CombatCommandOption::skill);
    key(Qt::Key_Return);
    EXPECT_EQ(fight->encounter().actorById("bram#0")->skillCharges, 1);
    ASSERT_EQ(st().phase, CombatUiPhase::readyToExecute);
    key(Qt::Key_Escape);
    EXPECT_EQ(fight->held("lesser_potion"), 1);
    EXPECT_EQ(fight->encounter().actorById("bram#0")->skillCharges, 2);
    EXPECT_EQ(st().phase, CombatUiPhase::pickingCommand);
    EXPECT_EQ(st().activeActorId, "player#0");
    EXPECT_TRUE(fight->encounter().allyCommands.empty());
    // Back from a half-given order keeps the ally; in the menu Back is not handled.
    choose(CombatCommandOption::item);
    key(Qt::Key_Escape);
    EXPECT_EQ(st().phase, CombatUiPhase::pickingCommand);
    EXPECT_FALSE(st().onKey(Qt::Key_Escape));
    key(Qt::Key_Up, 2);
    EXPECT_EQ(st().option, CombatCommandOption::attack);
    key(Qt::Key_Up);
    EXPECT_EQ(st().option, CombatCommandOption::flee) << "Up from attack wraps to flee";
}

TEST_F(CombatScreenTest, TheHeroStrikeOnTheMeterRunsTheRoundAtItsPower) {
    qint64 now = 1000;
    ui::setClockForTests([&] { return now; });
    open({hero()}, {wolf(0, 1000)});
    choose(CombatCommandOption::skill);
    key(Qt::Key_Return);
    ASSERT_EQ(st().phase, CombatUiPhase::charging);
    s().refreshNow();
    ASSERT_TRUE(s().chargeMeter());
    const int d = s().chargeMeter()->sweepDurationMs();
    EXPECT_EQ(d, st().sweepDurationMs());
    now += static_cast<qint64>(0.92 * d);
    ASSERT_TRUE(st().onKey(Qt::Key_Return));
    const CombatCommand* order = fight->encounter().allyCommands.find("player#0");
    ASSERT_TRUE(order);
    EXPECT_NEAR(order->chargePower.value_or(-1), 0.92, 1e-9);
    EXPECT_EQ(fight->encounter().actorById("player#0")->skillCharges, 1) << "spent at the strike";
    // The strike is the hero's last order: the round runs without the execute bar.
    ASSERT_TRUE(waitUntil([&] { return fight->encounter().round == 2 && !st().animating; }, 5000));
    EXPECT_EQ(st().phase, CombatUiPhase::pickingCommand);
    EXPECT_FALSE(s().chargeMeter());
}

TEST_F(CombatScreenTest, ARoundPlaysItsStepsInOrderWithFloatersAndDeaths) {
    fight = std::make_unique<Fight>(std::vector<CombatActor>{hero()}, std::vector<CombatActor>{wolf(0, 1), wolf(1, 1000)});
    struct Snap {
        std::optional<std::string> acting;
        std::map<std::string, std::vector<CombatFloaterSpec>> floaters;
        std::set<std::string> flash;
        std::map<std::string, double> fade;
        std::map<std::string, int> hp;
    };
    std::vector<Snap> snaps;
    TurnCombatState* state = nullptr;
    TurnCombatState::Hooks hooks;
    hooks.rebuild = [&] { snaps.push_back({state->actingId, state->floaters, state->flashKeys, state->deathFade, state->displayHp}); };
    QObject owner;
    state = new TurnCombatState(*fight->controller, hooks, &owner);
    state->selectCommand(CombatCommandOption::attack);
    state->confirmTarget(*fight->encounter().actorById("wolf#0"));
    ASSERT_EQ(state->phase, CombatUiPhase::readyToExecute);
    snaps.clear();
    state->executeRound();
    EXPECT_TRUE(state->deathFade.count("wolf#0")) << "the dying wolf stays until its own death step";
    EXPECT_EQ(state->displayHp.at("wolf#0"), 1) << "playback starts from the hit points before the round";
    ASSERT_TRUE(waitUntil([&] { return !state->animating; }, 5000));
    // The hero's blow: a floater and a red flash on the wolf, the counters grown.
    auto blow = std::find_if(snaps.begin(), snaps.end(), [](const Snap& s) { return s.floaters.count("wolf#0"); });
    ASSERT_NE(blow, snaps.end());
    EXPECT_EQ(blow->acting, "player#0");
    EXPECT_TRUE(blow->flash.count("wolf#0_dmg"));
    EXPECT_EQ(blow->floaters.at("wolf#0")[0].id, "fx_0");
    EXPECT_EQ(blow->hp.at("wolf#0"), 0);
    EXPECT_EQ(state->hitCounts.at("wolf#0"), 1);
    EXPECT_EQ(state->attackCounts.at("player#0"), 1);
    // Then its death: shown at full opacity, faded to 0, then gone.
    auto death = std::find_if(blow, snaps.end(), [](const Snap& s) { return s.acting == std::optional<std::string>("wolf#0"); });
    ASSERT_NE(death, snaps.end());
    EXPECT_EQ(death->fade.at("wolf#0"), 1.0);
    auto faded = std::find_if(death, snaps.end(), [](const Snap& s) { return s.fade.count("wolf#0") && s.fade.at("wolf#0") == 0.0; });
    ASSERT_NE(faded, snaps.end());
    auto gone = std::find_if(faded, snaps.end(), [](const Snap& s) { return !s.fade.count("wolf#0"); });
    EXPECT_NE(gone, snaps.end());
    // Back to command input: the round's messages are plain log lines now.
    EXPECT_EQ(state->phase, CombatUiPhase::pickingCommand);
    EXPECT_TRUE(state->roundSteps.empty());
    EXPECT_TRUE(state->displayHp.empty());
    EXPECT_EQ(state->logLines.back(), fight->session().messages().combatRoundStart(fight->encounter().round));
}

TEST_F(CombatScreenTest, TheMeleeStartsAndAHaltEndsItAfterTheRunningRound) {
    open({hero(), companion("bram", "Bram", 1, CompanionRole::rogue)}, {wolf(0, 1000)});
    fight->give("lesser_potion", 1);
    choose(CombatCommandOption::item);
    key(Qt::Key_Return);
    EXPECT_EQ(fight->held("lesser_potion"), 0);
    key(Qt::Key_Down, 4);
    st().onKey(Qt::Key_Return);  // Bram starts the melee
    const auto& m = fight->session().messages();
    EXPECT_TRUE(lineLogged(m.meleeStarted()));
    EXPECT_EQ(fight->held("lesser_potion"), 1) << "the melee gives back what was queued";
    ASSERT_TRUE(st().animating);
    s().refreshNow();
    EXPECT_TRUE(s().keysEnabled()) << "during a melee round Back still asks for a halt";
    EXPECT_TRUE(s().commandMenu()->state().optionEnabled(CombatCommandOption::melee));
    EXPECT_FALSE(st().onKey(Qt::Key_Return));
    ASSERT_TRUE(st().onKey(Qt::Key_Escape));
    EXPECT_TRUE(lineLogged(m.meleeCancelPending()));
    EXPECT_FALSE(lineLogged(m.meleeCancelled())) << "the round plays to its end first";
    ASSERT_TRUE(waitUntil([&] { return lineLogged(m.meleeCancelled()); }, 5000));
    EXPECT_FALSE(fight->encounter().meleeActive);
    EXPECT_EQ(st().phase, CombatUiPhase::pickingCommand);
    EXPECT_EQ(st().activeActorId, "player#0");
}

TEST_F(CombatScreenTest, AWonFightShowsTheSpoilsAndContinueClosesTheScreen) {
    open({hero()}, {wolf(0, 1)}, true);
    choose(CombatCommandOption::attack);
    key(Qt::Key_Return);
    key(Qt::Key_Return);  // execute
    ASSERT_TRUE(waitUntil([&] { return window->findChild<CombatVictoryOverlay*>() != nullptr; }, 5000));
    EXPECT_TRUE(st().ended);
    EXPECT_TRUE(waitUntil([&] { return s().showsEndedPage(); }));
    EXPECT_FALSE(s().keysEnabled());
    auto* overlay = window->findChild<CombatVictoryOverlay*>();
    QTest::mouseClick(overlay, Qt::LeftButton);
    QTest::mouseClick(overlay, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !stacked; }, 5000));
    EXPECT_EQ(nav->routeCount(), 1);
    EXPECT_FALSE(fight->session().inCombat);
}

TEST_F(CombatScreenTest, DefeatAndFlightEndOnTheRightPage) {
    // A defeat hands over to the game-over page, with no spoils.
    open({hero(1, 40)}, {wolf(0, 1000)}, true);
    choose(CombatCommandOption::defend);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return st().ended && nav->topPage() != stacked.data(); }, 5000));
    EXPECT_EQ(window->findChild<CombatVictoryOverlay*>(), nullptr);
    EXPECT_EQ(fight->controller->pendingEnding, EndingKind::none) << "the ending flow took it";
    EXPECT_TRUE(stacked);
}

TEST_F(CombatScreenTest, KeysStillWorkUnderThePauseMenuAndTheMenuButtonOpensIt) {
    open({hero()}, {wolf(0, 1000)}, true);
    QTest::mouseClick(s().menuButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->routeCount() == 3; }));
    EXPECT_TRUE(st().pauseOpen);
    key(Qt::Key_Down);
    EXPECT_EQ(st().option, CombatCommandOption::skill) << "an open overlay does not switch the combat keys off";
    s().showPauseMenu();
    EXPECT_EQ(nav->routeCount(), 3) << "one pause menu at a time";
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return !st().pauseOpen; }));
}

}  // namespace
