// The page stack, overlays, the confirm dialog and the exits.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "qt_app.h"
#include "shown_whole.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/game_text.h"
#include "ui/components/landscape_overlay.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

using namespace vorn;
using vorn::testing::findNamed;
using vorn::testing::shownWhole;
using vorn::testing::spin;
using vorn::testing::waitUntil;

namespace {

// A page that notes when it is destroyed.
class Page : public QWidget {
public:
    Page(std::vector<std::string>* gone, std::string name) : _gone(gone), _name(std::move(name)) {
        setObjectName(QString::fromStdString(_name));
    }
    ~Page() override {
        if (_gone) _gone->push_back(_name);
    }

private:
    std::vector<std::string>* _gone;
    std::string _name;
};

struct Stage {
    QWidget window;
    Navigator* nav;
    explicit Stage(QSize size = {1280, 720}) {
        window.resize(size);
        nav = new Navigator(&window);
        nav->setGeometry(0, 0, size.width(), size.height());
        window.show();
    }
};

}  // namespace

TEST(Navigator, TopPageIgnoresOverlaysAbovePages) {
    Stage s;
    auto* home = new Page(nullptr, "home");
    auto* play = new Page(nullptr, "play");
    s.nav->push(home, {});
    s.nav->push(play, LandscapePageRoute::of());
    auto* overlay = LandscapeOverlay::show(play, GameUiSkin::fantasy, "Menu", new QWidget());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(s.nav->topRoute(), overlay);
    EXPECT_EQ(s.nav->topPage(), play);
    EXPECT_TRUE(s.nav->isTopPage(play));
    EXPECT_FALSE(s.nav->isTopPage(home));
    EXPECT_EQ(s.nav->routeOf(overlay->body()), overlay);
    EXPECT_EQ(s.nav->routeOf(play), play);
    // Popping the page under the overlay takes the overlay with it, at once.
    s.nav->popRoute(play);
    EXPECT_EQ(s.nav->routeCount(), 1);
    EXPECT_EQ(s.nav->topPage(), home);
    EXPECT_TRUE(waitUntil([&] { return s.nav->findChild<QWidget*>("play") == nullptr; }));
}

TEST(Navigator, ReplacingTheStackTearsDownFromTheTop) {
    std::vector<std::string> gone;  // outlives the stage, whose pages write to it
    Stage s;
    s.nav->push(new Page(&gone, "title"), {});
    s.nav->push(new Page(&gone, "explore"), LandscapePageRoute::of());
    s.nav->push(new Page(&gone, "combat"), LandscapePageRoute::battle());
    auto* fresh = new Page(&gone, "fresh");
    s.nav->replaceAll(fresh, LandscapePageRoute::plain());
    EXPECT_EQ(s.nav->routeCount(), 1);
    EXPECT_EQ(s.nav->topPage(), fresh);
    ASSERT_TRUE(waitUntil([&] { return gone.size() == 3; }));
    EXPECT_EQ(gone, (std::vector<std::string>{"combat", "explore", "title"}));
}

// A journey lays out its own words (the log, its answers); when the stack is
// replaced (the return to the title) they are let go, so each return to the
// title starts from the same memory instead of a little more.
TEST(Navigator, ReplacingTheStackLetsTheJourneysLaidOutTextGo) {
    Stage s;
    s.nav->push(new Page(nullptr, "title"), {});
    int keptAtFirstTitle = -1;
    for (int journey = 0; journey < 3; ++journey) {
        SCOPED_TRACE("journey " + std::to_string(journey));
        s.nav->push(new Page(nullptr, "explore"), LandscapePageRoute::of());
        for (int line = 0; line < 300; ++line) {
            measureText(QStringLiteral("You walk on, step %1 of journey %2.").arg(line).arg(journey), TextStyle{}, 400);
        }
        ASSERT_GE(keptTextLayouts(), 300);
        s.nav->replaceAll(new Page(nullptr, "title"), LandscapePageRoute::plain());
        ASSERT_TRUE(waitUntil([&] { return s.nav->findChild<QWidget*>("explore") == nullptr; }));
        spin();
        EXPECT_LT(keptTextLayouts(), 300) << "the journey's words are still kept";
        if (keptAtFirstTitle < 0) keptAtFirstTitle = keptTextLayouts();
        EXPECT_LE(keptTextLayouts(), keptAtFirstTitle);
    }
}

