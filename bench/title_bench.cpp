// The title backdrop's cost: one full frame of the animated background with
// its particles, and of the pointer effects over it, at 1920x1080; and a
// second of the whole title resting in its window with the pointer inside,
// every layer's frames run and painted as the frame clock would.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "title_stage.h"
#include "ui/home/home_ambient_background.h"
#include "ui/shown_frame_timer.h"
#include "ui/ui_timing.h"

using namespace vorn;

namespace {

HomeBackdropFrame pointerFrame() {
    HomeBackdropFrame f;
    f.pointer = QPointF(1180, 610);
    f.presence = 1;
    f.energy = 1;
    f.velocity = QPointF(14, -6);
    return f;
}

void BM_TitleBackdropFrame1080p(benchmark::State& state) {
    HomeAmbientRenderer renderer;
    QImage img(1920, 1080, QImage::Format_RGB32);
    HomeBackdropFrame f = pointerFrame();
    renderer.render(img, f);  // the size-bound tables are made once per size
    int i = 0;
    for (auto _ : state) {
        f.phase = (i++ % 960) / 960.0;
        renderer.render(img, f);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_TitleBackdropFrame1080p)->Unit(benchmark::kMillisecond);

void BM_TitlePointerFxFrame1080p(benchmark::State& state) {
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    HomeBackdropFrame f = pointerFrame();
    int i = 0;
    for (auto _ : state) {
        f.phase = (i++ % 960) / 960.0;
        img.fill(Qt::transparent);
        QPainter p(&img);
        paintHomePointerFx(p, img.size(), f);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_TitlePointerFxFrame1080p)->Unit(benchmark::kMillisecond);

// One second of the resting title at 1920x1080: thirty ticks of the frame
// clock, 33 ms of the title's own clock apart, each painted as the window
// would. The idle figure over real time follows from it (ms a second over
// 10 is a share of a core in percent), without the machine's noise; two
// whole loops of the backdrop, so every run times the same frames.
void BM_TitleRestingSecond(benchmark::State& state) {
    qint64 now = 5'000'000;
    ui::setClockForTests([&now] { return now; });
    ui::setAnimationScale(1);
    auto scene = std::make_unique<vorn::bench::RestingTitle>();
    // The frame clocks of the title, ticked here instead of by their timers.
    std::vector<ShownFrameTimer*> clocks;
    for (QObject* o : scene->title->findChildren<QObject*>()) {
        if (auto* c = dynamic_cast<ShownFrameTimer*>(o); c && c->running() && c->intervalMs() > 0) clocks.push_back(c);
    }
    auto second = [&] {
        for (int frame = 0; frame < 30; ++frame) {
            now += HomeBackdropLayer::tickMs;
            for (ShownFrameTimer* c : clocks) {
                if (!c->covered()) c->tick();
            }
            QCoreApplication::sendPostedEvents();
        }
    };
    second();  // every kept picture made and the pointer settled
    second();
    for (auto _ : state) second();
    state.counters["clocks"] = static_cast<double>(clocks.size());
    scene.reset();
    ui::setAnimationScale(0);
    ui::setClockForTests({});
}
BENCHMARK(BM_TitleRestingSecond)->Unit(benchmark::kMillisecond)->Iterations(32);

}  // namespace
