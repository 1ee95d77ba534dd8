// Gallery states between exploration and combat: the encounter intro over the
// play box as its bands sweep in and as the banner holds, and the play screen
// right after a fight with the loot flying into the bag.
#include <functional>

#include "domain/game_session.h"
#include "gallery.h"
#include "screens/exploration_screen.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "ui/exploration/encounter_transition.h"
#include "ui/navigation/navigator.h"
#include "widgets/item_fly_to_bag.h"
#include "widgets/status_bar.h"

namespace vorn::gallery {
namespace {

struct Scene {
    std::unique_ptr<GameController> controller;
    std::unique_ptr<QWidget> window;
    ExplorationScreen* screen = nullptr;
};

// The shipped world, one step from the crows on the tower road, with that step taken
// before the screen exists, so the screen never plays the intro on its own.
Scene makeScene(const Context& ctx, bool fight, const std::function<void(GameController&, GameSession&)>& prepare = {}) {
    TutorialPreferences::instance().markExploreSeen();
    Scene sc;
    sc.controller = std::make_unique<GameController>();
    sc.controller->setLocaleTag(ctx.lang);
    sc.controller->init();
    if (GameSession* s = sc.controller->session.get()) {
        for (const char* id : {"forest_entrance", "foggy_hollow", "village_gate"}) s->room(id).visited = true;
        s->currentRoomId = "village_gate";
        if (s->item("lesser_potion")) s->invAdd("lesser_potion");
        // One command only: the controller's gate holds back a second one this soon.
        sc.controller->executeCommand(fight ? "north" : "look");
        sc.controller->clearEncounterPendingSilently();
        if (prepare) prepare(*sc.controller, *s);
    }
    sc.window = std::make_unique<QWidget>();
    sc.window->resize(ctx.size);
    auto* nav = new Navigator(sc.window.get());
    nav->setGeometry(0, 0, ctx.size.width(), ctx.size.height());
    sc.screen = new ExplorationScreen(*sc.controller);
    nav->push(sc.screen, PageTransition{});
    sc.window->show();
    settle();
    sc.screen->rebuildNow();
    settle(10);
    return sc;
}

QImage introAt(const Context& ctx, double t) {
    Scene sc = makeScene(ctx, true);
    auto* play = sc.screen->findChild<QWidget*>(QStringLiteral("exploration-play"));
    if (!play) return sc.window->grab().toImage();
    auto* intro = new EncounterTransition({}, sc.screen->encounterEnemyLabel(), play);
    intro->holdAt(t);
    intro->setGeometry(play->rect());
    intro->show();
    intro->raise();
    settle(4);
    return sc.window->grab().toImage();
}

const bool kRegistered = [] {
    Registrar("encounter_intro_sweep", [](const Context& ctx) { return introAt(ctx, 0.3); });
    Registrar("encounter_intro_banner", [](const Context& ctx) { return introAt(ctx, 0.55); });
    Registrar("encounter_intro_slash", [](const Context& ctx) { return introAt(ctx, 0.86); });
    Registrar("exploration_after_fight_loot", [](const Context& ctx) {
        // Standing on the tower road once the victory page has closed on the crows.
        Scene sc = makeScene(ctx, false, [](GameController& c, GameSession& s) {
            s.room("tower_road").visited = true;
            s.currentRoomId = "tower_road";
            c.log.push_back({"> north", true});
            MonsterState* crows = s.monsters.find("carrion_crows");
            if (crows) {
                crows->alive = false;
                crows->hp = 0;
            }
            c.log.push_back({s.roomDescription("tower_road"), false});
            c.log.push_back({s.messages().combatVictoryDefault(), false});
            if (!crows) return;
            c.log.push_back({s.messages().msg("combat_defeated_enemy", {{"name", crows->name}}), false});
            for (const auto& id : crows->loot) {
                if (const ItemDefinition* it = s.item(id)) {
                    c.log.push_back({s.messages().msg("combat_loot_item", {{"item_name", it->name}}), false});
                }
            }
        });
        GameSession* s = sc.controller->session.get();
        QWidget* bag = sc.screen->statusBar() ? sc.screen->statusBar()->bagStat() : nullptr;
        if (!s || !bag) return sc.window->grab().toImage();
        QWidget* win = sc.window.get();
        const QPointF start(win->width() * 0.5, win->height() * 0.42);
        const QPointF end = QPointF(bag->mapTo(win, QPoint(0, 0))) + QPointF(bag->width() / 2.0, bag->height() / 2.0);
        const MonsterState* crows = s->monsters.find("carrion_crows");
        const ItemDefinition* item =
            crows && !crows->loot.empty() ? s->item(crows->loot.front()) : s->item("lesser_potion");
        auto* flight = new ItemFlyToBag(item ? QString::fromStdString(item->emoji) : QString(),
                                        item ? std::optional<QString>(QString::fromStdString(item->iconAsset()))
                                             : std::nullopt,
                                        start, end, {}, win);
        flight->holdAt(0.45);
        flight->show();
        flight->raise();
        settle(4);
        return sc.window->grab().toImage();
    });
    return true;
}();

}  // namespace
}  // namespace vorn::gallery
