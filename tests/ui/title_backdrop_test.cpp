// The title's painted pieces: the pointer smoothing, the backdrop's loop on
// the frame clock and its cost, what its frames repaint and when its clocks
// run, the curtain's ends, the pixel tower's cells and the hero picture's
// stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <QPainter>
#include <QPaintEvent>

#include "qt_app.h"
#include "ui/components/picture_cache.h"
#include "ui/components/region_paint.h"
#include "ui/home/home_ambient_background.h"
#include "ui/home/home_enter_transition.h"
#include "ui/home/home_hero_art.h"
#include "ui/home/pixel_vezaz_mark.h"
#include "ui/shown_frame_timer.h"
#include "ui/ui_timing.h"

using namespace vorn;
using vorn::testing::spin;
using vorn::testing::waitUntil;

namespace {

TEST(PointerMotion, AppearsAtOnceClimbsAndFadesAtTheLastPlace) {
    HomePointerMotion m;
    m.tick();
    EXPECT_EQ(m.presence, 0);  // nothing reacts before the first sample
    m.onSample(HomePointerSample{{100, 100}, false});
    EXPECT_DOUBLE_EQ(m.presence, 0.35);
    EXPECT_DOUBLE_EQ(m.energy, 0.85);
    m.tick();
    EXPECT_NEAR(m.presence, 0.45, 1e-12);
    EXPECT_EQ(*m.smoothed, QPointF(100, 100));
    for (int i = 0; i < 10; ++i) m.tick();
    EXPECT_DOUBLE_EQ(m.presence, 1);
    EXPECT_DOUBLE_EQ(m.energy, 1);

    // Moving: the smoothed point lags 0.18 of the way, and gains velocity.
    m.onSample(HomePointerSample{{200, 100}, false});
    m.tick();
    EXPECT_NEAR(m.smoothed->x(), 118, 1e-9);
    EXPECT_NEAR(m.velocity.x(), 0.25 * 18 * 18, 1e-9);

    // Released: gone after 29 frames, where it last was.
    m.onSample(std::nullopt);
    const QPointF last = *m.smoothed;
    for (int i = 0; i < 28; ++i) m.tick();
    ASSERT_TRUE(m.smoothed);
    EXPECT_EQ(*m.smoothed, last);
    EXPECT_GT(m.presence, 0);
    m.tick();
    EXPECT_FALSE(m.smoothed);
    EXPECT_EQ(m.presence, 0);
    EXPECT_EQ(m.energy, 0);
    EXPECT_EQ(m.velocity, QPointF());
}

TEST(PointerMotion, APressRaisesEnergyUnlessItIsAlreadyHigh) {
    for (auto [start, expected] : {std::pair{0.5, 1.0}, std::pair{0.95, 0.95}}) {
        HomePointerMotion m;
        m.presence = 0.6;
        m.energy = start;
        m.onSample(HomePointerSample{{10, 10}, true});
        EXPECT_DOUBLE_EQ(m.energy, expected);
        EXPECT_DOUBLE_EQ(m.presence, 0.6);
    }
}

QImage renderFrame(HomeAmbientRenderer& r, QSize size, const HomeBackdropFrame& f) {
    QImage img(size, QImage::Format_RGB32);
    r.render(img, f);
    return img;
}

TEST(AmbientBackdrop, MovesWithTheClockAndTheFarParticlesIgnoreThePointer) {
    HomeAmbientRenderer r;
    HomeBackdropFrame f;
    const QImage a = renderFrame(r, {640, 360}, f);
    EXPECT_EQ(renderFrame(r, {640, 360}, f), a);  // the same frame twice is the same picture
    f.phase = 0.25;
    EXPECT_NE(renderFrame(r, {640, 360}, f), a);
    // Edges darker than the middle: the vignette.
    EXPECT_LT(qGray(a.pixel(0, 0)), qGray(a.pixel(320, 20)));

    // A pointer far off the canvas changes nothing but the fog's pull.
    HomeBackdropFrame far = f;
    far.pointer = QPointF(5000, 180);
    far.presence = 1;
    far.energy = 1;
    HomeBackdropFrame none = f;
    const QImage withFar = renderFrame(r, {640, 360}, far);
    const QImage without = renderFrame(r, {640, 360}, none);
    // Row 5 lies above every fog band: only particles could differ there.
    for (int x = 0; x < 640; ++x) ASSERT_EQ(withFar.pixel(x, 5), without.pixel(x, 5)) << x;
}

TEST(AmbientBackdrop, ThePhaseFollowsTheFrameClockAndLoopsEverySixteenSeconds) {
    qint64 now = 50'000;
    ui::setClockForTests([&] { return now; });
    HomePointerChannel channel;
    HomeAmbientBackground layer(&channel);
    EXPECT_DOUBLE_EQ(layer.frame().phase, 0);
    now += 4000;
    EXPECT_DOUBLE_EQ(layer.frame().phase, 0.25);
    now += HomeBackdropLayer::loopMs;
    EXPECT_DOUBLE_EQ(layer.frame().phase, 0.25);
    // The layer follows its channel; the frame ticks run the smoothing.
    channel.set(HomePointerSample{{40, 40}, true});
    EXPECT_DOUBLE_EQ(layer.motion().presence, 0.35);
    EXPECT_DOUBLE_EQ(layer.motion().energy, 1);
    layer.resize(320, 180);
    layer.show();
    ASSERT_TRUE(waitUntil([&] { return layer.motion().presence >= 1; }));
    ui::setClockForTests(nullptr);
}

TEST(AmbientBackdrop, AFrameCostsLittle) {
    HomeAmbientRenderer r;
    QImage img(1280, 720, QImage::Format_RGB32);
    HomeBackdropFrame f;
    f.pointer = QPointF(640, 360);
    f.presence = 1;
    f.energy = 1;
    f.velocity = QPointF(20, 5);
    r.render(img, f);  // the size-bound tables and the kept picture are made once
    // The pointer effects go on their own layer, as on the title.
    QImage fx(img.size(), QImage::Format_ARGB32_Premultiplied);
    const auto t0 = std::chrono::steady_clock::now();
    constexpr int frames = 20;
    for (int i = 0; i < frames; ++i) {
        f.phase = 0.05 + i / 1000.0;  // frames a 60th of a second apart
        r.advance(img, f);
        fx.fill(Qt::transparent);
        QPainter p(&fx);
        paintHomePointerFx(p, fx.size(), f);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
    // Generous for a loaded test machine; the benchmark holds the real figure.
    EXPECT_LT(ms, 25.0);
}

TEST(AmbientBackdrop, EachFrameDrawnOverTheLastEqualsItDrawnAfreshAndRepaintsOnlyWhatChanged) {
    for (const qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const QSize dev(960, 540);
        HomeAmbientRenderer incremental, fresh;
        QImage shown(dev, QImage::Format_RGB32);
        shown.setDevicePixelRatio(dpr);
        HomePointerMotion motion;
        std::optional<QImage> previous;
        qint64 changedArea = 0, area = 0;
        // Across a grain change (at 0.1), the pointer coming, moving, pressing and leaving.
        for (int i = 0; i < 40; ++i) {
            if (i == 5) motion.onSample(HomePointerSample{{100, 80}, false});
            if (i == 12) motion.onSample(HomePointerSample{{300, 200}, true});
            if (i == 30) motion.onSample(std::nullopt);
            motion.tick();
            const HomeBackdropFrame f = HomeBackdropFrame::of(0.08 + i * 0.001, motion);
            const QRegion changed = incremental.advance(shown, f);
            QImage whole(dev, QImage::Format_RGB32);
            whole.setDevicePixelRatio(dpr);
            fresh.render(whole, f);
            ASSERT_EQ(shown, whole) << "frame " << i;
            if (previous) {
                // Every pixel that differs from the frame before lies in the answered region.
                for (int y = 0; y < dev.height(); y += 3) {
                    for (int x = 0; x < dev.width(); x += 3) {
                        if (previous->pixel(x, y) != shown.pixel(x, y)) {
                            ASSERT_TRUE(changed.contains(QPoint(x, y))) << x << "," << y;
                        }
                    }
                }
                for (const QRect& r : changed) changedArea += qint64(r.width()) * r.height();
                area += qint64(dev.width()) * dev.height();
            }
            previous = shown.copy();
        }
        // The particles and the fog's moving rows, not the whole picture every frame.
        EXPECT_LT(changedArea, area / 2) << changedArea * 100 / area << " %";
    }
}

// While nothing but the backdrop moves, a frame repaints the motes, the fog's
// rows and the grain's squares: a small part of the picture, also on the frame
// the grain changes, at both pixel ratios and with the pointer resting or away;
// and few of the rows across the whole width that are the dearest to repaint.
TEST(AmbientBackdrop, ACalmFrameRepaintsLittleEvenWhenTheGrainChanges) {
    for (const qreal dpr : {1.0, 2.0}) {
        for (const bool pointer : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "dpr " << dpr << (pointer ? ", pointer resting" : ", no pointer"));
            const QSize dev(1920, 1080);
            HomeAmbientRenderer renderer;
            QImage shown(dev, QImage::Format_RGB32);
            shown.setDevicePixelRatio(dpr);
            HomePointerMotion motion;
            if (pointer) {
                motion.onSample(HomePointerSample{{400, 300}, false});
                for (int i = 0; i < 200; ++i) motion.tick();
            }
            // Fifteen frames a second across the grain's change at 0.1.
            renderer.render(shown, HomeBackdropFrame::of(0.095, motion));
            qint64 largest = 0, total = 0, fogRows = 0;
            constexpr int frames = 40;
            for (int i = 1; i <= frames; ++i) {
                const QRegion changed = renderer.advance(shown, HomeBackdropFrame::of(0.095 + i / 240.0, motion));
                qint64 frameArea = 0;
                for (const QRect& r : changed) {
                    frameArea += qint64(r.width()) * r.height();
                    if (r.width() == dev.width()) fogRows += r.height();
                }
                largest = std::max(largest, frameArea);
                total += frameArea;
            }
            const qint64 picture = qint64(dev.width()) * dev.height();
            EXPECT_LT(largest, picture / 4) << largest * 100.0 / picture << " %";
            EXPECT_LT(total / frames, picture / 6) << total * 100.0 / frames / picture << " %";
            // The fog's rows span the whole width: red, green and blue must change
            // on the same rows as a band drifts, not each on rows of its own.
            EXPECT_LT(fogRows / frames, dev.height() * dpr * 6 / 100) << fogRows / frames << " rows a frame";
        }
    }
}

// The hero repaints only the cells its new frame changed: a changed pixel left
// out would stay on screen as the frame before, and one at a ragged edge (a
// size that is no multiple of the cell) is the easiest to lose.
TEST(ChangedCells, CoverEveryChangedPixelAndLittleElse) {
    const QSize size(61, 37);
    QImage before(size, QImage::Format_ARGB32_Premultiplied);
    before.fill(Qt::transparent);
    for (const std::vector<QPoint>& changed :
         std::vector<std::vector<QPoint>>{{}, {{0, 0}}, {{60, 36}}, {{60, 0}, {0, 36}}, {{33, 17}, {34, 17}, {7, 30}}}) {
        QImage after = before.copy();
        for (const QPoint& at : changed) after.setPixel(at, 0x80402010u);
        const QRegion region = changedCells(before, after, 8);
        for (const QPoint& at : changed) EXPECT_TRUE(region.contains(at)) << at.x() << "," << at.y();
        qint64 area = 0;
        for (const QRect& r : region) area += qint64(r.width()) * r.height();
        EXPECT_LE(area, qint64(changed.size()) * 64);
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(region.boundingRect()) || region.isEmpty());
    }
    // Pictures that cannot be compared repaint whole.
    const QImage other(QSize(60, 37), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(changedCells(other, before, 8), QRegion(QRect(QPoint(0, 0), size)));
}

// A kept picture drawn back into a widget's scattered squares, as the title's
// layers draw theirs: copied by hand when it is opaque and on whole pixels,
// through the painter otherwise. Either way the squares asked for must show
// the picture as the painter would draw it, at the widget's place in the
// target, and nothing else may change.
class PicturePainter : public QWidget {
public:
    QImage picture;
    QPointF at;
    double opacity = 1;
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        drawPictureIn(p, e->region(), picture, at, opacity);
    }
};

