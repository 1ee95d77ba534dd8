// The exploration page's keys and the focus ring, through the window with key
// events only: the page keeps Enter, Shift+arrows and the movement keys after
// every panel, picker, talk and guide; the ring sits on the control Enter
// presses however the list under it scrolls or the panel around it grows; the
// language list and the story log take the keyboard.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "exploration_page_fixture.h"
#include "exploration_world.h"
#include "l10n/app_localizations.h"
#include "services/locale_preferences.h"
#include "services/tutorial_preferences.h"
#include "ui/components/game_button.h"
#include "ui/components/landscape_overlay.h"
#include "ui/settings/settings_overlay.h"
#include "ui/tutorial/ui_tutorial_overlay.h"
#include "widgets/command_input_row.h"
#include "widgets/inventory_panel.h"
#include "widgets/map_graph_canvas.h"
#include "widgets/npc_dialogue_overlay.h"
#include "widgets/quick_command_panel.h"
#include "widgets/story_log_view.h"
#include "widgets/vorn_map_panel.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

class ExplorationKeys : public ExplorationPageFixture {
public:
    // The table's steps reach the page and its keys from outside the test's body.
    using ExplorationPageFixture::controller;
    using ExplorationPageFixture::nav;
    using ExplorationPageFixture::screen;

    void SetUp() override {
        open(makeExplorationController());
        if (!controller->session) controller->startNewGame(0);
        screen->rebuildNow();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        screen->setFocus();
        rest();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(window->windowHandle(), k, m);
        rest();
    }
    void rest() {
        spin(3);
        (void)waitUntil([&] { return !nav->animating(); }, 5000);
        spin(2);
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    LandscapeOverlayRoute* panel() const { return qobject_cast<LandscapeOverlayRoute*>(nav->topRoute()); }
    QLineEdit* field() const { return screen->commandRow()->field(); }
    // Tab until the control named so has the focus; false when a round never reaches it.
    bool tabTo(const QWidget* target) {
        for (int i = 0; i < 60 && focused() != target; ++i) key(Qt::Key_Tab);
        return focused() == target;
    }
    bool tabTo(const char* name) { return tabTo(findNamed<QWidget>(nav->topRoute(), name)); }
    QPointF mapTranslation() const { return screen->mapPanel()->canvas()->camera().translation; }
    // The ring drawn exactly around the focused control, as the navigator sees it.
    void expectRingOnFocus(const char* when) {
        SCOPED_TRACE(when);
        QWidget* f = focused();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(nav->focusRingTarget(), f);
        EXPECT_EQ(nav->focusRingRect(), QRect(f->mapTo(nav, QPoint(0, 0)), f->size()));
    }
    // The page's keys are the page's: Enter opens the row, Escape leaves it, Shift+Right pans.
    void expectPageKeys() {
        EXPECT_EQ(nav->topRoute(), screen);
        EXPECT_EQ(nav->focusRingTarget(), nullptr) << "the ring stayed on "
                                                   << nav->focusRingTarget()->objectName().toStdString();
        key(Qt::Key_Return);
        EXPECT_TRUE(field()->hasFocus()) << "Enter went to " << focused()->objectName().toStdString();
        EXPECT_EQ(nav->topRoute(), screen);
        key(Qt::Key_Escape);
        EXPECT_EQ(focused(), screen);
        expectShiftArrowsPan();
        EXPECT_EQ(nav->topRoute(), screen);
    }
    // Zoomed all the way in, the small map has room to pan one way or the other.
    void expectShiftArrowsPan() {
        for (int i = 0; i < 6; ++i) key(Qt::Key_Plus);
        const QPointF before = mapTranslation();
        key(Qt::Key_Right, Qt::ShiftModifier);
        key(Qt::Key_Down, Qt::ShiftModifier);
        const QPointF one = mapTranslation();
        key(Qt::Key_Left, Qt::ShiftModifier);
        key(Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_TRUE(one != before || mapTranslation() != one) << "Shift+arrows did not pan the map";
    }
    void fillBag() {
        for (const char* id : {"stone", "lesser_potion", "focus_draught", "smoke_bomb", "magic_scroll", "bread", "coin",
                               "lantern", "charm", "big_pack"}) {
            controller->session->inventory.set(id, 1);
        }
        screen->rebuildNow();
        rest();
    }
};

struct PanelCase {
    const char* what;
    const char* opener;  // the page's button Tab and Enter press, or none
    std::function<void(ExplorationKeys&)> open;   // what opens it otherwise
    std::function<void(ExplorationKeys&)> close;  // by keys only
    bool ringBackOnOpener = false;                 // the opener still stands when it closes
};

}  // namespace

// Whatever was open, once it has gone Enter reaches the command row and Shift+arrows
// the map: the ring comes back only on an opener that still stands, and one Escape
// lets it go; a vanished control never hands the focus to the next button; with
// nothing walked to by Tab the row holds the cursor.
TEST_F(ExplorationKeys, AfterEachPanelClosesThePageKeepsItsKeys) {
    auto escape = [](ExplorationKeys& t) { t.key(Qt::Key_Escape); };
    const std::vector<PanelCase> cases = {
        {"bag", "quick-command-inv", {}, escape, true},
        {"bag, an item's detail", "quick-command-inv", {},
         [](ExplorationKeys& t) {
             t.key(Qt::Key_Return);  // the first row's detail
             t.key(Qt::Key_Escape);
             t.key(Qt::Key_Escape);
         },
         true},
        {"settings", "settings-gear", {}, escape, true},
        {"take picker, a thing taken", "quick-command-take", {}, [](ExplorationKeys& t) { t.key(Qt::Key_Return); },
         true},
        {"take picker, the last thing taken", "quick-command-take", {},
         [](ExplorationKeys& t) {
             t.key(Qt::Key_Return);
             ASSERT_EQ(t.nav->topRoute(), t.screen);
             t.key(Qt::Key_Return);  // the ring is back on Take: the picker again
             t.key(Qt::Key_Return);
         },
         false},
        {"talk", nullptr,
         [](ExplorationKeys& t) {
             t.controller->executeCommand("talk");
             t.rest();
             ASSERT_NE(t.screen->dialogue(), nullptr);
         },
         escape},
        {"guide", nullptr,
         [](ExplorationKeys& t) {
             TutorialPreferences::instance().requestExploreReplay();
             ASSERT_TRUE(waitUntil([&] { return t.screen->tutorial() != nullptr; }));
             t.rest();
             t.key(Qt::Key_Return);
         },
         escape},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.what);
        controller->startNewGame(0);
        screen->rebuildNow();
        rest();
        screen->setFocus();
        QPointer<QWidget> opener;
        if (c.opener) {
            opener = findNamed<QAbstractButton>(screen, c.opener);
            ASSERT_TRUE(tabTo(opener)) << c.opener;
            key(Qt::Key_Return);
        } else {
            c.open(*this);
        }
        if (HasFatalFailure()) return;
        ASSERT_TRUE(panel() || screen->dialogue() || screen->tutorial()) << "nothing opened";
        c.close(*this);
        if (HasFatalFailure()) return;
        EXPECT_EQ(nav->topRoute(), screen);
        EXPECT_EQ(screen->dialogue(), nullptr);
        EXPECT_EQ(screen->tutorial(), nullptr);
        if (c.ringBackOnOpener) {
            EXPECT_EQ(focused(), opener.data());
            expectRingOnFocus("back on the opener");
            key(Qt::Key_Escape);
            EXPECT_EQ(focused(), screen);
        } else if (c.opener) {
            // The player walked the buttons by Tab and the opener has gone: the keys are the page's.
            EXPECT_EQ(focused(), screen);
        } else {
            // Nothing walked to by Tab: the keys rest in the command row.
            EXPECT_EQ(focused(), field());
        }
        expectPageKeys();
    }
}

