// The journey's screens through the real window at every supported size, each
// state reached by playing: the title, a new journey's exploration screen, a fight
// that covers it and is resized while it does, the spoils, the exploration screen
// back on top, and a talk. At every size each part that should show has a
// rectangle inside its page, the status bar shows all its stats, the command
// row's type follows the box, and the current room is inside the map's view.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "../content/world_route.h"
#include "domain/combat/combat_encounter.h"
#include "domain/map_service.h"
#include "e2e_window.h"
#include "services/tutorial_preferences.h"
#include "ui/combat/combat_battlefield.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/components/game_button.h"
#include "ui/exploration/exploration_model.h"
#include "ui/components/landscape_overlay.h"
#include "ui/layout/landscape_layout.h"
#include "ui/tutorial/ui_tutorial_overlay.h"
#include "widgets/command_input_row.h"
#include "widgets/map_graph_canvas.h"
#include "widgets/map_header_strip.h"
#include "widgets/npc_dialogue_overlay.h"
#include "widgets/quick_command_panel.h"
#include "widgets/status_bar.h"
#include "widgets/story_log_view.h"
#include "widgets/vorn_map_panel.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

const QSize kSizes[] = {{480, 270}, {800, 450}, {1280, 720}, {1920, 1080}, {2560, 1440}, {600, 1000}, {1000, 600}};

