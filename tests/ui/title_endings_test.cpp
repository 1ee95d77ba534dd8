// The ending flow from the controller's pending ending: which page shows, what
// each button does, when the presenting screen's after-dismiss step runs, the
// music, the dragon's chaining into the main journey and the credits roll.
#include <gtest/gtest.h>

#include <filesystem>

#include "../services/fake_audio_backend.h"
#include "l10n/app_localizations.h"
#include "services/audio/audio_preferences.h"
#include "services/audio/game_audio_service.h"
#include "support/asset_bundle.h"
#include "title_fixture.h"
#include "ui/ending/credits_roll.h"
#include "ui/ending/ending_flow.h"
#include "ui/ending/ending_overlay.h"
#include "ui/prologue/flat_text_button.h"

using namespace vorn;
using vorn::testing::spin;
using vorn::testing::TitleStage;
using vorn::testing::waitUntil;

namespace {

enum class Tap { primary, secondary };
// What the stack looks like once the page has closed: `stays` means the presenting screen is on
// top again with the title beneath it, `freshTitle` means a single route, a newly built title in
// place of the one the game was played on.
enum class After { stays, freshTitle, sameTitle };

// Every test starts from two routes, the title and the presenting screen above it, so an ending
// page makes three. page() and credits() look at the top route only and give null when something
// else is there, which is also how a test notices that a page has not opened or has gone.
class EndingStage : public TitleStage {
public:
    HomeScreen* title = nullptr;
    QWidget* screen = nullptr;  // the presenting screen above the title
    // A count and not a flag, so that a step that ran twice fails the test as surely as one that
    // did not run.
    int dismissed = 0;

    EndingStage() {
        // The service is installed before open() builds the title, so a screen that asks for the
        // audio instance gets the one on the fake backend. `backend` is ready here although it is
        // declared further down: default member initialisers run before the constructor's body.
        audio = std::make_shared<GameAudioService>(backend, std::make_shared<AudioPreferences>(
                                                                std::make_shared<MemoryPreferenceStore>()),
                                                   DirectoryAssetBundle::defaultRoot() / "data" / "audio");
        GameAudioService::installInstance(audio);
        audio->initialize();
        title = open();
        title->controller().startNewGame(0);
        screen = new QWidget();
        nav->push(screen, PageTransition{});
        spin();
    }
    // The instance has to be cleared here. This class's audio members are destroyed before the
    // base destructor takes the window down, so the widgets that go with it must not find a
    // service installed.
    ~EndingStage() { GameAudioService::installInstance(nullptr); }

