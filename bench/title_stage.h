#pragma once
// The title in its window at 1920x1080 offscreen, loaded, with the pointer
// come in and resting in the middle: the scene the resting-title figures
// measure, by the clock or frame by frame.
#include <cstdio>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

#include "platform_qt/qt_platform.h"
#include "screens/home_screen.h"
#include "services/fake_audio_backend.h"
#include "services/preference_store.h"
#include "state/game_controller.h"
#include "ui/home/home_ambient_background.h"
#include "ui/app_startup.h"
#include "ui/navigation/navigator.h"
#include "ui/vorn_app.h"

namespace vorn::bench {

struct RestingTitle {
    std::unique_ptr<VornApp> app;
    HomeScreen* title = nullptr;

    RestingTitle() {
        auto store = std::make_shared<MemoryPreferenceStore>();
        store->setString("app.locale_tag", "en_US");
        app = startApplication({store, std::make_shared<vorn::testing::FakeAudioBackend>(),
                                std::vector<PlatformLocale>{{"en", "", "US"}}, {}});
        app->resize(1920, 1080);
        app->show();
        (void)QTest::qWaitForWindowExposed(app.get());
        title = qobject_cast<HomeScreen*>(app->navigator()->routes().front());
        for (int i = 0; i < 500 && title->controller().isLoading; ++i) QTest::qWait(10);
        // Two moves: a window made where the last run's pointer rested gets no
        // event for a move to the same place, and would rest without a pointer.
        QTest::mouseMove(app->windowHandle(), QPoint(890, 490));
        QTest::mouseMove(app->windowHandle(), QPoint(900, 500));
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        if (!title->pointerChannel().sample()) std::fprintf(stderr, "the pointer did not reach the title\n");
    }
    ~RestingTitle() {
        app.reset();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
};

}  // namespace vorn::bench
