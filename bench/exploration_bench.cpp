// The exploration screen's figures: a full 1080p repaint with a 300-line log,
// the map panel with every room visited, and a typed command from Enter to its
// answer painted in the log, its autosave going to the file store on a disk
// folder ("typed-command-data" in the working folder) that holds eight saves.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "domain/game_session.h"
#include "exploration_stage.h"
#include "widgets/command_input_row.h"
#include "widgets/story_log_view.h"
#include "widgets/vorn_map_panel.h"

using namespace vorn;

namespace {

// A 300-line log, and with `allVisited` every room of the world on the map.
// With a `store`, a new journey is first started in every slot, the last one
// played on.
bench::ExplorationStage makeStage(bool allVisited, std::shared_ptr<PreferenceStore> store = {}) {
    const bool fillSlots = store != nullptr;
    return bench::ExplorationStage(
        [allVisited, fillSlots](GameController& c) {
            if (fillSlots) {
                for (int slot = 0; slot < SaveRepository::kSlotCount; ++slot) c.startNewGame(slot);
            }
            GameSession* s = c.session.get();
            if (s && allVisited) {
                for (auto& [id, room] : s->rooms) room.visited = true;
            }
            for (int i = 0; i < 300; ++i) {
                c.log.push_back({i % 4 == 0 ? "> look" : (s ? s->roomDescription(s->currentRoomId) : "…"), i % 4 == 0});
            }
        },
        std::move(store));
}

void BM_ExplorationFrame1080pLongLog(benchmark::State& state) {
    bench::ExplorationStage stage = makeStage(false);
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
    bench::ExplorationStage stage = makeStage(true);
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
    const std::filesystem::path folder = "typed-command-data";
    std::filesystem::remove_all(folder);
    auto store = std::make_shared<FilePreferenceStore>(folder);
    bench::ExplorationStage stage = makeStage(false, store);
    store->flush();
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
    store->flush();
}
BENCHMARK(BM_TypedCommandToPaintedAnswer)->Unit(benchmark::kMillisecond);

}  // namespace