    GameController& ctl() { return title->controller(); }
    // Puts the ending on the controller by hand, in place of playing up to it. The spin lets the
    // event loop run before the caller looks at the top route.
    void present(EndingKind kind) {
        ctl().pendingEnding = kind;
        EndingFlow::presentIfNeeded(screen, ctl(), [this] { ++dismissed; });
        spin();
    }
    EndingOverlay* page() const { return qobject_cast<EndingOverlay*>(top()); }
    CreditsRoll* credits() const { return qobject_cast<CreditsRoll*>(top()); }
    void tap(Tap t) {
        // A failed ASSERT leaves tap() only; the calling test goes on to its own checks.
        ASSERT_NE(page(), nullptr);
        click(t == Tap::primary ? static_cast<QWidget*>(page()->primaryButton()) : page()->secondaryButton());
        spin(10);
    }
    // Reading the log also empties it, so the answer covers just the calls since the last read.
    // Tests use it in pairs: once to see the music start, and again to see that it was not started
    // a second time.
    bool musicWasEnding() {
        for (const auto& call : backend->log->take())
            if (call.find("source ending") != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<vorn::testing::FakeAudioBackend> backend = std::make_shared<vorn::testing::FakeAudioBackend>();
    std::shared_ptr<GameAudioService> audio;
};

// One row of the table: the page and the button tapped, then the expected runs of the
// after-dismiss step and the expected stack. `name` becomes the test's suffix, so it must be
// unique and hold only letters, digits and underscores.
struct EndingCase {
    const char* name;
    EndingKind kind;
    Tap tap;
    int dismissed;
    After after;
};

class EndingPages : public ::testing::TestWithParam<EndingCase> {};

TEST_P(EndingPages, EachButtonEndsWhereItShould) {
    const EndingCase& c = GetParam();
    EndingStage st;
    // The QPointer turns null when the old title is deleted. The `freshTitle` branch needs that to
    // tell a rebuilt title from the old one still standing at the bottom.
    QPointer<HomeScreen> oldTitle = st.title;
    // The session is made to fit the page: lost with 0 health for `gameOver`, otherwise alive with
    // 30. The checks on waking therefore start from a lost game and cannot pass by accident.
    st.ctl().session->gameOver = c.kind == EndingKind::gameOver;
    st.ctl().session->playerHp = c.kind == EndingKind::gameOver ? 0 : 30;
    int pageNotifications = 0;
    st.ctl().addListener([&] { ++pageNotifications; });
    st.present(c.kind);
    ASSERT_NE(st.page(), nullptr);
    EXPECT_EQ(st.page()->kind(), c.kind);
    // Taken before the page is built: a second notification cannot open a second page.
    EXPECT_EQ(st.ctl().pendingEnding, EndingKind::none);
    EXPECT_GE(pageNotifications, 1);
    EXPECT_TRUE(st.musicWasEnding());
    // Asks again while the page is up. The count must stay at 3 (title, screen, page), and the
    // empty callback keeps this second request out of `st.dismissed`.
    EndingFlow::presentIfNeeded(st.screen, st.ctl(), {});
    spin();
    EXPECT_EQ(st.nav->routeCount(), 3);

    // Only this pair of page and button brings the player back to life; the other rows that stay
    // skip the health checks.
    const bool wakes = c.kind == EndingKind::gameOver && c.tap == Tap::primary;
    st.tap(c.tap);
    spin(10);
    EXPECT_EQ(st.dismissed, c.dismissed);
    switch (c.after) {
        case After::stays:
            EXPECT_EQ(st.top(), st.screen);
            EXPECT_EQ(st.nav->routeCount(), 2);
            if (wakes) {
                EXPECT_FALSE(st.ctl().session->gameOver);
                EXPECT_GT(st.ctl().session->playerHp, 0);
            }
            break;
        case After::freshTitle:
            // Without a question, a fresh title with its own controller.
            ASSERT_TRUE(waitUntil([&] { return oldTitle.isNull() && st.nav->routeCount() == 1; }));
            EXPECT_NE(qobject_cast<HomeScreen*>(st.top()), nullptr);
            break;
        case After::sameTitle: break;
    }
    // The ending music starts once per presentation.
    EXPECT_FALSE(st.musicWasEnding());
}

// Rows that go to the title expect 0, because the after-dismiss step is not run on that way out.
// `siteClear` has only its secondary button here, since the primary one opens the credits, which
// have their own test. The last row adds no gem to the session, so the dragon's secondary button
// closes the page and counts 1 instead of chaining into the main page.
INSTANTIATE_TEST_SUITE_P(
    Endings, EndingPages,
    ::testing::Values(EndingCase{"gameOverWakes", EndingKind::gameOver, Tap::primary, 1, After::stays},
                      EndingCase{"gameOverToTitle", EndingKind::gameOver, Tap::secondary, 0, After::freshTitle},
                      EndingCase{"mainKeepsExploring", EndingKind::mainClear, Tap::primary, 1, After::stays},
                      EndingCase{"mainToTitle", EndingKind::mainClear, Tap::secondary, 0, After::freshTitle},
                      EndingCase{"siteSkipsCredits", EndingKind::siteClear, Tap::secondary, 1, After::stays},
                      EndingCase{"dragonKeepsExploring", EndingKind::dragonClear, Tap::primary, 1, After::stays},
                      EndingCase{"dragonWithoutTheGem", EndingKind::dragonClear, Tap::secondary, 1, After::stays}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EndingFlow, WithoutAPendingEndingOnlyTheAfterDismissStepRuns) {
    EndingStage st;
    st.present(EndingKind::none);
    // A caller may hand over its next step without asking first whether an ending is due: with
    // none pending the step runs at once, and no page or music comes in between.
    EXPECT_EQ(st.dismissed, 1);
    EXPECT_EQ(st.nav->routeCount(), 2);
    EXPECT_FALSE(st.musicWasEnding());
}

TEST(EndingFlow, ACoveredScreenLeavesTheEndingToThePageAbove) {
    EndingStage st;
    // With this widget on top, the presenting screen is no longer the top route when it asks. The
    // ending must stay pending and the step must not run, or the page above would have nothing
    // left to show.
    auto* above = new QWidget();
    st.nav->push(above, PageTransition{});
    st.present(EndingKind::gameOver);
    EXPECT_EQ(st.top(), above);
    EXPECT_EQ(st.ctl().pendingEnding, EndingKind::gameOver);
    EXPECT_EQ(st.dismissed, 0);
}

TEST(EndingFlow, FinishingTheJourneyWithTheGemChainsIntoTheMainPage) {
    EndingStage st;
    st.ctl().session->invAdd("magic_gem");
    // monster() gives a pointer to const, so the test casts to mark the dragon dead without
    // playing the fight.
    const_cast<MonsterState*>(st.ctl().session->monster("dragon_whelp"))->alive = false;
    st.present(EndingKind::dragonClear);
    // The answer is dropped: the call is there to empty the log of the first start, so that the
    // check after the tap sees only what the chaining did.
    st.musicWasEnding();
    st.tap(Tap::secondary);
    ASSERT_NE(st.page(), nullptr);
    EXPECT_EQ(st.page()->kind(), EndingKind::mainClear);
    // Both pages count as one presentation. The step waits for the second page, so it stands at 0
    // here and at 1 after the primary tap below.
    EXPECT_EQ(st.dismissed, 0);
    EXPECT_FALSE(st.musicWasEnding());  // the music goes on, not started again
    EXPECT_EQ(st.ctl().session->currentRoomId, "vezaz_top");
    // A game closed on this page starts again won, at the top, not before the dragon.
    const auto stored = st.saves->getString(SaveRepository::slotKey(0));
    ASSERT_TRUE(stored.has_value());
    const Json doc = Json::parse(*stored);
    EXPECT_EQ(doc["won"], true);
    EXPECT_EQ(doc["currentRoomId"], "vezaz_top");
    EXPECT_EQ(doc["flags"].value("main_win_announced", false), true);
    st.tap(Tap::primary);
    EXPECT_EQ(st.dismissed, 1);
    EXPECT_EQ(st.top(), st.screen);
}

// The presenting screen leaves the stack between the tap and the page's close
// (the fight's screen closed by another flow): the choice to finish still moves
// the player to the tower, nothing is chained onto a stack that no longer holds
// the screen, and the step after the presentation runs once all the same.
TEST(EndingFlow, FinishingTheJourneyAfterThePresentingScreenWentStillRunsTheStepAfter) {
    for (bool gem : {true, false}) {
        EndingStage st;
        if (gem) st.ctl().session->invAdd("magic_gem");
        const_cast<MonsterState*>(st.ctl().session->monster("dragon_whelp"))->alive = false;
        st.present(EndingKind::dragonClear);
        ASSERT_NE(st.page(), nullptr);
        QWidget* finish = st.page()->secondaryButton();
        // Clicked directly and not through tap(), which would spin the event loop and could let
        // the page close first. The screen has to be popped after the click and before the next
        // spin.
        QTest::mouseClick(finish, Qt::LeftButton, {}, finish->rect().center());
        st.nav->popRoute(st.screen);
        spin(10);
        EXPECT_EQ(st.dismissed, 1) << (gem ? "with the gem" : "without it");
        EXPECT_EQ(st.top(), st.title);
        EXPECT_EQ(st.ctl().session->currentRoomId, "vezaz_top");
        EXPECT_EQ(st.ctl().session->won, gem);
        // Left for the exploration screen to show when it is on top again.
        EXPECT_EQ(st.ctl().pendingEnding, gem ? EndingKind::mainClear : EndingKind::none);
    }
}

TEST(EndingFlow, TheCreditsLeadBackToTheGameOrStraightToTheTitle) {
    for (bool toTitle : {false, true}) {
        EndingStage st;
        st.present(EndingKind::siteClear);
        st.tap(Tap::primary);
        ASSERT_TRUE(waitUntil([&] { return st.credits() != nullptr; }));
        CreditsRoll* roll = st.credits();
        roll->skip();
        EXPECT_TRUE(roll->finished());
        // The credits' title button returns to the very title the game was started from, while the
        // ending pages' own button builds a new one. The step runs only on the way back to the
        // game.
        TitleStage::click(toTitle ? roll->titleButton() : roll->keepExploringButton());
        spin(10);
        if (toTitle) {
            EXPECT_EQ(st.nav->routeCount(), 1);
            EXPECT_EQ(st.top(), st.title);
            EXPECT_EQ(st.dismissed, 0);
        } else {
            EXPECT_EQ(st.top(), st.screen);
            EXPECT_EQ(st.dismissed, 1);
        }
    }
}

TEST(CreditsRoll, SkipStopsTheRollAndTheEndGivesTheSamePage) {
    qint64 now = 1000;
    // Progress follows `now` alone, so it can be checked to the exact fraction. The lambda refers
    // to a local variable, so the clock must be reset before the test returns.
    ui::setClockForTests([&] { return now; });
    ui::setAnimationScale(1);
    for (bool skipIt : {true, false}) {
        QWidget window;
        window.resize(1280, 720);
        auto* roll = new CreditsRoll([] {}, &window);
        roll->setGeometry(window.rect());
        window.show();
        spin();
        // `now` is not wound back between the two rounds; progress counts from each roll's own
        // start, so both read 0.25 here.
        now += CreditsRoll::durationMs / 4;
        ASSERT_TRUE(waitUntil([&] { return roll->progress() > 0.2; }));
        EXPECT_FALSE(roll->finished());
        EXPECT_TRUE(roll->skipButton()->isVisible());
        EXPECT_FALSE(roll->titleButton()->isVisible());
        // At a quarter of the way the list stands at 720 × (1.1 − 0.45) = 468 pixels, give or take
        // one.
        EXPECT_NEAR(roll->listOffset(), 720 * (1.1 - 1.8 * 0.25), 1);
        if (skipIt) {
            roll->skip();
            // A whole duration passes after the skip. A roll still running would have reached its
            // end, so 0.25 shows that it stopped.
            now += CreditsRoll::durationMs;
            spin(5);
            EXPECT_NEAR(roll->progress(), 0.25, 1e-9);  // stopped where it was
        } else {
            now += CreditsRoll::durationMs;
            ASSERT_TRUE(waitUntil([&] { return roll->finished(); }));
        }
        EXPECT_TRUE(roll->finished());
        EXPECT_FALSE(roll->skipButton()->isVisible());
        EXPECT_TRUE(roll->titleButton()->isVisible());
        EXPECT_TRUE(roll->keepExploringButton()->isVisible());
        // The standing list ends above the buttons: no credit shows between them.
        auto* standing = roll->findChild<QWidget*>(QStringLiteral("credits-standing"));
        ASSERT_NE(standing, nullptr);
        EXPECT_LE(standing->geometry().bottom(), roll->keepExploringButton()->geometry().top());
    }
    ui::setAnimationScale(0);
    ui::setClockForTests(nullptr);
}

// Once the roll has ended the list stands at its end: its last line, the studio's,
// reads above the two buttons, clear of the list's fading foot, in every window.
TEST(CreditsRoll, TheLastLineStandsReadableAboveTheButtons) {
    for (const char* tag : {"en_US", "fr", "ru", "ja"}) {
        // Set before the roll is built, so that its texts and their heights are those of this
        // language.
        AppLocalizations::setCurrent(AppLocalizations::forLanguageTag(tag));
        for (const QSize size : {QSize(800, 450), QSize(1280, 720), QSize(1920, 1080), QSize(3840, 2160)}) {
            SCOPED_TRACE(std::string(tag) + " " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
            QWidget window;
            window.resize(size);
            auto* roll = new CreditsRoll([] {}, &window);
            roll->setGeometry(window.rect());
            window.show();
            spin();
            roll->skip();
            spin();
            auto* standing = roll->findChild<QWidget*>(QStringLiteral("credits-standing"));
            auto* column = roll->findChild<CreditsColumn*>();
            ASSERT_NE(standing, nullptr);
            ASSERT_NE(column, nullptr);
            // lastLineRect() is in the column's own coordinates; the shift brings it into the
            // roll's, where the view is measured too.
            const QRectF last = column->lastLineRect().translated(QPointF(column->mapTo(roll, QPoint(0, 0))));
            // An empty rectangle could meet the position checks below without any line being
            // there.
            EXPECT_GT(column->lastLineRect().height(), 0);
            // The fade over the view's foot is the last 28 pixels of the view, at most.
            const QRect view(standing->mapTo(roll, QPoint(0, 0)), standing->size());
            EXPECT_GE(last.top(), view.top());
            // A view 200 pixels high keeps 28 clear at its foot, one of 80 keeps 80 / 4 = 20.
            EXPECT_LE(last.bottom(), view.bottom() - std::min(view.height() / 4, 28));
            EXPECT_LE(last.bottom(), roll->keepExploringButton()->geometry().top());
        }
    }
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US"));
}

TEST(CreditsRoll, TheClosingLinesNameTheGameOnceAndTheStudioInTheCurrentLanguage) {
    for (const char* tag : {"en_US", "ru", "ja"}) {
        SCOPED_TRACE(tag);
        const auto& t = AppLocalizations::forLanguageTag(tag);
        AppLocalizations::setCurrent(t);
        const auto lines = CreditsRoll::lines();
        // An ASSERT, because the fixed indexes up to 16 below would run past the end of a shorter
        // list.
        ASSERT_EQ(lines.size(), 17u);
        EXPECT_EQ(lines[0].name, QStringLiteral("Tallowick"));
        EXPECT_FALSE(lines[14].name.isEmpty());
        int titles = 0;
        // contains() adds 0 or 1, so this counts the lines that hold the name, not how often it
        // occurs within one.
        for (const auto& l : lines) titles += l.name.contains(QStringLiteral("Vorn Vovaz"));
        EXPECT_EQ(titles, 1);
        EXPECT_TRUE(lines[15].role.isEmpty());
        EXPECT_EQ(lines[15].name.toStdString(), t.appTitle());
        EXPECT_EQ(lines[16].name.toStdString(), t.creditStudioLine());
    }
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US"));
}

// The height decides, with the limit between 419 and 420. Both button sizes keep a ratio of 3 to
// 1: 148 / 3 is 49.33 and 168 / 3 is 56.
TEST(EndingOverlay, ShortScreensUseTheSmallSizes) {
    EXPECT_EQ(EndingOverlay::buttonSizeFor(QSizeF(900, 419)).width(), 148);
    EXPECT_NEAR(EndingOverlay::buttonSizeFor(QSizeF(900, 419)).height(), 49.33, 0.01);
    EXPECT_EQ(EndingOverlay::titleSizeFor(QSizeF(900, 419)), 20);
    EXPECT_EQ(EndingOverlay::subtitleSizeFor(QSizeF(900, 419)), 12);
    EXPECT_EQ(EndingOverlay::buttonSizeFor(QSizeF(900, 420)), QSizeF(168, 56));
    EXPECT_EQ(EndingOverlay::titleSizeFor(QSizeF(900, 420)), 26);
}

}  // namespace
