#pragma once
// A title screen over the real world in its own window, with saves in chosen
// slots, for the gallery states that start from the title; and a frame clock
// that stands still, so a timed page shows one frame of its run.
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include "gallery.h"
#include "screens/home_screen.h"
#include "services/preference_store.h"
#include "state/game_controller.h"
#include "ui/components/landscape_overlay.h"
#include "ui/home/save_slot_picker.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

namespace vorn::gallery {

inline void runFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) settle(1);
}

// Time stands still at a chosen moment, so a timed page shows one frame of its run.
class HeldClock {
public:
    HeldClock() {
        ui::setClockForTests([this] { return now; });
        ui::setAnimationScale(1);
    }
    ~HeldClock() {
        ui::setAnimationScale(0);
        ui::setClockForTests(nullptr);
    }
    qint64 now = 100'000;
};

// A window whose navigator holds a title screen over the real world and a
// memory store with saves in `slots`.
struct TitleStage {
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    HomeScreen* home = nullptr;

    // `beforeOpening` may edit the store by hand once the saves are in it.
    TitleStage(const Context& ctx, std::initializer_list<int> slots,
               const std::function<void(MemoryPreferenceStore&)>& beforeOpening = {}) {
        GameController::Services services;
        services.store = store;
        // Saves from a little while ago, so the tiles show an age.
        const auto past = std::chrono::system_clock::now() - std::chrono::hours(3);
        {
            GameController::Services early = services;
            early.utc = [past] { return past; };
            GameController c(early);
            c.setLocaleTag(ctx.lang);
            c.init();
            int turn = 0;
            for (int s : slots) {
                c.startNewGame(s);
                // Some variety between the slots: a score, a wound, a second layer.
                c.session->score = 40 + 130 * turn;
                c.session->playerHp = 60 - 9 * turn;
                if (turn % 2) c.executeCommand("north");
                c.persist();
                ++turn;
            }
        }
        if (beforeOpening) beforeOpening(*store);
        HomeScreen::setControllerFactory([services] { return std::make_unique<GameController>(services); });
        window = std::make_unique<QWidget>();
        window->resize(ctx.size);
        nav = new Navigator(window.get());
        nav->setGeometry(0, 0, ctx.size.width(), ctx.size.height());
        home = new HomeScreen();
        nav->push(home, PageTransition{});
        window->show();
        QElapsedTimer t;
        t.start();
        while (home->controller().isLoading && t.elapsed() < 15000) settle(1);
        HomeScreen::setControllerFactory(nullptr);
    }
    QImage grab(const Context& ctx) {
        nav->setGeometry(0, 0, ctx.size.width(), ctx.size.height());
        settle();
        runFor(60);
        return window->grab().toImage();
    }
    SaveSlotGrid* grid() const {
        auto* route = qobject_cast<LandscapeOverlayRoute*>(nav->topRoute());
        return route ? qobject_cast<SaveSlotGrid*>(route->body()) : nullptr;
    }
};

}  // namespace vorn::gallery
