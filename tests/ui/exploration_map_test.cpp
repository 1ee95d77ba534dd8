// The map panel's camera, hit test, tabs, fog and taps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "exploration_world.h"
#include "qt_app.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/exploration/map_camera.h"
#include "widgets/map_graph_canvas.h"
#include "widgets/map_header_strip.h"
#include "widgets/vorn_map_panel.h"

using namespace vorn;
using vorn::testing::findNamed;
using vorn::testing::spin;

namespace {

MapNode node(const char* id, double x, double y, bool reachable = false, bool current = false, bool fog = false) {
    MapNode n;
    n.id = id;
    n.x = x;
    n.y = y;
    n.reachable = reachable;
    n.isCurrent = current;
    n.fog = fog;
    return n;
}

}  // namespace

TEST(MapCameraTest, EmptyLayerCentresOnTheDefaultBounds) {
    MapViewModel empty;
    const QRectF b = mapNodeBounds(empty);
    EXPECT_EQ(mapCanvasSize(b), QSizeF(436, 356));
    const MapCamera c = centredCamera(empty, b, QSizeF(400, 320));
    EXPECT_DOUBLE_EQ(c.scale, 1.0);
    EXPECT_EQ(c.toCanvas(QPointF(200, 160)), QPointF(200, 160));
    EXPECT_EQ(mapNodeAt(empty, QPointF(200, 160)), nullptr);
}

TEST(MapCameraTest, NarrowMapsStayCentredAndTallMapsPanOnlyToTheirEdges) {
    MapViewModel v;
    v.nodes = {node("a", 36, 36, false, true), node("b", 36, 36 + 52 * 10)};
    const QRectF b = mapNodeBounds(v);  // 112 wide, far taller than the viewport
    const QSizeF viewport(300, 200);
    MapCamera c;
    c.translation = {500, 5000};
    const MapCamera clamped = clampCamera(c, b, viewport);
    EXPECT_DOUBLE_EQ(clamped.translation.x(), (300 - b.width()) / 2 - b.left());
    EXPECT_DOUBLE_EQ(clamped.translation.y(), -b.top());
    c.translation = {0, -5000};
    EXPECT_DOUBLE_EQ(clampCamera(c, b, viewport).translation.y(), 200 - b.bottom());
}

TEST(MapCameraTest, WheelZoomStopsAtItsLimitsAndKeepsThePointUnderThePointer) {
    MapViewModel v;
    v.nodes = {node("a", 36, 36, false, true), node("b", 36 + 52 * 20, 36 + 52 * 20)};
    const QRectF b = mapNodeBounds(v);
    const QSizeF viewport(400, 300);
    MapCamera c = centredCamera(v, b, viewport);
    const QPointF pointer(200, 150);
    const QPointF under = c.toCanvas(pointer);
    auto in = wheelZoom(c, -100, pointer, b, viewport);
    ASSERT_TRUE(in.has_value());
    EXPECT_NEAR(in->scale, std::exp(0.18), 1e-9);
    EXPECT_NEAR(in->toCanvas(pointer).x(), under.x(), 1e-6);
    MapCamera top = c;
    top.scale = MapCamera::maxScale;
    EXPECT_FALSE(wheelZoom(top, -100, pointer, b, viewport).has_value());
    MapCamera bottom = c;
    bottom.scale = MapCamera::minScale;
    EXPECT_FALSE(wheelZoom(bottom, 100, pointer, b, viewport).has_value());
}