TEST(Navigator, APageStillLeavingGoesBeforeThePagesLeftWhenTheStackIsDestroyed) {
    std::vector<std::string> gone;
    {
        ui::setAnimationScale(1.0);  // the popped page is still sliding out when the window closes
        Stage s;
        s.nav->push(new Page(&gone, "title"), {});
        s.nav->push(new Page(&gone, "explore"), LandscapePageRoute::of());
        s.nav->push(new Page(&gone, "combat"), LandscapePageRoute::battle());
        s.nav->pop();
        EXPECT_EQ(s.nav->routeCount(), 2);
        ui::setAnimationScale(0.0);
        EXPECT_TRUE(gone.empty());
    }
    // The title owns what the others point at: it goes last, the leaving page first.
    EXPECT_EQ(gone, (std::vector<std::string>{"combat", "explore", "title"}));
}

TEST(Navigator, TheLastRouteStaysAndResultsArriveAfterThePop) {
    Stage s;
    s.nav->push(new Page(nullptr, "only"), {});
    s.nav->pop();
    EXPECT_EQ(s.nav->routeCount(), 1);
    std::optional<QVariant> got;
    bool called = false;
    s.nav->push(new Page(nullptr, "second"), LandscapePageRoute::of(), [&](std::optional<QVariant> v) {
        called = true;
        got = v;
    });
    s.nav->pop(QVariant(7));
    EXPECT_FALSE(called);  // never inside the popping call
    ASSERT_TRUE(waitUntil([&] { return called; }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->toInt(), 7);
}

TEST(Navigator, AButtonMayRemoveItsOwnPageInsideItsHandler) {
    std::vector<std::string> gone;  // outlives the stage, whose pages write to it
    Stage s;
    s.nav->push(new Page(&gone, "title"), {});
    auto* page = new Page(&gone, "explore");
    auto* layout = new QVBoxLayout(page);
    QPointer<Page> guard(page);
    auto* button = new GameButton("Leave", QString("title"), [&s, &gone] {
        // Everything at once: pop, and replace the stack from the same handler.
        s.nav->pop();
        s.nav->replaceAll(new Page(&gone, "fresh"), LandscapePageRoute::plain());
    });
    button->setButtonHeight(40);
    layout->addWidget(button);
    s.nav->push(page, {});
    spin();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull() && gone.size() == 2; }));
    EXPECT_EQ(s.nav->routeCount(), 1);
    EXPECT_EQ(s.nav->topPage()->objectName(), "fresh");
}

TEST(ScreenGuard, TellsWhetherTheScreenIsStillOnTheStack) {
    Stage s;
    s.nav->push(new Page(nullptr, "title"), {});
    auto* page = new Page(nullptr, "explore");
    auto* child = new QWidget(page);
    s.nav->push(page, {});
    const ScreenGuard guard(child);
    EXPECT_TRUE(guard.shown());
    s.nav->pop();
    EXPECT_FALSE(guard.shown());
}

TEST(LandscapeOverlay, PanelSizeAndPlaceComeFromTheWindowAndFollowIt) {
    const struct {
        QSize window;
        int width;
        bool centred;
        int maxHeight;
    } cases[] = {{{1280, 720}, 480, true, 662}, {{800, 450}, 336, false, 414}};
    for (const auto& c : cases) {
        Stage s(c.window);
        s.nav->push(new Page(nullptr, "page"), {});
        auto* tall = new QWidget();
        tall->setMinimumHeight(3000);
        auto* route = LandscapeOverlay::show(s.nav->topPage(), GameUiSkin::cave, "Tall", tall);
        spin();
        const QRect panel = route->panel()->geometry();
        EXPECT_EQ(panel.width(), c.width) << c.window.width();
        EXPECT_EQ(panel.height(), c.maxHeight) << c.window.width();
        if (c.centred) EXPECT_EQ(panel.x(), (c.window.width() - c.width) / 2);
        else EXPECT_EQ(panel.right() + 1, c.window.width() - 8);
        // A window changed afterwards places and sizes the panel anew, so a
        // window made smaller never leaves the panel hanging over its edge.
        for (const QSize later : {c.window * 2, QSize(480, 270)}) {
            s.window.resize(later);
            s.nav->resize(later);
            spin();
            const QRect moved = route->panel()->geometry();
            EXPECT_EQ(moved.width(), px(LandscapeLayout::overlayPanelWidth(QSizeF(later)))) << later.width();
            EXPECT_TRUE(QRect(QPoint(0, 0), later).contains(moved)) << later.width();
        }
    }
}

