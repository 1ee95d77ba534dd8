// The combat screen driven by keys and taps over fights the tests lay out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

#include "combat_fight.h"
#include "qt_app.h"
#include "screens/turn_combat_screen.h"
#include "services/tutorial_preferences.h"
#include "ui/combat/combat_battlefield.h"
#include "ui/combat/combat_charge_meter.h"
#include "ui/combat/combat_command_menu.h"
#include "ui/combat/combat_command_queue.h"
#include "ui/combat/combat_execute_bar.h"
#include "ui/combat/combat_item_picker.h"
#include "ui/combat/combat_turn_order_bar.h"
#include "ui/combat/combat_unit_card.h"
#include "ui/combat/combat_victory_overlay.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/components/game_button.h"
#include "ui/components/landscape_overlay.h"
#include "ui/game_ui_theme.h"
#include "ui/ending/ending_overlay.h"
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
    TurnCombatScreen& open(std::vector<CombatActor> allies, std::vector<CombatActor> enemies, bool onStack = false,
                           QSize size = {1280, 720}, const std::function<void(MemoryAssetBundle&)>& world = {}) {
        // A test may open several fights: the old screens go before their controller.
        screen.reset();
        window.reset();
        spin(2);
        fight = std::make_unique<Fight>(std::move(allies), std::move(enemies), world);
        window = std::make_unique<QWidget>();
        window->resize(size);
        if (onStack) {
            nav = new Navigator(window.get());
            nav->setGeometry(QRect(QPoint(0, 0), size));
            nav->push(new QWidget(), PageTransition{});
            auto* s = new TurnCombatScreen(*fight->controller);
            nav->push(s, PageTransition{});
            stacked = s;
        } else {
            screen = std::make_unique<TurnCombatScreen>(*fight->controller, window.get());
            screen->setGeometry(QRect(QPoint(0, 0), size));
        }
        window->show();
        spin(8);
        return onStack ? *stacked : *screen;
    }
    TurnCombatScreen& s() { return stacked ? *stacked : *screen; }
    TurnCombatState& st() { return s().state(); }
    // On a stack the window's keys go through its navigator; a bare screen is handed them.
    void key(int k, int times = 1) {
        QWidget* to = stacked ? window.get() : static_cast<QWidget*>(&s());
        for (int i = 0; i < times; ++i) QTest::keyClick(to, static_cast<Qt::Key>(k));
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
    ASSERT_TRUE(st().aimingItem());
    EXPECT_EQ(st().highlightedTargetId(), "bram#0") << "the receivers offered are the same";
    key(Qt::Key_Return);
    EXPECT_EQ(fight->held("focus_draught"), 0);
    EXPECT_EQ(st().activeActorId, "bram#0");
}

