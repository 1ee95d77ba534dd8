// The exploration screen on a fixture world: typed commands, the movement keys,
// the pickers, the status bar and the item flight, driven by real key and
// mouse events.
#include <gtest/gtest.h>

#include <functional>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "exploration_page_fixture.h"
#include "exploration_world.h"
#include "l10n/app_localizations.h"
#include "qt_app.h"
#include "screens/exploration_screen.h"
#include "screens/turn_combat_screen.h"
#include "services/tutorial_preferences.h"
#include "services/ui_preferences.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/landscape_overlay.h"
#include "ui/ending/ending_flow.h"
#include "ui/exploration/exploration_model.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"
#include "widgets/command_input_row.h"
#include "widgets/direction_pad.h"
#include "widgets/floating_move_pad.h"
#include "widgets/gold_delta_toast.h"
#include "widgets/inventory_panel.h"
#include "widgets/map_graph_canvas.h"
#include "widgets/item_fly_to_bag.h"
#include "widgets/quick_command_panel.h"
#include "widgets/status_bar.h"
#include "widgets/story_log_view.h"
#include "widgets/up_down_pad.h"
#include "widgets/vorn_map_panel.h"

using namespace vorn;
using vorn::testing::findNamed;
using vorn::testing::spin;
using vorn::testing::waitUntil;

namespace {

class ExplorationScreenTest : public vorn::testing::ExplorationPageFixture {
protected:
    void SetUp() override { open(vorn::testing::makeExplorationController()); }
    bool logHas(const std::string& text) const {
        for (const auto& e : controller->log) {
            if (e.text.find(text) != std::string::npos) return true;
        }
        return false;
    }
    LandscapeOverlayRoute* topOverlay() const { return qobject_cast<LandscapeOverlayRoute*>(nav->topRoute()); }
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        spin();
    }
};

}  // namespace

TEST_F(ExplorationScreenTest, TypedCommandReachesTheControllerAndItsAnswerShowsInTheLog) {
    QLineEdit* field = screen->commandRow()->field();
    field->setFocus();
    QTest::keyClicks(field, "  east ");
    QTest::keyClick(field, Qt::Key_Return);
    spin();
    EXPECT_EQ(controller->session->currentRoomId, "clearing");
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->hasFocus());  // the row keeps the cursor for the next command
    ASSERT_GE(controller->log.size(), 2u);
    EXPECT_TRUE(logHas("Grass."));
    EXPECT_EQ(StoryLogView::lineText(controller->log[controller->log.size() - 2]).toStdString(), "> east");
    EXPECT_TRUE(screen->storyLog()->atEnd());

    // Only spaces: nothing is sent and the field keeps them.
    const auto before = controller->log.size();
    field->setFocus();
    QTest::keyClicks(field, "   ");
    QTest::keyClick(field, Qt::Key_Return);
    spin();
    EXPECT_EQ(controller->log.size(), before);
    EXPECT_EQ(field->text(), "   ");
}

TEST_F(ExplorationScreenTest, CommandEchoShowsExactlyOnePrompt) {
    EXPECT_EQ(StoryLogView::lineText({"> look", true}).toStdString(), "> look");
    EXPECT_EQ(StoryLogView::lineText({"look", true}).toStdString(), "> look");
    EXPECT_EQ(StoryLogView::lineText({"> look", false}).toStdString(), "> look");
}

TEST_F(ExplorationScreenTest, StoryLogPicturesStayWithinTheirBudgetOverALongHistory) {
    StoryLogView* view = screen->storyLog();
    for (int i = 0; i < 4000; ++i) {
        controller->log.push_back({"Line " + std::to_string(i) + ": the wind moves through the old trees, and far "
                                   "away a bell rings over the water, twice, then nothing.", i % 3 == 0});
    }
    controller->consumePendingEnding();  // any notification: the log takes the new lines
    spin();
    ASSERT_TRUE(view->atEnd());
    QScrollBar* bar = view->scrollBar();
    ASSERT_GT(bar->maximum(), 100 * bar->pageStep());
    // Scrolling back through the whole journey draws every line once; what stays
    // drawn must not grow with it.
    qint64 most = 0;
    for (int v = bar->maximum(); v >= 0; v -= bar->pageStep() / 2) {
        bar->setValue(v);
        view->repaint();
        most = std::max(most, view->pictureBytes());
    }
    bar->setValue(0);
    view->repaint();
    EXPECT_GT(view->pictureCount(), 0);
    EXPECT_LE(most, StoryLogView::pictureBudgetBytes);
    EXPECT_LT(view->pictureCount(), 4000 / 10);

    // Covered or left, the log keeps no pictures; shown again, it draws what it shows.
    view->hide();
    EXPECT_EQ(view->pictureCount(), 0);
    EXPECT_EQ(view->pictureBytes(), 0);
    view->show();
    view->repaint();
    EXPECT_GT(view->pictureCount(), 0);
}

