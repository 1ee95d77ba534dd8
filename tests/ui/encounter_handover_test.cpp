// From a fight starting in a room to the combat page: the intro that plays over
// the play box, and the one combat page it hands over to, only while the
// exploration page is on top.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "exploration_page_fixture.h"
#include "fixtures/controller_world.h"
#include "qt_app.h"
#include "services/preference_store.h"
#include "screens/exploration_screen.h"
#include "screens/turn_combat_screen.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/exploration/encounter_transition.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"
#include "widgets/command_input_row.h"

using namespace vorn;
using vorn::testing::spin;
using vorn::testing::waitUntil;

namespace {

// Real-length animations for the tests that must see the intro while it plays.
struct RealTime {
    // The scale is shared by the whole program, and the destructor sets it to 0.0 instead of
    // restoring an earlier value. Code after the object's scope therefore runs with animations at
    // zero length, and two of these must not be nested.
    RealTime() { ui::setAnimationScale(1.0); }
    ~RealTime() { ui::setAnimationScale(0.0); }
};

TEST(EncounterIntro, TitlesFadeInHoldAndFadeOut) {
    // The samples pin both ramps at their ends and middles. Opacity climbs from 0 at t=0.16 to 1
    // at t=0.28, so 0.22 gives 0.06/0.12 = 0.5. It falls from 1 at 0.72 to 0 at 0.92, so 0.82
    // gives 0.5 again.
    const struct {
        double t, opacity;
    } cases[] = {{0.0, 0.0}, {0.16, 0.0}, {0.22, 0.5}, {0.28, 1.0}, {0.5, 1.0}, {0.72, 1.0},
                 {0.82, 0.5}, {0.92, 0.0}, {1.0, 0.0}};
    for (const auto& c : cases) EXPECT_NEAR(EncounterTransition::titlesOpacity(c.t), c.opacity, 1e-9) << "t=" << c.t;
}

TEST(EncounterIntro, SwallowsClicksAndReportsItsEndOnceOrNeverWhenTakenAway) {
    RealTime realTime;
    QWidget box;
    box.resize(640, 360);
    int pressed = 0;
    auto* beneath = new GameButton(QStringLiteral("Beneath"), std::nullopt, [&pressed] { ++pressed; }, &box);
    beneath->setGeometry(270, 160, 100, 40);
    int finished = 0;
    auto* intro = new EncounterTransition([&finished] { ++finished; }, QStringLiteral("Wolf · Wolf"), &box);
    intro->setGeometry(box.rect());
    box.show();
    spin();
    // The point is the centre of the button beneath, which spans x 270 to 370 and y 160 to 200.
    // The click must neither press the button nor cut the intro short.
    QTest::mouseClick(intro, Qt::LeftButton, {}, QPoint(320, 180));
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(finished, 0);
    ASSERT_TRUE(waitUntil([&] { return finished > 0; }, 4000));
    // Keeps events running after the first report, so that a second one would show up in the
    // count.
    spin(20);
    EXPECT_EQ(finished, 1);
    EXPECT_DOUBLE_EQ(intro->progress(), 1.0);

    // The counter already stands at 1 from the first intro, so it must still be 1 after this one
    // is deleted before its end.
    auto* early = new EncounterTransition([&finished] { ++finished; }, {}, &box);
    early->setGeometry(box.rect());
    early->show();
    spin();
    delete early;
    spin(60);
    EXPECT_EQ(finished, 1);
}

std::unique_ptr<GameController> makeController() {
    auto assets = std::make_shared<MemoryAssetBundle>(vorn::testing::controllerWorldBundle());
    // Each reading of the clock is a second later, so the command gate never holds a command back.
    auto clock = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    // The members are filled by position, so their order here must follow the declaration of
    // Services.
    return std::make_unique<GameController>(GameController::Services{
        assets, std::make_shared<MemoryPreferenceStore>(), [clock] { return *clock += std::chrono::seconds(1); },
        [] { return std::chrono::system_clock::now(); }, nullptr, nullptr});
}

class HandOverTest : public vorn::testing::ExplorationPageFixture {
protected:
    // The controller is initialised before the page opens on it, and ownership then passes to the
    // fixture.
    void SetUp() override {
        auto c = makeController();
        c->init();
        open(std::move(c));
    }
    void type(const char* command) {
        QLineEdit* field = screen->commandRow()->field();
        field->setFocus();
        QTest::keyClicks(field, command);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Counts through the whole stack, not just the top, so a second combat page hidden under the
    // first is found too.
    int combatPages() const {
        int n = 0;
        for (QWidget* r : nav->routes()) n += qobject_cast<TurnCombatScreen*>(r) != nullptr;
        return n;
    }
};

TEST_F(HandOverTest, AFightStartedByACommandPlaysTheIntroThenOpensOneCombatPage) {
    RealTime realTime;
    type("south");
    ASSERT_TRUE(controller->encounterPending);
    ASSERT_TRUE(waitUntil([&] { return screen->encounterIntro() != nullptr; }));
    // A guarded pointer, because the screen drops its intro at the handover and a plain pointer
    // could be left dangling.
    QPointer<EncounterTransition> intro = screen->encounterIntro();
    EXPECT_EQ(intro->subtitle(), QStringLiteral("Wolf"));
    EXPECT_EQ(screen->encounterEnemyLabel(), QStringLiteral("Wolf"));

    // Notifications while it plays change nothing: the same intro, no page yet.
    controller->pulseGoldDelta(0);
    spin();
    EXPECT_EQ(screen->encounterIntro(), intro.data());
    EXPECT_EQ(combatPages(), 0);
    EXPECT_TRUE(controller->encounterPending);

    ASSERT_TRUE(waitUntil([&] { return combatPages() > 0; }, 4000));
    EXPECT_FALSE(controller->encounterPending);
    EXPECT_EQ(screen->encounterIntro(), nullptr);
    spin(20);
    EXPECT_EQ(combatPages(), 1);
    EXPECT_NE(qobject_cast<TurnCombatScreen*>(nav->topPage()), nullptr);
    EXPECT_TRUE(nav->isPresent(screen));
}

TEST_F(HandOverTest, AFightPendingUnderAnotherPageWaitsUntilExplorationIsOnTop) {
    auto* other = new QWidget;
    nav->push(other, PageTransition{});
    spin();
    // The command goes straight to the controller because the page with the input field is
    // covered.
    controller->executeCommand("south");
    ASSERT_TRUE(controller->encounterPending);
    spin(20);
    EXPECT_EQ(screen->encounterIntro(), nullptr);
    EXPECT_EQ(combatPages(), 0);

    nav->popRoute(other);
    // Nothing else is sent to the controller after the pop, so uncovering the page must be enough
    // to start the pending fight.
    ASSERT_TRUE(waitUntil([&] { return combatPages() > 0; }));
    spin(20);
    EXPECT_EQ(combatPages(), 1);
    EXPECT_FALSE(controller->encounterPending);
}

TEST_F(HandOverTest, AnIntroCoveredByAnotherPageLeavesTheFightPendingForLater) {
    {
        // The real-length animations last only for this block. The wait after it runs at scale
        // 0.0, so the handover there needs no long limit.
        RealTime realTime;
        type("south");
        ASSERT_TRUE(waitUntil([&] { return screen->encounterIntro() != nullptr; }));
        auto* other = new QWidget;
        nav->push(other, PageTransition{});
        // Whether it was covered before or while it played, nothing opens under the other page.
        waitUntil([] { return false; }, 1600);
        // The condition of the wait above never holds, so it runs its full length while events are
        // handled, giving a wrongly continued intro time to open its page.
        EXPECT_EQ(combatPages(), 0);
        // The flag has to survive the interrupted intro, since it is what still marks the fight as
        // owed once the other page is gone.
        EXPECT_TRUE(controller->encounterPending);
        nav->popRoute(other);
    }
    ASSERT_TRUE(waitUntil([&] { return combatPages() > 0; }));
    spin(20);
    EXPECT_EQ(combatPages(), 1);
}

}  // namespace