TEST(PictureIn, ScatteredSquaresShowThePictureAsThePainterDrawsIt) {
    const QSize size(90, 70);
    QImage opaque(size, QImage::Format_RGB32), translucent(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            opaque.setPixel(x, y, qRgb(x * 2, y * 3, (x ^ y) & 0xFF));
            translucent.setPixel(x, y, qPremultiply(qRgba(x * 2, y * 3, 90, (x * 7 + y) & 0xFF)));
        }
    }
    QRegion squares;
    for (const QRect& r : {QRect(0, 0, 4, 4), QRect(13, 9, 8, 4), QRect(40, 30, 4, 12), QRect(86, 66, 4, 4)}) squares += r;
    squares += QRect(60, 2, 30, 3);  // a wide row, as the fog's
    squares += QRect(45, 35, 40, 30);  // a large square, as the orbit's
    struct Case {
        const char* name;
        const QImage* picture;
        QPointF at;
        double opacity;
    };
    for (const Case& c : {Case{"opaque", &opaque, {0, 0}, 1}, Case{"opaque, shifted", &opaque, {5, -3}, 1},
                          Case{"opaque, between pixels", &opaque, {2.5, 1}, 1}, Case{"faded", &opaque, {0, 0}, 0.5},
                          Case{"translucent", &translucent, {3, 4}, 1}}) {
        SCOPED_TRACE(c.name);
        PicturePainter w;
        w.resize(size);
        w.picture = *c.picture;
        w.at = c.at;
        w.opacity = c.opacity;
        w.setAttribute(Qt::WA_OpaquePaintEvent);
        // Rendered at an offset into a bigger target, as into a window.
        const QPoint offset(7, 5);
        QImage target(size + QSize(20, 20), QImage::Format_RGB32);
        target.fill(0xFF102030u);
        w.render(&target, offset, squares, {});
        QImage expected(target.size(), QImage::Format_RGB32);
        expected.fill(0xFF102030u);
        {
            QPainter p(&expected);
            p.translate(offset);
            p.setClipRegion(squares);
            p.setOpacity(c.opacity);
            p.drawImage(QRectF(c.at, QSizeF(size)), *c.picture);
        }
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                const QRgb got = target.pixel(x, y), want = expected.pixel(x, y);
                const int off = std::max({std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                                          std::abs(qBlue(got) - qBlue(want))});
                ASSERT_LE(off, 1) << x << "," << y << (squares.contains(QPoint(x, y) - offset) ? " inside" : " outside");
            }
        }
    }
}

