// Gallery states of the exploration screen: each layer side by side with a long
// log, the stacked layout, the on-screen move pad, the dock's pickers and More
// sheet, the Use picker, the bag, a talk with a portrait and with the emoji, the
// map explored and fogged, the status bar after a gold toast and with a party, and
// saving that fails.
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>

#include "domain/game_session.h"
#include "domain/map_service.h"
#include "gallery.h"
#include "screens/exploration_screen.h"
#include "services/tutorial_preferences.h"
#include "services/ui_preferences.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/landscape_overlay.h"
#include "ui/navigation/game_exit.h"
#include "ui/navigation/navigator.h"
#include "widgets/gold_delta_toast.h"
#include "widgets/inventory_panel.h"
#include "widgets/quick_command_panel.h"
#include "widgets/vorn_map_panel.h"

namespace vorn::gallery {
namespace {

struct Play {
    std::unique_ptr<GameController> controller;
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    ExplorationScreen* screen = nullptr;
};

// The shipped world in the gallery's language, standing on `layer`.
Play makePlay(const Context& ctx, MapLayer layer, bool exploreAll, QSize size = {},
              std::shared_ptr<PreferenceStore> store = nullptr) {
    TutorialPreferences::instance().markExploreSeen();
    Play p;
    GameController::Services services;
    services.store = std::move(store);
    p.controller = std::make_unique<GameController>(std::move(services));
    p.controller->setLocaleTag(ctx.lang);
    p.controller->init();
    GameSession* s = p.controller->session.get();
    if (s) {
        MapService maps;
        for (auto& [id, room] : s->rooms) room.visited = true;
        const auto onLayer = maps.visitedOnLayer(*s, layer);
        if (!onLayer.empty()) s->currentRoomId = onLayer.front();
        if (!exploreAll) {
            for (auto& [id, room] : s->rooms) room.visited = id == s->currentRoomId;
        }
        p.controller->mapLayer = layer;
        for (const char* id : {"lesser_potion", "bread", "lantern", "magic_scroll", "wolf_pelt"}) {
            if (s->item(id)) s->invAdd(id);
        }
        for (int i = 0; i < 40; ++i) {
            p.controller->log.push_back({i % 3 == 0 ? "> look" : s->roomDescription(s->currentRoomId), i % 3 == 0});
        }
    }
    const QSize sz = size.isEmpty() ? ctx.size : size;
    p.window = std::make_unique<QWidget>();
    p.window->resize(sz);
    p.nav = new Navigator(p.window.get());
    p.nav->setGeometry(0, 0, sz.width(), sz.height());
    p.screen = new ExplorationScreen(*p.controller);
    p.nav->push(p.screen, PageTransition{});
    return p;
}

// Fourteen of the world's things in the bag: more rows than the list shows.
void fillBag(Play& p) {
    GameSession* s = p.controller->session.get();
    if (!s) return;
    int n = 0;
    for (const auto& [id, item] : s->items) {
        if (n++ >= 14) break;
        s->invAdd(id);
    }
}

QImage grab(Play& p) {
    p.window->show();
    settle();
    p.screen->rebuildNow();
    settle(10);
    return p.window->grab().toImage();
}

const char* layerName(MapLayer l) {
    switch (l) {
        case MapLayer::surface: return "surface";
        case MapLayer::cave: return "cave";
        case MapLayer::tower: return "tower";
        case MapLayer::site: return "site";
    }
    return "?";
}

// Lets timers and animations run for a while: the dialogue's hint fades in on
// the animation clock, which a few rounds of events do not reach.
void settleFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

GameButton* named(QWidget* root, const char* name) { return root->findChild<GameButton*>(QString::fromLatin1(name)); }

const bool kRegistered = [] {
    for (MapLayer layer : kAllMapLayers) {
        Registrar(std::string("exploration_") + layerName(layer), [layer](const Context& ctx) {
            Play p = makePlay(ctx, layer, true);
            return grab(p);
        });
        Registrar(std::string("exploration_map_fog_") + layerName(layer), [layer](const Context& ctx) {
            Play p = makePlay(ctx, layer, false);
            return grab(p);
        });
    }
    Registrar("exploration_stacked", [](const Context& ctx) {
        Play p = makePlay(ctx, MapLayer::surface, true, QSize(600, 1000));
        return grab(p);
    });
    // The settings' on-screen move pad over the log's corner.
    Registrar("exploration_move_pad", [](const Context& ctx) {
        UiPreferences::instance().setShowFloatingMovePad(true);
        Play p = makePlay(ctx, MapLayer::surface, true);
        const QImage image = grab(p);
        UiPreferences::instance().setShowFloatingMovePad(false);
        return image;
    });
    // A talk's gift of gold: its toast risen and gone, the bar as the window shows it
    // (not painted afresh, so a part left unrepainted would show).
    Registrar("exploration_gold_toast_ended", [](const Context& ctx) {
        Play p = makePlay(ctx, MapLayer::surface, true);
        grab(p);
        if (GameSession* s = p.controller->session.get()) s->addGold(1234);
        p.controller->pulseGoldDelta(1234);
        settleFor(GoldDeltaToast::durationMs);
        settle(10);
        QWidget* win = p.window.get();
        return win->screen()->grabWindow(win->winId(), 0, 0, win->width(), win->height()).toImage();
    });
    // Three companions in the status bar, each by name where the bar has the room.
    Registrar("exploration_party_three", [](const Context& ctx) {
        Play p = makePlay(ctx, MapLayer::surface, true);
        if (GameSession* s = p.controller->session.get()) {
            for (const auto& [id, c] : s->companions) {
                if (s->companionList.size() >= 3) break;
                s->companionList.push_back(id);
            }
        }
        return grab(p);
    });
    Registrar("exploration_more_sheet", [](const Context& ctx) {
        Play p = makePlay(ctx, MapLayer::surface, true);
        grab(p);
        p.screen->dock()->showMoreSheet();
        settle(10);
        return p.window->grab().toImage();
    });
    Registrar("exploration_take_picker", [](const Context& ctx) {
        Play p = makePlay(ctx, MapLayer::surface, true);
        GameSession* s = p.controller->session.get();
        if (s) s->room(s->currentRoomId).items = {"lesser_potion", "bread", "lantern"};
        grab(p);
        if (auto* b = named(p.screen, "quick-command-take")) b->click();
        settle(10);
        return p.window->grab().toImage();
    });
    Registrar("exploration_inventory_full", [](const Context& ctx) {
        Play p = makePlay(ctx, MapLayer::surface, true);
        fillBag(p);
        grab(p);
        InventoryPanel::show(p.screen, *p.controller, InventoryPanelMode::all, GameUiSkin::fantasy);
        settle(10);
        return p.window->grab().toImage();
    });
    // The bag walked down by keys until its list scrolls: the ring on the row Enter opens.
    Registrar("exploration_inventory_scrolled_ring", [](const Context& ctx) {
        Play p = makePlay(ctx, MapLayer::surface, true);
        fillBag(p);
        grab(p);
        InventoryPanel::show(p.screen, *p.controller, InventoryPanelMode::all, GameUiSkin::fantasy);
        settle(10);
        if (Navigator* nav = Navigator::of(p.screen)) {
            for (int i = 0; i < 9; ++i) nav->moveFocus(true);
        }
        settle(10);
        return p.window->grab().toImage();
    });
    // The Use picker with three things to use: every row shows under its fixed header.
    Registrar("exploration_use_picker_three", [](const Context& ctx) {
        Play p = makePlay(ctx, MapLayer::surface, true);
        GameSession* s = p.controller->session.get();
        if (s) {
            s->inventory.clear();
            for (const char* id : {"lesser_potion", "bread", "magic_scroll"}) {
                if (s->item(id)) s->invAdd(id);
            }
        }
        grab(p);
        if (auto* b = named(p.screen, "quick-command-use")) b->click();
        settle(10);
        return p.window->grab().toImage();
    });
    // An item's detail: a potion, and a draught that works only in a fight, whose
    // row and detail say what it does there.
    const std::pair<const char*, const char*> details[] = {
        {"exploration_inventory_detail", "lesser_potion"},
        {"exploration_inventory_detail_battle_only", "focus_draught"}};
    for (const auto& [state, item] : details) {
        Registrar(state, [item = std::string(item)](const Context& ctx) {
            Play p = makePlay(ctx, MapLayer::surface, true);
            if (GameSession* s = p.controller->session.get(); s && !s->hasItem(item)) s->invAdd(item);
            grab(p);
            auto* route = InventoryPanel::show(p.screen, *p.controller, InventoryPanelMode::all, GameUiSkin::fantasy);
            settle();
            if (auto* panel = qobject_cast<InventoryPanel*>(route->body())) panel->select(item);
            settle(10);
            return p.window->grab().toImage();
        });
    }
    // Enter on the bag's first row, a blade that cannot be used: its detail opens with
    // the ring on Back, never on Drop.
    Registrar("exploration_inventory_detail_ring", [](const Context& ctx) {
        Play p = makePlay(ctx, MapLayer::surface, true);
        if (GameSession* s = p.controller->session.get()) {
            s->inventory.clear();
            for (const char* id : {"traveler_knife", "lesser_potion", "bag_starter"}) {
                if (s->item(id)) s->invAdd(id);
            }
        }
        grab(p);
        auto* route = InventoryPanel::show(p.screen, *p.controller, InventoryPanelMode::all, GameUiSkin::fantasy);
        settle(10);
        if (auto* row = named(route, "inventory-item-traveler_knife")) row->click();
        settle(10);
        return p.window->grab().toImage();
    });
    // Saving fails (a full disk): the notice in the log, the mark on the status
    // bar, and the question before leaving.
    for (bool asking : {false, true}) {
        Registrar(asking ? "exploration_save_failed_question" : "exploration_save_failed", [asking](const Context& ctx) {
            auto full = std::make_shared<MemoryPreferenceStore>();
            full->setFailWrites(WriteFailure::diskFull);
            Play p = makePlay(ctx, MapLayer::surface, true, {}, full);
            p.controller->persist();
            QImage image = grab(p);
            if (!asking) return image;
            GameExit::leaveWhenSaved(p.screen, *p.controller, [] {});
            settle(10);
            return p.window->grab().toImage();
        });
    }
    for (bool portrait : {true, false}) {
        Registrar(portrait ? "exploration_dialogue_portrait" : "exploration_dialogue_emoji",
                  [portrait](const Context& ctx) {
                      Play p = makePlay(ctx, MapLayer::surface, true);
                      GameSession* s = p.controller->session.get();
                      DialogueResult d;
                      d.emoji = "🧙";
                      const std::string name = s && s->npcs.size() > 0 ? s->npcs.begin()->second.name : "?";
                      std::string text = s && s->npcs.size() > 0 ? s->npcs.begin()->second.desc : "";
                      std::string picture = s && s->npcs.size() > 0 ? s->npcs.begin()->second.portrait : "";
                      if (picture.empty()) picture = "assets/images/portraits/village_elder.png";
                      d.beats.push_back({name, text, portrait ? picture : "",
                                         portrait ? "" : "🧝", {}, false});
                      p.controller->activeDialogue = DialoguePlayback{d};
                      grab(p);
                      if (auto* o = p.screen->findChild<QWidget*>(QStringLiteral("npc-dialogue"))) {
                          QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                          QApplication::sendEvent(o, &press);
                          QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10),
                                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                          QApplication::sendEvent(o, &release);
                      }
                      settleFor(300);
                      return p.window->grab().toImage();
                  });
    }
    return true;
}();

}  // namespace
}  // namespace vorn::gallery
