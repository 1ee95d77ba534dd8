#pragma once
// The shipped world's exploration page on top of a navigator at 1920×1080, as
// the window figures measure it. The controller's clock moves a second per
// reading, so its command gate never holds a command back. Without a `store`
// the saves stay in memory.
#include <chrono>
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QWidget>

#include "screens/exploration_screen.h"
#include "services/preference_store.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "ui/navigation/navigator.h"

namespace vorn::bench {

struct ExplorationStage {
    std::unique_ptr<GameController> controller;
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    ExplorationScreen* screen = nullptr;

    // `prepare` sees the started controller before the page is built over it.
    explicit ExplorationStage(const std::function<void(GameController&)>& prepare = {},
                              std::shared_ptr<PreferenceStore> store = {}) {
        TutorialPreferences::instance().markExploreSeen();
        GameController::Services services;
        services.store = std::move(store);
        auto clock = std::make_shared<std::chrono::steady_clock::time_point>();
        services.monotonic = [clock] { return *clock += std::chrono::seconds(1); };
        controller = std::make_unique<GameController>(std::move(services));
        controller->init();
        if (prepare) prepare(*controller);
        window = std::make_unique<QWidget>();
        window->resize(1920, 1080);
        nav = new Navigator(window.get());
        nav->setGeometry(0, 0, 1920, 1080);
        screen = new ExplorationScreen(*controller);
        nav->push(screen, PageTransition{});
        window->show();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        screen->rebuildNow();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
};

}  // namespace vorn::bench