TEST(GameConfirmDialog, TrueOnlyForTheConfirmButton) {
    enum How { confirm, cancel, closeButton, backdrop };
    const struct {
        How how;
        bool answer;
    } cases[] = {{confirm, true}, {cancel, false}, {closeButton, false}, {backdrop, false}};
    for (const auto& c : cases) {
        Stage s;
        s.nav->push(new Page(nullptr, "page"), {});
        std::optional<bool> answer;
        int dismissed = 0;
        auto* route = GameConfirmDialog::show(s.nav->topPage(), "Sure?", "Really?", "Yes", "yes", GameUiSkin::fantasy,
                                              [&](bool yes) {
                                                  answer = yes;
                                                  ++dismissed;
                                              });
        spin();
        switch (c.how) {
            case confirm: QTest::mouseClick(vorn::testing::findNamed<GameButton>(route, "confirm-ok"), Qt::LeftButton); break;
            case cancel: QTest::mouseClick(vorn::testing::findNamed<GameButton>(route, "confirm-cancel"), Qt::LeftButton); break;
            case closeButton: QTest::mouseClick(route->closeButton(), Qt::LeftButton); break;
            case backdrop: QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5)); break;
        }
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); })) << c.how;
        EXPECT_EQ(*answer, c.answer) << c.how;
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(s.nav->routeCount(), 1);
    }
}

TEST(LandscapeOverlay, DismissRunsBeforeTheValueWhateverTheValue) {
    Stage s;
    s.nav->push(new Page(nullptr, "page"), {});
    std::vector<std::string> order;
    auto* body = new QWidget();
    LandscapeOverlay::show(
        s.nav->topPage(), GameUiSkin::site, "Pick", body,
        [&](std::optional<QVariant> v) { order.push_back(v ? "value " + v->toString().toStdString() : "none"); },
        [&] { order.push_back("dismiss"); });
    LandscapeOverlay::close(body, QVariant(QString("3")));
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"dismiss", "value 3"}));
}

namespace {

// A page's widget that keeps the keys it is given.
class KeyLog : public QWidget {
public:
    explicit KeyLog(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        keys.push_back(e->key());
        e->accept();
    }
};

// An overlay body of two named buttons that count their presses.
QWidget* twoButtons(int* first, int* second) {
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    auto* a = new GameButton(QStringLiteral("First"), std::nullopt, [first] { ++*first; }, body);
    a->setObjectName(QStringLiteral("first"));
    a->setButtonHeight(40);
    auto* b = new GameButton(QStringLiteral("Second"), std::nullopt, [second] { ++*second; }, body);
    b->setObjectName(QStringLiteral("second"));
    b->setButtonHeight(40);
    col->addWidget(a);
    col->addWidget(b);
    return body;
}

}  // namespace

// A flow that pushed a page while an overlay was open (the ending a bag's item
// brought on) must find that page still on top when the overlay closes itself,
// and the page beneath back in place once the pushed page goes.
TEST(Navigator, AnOverlayClosingItselfLeavesThePagePushedAboveIt) {
    struct Closer {
        const char* name;
        std::function<void(LandscapeOverlayRoute*)> close;
    };
    const Closer closers[] = {
        {"its own flow, with a value", [](LandscapeOverlayRoute* o) { LandscapeOverlay::close(o->body(), 1); }},
        {"its close button", [](LandscapeOverlayRoute* o) { o->closeButton()->click(); }},
        {"a timer", [](LandscapeOverlayRoute* o) { ui::later(o, [o] { LandscapeOverlay::close(o->body()); }); }},
    };
    for (const Closer& c : closers) {
        SCOPED_TRACE(c.name);
        Stage s;
        s.nav->push(new Page(nullptr, "title"), {});
        auto* play = new Page(nullptr, "play");
        s.nav->push(play, LandscapePageRoute::of());
        std::optional<QVariant> closedWith;
        bool closed = false;
        auto* overlay = LandscapeOverlay::show(play, GameUiSkin::fantasy, "Use", new QWidget(),
                                               [&](std::optional<QVariant> v) {
                                                   closed = true;
                                                   closedWith = v;
                                               });
        auto* ending = new Page(nullptr, "ending");
        s.nav->push(ending, PageTransition{0, 0, 300, true});
        spin();
        c.close(overlay);
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        EXPECT_FALSE(s.nav->isPresent(overlay));
        EXPECT_EQ(s.nav->topRoute(), ending);
        EXPECT_TRUE(ending->isVisible());
        EXPECT_EQ(ending->x(), 0);
        s.nav->removeRoute(ending);
        ASSERT_TRUE(waitUntil([&] { return play->isVisible() && play->x() == 0; }));
        EXPECT_EQ(s.nav->topRoute(), play);
    }
}