TEST_F(ExplorationScreenTest, MovementKeysMoveOnlyWhileTheFieldIsNotFocused) {
    struct Case {
        Qt::Key key;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {Qt::Key_Right, "forest_entrance", "clearing"}, {Qt::Key_D, "forest_entrance", "clearing"},
        {Qt::Key_Left, "clearing", "forest_entrance"},  {Qt::Key_A, "clearing", "forest_entrance"},
        {Qt::Key_Up, "clearing", "meadow"},             {Qt::Key_W, "clearing", "meadow"},
        {Qt::Key_Down, "meadow", "clearing"},           {Qt::Key_S, "meadow", "clearing"},
        {Qt::Key_PageDown, "forest_entrance", "cave_hall"}, {Qt::Key_E, "forest_entrance", "cave_hall"},
        {Qt::Key_PageUp, "cave_hall", "forest_entrance"},   {Qt::Key_Q, "cave_hall", "forest_entrance"},
    };
    for (const Case& c : cases) {
        controller->session->currentRoomId = c.from;
        // The letters walk once the player has left the row by Escape.
        screen->commandRow()->field()->setFocus();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTest::keyClick(screen, c.key);
        spin();
        EXPECT_EQ(controller->session->currentRoomId, c.to) << "key " << c.key;
    }
    // In the focused field W is a letter.
    controller->session->currentRoomId = "clearing";
    QLineEdit* field = screen->commandRow()->field();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_W, Qt::NoModifier);
    EXPECT_EQ(field->text(), "w");
    EXPECT_EQ(controller->session->currentRoomId, "clearing");
    // A held key moves once: repeats are not moves.
    field->clearFocus();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(screen, &repeat);
    EXPECT_EQ(controller->session->currentRoomId, "clearing");
}

TEST_F(ExplorationScreenTest, KeysReachThePageOnlyWhileNothingLiesAboveIt) {
    auto* page = new QWidget;
    nav->push(page, PageTransition{});
    spin();
    QTest::keyClick(screen, Qt::Key_Right);
    spin();
    EXPECT_EQ(controller->session->currentRoomId, "forest_entrance");
    nav->pop();
    spin(10);

    // A panel over the page takes every key it uses: no move, no question, the panel
    // stays; the letters it has no use for go nowhere, neither into it nor into the
    // row beneath.
    auto* side = LandscapeOverlay::show(screen, GameUiSkin::fantasy, "side", new QWidget);
    spin();
    // (Enter first: once an arrow has put the ring on the panel's close button, Enter presses it.)
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_T, Qt::Key_Right, Qt::Key_D, Qt::Key_Down}) {
        QTest::keyClick(window.get(), k);
        QTest::keyClick(screen, k);
    }
    spin();
    EXPECT_EQ(controller->session->currentRoomId, "forest_entrance");
    EXPECT_EQ(nav->topRoute(), side);
    EXPECT_EQ(nav->routeCount(), 2);
    EXPECT_EQ(screen->commandRow()->field()->text(), "");
    // Escape closes the panel only; then the keys walk again.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    spin();
    EXPECT_EQ(nav->topRoute(), screen);
    QTest::keyClick(window.get(), Qt::Key_Right);
    spin();
    EXPECT_EQ(controller->session->currentRoomId, "clearing");

    // During a fight the keys do nothing; after game over neither.
    controller->session->currentRoomId = "forest_entrance";
    controller->session->inCombat = true;
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(controller->session->currentRoomId, "forest_entrance");
    controller->session->inCombat = false;
    controller->session->gameOver = true;
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(controller->session->currentRoomId, "forest_entrance");
}

TEST_F(ExplorationScreenTest, TheCommandRowByKeysAlone) {
    QLineEdit* field = screen->commandRow()->field();
    screen->setFocus();
    const std::size_t before = controller->log.size();
    // Enter puts the cursor in the row and sends nothing.
    QTest::keyClick(window.get(), Qt::Key_Return);
    spin();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(controller->log.size(), before);
    // In the row WASD are letters, and the arrows the cursor's once there is text: never moves.
    QTest::keyClicks(window.get(), "wasde");
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "wasd");
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down}) QTest::keyClick(window.get(), k);
    EXPECT_EQ(field->cursorPosition(), 2);
    field->setText(QString());
    QTest::keyClicks(window.get(), "east");
    EXPECT_EQ(field->text(), "east");
    EXPECT_EQ(controller->session->currentRoomId, "forest_entrance");
    // Escape leaves the row and keeps its text; no question opens.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    spin();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(field->text(), "east");
    EXPECT_EQ(nav->topRoute(), screen);
    // Back in, Enter sends and the row keeps the cursor; from the empty row an arrow walks.
    QTest::keyClick(window.get(), Qt::Key_Return);
    QTest::keyClick(window.get(), Qt::Key_Return);
    spin();
    EXPECT_EQ(controller->session->currentRoomId, "clearing");
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClick(window.get(), Qt::Key_Left);
    spin();
    EXPECT_EQ(controller->session->currentRoomId, "forest_entrance");
    EXPECT_TRUE(field->hasFocus());
    // Escape leaves the row; then the back key asks its question, and a second one is its cancel.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    spin();
    EXPECT_FALSE(GameConfirmDialog::isOpen(screen));
    EXPECT_EQ(window->focusWidget(), screen);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    spin();
    EXPECT_TRUE(GameConfirmDialog::isOpen(screen));
    EXPECT_EQ(nav->routeCount(), 2);
    QTest::keyClick(screen, Qt::Key_Escape);
    spin();
    EXPECT_FALSE(GameConfirmDialog::isOpen(screen));
    EXPECT_EQ(nav->routeCount(), 1);
    // The question gone, the keys rest in the row again.
    EXPECT_EQ(window->focusWidget(), field);
}