std::string sizeName(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// Whether `part` shows with a rectangle of its own inside `page`.
::testing::AssertionResult whole(const QWidget* page, const QWidget* part, const char* what) {
    if (!part) return ::testing::AssertionFailure() << "there is no " << what;
    if (!part->isVisible()) return ::testing::AssertionFailure() << what << " is hidden";
    const QRect r(part->mapTo(page, QPoint(0, 0)), part->size());
    if (r.width() <= 0 || r.height() <= 0) return ::testing::AssertionFailure() << what << " has no size";
    if (!page->rect().adjusted(-1, -1, 1, 1).contains(r)) {
        return ::testing::AssertionFailure() << what << " at (" << r.x() << "," << r.y() << " " << r.width() << "x"
                                             << r.height() << ") leaves its page of " << page->width() << "x"
                                             << page->height();
    }
    return ::testing::AssertionSuccess();
}

class SizeSweep : public ::testing::Test {
protected:
    void SetUp() override {
        combat = std::make_shared<SwitchableCombatRandom>(std::make_shared<content::HeroFavouredRandom>());
        w = std::make_unique<GameWindow>("en_US", ChanceSources{std::make_shared<content::SteadyRandomSource>(), combat});
        ASSERT_TRUE(waitUntil([&] { return w->title() && !w->controller()->isLoading; }, 20000));
    }
    void TearDown() override { w.reset(); }

    void resizeTo(QSize s) {
        w->app->resize(s);
        spin(4);
        waitUntil([&] { return !w->nav().animating(); }, 3000);
        spin(4);
    }
    void click(const QWidget* target) { w->click(target); }
    // Skips a guide that has come up on the top page.
    void skipGuides() {
        UiTutorialOverlay* guide = nullptr;
        if (auto* e = w->top<ExplorationScreen>()) guide = e->tutorial();
        if (auto* c = w->top<TurnCombatScreen>()) guide = c->tutorialOverlay();
        if (!guide) return;
        if (auto* skip = findNamed<GameButton>(guide, "tutorial-skip"); skip && skip->isVisible()) click(skip);
    }
    // Skips the guides and waits for transitions, until `done`.
    bool playUntil(const std::function<bool()>& done, int ms = 20000) {
        return waitUntil([&] {
            if (done()) return true;
            if (!w->nav().animating()) skipGuides();
            return false;
        }, ms);
    }
    // A new journey from the title, its guide skipped.
    bool startJourney() {
        resizeTo({1280, 720});
        click(w->title()->enterButton());
        return playUntil([&] {
            auto* e = w->top<ExplorationScreen>();
            return e && e->view() == ExplorationScreen::View::game && !e->tutorial() &&
                   TutorialPreferences::instance().exploreSeen();
        });
    }
    void type(const std::string& line) {
        ExplorationScreen* e = w->top<ExplorationScreen>();
        ASSERT_NE(e, nullptr);
        click(e->commandRow()->field());
        w->typeText(QString::fromStdString(line));
        w->key(Qt::Key_Return);
        spin(3);
    }

    void expectExplorationWhole(const std::string& when) {
        ExplorationScreen* e = w->page<ExplorationScreen>();
        ASSERT_NE(e, nullptr) << when;
        SCOPED_TRACE(when + " at " + sizeName(w->app->size()));
        QWidget* page = e;
        EXPECT_TRUE(whole(page, e->statusBar(), "status bar"));
        EXPECT_TRUE(whole(page, e->storyLog(), "story log"));
        EXPECT_TRUE(whole(page, e->dock(), "dock"));
        EXPECT_TRUE(whole(page, e->commandRow(), "command row"));
        StatusBar* bar = e->statusBar();
        EXPECT_TRUE(whole(bar, bar->mapToggle(), "map button"));
        EXPECT_TRUE(whole(bar, bar->bagStat(), "bag stat"));
        EXPECT_GE(bar->statTexts().size(), 6);
        EXPECT_GE(e->storyLog()->visibleLines(), 3) << "the story log is " << e->storyLog()->height() << " high";
        // The hint and the typed line are drawn at the size of the box they stand in,
        // never below a readable size.
        const double scale = LandscapeLayout::uiScaleOf(e->commandRow());
        EXPECT_NEAR(e->commandRow()->field()->font().pointSizeF(),
                    gameFont(CommandInputRow::textSizeFor(scale), 600).pointSizeF(), 0.01);
        EXPECT_GE(e->commandRow()->field()->font().pointSizeF(),
                  gameFont(CommandInputRow::leastTextSize, 600).pointSizeF() - 0.01);
        if (w->controller()->mapVisible) {
            VornMapPanel* map = e->mapPanel();
            ASSERT_TRUE(whole(page, map, "map panel"));
            EXPECT_TRUE(whole(map, map->exploredLabel(), "explored count"));
            MapGraphCanvas* canvas = map->canvas();
            // The canvas holds the current room whole with the links to its
            // neighbours, and the panel's frame, tabs and count take the lesser part.
            EXPECT_GE(canvas->height(), VornMapPanel::leastUsefulCanvas) << "the map's canvas is only a strip";
            EXPECT_GE(canvas->height() * 2, map->height()) << "the map's canvas is less than half its panel";
            for (const MapNode& n : canvas->view().nodes) {
                if (!n.isCurrent) continue;
                const QPointF at = canvas->camera().toView(QPointF(n.x, n.y));
                EXPECT_TRUE(QRectF(canvas->rect()).contains(at))
                    << "the current room is drawn at (" << at.x() << "," << at.y() << "), outside the map's "
                    << canvas->width() << "x" << canvas->height();
            }
        }
    }

    // The overlay on top keeps its panel (and the named part of its body) inside the window at every size.
    void expectOverlayWhole(const std::string& what, const char* part = nullptr) {
        for (QSize s : kSizes) {
            resizeTo(s);
            SCOPED_TRACE(what + " at " + sizeName(s));
            auto* route = w->top<LandscapeOverlayRoute>();
            ASSERT_NE(route, nullptr);
            EXPECT_TRUE(whole(route, route->panel(), "panel"));
            if (part) {
                EXPECT_TRUE(whole(route, findNamed<QWidget>(route, part), part));
            }
        }
    }

    void sweepExploration(const std::string& when) {
        for (QSize s : kSizes) {
            resizeTo(s);
            expectExplorationWhole(when);
        }
    }

    // The map on `layer`: its rooms drawn, the hero's room among them with
    // nothing of the panel laid over it, and the layer's own tab in view.
    void expectMapLayerDrawn(MapLayer layer) {
        ExplorationScreen* e = w->page<ExplorationScreen>();
        ASSERT_NE(e, nullptr);
        VornMapPanel* map = e->mapPanel();
        ASSERT_NE(map, nullptr) << "the map is hidden";
        MapGraphCanvas* canvas = map->canvas();
        const MapViewModel& view = canvas->view();
        ASSERT_FALSE(view.nodes.empty()) << "the layer's rooms are missing";
        EXPECT_EQ(view.nodes.size(), MapService().buildView(*w->session(), layer).nodes.size());
        const auto here = std::find_if(view.nodes.begin(), view.nodes.end(), [](const MapNode& n) { return n.isCurrent; });
        ASSERT_NE(here, view.nodes.end()) << "the hero's room is not on the shown layer";
        // Painted, not only laid out: at least the hero's disc is ink on the canvas.
        QImage img(canvas->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        canvas->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
        int inked = 0;
        for (int y = 0; y < img.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) inked += qAlpha(line[x]) > 0;
        }
        const double r = mapNodeRadius(*here) * canvas->camera().scale;
        EXPECT_GE(inked, 0.8 * 3.14159 * r * r) << "the canvas is nearly empty";
        const QPoint heroAt = canvas->mapTo(map, canvas->camera().toView(QPointF(here->x, here->y)).toPoint());
        if (map->portalBar()->isVisible()) {
            EXPECT_FALSE(map->portalBar()->geometry().contains(heroAt)) << "the portals lie over the hero";
        }
        EXPECT_FALSE(map->exploredLabel()->geometry().contains(heroAt)) << "the explored count lies over the hero";
        bool tabFound = false;
        for (GameButton* tab : map->tabs()) {
            if (tab->objectName().toStdString() != "map-tab-" + std::string(name(layer))) continue;
            tabFound = true;
            EXPECT_TRUE(tab->danger()) << "the shown layer's tab is not marked";
            const QRect r(tab->mapTo(map->header(), QPoint(0, 0)), tab->size());
            EXPECT_TRUE(map->header()->rect().adjusted(-1, -1, 1, 1).contains(r))
                << "the shown layer's tab is scrolled out of its row";
        }
        EXPECT_TRUE(tabFound) << "no tab for the shown layer";
    }

    std::shared_ptr<SwitchableCombatRandom> combat;
    std::unique_ptr<GameWindow> w;
};

TEST_F(SizeSweep, EveryScreenStaysWholeAfterEveryPageChangeAtEverySize) {
    for (QSize s : kSizes) {
        resizeTo(s);
        SCOPED_TRACE("title at " + sizeName(s));
        EXPECT_TRUE(whole(w->title(), w->title()->enterButton(), "enter button"));
    }
    // The settings, opened from the title's gear, resized while open.
    resizeTo({1280, 720});
    click(findNamed<QWidget>(w->title(), "settings-gear"));
    ASSERT_TRUE(playUntil([&] { return w->top<LandscapeOverlayRoute>() != nullptr && !w->nav().animating(); }));
    expectOverlayWhole("the settings");
    w->clickAt(QPoint(4, w->app->height() - 4));
    ASSERT_TRUE(playUntil([&] { return w->top<HomeScreen>() != nullptr && !w->nav().animating(); }));

    ASSERT_TRUE(startJourney());
    sweepExploration("a new journey");

    // A fight covers the page; the window changes size under it.
    resizeTo({1280, 720});
    type("take all");
    type("n");
    ASSERT_TRUE(playUntil([&] {
        auto* c = w->top<TurnCombatScreen>();
        return c && c->keysEnabled();
    })) << describeStack(w->nav());
    for (QSize s : kSizes) {
        resizeTo(s);
        SCOPED_TRACE("the fight at " + sizeName(s));
        auto* c = w->top<TurnCombatScreen>();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(whole(c, c->battlefield(), "battlefield"));
    }
    resizeTo({800, 450});
    // The hero's plain attack on the first foe, until the fight is won.
    ASSERT_TRUE(playUntil([&] {
        if (w->top<CombatVictoryOverlay>()) return true;
        auto* c = w->top<TurnCombatScreen>();
        if (c && c->keysEnabled() && !c->state().animating) {
            const auto phase = c->state().phase;
            if (phase == CombatUiPhase::pickingCommand || phase == CombatUiPhase::pickingTarget ||
                phase == CombatUiPhase::readyToExecute)
                w->key(Qt::Key_Return);
        }
        return false;
    }, 30000)) << describeStack(w->nav());
    resizeTo({1920, 1080});
    auto* victory = w->top<CombatVictoryOverlay>();
    ASSERT_NE(victory, nullptr);
    EXPECT_EQ(victory->size(), w->app->size()) << "the spoils cover the window";
    click(victory);
    ASSERT_TRUE(playUntil([&] { return w->top<ExplorationScreen>() != nullptr && !w->nav().animating(); }));
    spin(6);
    // Back on top at the size it was given while covered, then through every size again.
    expectExplorationWhole("back from a won fight");
    sweepExploration("after the fight");

    // The bag, opened from the dock: its panel and its list stay inside the window.
    resizeTo({1280, 720});
    click(findNamed<GameButton>(w->top<ExplorationScreen>(), "quick-command-inv"));
    ASSERT_TRUE(playUntil([&] { return w->top<LandscapeOverlayRoute>() != nullptr && !w->nav().animating(); }));
    expectOverlayWhole("the bag", "inventory-rows");
    w->clickAt(QPoint(4, 4));  // the dimmed backdrop closes it
    ASSERT_TRUE(playUntil([&] { return w->top<ExplorationScreen>() != nullptr && !w->nav().animating(); }));
    expectExplorationWhole("the bag closed");

    // A talk: its text box and its portrait stay inside the page at every size.
    resizeTo({1280, 720});
    type("e");
    type("talk");
    ASSERT_TRUE(playUntil([&] { return w->top<ExplorationScreen>() && w->top<ExplorationScreen>()->dialogue(); }));
    for (QSize s : kSizes) {
        resizeTo(s);
        SCOPED_TRACE("a talk at " + sizeName(s));
        NpcDialogueOverlay* talk = w->top<ExplorationScreen>()->dialogue();
        ASSERT_NE(talk, nullptr);
        EXPECT_TRUE(talk->rect().contains(talk->textBoxRect().toAlignedRect()));
        EXPECT_TRUE(QRectF(talk->rect()).adjusted(-1, -1, 1, 1).contains(talk->portraitRect()));
        EXPECT_TRUE(talk->hasFocus()) << "the talk takes its keys";
    }
    EXPECT_FALSE(w->firstStackFault) << *w->firstStackFault;
}

// Late in a journey, every room seen: a teleport scroll typed into the command
// row takes the hero to a quiet room of each layer in turn, and at every size,
// side by side and stacked, the map shows that layer around the hero.
TEST_F(SizeSweep, EveryMapLayerShowsItsRoomsAroundTheHeroAtEverySize) {
    ASSERT_TRUE(startJourney());
    GameSession* s = w->session();
    ASSERT_NE(s, nullptr);
    for (auto& [id, room] : s->rooms) room.visited = true;
    if (!w->controller()->mapVisible) click(w->top<ExplorationScreen>()->statusBar()->mapToggle());
    MapService maps;
    for (MapLayer layer : kAllMapLayers) {
        const std::string where = "on the layer " + std::string(name(layer));
        SCOPED_TRACE(where);
        // The quietest room of the layer: no foe, then no scene on arrival, then no one to meet.
        std::string target;
        int best = 1 << 20;
        for (const std::string& id : maps.visitedOnLayer(*s, layer)) {
            const RoomState& r = s->rooms.at(id);
            const int noise = (r.monsterId || !r.monsterIds.empty() ? 8 : 0) + (r.onEnter ? 4 : 0) + (r.npcId ? 2 : 0) +
                              (r.dark ? 1 : 0);
            if (id != s->currentRoomId && noise < best) {
                best = noise;
                target = id;
            }
        }
        ASSERT_FALSE(target.empty()) << "no room to go to";
        resizeTo({1280, 720});
        s->invAdd("magic_scroll");  // one scroll a journey: it does not stack
        type("use magic_scroll " + std::to_string(teleportNumberOf(*s, target).value_or(0)));
        ASSERT_TRUE(playUntil([&] {
            return s->currentRoomId == target && w->controller()->mapLayer == layer &&
                   w->top<ExplorationScreen>() != nullptr && !w->nav().animating();
        })) << describeStack(w->nav()) << " at " << s->currentRoomId << ", not " << target << ": "
            << (w->controller()->log.empty() ? std::string() : w->controller()->log.back().text);
        std::vector<QSize> sizes(std::begin(kSizes), std::end(kSizes));
        sizes.push_back({480, 480});  // the smallest stacked window
        for (QSize size : sizes) {
            resizeTo(size);
            expectExplorationWhole(where);
            SCOPED_TRACE(sizeName(size));
            expectMapLayerDrawn(layer);
        }
    }
    EXPECT_FALSE(w->firstStackFault) << *w->firstStackFault;
}

}  // namespace