// An ending pushed from a panel's flow (an item used from the bag's detail) shows
// alone once it has come in: the page and every panel under it are hidden, a
// panel over the ending itself is not, and what is left under it shows again
// when it goes.
TEST(Navigator, APagePushedOverPanelsShowsAloneUntilItGoes) {
    for (bool closeBagMeanwhile : {false, true}) {
        SCOPED_TRACE(closeBagMeanwhile ? "the bag closed under the ending" : "the bag left open");
        Stage s;
        s.nav->push(new Page(nullptr, "title"), {});
        auto* play = new Page(nullptr, "play");
        s.nav->push(play, LandscapePageRoute::of());
        auto* bag = LandscapeOverlay::show(play, GameUiSkin::fantasy, "Bag", new QWidget());
        auto* detail = LandscapeOverlay::show(play, GameUiSkin::fantasy, "Potion", new QWidget());
        auto* ending = new Page(nullptr, "ending");
        s.nav->push(ending, PageTransition{0, 0, 300, true});
        ASSERT_TRUE(waitUntil([&] { return !s.nav->animating(); }));
        EXPECT_TRUE(ending->isVisible());
        for (const QWidget* under : {static_cast<QWidget*>(play), static_cast<QWidget*>(bag), static_cast<QWidget*>(detail)}) {
            EXPECT_FALSE(under->isVisible()) << under->objectName().toStdString() << " shows under the ending";
        }
        auto* question = LandscapeOverlay::show(ending, GameUiSkin::fantasy, "Sure?", new QWidget());
        spin();
        EXPECT_TRUE(question->isVisible());
        EXPECT_TRUE(ending->isVisible()) << "a panel over the page hides it";
        s.nav->removeRoute(question);
        if (closeBagMeanwhile) {
            s.nav->removeRoute(detail);
            s.nav->removeRoute(bag);
        }
        s.nav->removeRoute(ending);
        ASSERT_TRUE(waitUntil([&] { return !s.nav->animating(); }));
        EXPECT_TRUE(play->isVisible());
        if (closeBagMeanwhile) {
            EXPECT_EQ(s.nav->topRoute(), play);
        } else {
            EXPECT_TRUE(bag->isVisible());
            EXPECT_TRUE(detail->isVisible());
            EXPECT_EQ(s.nav->topRoute(), detail);
        }
    }
}

TEST(Navigator, KeysGoToTheTopRouteOnlyAndTheFocusComesBack) {
    Stage s;
    auto* page = new QWidget;
    auto* log = new KeyLog(page);
    log->setGeometry(0, 0, 200, 40);
    s.nav->push(page, {});
    log->setFocus();
    int first = 0, second = 0;
    auto* overlay = LandscapeOverlay::show(page, GameUiSkin::fantasy, "Pick", twoButtons(&first, &second));
    spin();
    auto* a = findNamed<GameButton>(overlay, "first");
    auto* b = findNamed<GameButton>(overlay, "second");
    // The overlay's focus starts on its first button, ringed; not on its close button.
    EXPECT_EQ(s.window.focusWidget(), a);
    EXPECT_EQ(s.nav->focusRingTarget(), a);

    // Aimed at the window or straight at the covered page, a key reaches the overlay.
    QTest::keyClick(&s.window, Qt::Key_Down);
    QTest::keyClick(log, Qt::Key_X);
    EXPECT_TRUE(log->keys.empty());
    EXPECT_EQ(s.window.focusWidget(), b) << "Down moves the ring to the next button";
    QTest::keyClick(&s.window, Qt::Key_Tab);
    EXPECT_EQ(s.window.focusWidget(), overlay->closeButton()) << "Tab goes round the overlay's controls only";
    QTest::keyClick(&s.window, Qt::Key_Tab);
    EXPECT_EQ(s.window.focusWidget(), a);
    QTest::keyClick(&s.window, Qt::Key_Backtab);
    EXPECT_EQ(s.window.focusWidget(), overlay->closeButton());
    QTest::keyClick(&s.window, Qt::Key_Up);
    EXPECT_EQ(s.window.focusWidget(), b);
    QTest::keyClick(&s.window, Qt::Key_Return);
    QTest::keyClick(&s.window, Qt::Key_Space);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(s.nav->focusRingTarget(), b);
    EXPECT_TRUE(log->keys.empty());

    // Escape closes the overlay, and the field that had the focus has it again.
    QTest::keyClick(&s.window, Qt::Key_Escape);
    EXPECT_FALSE(s.nav->isPresent(overlay));
    EXPECT_EQ(s.window.focusWidget(), log);
    EXPECT_EQ(s.nav->focusRingTarget(), nullptr);
    QTest::keyClick(&s.window, Qt::Key_X);
    EXPECT_EQ(log->keys, std::vector<int>{Qt::Key_X});
}

