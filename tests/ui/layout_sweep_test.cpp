// The journey's screens through the real window at every supported size, each
// state reached by playing: the title, a new journey's exploration screen, a fight
// that covers it and is resized while it does, a round playing back, the spoils,
// the exploration screen back on top, and a talk; then, from late saves, the slot
// picker, a lost fight's page, the dragon's, the journey's and the Site's pages
// and the credits. At every size each part that should show has a rectangle
// inside its page, no drawn text is clipped, cut inside a word or shrunk under its
// floor, the status bar shows all its stats, the command row's type follows the
// box, and the current room is inside the map's view. The ending pages' and the
// credits' buttons read on one line in every language.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>

#include "../content/world_route.h"
#include "data/save_repository.h"
#include "domain/combat/combat_encounter.h"
#include "domain/map_service.h"
#include "e2e_window.h"
#include "l10n/app_localizations.h"
#include "services/tutorial_preferences.h"
#include "services/ui_preferences.h"
#include "ui/combat/combat_battlefield.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/combat/combat_round_log.h"
#include "ui/combat/combat_turn_order_bar.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/game_text.h"
#include "ui/exploration/exploration_model.h"
#include "ui/home/save_slot_picker.h"
#include "ui/home/save_slot_tile.h"
#include "ui/prologue/flat_text_button.h"
#include "ui/components/landscape_overlay.h"
#include "ui/layout/landscape_layout.h"
#include "ui/tutorial/ui_tutorial_overlay.h"
#include "ui/ui_timing.h"
#include "widgets/command_input_row.h"
#include "widgets/floating_move_pad.h"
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

// No control of the status bar is drawn over a stat's text, and no stat's text
// over another's.
::testing::AssertionResult barTextsClear(const StatusBar* bar) {
    const std::vector<QRectF> texts = bar->statTextRects();
    std::vector<std::pair<QRectF, std::string>> controls = {{QRectF(bar->mapToggle()->geometry()), "the map button"}};
    if (auto* gear = bar->findChild<QWidget*>(QStringLiteral("settings-gear"))) {
        controls.emplace_back(QRectF(gear->geometry()), "the gear");
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string stat = bar->statTexts().at(static_cast<int>(i)).toStdString();
        for (const auto& [r, what] : controls) {
            if (texts[i].intersects(r)) return ::testing::AssertionFailure() << what << " lies over \"" << stat << "\"";
        }
        if (i + 1 < texts.size() && texts[i].right() > texts[i + 1].left() + 0.5)
            return ::testing::AssertionFailure() << "\"" << stat << "\" runs into the next stat";
    }
    return ::testing::AssertionSuccess();
}