// A button reached by Tab lets the keys go on an arrow, which also walks; Shift+arrows
// pan the map whatever wears the ring.
TEST_F(ExplorationKeys, AnArrowOnATabbedButtonWalksAndShiftArrowsPan) {
    auto* bag = findNamed<GameButton>(screen, "quick-command-inv");
    ASSERT_TRUE(tabTo(bag));
    const std::string room = controller->session->currentRoomId;
    key(Qt::Key_Right);
    EXPECT_EQ(focused(), screen);
    EXPECT_NE(controller->session->currentRoomId, room) << "the arrow did not walk";
    EXPECT_EQ(nav->focusRingTarget(), nullptr);

    // Shift+arrows pan while a button has the ring, and the ring stays where it was.
    ASSERT_TRUE(tabTo(bag));
    expectShiftArrowsPan();
    EXPECT_EQ(nav->topRoute(), screen);
}

// In a bag longer than its list, the ring follows the row Enter opens as the list
// scrolls by keys or by the wheel, and back from a detail the list is on that row.
TEST_F(ExplorationKeys, TheRingFollowsTheBagsRowsAsTheyScroll) {
    window->resize(800, 450);
    nav->setGeometry(0, 0, 800, 450);
    fillBag();
    InventoryPanel::show(screen, *controller, InventoryPanelMode::all, GameUiSkin::fantasy);
    rest();
    auto* rows = panel()->findChild<QScrollArea*>("inventory-rows");
    ASSERT_NE(rows, nullptr);
    QScrollBar* bar = rows->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the bag does not scroll at this size";
    expectRingOnFocus("opened");
    for (int i = 0; i < 9; ++i) key(Qt::Key_Down);
    ASSERT_GT(bar->value(), 0) << "the list did not follow the focus";
    expectRingOnFocus("scrolled by the arrows");
    QWidget* row = focused();
    const QString name = row->objectName();
    ASSERT_TRUE(name.startsWith("inventory-item-"));

    // The wheel scrolls back a little: the ring goes with the row.
    const QPoint at = rows->viewport()->rect().center();
    QWheelEvent wheel(at, rows->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 40), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    const int scrolled = bar->value();
    QApplication::sendEvent(rows->viewport(), &wheel);
    rest();
    ASSERT_LT(bar->value(), scrolled);
    ASSERT_EQ(focused(), row);
    // The ring may only show the part of the row the list and the panel leave in view.
    QRect visible(row->mapTo(nav, QPoint(0, 0)), row->size());
    for (QWidget* p = row->parentWidget(); p != nav; p = p->parentWidget()) {
        visible &= QRect(p->mapTo(nav, QPoint(0, 0)), p->size());
    }
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(nav->focusRingRect(), visible) << "the ring stayed where the row was";

    // Into the row's detail and back: the same row, in view, with the ring.
    key(Qt::Key_Return);
    ASSERT_NE(panel()->findChild<QWidget*>("inventory-detail-" + name.mid(15)), nullptr);
    key(Qt::Key_Escape);
    rows = panel()->findChild<QScrollArea*>("inventory-rows");
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName(), name);
    EXPECT_TRUE(rows->viewport()->rect().contains(
        QRect(focused()->mapTo(rows->viewport(), QPoint(0, 0)), focused()->size())))
        << "the row is out of view";
    expectRingOnFocus("back from the detail");
}