TEST_F(ExplorationScreenTest, ALetterThatIsNoMovementKeyStartsATypedCommand) {
    QLineEdit* field = screen->commandRow()->field();
    screen->setFocus();
    // "take" typed straight away: the t opens the row, the a is a letter there.
    QTest::keyClicks(window.get(), "take");
    spin();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "take");
    EXPECT_EQ(controller->session->currentRoomId, "forest_entrance");
    field->clear();
    // Out of the row by Escape, a movement letter on its own walks.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTest::keyClick(window.get(), Qt::Key_D);
    spin();
    EXPECT_EQ(controller->session->currentRoomId, "clearing");
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(ExplorationScreenTest, ShiftAndTheArrowsPanTheMapAndMoveNoOne) {
    VornMapPanel* map = screen->mapPanel();
    ASSERT_NE(map, nullptr);
    screen->setFocus();
    // Zoomed in by its own key, the map is larger than its box and has room to pan.
    const double scale = map->canvas()->camera().scale;
    for (int i = 0; i < 6; ++i) QTest::keyClick(window.get(), Qt::Key_Plus);
    EXPECT_GT(map->canvas()->camera().scale, scale);
    const QPointF before = map->canvas()->camera().translation;
    QTest::keyClick(window.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(window.get(), Qt::Key_Up, Qt::ShiftModifier);
    spin();
    EXPECT_EQ(controller->session->currentRoomId, "forest_entrance");
    EXPECT_NE(map->canvas()->camera().translation, before) << "the map did not pan";
}

TEST_F(ExplorationScreenTest, ATalkTakesTheKeysAndTheBackKeyClosesIt) {
    QLineEdit* field = screen->commandRow()->field();
    field->setFocus();
    QTest::keyClicks(field, "talk");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->dialogue() != nullptr; }));
    spin();
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_D, Qt::Key_T}) QTest::keyClick(window.get(), k);
    spin();
    EXPECT_EQ(controller->session->currentRoomId, "forest_entrance");
    // The talk has no use for letters: they begin a command in the row beneath.
    EXPECT_EQ(field->text(), "dt");
    field->clear();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return screen->dialogue() == nullptr; }));
    EXPECT_FALSE(controller->activeDialogue);
    EXPECT_FALSE(GameConfirmDialog::isOpen(screen)) << "the back key closed the talk and asked nothing";
    QTest::keyClick(window.get(), Qt::Key_Right);
    spin();
    EXPECT_EQ(controller->session->currentRoomId, "clearing");
}

TEST_F(ExplorationScreenTest, TakePickerSendsTheNumberOnlyWhileTheRoomIsUnchanged) {
    auto* take = findNamed<GameButton>(screen, "quick-command-take");
    ASSERT_NE(take, nullptr);
    EXPECT_TRUE(take->isActive());
    click(take);
    auto* route = topOverlay();
    ASSERT_NE(route, nullptr);
    // Two items and "All".
    EXPECT_NE(findNamed<GameButton>(route, "picker-option-2"), nullptr);
    EXPECT_EQ(findNamed<GameButton>(route, "picker-option-3"), nullptr);
    EXPECT_EQ(findNamed<GameButton>(route, "picker-option-1")->label(), "(2) Lantern");
    // The room changes under the open picker: the number no longer names the lantern.
    controller->executeCommand("take 1");
    ASSERT_FALSE(controller->session->hasItem("lantern"));
    click(findNamed<GameButton>(route, "picker-option-1"));
    EXPECT_EQ(topOverlay(), nullptr);
    EXPECT_FALSE(controller->session->hasItem("lantern"));
    EXPECT_TRUE(controller->session->rooms.at("forest_entrance").items == std::vector<std::string>{"lantern"});

    // A fresh picker numbers afresh and sends.
    screen->rebuildNow();
    click(findNamed<GameButton>(screen, "quick-command-take"));
    click(findNamed<GameButton>(topOverlay(), "picker-option-0"));
    EXPECT_TRUE(controller->session->hasItem("lantern"));
}

TEST_F(ExplorationScreenTest, DockChipsFollowTheRoomAndTheBusyFlag) {
    auto* talk = findNamed<GameButton>(screen, "quick-command-talk");
    ASSERT_NE(talk, nullptr);
    EXPECT_TRUE(talk->isActive());
    const auto& actions = screen->dock()->actions();
    ASSERT_EQ(actions.size(), 8u);
    EXPECT_TRUE(actions[4].highlighted);  // talk: a character is here
    EXPECT_TRUE(actions[2].highlighted);  // take: items lie here
    controller->busy = true;
    screen->dock()->refresh();
    for (const auto& a : screen->dock()->actions()) EXPECT_FALSE(a.enabled) << a.command;
    controller->busy = false;
    controller->session->currentRoomId = "clearing";
    screen->dock()->refresh();
    EXPECT_FALSE(screen->dock()->actions()[2].enabled);
    EXPECT_FALSE(screen->dock()->actions()[4].highlighted);
    controller->session->inCombat = true;
    screen->dock()->refresh();
    EXPECT_EQ(screen->dock()->actions()[0].command, "attack");
    EXPECT_TRUE(screen->dock()->actions()[0].primary);
}