// A bag of more items than the strip shows at once: the choice never leaves the
// view, so Enter takes an item the player sees. Right walks it to the last item
// and the strip follows; the wheel turns the strip back and the choice goes with it.
TEST_F(CombatScreenTest, TheChosenItemIsAlwaysWholeInTheStrip) {
    constexpr int kItems = 14;
    auto bag = [](MemoryAssetBundle& world) {
        std::string items = world.loadString("assets/data/items.json");
        std::string more;
        for (int i = 1; i <= kItems; ++i) {
            more += R"({"id": "tonic_)" + std::to_string(i) + R"(", "name": "Tonic )" + std::to_string(i) +
                    R"(", "type": "potion", "heal": 5, "usable": true},)";
        }
        items.insert(items.find('[') + 1, more);
        world.put("assets/data/items.json", items);
    };
    open({hero(20, 40)}, {wolf(0, 1000)}, true, {800, 450}, bag);
    for (int i = 1; i <= kItems; ++i) fight->give("tonic_" + std::to_string(i), 1);
    choose(CombatCommandOption::item);
    ASSERT_EQ(st().phase, CombatUiPhase::pickingItem);
    CombatItemPicker* picker = s().itemPicker();
    const auto buttons = picker->buttons();
    ASSERT_EQ(buttons.size(), static_cast<std::size_t>(kItems));
    QWidget* view = picker->findChild<QScrollArea*>()->viewport();
    const auto inView = [&](const QWidget* b) {
        const QRect shown(view->mapTo(window.get(), QPoint(0, 0)), view->size());
        return shown.contains(QRect(b->mapTo(window.get(), QPoint(0, 0)), b->size()));
    };
    ASSERT_FALSE(inView(buttons.back())) << "the window shows the whole bag: no strip to follow";
    const auto chosenInView = [&](const std::string& how) {
        s().refreshNow();
        spin(2);
        ASSERT_GE(st().itemIndex, 0);
        const GameButton* chosen = buttons[static_cast<std::size_t>(st().itemIndex)];
        EXPECT_TRUE(inView(chosen)) << how << ": item " << st().itemIndex + 1 << " is out of view";
        EXPECT_TRUE(chosen->danger()) << how;
        EXPECT_EQ(nav->focusRingTarget(), chosen) << how;
    };
    for (int i = 1; i < kItems; ++i) {
        key(Qt::Key_Right);
        ASSERT_EQ(st().itemIndex, i);
        chosenInView("Right " + std::to_string(i));
    }
    // The wheel turned back towards the first item, a notch at a time: a mouse's
    // vertical wheel, then a touchpad's sideways swipe. (A real turn over an item
    // goes on to the strip's view; one made up here would not, so it is sent there.)
    const int last = st().itemIndex;
    for (const QPoint turn : {QPoint(0, 120), QPoint(0, 120), QPoint(0, 120), QPoint(120, 0), QPoint(120, 0)}) {
        const QPoint at = view->rect().center();
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), turn, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(view, &wheel);
        spin(3);
        chosenInView(turn.y() ? "wheel" : "swipe");
    }
    EXPECT_LT(st().itemIndex, last) << "the wheel did not move the strip off the last item";
    // Enter takes the item in view, for its receiver.
    const std::string seen = st().itemId.value_or("");
    key(Qt::Key_Return);
    ASSERT_TRUE(st().aimingItem());
    EXPECT_EQ(st().itemId, seen);
}

TEST_F(CombatScreenTest, TakingOrdersBackRefundsItemsAndCharges) {
    open({hero(30, 40, 2), companion("bram", "Bram", 1, CompanionRole::rogue, 2, 2)}, {wolf(0, 1000)});
    fight->give("lesser_potion", 1);
    choose(CombatCommandOption::item);
    key(Qt::Key_Return, 2);  // the potion, then the hero as its receiver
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
    // The hero's 8 against no defence, four times in the bright zone, and a d4 of 3;
    // the wolf's d4 of 2 and a plain hit (4 + 1 - 2).
    fight->random->queueDice({3, 2}).queueReals({0.5});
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
    EXPECT_EQ(fight->encounter().actorById("wolf#0")->hp, 1000 - 35);
    EXPECT_EQ(fight->encounter().actorById("player#0")->hp, 40 - 3);
    EXPECT_EQ(st().critCounts["wolf#0"], 1) << "a strike in the bright zone shows as a critical hit";
    EXPECT_EQ(st().hitCounts["player#0"], 1);
    EXPECT_TRUE(fight->random->drained());
}

