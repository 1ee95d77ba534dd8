// A fight walked into and played by the keys alone in the real window: what
// the ring marks while a round plays and once the orders are asked again.
#include <gtest/gtest.h>

#include "../content/world_route.h"
#include "e2e_window.h"
#include "services/tutorial_preferences.h"
#include "ui/combat/combat_command_menu.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/components/game_button.h"
#include "ui/tutorial/ui_tutorial_overlay.h"

using namespace vorn;
using namespace vorn::testing;
using vorn::content::HeroFavouredRandom;
using vorn::content::SteadyRandomSource;

namespace {

void rest(GameWindow& w) {
    spin(3);
    (void)waitUntil([&] { return !w.nav().animating(); }, 5000);
    spin(2);
}

void press(GameWindow& w, Qt::Key k) {
    w.key(k);
    rest(w);
}

std::string nameOf(const QWidget* w) { return w ? w->objectName().toStdString() : "nothing"; }

}  // namespace

// While a round plays nothing takes Enter, so nothing wears the ring: not the
// greyed command that was chosen, by the focus ring or by the menu's own frame.
// Once the orders are asked again both are back on the first command.
TEST(FightKeys, NoRingWhileARoundPlaysAndBackOnTheCommandAfter) {
    GameWindow w("ja", {std::make_shared<SteadyRandomSource>(),
                        std::make_shared<SwitchableCombatRandom>(std::make_shared<HeroFavouredRandom>())});
    TutorialPreferences::instance().markCombatSeen();
    ASSERT_TRUE(waitUntil([&] { return w.title() && !w.controller()->isLoading; }, 20000));
    press(w, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return w.top<PrologueCrawl>() || w.top<ExplorationScreen>(); }, 20000));
    if (w.top<PrologueCrawl>()) press(w, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        auto* e = w.top<ExplorationScreen>();
        return e && e->view() == ExplorationScreen::View::game &&
               (e->tutorial() != nullptr || TutorialPreferences::instance().exploreSeen());
    }, 20000));
    if (w.page<ExplorationScreen>()->tutorial()) press(w, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !w.page<ExplorationScreen>()->tutorial(); }));
    rest(w);

    // North of the first clearing a wisp waits: the arrow walks into it.
    press(w, Qt::Key_Up);
    ASSERT_TRUE(waitUntil([&] { return w.top<TurnCombatScreen>() != nullptr && !w.nav().animating(); }, 20000));
    auto* fight = w.top<TurnCombatScreen>();
    ASSERT_TRUE(waitUntil([&] { return fight->keysEnabled(); }, 10000));
    rest(w);
    // A foe that outlasts the round, so the orders are asked again.
    for (CombatActor& foe : w.session()->encounter->enemies) foe.maxHp = foe.hp = 100000;
    TurnCombatState& st = fight->state();
    CombatCommandMenu* menu = fight->commandMenu();
    QWidget* attack = menu->button(CombatCommandOption::attack);
    ASSERT_EQ(w.nav().focusRingTarget(), attack);

    press(w, Qt::Key_Return);  // Attack
    ASSERT_EQ(st.phase, CombatUiPhase::pickingTarget);
    press(w, Qt::Key_Return);  // the marked foe
    ASSERT_EQ(st.phase, CombatUiPhase::readyToExecute);
    w.key(Qt::Key_Return);  // Execute
    ASSERT_TRUE(waitUntil([&] { return st.animating && !menu->isHidden(); }, 5000));
    for (int frames = 0; st.animating && !::testing::Test::HasFailure(); ++frames) {
        EXPECT_EQ(w.nav().focusRingTarget(), nullptr)
            << "a ring on " << nameOf(w.nav().focusRingTarget()) << " at frame " << frames;
        EXPECT_FALSE(menu->framesSelection()) << "the chosen command is framed while Enter takes nothing, at frame "
                                              << frames;
        spin(1);
    }
    ASSERT_TRUE(waitUntil([&] { return !st.animating && st.phase == CombatUiPhase::pickingCommand; }, 10000));
    rest(w);
    EXPECT_EQ(w.nav().focusRingTarget(), attack) << "the ring is on " << nameOf(w.nav().focusRingTarget());
    EXPECT_TRUE(menu->framesSelection());
}
