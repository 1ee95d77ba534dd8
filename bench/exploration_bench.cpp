// The exploration screen's figures: a full 1080p repaint with a 300-line log,
// the map panel with every room visited, and a typed command from Enter to its
// answer painted in the log.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "domain/game_session.h"
#include "screens/exploration_screen.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "ui/navigation/navigator.h"
#include "widgets/command_input_row.h"
#include "widgets/story_log_view.h"
#include "widgets/vorn_map_panel.h"

using namespace vorn;

namespace {

struct Stage {
    std::unique_ptr<GameController> controller;
    std::unique_ptr<QWidget> window;
    ExplorationScreen* screen = nullptr;

    explicit Stage(bool allVisited) {
        TutorialPreferences::instance().markExploreSeen();
        // Every command is far enough from the last for the controller's gate.
        GameController::Services services;
        auto clock = std::make_shared<std::chrono::steady_clock::time_point>();
        services.monotonic = [clock] { return *clock += std::chrono::seconds(1); };
        controller = std::make_unique<GameController>(std::move(services));
        controller->init();
        GameSession* s = controller->session.get();
        if (s && allVisited) {
            for (auto& [id, room] : s->rooms) room.visited = true;
        }
        for (int i = 0; i < 300; ++i) {
            controller->log.push_back({i % 4 == 0 ? "> look" : (s ? s->roomDescription(s->currentRoomId) : "…"),
                                       i % 4 == 0});
        }
        window = std::make_unique<QWidget>();
        window->resize(1920, 1080);
        auto* nav = new Navigator(window.get());
        nav->setGeometry(0, 0, 1920, 1080);
        screen = new ExplorationScreen(*controller);
        nav->push(screen, PageTransition{});
        window->show();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        screen->rebuildNow();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
};

void BM_ExplorationFrame1080pLongLog(benchmark::State& state) {
    Stage stage(false);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        stage.window->render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ExplorationFrame1080pLongLog)->Unit(benchmark::kMillisecond);

void BM_MapPanelAllRoomsVisited(benchmark::State& state) {
    Stage stage(true);
    VornMapPanel* map = stage.screen->mapPanel();
    if (!map) {
        state.SkipWithError("no map panel");
        return;
    }
    QImage frame(map->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        map->render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["rooms"] = stage.controller->session ? stage.controller->session->visitedCount() : 0;
}
BENCHMARK(BM_MapPanelAllRoomsVisited)->Unit(benchmark::kMillisecond);

void BM_TypedCommandToPaintedAnswer(benchmark::State& state) {
    Stage stage(false);
    QLineEdit* field = stage.screen->commandRow()->field();
    StoryLogView* log = stage.screen->storyLog();
    QImage frame(log->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        field->setText(QStringLiteral("look"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        // The screen's coalesced rebuild and the log's jump to the end run on the next turn.
        QCoreApplication::processEvents();
        QPainter p(&frame);
        log->render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_TypedCommandToPaintedAnswer)->Unit(benchmark::kMillisecond);

}  // namespace