// The title stays at the bottom of the stack all evening, covered by the game's
// pages: what it keeps at the window's size goes while it is covered, and it
// draws the same frame when it shows again.
TEST(TitleClocks, ACoveredTitleGivesBackItsPicturesAndDrawsTheSameShownAgain) {
    qint64 now = 50'000;
    ui::setClockForTests([&] { return now; });
    HomePointerChannel channel;
    QWidget window;
    window.resize(640, 360);
    auto* page = new QWidget(&window);
    page->resize(640, 360);
    auto* backdrop = new HomeAmbientBackground(&channel, page);
    backdrop->resize(640, 360);
    window.show();
    const QImage shown = backdrop->grab().toImage();
    EXPECT_GE(backdrop->keptBytes(), 2 * 640 * 360 * 4) << "the picture and the renderer's";
    page->hide();  // a full page above covers the title
    EXPECT_EQ(backdrop->keptBytes(), 0);
    page->show();
    EXPECT_EQ(backdrop->grab().toImage(), shown);
    ui::setClockForTests(nullptr);
}

TEST(TitleClocks, RunOnlyWhileTheTitleCanBeSeen) {
    HomePointerChannel channel;
    QWidget window;
    window.resize(400, 240);
    auto* page = new QWidget(&window);
    page->resize(400, 240);
    auto* backdrop = new HomeAmbientBackground(&channel, page);
    auto* fx = new HomePointerFxOverlay(&channel, page);
    auto* hero = new HomeHeroArt(100, page);
    auto ticking = [&] { return std::vector<bool>{backdrop->ticking(), fx->ticking(), hero->ticking()}; };
    const std::vector<bool> all(3, true), none(3, false);
    EXPECT_EQ(ticking(), none);  // not shown yet
    window.show();
    EXPECT_EQ(ticking(), all);
    page->hide();  // a full page above covers the title
    EXPECT_EQ(ticking(), none);
    page->show();
    EXPECT_EQ(ticking(), all);
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(ticking(), none);
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(ticking(), all);
    window.hide();
    EXPECT_EQ(ticking(), none);
}