// A page that keeps the focus where it is while it rebuilds, as the fight's does:
// a control greyed under the focus keeps it.
class HoldsFocus : public QWidget {
protected:
    bool focusNextPrevChild(bool) override { return true; }
};

// Enter does nothing on a greyed control, so the ring leaves it while it stays
// greyed, and comes back when it is live again under the focus.
TEST(Navigator, NoRingOnAGreyedControl) {
    Stage s;
    auto* page = new HoldsFocus;
    auto* button = new GameButton(QStringLiteral("Attack"), std::nullopt, [] {}, page);
    button->setGeometry(20, 20, 120, 48);
    s.nav->push(page, {});
    button->setFocus();
    spin();
    ASSERT_EQ(s.nav->focusRingTarget(), button);
    button->setActiveEnabled(false);
    spin();
    ASSERT_EQ(s.window.focusWidget(), button);
    EXPECT_EQ(s.nav->focusRingTarget(), nullptr);
    button->setActiveEnabled(true);
    spin();
    EXPECT_EQ(s.nav->focusRingTarget(), button);
}

TEST(GameConfirmDialog, OnlyOneQuestionAtATimeAndEscapeIsItsCancel) {
    Stage s;
    auto* page = new QWidget;
    s.nav->push(page, {});
    std::vector<std::string> answers;
    auto ask = [&](const char* name) {
        return GameConfirmDialog::show(page, "Quit?", "Sure?", "Quit", "quit", GameUiSkin::fantasy,
                                       [&answers, name](bool yes) { answers.push_back(std::string(name) + (yes ? "+" : "-")); });
    };
    auto* first = ask("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ask("second"), nullptr);
    spin();
    EXPECT_EQ(answers, std::vector<std::string>{"second-"});
    EXPECT_EQ(s.nav->routeCount(), 2);
    EXPECT_EQ(s.window.focusWidget(), findNamed<GameButton>(first, "confirm-cancel"));
    QTest::keyClick(&s.window, Qt::Key_Escape);
    spin();
    EXPECT_EQ(answers, (std::vector<std::string>{"second-", "first-"}));
    EXPECT_EQ(s.nav->routeCount(), 1);
    // Closed, the way is free for the next question; Tab then Enter confirms it.
    ASSERT_NE(ask("third"), nullptr);
    QTest::keyClick(&s.window, Qt::Key_Tab);
    QTest::keyClick(&s.window, Qt::Key_Return);
    spin();
    EXPECT_EQ(answers.back(), "third+");
}

// A message longer than the window has room for scrolls in its own box, and
// the answers under it stay whole, also in a window made that small later
// (the panel keeping its width, so only the room above the answers changes).
TEST(GameConfirmDialog, AMessageTallerThanTheWindowScrollsAndTheAnswersStayWhole) {
    const auto& t = AppLocalizations::forLanguageTag("ru");
    QString message = QString::fromStdString(t.saveUnsavedMessage());
    for (int i = 0; i < 4; ++i) message += QChar(' ') + message;
    const struct {
        QSize opened, shown;
        bool question;
    } cases[] = {{{480, 270}, {480, 270}, true},
                 {{800, 450}, {800, 450}, false},
                 {{2560, 1440}, {1280, 720}, true}};
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.shown.width()) + (c.question ? " question" : " notice");
        Stage s(c.opened);
        s.nav->push(new Page(nullptr, "page"), {});
        const QString title = QString::fromStdString(t.saveUnsavedTitle());
        const QString quit = QString::fromStdString(t.saveQuitAnyway());
        auto* route = c.question ? GameConfirmDialog::show(s.nav->topPage(), title, message, quit, "quit",
                                                           GameUiSkin::fantasy, [](bool) {})
                                 : GameNoticeDialog::show(s.nav->topPage(), title, message, quit, GameUiSkin::fantasy);
        ASSERT_NE(route, nullptr);
        spin();
        s.window.resize(c.shown);
        s.nav->resize(c.shown);
        spin();
        EXPECT_TRUE(shownWhole(route, route->panel(), "the panel")) << where;
        if (c.question) {
            EXPECT_TRUE(shownWhole(route, findNamed<GameButton>(route, "confirm-cancel"), "cancel")) << where;
        }
        EXPECT_TRUE(shownWhole(route, findNamed<GameButton>(route, "confirm-ok"), "the answer")) << where;
        auto* text = route->body()->findChild<GameOutlinedText*>();
        ASSERT_NE(text, nullptr);
        auto* box = qobject_cast<QScrollArea*>(text->parentWidget()->parentWidget());
        ASSERT_NE(box, nullptr) << where;
        EXPECT_TRUE(shownWhole(route, box, "the message's box")) << where;
        EXPECT_GT(box->verticalScrollBar()->maximum(), 0) << where << ": the message does not scroll";
        EXPECT_EQ(route->scrollArea()->verticalScrollBar()->maximum(), 0) << where << ": the answers scroll away";
    }
}

