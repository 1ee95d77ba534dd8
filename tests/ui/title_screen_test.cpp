// The title screen's two ways into a journey over the small controller world:
// which slot they choose, the questions they ask, what they refuse, and how
// the title comes back when the exploration screen is popped.
#include <gtest/gtest.h>

#include "screens/exploration_screen.h"
#include "title_fixture.h"
#include "l10n/app_localizations.h"
#include "ui/components/game_panel.h"
#include "ui/components/game_text.h"
#include "ui/home/home_constants.h"
#include "ui/settings/settings_overlay.h"
#include "ui/home/broken_install_page.h"
#include "ui/home/home_enter_transition.h"
#include "ui/home/save_slot_picker.h"
#include "ui/home/save_slot_tile.h"
#include "ui/prologue/prologue_crawl.h"

using namespace vorn;
using vorn::testing::findNamed;
using vorn::testing::spin;
using vorn::testing::TitleStage;
using vorn::testing::waitUntil;

namespace {

SaveSlotGrid* pickerGrid(TitleStage& st) { return st.pickerGrid(); }

// Lets the curtain and the prologue run out (animations are instant in tests).
bool reachExploration(TitleStage& st) {
    return waitUntil([&] { return qobject_cast<ExplorationScreen*>(st.top()) != nullptr; });
}

struct SlotCase {
    const char* name;
    std::vector<int> occupied;
    bool continueShown;
    // Enter: none means straight in without the picker, else the picker opens.
    std::optional<int> enterSlotWithoutPicker;
    // Continue: the slot loaded at once, or none when the picker opens.
    std::optional<int> continueSlotWithoutPicker;
};

class TitleSlotChoice : public ::testing::TestWithParam<SlotCase> {};

TEST_P(TitleSlotChoice, EnterAndContinueChooseTheirSlot) {
    const SlotCase& c = GetParam();
    {
        TitleStage st;
        for (int s : c.occupied) st.occupy({s});
        HomeScreen* home = st.open();
        EXPECT_EQ(home->continueShown(), c.continueShown);
        EXPECT_EQ(home->continueButton()->isVisibleTo(home), c.continueShown);
        home->enterGame();
        spin();
        if (c.enterSlotWithoutPicker) {
            EXPECT_EQ(pickerGrid(st), nullptr);
            EXPECT_EQ(home->controller().activeSlot, c.enterSlotWithoutPicker);
            EXPECT_TRUE(home->entering());
            // A slow build may already have drawn the curtain and moved on.
            EXPECT_TRUE(home->prologuePending() || qobject_cast<PrologueCrawl*>(st.top()) ||
                        qobject_cast<ExplorationScreen*>(st.top()));
        } else {
            ASSERT_NE(pickerGrid(st), nullptr);
            EXPECT_EQ(st.overlay()->title(), QStringLiteral("\U0001F4BE"));
            EXPECT_FALSE(home->entering());
        }
    }
    if (!c.continueShown) return;
    TitleStage st;
    for (int s : c.occupied) st.occupy({s});
    HomeScreen* home = st.open();
    home->continueGame();
    spin();
    if (c.continueSlotWithoutPicker) {
        EXPECT_EQ(pickerGrid(st), nullptr);
        EXPECT_EQ(home->controller().activeSlot, c.continueSlotWithoutPicker);
        EXPECT_TRUE(home->entering());
        EXPECT_FALSE(home->prologuePending());
    } else {
        ASSERT_NE(pickerGrid(st), nullptr);
        EXPECT_EQ(st.overlay()->title(), QStringLiteral("\U0001F4C2"));
    }
}

INSTANTIATE_TEST_SUITE_P(Occupancy, TitleSlotChoice,
                         ::testing::Values(SlotCase{"none", {}, false, 0, std::nullopt},
                                           SlotCase{"onlySix", {6}, true, std::nullopt, 6},
                                           SlotCase{"one", {2}, true, std::nullopt, 2},
                                           SlotCase{"several", {1, 3}, true, std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Small and tall windows shrink the title's column: its two buttons still read
// their labels whole on one line at one size, with the sub-label between the
// rules below, and the hint stays readable under them.
TEST(TitleScreen, SmallAndTallWindowsKeepTheButtonsOnOneLineAndTheHintReadable) {
    for (const char* tag : {"de", "ru", "fr", "en_US", "ja"}) {
        AppLocalizations::setCurrent(AppLocalizations::forLanguageTag(tag));
        TitleStage stage;
        stage.occupy({0});
        HomeScreen* home = stage.open();
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(home->continueShown());
        for (QSize size : {QSize(480, 270), QSize(600, 1000), QSize(800, 450), QSize(1280, 720)}) {
            stage.window->resize(size);
            stage.nav->setGeometry(QRect(QPoint(0, 0), size));
            spin(6);
            SCOPED_TRACE(std::string(tag) + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
            GameButton* enter = home->enterButton();
            auto* cont = findNamed<GameButton>(home, "home-continue");
            ASSERT_NE(cont, nullptr);
            for (GameButton* b : {cont, enter}) {
                const ButtonLabelSizes sizes = b->currentSizes();
                EXPECT_TRUE(sizes.fitted && sizes.whole) << b->label().toStdString() << " in " << b->width() << "x"
                                                         << b->height();
                EXPECT_TRUE(sizes.subLabelSize.has_value());
                // One line: between the studs at the art's ends (a ninth of its width each).
                TextStyle line;
                line.size = sizes.labelSize;
                line.weight = 700;
                EXPECT_LE(measureText(b->label(), line, 0).size.width(), b->width() * (1 - 2 * 0.11) + 0.5)
                    << b->label().toStdString() << " takes two lines";
                EXPECT_GE(b->height(), HomeConstants::leastButtonHeight - 0.5);
            }
            EXPECT_NEAR(cont->drawnLabelSize(), enter->drawnLabelSize(), 0.01) << "one column, one size";
            auto* hint = findNamed<GameOutlinedText>(home, "home-hint");
            ASSERT_NE(hint, nullptr);
            EXPECT_GE(hint->style().size, HomeConstants::leastHintSize);
            EXPECT_GE(hint->geometry().top(), enter->geometry().bottom()) << "the hint runs into the button";
            EXPECT_LE(hint->geometry().bottom(), hint->parentWidget()->height() + 1) << "the hint leaves the box";
        }
    }
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US"));
}

TEST(TitleScreen, OverwritingASlotAsksFirstAndADeclineLeavesItAlone) {
    TitleStage st;
    st.occupy({0});
    HomeScreen* home = st.open();
    const auto before = st.saves->getString(SaveRepository::slotKey(0));
    for (bool yes : {false, true}) {
        home->enterGame();
        spin();
        ASSERT_NE(pickerGrid(st), nullptr);
        EXPECT_EQ(home->hasSaveSnapshot(), true);
        TitleStage::click(pickerGrid(st)->tile(0));
        // The question, above the closed picker.
        ASSERT_NE(st.overlay(), nullptr);
        EXPECT_EQ(pickerGrid(st), nullptr);
        st.answer(yes);
        if (!yes) {
            EXPECT_EQ(st.nav->routeCount(), 1);
            EXPECT_FALSE(home->entering());
            EXPECT_EQ(home->hasSaveSnapshot(), std::nullopt);
            EXPECT_EQ(st.saves->getString(SaveRepository::slotKey(0)), before);
        }
    }
    EXPECT_TRUE(home->entering());
    EXPECT_NE(st.saves->getString(SaveRepository::slotKey(0)), before);
    EXPECT_TRUE(reachExploration(st));
}

TEST(TitleScreen, AnEmptySlotChosenForANewGameAsksNothing) {
    TitleStage st;
    st.occupy({0});
    HomeScreen* home = st.open();
    home->enterGame();
    spin();
    TitleStage::click(pickerGrid(st)->tile(3));
    EXPECT_EQ(st.overlay(), nullptr);
    EXPECT_EQ(home->controller().activeSlot, 3);
    // With animations at zero length the journey may already be past the
    // prologue by now; any of its stages shows it went on without a question.
    EXPECT_TRUE(home->prologuePending() || qobject_cast<PrologueCrawl*>(st.top()) ||
                qobject_cast<ExplorationScreen*>(st.top()));
}

TEST(TitleScreen, BothButtonsAreRefusedWhileTheWorldLoads) {
    TitleStage st;
    st.occupy({1});
    HomeScreen* home = st.open(false);
    ASSERT_TRUE(home->controller().isLoading);
    EXPECT_FALSE(home->enterButton()->isActive());
    EXPECT_FALSE(home->continueButton()->isActive());
    EXPECT_FALSE(home->closeButton()->isActive());
    home->enterGame();
    home->continueGame();
    EXPECT_EQ(st.nav->routeCount(), 1);
    EXPECT_FALSE(home->entering());
    ASSERT_TRUE(waitUntil([&] { return !home->controller().isLoading; }, 10000));
    EXPECT_TRUE(home->enterButton()->isActive());
    EXPECT_TRUE(home->closeButton()->isActive());
    EXPECT_TRUE(home->gearButton()->isActive());
}

TEST(TitleScreen, AWorldThatFailsToLoadKeepsThePlayerHereWithoutTheParsersWords) {
    TitleStage st;
    st.bundle->put("assets/data/rooms.json", "{ not json");
    HomeScreen* home = st.open();
    ASSERT_TRUE(home->controller().error);
    EXPECT_NE(home->hintText().toStdString(), *home->controller().error);
    home->enterGame();
    spin();
    EXPECT_FALSE(home->entering());
    EXPECT_NE(qobject_cast<BrokenInstallPage*>(st.top()), nullptr);
    EXPECT_EQ(home->hasSaveSnapshot(), std::nullopt);
    EXPECT_TRUE(home->enterButton()->isActive());
}

TEST(TitleScreen, ANewGamePlaysThePrologueAndAContinuedOneDoesNot) {
    TitleStage st;
    HomeScreen* home = st.open();
    ui::setAnimationScale(1);
    home->enterGame();
    ASSERT_TRUE(home->curtain());
    // The corner controls and the pointer effects leave while the curtain runs.
    EXPECT_EQ(home->closeButton(), nullptr);
    EXPECT_EQ(home->gearButton(), nullptr);
    EXPECT_EQ(home->stage(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<PrologueCrawl*>(st.top()) != nullptr; }, 3000));
    ui::setAnimationScale(0);
    auto* crawl = qobject_cast<PrologueCrawl*>(st.top());
    crawl->skip();
    ASSERT_TRUE(reachExploration(st));
    EXPECT_EQ(st.nav->routeCount(), 2);

    // Back on the title: idle again, and the new save shows as a slot.
    st.nav->pop();
    spin(10);
    EXPECT_FALSE(home->entering());
    EXPECT_EQ(home->curtain(), nullptr);
    ASSERT_NE(home->closeButton(), nullptr);
    EXPECT_TRUE(home->continueShown());
    home->continueGame();
    spin();
    EXPECT_FALSE(home->prologuePending());
    ASSERT_TRUE(reachExploration(st));
    EXPECT_EQ(st.nav->routeCount(), 2);
}

TEST(TitleScreen, TheSlotsAreReadAgainWhenTheTitleIsShownAgain) {
    TitleStage st;
    HomeScreen* home = st.open();
    home->enterGame();
    ASSERT_TRUE(reachExploration(st));
    // Meanwhile another save appears in the store (as the game's autosave would write it).
    st.saves->setString(SaveRepository::slotKey(5), *st.saves->getString(SaveRepository::slotKey(0)));
    EXPECT_FALSE(home->controller().slots[5].has_value());
    st.nav->pop();
    spin(10);
    EXPECT_TRUE(home->controller().slots[5].has_value());
    EXPECT_EQ(home->controller().occupiedCount(), 2);
}

TEST(TitleScreen, TheContinueButtonKeepsItsVisibilityWhileANewGameIsSaved) {
    TitleStage st;
    HomeScreen* home = st.open();
    ASSERT_FALSE(home->continueShown());
    home->enterGame();
    // Saved in slot 0, but the frozen answer from before the flow still decides.
    EXPECT_TRUE(home->controller().hasAnySave);
    EXPECT_FALSE(home->continueShown());
    ASSERT_TRUE(reachExploration(st));
    st.nav->pop();
    spin(10);
    EXPECT_TRUE(home->continueShown());
}

TEST(SaveSlotPicker, ReadModeDimsEmptySlotsAndReturnsTheChosenOne) {
    TitleStage st;
    st.occupy({0, 2, 5});
    HomeScreen* home = st.open();
    std::optional<std::optional<int>> result;
    SaveSlotPicker::show(home, home->controller(), SaveSlotPickerMode::read, [&](std::optional<int> v) { result = v; });
    spin();
    auto* grid = pickerGrid(st);
    ASSERT_NE(grid, nullptr);
    for (int i : {1, 3}) {
        EXPECT_FALSE(grid->tile(i)->selectable());
        EXPECT_DOUBLE_EQ(grid->tile(i)->drawnOpacity(), 0.35);
    }
    // Four tiles only: slot 5's save never shows here.
    EXPECT_EQ(grid->tile(4), nullptr);
    TitleStage::click(grid->tile(1));
    EXPECT_FALSE(result.has_value());
    TitleStage::click(grid->tile(2));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 2);
}

// Continuing with several saves starts on the journey played last, so Enter goes on
// with it; writing a new journey never starts on the one it would overwrite.
TEST(SaveSlotPicker, TheFocusStartsOnTheJourneyPlayedLastWhenReading) {
    struct Case {
        const char* what;
        SaveSlotPickerMode mode;
        std::optional<int> active;
        int focused;
    };
    const std::vector<Case> cases = {
        {"read, the last played in the middle", SaveSlotPickerMode::read, 2, 2},
        {"read, the last played deleted since", SaveSlotPickerMode::read, 1, 0},
        {"read, none played yet", SaveSlotPickerMode::read, std::nullopt, 0},
        {"write", SaveSlotPickerMode::write, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TitleStage st;
        st.occupy({0, 2, 3});
        HomeScreen* home = st.open();
        home->controller().activeSlot = c.active;
        std::optional<std::optional<int>> result;
        SaveSlotPicker::show(home, home->controller(), c.mode, [&](std::optional<int> v) { result = v; });
        spin();
        auto* grid = pickerGrid(st);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), grid->tile(c.focused));
        EXPECT_EQ(st.nav->focusRingTarget(), grid->tile(c.focused));
        QTest::keyClick(st.window.get(), Qt::Key_Return);
        spin(8);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.focused);
    }
}

TEST(SaveSlotPicker, AFilledTileShowsItsSummaryAndNoLayerLineWithoutLayers) {
    SaveSlotInfo info;
    info.score = 42;
    info.playerHp = 7;
    info.playerMaxHp = 60;
    info.savedAt = std::chrono::system_clock::now();
    SaveSlotTile plain(1, info, true, [] {}, [] {});
    EXPECT_EQ(plain.filledLines(), (QStringList{QStringLiteral("\u2461"), QStringLiteral("\u2B50 42"),
                                                QStringLiteral("\u2764\uFE0F 7/60"), QStringLiteral("\U0001F550 now")}));
    info.layersVisited = {"surface", "cave"};
    SaveSlotTile layered(9, info, true, [] {}, [] {});
    EXPECT_EQ(layered.filledLines().size(), 5);
    EXPECT_EQ(layered.filledLines()[0], QStringLiteral("\u2467"));  // badges stop at the eighth
    EXPECT_NE(layered.deleteButton(), nullptr);
    SaveSlotTile empty(0, std::nullopt, true, [] {}, [] {});
    EXPECT_EQ(empty.deleteButton(), nullptr);
}

TEST(SaveSlotPicker, DeletingAsksAndTheLastSaveInReadModeClosesThePicker) {
    TitleStage st;
    st.occupy({1});
    HomeScreen* home = st.open();
    home->controller().activeSlot = 1;
    for (auto mode : {SaveSlotPickerMode::write, SaveSlotPickerMode::read}) {
        if (!home->controller().slots[1]) st.occupy({1});
        home->controller().refreshSlots();
        std::optional<std::optional<int>> result;
        SaveSlotPicker::show(home, home->controller(), mode, [&](std::optional<int> v) { result = v; });
        spin();
        // Declined: the save stays.
        TitleStage::click(pickerGrid(st)->tile(1)->deleteButton());
        st.answer(false);
        ASSERT_NE(pickerGrid(st), nullptr);
        EXPECT_TRUE(home->controller().slots[1].has_value());
        // Confirmed: gone, and no stale active slot is left behind.
        TitleStage::click(pickerGrid(st)->tile(1)->deleteButton());
        st.answer(true);
        spin(8);
        EXPECT_FALSE(home->controller().slots[1].has_value());
        EXPECT_FALSE(st.saves->contains(SaveRepository::slotKey(1)));
        EXPECT_EQ(home->controller().activeSlot, std::nullopt);
        EXPECT_FALSE(st.saves->contains(SaveRepository::kActiveSlotKey));
        if (mode == SaveSlotPickerMode::write) {
            // Stays open; the tile is empty and can still be chosen.
            ASSERT_NE(pickerGrid(st), nullptr);
            EXPECT_FALSE(pickerGrid(st)->tile(1)->filled());
            EXPECT_TRUE(pickerGrid(st)->tile(1)->selectable());
            st.nav->pop();
            spin();
        } else {
            EXPECT_EQ(pickerGrid(st), nullptr);
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, std::nullopt);
        }
    }
}

