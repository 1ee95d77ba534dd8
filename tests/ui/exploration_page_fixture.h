#pragma once
// An exploration page alone on a navigator in a 1280×720 window, with the
// explore guide already seen, over whichever controller a test brings.
#include <memory>

#include <gtest/gtest.h>

#include <QWidget>

#include "qt_app.h"
#include "screens/exploration_screen.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "ui/navigation/navigator.h"

namespace vorn::testing {

class ExplorationPageFixture : public ::testing::Test {
protected:
    void open(std::unique_ptr<GameController> c) {
        TutorialPreferences::instance().markExploreSeen();
        controller = std::move(c);
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        nav = new Navigator(window.get());
        nav->setGeometry(0, 0, 1280, 720);
        screen = new ExplorationScreen(*controller);
        nav->push(screen, PageTransition{});
        window->show();
        spin(10);
        screen->rebuildNow();
        spin();
    }
    // The window goes first: its pages still point at the controller.
    void TearDown() override {
        window.reset();
        spin();
    }

    std::unique_ptr<GameController> controller;
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    ExplorationScreen* screen = nullptr;
};

}  // namespace vorn::testing