TEST_F(CombatScreenTest, ARoundPlaysItsStepsInOrderWithFloatersAndDeaths) {
    fight = std::make_unique<Fight>(std::vector<CombatActor>{hero()}, std::vector<CombatActor>{wolf(0, 1), wolf(1, 1000)});
    // The hero's d4 of 4 is a critical hit without a draw: (8 + 2) × 1.5 kills the first
    // wolf; the second answers with a d4 of 2 and no critical hit: 4 + 1 - 2.
    fight->random->queueDice({4, 2}).queueReals({0.9});
    struct Snap {
        std::optional<std::string> acting;
        std::map<std::string, std::vector<CombatFloaterSpec>> floaters;
        std::set<std::string> flash;
        std::map<std::string, double> fade;
        std::map<std::string, int> hp;
        std::size_t steps;
    };
    std::vector<Snap> snaps;
    TurnCombatState* state = nullptr;
    TurnCombatState::Hooks hooks;
    hooks.rebuild = [&] {
        snaps.push_back({state->actingId, state->floaters, state->flashKeys, state->deathFade, state->displayHp,
                         state->roundSteps.size()});
    };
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
    EXPECT_TRUE(fight->random->drained());

    // Who acts, step by step: the blow, the death, the answer.
    std::vector<std::string> acting;
    for (const auto& snap : snaps)
        if (snap.acting && (acting.empty() || acting.back() != *snap.acting)) acting.push_back(*snap.acting);
    EXPECT_EQ(acting, (std::vector<std::string>{"player#0", "wolf#0", "wolf#1"}));

    // The hero's blow: a gold critical floater and a red flash on the wolf, the counters grown.
    auto blow = std::find_if(snaps.begin(), snaps.end(), [](const Snap& s) { return s.floaters.count("wolf#0"); });
    ASSERT_NE(blow, snaps.end());
    EXPECT_EQ(blow->acting, "player#0");
    EXPECT_TRUE(blow->flash.count("wolf#0_dmg"));
    const CombatFloaterSpec crit{QStringLiteral("fx_0"), QStringLiteral("-15"), CombatFloaterKind::critDamage, true, 1.5};
    EXPECT_EQ(blow->floaters.at("wolf#0"), std::vector<CombatFloaterSpec>{crit});
    EXPECT_EQ(blow->hp.at("wolf#0"), 0);
    EXPECT_EQ(blow->steps, 1u);
    EXPECT_EQ(state->hitCounts.at("wolf#0"), 1);
    EXPECT_EQ(state->critCounts.at("wolf#0"), 1);
    EXPECT_EQ(state->attackCounts.at("player#0"), 1);
    // Then its death: shown at full opacity, faded to 0, then gone; the floater went with the step.
    auto death = std::find_if(blow, snaps.end(), [](const Snap& s) { return s.acting == std::optional<std::string>("wolf#0"); });
    ASSERT_NE(death, snaps.end());
    EXPECT_EQ(death->fade.at("wolf#0"), 1.0);
    EXPECT_FALSE(death->floaters.count("wolf#0"));
    auto faded = std::find_if(death, snaps.end(), [](const Snap& s) { return s.fade.count("wolf#0") && s.fade.at("wolf#0") == 0.0; });
    ASSERT_NE(faded, snaps.end());
    auto gone = std::find_if(faded, snaps.end(), [](const Snap& s) { return !s.fade.count("wolf#0"); });
    ASSERT_NE(gone, snaps.end());
    // Only then the second wolf's answer, with the next floater number on the hero.
    auto answer = std::find_if(gone, snaps.end(), [](const Snap& s) { return s.floaters.count("player#0"); });
    ASSERT_NE(answer, snaps.end());
    EXPECT_EQ(answer->acting, "wolf#1");
    const CombatFloaterSpec hit{QStringLiteral("fx_1"), QStringLiteral("-3"), CombatFloaterKind::damage, false, 1.0};
    EXPECT_EQ(answer->floaters.at("player#0"), std::vector<CombatFloaterSpec>{hit});
    EXPECT_EQ(answer->hp.at("player#0"), 37);
    EXPECT_TRUE(answer->flash.count("player#0_dmg"));
    // Back to command input: the round's messages are plain log lines now, in play order.
    EXPECT_EQ(state->phase, CombatUiPhase::pickingCommand);
    EXPECT_TRUE(state->roundSteps.empty());
    EXPECT_TRUE(state->displayHp.empty());
    ASSERT_GE(state->logLines.size(), 4u);
    const auto& m = fight->session().messages();
    const std::vector<std::string> tail(state->logLines.end() - 4, state->logLines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{m.combatCrit("Hero", "Wolf", 15), m.msg("combat_death", {{"name", "Wolf"}}),
                                              m.combatAttack("Wolf", "Hero", 3), m.combatRoundStart(2)}));
}

