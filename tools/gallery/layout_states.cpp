// Gallery states reached the way a player reaches them, not built fresh: the
// exploration screen back on top after a page covered it while the window
// changed size (side by side and stacked in a tall window), a talk whose beat
// is longer than its box, revealed at once and read from its first line, a
// round playing back, the slot picker, each ending page over the journey, the
// journey's page opened from the bag's item detail and the credits after the
// Site's page, each resized while on top.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include "domain/combat/combat_encounter.h"
#include "domain/game_session.h"
#include "gallery.h"
#include "title_stage.h"
#include "ui/components/game_button.h"
#include "ui/ending/credits_roll.h"
#include "ui/ending/ending_flow.h"
#include "ui/ending/ending_overlay.h"
#include "ui/ui_timing.h"
#include "widgets/inventory_panel.h"
#include "screens/exploration_screen.h"
#include "screens/turn_combat_screen.h"
#include "ui/combat/combat_victory_overlay.h"
#include "ui/combat/turn_combat_state.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "ui/navigation/navigator.h"

namespace vorn::gallery {
namespace {

// A page that hides everything under it, as the combat screen does.
class CoverPage : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

struct Journey {
    std::unique_ptr<GameController> controller;
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    ExplorationScreen* screen = nullptr;
};

// The shipped world a few rooms in, its screen pushed in a window of `start`.
// One command only: the controller's gate holds back a second one this soon.
Journey startJourney(const Context& ctx, QSize start, const char* command = "look") {
    TutorialPreferences::instance().markExploreSeen();
    Journey j;
    j.controller = std::make_unique<GameController>();
    j.controller->setLocaleTag(ctx.lang);
    j.controller->init();
    if (GameSession* s = j.controller->session.get()) {
        for (const char* id : {"forest_entrance", "foggy_hollow", "village_gate"}) s->room(id).visited = true;
        s->currentRoomId = "village_gate";
        j.controller->executeCommand(command);
        j.controller->clearEncounterPendingSilently();
    }
    j.window = std::make_unique<QWidget>();
    j.window->resize(start);
    j.nav = new Navigator(j.window.get());
    j.nav->setGeometry(QRect(QPoint(0, 0), start));
    j.screen = new ExplorationScreen(*j.controller);
    j.nav->push(j.screen, PageTransition{});
    j.window->show();
    settle(10);
    return j;
}

void resizeWindow(Journey& j, QSize size) {
    j.window->resize(size);
    j.nav->setGeometry(QRect(QPoint(0, 0), size));
    settle(6);
}

// Covered by a full page, resized under it, uncovered.
QImage backOnTop(const Context& ctx, QSize size) {
    Journey j = startJourney(ctx, QSize(1280, 720));
    auto* cover = new CoverPage;
    j.nav->push(cover, PageTransition{});
    settle(6);
    resizeWindow(j, QSize(size.width() / 2 + 240, size.height() / 2 + 135));
    resizeWindow(j, size);
    j.nav->popRoute(cover);
    settle(12);
    return j.window->grab().toImage();
}

// A fight on the tower road played by keys to its last blow: the spoils over
// what the fight left, or (at `beforeSpoils`) the moment between the two.
QImage afterLastBlow(const Context& ctx, bool beforeSpoils) {
    TutorialPreferences::instance().markCombatSeen();
    Journey j = startJourney(ctx, ctx.size, "north");
    GameSession* s = j.controller->session.get();
    if (!s || !s->encounter) return j.window->grab().toImage();
    for (CombatActor& foe : s->encounter->enemies) foe.hp = 1;
    auto* fight = new TurnCombatScreen(*j.controller);
    j.nav->push(fight, PageTransition{});
    settle(10);
    for (int i = 0; i < 400; ++i) {
        if (j.nav->findChild<CombatVictoryOverlay*>()) break;
        if (beforeSpoils && fight->state().ended) break;
        if (!fight->state().animating) fight->state().onKey(Qt::Key_Return);
        settle(2);
    }
    settle(beforeSpoils ? 0 : 20);
    return j.window->grab().toImage();
}

// A fight on the tower road, its first round chosen by keys and its first blow
// held on screen, the window resized under it.
QImage playingBack(const Context& ctx) {
    TutorialPreferences::instance().markCombatSeen();
    Journey j = startJourney(ctx, QSize(1280, 720), "north");
    GameSession* s = j.controller->session.get();
    if (!s || !s->encounter) return j.window->grab().toImage();
    auto* fight = new TurnCombatScreen(*j.controller);
    j.nav->push(fight, PageTransition{});
    settle(10);
    for (int i = 0; i < 40 && fight->state().phase != CombatUiPhase::readyToExecute; ++i) {
        fight->state().onKey(Qt::Key_Return);
        settle(2);
    }
    // The blow's hold outlasts the grab; its timer goes with the window.
    ui::setAnimationScale(50);
    fight->state().onKey(Qt::Key_Return);
    settle(4);
    resizeWindow(j, ctx.size);
    settle(4);
    QImage img = j.window->grab().toImage();
    ui::setAnimationScale(0);
    return img;
}

// The page of `kind` over the exploration screen, resized while on top.
QImage endingOverJourney(const Context& ctx, EndingKind kind) {
    Journey j = startJourney(ctx, QSize(1280, 720));
    j.controller->pendingEnding = kind;
    EndingFlow::presentIfNeeded(j.screen, *j.controller, {});
    settle(10);
    resizeWindow(j, QSize(ctx.size.width() / 2 + 240, ctx.size.height() / 2 + 135));
    resizeWindow(j, ctx.size);
    runFor(60);  // the page's fade runs on frame ticks
    return j.window->grab().toImage();
}

// The Heartstone used from its detail in the bag at the tower's top, the dragon
// slain: the journey's page over the bag that was left open.
QImage endingFromBagDetail(const Context& ctx) {
    Journey j = startJourney(ctx, ctx.size);
    GameSession* s = j.controller->session.get();
    if (!s) return j.window->grab().toImage();
    s->currentRoomId = "vezaz_top";
    s->room("vezaz_top").visited = true;
    s->invAdd("magic_gem");
    if (MonsterState* dragon = s->monster("dragon_whelp")) dragon->alive = false;
    j.controller->lastCommandAt.reset();  // the journey's one command was a moment ago
    auto* route = InventoryPanel::show(j.screen, *j.controller, InventoryPanelMode::all, GameUiSkin::fantasy);
    settle();
    if (auto* panel = qobject_cast<InventoryPanel*>(route->body())) panel->select("magic_gem");
    settle();
    if (auto* use = route->findChild<GameButton*>(QStringLiteral("inventory-action-use"))) use->click();
    settle(10);
    runFor(60);  // the page's fade runs on frame ticks
    return j.window->grab().toImage();
}

// The Site's page, its first button, the roll skipped, the window resized.
QImage creditsAfterSite(const Context& ctx) {
    Journey j = startJourney(ctx, QSize(1280, 720));
    j.controller->pendingEnding = EndingKind::siteClear;
    EndingFlow::presentIfNeeded(j.screen, *j.controller, {});
    settle(10);
    if (auto* page = qobject_cast<EndingOverlay*>(j.nav->topRoute())) page->primaryButton()->click();
    settle(10);
    if (auto* roll = qobject_cast<CreditsRoll*>(j.nav->topRoute())) roll->skip();
    resizeWindow(j, ctx.size);
    runFor(60);
    return j.window->grab().toImage();
}

// The picker for reading, opened from the title at one size and resized while open.
QImage pickerResized(const Context& ctx) {
    Context start{QSize(1280, 720), ctx.lang};
    TitleStage st(start, {0, 1, 3});
    st.home->continueGame();
    settle();
    st.window->resize(ctx.size);
    return st.grab(ctx);
}

const bool kRegistered = [] {
    Registrar("layout_combat_playing_back", playingBack);
    Registrar("layout_picker_resized_open", pickerResized);
    Registrar("layout_ending_game_over_over_journey",
              [](const Context& ctx) { return endingOverJourney(ctx, EndingKind::gameOver); });
    Registrar("layout_ending_dragon_over_journey",
              [](const Context& ctx) { return endingOverJourney(ctx, EndingKind::dragonClear); });
    Registrar("layout_ending_main_over_journey",
              [](const Context& ctx) { return endingOverJourney(ctx, EndingKind::mainClear); });
    Registrar("layout_ending_site_over_journey",
              [](const Context& ctx) { return endingOverJourney(ctx, EndingKind::siteClear); });
    Registrar("layout_credits_after_site_page", creditsAfterSite);
    Registrar("layout_ending_main_from_bag_detail", endingFromBagDetail);
    Registrar("layout_combat_spoils_after_last_blow", [](const Context& ctx) { return afterLastBlow(ctx, false); });
    Registrar("layout_combat_settled_before_spoils", [](const Context& ctx) { return afterLastBlow(ctx, true); });
    Registrar("layout_exploration_back_on_top", [](const Context& ctx) { return backOnTop(ctx, ctx.size); });
    Registrar("layout_exploration_stacked_back_on_top", [](const Context& ctx) {
        // A tall window as high as the gallery's size.
        return backOnTop(ctx, QSize(std::max(480, ctx.size.height() * 3 / 5), ctx.size.height()));
    });
    Registrar("layout_dialogue_long_beat", [](const Context& ctx) {
        Journey j = startJourney(ctx, ctx.size);
        GameSession* s = j.controller->session.get();
        DialogueResult d;
        d.emoji = "🧙";
        std::string text;
        if (s) {
            // The longest description of the world's characters, three times over.
            for (const auto& [id, npc] : s->npcs) {
                if (npc.desc.size() > text.size()) text = npc.desc;
            }
        }
        text = text + " " + text + " " + text;
        d.beats.push_back({"?", text, "", "", {}, false});
        j.controller->activeDialogue = DialoguePlayback{d};
        j.screen->rebuildNow();
        settle(6);
        if (auto* o = j.screen->findChild<QWidget*>(QStringLiteral("npc-dialogue"))) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(o, &enter);
        }
        settle(10);
        return j.window->grab().toImage();
    });
    return true;
}();

}  // namespace
}  // namespace vorn::gallery