// What the window shows of `w` now (its backing store) is what a fresh paint of
// the window shows there: nothing left over from before a move.
::testing::AssertionResult shownAsPainted(QWidget* w) {
    QWidget* win = w->window();
    const QRect r(w->mapTo(win, QPoint(0, 0)), w->size());
    const QImage shown =
        win->screen()->grabWindow(win->winId(), r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage painted = win->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    if (shown == painted) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << w->objectName().toStdString() << " on screen is not what it paints afresh";
}

// The texts drawn while `page` paints that a player would call broken: cut inside
// a word, shrunk under their floor, clipped, a name cut with an ellipsis, or a
// row of buttons whose labels are drawn at different sizes.
std::vector<std::string> brokenTexts(QWidget* page) {
    std::vector<std::string> out;
    std::vector<ButtonLabelEvent> labels;
    setTextFitObserver([&out](const TextFitEvent& e) {
        if (e.problem == TextFitProblem::BrokenWord || e.problem == TextFitProblem::BelowFloor ||
            e.problem == TextFitProblem::Clipped || (e.problem == TextFitProblem::Ellipsis && e.name))
            out.push_back(std::string(textFitProblemName(e.problem)) + ": \"" + e.text.toStdString() + "\"");
    });
    setButtonLabelObserver([&labels](const ButtonLabelEvent& e) { labels.push_back(e); });
    (void)page->grab();
    setTextFitObserver(nullptr);
    setButtonLabelObserver(nullptr);
    for (const auto& row : unevenLabelRows(labels)) {
        std::string line = "row-sizes:";
        for (const auto& e : row) line += " \"" + e.label.toStdString() + "\" @" + std::to_string(e.size);
        out.push_back(line);
    }
    return out;
}

// Whether the button shows its whole label, at or above its floor, on one line when `oneLine`.
::testing::AssertionResult labelWhole(const GameButton* b, const char* what, bool oneLine) {
    if (!b) return ::testing::AssertionFailure() << "there is no " << what;
    const ButtonLabelSizes sizes = b->currentSizes();
    if (!sizes.fitted || !sizes.whole) {
        return ::testing::AssertionFailure() << what << " \"" << b->label().toStdString() << "\" does not fit its "
                                             << b->width() << "x" << b->height() << " (it needs " << b->neededWidth()
                                             << ")";
    }
    if (oneLine) {
        TextStyle style;
        style.size = sizes.labelSize;
        style.weight = 700;
        style.lineHeight = 1.05;
        const auto m = GameButtonMetrics::forHeight(b->height(), true);
        const double line = measureText(b->label(), style, 0).size.width();
        if (line > b->width() - 2 * m.padH + 0.5) {
            return ::testing::AssertionFailure() << what << " \"" << b->label().toStdString() << "\" takes "
                                                 << line << " px on one line in a button " << b->width() << " wide";
        }
    }
    return ::testing::AssertionSuccess();
}

// The ending page's picture, texts and buttons lie inside it; a picture it shows
// is tall enough to be one; each button reads its label whole on one line.
void expectEndingPageWhole(const EndingOverlay* page) {
    const QRectF inside = QRectF(page->rect()).adjusted(-1, -1, 1, 1);
    const QRectF picture = page->pictureRect();
    if (!picture.isEmpty()) {
        EXPECT_GE(picture.height(), EndingOverlay::minPictureHeight) << "a sliver of the picture shows";
        EXPECT_TRUE(inside.contains(picture)) << "the picture leaves the page";
    }
    EXPECT_TRUE(inside.contains(page->titleRect())) << "the title leaves the page";
    // The game-over page's sword stands above its texts, never through them.
    const QRectF figure = page->figureRect();
    EXPECT_EQ(figure.isEmpty(), page->kind() != EndingKind::gameOver) << "only the game-over page stands a sword";
    if (!figure.isEmpty()) {
        EXPECT_GE(figure.top(), 0.0) << "the sword's hilt leaves the page";
        EXPECT_LE(figure.bottom(), page->titleRect().top() + 0.5) << "the sword runs through the title";
    }
    EXPECT_TRUE(inside.contains(page->subtitleRect())) << "the subtitle leaves the page";
    EXPECT_LE(page->subtitleRect().bottom(), page->primaryButton()->mapTo(page, QPoint(0, 0)).y() + 0.5)
        << "the subtitle runs into the buttons";
    EXPECT_TRUE(whole(page, page->primaryButton(), "first button"));
    EXPECT_TRUE(whole(page, page->secondaryButton(), "second button"));
    EXPECT_TRUE(labelWhole(page->primaryButton(), "first button", true));
    EXPECT_TRUE(labelWhole(page->secondaryButton(), "second button", true));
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
        EXPECT_TRUE(barTextsClear(bar));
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

    void expectCombatWhole(const std::string& when) {
        auto* c = w->top<TurnCombatScreen>();
        ASSERT_NE(c, nullptr) << when;
        SCOPED_TRACE(when + " at " + sizeName(w->app->size()));
        EXPECT_TRUE(whole(c, c->battlefield(), "battlefield"));
        if (c->roundLog()->isVisible()) {
            EXPECT_TRUE(whole(c, c->roundLog(), "round log"));
        }
        if (c->turnOrderBar()->isVisible()) {
            EXPECT_TRUE(whole(c, c->turnOrderBar(), "turn order"));
        }
        // The menu button reads its label and its sub-label whole.
        const ButtonLabelSizes menu = c->menuButton()->currentSizes();
        EXPECT_TRUE(menu.fitted && menu.whole && menu.subLabelSize) << "the menu button is " << c->menuButton()->width()
                                                                    << "x" << c->menuButton()->height();
        EXPECT_EQ(brokenTexts(c), std::vector<std::string>{});
    }

    // Presses Return where the fight on top waits for a choice: each ally's plain
    // attack on the first foe, and the round's start when `execute`.
    void pressChoice(bool execute) {
        auto* c = w->top<TurnCombatScreen>();
        if (!c || !c->keysEnabled() || c->state().animating) return;
        const auto phase = c->state().phase;
        if (phase == CombatUiPhase::pickingCommand || phase == CombatUiPhase::pickingTarget ||
            (execute && phase == CombatUiPhase::readyToExecute))
            w->key(Qt::Key_Return);
    }

    // Presses Return through every ally's choice (a plain attack on the first foe)
    // and past the spoils, until `done`; `weakFoes` leaves every foe one hit point.
    bool fightUntil(const std::function<bool()>& done, bool weakFoes) {
        return playUntil([&] {
            if (done()) return true;
            if (w->nav().animating()) return false;
            if (auto* v = w->top<CombatVictoryOverlay>()) {
                click(v);
                return false;
            }
            if (GameSession* s = w->session(); weakFoes && s && s->encounter) {
                for (CombatActor& foe : s->encounter->enemies) foe.hp = std::min(foe.hp, 1);
            }
            pressChoice(true);
            return false;
        }, 90000);
    }

    // The ending page on top, resized through every size: the page covers the
    // window, its buttons lie inside it and read on one line, no text is broken.
    void expectEndingWhole(EndingKind kind) {
        for (QSize s : kSizes) {
            resizeTo(s);
            SCOPED_TRACE(std::string("the page ") + std::string(endingKindName(kind)) + " at " + sizeName(s));
            auto* page = w->top<EndingOverlay>();
            ASSERT_NE(page, nullptr) << describeStack(w->nav());
            EXPECT_EQ(page->kind(), kind);
            EXPECT_EQ(page->size(), w->app->size());
            expectEndingPageWhole(page);
            EXPECT_EQ(brokenTexts(page), std::vector<std::string>{});
        }
    }

    // The picker on top, resized through every size: its four tiles and their
    // delete buttons inside its panel, the panel inside the window.
    void expectPickerWhole(const std::string& when, const std::vector<QSize>& sizes) {
        for (QSize s : sizes) {
            resizeTo(s);
            SCOPED_TRACE(when + " at " + sizeName(s));
            auto* route = w->top<LandscapeOverlayRoute>();
            ASSERT_NE(route, nullptr) << describeStack(w->nav());
            auto* grid = qobject_cast<SaveSlotGrid*>(route->body());
            ASSERT_NE(grid, nullptr) << "the overlay on top is no slot picker";
            EXPECT_TRUE(whole(route, route->panel(), "panel"));
            for (int i = 0; i < SaveSlotGrid::tileCount; ++i) {
                SaveSlotTile* tile = grid->tile(i);
                const std::string name = "tile " + std::to_string(i);
                EXPECT_TRUE(whole(route->panel(), tile, name.c_str()));
                if (tile && tile->deleteButton()) {
                    EXPECT_TRUE(whole(tile, tile->deleteButton(), "delete button"));
                }
                // Its lines are scaled to fit the tile, never under the text floor.
                if (tile) {
                    EXPECT_GE(tile->textScale(), kTextFloor) << name << " is " << tile->width() << "x" << tile->height();
                }
            }
            EXPECT_EQ(brokenTexts(route), std::vector<std::string>{});
        }
    }

    // From the title, Continue and the slot `slot` of the picker, to the
    // exploration screen with nothing left to answer.
    void continueFrom(int slot) {
        ASSERT_TRUE(playUntil([&] { return w->title() && !w->controller()->isLoading && w->title()->continueShown(); }));
        click(w->title()->continueButton());
        ASSERT_TRUE(playUntil([&] {
            auto* route = w->top<LandscapeOverlayRoute>();
            return route && qobject_cast<SaveSlotGrid*>(route->body()) && !w->nav().animating();
        })) << describeStack(w->nav());
        auto* grid = qobject_cast<SaveSlotGrid*>(w->top<LandscapeOverlayRoute>()->body());
        click(grid->tile(slot));
        ASSERT_TRUE(playUntil([&] {
            auto* e = w->top<ExplorationScreen>();
            return e && e->view() == ExplorationScreen::View::game && !w->nav().animating();
        })) << describeStack(w->nav());
        spin(6);
    }

    // Back to the title by the back key and the question's confirm button (a
    // first press leaves the command row where it has the cursor).
    void leaveToTitle() {
        QPointer<HomeScreen> old = w->title();
        ExplorationScreen* e = w->top<ExplorationScreen>();
        ASSERT_NE(e, nullptr) << describeStack(w->nav());
        if (e->commandRow()->field()->hasFocus()) w->key(Qt::Key_Escape);
        w->key(Qt::Key_Escape);
        ASSERT_TRUE(playUntil([&] { return findNamed<GameButton>(w->topRoute(), "confirm-ok") && !w->nav().animating(); }))
            << describeStack(w->nav());
        click(findNamed<GameButton>(w->topRoute(), "confirm-ok"));
        ASSERT_TRUE(playUntil([&] { return old.isNull() && w->title() && !w->controller()->isLoading; }));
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
    // A round playing back, the window changing size under its first blow. The
    // blow is held some ten times as long as the sweep takes here, enough for a
    // slow machine.
    resizeTo({1280, 720});
    ASSERT_TRUE(playUntil([&] {
        auto* c = w->top<TurnCombatScreen>();
        if (c && c->keysEnabled() && !c->state().animating && c->state().phase == CombatUiPhase::readyToExecute)
            return true;
        pressChoice(false);
        return false;
    })) << describeStack(w->nav());
    ui::setAnimationScale(6 * kSlowBuildFactor);
    w->key(Qt::Key_Return);
    const bool playing = waitUntil([&] { return w->top<TurnCombatScreen>()->state().animating; });
    for (QSize s : kSizes) {
        if (!playing) break;
        resizeTo(s);
        expectCombatWhole("a round playing back");
        EXPECT_TRUE(w->top<TurnCombatScreen>()->state().animating) << "the round ended before the sweep did";
    }
    ui::setAnimationScale(0);
    ASSERT_TRUE(playing) << "the round does not play back";
    resizeTo({800, 450});
    // The hero's plain attack on the first foe, until the fight is won.
    ASSERT_TRUE(playUntil([&] {
        if (w->top<CombatVictoryOverlay>()) return true;
        pressChoice(true);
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

// The states players tripped over, each reached by playing and swept through every
// size: the status bar after a gold toast has ended, the story log under the
// on-screen move pad, the Use picker with three things to use, and an ending
// opened from the bag's item detail.
TEST_F(SizeSweep, TheStatesPlayersTripOverStayWholeAtEverySize) {
    ASSERT_TRUE(startJourney());
    GameSession* s = w->session();
    ASSERT_NE(s, nullptr);
    ExplorationScreen* e = w->top<ExplorationScreen>();
    ASSERT_NE(e, nullptr);

    // A gift of gold from a talk: its toast rises, ends, and the bar is whole.
    ui::setAnimationScale(0.25);
    s->addGold(120);
    w->controller()->pulseGoldDelta(120);
    ASSERT_TRUE(waitUntil([&] { return e->statusBar()->toast() != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return e->statusBar()->toast() == nullptr && !e->statusBar()->countingUp(); }));
    ui::setAnimationScale(0);
    spin(4);
    EXPECT_TRUE(shownAsPainted(e->statusBar()));
    sweepExploration("a gold toast ended");

    // The move pad switched on, over a log whose newest line is long.
    type("look");
    UiPreferences::instance().setShowFloatingMovePad(true);
    for (QSize size : kSizes) {
        resizeTo(size);
        expectExplorationWhole("the move pad on");
        SCOPED_TRACE("the move pad on at " + sizeName(size));
        auto* pad = findNamed<FloatingMovePad>(e, "floating-move-pad");
        ASSERT_NE(pad, nullptr);
        if (!pad->isVisible()) continue;  // no room for it in this log
        StoryLogView* log = e->storyLog();
        EXPECT_TRUE(log->atEnd());
        const QRectF newest = log->newestLineRect().translated(log->pos());
        EXPECT_FALSE(newest.intersects(QRectF(pad->geometry()))) << "the newest line runs under the pad";
        EXPECT_LE(newest.bottom(), log->geometry().bottom()) << "the newest line's end is out of the log";
    }
    UiPreferences::instance().setShowFloatingMovePad(false);

    // The Use picker with three things to use: its header stays in view over its
    // rows, and the rows all show where the window leaves the panel the room.
    resizeTo({1280, 720});
    s->inventory.clear();
    for (const char* id : {"lesser_potion", "bread", "magic_scroll"}) s->invAdd(id);
    w->controller()->consumePendingEnding();  // any notification
    spin(4);
    click(findNamed<GameButton>(e, "quick-command-use"));
    ASSERT_TRUE(playUntil([&] { return w->top<LandscapeOverlayRoute>() != nullptr && !w->nav().animating(); }));
    for (QSize size : kSizes) {
        resizeTo(size);
        SCOPED_TRACE("the Use picker at " + sizeName(size));
        auto* route = w->top<LandscapeOverlayRoute>();
        ASSERT_NE(route, nullptr);
        EXPECT_TRUE(whole(route, route->panel(), "panel"));
        auto* list = findNamed<QScrollArea>(route, "inventory-rows");
        ASSERT_NE(list, nullptr);
        const QWidget* header = findNamed<QWidget>(route, "inventory-list")->findChild<GameOutlinedText*>();
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(whole(route->panel(), header, "header"));
        EXPECT_EQ(route->scrollArea()->verticalScrollBar()->maximum(), 0) << "the header scrolls with the rows";
        const QRect headerAt(header->mapTo(route, QPoint(0, 0)), header->size());
        const QRect listAt(list->viewport()->mapTo(route, QPoint(0, 0)), list->viewport()->size());
        EXPECT_FALSE(headerAt.intersects(listAt)) << "the rows are drawn over the header";
        EXPECT_TRUE(whole(route->panel(), list, "rows"));
        const bool capped = route->panel()->height() >= 0.92 * size.height() - 2;
        if (!capped) {
            for (const char* id : {"lesser_potion", "bread", "magic_scroll"}) {
                const auto* row = findNamed<QWidget>(route, ("inventory-item-" + std::string(id)).c_str());
                ASSERT_NE(row, nullptr) << id;
                EXPECT_TRUE(whole(list->viewport(), row, id)) << "a short picker cuts its rows";
            }
        } else {
            EXPECT_GE(list->viewport()->height(), findNamed<QWidget>(route, "inventory-item-bread")->height())
                << "not even one row shows";
        }
        EXPECT_EQ(brokenTexts(route), std::vector<std::string>{});
    }
    w->clickAt(QPoint(4, 4));
    ASSERT_TRUE(playUntil([&] { return w->top<ExplorationScreen>() != nullptr && !w->nav().animating(); }));

    // The Heartstone used from its detail in the bag at the tower's top, the
    // dragon slain: the journey's page shows alone over the bag left open.
    resizeTo({1280, 720});
    s->currentRoomId = "vezaz_top";
    s->room("vezaz_top").visited = true;
    s->invAdd("magic_gem");
    if (MonsterState* dragon = s->monsters.find("dragon_whelp")) dragon->alive = false;
    w->controller()->consumePendingEnding();
    spin(4);
    click(findNamed<GameButton>(e, "quick-command-inv"));
    ASSERT_TRUE(playUntil([&] { return w->top<LandscapeOverlayRoute>() != nullptr && !w->nav().animating(); }));
    click(findNamed<GameButton>(w->topRoute(), "inventory-item-magic_gem"));
    ASSERT_TRUE(playUntil([&] { return findNamed<GameButton>(w->topRoute(), "inventory-action-use") != nullptr; }));
    click(findNamed<GameButton>(w->topRoute(), "inventory-action-use"));
    ASSERT_TRUE(playUntil([&] { return w->top<EndingOverlay>() && !w->nav().animating(); })) << describeStack(w->nav());
    for (QSize size : kSizes) {
        resizeTo(size);
        SCOPED_TRACE("the journey's page over the bag at " + sizeName(size));
        auto* page = w->top<EndingOverlay>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->kind(), EndingKind::mainClear);
        expectEndingPageWhole(page);
        EXPECT_EQ(brokenTexts(page), std::vector<std::string>{});
        for (QWidget* r : w->nav().routes()) {
            if (r != page) {
                EXPECT_FALSE(r->isVisible()) << describeStack(w->nav()) << ": a route shows under the page";
            }
        }
    }
    click(w->top<EndingOverlay>()->primaryButton());  // keep exploring
    ASSERT_TRUE(playUntil([&] { return !w->top<EndingOverlay>() && !w->nav().animating(); })) << describeStack(w->nav());
    spin(6);
    EXPECT_TRUE(w->topRoute()->isVisible());
    expectExplorationWhole("back from the journey's page");
    EXPECT_FALSE(w->firstStackFault) << *w->firstStackFault;
}

// The late journey from saves made on the written route: the slot picker, a
// lost fight's page and the exploration screen woken under it, the dragon's page
// and the journey's that follows it, the Site's page and the credits rolling and
// standing, each page resized while on top and the pages under it resized while
// covered.
TEST_F(SizeSweep, TheLatePagesStayWholeAtEverySize) {
    // The guides were met on the first journey; these saves are far past them.
    TutorialPreferences::instance().markExploreSeen();
    TutorialPreferences::instance().markCombatSeen();
    // Slots 0 and 1 just before the dragon, slot 2 just before the Site's last fight.
    content::RouteRunner route("en_US");
    std::vector<content::RouteStep> steps;
    for (const auto& step : content::mainRoute()) {
        if (step.verb == "ng+") break;
        steps.push_back(step);
    }
    SaveRepository saves(w->store);
    const auto failure = route.play(steps, [&](content::RouteRunner& r, const std::string& boss) {
        if (boss == "dragon_whelp") {
            saves.saveSlot(0, r.session());
            saves.saveSlot(1, r.session());
        } else if (boss == "scp_001") {
            saves.saveSlot(2, r.session());
        }
    });
    ASSERT_FALSE(failure) << *failure;
    w->controller()->refreshSlots();
    ASSERT_EQ(w->controller()->occupiedCount(), 3);

    continueFrom(0);
    // The picker was passed by; it comes up again for the sweep, from the title.
    leaveToTitle();
    resizeTo({1280, 720});
    click(w->title()->continueButton());
    ASSERT_TRUE(playUntil([&] { return w->top<LandscapeOverlayRoute>() && !w->nav().animating(); }));
    std::vector<QSize> sizes(std::begin(kSizes), std::end(kSizes));
    expectPickerWhole("the slot picker", sizes);
    auto* grid = qobject_cast<SaveSlotGrid*>(w->top<LandscapeOverlayRoute>()->body());
    ASSERT_NE(grid, nullptr);
    click(grid->tile(0));
    ASSERT_TRUE(playUntil([&] {
        auto* e = w->top<ExplorationScreen>();
        return e && e->view() == ExplorationScreen::View::game && !w->nav().animating();
    }));

    // The dragon, fought with the luck against the hero: the lost fight's page.
    resizeTo({1280, 720});
    combat->use(std::make_shared<content::HeroDoomedRandom>());
    type("u");
    ASSERT_TRUE(fightUntil([&] { return w->top<EndingOverlay>() && !w->nav().animating(); }, false))
        << describeStack(w->nav());
    combat->use(std::make_shared<content::HeroFavouredRandom>());
    expectEndingWhole(EndingKind::gameOver);
    click(w->top<EndingOverlay>()->primaryButton());  // wake
    ASSERT_TRUE(playUntil([&] { return w->top<ExplorationScreen>() && !w->nav().animating(); }))
        << describeStack(w->nav());
    spin(6);
    expectExplorationWhole("woken after a lost fight");
    {
        // The map and the skin show the layer of the room the hero woke in.
        const GameSession* s = w->session();
        ASSERT_NE(s, nullptr);
        const MapLayer here = mapLayerOfRoom(s->currentRoomId, s->mapMeta);
        EXPECT_EQ(w->controller()->mapLayer, here);
        EXPECT_TRUE(GameUiTheme::of(w->top<ExplorationScreen>()->storyLog()) == GameUiTheme::dataForMapLayer(here));
    }

    // The dragon again from the second slot: its page, then the journey's.
    leaveToTitle();
    continueFrom(1);
    type("u");
    ASSERT_TRUE(fightUntil([&] { return w->top<EndingOverlay>() && !w->nav().animating(); }, true))
        << describeStack(w->nav());
    expectEndingWhole(EndingKind::dragonClear);
    click(w->top<EndingOverlay>()->secondaryButton());  // finish the journey
    ASSERT_TRUE(playUntil([&] {
        auto* e = w->top<EndingOverlay>();
        return e && e->kind() == EndingKind::mainClear && !w->nav().animating();
    })) << describeStack(w->nav());
    expectEndingWhole(EndingKind::mainClear);
    click(w->top<EndingOverlay>()->primaryButton());  // keep exploring
    ASSERT_TRUE(playUntil([&] { return w->top<ExplorationScreen>() && !w->nav().animating(); }))
        << describeStack(w->nav());
    spin(6);
    expectExplorationWhole("after the journey's page");

    // The Site's last fight from the third slot: its page and the credits.
    leaveToTitle();
    resizeTo({1280, 720});
    continueFrom(2);
    type("e");
    ASSERT_TRUE(fightUntil([&] { return w->top<EndingOverlay>() && !w->nav().animating(); }, true))
        << describeStack(w->nav());
    expectEndingWhole(EndingKind::siteClear);
    // The roll takes its time, so it can be looked at while it rises.
    ui::setAnimationScale(1);
    click(w->top<EndingOverlay>()->primaryButton());  // the credits
    ASSERT_TRUE(playUntil([&] { return w->top<CreditsRoll>() && !w->nav().animating(); })) << describeStack(w->nav());
    for (QSize s : kSizes) {
        resizeTo(s);
        SCOPED_TRACE("the credits rolling at " + sizeName(s));
        CreditsRoll* roll = w->top<CreditsRoll>();
        ASSERT_NE(roll, nullptr);
        EXPECT_FALSE(roll->finished());
        EXPECT_EQ(roll->size(), w->app->size());
        EXPECT_TRUE(whole(roll, roll->skipButton(), "skip control"));
        EXPECT_EQ(brokenTexts(roll), std::vector<std::string>{});
    }
    click(w->top<CreditsRoll>()->skipButton());
    ui::setAnimationScale(0);
    for (QSize s : kSizes) {
        resizeTo(s);
        SCOPED_TRACE("the credits standing at " + sizeName(s));
        CreditsRoll* roll = w->top<CreditsRoll>();
        ASSERT_NE(roll, nullptr);
        ASSERT_TRUE(roll->finished());
        auto* standing = findNamed<QScrollArea>(roll, "credits-standing");
        EXPECT_TRUE(whole(roll, standing, "standing list"));
        EXPECT_TRUE(whole(roll, roll->keepExploringButton(), "keep-exploring button"));
        EXPECT_TRUE(whole(roll, roll->titleButton(), "title button"));
        EXPECT_TRUE(labelWhole(roll->keepExploringButton(), "keep-exploring button", true));
        EXPECT_TRUE(labelWhole(roll->titleButton(), "title button", true));
        if (standing) {
            EXPECT_LE(standing->geometry().bottom(), roll->keepExploringButton()->geometry().top());
        }
        EXPECT_EQ(brokenTexts(roll), std::vector<std::string>{});
    }
    click(w->top<CreditsRoll>()->keepExploringButton());
    ASSERT_TRUE(playUntil([&] { return w->top<ExplorationScreen>() && !w->nav().animating(); }))
        << describeStack(w->nav());
    spin(6);
    expectExplorationWhole("after the credits");
    EXPECT_FALSE(w->firstStackFault) << *w->firstStackFault;
}

// The ending pages and the standing credits in each of the eleven languages at
// every size: every part inside the page, each button's whole label on one line,
// no text broken.
TEST(EndingPagesInEveryLanguage, TheirButtonsReadOnOneLineAtEverySize) {
    const char* tags[] = {"en_US", "de", "fr", "it", "es_ES", "pt_BR", "ru", "zh_Hans", "zh_Hant", "ja", "ko"};
    for (const char* tag : tags) {
        AppLocalizations::setCurrent(AppLocalizations::forLanguageTag(tag));
        QWidget window;
        window.resize(1280, 720);
        std::vector<QWidget*> pages;
        for (EndingKind kind : {EndingKind::gameOver, EndingKind::dragonClear, EndingKind::mainClear, EndingKind::siteClear})
            pages.push_back(new EndingOverlay(kind, [] {}, [] {}, &window));
        auto* roll = new CreditsRoll([] {}, &window);
        pages.push_back(roll);
        window.show();
        spin(4);
        roll->skip();
        for (QSize s : kSizes) {
            window.resize(s);
            for (QWidget* page : pages) page->setGeometry(QRect(QPoint(0, 0), s));
            spin(2);
            for (QWidget* page : pages) {
                if (auto* e = qobject_cast<EndingOverlay*>(page)) {
                    SCOPED_TRACE("the page " + std::string(endingKindName(e->kind())) + " in " + tag + " at " + sizeName(s));
                    expectEndingPageWhole(e);
                    EXPECT_EQ(brokenTexts(e), std::vector<std::string>{});
                    continue;
                }
                SCOPED_TRACE(std::string("the credits in ") + tag + " at " + sizeName(s));
                for (auto [b, what] : {std::pair{roll->keepExploringButton(), "keep-exploring button"},
                                       std::pair{roll->titleButton(), "title button"}}) {
                    EXPECT_TRUE(whole(page, b, what));
                    EXPECT_TRUE(labelWhole(b, what, true));
                }
                EXPECT_EQ(brokenTexts(roll), std::vector<std::string>{});
            }
        }
    }
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US"));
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
            EXPECT_EQ(brokenTexts(w->page<ExplorationScreen>()), std::vector<std::string>{});
        }
    }
    EXPECT_FALSE(w->firstStackFault) << *w->firstStackFault;
}

}  // namespace
