// The page stack, overlays, the confirm dialog and the exits.
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "qt_app.h"
#include "ui/components/game_button.h"
#include "ui/components/landscape_overlay.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

using namespace vorn;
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
