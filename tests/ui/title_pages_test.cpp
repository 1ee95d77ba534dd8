// The prologue's taps, skip and end, and the tutorial spotlight's steps.
#include <gtest/gtest.h>

#include <QTest>

#include "l10n/app_localizations.h"
#include "qt_app.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/prologue/flat_text_button.h"
#include "ui/prologue/prologue_crawl.h"
#include "ui/tutorial/ui_tutorial_overlay.h"
#include "ui/ui_timing.h"

using namespace vorn;
using vorn::testing::ManualClock;
using vorn::testing::spin;
using vorn::testing::waitUntil;

namespace {

// A prologue page of 30 s on screen, counting its ends.
struct ShownCrawl {
    // Declared before `crawl`, whose callback writes to it: members are built in this order and
    // destroyed in reverse, so the counter outlives the page.
    int finished = 0;
    PrologueCrawl crawl{[this] { ++finished; }, 30000};
    ShownCrawl() {
        crawl.resize(1280, 720);
        crawl.show();
        spin();
    }
};

TEST(Prologue, ParagraphsSplitAtBlankLinesWithoutEmptyPieces) {
    // A single line break stays inside its paragraph, a line of spaces counts as blank, and the
    // spaces after "Three" are trimmed. Text of nothing but white space gives an empty list, not
    // one empty paragraph.
    EXPECT_EQ(PrologueCrawl::paragraphs(QStringLiteral("\n\nOne\nline two\n\n\n  \n\nThree  \n\n\n")),
              (QStringList{QStringLiteral("One\nline two"), QStringLiteral("Three")}));
    EXPECT_TRUE(PrologueCrawl::paragraphs(QStringLiteral(" \n\n ")).isEmpty());
}

struct TapCase {
    const char* name;
    std::vector<int> gapsMs;  // between successive taps
    bool skipped;
};

class PrologueTaps : public ::testing::TestWithParam<TapCase> {};

TEST_P(PrologueTaps, TheFirstTapShowsSkipAndAQuickSecondTapSkips) {
    // The clock comes before the page, so the page starts on hand-driven time and is gone before
    // the clock is.
    ManualClock clock;
    ShownCrawl shown;
    auto& crawl = shown.crawl;
    const int& finished = shown.finished;
    crawl.backgroundTap();
    EXPECT_TRUE(crawl.skipVisible());
    EXPECT_EQ(finished, 0);
    // The limit is 350 ms and is measured from the last tap, not the first. In "slowThenQuick" the
    // taps fall at 0, 350 and 699: the second is too late to skip but opens a new window, and the
    // third comes 349 after it and skips.
    for (int gap : GetParam().gapsMs) {
        clock.now += gap;
        crawl.backgroundTap();
    }
    EXPECT_EQ(finished, GetParam().skipped ? 1 : 0);
    // Whatever the row did before, another tap and a direct skip may not report the end twice.
    crawl.backgroundTap();
    crawl.skip();
    EXPECT_LE(finished, 1);
}

INSTANTIATE_TEST_SUITE_P(Timing, PrologueTaps,
                         ::testing::Values(TapCase{"oneTap", {}, false}, TapCase{"quickSecond", {349}, true},
                                           TapCase{"slowSecond", {350}, false},
                                           TapCase{"slowThenQuick", {350, 349}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Prologue, RunsItsDurationAndTheBackKeySkipsOnce) {
    ManualClock clock;
    ShownCrawl shown;
    auto& crawl = shown.crawl;
    const int& finished = shown.finished;
    // Half of the page's 30000 ms, so progress reaches 0.5; the next 15000 bring the end without a
    // tap.
    clock.now += 15000;
    ASSERT_TRUE(waitUntil([&] { return crawl.progress() >= 0.5; }));
    EXPECT_EQ(finished, 0);
    clock.now += 15000;
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));

    ShownCrawl second;
    QTest::keyClick(&second.crawl, Qt::Key_Escape);
    QTest::keyClick(&second.crawl, Qt::Key_Escape);
    // Moves well past the second page's 30 s, so that running out of time could add an end of its
    // own if the skip had not settled it.
    clock.now += 40000;
    spin(5);
    EXPECT_EQ(second.finished, 1);
    EXPECT_TRUE(second.crawl.finished());
}

// A screen with three parts to light up; one of them is never built.
class TutorialScreen : public ::testing::Test {
protected:
    void SetUp() override {
        screen.resize(1280, 720);
        // The overlay finds its parts by object name, so these names must match the ones in the
        // steps. The heights matter as well: the centres lie at 50, 640 and 324 of 720, which
        // decides where the card goes.
        for (auto [name, rect] : {std::pair{"top-part", QRect(20, 20, 200, 60)},
                                  std::pair{"low-part", QRect(20, 600, 200, 80)},
                                  std::pair{"middle-part", QRect(20, 300, 200, 48)}}) {
            auto* w = new QWidget(&screen);
            w->setObjectName(QString::fromLatin1(name));
            w->setGeometry(rect);
        }
        screen.show();
        spin();
    }
    UiTutorialOverlay* start(std::vector<UiTutorialStep> steps) {
        auto* o = new UiTutorialOverlay(std::move(steps), [this] { ++finished; }, &screen);
        o->show();
        return o;
    }
    // The overlay is busy while a step is being prepared and measured; its target and card
    // position are read only after this.
    static bool ready(UiTutorialOverlay* o) {
        return waitUntil([o] { return !o->busy(); }, 2000);
    }
    QWidget screen;
    int finished = 0;
};

TEST_F(TutorialScreen, StepsRunInOrderAndTheCardAvoidsTheLitPart) {
    bool shownBeforeMeasure = false;
    auto* low = screen.findChild<QWidget*>(QStringLiteral("low-part"));
    // Hidden until the second step's preparation shows it, which proves that the part is measured
    // after `done` and not before.
    low->hide();
    auto* o = start({{QStringLiteral("top-part"), QStringLiteral("one"), {}},
                     {QStringLiteral("low-part"), QStringLiteral("two"),
                      [&](std::function<void()> done) {
                          // A part that is shown first, like the hidden map.
                          low->show();
                          shownBeforeMeasure = true;
                          done();
                      }},
                     {QStringLiteral("middle-part"), QStringLiteral("three"), {}}});
    ASSERT_TRUE(ready(o));
    EXPECT_EQ(o->message(), QStringLiteral("one"));
    EXPECT_EQ(o->targetRect(), QRectF(20, 20, 200, 60));
    // The lit part's centre is at 50, above the 45% line at 324, so the card stays at the bottom.
    // The second part's centre, 640, lies below that line and sends the card to the top.
    EXPECT_FALSE(o->cardAtTop());
    EXPECT_EQ(o->nextButton()->label().toStdString(), AppLocalizations::of().tutorialNext());
    // A tap on the card's text advances like Next.
    QTest::mouseClick(o->card(), Qt::LeftButton, {}, QPoint(30, 10));
    // The index and the message change at once with the tap; the new target has to be waited for.
    EXPECT_EQ(o->stepIndex(), 1);
    EXPECT_EQ(o->message(), QStringLiteral("two"));
    ASSERT_TRUE(ready(o));
    EXPECT_TRUE(shownBeforeMeasure);
    EXPECT_EQ(o->targetRect(), QRectF(20, 600, 200, 80));
    EXPECT_TRUE(o->cardAtTop());
    o->next();
    ASSERT_TRUE(ready(o));
    // Centre at 324 of 720, exactly 45%: the card stays at the bottom.
    EXPECT_DOUBLE_EQ(o->targetRect()->center().y(), 0.45 * 720);
    EXPECT_FALSE(o->cardAtTop());
    EXPECT_EQ(o->nextButton()->label().toStdString(), AppLocalizations::of().tutorialDone());
    EXPECT_EQ(finished, 0);
    QTest::mouseClick(o->nextButton(), Qt::LeftButton);
    spin();
    EXPECT_EQ(finished, 1);
    // A further call after the last step must not report the end again.
    o->next();
    EXPECT_EQ(finished, 1);
}

TEST_F(TutorialScreen, TapsWaitForTheStepButSkipDoesNot) {
    // Holds the step's `done` callback back, so the overlay stays busy until the test calls it.
    std::function<void()> release;
    auto* o = start({{QStringLiteral("top-part"), QStringLiteral("one"),
                      [&](std::function<void()> done) { release = std::move(done); }},
                     {QStringLiteral("middle-part"), QStringLiteral("two"), {}}});
    spin();
    ASSERT_TRUE(o->busy());
    QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(600, 100));
    // The tap fell while the step was still being prepared, so it is dropped and not kept for
    // later.
    EXPECT_EQ(o->stepIndex(), 0);
    EXPECT_FALSE(o->nextButton()->isActive());
    QTest::mouseClick(o->skipButton(), Qt::LeftButton);
    EXPECT_EQ(finished, 1);
    // The preparation that was under way stops quietly.
    release();
    spin(5);
    EXPECT_EQ(finished, 1);
    // A late `done` neither ends the guide a second time nor moves it on to the next step.
    EXPECT_EQ(o->stepIndex(), 0);
}

TEST_F(TutorialScreen, APartThatIsNotBuiltShowsWithPlainDimmingAfterOneRetry) {
    ManualClock clock;
    auto* o = start({{QStringLiteral("no-such-part"), QStringLiteral("lost"), {}}});
    spin();
    EXPECT_TRUE(o->busy());
    ASSERT_TRUE(waitUntil([&] { return !o->busy(); }, 2000));
    // No rectangle means nothing is lit, and the card takes its place at the bottom.
    EXPECT_FALSE(o->targetRect().has_value());
    EXPECT_FALSE(o->cardAtTop());
    // Nothing beneath gets the tap; on the only step it ends the guide.
    QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(100, 40));
    // The tapped point, (100, 40), lies within "top-part", yet the overlay takes the tap and ends
    // its only step.
    EXPECT_EQ(finished, 1);
}

}  // namespace
