// The title backdrop's cost: one full frame of the animated background with
// its particles, and of the pointer effects over it, at 1920x1080.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "ui/home/home_ambient_background.h"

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

}  // namespace