TEST(MapCameraTest, TapsPreferReachableRoomsThenTheNearerThenTheFirst) {
    struct Case {
        const char* what;
        std::vector<MapNode> nodes;
        QPointF at;
        const char* expect;
    };
    const std::vector<Case> cases = {
        {"reachable fog beats the nearer current room",
         {node("here", 100, 100, false, true), node("fog", 130, 100, true, false, true)}, {105, 100}, "fog"},
        {"the nearer of two reachable rooms", {node("a", 100, 100, true), node("b", 130, 100, true)}, {120, 100}, "b"},
        {"at equal distances the first listed", {node("a", 100, 100, true), node("b", 140, 100, true)}, {120, 100}, "a"},
        {"exactly radius + 10 still counts", {node("a", 100, 100)}, {130, 100}, "a"},
        {"beyond reach nothing", {node("a", 100, 100)}, {131, 100}, nullptr},
    };
    for (const auto& c : cases) {
        MapViewModel v;
        v.nodes = c.nodes;
        const MapNode* hit = mapNodeAt(v, c.at);
        if (!c.expect) {
            EXPECT_EQ(hit, nullptr) << c.what;
        } else {
            ASSERT_NE(hit, nullptr) << c.what;
            EXPECT_EQ(hit->id, c.expect) << c.what;
        }
    }
}

class MapPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        controller = vorn::testing::makeExplorationController();
        panel = std::make_unique<VornMapPanel>(*controller);
        panel->resize(420, 360);
        panel->show();
        spin();
    }
    std::unique_ptr<GameController> controller;
    std::unique_ptr<VornMapPanel> panel;
};

TEST_F(MapPanelTest, FogTabsTapsAndPortals) {
    const MapViewModel& v = panel->canvas()->view();
    ASSERT_EQ(v.nodes.size(), 2u);  // the start room and its unvisited neighbour as fog
    EXPECT_TRUE(v.nodes[0].isCurrent);
    EXPECT_TRUE(v.nodes[1].fog);
    EXPECT_EQ(v.nodes[1].label, "❓");
    EXPECT_EQ(panel->exploredText().toStdString().find("1") != std::string::npos, true);
    // Only the layer seen so far has a tab, and it is the shown one.
    ASSERT_EQ(panel->tabs().size(), 1u);
    EXPECT_EQ(panel->tabs()[0]->label(), "Surface");
    // The centre of the canvas is on the player's room after the first frame.
    spin();
    const QPointF here = panel->canvas()->camera().toView(QPointF(v.nodes[0].x, v.nodes[0].y));
    EXPECT_NEAR(here.x(), panel->canvas()->width() / 2.0, 60);
    // Tapping the fog room walks there.
    const QPointF fog = panel->canvas()->camera().toView(QPointF(v.nodes[1].x, v.nodes[1].y));
    QTest::mouseClick(panel->canvas(), Qt::LeftButton, Qt::NoModifier, fog.toPoint());
    EXPECT_EQ(controller->session->currentRoomId, "clearing");
    controller->executeCommand("west");
    panel->refresh();
    // Portals lead to the cave and the tower; in combat they do nothing.
    ASSERT_EQ(panel->portalButtons().size(), 2u);
    EXPECT_TRUE(panel->portalButtons()[0]->label().startsWith(QStringLiteral("▲ ")));
    EXPECT_EQ(panel->portalButtons()[1]->label(), "▼ Cave");
    controller->session->inCombat = true;
    panel->refresh();
    EXPECT_FALSE(panel->portalButtons()[1]->isActive());
    controller->session->inCombat = false;
    panel->refresh();
    QTest::mouseClick(panel->portalButtons()[1], Qt::LeftButton);
    EXPECT_EQ(controller->session->currentRoomId, "cave_hall");
    panel->refresh();
    EXPECT_EQ(panel->tabs().size(), 2u);
}