TEST(PointerFx, RepaintsOnlyAroundThePointerAndNotAtAllWithoutOne) {
    struct PaintLog : QObject {
        std::vector<QRect> areas;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) areas.push_back(static_cast<QPaintEvent*>(e)->rect());
            return false;
        }
    } log;
    HomePointerChannel channel;
    QWidget window;
    window.resize(1280, 720);
    auto* fx = new HomePointerFxOverlay(&channel, &window);
    fx->resize(1280, 720);
    window.show();
    spin();
    fx->installEventFilter(&log);
    for (int i = 0; i < 5; ++i) fx->onFrame();
    spin();
    EXPECT_TRUE(log.areas.empty());

    channel.set(HomePointerSample{{200, 200}, false});
    fx->onFrame();
    spin();
    ASSERT_FALSE(log.areas.empty());
    const QRect reach = homePointerFxBounds(fx->size(), fx->frame()).toAlignedRect();
    for (const QRect& r : log.areas) EXPECT_TRUE(reach.contains(r.intersected(fx->rect()))) << r.x() << "," << r.y();
    EXPECT_LT(log.areas.back().width(), 1280);

    // Resting: once the aura has settled, only the orbit, trail and rings near the
    // pointer repaint, not the aura's whole square.
    for (int i = 0; i < 200; ++i) fx->onFrame();
    spin();
    log.areas.clear();
    for (int i = 0; i < 5; ++i) fx->onFrame();
    spin();
    ASSERT_FALSE(log.areas.empty());
    const QRect moving = homePointerFxBounds(fx->size(), fx->frame(), false).toAlignedRect();
    EXPECT_LT(moving.width(), reach.width() * 2 / 3);
    for (const QRect& r : log.areas) EXPECT_TRUE(moving.contains(r.intersected(fx->rect()))) << r.x() << "," << r.y();
    // Moving on repaints the aura where it was and where it goes.
    channel.set(HomePointerSample{{600, 400}, false});
    log.areas.clear();
    fx->onFrame();
    spin();
    QRegion painted;
    for (const QRect& r : log.areas) painted += r;
    const QRect wasAura = reach.intersected(fx->rect());
    EXPECT_TRUE(painted.contains(wasAura.topLeft() + QPoint(2, 2)));  // far from where the pointer goes

    // Gone: the effects fade out where they were, then the layer is quiet again.
    channel.set(std::nullopt);
    for (int i = 0; i < 40; ++i) fx->onFrame();
    spin();
    log.areas.clear();
    for (int i = 0; i < 5; ++i) fx->onFrame();
    spin();
    EXPECT_TRUE(log.areas.empty());
}