TEST_F(ExplorationScreenTest, MoreSheetBuyPickerListsUnknownGoodsByTheirId) {
    click(findNamed<GameButton>(screen, "quick-command-more"));
    auto* sheet = topOverlay();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(findNamed<GameButton>(sheet, "more-sell")->isActive());
    click(findNamed<GameButton>(sheet, "more-buy"));
    auto* picker = topOverlay();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker, sheet);
    EXPECT_EQ(findNamed<GameButton>(picker, "picker-option-0")->label(), "(1) Lesser Potion 15💰");
    EXPECT_EQ(findNamed<GameButton>(picker, "picker-option-1")->label(), "(2) ghost_item 3💰");
    click(findNamed<GameButton>(picker, "picker-option-0"));
    EXPECT_EQ(topOverlay(), nullptr);
    ASSERT_GE(controller->log.size(), 2u);
    bool sent = false;
    for (const auto& e : controller->log) sent = sent || (e.isCommand && e.text.find("buy 1") != std::string::npos);
    EXPECT_TRUE(sent);
}

TEST_F(ExplorationScreenTest, StatusBarFollowsHitPointsAndCountsGoldUp) {
    StatusBar* bar = screen->statusBar();
    controller->session->playerHp = 12;
    controller->session->playerMaxHp = 0;
    screen->rebuildNow();
    EXPECT_EQ(bar->hpBarValue(), 0.0);
    EXPECT_EQ(bar->statTexts().first(), "❤️ 12/0");
    const int start = bar->displayedGold();
    controller->session->addGold(25);
    controller->pulseGoldDelta(25);
    ASSERT_TRUE(bar->toastDelta().has_value());
    EXPECT_EQ(*bar->toastDelta(), 25);
    ASSERT_NE(bar->toast(), nullptr);
    EXPECT_EQ(bar->toast()->text(), "+25");
    EXPECT_TRUE(waitUntil([&] { return bar->displayedGold() == start + 25 && !bar->countingUp(); }));
    EXPECT_TRUE(waitUntil([&] { return bar->toast() == nullptr; }));
    // Gold that changes without a pulse jumps at the next notification.
    controller->session->addGold(5);
    controller->toggleMap();  // any notification
    controller->toggleMap();
    EXPECT_EQ(bar->displayedGold(), start + 30);
    // A pulse without a gold change shows no toast.
    controller->pulseGoldDelta(0);
    EXPECT_FALSE(bar->toastDelta().has_value());
}

namespace {

// What the window shows of `w` now (its backing store), not a fresh paint of it.
QImage shownOf(QWidget* w) {
    QWidget* win = w->window();
    const QPoint at = w->mapTo(win, QPoint(0, 0));
    return win->screen()->grabWindow(win->winId(), at.x(), at.y(), w->width(), w->height()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The same part of the window painted afresh, what lies under `w` included.
QImage paintedOf(QWidget* w) {
    QWidget* win = w->window();
    const QRect r(w->mapTo(win, QPoint(0, 0)), w->size());
    return win->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
}

void addCompanions(GameSession& s, const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        CompanionState c;
        c.id = n;
        c.name = n;
        s.companions.set(n, c);
        s.companionList.push_back(n);
    }
}

}  // namespace

// The row moves when the toast goes or a value changes width; what the window
// shows of the bar then is what the bar paints afresh, never the old row left
// in places the move did not repaint.
TEST_F(ExplorationScreenTest, TheStatusBarShowsWholeAfterEveryChangeThatMovesItsRow) {
    StatusBar* bar = screen->statusBar();
    GameSession& s = *controller->session;
    s.score = 136;
    s.gold = 40;
    screen->rebuildNow();
    spin();
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a purchase's toast ended", [&] {
             s.addGold(-35);
             controller->pulseGoldDelta(-35);
         }},
        {"a sale's toast ended", [&] {
             s.addGold(995);
             controller->pulseGoldDelta(995);
         }},
        {"the score grew a digit", [&] {
             s.score = 1360;
             controller->consumePendingEnding();  // any notification
         }},
        {"a companion joined", [&] {
             addCompanions(s, {"Bram"});
             controller->consumePendingEnding();
         }},
    };
    // At their own pace the count-up ends well before the toast, so nothing of
    // the count repaints the bar when the toast goes.
    ui::setAnimationScale(0.25);
    for (const auto& cs : cases) {
        cs.change();
        ASSERT_TRUE(waitUntil([&] { return bar->toast() == nullptr && !bar->countingUp(); })) << cs.name;
        spin(4);
        EXPECT_TRUE(shownOf(bar) == paintedOf(bar)) << cs.name << ": the bar on screen is not the bar painted afresh";
    }
    ui::setAnimationScale(0);
}

