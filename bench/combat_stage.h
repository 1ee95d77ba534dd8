#pragma once
// A four-against-four fight on the shipped world's controller, and its combat
// screen on a navigator in a 1080p window, the way the game shows it: the scene
// of the combat frame and the idle figures.
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QWidget>

#include "domain/combat/combat_encounter.h"
#include "screens/turn_combat_screen.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "ui/navigation/navigator.h"

namespace vorn::bench {

inline std::vector<CombatActor> party() {
    std::vector<CombatActor> out;
    const char* ids[] = {"player", "bram", "seren", "pip"};
    const char* emoji[] = {"🧑", "🪓", "🕊️", "🧒"};
    const std::optional<CompanionRole> roles[] = {std::nullopt, CompanionRole::warrior, CompanionRole::healer,
                                                  CompanionRole::rogue};
    for (int i = 0; i < 4; ++i)
        out.emplace_back(std::string(ids[i]) + "#0", ids[i], CombatSide::ally, ids[i], 500, 480, 9,
                         CombatActorOptions{.emoji = emoji[i], .defense = 3, .speed = 5 + i, .isHero = i == 0,
                                            .role = roles[i], .commandOrder = i, .skillChargeMax = 2});
    out[0].statuses = {{"regen", 2, 1}, {"attackUp", 2, 1}};
    out[2].defending = true;
    return out;
}
inline std::vector<CombatActor> foes() {
    std::vector<CombatActor> out;
    const char* ids[] = {"forest_wolf", "cave_bat", "goblin_scout", "giant_spider"};
    const char* emoji[] = {"🐺", "🦇", "👺", "🕷️"};
    for (int i = 0; i < 4; ++i)
        out.emplace_back(std::string(ids[i]) + "#0", ids[i], CombatSide::enemy, ids[i], 5000, 5000, 5,
                         CombatActorOptions{.emoji = emoji[i], .defense = 2, .speed = 4 + i});
    out[0].statuses = {{"poison", 2, 3}, {"bleed", 1, 1}};
    out[2].statuses = {{"stun", 1, 1}};
    return out;
}

struct Arena {
    std::unique_ptr<GameController> controller = std::make_unique<GameController>();
    Arena() {
        TutorialPreferences::instance().load();
        TutorialPreferences::instance().markCombatSeen();
        controller->init();
        reset();
    }
    void reset() {
        auto& s = *controller->session;
        s.encounter = std::make_shared<CombatEncounter>(party(), foes(), HeldItemIds{});
        s.inCombat = true;
    }
};

// A screen on a navigator in a 1080p window, the way the game shows it.
struct Stage {
    QWidget window;
    Navigator* nav;
    TurnCombatScreen* screen;
    explicit Stage(GameController& controller) {
        window.resize(1920, 1080);
        nav = new Navigator(&window);
        nav->setGeometry(0, 0, 1920, 1080);
        nav->push(new QWidget(), PageTransition{});
        screen = new TurnCombatScreen(controller);
        nav->push(screen, PageTransition{});
    }
    void settle() {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    // Shown once, so the screen holds its place on the navigator, then hidden: the
    // round's figures leave the painting to the frame's own figure.
    void showThenHide() {
        window.show();
        settle();
        window.hide();
        settle();
    }
};

}  // namespace vorn::bench