// The orbit's picture is drawn over the last frame's and only what that frame
// touched is cleared: any pixel it missed would trail behind the pointer. What it
// touched is also all that is blended of it, so nothing lies outside.
TEST(PointerFx, EachFrameDrawnOverTheLastEqualsItDrawnAfresh) {
    for (const double dpr : {1.0, 2.0}) {
        SCOPED_TRACE(::testing::Message() << "dpr " << dpr);
        const QSizeF size(640, 360);
        HomePointerMotion motion;
        motion.onSample(HomePointerSample{{300, 180}, false});
        HomePointerFxPicture kept;
        for (int i = 0; i < 40; ++i) {
            motion.tick();
            if (i == 25) motion.onSample(HomePointerSample{{303, 181}, false});  // a small move keeps the square
            const HomeBackdropFrame f = HomeBackdropFrame::of(i / 60.0, motion);
            kept = renderHomePointerFx(size, f, dpr, std::move(kept));
            const HomePointerFxPicture fresh = renderHomePointerFx(size, f, dpr);
            ASSERT_EQ(kept.origin, fresh.origin) << i;
            ASSERT_TRUE(kept.image == fresh.image) << "frame " << i;
            QRegion touched;
            for (const QRect& r : fresh.touched) touched += r;
            for (int y = 0; y < fresh.image.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(fresh.image.constScanLine(y));
                for (int x = 0; x < fresh.image.width(); ++x) {
                    if (line[x] == 0) continue;
                    const QPoint at = fresh.origin + QPoint(static_cast<int>(x / dpr), static_cast<int>(y / dpr));
                    ASSERT_TRUE(touched.contains(at)) << "frame " << i << " drew " << x << "," << y << " outside what it touched";
                }
            }
        }
    }
}