TEST_F(CombatScreenTest, TheMeleeStartsAndAHaltEndsItAfterTheRunningRound) {
    open({hero(), companion("bram", "Bram", 1, CompanionRole::rogue)}, {wolf(0, 1000)});
    // The melee aims both allies at the one wolf (a real each); one round of three
    // plain blows follows: d4s of 1, no critical hit.
    fight->random->queueReals({0, 0, 0.9, 0.9, 0.9}).queueDice({1, 1, 1});
    fight->give("lesser_potion", 1);
    choose(CombatCommandOption::item);
    key(Qt::Key_Return, 2);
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
    EXPECT_EQ(fight->encounter().round, 2) << "the halt lets no further round run";
    EXPECT_EQ(fight->encounter().actorById("bram#0")->hp, 30 - 3) << "the wolf went for the weakest";
    EXPECT_TRUE(fight->random->drained());
    // The next orders start on the first option, not on the melee last used.
    EXPECT_EQ(st().option, CombatCommandOption::attack);
    key(Qt::Key_Down);
    EXPECT_EQ(st().option, CombatCommandOption::skill);
}

TEST_F(CombatScreenTest, BetweenMeleeRoundsConfirmStartsTheNextRoundEarly) {
    fight = std::make_unique<Fight>(std::vector<CombatActor>{hero()}, std::vector<CombatActor>{wolf(0, 1000)});
    // Two melee rounds, each: the hero aimed at the wolf (a real), then the hero's
    // and the wolf's plain blows (a d4 of 1 and a real each).
    fight->random->queueReals({0, 0.9, 0.9, 0, 0.9, 0.9}).queueDice({1, 1, 1, 1});
    TurnCombatState* state = nullptr;
    bool pressed = false, handled = false;
    int roundBefore = 0, roundAfter = 0;
    TurnCombatState::Hooks hooks;
    hooks.rebuild = [&] {
        // The pause between two melee rounds: the player does not wait for it.
        auto& enc = fight->encounter();
        if (pressed || state->animating || state->phase != CombatUiPhase::readyToExecute || !enc.meleeActive ||
            enc.round < 2)
            return;
        pressed = true;
        roundBefore = enc.round;
        handled = state->onKey(Qt::Key_Return);
        roundAfter = enc.round;
        state->requestStopMelee();  // and this round is the last
    };
    QObject owner;
    state = new TurnCombatState(*fight->controller, hooks, &owner);
    state->selectCommand(CombatCommandOption::melee);
    ASSERT_TRUE(waitUntil([&] { return pressed && !state->animating && !fight->encounter().meleeActive; }, 5000));
    EXPECT_TRUE(handled);
    EXPECT_EQ(roundBefore, 2);
    EXPECT_EQ(roundAfter, 3) << "the next round was resolved at the key, not after the pause";
    spin(5);
    const auto& m = fight->session().messages();
    const auto& log = state->logLines;
    EXPECT_EQ(std::count(log.begin(), log.end(), m.meleeRoundContinue(2)), 1) << "one pause, between the two rounds";
    EXPECT_EQ(log.back(), m.meleeCancelled());
    EXPECT_EQ(state->phase, CombatUiPhase::pickingCommand);
    EXPECT_EQ(fight->encounter().round, 3) << "the pause's own start found the round running and did nothing";
    EXPECT_TRUE(fight->random->drained());
}