// At full width every companion shows by name; only a bar with no room left cuts
// the party, with the ellipsis, and nothing of the row runs into the map button.
TEST_F(ExplorationScreenTest, TheStatusBarsPartyUsesTheRoomTheBarHas) {
    StatusBar* bar = screen->statusBar();
    addCompanions(*controller->session, {"Bram", "Pia", "Olwen"});
    for (int width : {1920, 1280, 480}) {
        window->resize(width, 720);
        nav->setGeometry(0, 0, width, 720);
        screen->rebuildNow();
        spin();
        const QString party = bar->statTexts().last();
        if (width >= 1280) {
            EXPECT_EQ(party.toStdString(), "👥 Bram, Pia, Olwen") << "at " << width;
        } else {
            EXPECT_TRUE(party.endsWith(QStringLiteral("…"))) << party.toStdString() << " at " << width;
        }
        EXPECT_LE(bar->statTextRects().back().right(), bar->mapToggle()->geometry().left()) << "at " << width;
    }
}

// While saving fails the bar says so in words where the row has room for them, and
// by the warning sign alone where it has not, so nothing in the row is cut.
TEST_F(ExplorationScreenTest, TheUnsavedMarkKeepsItsWordsOnlyWhereTheRowHasRoom) {
    StatusBar* bar = screen->statusBar();
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("ru"));
    const QString words = QString::fromStdString(AppLocalizations::of().saveFailedMark());
    controller->saveFailure = WriteFailure::diskFull;
    for (int width : {1280, 480}) {
        window->resize(width, 720);
        nav->setGeometry(0, 0, width, 720);
        screen->rebuildNow();
        spin();
        const QStringList texts = bar->statTexts();
        const QString mark = QStringLiteral("⚠️ ") + words;
        if (width >= 1280) {
            EXPECT_TRUE(texts.contains(mark)) << texts.join(" | ").toStdString();
        } else {
            EXPECT_FALSE(texts.contains(mark)) << texts.join(" | ").toStdString();
            EXPECT_TRUE(texts.filter(QStringLiteral("⚠️")).size() == 1) << texts.join(" | ").toStdString();
        }
        EXPECT_LE(bar->statTextRects().back().right(), bar->mapToggle()->geometry().left()) << "at " << width;
    }
    controller->saveFailure.reset();
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US"));
}

// The bar keeps the map button's measured width while its label stands; a new
// label, a new language or a new size must be measured again, or the label is cut.
TEST_F(ExplorationScreenTest, TheMapButtonReadsWholeAfterItsLabelItsLanguageOrTheSizeChanges) {
    const struct {
        const char* lang;
        bool toggle;
        int width;
    } steps[] = {{"en_US", false, 1280}, {"en_US", false, 520}, {"ru", false, 520}, {"ru", true, 520},
                 {"ja", false, 520},     {"ja", true, 900},     {"de", false, 900}, {"en_US", true, 900}};
    for (const auto& step : steps) {
        AppLocalizations::setCurrent(AppLocalizations::forLanguageTag(step.lang));
        if (step.toggle) controller->toggleMap();
        window->resize(step.width, 600);
        screen->rebuildNow();
        spin();
        const GameButton* map = screen->statusBar()->mapToggle();
        const ButtonLabelSizes sizes = map->currentSizes();
        EXPECT_TRUE(sizes.fitted && sizes.whole) << step.lang << " at " << step.width << ": \"" << map->label().toStdString()
                                                 << "\" in " << map->width() << "x" << map->height();
    }
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US"));
}

TEST_F(ExplorationScreenTest, GoldToastTextAndColourBySign) {
    GoldDeltaToast plus(0, {}), minus(-12, {});
    EXPECT_EQ(plus.text(), "+0");
    EXPECT_EQ(plus.color(), QColor::fromRgba(0xFF5CFF8A));
    EXPECT_EQ(minus.text(), "-12");
    EXPECT_EQ(minus.color(), QColor::fromRgba(0xFFFF8888));
}

TEST_F(ExplorationScreenTest, ANewerFlightReplacesTheOlderWhichStillCompletes) {
    int first = 0, second = 0;
    screen->flyItemToBag("coin", QPointF(10, 10), [&] { ++first; });
    QPointer<ItemFlyToBag> a = screen->flight();
    ASSERT_FALSE(a.isNull());
    screen->flyItemToBag("ghost", QPointF(300, 300), [&] { ++second; });
    EXPECT_EQ(first, 1);  // cut off, released at once
    ASSERT_NE(screen->flight(), nullptr);
    EXPECT_TRUE(a.isNull());  // the older one is gone from the screen
    EXPECT_TRUE(waitUntil([&] { return second == 1; }));
    EXPECT_EQ(screen->flight(), nullptr);
    EXPECT_EQ(first, 1);

    // Without a bag stat on screen no flight starts and the waiter is released at once.
    screen->statusBar()->hide();
    int third = 0;
    screen->flyItemToBag("coin", std::nullopt, [&] { ++third; });
    EXPECT_EQ(third, 1);
    EXPECT_EQ(screen->flight(), nullptr);
}