// The overlay keeps the aura under the orbit in the orbit's own picture and
// the rest of the aura apart: together they must show what the aura and the
// effects drawn one over the other show, with no seam where the two meet.
TEST(PointerFx, TheOverlayShowsTheAuraAndTheEffectsAsDrawnOneOverTheOther) {
    qint64 now = 70'000;
    ui::setClockForTests([&] { return now; });
    HomePointerChannel channel;
    QWidget window;
    window.resize(640, 360);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(0x20, 0x30, 0x40)));
    auto* fx = new HomePointerFxOverlay(&channel, &window);
    fx->resize(window.size());
    window.show();
    spin();
    // The first sample places the pointer at once, exactly where it is.
    channel.set(HomePointerSample{{250, 170}, false});
    for (int i = 0; i < 40; ++i) {
        now += HomeBackdropLayer::tickMs;
        fx->onFrame();
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        now += HomeBackdropLayer::tickMs;
        fx->onFrame();
        QImage shown(window.size(), QImage::Format_RGB32);
        window.render(&shown);
        QImage expected(window.size(), QImage::Format_RGB32);
        expected.fill(QColor(0x20, 0x30, 0x40));
        {
            QPainter p(&expected);
            paintHomePointerFx(p, QSizeF(window.size()), fx->frame());
        }
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                const int off = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))});
                ASSERT_LE(off, 2) << x << "," << y;
                differing += off > 0;
            }
        }
        EXPECT_LT(differing, shown.width() * shown.height() / 20);
    }
    ui::setClockForTests(nullptr);
}

TEST(PointerFx, DrawsNothingWithoutAPointer) {
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    HomeBackdropFrame f;
    f.energy = 1;
    {
        QPainter p(&img);
        paintHomePointerFx(p, img.size(), f);
    }
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 200; x += 7) ASSERT_EQ(qAlpha(img.pixel(x, y)), 0);
}

TEST(EnterCurtain, InvisibleAtTheStartAndSolidDarkAtTheEnd) {
    for (auto [progress, solid] : {std::pair{0.0, false}, std::pair{1.0, true}}) {
        QImage img(160, 90, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            paintEnterCurtain(p, img.size(), progress);
        }
        for (int y = 0; y < 90; y += 5) {
            for (int x = 0; x < 160; x += 5) {
                if (solid) ASSERT_EQ(img.pixel(x, y), 0xFF12100Cu) << x << "," << y;
                else ASSERT_EQ(qAlpha(img.pixel(x, y)), 0);
            }
        }
    }
}