// Keys pressed while a page is on its way never act on the page it comes from:
// what types waits for it, anything else goes nowhere. Something opened over the
// title on the way keeps its own keys and gives the ones typed after it back to
// the page still coming; if that page goes before it takes them, the title has
// its keys again.
TEST(Navigator, KeysOnTheWayToAPageNeverActOnTheTitle) {
    Stage s;
    auto* title = new QWidget;
    auto* log = new KeyLog(title);
    log->setGeometry(0, 0, 200, 40);
    s.nav->push(title, {});
    log->setFocus();
    s.nav->keysOnTheWay().begin(title);
    QTest::keyClick(&s.window, Qt::Key_X);
    QTest::keyClick(&s.window, Qt::Key_Escape);
    EXPECT_TRUE(log->keys.empty()) << "a key on the way acted on the title";

    auto* question = new QWidget;
    auto* asked = new KeyLog(question);
    asked->setFocusPolicy(Qt::StrongFocus);
    s.nav->pushOverlay(question, 0);
    asked->setFocus();
    QTest::keyClick(&s.window, Qt::Key_N);
    EXPECT_EQ(asked->keys, std::vector<int>{Qt::Key_N}) << "the question lost its own key";
    s.nav->removeRoute(question);
    spin();
    EXPECT_TRUE(s.nav->holdingKeys()) << "the way ended with the question";
    QTest::keyClick(&s.window, Qt::Key_Z);

    // The page arrives, with a typed line: it takes what was typed after the question.
    auto* page = new QWidget;
    auto* field = new QLineEdit(page);
    TypingRow::set(page, field, [] { return nullptr; });
    s.nav->push(page, {});
    field->setFocus();
    s.nav->releaseHeldKeys();
    EXPECT_EQ(field->text(), "z");
    EXPECT_FALSE(s.nav->holdingKeys());

    // On the way again, the page goes before it takes the keys: the title has them back.
    s.nav->popRoute(page);
    spin();
    s.nav->keysOnTheWay().begin(title);
    auto* again = new QWidget;
    TypingRow::set(again, new QLineEdit(again), [] { return nullptr; });
    s.nav->push(again, {});
    s.nav->popRoute(again);
    spin();
    EXPECT_FALSE(s.nav->holdingKeys());
    log->setFocus();
    QTest::keyClick(&s.window, Qt::Key_Y);
    EXPECT_EQ(log->keys, std::vector<int>{Qt::Key_Y});
}