TEST_F(ExplorationScreenTest, AFlightInTheAirIsReleasedWhenTheScreenGoes) {
    int done = 0;
    screen->flyItemToBag("coin", std::nullopt, [&] { ++done; });
    ASSERT_NE(screen->flight(), nullptr);
    delete screen;
    screen = nullptr;
    EXPECT_EQ(done, 1);
}

TEST_F(ExplorationScreenTest, PickingUpAnItemFliesItIntoTheBag) {
    controller->executeCommand("take 1");
    spin(3);
    EXPECT_TRUE(waitUntil([&] { return screen->flight() != nullptr || controller->session->hasItem("coin"); }));
    EXPECT_TRUE(controller->session->hasItem("coin"));
}

TEST_F(ExplorationScreenTest, HidingTheMapWidensTheLogAtOnceSideBySide) {
    ASSERT_TRUE(screen->sideBySide());
    ASSERT_NE(screen->mapPanel(), nullptr);
    const int narrow = screen->storyLog()->width();
    controller->toggleMap();
    screen->rebuildNow();
    spin();
    EXPECT_EQ(screen->mapPanel(), nullptr);
    EXPECT_GT(screen->storyLog()->width(), narrow);
}

TEST_F(ExplorationScreenTest, TalkOpensTheDialogueOverItsPlayArea) {
    click(findNamed<GameButton>(screen, "quick-command-talk"));
    ASSERT_TRUE(controller->activeDialogue.has_value());
    screen->rebuildNow();
    ASSERT_NE(screen->dialogue(), nullptr);
    // While the talk is open the controller refuses commands.
    const auto before = controller->log.size();
    controller->executeCommand("look");
    EXPECT_EQ(controller->log.size(), before);
}

TEST_F(ExplorationScreenTest, AStackedLayoutFillsATallWindowAtTheScaleOfItsWidth) {
    // 600 × 1000 stacks. The play area takes the whole height, so the map gets real
    // room; its sizes follow the 16:9 box the width allows (about 330 high), never the
    // window's 1000, or the rows would grow wider than the window.
    window->resize(600, 1000);
    nav->setGeometry(0, 0, 600, 1000);
    spin();
    screen->rebuildNow();
    spin();
    ASSERT_FALSE(screen->sideBySide());
    QWidget* play = findNamed<QWidget>(screen, "exploration-play");
    ASSERT_NE(play, nullptr);
    EXPECT_GT(play->height(), 900);
    const double s = LandscapeLayout::uiScaleOf(play);
    EXPECT_LT(s, 1.0);  // the window's height alone would give 1.25
    auto* banner = play->findChild<GameBanner*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->height(), px(68 * s));
    // Every row fits the play area, the map has more than its tabs, and the log keeps room under it.
    ASSERT_NE(screen->mapPanel(), nullptr);
    EXPECT_LE(screen->commandRow()->geometry().bottom(), play->height());
    EXPECT_LT(screen->mapPanel()->geometry().bottom(), screen->storyLog()->geometry().top());
    EXPECT_GE(screen->mapPanel()->height(), play->height() / 5);
    EXPECT_GE(screen->mapPanel()->canvas()->height(), 100);
    EXPECT_GE(screen->storyLog()->height() + 4, screen->mapPanel()->height() - 1);
}