TEST_F(CombatScreenTest, AWonFightShowsTheSpoilsAndContinueClosesTheScreen) {
    open({hero()}, {wolf(0, 1)}, true);
    fight->random->queueDice({1}).queueReals({0.9});  // 8 + 0 fells the wolf
    choose(CombatCommandOption::attack);
    key(Qt::Key_Return);
    key(Qt::Key_Return);  // execute
    ASSERT_TRUE(waitUntil([&] { return window->findChild<CombatVictoryOverlay*>() != nullptr; }, 5000));
    EXPECT_TRUE(st().ended);
    EXPECT_TRUE(waitUntil([&] { return s().showsEndedPage(); }));
    EXPECT_FALSE(s().keysEnabled());
    // Under the spoils the fight's last frame stays, not a blank page with its closing word.
    EXPECT_TRUE(s().battlefield()->isVisible());
    auto* overlay = window->findChild<CombatVictoryOverlay*>();
    QTest::mouseClick(overlay, Qt::LeftButton);
    QTest::mouseClick(overlay, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !stacked; }, 5000));
    EXPECT_EQ(nav->routeCount(), 1);
    EXPECT_FALSE(fight->session().inCombat);
}

TEST_F(CombatScreenTest, DefeatAndFlightEndOnTheRightPage) {
    enum class Page { gameOver, exploration, combat };
    struct Case {
        const char* name;
        int heroHp;
        CombatCommandOption order;
        std::initializer_list<double> reals;
        std::initializer_list<int> dice;
        Page page;
    };
    const Case cases[] = {
        // The wolf's d4 of 4 is a critical hit on the defending hero: (6 - 2) / 2 × 1.5.
        {"defeat", 1, CombatCommandOption::defend, {}, {4}, Page::gameOver},
        {"flight", 40, CombatCommandOption::flee, {0.2}, {}, Page::exploration},
        // A failed flight: the wolf still bites (4 + 0 - 2) and the fight goes on.
        {"failed flight", 40, CombatCommandOption::flee, {0.7, 0.9}, {1}, Page::combat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open({hero(c.heroHp, 40)}, {wolf(0, 1000)}, true);
        fight->random->queueReals(c.reals).queueDice(c.dice);
        choose(c.order);
        ASSERT_EQ(st().phase, CombatUiPhase::readyToExecute);
        key(Qt::Key_Return);
        switch (c.page) {
            case Page::gameOver: {
                ASSERT_TRUE(waitUntil([&] { return window->findChild<EndingOverlay*>() != nullptr; }, 5000));
                EXPECT_EQ(window->findChild<EndingOverlay*>()->kind(), EndingKind::gameOver);
                ASSERT_TRUE(stacked) << "the fight's page waits under the ending";
                EXPECT_TRUE(waitUntil([&] { return s().showsEndedPage(); }));
                EXPECT_EQ(fight->controller->pendingEnding, EndingKind::none) << "the ending flow took it";
                break;
            }
            case Page::exploration:
                ASSERT_TRUE(waitUntil([&] { return !stacked; }, 5000));
                EXPECT_EQ(nav->routeCount(), 1);
                EXPECT_FALSE(fight->session().inCombat);
                EXPECT_EQ(window->findChild<EndingOverlay*>(), nullptr);
                break;
            case Page::combat:
                ASSERT_TRUE(settled());
                spin(5);
                EXPECT_TRUE(stacked);
                EXPECT_FALSE(st().ended);
                EXPECT_EQ(st().phase, CombatUiPhase::pickingCommand);
                EXPECT_EQ(fight->encounter().actorById("player#0")->hp, 38);
                EXPECT_EQ(nav->topPage(), stacked.data());
                break;
        }
        EXPECT_EQ(window->findChild<CombatVictoryOverlay*>(), nullptr) << "no spoils without a victory";
        EXPECT_TRUE(fight->random->drained());
    }
}

TEST_F(CombatScreenTest, KeysByPhase) {
    open({hero(), companion("bram", "Bram", 1, CompanionRole::rogue)}, {wolf(0, 1000), wolf(1, 1000)});
    // Keys outside the six groups are never taken, in any phase.
    EXPECT_FALSE(st().onKey(Qt::Key_X));
    EXPECT_FALSE(st().onKey(Qt::Key_Tab));
    // W and S walk the menu like the arrows; A and D the targets.
    key(Qt::Key_S);
    EXPECT_EQ(st().option, CombatCommandOption::skill);
    key(Qt::Key_W, 2);
    EXPECT_EQ(st().option, CombatCommandOption::flee);
    key(Qt::Key_S);
    key(Qt::Key_Space);
    ASSERT_EQ(st().phase, CombatUiPhase::pickingTarget);
    key(Qt::Key_D);
    EXPECT_EQ(st().highlightedTargetId(), "wolf#1");
    key(Qt::Key_A, 2);
    EXPECT_EQ(st().highlightedTargetId(), "wolf#0") << "held at the start of the pool";
    EXPECT_FALSE(st().onKey(Qt::Key_Up)) << "no menu walk while a target is chosen";
    key(Qt::Key_Backspace);
    EXPECT_EQ(st().phase, CombatUiPhase::pickingCommand);
    // The meter: Back takes the hero back to the menu with the skill still charged.
    choose(CombatCommandOption::skill);
    key(Qt::Key_Return);
    ASSERT_EQ(st().phase, CombatUiPhase::charging);
    EXPECT_FALSE(st().onKey(Qt::Key_Left));
    key(Qt::Key_Escape);
    EXPECT_EQ(st().phase, CombatUiPhase::pickingCommand);
    EXPECT_EQ(st().option, CombatCommandOption::skill);
    EXPECT_EQ(st().activeActorId, "player#0");
    EXPECT_EQ(fight->encounter().actorById("player#0")->skillCharges, 2);
    // Ready: only Confirm and Back count.
    choose(CombatCommandOption::defend);
    choose(CombatCommandOption::defend);
    ASSERT_EQ(st().phase, CombatUiPhase::readyToExecute);
    EXPECT_FALSE(st().onKey(Qt::Key_Down));
    EXPECT_FALSE(st().onKey(Qt::Key_Right));
    // While a round that is not a melee plays, no key is taken, Back included. Both
    // wolves bite Bram before his own defence: 4 + 0 - 1 each.
    fight->random->queueDice({1, 1}).queueReals({0.9, 0.9});
    ASSERT_TRUE(st().onKey(Qt::Key_Enter));
    ASSERT_TRUE(st().animating);
    s().refreshNow();
    EXPECT_FALSE(s().keysEnabled());
    EXPECT_FALSE(st().onKey(Qt::Key_Escape));
    EXPECT_FALSE(st().onKey(Qt::Key_Return));
    ASSERT_TRUE(settled());
    spin(3);
    EXPECT_TRUE(s().keysEnabled());
    // The guide takes every key while it shows.
    st().tutorialActive = true;
    EXPECT_FALSE(st().onKey(Qt::Key_Down));
    EXPECT_FALSE(st().onKey(Qt::Key_Return));
    st().tutorialActive = false;
    EXPECT_EQ(fight->encounter().actorById("bram#0")->hp, 30 - 6);
    EXPECT_TRUE(fight->random->drained());
}

TEST_F(CombatScreenTest, TheBackKeyOpensThePauseMenuWhereverTheFightRefusesIt) {
    open({hero(), companion("bram", "Bram", 1, CompanionRole::rogue)}, {wolf(0, 1000)}, true);
    auto pauseShown = [&] { return nav->routeCount() == 3 && st().pauseOpen; };
    auto closeMenu = [&] {
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !st().pauseOpen && nav->routeCount() == 2; }));
    };
    // Choosing a command: back is refused by the fight, so the menu opens, once.
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil(pauseShown));
    key(Qt::Key_Escape);
    spin();
    EXPECT_EQ(nav->routeCount(), 2) << "Escape on the menu closes it and opens nothing";
    key(Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil(pauseShown));
    s().showPauseMenu();
    EXPECT_EQ(nav->routeCount(), 3) << "one pause menu at a time";
    // The open menu takes the keys: the fight's cursor stays where it was.
    key(Qt::Key_Down);
    EXPECT_EQ(nav->focusRingTarget(), findNamed<GameButton>(nav->topRoute(), "pause-settings"));
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_EQ(st().option, CombatCommandOption::attack);
    EXPECT_EQ(st().phase, CombatUiPhase::pickingCommand);
    ASSERT_TRUE(waitUntil([&] { return !st().pauseOpen && nav->routeCount() == 2; }))
        << "Enter on the menu's first button resumes";
    // Where the fight takes back, back takes back and opens no menu.
    key(Qt::Key_Return);
    ASSERT_EQ(st().phase, CombatUiPhase::pickingTarget);
    key(Qt::Key_Escape);
    EXPECT_EQ(st().phase, CombatUiPhase::pickingCommand);
    EXPECT_EQ(nav->routeCount(), 2);
    choose(CombatCommandOption::defend);
    choose(CombatCommandOption::defend);
    ASSERT_EQ(st().phase, CombatUiPhase::readyToExecute);
    // While a round plays, back is refused again: the menu opens over the playing round.
    // (No turn of the event loop between the keys: the round's steps wait for one.)
    fight->random->queueDice({1}).queueReals({0.9});
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(st().animating);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil(pauseShown));
    closeMenu();
    ASSERT_TRUE(settled());
}