TEST(EnterCurtain, CallsBackOnceAfterItsRun) {
    qint64 now = 0;
    ui::setClockForTests([&] { return now; });
    ui::setAnimationScale(1);
    int done = 0;
    {
        QWidget host;
        auto* curtain = new HomeEnterTransition([&] { ++done; }, &host);
        host.show();
        spin();
        now += HomeEnterTransition::durationMs - 20;
        ASSERT_TRUE(waitUntil([&] { return curtain->progress() > 0.9; }));
        EXPECT_EQ(done, 0);
        now += 40;
        ASSERT_TRUE(waitUntil([&] { return done == 1; }));
        now += 2000;
        spin(5);
        EXPECT_EQ(done, 1);
    }
    // Removed before its first frame: it never starts and never calls back.
    {
        QWidget host;
        new HomeEnterTransition([&] { ++done; }, &host);
    }
    spin(5);
    EXPECT_EQ(done, 1);
    ui::setAnimationScale(0);
    ui::setClockForTests(nullptr);
}

TEST(PixelTower, CellsStayWholeBetweenFourAndThirtyTwo) {
    for (auto [side, cell] : {std::pair{40.0, 4}, std::pair{64.0, 4}, std::pair{100.0, 6}, std::pair{512.0, 32},
                              std::pair{900.0, 32}}) {
        EXPECT_EQ(pixelVezazCell(side), cell) << side;
    }
    // The grid is centred: the spire's top cell (column 7, row 1) sits where the rows say.
    QImage img(160, 160, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        paintPixelVezazMark(p, img.size());
    }
    EXPECT_GT(qAlpha(img.pixel(7 * 10 + 5, 1 * 10 + 5)), 0);
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);
    EXPECT_EQ(img.pixel(7 * 10 + 5, 13 * 10 + 5), 0xFF3A3630u);  // the tower's foot
}

// The hero repaints only where its frame changed, found two ways: by cells
// that differ when the figure has moved a pixel, and from where the glow, the
// haze and the motes were and are while it stands. A changed pixel left out
// would stay on screen as the frame before.
TEST(HeroArt, EveryChangedPixelLiesInWhatItsFrameRepaints) {
    qint64 now = 90'000;
    ui::setClockForTests([&] { return now; });
    QWidget window;
    window.resize(440, 360);
    auto* hero = new HomeHeroArt(400, &window);
    hero->setGeometry(QRect(QPoint(20, 20), hero->sizeHint()));
    window.show();
    spin();
    ShownFrameTimer* clock = nullptr;
    for (QObject* o : hero->children()) {
        if (auto* c = dynamic_cast<ShownFrameTimer*>(o)) clock = c;
    }
    ASSERT_TRUE(clock);
    struct PaintLog : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } log;
    QImage before = hero->grab().toImage();
    int changedFrames = 0;
    // The breath in frames a tenth of a second apart, as the clock runs them,
    // then further apart, as after a stall, so the haze drifts past the pixel
    // kept around each piece.
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(frame);
        now += frame < 25 ? 100 : 250;
        log.painted = {};
        hero->installEventFilter(&log);
        for (int i = 0; i < HomeHeroArt::ticksPerFrame; ++i) clock->tick();
        spin();
        hero->removeEventFilter(&log);
        const QImage after = hero->grab().toImage();
        ASSERT_EQ(after.size(), before.size());
        changedFrames += after != before;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    ASSERT_TRUE(log.painted.contains(QPoint(x, y))) << x << "," << y;
                }
            }
        }
        before = after;
    }
    EXPECT_GT(changedFrames, 30);
    ui::setClockForTests(nullptr);
}

TEST(HeroArt, AMissingPictureGivesTheTowerInASquare) {
    const QString root = PictureCache::instance().root();
    PictureCache::instance().setRoot(QStringLiteral("/nonexistent-folder"));
    HomeHeroArt missing(200);
    EXPECT_TRUE(missing.imageFailed());
    EXPECT_EQ(missing.sizeHint(), QSize(200, 200));
    PictureCache::instance().setRoot(root);
    HomeHeroArt shown(200);
    EXPECT_FALSE(shown.imageFailed());
    EXPECT_EQ(shown.sizeHint(), QSize(200, 156));
}

}  // namespace