TEST_F(ExplorationScreenTest, TheLogsScrollThumbTakesTheInkOfTheShownLayer) {
    for (int i = 0; i < 80; ++i) controller->log.push_back({"Line " + std::to_string(i), false});
    controller->executeCommand("look");
    spin();
    QScrollBar* bar = screen->storyLog()->scrollBar();
    ASSERT_GT(bar->maximum(), 0);
    auto thumbInk = [&] {
        // Only the thumb is painted: the picture is transparent elsewhere.
        QImage img(bar->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        bar->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        int top = -1, bottom = -1;
        for (int y = 0; y < img.height(); ++y) {
            if (img.pixelColor(img.width() / 2, y).alpha() == 0) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        return top < 0 ? QColor() : img.pixelColor(img.width() / 2, (top + bottom) / 2);
    };
    auto expected = [](GameUiSkin skin) {
        QColor c = argb(GameUiTheme::data(skin).textMuted);
        c.setAlphaF(0.7);
        return c;
    };
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2 && std::abs(a.alpha() - b.alpha()) <= 2;
    };
    const QColor surface = thumbInk();
    EXPECT_TRUE(near(surface, expected(GameUiSkin::fantasy))) << surface.name(QColor::HexArgb).toStdString();
    // Down into the cave: the whole screen takes the cave's skin, the bar with it.
    controller->executeCommand("down");
    spin();
    ASSERT_EQ(controller->mapLayer, MapLayer::cave);
    const QColor cave = thumbInk();
    EXPECT_TRUE(near(cave, expected(GameUiSkin::cave))) << cave.name(QColor::HexArgb).toStdString();
    EXPECT_NE(surface.rgba(), cave.rgba());
}

// Every panel that sends a command and then closes, with the command answered by
// a page coming up over the exploration page at once (the journey's ending, a
// fight, game over): the page that came up is on top and in place, the panel is
// gone, and once that page goes the exploration page is back where it belongs.
TEST_F(ExplorationScreenTest, APanelClosingAfterItsCommandLeavesThePageItsCommandBroughtOnTop) {
    struct Panel {
        const char* name;
        std::function<void(ExplorationScreen*)> sendAndClose;
    };
    auto press = [](QWidget* root, const char* name) {
        auto* b = findNamed<GameButton>(root, name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    };
    const auto skin = GameUiSkin::fantasy;
    const Panel panels[] = {
        {"the take picker",
         [&](ExplorationScreen* s) {
             auto r = takePicker(s->controller());
             ASSERT_TRUE(r);
             s->showTargetPicker(*r);
             spin();
             press(nav->topRoute(), "picker-option-0");
         }},
        {"the bag's use",
         [&](ExplorationScreen* s) {
             InventoryPanel::show(s, s->controller(), InventoryPanelMode::usable, skin);
             spin();
             press(nav->topRoute(), "inventory-item-bread");
             spin();
             press(nav->topRoute(), "inventory-action-use");
         }},
        {"the bag's drop",
         [&](ExplorationScreen* s) {
             InventoryPanel::show(s, s->controller(), InventoryPanelMode::droppable, skin);
             spin();
             press(nav->topRoute(), "inventory-item-stone");
             spin();
             press(nav->topRoute(), "inventory-action-drop");
         }},
        {"the scroll's destinations",
         [&](ExplorationScreen* s) {
             InventoryPanel::show(s, s->controller(), InventoryPanelMode::usable, skin);
             spin();
             press(nav->topRoute(), "inventory-item-magic_scroll");
             spin();
             press(nav->topRoute(), "inventory-action-use");
             spin();
             press(nav->topRoute(), "teleport-clearing");
         }},
    };
    struct Answer {
        const char* name;
        std::function<void(GameController&, ExplorationScreen*)> bringPage;
    };
    const Answer answers[] = {
        {"the journey's ending", [](GameController& c, ExplorationScreen*) { c.pendingEnding = EndingKind::mainClear; }},
        {"game over",
         [](GameController& c, ExplorationScreen* s) {
             c.pendingEnding = EndingKind::gameOver;
             EndingFlow::presentIfNeeded(s, c, {});
         }},
        {"a fight",
         [this](GameController& c, ExplorationScreen*) {
             nav->push(new TurnCombatScreen(c), LandscapePageRoute::battle());
         }},
    };
    for (const Panel& panel : panels) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(panel.name) + " answered by " + answer.name);
            auto& session = *controller->session;
            session.currentRoomId = "forest_entrance";
            session.rooms.find("clearing")->visited = true;
            session.rooms.find("forest_entrance")->items = {"coin", "lantern"};
            for (const char* id : {"bread", "stone", "magic_scroll"}) session.inventory.set(id, 1);
            screen->rebuildNow();
            // The page comes up inside the command, while the panel is still open.
            bool armed = true;
            const auto id = controller->addListener([&] {
                if (!armed || !controller->busy) return;
                armed = false;
                answer.bringPage(*controller, screen);
            });
            panel.sendAndClose(screen);
            spin(10);
            controller->removeListener(id);
            EXPECT_FALSE(armed) << "no command reached the controller";
            QWidget* top = nav->topRoute();
            ASSERT_NE(top, screen);
            EXPECT_FALSE(nav->isOverlay(top)) << "a panel is still on top";
            for (QWidget* r : nav->routes()) EXPECT_EQ(qobject_cast<LandscapeOverlayRoute*>(r), nullptr);
            EXPECT_TRUE(top->isVisible());
            EXPECT_EQ(top->x(), 0);
            nav->removeRoute(top);
            ASSERT_TRUE(waitUntil([&] { return nav->topRoute() == screen && screen->isVisible() && screen->x() == 0; }));
            controller->pendingEnding = EndingKind::none;
            spin();
        }
    }
}

// Assistive technology sees the compass's four arrows as buttons with their names,
// enabled or not, and pressing one there walks as a click does.
TEST_F(ExplorationScreenTest, CompassArrowsAreNamedButtonsThatAssistiveTechnologyCanPress) {
    auto* pad = findNamed<DirectionPad>(screen->dock(), "direction-pad");
    ASSERT_NE(pad, nullptr);
    const auto& t = AppLocalizations::of();
    const struct {
        Direction dir;
        std::string name;
    } arrows[] = {{Direction::north, t.dirNorth()}, {Direction::west, t.dirWest()},
                  {Direction::east, t.dirEast()},   {Direction::south, t.dirSouth()}};
    for (bool busy : {false, true}) {
        controller->busy = busy;
        screen->dock()->refresh();
        for (const auto& a : arrows) {
            SCOPED_TRACE(a.name + (busy ? ", busy" : ""));
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(pad->arrowButton(a.dir));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->role(), QAccessible::Button);
            EXPECT_EQ(button->text(QAccessible::Name).toStdString(), a.name);
            EXPECT_EQ(button->state().disabled, busy);
            EXPECT_TRUE(pad->rect().contains(button->rect().center() - pad->mapToGlobal(QPoint(0, 0))))
                << "over its arrow, inside the pad";
        }
    }
    controller->busy = false;
    screen->dock()->refresh();
    QAccessibleInterface* east = QAccessible::queryAccessibleInterface(pad->arrowButton(Direction::east));
    ASSERT_NE(east->actionInterface(), nullptr);
    east->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(waitUntil([&] { return controller->session->currentRoomId == "clearing"; }));
}