// The chosen command wears its frame in the label's ink, also once the target
// choice it led to is left again, by Escape or by Cancel.
TEST_F(CombatScreenTest, TheChosenCommandStaysFramedAfterBackingOut) {
    open({hero()}, {wolf(0, 1000)});
    auto framed = [&](CombatCommandOption o) {
        s().refreshNow();
        spin(2);
        CombatCommandMenu* menu = s().commandMenu();
        if (!menu->isVisible()) return false;
        const QImage shot = menu->grab().toImage();
        const QRect b = menu->button(o)->geometry();
        const QColor ink = CombatCommandMenu::selectionColor(GameUiTheme::of(menu));
        // The middle of the frame's left and top sides, a little outside the button.
        const double dpr = shot.devicePixelRatio();
        for (QPoint at : {QPoint(b.left() - 3, b.center().y()), QPoint(b.center().x(), b.top() - 3)}) {
            const QColor c = shot.pixelColor(QPointF(at * dpr).toPoint());
            if (std::abs(c.red() - ink.red()) > 24 || std::abs(c.green() - ink.green()) > 24 ||
                std::abs(c.blue() - ink.blue()) > 24)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(framed(CombatCommandOption::attack));
    EXPECT_FALSE(framed(CombatCommandOption::skill));
    key(Qt::Key_Down);
    EXPECT_TRUE(framed(CombatCommandOption::skill));
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    ASSERT_EQ(st().phase, CombatUiPhase::pickingTarget);
    key(Qt::Key_Escape);
    EXPECT_TRUE(framed(CombatCommandOption::attack)) << "after Escape";
    key(Qt::Key_Return);
    s().readyCancelButton()->click();
    spin(3);
    ASSERT_EQ(st().phase, CombatUiPhase::pickingCommand);
    EXPECT_TRUE(framed(CombatCommandOption::attack)) << "after Cancel";
}

TEST_F(CombatScreenTest, TheMenuButtonOpensThePauseMenu) {
    open({hero()}, {wolf(0, 1000)}, true);
    QTest::mouseClick(s().menuButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->routeCount() == 3; }));
    EXPECT_TRUE(st().pauseOpen);
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return !st().pauseOpen; }));
}

}  // namespace