TEST_F(MapPanelTest, TheHeaderScrollsSidewaysWhenItsTabsDoNotFit) {
    for (auto& [id, room] : controller->session->rooms) room.visited = true;
    panel->resize(160, 300);
    panel->refresh();
    spin();
    ASSERT_EQ(panel->tabs().size(), 3u);  // surface, cave, tower: the site has no placed room here
    MapHeaderStrip* header = panel->header();
    ASSERT_GT(header->maxOffset(), 0);
    EXPECT_EQ(header->offset(), 0);
    // The wheel (a vertical turn, as a mouse gives) moves the row, and stops at its end.
    auto wheel = [&](int angle) {
        QWheelEvent e(QPointF(20, 10), header->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(header, &e);
    };
    for (int i = 0; i < 20; ++i) wheel(-120);
    EXPECT_EQ(header->offset(), header->maxOffset());
    // The last tab is now in sight and takes a tap.
    GameButton* tower = panel->tabs()[2];
    const QRect inHeader(tower->mapTo(header, QPoint(0, 0)), tower->size());
    EXPECT_TRUE(header->rect().contains(inHeader));
    QTest::mouseClick(tower, Qt::LeftButton);
    EXPECT_EQ(controller->mapLayer, MapLayer::tower);
    // A drag that starts on a tab scrolls back and does not switch the layer.
    panel->refresh();
    spin();
    GameButton* cave = panel->tabs()[1];
    const int before = header->offset();
    QTest::mousePress(cave, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QTest::mouseMove(cave, QPoint(60, 10));
    QTest::mouseRelease(cave, Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    EXPECT_LT(header->offset(), before);
    EXPECT_EQ(controller->mapLayer, MapLayer::tower);
    // A panel wide enough for the row does not scroll at all.
    panel->resize(600, 300);
    spin();
    EXPECT_EQ(header->maxOffset(), 0);
    EXPECT_EQ(header->offset(), 0);
}

// The hero is found again wherever the player left the camera: after a step
// (keeping the zoom), a resize, and the panel shown again; but never pulled back
// while the player holds the canvas.
TEST_F(MapPanelTest, TheMapBringsTheHeroBackIntoViewUnlessThePlayerHoldsIt) {
    MapGraphCanvas* canvas = panel->canvas();
    auto heroSeen = [&] {
        for (const MapNode& n : canvas->view().nodes) {
            if (n.isCurrent) return QRectF(canvas->rect()).contains(canvas->camera().toView(QPointF(n.x, n.y)));
        }
        return false;
    };
    // A small panel, zoomed in far enough that the small map can be panned off the hero.
    panel->resize(160, 160);
    spin();
    auto panAway = [&] {
        for (int i = 0; i < 8; ++i) canvas->zoomAt(-300, QPointF(canvas->width() / 2.0, canvas->height() / 2.0));
        canvas->panBy({-5000, -5000});
        ASSERT_FALSE(heroSeen()) << "the test could not pan the hero out of view";
    };
    spin();
    ASSERT_TRUE(heroSeen());

    panAway();
    const double zoom = canvas->camera().scale;
    controller->executeCommand("east");
    panel->refresh();
    spin();
    EXPECT_TRUE(heroSeen()) << "after a step";
    EXPECT_DOUBLE_EQ(canvas->camera().scale, zoom) << "a step keeps the player's zoom";

    panAway();
    panel->resize(170, 170);
    spin();
    EXPECT_TRUE(heroSeen()) << "after a resize";

    panAway();
    panel->hide();
    panel->show();
    spin();
    EXPECT_TRUE(heroSeen()) << "shown again, as after a fight";

    // Held: a step taken meanwhile (by a key) leaves the camera where the player has it.
    panAway();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    controller->executeCommand("west");
    panel->refresh();
    spin();
    EXPECT_FALSE(heroSeen()) << "pulled back under the player's hand";
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

TEST_F(MapPanelTest, PortalsThatDoNotFitScrollSideways) {
    controller->executeCommand("west");
    panel->resize(160, 300);
    panel->refresh();
    spin();
    ASSERT_EQ(panel->portalButtons().size(), 2u);
    MapHeaderStrip* bar = panel->portalBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_GT(bar->maxOffset(), 0);
    EXPECT_LE(bar->geometry().right(), panel->canvas()->geometry().right() + 1) << "the bar stays inside the map";
    bar->scrollTo(bar->maxOffset());
    GameButton* last = panel->portalButtons().back();
    EXPECT_TRUE(bar->rect().contains(QRect(last->mapTo(bar, QPoint(0, 0)), last->size())));
}