// The ring is on the button Enter presses from the moment the title takes Enter:
// Enter the Vorn without a save, Continue with one; the first Tab moves it on, and
// when the last save is deleted the ring goes to the button that stays.
TEST(TitleScreen, TheRingIsOnTheButtonEnterPresses) {
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "a saved journey" : "no save");
        TitleStage st;
        if (saved) st.occupy({0});
        HomeScreen* home = st.open();
        spin(4);
        GameButton* main = saved ? home->continueButton() : home->enterButton();
        EXPECT_EQ(QApplication::focusWidget(), main);
        EXPECT_EQ(st.nav->focusRingTarget(), main);
        QTest::keyClick(st.window->windowHandle(), Qt::Key_Tab);
        spin(2);
        EXPECT_NE(st.nav->focusRingTarget(), nullptr);
        EXPECT_NE(st.nav->focusRingTarget(), main);
        QTest::keyClick(st.window->windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
        spin(2);
        EXPECT_EQ(st.nav->focusRingTarget(), main);
        if (!saved) continue;
        // The last save deleted from the slots: Continue goes and the ring comes back on Enter the Vorn.
        SaveSlotPicker::show(home, home->controller(), SaveSlotPickerMode::write, [](std::optional<int>) {});
        spin();
        TitleStage::click(pickerGrid(st)->tile(0)->deleteButton());
        st.answer(true);
        st.nav->pop();
        spin(8);
        ASSERT_FALSE(home->continueShown());
        EXPECT_EQ(st.nav->focusRingTarget(), home->enterButton());
    }
}

}  // namespace
