#pragma once
// A window with a navigator whose bottom page is a title screen over the small
// controller world and a memory store, and helpers to answer its overlays.
#include <memory>

#include <QPointer>
#include <QTest>

#include "../fixtures/controller_world.h"
#include "qt_app.h"
#include "screens/home_screen.h"
#include "services/preference_store.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/landscape_overlay.h"
#include "ui/home/save_slot_picker.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

namespace vorn::testing {

class TitleStage {
public:
    std::shared_ptr<MemoryAssetBundle> bundle = std::make_shared<MemoryAssetBundle>(controllerWorldBundle());
    std::shared_ptr<MemoryPreferenceStore> saves = std::make_shared<MemoryPreferenceStore>();
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;

    GameController::Services services() { return {bundle, saves, {}, {}, nullptr, nullptr}; }

    // Saves a fresh game in each slot, as an earlier session would have.
    void occupy(std::initializer_list<int> slotsToFill) {
        GameController c(services());
        c.init();
        for (int s : slotsToFill) c.startNewGame(s);
    }

    HomeScreen* open(bool waitForLoad = true) {
        HomeScreen::setControllerFactory([this] { return std::make_unique<GameController>(services()); });
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        nav = new Navigator(window.get());
        nav->setGeometry(0, 0, 1280, 720);
        nav->push(new HomeScreen(), PageTransition{});
        window->show();
        if (waitForLoad) waitUntil([this] { return !home()->controller().isLoading; }, 10000);
        return home();
    }
    ~TitleStage() {
        window.reset();
        spin();
        HomeScreen::setControllerFactory(nullptr);
    }

    HomeScreen* home() const { return nav ? qobject_cast<HomeScreen*>(nav->routes().front()) : nullptr; }
    QWidget* top() const { return nav->topRoute(); }
    LandscapeOverlayRoute* overlay() const { return qobject_cast<LandscapeOverlayRoute*>(nav->topRoute()); }
    // The slot picker when it is the overlay on top.
    SaveSlotGrid* pickerGrid() const {
        auto* route = overlay();
        return route ? qobject_cast<SaveSlotGrid*>(route->body()) : nullptr;
    }

    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        spin(8);
    }
    void answer(bool yes) {
        auto* route = overlay();
        ASSERT_NE(route, nullptr);
        click(findNamed<GameButton>(route, yes ? "confirm-ok" : "confirm-cancel"));
    }
};

}  // namespace vorn::testing