class FloatingPadTest : public ExplorationScreenTest {
protected:
    void TearDown() override {
        UiPreferences::instance().setShowFloatingMovePad(false);
        ExplorationScreenTest::TearDown();
    }
    FloatingMovePad* floating() const { return findNamed<FloatingMovePad>(screen, "floating-move-pad"); }
};

// Off by default; switched on, a pad floats in the story log's corner, walks by mouse
// like the dock's own, follows the busy flag and leaves fights and the switch alone.
TEST_F(FloatingPadTest, TheSettingsSwitchShowsAMovePadInTheLogsCornerThatWalksByMouse) {
    EXPECT_FALSE(UiPreferences::instance().showFloatingMovePad());
    EXPECT_EQ(floating(), nullptr);

    UiPreferences::instance().setShowFloatingMovePad(true);
    spin();
    FloatingMovePad* pad = floating();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->isVisible());
    const QRect log = screen->storyLog()->geometry();
    const int margin = px(ExplorationLayoutConstants::floatingPadMarginFor(pad));
    EXPECT_TRUE(log.contains(pad->geometry())) << "over the log";
    EXPECT_EQ(pad->geometry().right(), log.right() - margin);
    EXPECT_EQ(pad->geometry().bottom(), log.bottom() - margin);
    EXPECT_EQ(QApplication::widgetAt(pad->mapToGlobal(pad->rect().center())), pad->compass())
        << "nothing lies over it";

    auto clickArrow = [&](Direction d) {
        const QPoint at = pad->compass()->hitRect(d).center().toPoint();
        QTest::mouseClick(pad->compass(), Qt::LeftButton, Qt::NoModifier, at);
        spin();
    };
    const struct {
        const char* from;
        std::function<void()> press;
        const char* to;
    } walks[] = {
        {"forest_entrance", [&] { clickArrow(Direction::east); }, "clearing"},
        {"clearing", [&] { clickArrow(Direction::north); }, "meadow"},
        {"forest_entrance", [&] { QTest::mouseClick(pad->upDown()->downButton(), Qt::LeftButton); spin(); },
         "cave_hall"},
    };
    for (const auto& w : walks) {
        SCOPED_TRACE(w.to);
        controller->session->currentRoomId = w.from;
        w.press();
        EXPECT_TRUE(waitUntil([&] { return controller->session->currentRoomId == w.to; }));
    }

    controller->session->currentRoomId = "forest_entrance";
    controller->busy = true;
    screen->rebuildNow();
    clickArrow(Direction::east);
    EXPECT_EQ(controller->session->currentRoomId, "forest_entrance") << "no walk while a command runs";
    controller->busy = false;
    controller->session->inCombat = true;
    screen->rebuildNow();
    EXPECT_FALSE(pad->isVisible()) << "no move pad in a fight";
    controller->session->inCombat = false;
    screen->rebuildNow();
    EXPECT_TRUE(pad->isVisible());

    UiPreferences::instance().setShowFloatingMovePad(false);
    spin();
    EXPECT_EQ(floating(), nullptr);
}

// The pad covers the log's corner, where the newest line ends: at every size
// that line keeps clear of it (above it or wrapped before it), and the log
// takes the room back when the pad goes.
TEST_F(FloatingPadTest, TheNewestLogLineStaysAboveThePadAtEverySize) {
    for (int i = 0; i < 30; ++i) {
        controller->log.push_back({"Line " + std::to_string(i) + ": a path leads north between the birches, and "
                                   "brambles crowd the way south, where the trade road runs (trade, buy, sell).",
                                   false});
    }
    UiPreferences::instance().setShowFloatingMovePad(true);
    StoryLogView* log = screen->storyLog();
    for (QSize size : {QSize(480, 270), QSize(800, 450), QSize(1280, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window->resize(size);
        nav->setGeometry(QRect(QPoint(0, 0), size));
        spin();
        screen->rebuildNow();
        spin(4);
        FloatingMovePad* pad = floating();
        ASSERT_NE(pad, nullptr);
        ASSERT_TRUE(pad->isVisible());
        EXPECT_TRUE(log->atEnd());
        const QRectF newest = log->newestLineRect().translated(log->pos());
        ASSERT_FALSE(newest.isEmpty());
        EXPECT_FALSE(newest.intersects(QRectF(pad->geometry()))) << "the newest line runs under the pad";
        EXPECT_LE(newest.bottom(), log->geometry().bottom()) << "the newest line's end is scrolled out of the log";
    }
    UiPreferences::instance().setShowFloatingMovePad(false);
    spin();
    screen->rebuildNow();
    spin(4);
    EXPECT_EQ(log->bottomInset(), 0);
    EXPECT_GT(log->newestLineRect().right(), log->width() * 0.7) << "the lines still wrap before the pad";
    EXPECT_TRUE(log->atEnd());
    EXPECT_GT(log->newestLineRect().bottom(), log->height() * 0.8) << "the room kept for the pad stays empty";
}