// Opening About grows the panel, which moves every control in it; the ring moves with its header.
TEST_F(ExplorationKeys, TheRingStaysOnAboutAsItsSectionOpens) {
    SettingsEntry::open(screen, GameUiSkin::fantasy, TutorialScope::explore, {});
    rest();
    ASSERT_TRUE(tabTo("settings-about-expansion"));
    const QRect closedAt = nav->focusRingRect();
    key(Qt::Key_Return);
    auto* settings = qobject_cast<SettingsPanel*>(panel()->body());
    ASSERT_TRUE(settings->aboutBody()->isVisible());
    EXPECT_NE(focused()->mapTo(nav, QPoint(0, 0)), closedAt.topLeft()) << "the panel did not move: nothing shown";
    expectRingOnFocus("About open");
}

// Tab reaches the language list; the arrows only show another language, Enter
// asks the restart question, and leaving without Enter keeps the language.
TEST_F(ExplorationKeys, TheLanguageIsChangedWithKeysOnly) {
    auto& locale = LocalePreferences::instance();
    const std::string before = locale.tagInForce();
    SettingsEntry::open(screen, GameUiSkin::fantasy, TutorialScope::explore, {});
    rest();
    auto* settings = qobject_cast<SettingsPanel*>(panel()->body());
    QComboBox* list = settings->languageList();
    ASSERT_TRUE(tabTo(list));
    expectRingOnFocus("on the list");
    const int start = list->currentIndex();

    // Walked past and left: nothing asked, nothing changed.
    key(start + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_NE(list->currentIndex(), start);
    EXPECT_EQ(panel()->body(), settings) << "an arrow asked the restart question";
    key(Qt::Key_Tab);
    EXPECT_EQ(list->currentIndex(), start);
    EXPECT_EQ(locale.tagInForce(), before);

    // A language's first letter shows it: the letter is the list's, not the command row's beneath.
    ASSERT_TRUE(tabTo(list));
    key(Qt::Key_I);
    EXPECT_EQ(list->currentText(), QStringLiteral("Italiano"));
    EXPECT_TRUE(screen->commandRow()->field()->text().isEmpty());
    key(Qt::Key_Tab);
    EXPECT_EQ(list->currentIndex(), start);

    // Chosen with Enter, cancelled, then confirmed.
    ASSERT_TRUE(tabTo(list));
    key(Qt::Key_Home);
    const QString chosen = list->currentData().toString();
    ASSERT_NE(chosen.toStdString(), before);
    key(Qt::Key_Return);
    ASSERT_TRUE(panel()->property("vornConfirmDialog").toBool()) << "Enter asked nothing";
    key(Qt::Key_Escape);
    EXPECT_EQ(locale.tagInForce(), before);
    EXPECT_EQ(focused(), list);
    EXPECT_EQ(list->currentIndex(), start);
    key(Qt::Key_Home);
    key(Qt::Key_Return);
    ASSERT_TRUE(tabTo("confirm-ok"));
    key(Qt::Key_Return);
    EXPECT_EQ(locale.tagInForce(), chosen.toStdString());
    locale.setTag(before);
}

// Page Up and Page Down read back through the story from an empty command row and
// climb otherwise; Tab reaches the log, where the arrows scroll it.
TEST_F(ExplorationKeys, TheStoryLogScrollsWithKeysOnly) {
    for (int i = 0; i < 40; ++i) controller->executeCommand("look");
    rest();
    StoryLogView* log = screen->storyLog();
    QScrollBar* bar = log->scrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), bar->maximum());
    const int commands = static_cast<int>(controller->log.size());

    key(Qt::Key_Return);
    ASSERT_TRUE(field()->hasFocus());
    key(Qt::Key_PageUp);
    const int pagedUp = bar->value();
    EXPECT_LT(pagedUp, bar->maximum());
    EXPECT_GT(pagedUp, bar->maximum() - log->height()) << "more than a page at once";
    key(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(static_cast<int>(controller->log.size()), commands) << "the row sent something";
    // With something typed the keys are the row's text, the log stays.
    key(Qt::Key_L);
    key(Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), bar->maximum());
    field()->clear();
    key(Qt::Key_Escape);

    // Outside the row Page Up climbs, as Q does.
    const std::string room = controller->session->currentRoomId;
    key(Qt::Key_PageUp);
    EXPECT_NE(controller->session->currentRoomId, room);
    EXPECT_EQ(bar->value(), bar->maximum());
    key(Qt::Key_PageDown);
    EXPECT_EQ(controller->session->currentRoomId, room);

    // By Tab, with the ring: the arrows, the paging keys, Home and End.
    ASSERT_TRUE(tabTo(log));
    expectRingOnFocus("on the log");
    const int end = bar->value();
    key(Qt::Key_Up);
    EXPECT_LT(bar->value(), end);
    key(Qt::Key_Down);
    EXPECT_EQ(bar->value(), end);
    key(Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    key(Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(controller->session->currentRoomId, room) << "a key for the log moved the hero";
    // Escape gives the keys back to the page without asking to leave.
    key(Qt::Key_Escape);
    EXPECT_EQ(focused(), screen);
    EXPECT_EQ(nav->topRoute(), screen);
}

// Each guide step shows the ring on Next, which Enter presses, whether the guide
// came up by itself or was replayed from the settings opened from the gear by Tab;
// the gear under the guide wears no ring, and gets it back once the guide is over.
TEST_F(ExplorationKeys, EachGuideStepRingsTheNextButton) {
    struct Case {
        const char* what;
        bool fromSettings;
    };
    for (const Case c : {Case{"asked for", false}, Case{"replayed from the settings", true}}) {
        SCOPED_TRACE(c.what);
        screen->setFocus();
        QPointer<QWidget> gear = findNamed<QWidget>(screen, "settings-gear");
        if (c.fromSettings) {
            ASSERT_TRUE(tabTo(gear));
            key(Qt::Key_Return);
            ASSERT_NE(panel(), nullptr);
            ASSERT_TRUE(tabTo("settings-replay-guide"));
            key(Qt::Key_Return);
        } else {
            TutorialPreferences::instance().requestExploreReplay();
        }
        ASSERT_TRUE(waitUntil([&] { return screen->tutorial() != nullptr; }));
        UiTutorialOverlay* guide = screen->tutorial();
        for (int step = 0; screen->tutorial() && step < 12; ++step) {
            SCOPED_TRACE(step);
            ASSERT_TRUE(waitUntil([&] { return !guide->busy(); }));
            rest();
            EXPECT_EQ(focused(), guide->nextButton());
            expectRingOnFocus("on Next");
            EXPECT_NE(nav->focusRingTarget(), gear.data());
            key(Qt::Key_Return);
        }
        ASSERT_EQ(screen->tutorial(), nullptr);
        rest();
        if (c.fromSettings) {
            EXPECT_EQ(focused(), gear.data());
            expectRingOnFocus("back on the gear");
            key(Qt::Key_Escape);
        } else {
            EXPECT_EQ(focused(), field());
            EXPECT_EQ(nav->focusRingTarget(), nullptr);
        }
    }
}
