// The combat screen's parts on their own: the meter's bands on a stepped clock,
// the floaters' sizes, sprites, chips, the item picker's words, the log's colours,
// the menu's rules and the victory overlay's lines.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <optional>
#include <utility>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include "domain/combat/combat_actor.h"
#include "domain/combat/combat_encounter.h"
#include "domain/combat/status_effect.h"
#include "l10n/app_localizations.h"
#include "qt_app.h"
#include "ui/combat/combat_battlefield.h"
#include "ui/combat/combat_charge_meter.h"
#include "ui/combat/combat_command_queue.h"
#include "ui/combat/combat_command_menu.h"
#include "ui/combat/combat_floater.h"
#include "ui/combat/combat_hit_pulse_wrapper.h"
#include "ui/combat/combat_item_picker.h"
#include "ui/combat/combat_round_log.h"
#include "ui/combat/combat_status_chips.h"
#include "ui/combat/combat_sweep_underlay.h"
#include "ui/combat/combat_turn_order_bar.h"
#include "ui/combat/combat_unit_card.h"
#include "ui/combat/combat_unit_floater_stack.h"
#include "ui/combat/combat_victory_overlay.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/game_text.h"
#include "ui/components/skin_scroll_bar.h"
#include "ui/game_ui_theme.h"
#include "ui/components/picture_cache.h"
#include "ui/sprites/entity_sprite.h"
#include "ui/sprites/sprite_clock.h"
#include "ui/ui_timing.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

struct ClockGuard {
    qint64 now = 5000;
    ClockGuard() { ui::setClockForTests([this] { return now; }); }
    ~ClockGuard() { ui::setClockForTests({}); }
};

SpriteCatalog clockedCatalog();

// Counts paint events by the widget they reach, the way the idle bench does.
struct PaintCounter : QObject {
    std::map<const QObject*, int> paints;
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints[o];
        return false;
    }
};

// How many pixels of `area` differ between the window's screen and a whole repaint of it.
int differingFromAWholeRepaint(QWidget& window, const QRect& area) {
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    const QRect r = area & shown.rect() & whole.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) differing += shown.pixel(x, y) != whole.pixel(x, y);
    return differing;
}

TEST(CombatChargeMeter, AStrikeAtAKnownTimeGivesItsPowerOnce) {
    struct Case {
        double sweeps;
        double power;
        bool perfect;
    };
    const Case cases[] = {{0, 0, false}, {0.5, 0.5, false}, {0.91, 0.91, false}, {0.92, 0.92, true},
                          {1.0, 1.0, true}, {1.5, 0.5, false}, {2.25, 0.25, false}};
    for (const auto& c : cases) {
        ClockGuard clock;
        std::vector<double> struck;
        CombatChargeMeter meter({QStringLiteral("hint"), QStringLiteral("Strike"), QStringLiteral("Cancel"),
                                 [&](double p) { struck.push_back(p); }, [] {}, 2000});
        meter.resize(900, 500);
        clock.now += static_cast<qint64>(c.sweeps * 2000);
        meter.strike();
        meter.strike();
        ASSERT_EQ(struck.size(), 1u) << c.sweeps;
        EXPECT_NEAR(struck[0], c.power, 1e-9) << c.sweeps;
        EXPECT_EQ(CombatChargeMeter::inBrightZone(struck[0]), c.perfect) << c.sweeps;
        EXPECT_FALSE(meter.strikeButton()->isActive()) << "struck: the strike button rests";
    }
}

TEST(CombatChargeMeter, ATapOnTheTrackStrikesAndANewSweepTimeDoesNotRestart) {
    ClockGuard clock;
    int struck = 0, cancelled = 0;
    CombatChargeMeter meter({QStringLiteral("hint"), QStringLiteral("Strike"), QStringLiteral("Cancel"),
                             [&](double) { ++struck; }, [&] { ++cancelled; }, 1000});
    meter.resize(900, 500);
    meter.show();
    EXPECT_TRUE(meter.ticking());
    clock.now += 400;
    meter.setSpec({QStringLiteral("hint"), QStringLiteral("Strike"), QStringLiteral("Cancel"), [&](double) { ++struck; },
                   [&] { ++cancelled; }, 2000});
    EXPECT_NEAR(meter.sweepValue(), 0.4, 1e-9) << "the needle stays where it was";
    clock.now += 200;
    EXPECT_NEAR(meter.sweepValue(), 0.5, 1e-9) << "and goes on at the new speed";
    QTest::mouseClick(&meter, Qt::LeftButton, {}, meter.trackRect().center().toPoint());
    EXPECT_EQ(struck, 1);
    EXPECT_FALSE(meter.ticking()) << "a struck needle stands still";
    QTest::mouseClick(meter.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 0) << "no cancel once struck";
    // The needle box never leaves a narrow strip.
    for (double v : {0.0, 0.5, 1.0}) {
        const double left = CombatChargeMeter::needleLeft(30, 26, v);
        EXPECT_GE(left, 0);
        EXPECT_LE(left, 4);
    }
}

TEST(CombatChargeMeter, TheNeedleMovesOverATrackDrawnOnceAndOnlyWhileShown) {
    ClockGuard clock;
    CombatChargeMeter meter({QStringLiteral("hint"), QStringLiteral("Strike"), QStringLiteral("Cancel"), [](double) {},
                             [] {}, 1000});
    meter.resize(900, 500);
    meter.show();
    clock.now += 100;
    const QImage early = meter.grab().toImage();
    clock.now += 500;
    const QImage later = meter.grab().toImage();
    const QRect track = meter.trackRect().toAlignedRect();
    auto column = [&](const QImage& img, int x) {
        int bright = 0;
        for (int y = track.top(); y <= track.bottom(); ++y) bright += qGray(img.pixel(x, y)) > 200;
        return bright;
    };
    // The needle's bright column left its place at 0.1 for its place at 0.6; the
    // bar's right end, far from both, is the same picture.
    const double n = 26;  // about the needle's width at this size
    const int at01 = track.left() + static_cast<int>(CombatChargeMeter::needleLeft(track.width(), n, 0.1) + n / 2);
    const int at06 = track.left() + static_cast<int>(CombatChargeMeter::needleLeft(track.width(), n, 0.6) + n / 2);
    EXPECT_GT(column(early, at01), column(later, at01));
    EXPECT_GT(column(later, at06), column(early, at06));
    const int end = track.left() + static_cast<int>(0.97 * track.width());
    for (int y = track.top(); y <= track.bottom(); ++y) ASSERT_EQ(early.pixel(end, y), later.pixel(end, y)) << y;

    meter.hide();
    EXPECT_FALSE(meter.ticking());
    meter.show();
    EXPECT_TRUE(meter.ticking());
}

// The sweep repaints only around the needle; what is on screen after many such
// frames must still be the picture a whole repaint gives, with no needle left behind.
TEST(CombatChargeMeter, NeedleFramesLeaveTheScreenAsAWholeRepaintWouldDrawIt) {
    ClockGuard clock;
    QWidget window;
    window.resize(900, 500);
    auto* meter = new CombatChargeMeter({QStringLiteral("hint"), QStringLiteral("Strike"), QStringLiteral("Cancel"),
                                         [](double) {}, [] {}, 1000},
                                        &window);
    meter->resize(900, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 40; ++i) {
        clock.now += 37;  // there and back again over the strip
        QTest::qWait(20);
    }
    QTest::qWait(30);
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    const QRect track = meter->trackRect().toAlignedRect().adjusted(-20, -20, 20, 20).intersected(window.rect());
    int differing = 0;
    for (int y = track.top(); y <= track.bottom(); ++y)
        for (int x = track.left(); x <= track.right(); ++x) differing += shown.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// A screen's frame under the meter: it paints every pixel, in stripes, so that a
// copy of the wrong place or time shows.
struct StripedGround : QWidget {
    explicit StripedGround(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int x = 0; x < width(); x += 10) p.fillRect(x, 0, 10, height(), (x / 10) % 2 ? Qt::darkCyan : Qt::darkRed);
    }
};

// A window whose screen's frame, a `Ground`, lies under a meter over all of it.
template <class Ground>
struct MeterOverGround {
    QWidget window;
    Ground* ground;
    CombatChargeMeter* meter;
    MeterOverGround() {
        window.resize(900, 500);
        ground = new Ground(&window);
        ground->setGeometry(window.rect());
        meter = new CombatChargeMeter({QStringLiteral("hint"), QStringLiteral("Strike"), QStringLiteral("Cancel"),
                                       [](double) {}, [] {}, 1000},
                                      &window);
        meter->setGeometry(window.rect());
    }
    // Shown, and the copy under the sweep is up.
    bool show() {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return false;
        QTest::qWait(50);
        return meter->sweepUnderlay() && meter->sweepUnderlay()->isVisible();
    }
};

// Over a screen a needle frame repaints the meter and its copy of what lies under the
// sweep, not the screen; and a sprite under the sweep still shows each new frame
// through the dim, also when the needle repaints the sprite's square in the same pass.
TEST(CombatChargeMeter, OverAScreenNeedleFramesLeaveItUnpaintedAndItsSpritesShowing) {
    ClockGuard clock;
    ui::setAnimationScale(1);
    const SpriteCatalog catalog = clockedCatalog();
    MeterOverGround<StripedGround> over;
    auto& [window, ground, meter] = over;
    auto* sprite = new EntitySprite(QStringLiteral("clocked"), QString(), catalog, EntitySpriteClip::idle, 64, ground);
    sprite->hide();
    ASSERT_TRUE(over.show());
    sprite->move(meter->trackRect().center().toPoint() - QPoint(32, 32));
    QTest::qWait(40);
    const QRect sweep = meter->sweepUnderlay()->geometry();
    {
        PaintCounter counter;
        for (int i = 0; i < 20; ++i) {
            clock.now += 37;
            QTest::qWait(20);
        }
        const int needleFrames = counter.paints[meter->sweepUnderlay()];
        EXPECT_GT(needleFrames, 10) << "the needle moved";
        EXPECT_LE(counter.paints[ground], needleFrames / 4) << "beneath only the copy's few refreshes";
        EXPECT_EQ(differingFromAWholeRepaint(window, sweep), 0);
    }
    // A new sprite frame every 100 ms, as the needle moves a tenth of the track, and
    // at times stands right over the sprite.
    sprite->show();
    QTest::qWait(SweepUnderlay::kRefreshMs + 50);  // shown under the copy: seen at its next refresh
    const qint64 sweeps = clock.now - (clock.now - 5000) % 1000 + 2000;  // the needle at 0
    for (int i = 0; i < 20; ++i) {
        clock.now = sweeps + i * 100;
        SpriteClock::instance().tick();
        meter->sweepFrame();  // in the same pass
        QTest::qWait(5);
        ASSERT_EQ(differingFromAWholeRepaint(window, sprite->geometry()), 0) << "the needle at " << meter->sweepValue();
    }
    EXPECT_EQ(differingFromAWholeRepaint(window, sweep), 0);
    ui::setAnimationScale(0);
}

// A screen's frame that can change its colours, as a card easing does.
struct ShiftingGround : StripedGround {
    using StripedGround::StripedGround;
    bool shifted = false;
    void paintEvent(QPaintEvent* e) override {
        if (!shifted) return StripedGround::paintEvent(e);
        QPainter(this).fillRect(rect(), Qt::darkGreen);
    }
};

// The copy under the sweep is kept, but never shows a screen that has changed: a
// widget beneath that repaints is copied again in the same pass, long before the
// copy's refresh.
TEST(CombatChargeMeter, AChangeBeneathShowsUnderTheSweepAtOnce) {
    ClockGuard clock;
    MeterOverGround<ShiftingGround> over;
    auto& [window, ground, meter] = over;
    ASSERT_TRUE(over.show());
    const QRect sweep = meter->sweepUnderlay()->geometry();
    ground->shifted = true;
    ground->update();
    clock.now += 37;
    QTest::qWait(30);
    EXPECT_EQ(differingFromAWholeRepaint(window, sweep), 0);
    // A new hint and a new size lay the track out again; the copy holds the track.
    meter->setSpec({QStringLiteral("a hint that takes more room than the first one did"), QStringLiteral("Strike"),
                    QStringLiteral("Cancel"), [](double) {}, [] {}, 1000});
    window.resize(700, 420);
    ground->setGeometry(window.rect());
    meter->setGeometry(window.rect());
    QTest::qWait(40);
    EXPECT_EQ(differingFromAWholeRepaint(window, window.rect()), 0);
}

// The sprites keep their own clock, but while the needle sweeps they change on its
// frames: a pass that paints a sprite's new frame is a needle frame, not one more
// pass between two of them.
TEST(CombatChargeMeter, SpritesBeneathChangeInTheNeedlesOwnPasses) {
    ui::setAnimationScale(1);
    const SpriteCatalog catalog = clockedCatalog();
    MeterOverGround<StripedGround> over;
    auto& [window, ground, meter] = over;
    auto* sprite = new EntitySprite(QStringLiteral("clocked"), QString(), catalog, EntitySpriteClip::idle, 64, ground);
    sprite->move(10, 10);  // away from the sweep
    ASSERT_TRUE(over.show());
    struct Passes : QObject {
        QWidget* window;
        QObject *sprite, *needle;
        int pass = 0;
        std::set<int> spritePasses, needlePasses;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (o == window && e->type() == QEvent::UpdateRequest) ++pass;
            if (e->type() == QEvent::Paint && o == sprite) spritePasses.insert(pass);
            if (e->type() == QEvent::Paint && o == needle) needlePasses.insert(pass);
            return false;
        }
    } passes;
    passes.window = &window;
    passes.sprite = sprite;
    passes.needle = meter->sweepUnderlay();
    qApp->installEventFilter(&passes);
    QTest::qWait(700);
    qApp->removeEventFilter(&passes);
    EXPECT_GE(passes.spritePasses.size(), 4u) << "the sprite's idle steps every 100 ms";
    for (int pass : passes.spritePasses) EXPECT_TRUE(passes.needlePasses.count(pass)) << "a pass of its own: " << pass;
    ui::setAnimationScale(0);
}

TEST(CombatFloater, SizesFollowThePowerAndKindsTheirColours) {
    EXPECT_EQ(CombatFloaterLook::numberSize(0.5), 14);
    EXPECT_EQ(CombatFloaterLook::numberSize(2), 28);
    EXPECT_EQ(CombatFloaterLook::numberSize(4), 40);
    EXPECT_EQ(CombatFloaterLook::critSize(4), 18);
    EXPECT_EQ(CombatFloaterLook::colorFor(CombatFloaterKind::heal), QColor::fromRgba(0xFF5CFF8A));
    EXPECT_EQ(CombatFloaterLook::colorFor(CombatFloaterKind::miss), QColor::fromRgba(0xFFAAAAAA));
    const auto start = CombatFloaterLook::motionAt(0), end = CombatFloaterLook::motionAt(1);
    EXPECT_DOUBLE_EQ(start.scale, 0.6);
    EXPECT_DOUBLE_EQ(start.opacity, 1.0);
    EXPECT_DOUBLE_EQ(end.rise, -36);
    EXPECT_DOUBLE_EQ(end.opacity, 0);
    EXPECT_DOUBLE_EQ(CombatFloaterLook::motionAt(0.3).opacity, 1.0) << "fully opaque before its last 65 %";
}

// A floater's words are kept as a picture and shrunk from their largest size:
// at that size its ink must stand whole inside the box the floater claims (no
// outline cut off at the picture's edge), and each floater shows its own words
// however many others were drawn in between.
TEST(CombatFloater, EachFloaterShowsItsOwnWholeWordsAtItsPeak) {
    double peak = 0;
    for (double t = 0; t <= 0.4; t += 0.0005)
        if (CombatFloaterLook::motionAt(t).scale > CombatFloaterLook::motionAt(peak).scale) peak = t;
    const CombatFloaterSpec specs[] = {
        {"a", "-136", CombatFloaterKind::critDamage, true, 4.0},
        {"b", "-13", CombatFloaterKind::damage, false, 1.0},
        {"c", "+8", CombatFloaterKind::heal, false, 1.0},
        {"d", "Miss", CombatFloaterKind::miss, false, 1.0},
        {"e", "-136", CombatFloaterKind::damage, false, 4.0},
    };
    const QRectF bounds(0, 0, 400, 240);
    const QPointF anchor(200, 140);
    auto paint = [&](const CombatFloaterSpec& spec) {
        QImage img(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        CombatFloaterLook::paint(p, anchor, spec, peak, bounds);
        return img;
    };
    std::vector<QImage> first;
    for (const auto& spec : specs) {
        const QImage img = paint(spec);
        const QRectF box = CombatFloaterLook::boxAt(anchor, spec, peak, bounds);
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 0) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty()) << spec.text.toStdString();
        // The outline reaches a little past the laid-out box, never far, and never
        // stops at a straight cut inside it.
        EXPECT_TRUE(box.adjusted(-12, -12, 12, 12).contains(QRectF(ink))) << spec.text.toStdString();
        EXPECT_LT(ink.left(), box.left() + 4) << spec.text.toStdString();
        EXPECT_GT(ink.right(), box.right() - 4) << spec.text.toStdString();
        for (const QImage& other : first) EXPECT_NE(img, other) << spec.text.toStdString();
        first.push_back(img);
    }
    for (std::size_t i = 0; i < std::size(specs); ++i) EXPECT_EQ(paint(specs[i]), first[i]) << i;
    // A big floater is drawn in bands, each under a clip of its own: the caller's
    // clip still holds, and inside it the floater shows as it shows whole (but for
    // a step of Qt's smooth shrink, which counts from where a clipped row starts).
    const QRect clip = CombatFloaterLook::boxAt(anchor, specs[0], peak, bounds).toAlignedRect().adjusted(9, 0, 0, -30);
    QImage clipped(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    clipped.fill(Qt::transparent);
    {
        QPainter p(&clipped);
        p.setClipRect(clip);
        CombatFloaterLook::paint(p, anchor, specs[0], peak, bounds);
    }
    // Inside `shown` the picture matches the whole floater `at` its place, and past it nothing is drawn.
    auto expectWholeInside = [&](const QImage& got, QPoint at, const QRegion& shown) {
        int inked = 0;
        for (int y = 0; y < first[0].height(); ++y)
            for (int x = 0; x < first[0].width(); ++x) {
                const QRgb px = got.pixel(x + at.x(), y + at.y()), whole = first[0].pixel(x, y);
                if (!shown.contains(QPoint(x, y))) {
                    ASSERT_EQ(px, 0u) << x << "," << y;
                    continue;
                }
                inked += qAlpha(px) > 0;
                for (int channel : {0, 8, 16, 24})
                    ASSERT_LE(std::abs(int((px >> channel) & 0xFF) - int((whole >> channel) & 0xFF)), 2) << x << "," << y;
            }
        EXPECT_GT(inked, 500);
    };
    expectWholeInside(clipped, QPoint(), QRegion(clip));
    // Painted as part of a window repaint of scattered squares, the bands are cut
    // inside each square: every square shows the floater, nothing past them is drawn.
    struct Holder : QWidget {
        std::function<void(QPainter&)> draw;
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            draw(p);
        }
    } holder;
    holder.draw = [&](QPainter& p) { CombatFloaterLook::paint(p, anchor, specs[0], peak, bounds); };
    holder.resize(bounds.size().toSize());
    QRegion squares;
    for (int i = 0; i < 9; ++i) squares += QRect(130 + i * 17, 40 + (i % 3) * 31, 11, 70);
    // Rendered shifted inside a larger picture, so the paint's clip is not where the widget's pixels are.
    const QPoint shift(30, 20);
    QImage scattered(bounds.size().toSize() + QSize(shift.x(), shift.y()), QImage::Format_ARGB32_Premultiplied);
    scattered.fill(Qt::transparent);
    holder.render(&scattered, squares.boundingRect().topLeft() + shift, squares, {});  // the region lands at the offset
    expectWholeInside(scattered, shift, squares);
}

TEST(CombatFloaterStack, ANewIdStartsAFloaterAndASparkIsNotRestartedWhileRunning) {
    ClockGuard clock;
    ui::setAnimationScale(1);
    CombatUnitFloaterStack stack;
    const CombatFloaterSpec a{QStringLiteral("fx_1"), QStringLiteral("-5"), CombatFloaterKind::damage, false, 1.0};
    stack.setFloaters({a});
    clock.now += 350;
    stack.setFloaters({a});
    EXPECT_NEAR(stack.floaterProgress(a.id), 0.5, 1e-9) << "the same record keeps its running floater";
    const CombatFloaterSpec b{QStringLiteral("fx_2"), QStringLiteral("-7"), CombatFloaterKind::damage, false, 1.0};
    stack.setFloaters({b});
    EXPECT_NEAR(stack.floaterProgress(b.id), 0.0, 1e-9);
    EXPECT_EQ(stack.floaterProgress(a.id), -1);
    stack.setCritCount(1);
    EXPECT_TRUE(stack.sparkShown());
    clock.now += 100;
    stack.setCritCount(2);  // during the running spark: no restart
    clock.now += 200;
    spin(4);
    EXPECT_FALSE(stack.sparkShown()) << "the first spark ends 280 ms after it began";
    ui::setAnimationScale(0);
}

TEST(CombatFloaterStack, AFloaterNeverLeavesTheBattlefieldAndRisesFreelyWhereThereIsRoom) {
    ClockGuard clock;
    ui::setAnimationScale(1);
    QWidget field;
    field.resize(400, 300);
    CombatUnitFloaterStack stack(&field);
    const int m = CombatUnitFloaterStack::kMargin;
    auto placeCardAt = [&](int top) {
        stack.setGeometry(100 - m, top - m, 80 + 2 * m, 110 + 2 * m);
        stack.setCardRect(QRectF(m, m, 80, 110));
    };
    // The biggest floater there is, over a card 20 pixels below the field's top (an
    // enemy on the top row, under its row label).
    placeCardAt(20);
    const CombatFloaterSpec crit{QStringLiteral("fx_1"), QStringLiteral("-136"), CombatFloaterKind::critDamage, true, 4.0};
    stack.setFloaters({crit});
    const qint64 start = clock.now;
    for (double t : {0.0, 0.2, 0.5, 1.0}) {
        clock.now = start + static_cast<qint64>(t * CombatFloaterLook::durationMs);
        const QRectF shown = stack.floaterRect(crit.id).translated(stack.pos());
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(QRectF(field.rect()).contains(shown)) << "t " << t << ": top " << shown.top();
    }
    // Lower down nothing holds it back: it rises its full way over the card.
    placeCardAt(180);
    const QRectF free = CombatFloaterLook::boxAt(QPointF(m + 40, m + 4), crit, 1.0, QRectF());
    EXPECT_EQ(stack.floaterRect(crit.id), free);
    EXPECT_LT(free.top(), m + 4 - 30) << "risen above the card's top";
    EXPECT_TRUE(stack.floaterRect(QStringLiteral("fx_9")).isEmpty());
    ui::setAnimationScale(0);
}

TEST(CombatHitPulse, OnlyGrowingCountsPulseAndAnUnpulsedCardRestsInPlace) {
    auto* card = new QWidget();
    CombatHitPulseWrapper wrapper(card, nullptr, true);
    wrapper.resize(100, 100);
    wrapper.show();
    EXPECT_EQ(wrapper.offset(), QPointF(0, 0));
    EXPECT_EQ(card->geometry(), QRect(0, 0, 100, 100));
    wrapper.setCounts(2, 0);  // the last counts start at 0: a card made late still pulses
    EXPECT_EQ(wrapper.pulses(), 1);
    wrapper.setCounts(2, 0);
    EXPECT_EQ(wrapper.pulses(), 1);
    wrapper.setCounts(2, 1);
    EXPECT_EQ(wrapper.pulses(), 2);
    const auto o = CombatHitPulseLook::at(0, false, true);
    EXPECT_DOUBLE_EQ(o.dy, 5) << "an enemy lunges down";
    EXPECT_DOUBLE_EQ(CombatHitPulseLook::at(0, true, true).scale, 1.04);
}

TEST(EntitySprite, ClipTimingAndFallbacks) {
    SpriteSheetDef def;
    SpriteClipDef eight;
    eight.frames = 8;
    def.stepMs = 5;
    EXPECT_EQ(EntitySpriteTiming::clipLengthMs(def, eight), 128);
    def.stepMs = 5000;
    EXPECT_EQ(EntitySpriteTiming::clipLengthMs(def, eight), 8000);
    def.stepMs = 120;
    EXPECT_EQ(EntitySpriteTiming::clipLengthMs(def, eight), 960);
    SpriteClipDef none;
    none.frames = 0;
    EXPECT_EQ(EntitySpriteTiming::clipLengthMs(def, none), 0) << "a clip without frames makes no wait";
    EXPECT_EQ(EntitySpriteTiming::frameAt(0.999, 8), 7);
    EXPECT_EQ(EntitySpriteTiming::frameAt(0.5, 1), 0);

    SpriteCatalog catalog;
    EntitySprite plain(QStringLiteral("nobody"), QString(), catalog, EntitySpriteClip::idle, 64);
    EXPECT_TRUE(plain.showsEmoji());
    EXPECT_EQ(plain.fallbackEmoji(), QStringLiteral("👤"));
    // A sheet that cannot load stays the emoji whatever clip is asked for.
    SpriteSheetDef broken;
    broken.sheet = "assets/images/sprites/__missing__.png";
    broken.clips.set(EntitySpriteClip::idle, SpriteClipDef{});
    catalog.sheets.set("ghost", broken);
    EntitySprite ghost(QStringLiteral("ghost"), QStringLiteral("👻"), catalog, EntitySpriteClip::idle, 64);
    ghost.setClip(EntitySpriteClip::attack);
    EXPECT_TRUE(ghost.showsEmoji());
    EXPECT_FALSE(ghost.animating());
    SpriteSheetDef unusable;
    unusable.sheet = "assets/images/sprites/player.png";
    unusable.frameSize = 0;
    catalog.sheets.set("flat", unusable);
    EntitySprite flat(QStringLiteral("flat"), QStringLiteral("🐸"), catalog, EntitySpriteClip::idle, 64);
    EXPECT_TRUE(flat.showsEmoji()) << "a frame size below 1 cannot be drawn";
}

// A small sheet: a four-frame idle loop and a three-frame blow, 100 ms a frame.
SpriteCatalog clockedCatalog() {
    SpriteSheetDef def;
    def.sheet = "assets/images/sprites/player.png";
    def.stepMs = 100;
    def.clips.set(EntitySpriteClip::idle, SpriteClipDef{0, 4, true});
    def.clips.set(EntitySpriteClip::attack, SpriteClipDef{1, 3, false});
    SpriteCatalog catalog;
    catalog.sheets.set("clocked", def);
    return catalog;
}

// The fight's sheets are held while any sprite shows them: the turn order, the
// cards and the field show one combatant at once, and one of them going must not
// make the others read the sheet again in their paints. The last one going lets
// the sheet go; a sprite that changes its combatant lets the old sheet go.
TEST(EntitySprite, ASheetIsHeldWhileASpriteShowsItAndGoesWithTheLast) {
    const SpriteCatalog catalog = clockedCatalog();
    SpriteCatalog other = catalog;
    SpriteSheetDef bat = *catalog.defFor("clocked");
    bat.sheet = "assets/images/sprites/cave_bat.png";
    other.sheets.set("bat", bat);
    const QString sheet = QStringLiteral("assets/images/sprites/player.png");
    auto& cache = PictureCache::instance();
    const int before = cache.holdCount(sheet);
    QWidget window;
    auto* card = new EntitySprite(QStringLiteral("clocked"), QString(), catalog, EntitySpriteClip::idle, 64, &window);
    auto* field = new EntitySprite(QStringLiteral("clocked"), QString(), catalog, EntitySpriteClip::idle, 64, &window);
    EXPECT_EQ(cache.holdCount(sheet), before + 2);
    delete card;
    EXPECT_EQ(cache.holdCount(sheet), before + 1);
    EXPECT_FALSE(field->showsEmoji());
    field->setEntity(QStringLiteral("bat"), other);
    EXPECT_EQ(cache.holdCount(sheet), before);
    EXPECT_EQ(cache.holdCount(QString::fromStdString(bat.sheet)), 1);
    delete field;
    EXPECT_EQ(cache.holdCount(QString::fromStdString(bat.sheet)), 0);
}

TEST(EntitySprite, FramesFollowTheSharedClockToTheMillisecond) {
    ClockGuard clock;
    ui::setAnimationScale(1);
    const SpriteCatalog catalog = clockedCatalog();
    QWidget window;
    auto* sprite = new EntitySprite(QStringLiteral("clocked"), QString(), catalog, EntitySpriteClip::idle, 64, &window);
    window.show();
    ASSERT_FALSE(sprite->showsEmoji());
    const qint64 start = clock.now;
    struct Step {
        qint64 at;  // after the idle loop began
        std::optional<EntitySpriteClip> ask;
        EntitySpriteClip clip;
        int frame;
    };
    const Step steps[] = {
        {0, {}, EntitySpriteClip::idle, 0},     {99, {}, EntitySpriteClip::idle, 0},
        {100, {}, EntitySpriteClip::idle, 1},   {399, {}, EntitySpriteClip::idle, 3},
        {400, {}, EntitySpriteClip::idle, 0},   {650, {}, EntitySpriteClip::idle, 2},
        // A blow starts on its first frame, plays once and hands back to the idle loop.
        {700, EntitySpriteClip::attack, EntitySpriteClip::attack, 0},
        {899, {}, EntitySpriteClip::attack, 1}, {999, {}, EntitySpriteClip::attack, 2},
        {1000, {}, EntitySpriteClip::idle, 0},  {1100, {}, EntitySpriteClip::idle, 1},
    };
    for (const Step& st : steps) {
        clock.now = start + st.at;
        if (st.ask) sprite->setClip(*st.ask);
        SpriteClock::instance().tick();
        EXPECT_EQ(sprite->playingClip(), st.clip) << st.at;
        EXPECT_EQ(sprite->frame(), st.frame) << st.at;
    }
    ui::setAnimationScale(0);
}

// A sprite keeps its scaled frames; after any change it must still draw what a
// sprite made afresh in that state draws.
TEST(EntitySprite, KeptFramesNeverOutliveTheirSheetClipOrSize) {
    ClockGuard clock;
    ui::setAnimationScale(1);
    SpriteCatalog catalog = clockedCatalog();
    SpriteSheetDef other = *catalog.defFor("clocked");
    other.sheet = "assets/images/sprites/bram.png";
    catalog.sheets.set("other", other);
    EntitySprite sprite(QStringLiteral("clocked"), QString(), catalog, EntitySpriteClip::idle, 64);
    sprite.show();
    struct Change {
        const char* what;
        std::function<void()> apply;
        QString entity;
        EntitySpriteClip clip;
        double size;
    };
    const Change changes[] = {
        {"another sheet", [&] { sprite.setEntity(QStringLiteral("other"), catalog); }, QStringLiteral("other"),
         EntitySpriteClip::idle, 64},
        {"another size", [&] { sprite.setSpriteSize(48); }, QStringLiteral("other"), EntitySpriteClip::idle, 48},
        {"another clip", [&] { sprite.setClip(EntitySpriteClip::attack); }, QStringLiteral("other"),
         EntitySpriteClip::attack, 48},
    };
    for (const Change& c : changes) {
        (void)sprite.grab();  // the frames so far are kept
        c.apply();
        EntitySprite fresh(c.entity, QString(), catalog, c.clip, c.size);
        ASSERT_FALSE(fresh.showsEmoji()) << c.what;
        EXPECT_EQ(sprite.sourceRect(), fresh.sourceRect()) << c.what;
        EXPECT_EQ(sprite.grab().toImage(), fresh.grab().toImage()) << c.what;
    }
    ui::setAnimationScale(0);
}

// Between frame changes a resting card receives no paint at all, and a frame change
// repaints the sprite's square only, not the card around it.
TEST(EntitySprite, ARestingCardPaintsOnlyTheSpritesSquareOnlyWhenItsFrameChanges) {
    ClockGuard clock;
    ui::setAnimationScale(1);
    const SpriteCatalog catalog = clockedCatalog();
    CombatActor a("clocked#0", "clocked", CombatSide::enemy, "Clocked", 10, 10, 3);
    QWidget window;
    window.resize(300, 300);
    auto* card = new CombatUnitCard(CombatUnitCardData(a), catalog, &window);
    card->setGeometry(10, 10, 160, 220);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    spin();
    struct Paints : QObject {
        std::vector<QRegion> regions;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(e)->region());
            return false;
        }
    } paints;
    card->installEventFilter(&paints);
    const QRect square = card->sprite()->geometry();
    int changes = 0;
    for (int ms = 16; ms <= 800; ms += 16) {
        const int before = card->sprite()->frame();
        clock.now += 16;
        SpriteClock::instance().tick();
        spin(2);
        if (card->sprite()->frame() != before) ++changes;
    }
    EXPECT_EQ(changes, 8) << "four frames a loop, two loops";
    EXPECT_LE(paints.regions.size(), static_cast<std::size_t>(changes));
    for (const QRegion& r : paints.regions) EXPECT_EQ(r.boundingRect() | square, square) << r.boundingRect().top();
    // Painted square by square, the card on screen is still the card a whole repaint draws.
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = card->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = card->geometry();
    ASSERT_EQ(area.size(), whole.size());
    int differing = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) differing += shown.pixel(area.left() + x, area.top() + y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0);
    ui::setAnimationScale(0);
}

// Paint events that reached sprites and that reached anything else while the sprites
// ran through about thirty frames.
std::pair<int, int> paintsOverSpriteFrames(ClockGuard& clock) {
    PaintCounter counter;
    for (int i = 0; i < 30; ++i) {
        clock.now += 37;
        SpriteClock::instance().tick();
        QTest::qWait(2);
    }
    QTest::qWait(20);
    int sprites = 0, others = 0;
    for (const auto& [o, n] : counter.paints) (qobject_cast<const EntitySprite*>(o) ? sprites : others) += n;
    return {sprites, others};
}

// On the battlefield a sprite's new frame repaints the sprite alone: not its card, the
// card's fade and shake, the field or the floaters over it. What shows after many such
// frames is what a whole repaint draws, also while a card fades out, which is drawn
// through its effect over the field.
TEST(CombatBattlefield, ASpriteFrameRepaintsTheSpriteAloneAndTheFieldStaysWhole) {
    ClockGuard clock;
    ui::setAnimationScale(1);
    const SpriteCatalog catalog = clockedCatalog();
    const StatusEffectRegistry registry;
    QWidget window;
    window.resize(640, 480);
    auto* field = new CombatBattlefield(registry, catalog, &window);
    field->setGeometry(window.rect());
    CombatBattlefieldData data;
    data.enemies = {CombatActor("a#0", "clocked", CombatSide::enemy, "A", 10, 10, 3),
                    CombatActor("b#0", "clocked", CombatSide::enemy, "B", 10, 10, 3)};
    data.allies = {CombatActor("c#0", "clocked", CombatSide::ally, "C", 10, 10, 3)};
    data.fadeDurationMs = 1;
    field->setData(data, registry, catalog);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Case {
        const char* what;
        double fade;  // of the first enemy
        bool spritesAlone;
    };
    const Case cases[] = {{"resting", 1.0, true}, {"fading out", 0.5, false}};
    for (const Case& c : cases) {
        data.deathFade = {{"a#0", c.fade}};
        field->setData(data, registry, catalog);
        // The fade runs on the animation timer, which a loaded machine lets fall behind.
        ASSERT_TRUE(waitUntil([&] { return field->fadeFor("a#0")->shownOpacity() == c.fade; })) << c.what;
        QTest::qWait(40);
        EXPECT_EQ(field->cardFor("a#0")->sprite()->paintsUnderlay(), c.spritesAlone) << c.what;
        EXPECT_TRUE(field->cardFor("b#0")->sprite()->paintsUnderlay()) << c.what;
        const auto [sprites, others] = paintsOverSpriteFrames(clock);
        EXPECT_GT(sprites, 0) << c.what;
        if (c.spritesAlone) EXPECT_EQ(others, 0) << c.what;
        else EXPECT_GT(others, 0) << c.what << ": the fading card is drawn over the field";
        EXPECT_EQ(differingFromAWholeRepaint(window, field->geometry()), 0) << c.what;
    }
    ui::setAnimationScale(0);
}

// The queue's sprites rest on its panel's art alone: their frames repaint the sprites,
// and the queue on screen stays what a whole repaint draws.
TEST(CombatCommandQueue, ItsSpritesFramesRepaintTheSpritesAloneOverItsArt) {
    ClockGuard clock;
    ui::setAnimationScale(1);
    const SpriteCatalog catalog = clockedCatalog();
    QWidget window;
    window.resize(400, 200);
    auto* queue = new CombatCommandQueue(&window);
    queue->setGeometry(20, 20, 300, 120);
    const CombatEncounter encounter({CombatActor("c#0", "clocked", CombatSide::ally, "C", 10, 10, 3),
                                     CombatActor("d#0", "clocked", CombatSide::ally, "D", 10, 10, 3)},
                                    {CombatActor("e#0", "clocked", CombatSide::enemy, "E", 10, 10, 3)}, HeldItemIds{});
    queue->setData(encounter, catalog, std::string("c#0"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(20);
    const auto [sprites, others] = paintsOverSpriteFrames(clock);
    EXPECT_GT(sprites, 0);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(differingFromAWholeRepaint(window, queue->geometry()), 0);
    ui::setAnimationScale(0);
}

TEST(EntitySprite, TheClockRunsOnlyWhileTheSpriteCanBeSeen) {
    ClockGuard clock;
    ui::setAnimationScale(1);
    const SpriteCatalog catalog = clockedCatalog();
    QWidget window;
    auto* page = new QWidget(&window);
    auto* sprite = new EntitySprite(QStringLiteral("clocked"), QString(), catalog, EntitySpriteClip::idle, 64, page);
    EXPECT_TRUE(sprite->animating());
    EXPECT_FALSE(sprite->ticking()) << "not shown yet";
    window.show();
    EXPECT_TRUE(sprite->ticking());
    EXPECT_TRUE(SpriteClock::instance().running());
    page->hide();  // a page covered by another
    EXPECT_FALSE(sprite->ticking());
    EXPECT_FALSE(SpriteClock::instance().running()) << "no sprite left to wake for";
    page->show();
    EXPECT_TRUE(sprite->ticking());
    window.showMinimized();
    EXPECT_FALSE(sprite->ticking());
    window.showNormal();
    EXPECT_TRUE(sprite->ticking());
    // A blow still plays out unseen, so the sprite is at rest when it shows again.
    sprite->setClip(EntitySpriteClip::attack);
    page->hide();
    clock.now += 300;
    SpriteClock::instance().tick();
    EXPECT_EQ(sprite->playingClip(), EntitySpriteClip::idle);
    EXPECT_FALSE(sprite->ticking());
    delete sprite;
    EXPECT_FALSE(SpriteClock::instance().running());
    ui::setAnimationScale(0);
}

namespace {
int worstChannel(const QImage& a, const QImage& b, const QRect& area) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int j = area.top(); j <= area.bottom(); ++j)
        for (int i = area.left(); i <= area.right(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}
}  // namespace

// A card's picture holds the field under it, so the field leaves that part out:
// what shows must still be a card drawn over the bare field, at rest, shaken to a
// new place (clipped by its slot) and seen through its fade.
TEST(CombatBattlefield, ACardShowsTheFieldUnderItWhereverItStandsAndThroughItsFade) {
    const StatusEffectRegistry registry;
    const SpriteCatalog catalog;
    QWidget window;
    window.resize(640, 420);
    auto* field = new CombatBattlefield(registry, catalog, &window);
    field->setGeometry(window.rect());
    CombatBattlefieldData data;
    data.allies = {CombatActor("hero#0", "hero", CombatSide::ally, "Hero", 40, 31, 8, CombatActorOptions{.emoji = "🧙"})};
    data.enemies = {CombatActor("wolf#0", "wolf", CombatSide::enemy, "Wolf", 12, 12, 4, CombatActorOptions{.emoji = "🐺"}),
                    CombatActor("bat#0", "bat", CombatSide::enemy, "Bat", 9, 5, 3, CombatActorOptions{.emoji = "🦇"})};
    data.activeActorId = "hero#0";
    field->setData(data, registry, catalog);
    window.show();
    spin();
    const struct {
        const char* state;
        std::function<void()> apply;
        double opacity;
    } steps[] = {
        {"at rest", [] {}, 1.0},
        {"shaken", [&] { field->fadeFor("wolf#0")->move(7, -5); field->fadeFor("hero#0")->move(-6, 4); }, 1.0},
        {"fading", [&] { field->fadeFor("wolf#0")->setOpacity(0.5); }, 0.5},
    };
    for (const auto& step : steps) {
        step.apply();
        ASSERT_TRUE(waitUntil([&] {
            return std::abs(field->fadeFor("wolf#0")->shownOpacity() - step.opacity) < 1e-9;
        })) << step.state;
        const QImage shown = field->grab().toImage();
        QImage expected(field->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter p(&expected);
        field->drawBackdrop(p, QPointF(0, 0));
        for (const std::string& id : field->shownIds()) {
            CombatUnitCard* onField = field->cardFor(id);
            CombatUnitCard alone(onField->data(), catalog);
            alone.resize(onField->size());
            QImage card(alone.size(), QImage::Format_ARGB32_Premultiplied);
            card.fill(Qt::transparent);
            alone.render(&card, QPoint(), QRegion(), QWidget::DrawChildren);
            p.save();
            const QWidget* slot = field->wrapperFor(id);
            p.setClipRect(slot->geometry());
            p.setOpacity(id == "wolf#0" ? step.opacity : 1.0);
            p.drawImage(onField->mapTo(field, QPoint(0, 0)), card);
            p.restore();
        }
        p.end();
        for (const std::string& id : field->shownIds()) {
            const QRect slot = field->wrapperFor(id)->geometry();
            EXPECT_LE(worstChannel(shown, expected, slot), 3) << step.state << " " << id;
        }
    }
}

// Kept faces are made again for whatever changes what they show: a reused widget
// looks as a fresh one given the same state.
TEST(CombatKeptPictures, AReusedButtonOrPanelShowsWhatAFreshOneShows) {
    struct Case {
        const char* what;
        std::function<QWidget*()> make;
        std::function<void(QWidget*)> change;
    };
    const auto button = [] {
        auto* b = new GameButton(QStringLiteral("Attack"), QStringLiteral("Atk"), [] {});
        b->resize(120, 74);
        return static_cast<QWidget*>(b);
    };
    const auto log = [] {
        auto* l = new CombatRoundLog();
        l->resize(320, 140);
        l->setData({"The wolf snaps at the party."}, {}, false);
        return static_cast<QWidget*>(l);
    };
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i) many.push_back("Line " + std::to_string(i) + " of a long fight.");
    // A card on a skin of its own, so that a change of skin reaches its text.
    static const SpriteCatalog catalog;
    CombatUnitCardData hero(CombatActor("hero#0", "hero", CombatSide::ally, "Hero", 40, 31, 8,
                                        CombatActorOptions{.emoji = "🧙", .skillChargeMax = 2}));
    const auto card = [hero] {
        auto* scope = new GameSkinScope(GameUiSkin::fantasy, nullptr, true);
        scope->resize(180, 260);
        (new CombatUnitCard(hero, catalog, scope))->resize(scope->size());
        return static_cast<QWidget*>(scope);
    };
    const auto cardIn = [](QWidget* w) { return w->findChild<CombatUnitCard*>(); };
    struct Language {
        ~Language() { AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US")); }
    } restoreLanguage;
    const Case cases[] = {
        {"button label", button, [](QWidget* w) { static_cast<GameButton*>(w)->setLabel(QStringLiteral("Defend")); }},
        {"button sub-label", button,
         [](QWidget* w) { static_cast<GameButton*>(w)->setSubLabel(QStringLiteral("Def")); }},
        {"button dimmed", button, [](QWidget* w) { static_cast<GameButton*>(w)->setActiveEnabled(false); }},
        {"button danger", button, [](QWidget* w) { static_cast<GameButton*>(w)->setDanger(true); }},
        {"button colour", button, [](QWidget* w) { static_cast<GameButton*>(w)->setLabelColor(QColor(Qt::white)); }},
        {"button size", button, [](QWidget* w) { w->resize(150, 60); }},
        {"log line added", log,
         [](QWidget* w) { static_cast<CombatRoundLog*>(w)->setData({"The wolf snaps at the party.", "It bites!"}, {}, false); }},
        {"log scrolled", log,
         [&](QWidget* w) {
             auto* l = static_cast<CombatRoundLog*>(w);
             l->setData(many, {}, false);
             (void)l->grab();
             l->scrollBar()->setValue(l->scrollBar()->value() - 25);
         }},
        {"log compact", log,
         [](QWidget* w) { static_cast<CombatRoundLog*>(w)->setData({"The wolf snaps at the party."}, {}, true); }},
        {"card hit points", card,
         [&](QWidget* w) {
             CombatUnitCardData hit = hero;
             hit.displayHp = 12;
             cardIn(w)->setData(hit, catalog);
         }},
        {"card size", card, [&](QWidget* w) { cardIn(w)->resize(150, 240); }},
        {"card skin", card, [](QWidget* w) { static_cast<GameSkinScope*>(w)->setSkin(GameUiSkin::vezaz); }},
        {"card language", card,
         [](QWidget* w) {
             AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("ru"));
             w->update();
         }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QWidget> reused(c.make());
        (void)reused->grab();  // its pictures are kept
        c.change(reused.get());
        std::unique_ptr<QWidget> fresh(c.make());
        c.change(fresh.get());
        if (auto* l = qobject_cast<CombatRoundLog*>(reused.get()))
            static_cast<CombatRoundLog*>(fresh.get())->scrollBar()->setValue(l->scrollBar()->value());
        EXPECT_EQ(reused->grab().toImage(), fresh->grab().toImage()) << c.what;
    }
}

TEST(CombatStatusChips, DefendFirstThenKnownStatusesWithStacks) {
    CombatActor a("wolf#0", "wolf", CombatSide::enemy, "Wolf", 10, 10, 3);
    a.defending = true;
    a.statuses = {{"poison", 2, 3}, {"unknown", 1, 1}, {"regen", 2, 1}};
    StatusEffectSpec poison;
    poison.id = "poison";
    poison.emoji = "☠";
    poison.debuff = true;
    StatusEffectSpec regen;
    regen.id = "regen";
    regen.emoji = "💚";
    const auto registry = StatusEffectRegistry::fromSpecs({poison, regen});
    const auto& skin = GameUiTheme::data(GameUiSkin::fantasy);
    const auto chips = CombatStatusChips::chipsFor(a, registry, skin);
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].text, QStringLiteral("Def"));
    EXPECT_EQ(chips[1].text, QStringLiteral("☠3"));
    EXPECT_EQ(chips[1].color, QColor::fromRgba(0xFFFF8888));
    EXPECT_EQ(chips[2].text, QStringLiteral("💚"));
    EXPECT_EQ(chips[2].color, QColor::fromRgba(0xFF88FFAA));
    EXPECT_EQ(CombatStatusChips::heightFor({}, 100, false), 0);
    // A chip line is no lower than the text floor of the card's name above it
    // (12 px, 10 on a compact card): chips stay readable.
    const std::vector<CombatStatusChip> one{chips[0]};
    EXPECT_GE(CombatStatusChips::heightFor(one, 100, false), kTextFloor * 12 * 1.15);
    EXPECT_GE(CombatStatusChips::heightFor(one, 100, true), kTextFloor * 10 * 1.15);
}

TEST(CombatItemPicker, SubLabelsAndTheChosenItemsArt) {
    struct Case {
        CombatUsableItem item;
        const char* sub;
    };
    const Case cases[] = {{{1, "", 15, "potion", "🧪 Potion"}, "Heal +15"},
                          {{1, "", 0, "smoke", "Smoke"}, "Use"},
                          {{3, "HP+5", 5, "bread", "Bread"}, "x3 HP+5"},
                          {{1, "Skill+1", 0, "focus", "Focus"}, "Skill+1"}};
    std::vector<CombatUsableItem> items;
    for (const auto& c : cases) {
        EXPECT_EQ(CombatItemPicker::subLabelFor(c.item).toStdString(), c.sub);
        items.push_back(c.item);
    }
    std::string picked;
    CombatItemPicker picker([&](const std::string& id) { picked = id; });
    picker.resize(600, 120);
    picker.setItems(items, std::string("bread"));
    // Only the chosen item is in the red art; a tap reports the item.
    int red = 0;
    for (auto* b : picker.buttons()) red += b->danger();
    QTest::mouseClick(picker.buttons()[1], Qt::LeftButton);
    EXPECT_EQ(picked, "smoke");
    EXPECT_EQ(red, 1);
    EXPECT_TRUE(picker.buttons()[2]->danger());
    // A word too long for 100 pixels widens its own button rather than being cut;
    // the others keep their width and follow on.
    EXPECT_EQ(CombatItemPicker::buttonWidthFor(QStringLiteral("🧪 Lesser Potion")), 100);
    std::vector<CombatUsableItem> long_ = {{1, "", 15, "potion", "🧪 Potion"},
                                           {1, "", 0, "focus", "🍵 Настой сосредоточения"},
                                           {1, "", 0, "smoke", "Smoke"}};
    picker.setItems(long_, std::string("nothing held"));
    const auto b = picker.buttons();
    EXPECT_TRUE(std::none_of(b.begin(), b.end(), [](GameButton* x) { return x->danger(); }));
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0]->width(), 100);
    EXPECT_GT(b[1]->width(), 100);
    EXPECT_LE(b[1]->width(), 180);
    EXPECT_EQ(b[2]->x(), b[1]->geometry().right() + 1 + 8);
}

TEST(CombatRoundLog, EarlierLinesArePlainAndThisRoundsStepsColouredByKind) {
    CombatRoundLog log;
    CombatActionStep hit;
    hit.kind = CombatActionKind::attack;
    hit.message = "hit";
    CombatActionStep silent;
    silent.kind = CombatActionKind::heal;
    CombatActionStep died;
    died.kind = CombatActionKind::death;
    died.message = "died";
    CombatActionStep fled;
    fled.kind = CombatActionKind::fleeSuccess;
    fled.message = "ran";
    log.setData({"before"}, {hit, silent, died, fled}, false);
    const auto& e = log.entries();
    ASSERT_EQ(e.size(), 4u) << "an empty message adds no entry";
    const auto& skin = GameUiTheme::data(GameUiSkin::fantasy);
    EXPECT_EQ(log.colorFor(e[0].kind), argb(skin.textLight));
    EXPECT_EQ(log.colorFor(e[1].kind), QColor::fromRgba(0xFFFF9999));
    EXPECT_EQ(log.colorFor(e[2].kind), QColor::fromRgba(0xFFFF6666));
    EXPECT_EQ(log.colorFor(e[3].kind), argb(skin.textLight));
}

// A long fight fills the log: the newest line stays in view round after round
// until the player scrolls up to read back, by wheel, by dragging the list or
// by the bar's thumb; back at the end, it follows again.
TEST(CombatRoundLog, FollowsTheFightUntilThePlayerScrollsUp) {
    QWidget window;
    window.resize(400, 200);
    auto* log = new CombatRoundLog(&window);
    log->setGeometry(0, 0, 300, 150);
    window.show();
    SkinScrollBar* bar = log->scrollBar();
    std::vector<std::string> lines;
    int round = 0;
    // Three lines a round; the last round's steps are still being played back.
    auto playRound = [&] {
        ++round;
        CombatActionStep hit;
        hit.kind = CombatActionKind::attack;
        hit.message = "Round " + std::to_string(round) + ": the dragon takes 12";
        lines.push_back("Round " + std::to_string(round) + " begins");
        lines.push_back("Round " + std::to_string(round) + ": Mira defends");
        log->setData(lines, {hit}, false);
        spin();
    };
    playRound();
    EXPECT_FALSE(bar->isVisible()) << "a short log has nothing to scroll";
    EXPECT_EQ(log->scrollOffset(), 0);
    for (int i = 0; i < 5; ++i) playRound();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), bar->maximum());

    const QPointF inList(60, 90);
    QWheelEvent up(inList, log->mapToGlobal(inList), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(log, &up);
    const int reading = bar->value();
    EXPECT_LT(reading, bar->maximum());
    playRound();
    EXPECT_EQ(bar->value(), reading) << "reading back is not snatched away by the next round";
    EXPECT_FALSE(log->following());

    // Dragging the list up far enough reaches the end, which follows again.
    QTest::mousePress(log, Qt::LeftButton, {}, inList.toPoint());
    QTest::mouseMove(log, inList.toPoint() - QPoint(0, 2000));
    QTest::mouseRelease(log, Qt::LeftButton, {}, inList.toPoint() - QPoint(0, 2000));
    EXPECT_EQ(bar->value(), bar->maximum());
    playRound();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(log->following());

    // The thumb drags too: up by a few pixels reads back.
    const QPoint thumb = bar->thumbRect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(bar, thumb - QPoint(0, 30));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb - QPoint(0, 30));
    EXPECT_LT(bar->value(), bar->maximum());
    EXPECT_FALSE(log->following());
}

// The thumb takes the skin of its place: warm on the surface, cold in the Site.
TEST(CombatRoundLog, TheBarIsDrawnInTheSkinsColours) {
    for (GameUiSkin skin : {GameUiSkin::fantasy, GameUiSkin::site}) {
        GameSkinScope scope(skin);
        scope.resize(300, 150);
        auto* log = new CombatRoundLog(&scope);
        log->setGeometry(scope.rect());
        std::vector<std::string> lines(30, "The dragon breathes fire");
        log->setData(lines, {}, false);
        scope.show();
        spin();
        SkinScrollBar* bar = log->scrollBar();
        ASSERT_TRUE(bar->isVisible());
        const QImage shot = log->grab().toImage();
        const QColor ink = shot.pixelColor(bar->geometry().topLeft() + bar->thumbRect().center());
        if (skin == GameUiSkin::fantasy) EXPECT_GT(ink.red(), ink.blue() + 8) << ink.name().toStdString();
        else EXPECT_GT(ink.blue(), ink.red() + 8) << ink.name().toStdString();
        EXPECT_GT(ink.lightness(), 90) << "a thumb light enough to see on the dark panel";
    }
}

TEST(CombatCommandMenu, ARunningMeleeCanAlwaysBeAskedToStopOnce) {
    CombatCommandMenuState s;
    s.enabled = false;
    s.meleeActive = true;
    EXPECT_TRUE(s.optionEnabled(CombatCommandOption::melee));
    EXPECT_EQ(s.label(CombatCommandOption::melee).toStdString(), "Halt");
    EXPECT_FALSE(s.optionEnabled(CombatCommandOption::attack));
    s.meleeStopRequested = true;
    EXPECT_FALSE(s.optionEnabled(CombatCommandOption::melee));
    CombatCommandMenuState idle;
    idle.hasItems = false;
    idle.canUseSkill = false;
    EXPECT_FALSE(idle.optionEnabled(CombatCommandOption::item));
    EXPECT_FALSE(idle.optionEnabled(CombatCommandOption::skill));
    EXPECT_EQ(idle.subLabel(CombatCommandOption::skill).toStdString(), "Skill");
    idle.skillChargeLabel = QStringLiteral("2/3");
    EXPECT_EQ(idle.subLabel(CombatCommandOption::skill).toStdString(), "2/3");
    std::vector<CombatCommandOption> chosen;
    CombatCommandMenu menu([&](CombatCommandOption o) { chosen.push_back(o); });
    menu.resize(700, 90);
    menu.setState(idle);
    QTest::mouseClick(menu.button(CombatCommandOption::skill), Qt::LeftButton);
    QTest::mouseClick(menu.button(CombatCommandOption::defend), Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<CombatCommandOption>{CombatCommandOption::defend});
    EXPECT_EQ(CombatCommandMenu::buttonWidthFor(&menu, 100), 48) << "never narrower than 48";
}

// German's six commands at the text floor need more than the smallest window's
// row gives buttons of the usual height: shorter buttons with thinner sides hold
// every label whole, while a roomy row keeps its usual height.
TEST(CombatCommandMenu, EveryLabelShowsWholeInTheSmallestWindowsRow) {
    struct Language {
        Language() { AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("de")); }
        ~Language() { AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US")); }
    } german;
    struct Case {
        QSize window;
        int menuWidth;
        bool thinSides;
    };
    for (const Case& c : {Case{{480, 270}, 372, true}, Case{{1280, 720}, 900, false}}) {
        SCOPED_TRACE(std::to_string(c.window.width()) + "x" + std::to_string(c.window.height()));
        QWidget window;
        window.resize(c.window);
        CombatCommandMenu menu([](CombatCommandOption) {}, &window);
        menu.resize(c.menuWidth, 60);
        menu.setState(CombatCommandMenuState{});
        std::vector<std::string> clipped;
        setTextFitObserver([&](const TextFitEvent& e) {
            if (e.problem == TextFitProblem::Clipped || e.problem == TextFitProblem::BelowFloor)
                clipped.push_back(e.text.toStdString());
        });
        (void)menu.grab();
        setTextFitObserver(nullptr);
        EXPECT_EQ(clipped, std::vector<std::string>{});
        for (CombatCommandOption option : kCombatCommandOptions) {
            const GameButton* b = menu.button(option);
            const ButtonLabelSizes sizes = b->currentSizes();
            EXPECT_TRUE(sizes.fitted && sizes.whole) << b->label().toStdString() << " in " << b->width();
            EXPECT_EQ(b->height() < GameButtonMetrics::thinSidesBelow, c.thinSides) << b->label().toStdString();
            EXPECT_LE(b->geometry().right(), menu.width()) << b->label().toStdString();
        }
    }
}

TEST(CombatVictoryOverlay, TheSpoilsItListsAndASingleContinue) {
    using K = CombatVictoryOverlay::LineKind;
    auto kinds = [](const CombatReward& r) {
        std::vector<K> out;
        for (const auto& l : CombatVictoryOverlay::linesFor(r, false))
            if (l.kind != K::gap) out.push_back(l.kind);
        return out;
    };
    EXPECT_EQ(kinds(CombatReward({}, {}, 0, 5, {})),
              (std::vector<K>{K::title, K::subtitle, K::section, K::plain, K::tap}))
        << "experience alone makes the rewards section";
    EXPECT_EQ(kinds(CombatReward({}, {}, 0, 0, {})), (std::vector<K>{K::title, K::subtitle, K::tap}));
    const auto fallback = CombatVictoryOverlay::linesFor(CombatVictoryOverlay::fallbackReward(), false);
    EXPECT_EQ(fallback[4].text.toStdString(), "Defeated");
    EXPECT_EQ(fallback[5].text.toStdString(), "Enemy");
    int continued = 0;
    CombatVictoryOverlay overlay(CombatReward({"🐺 Wolf"}, {"Coin"}, 3, 4, {}, std::string("ha")), [&] { ++continued; });
    overlay.resize(800, 450);
    overlay.show();
    QTest::mouseClick(&overlay, Qt::LeftButton);
    QTest::mouseClick(&overlay, Qt::LeftButton);
    EXPECT_EQ(continued, 1);
}

}  // namespace


// The names the player reads the round's order by and picks a target by keep
// their ends: the turn-order slot widens for the longest name at its floor, a
// unit card gives a name too long for one line a second one.
TEST(CombatNames, LongNamesAreNeverClippedInTheTurnOrderOrOnACard) {
    const std::string longName = "Chauve-souris des cavernes";
    std::vector<TextFitEvent> clipped;
    setTextFitObserver([&](const TextFitEvent& e) {
        if (e.problem == TextFitProblem::Clipped || (e.problem == TextFitProblem::Ellipsis && e.name)) clipped.push_back(e);
    });
    SpriteCatalog catalog;
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact" : "full");
        CombatTurnOrderBar bar;
        TurnOrderEntry e;
        e.actorId = "bat#0";
        e.baseId = "bat";
        e.name = longName;
        e.emoji = "🦇";
        bar.setData({e, e}, catalog, {}, std::nullopt, compact);
        bar.resize(400, bar.sizeHint().height());
        QImage img(bar.size(), QImage::Format_ARGB32_Premultiplied);
        bar.render(&img);

        CombatUnitCardData data(CombatActor("bat#0", "bat", CombatSide::enemy, longName, 10, 10, 3));
        data.compact = compact;
        CombatUnitCard card(data, catalog);
        card.resize(compact ? 90 : 110, compact ? 120 : 150);
        QImage cardImg(card.size(), QImage::Format_ARGB32_Premultiplied);
        card.render(&cardImg);
    }
    setTextFitObserver(nullptr);
    for (const TextFitEvent& e : clipped) ADD_FAILURE() << textFitProblemName(e.problem) << ": " << e.text.toStdString();
}

// A round of eight fighters in a narrow strip (the side column of a small
// window): the slots wrap into rows, every one inside the strip at the height
// it asks for, none over another, each fighter's sprite in its own slot.
TEST(CombatTurnOrder, TheWholeOrderOfTheRoundShowsAtEveryWidth) {
    SpriteCatalog catalog;
    std::vector<TurnOrderEntry> order;
    for (const char* name : {"Wanderer", "Пещерная летучая мышь", "Bram", "Goblin-Späher", "Seren", "Pip",
                             "Höhlenspinne", "Grauwolf"}) {
        TurnOrderEntry e;
        e.actorId = std::string(name) + "#0";
        e.baseId = "wolf";
        e.name = name;
        e.emoji = "🐺";
        order.push_back(e);
    }
    for (bool compact : {false, true}) {
        for (int width : {200, 316, 480, 800, 1280}) {
            SCOPED_TRACE(std::string(compact ? "compact" : "full") + " at " + std::to_string(width));
            CombatTurnOrderBar bar;
            bar.setData(order, catalog, {}, std::nullopt, compact);
            bar.resize(width, bar.heightForWidth(width));
            bar.show();  // delivers the resize, as a shown strip gets it
            const QRectF inside = QRectF(bar.rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
            for (std::size_t i = 0; i < order.size(); ++i) {
                const QRectF slot = bar.slotRect(i);
                EXPECT_TRUE(inside.contains(slot)) << "slot " << i + 1 << " leaves the strip";
                for (std::size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(slot.intersects(bar.slotRect(j))) << "slots " << j + 1 << " and " << i + 1;
            }
            const auto sprites = bar.findChildren<EntitySprite*>();
            ASSERT_EQ(sprites.size(), static_cast<qsizetype>(order.size()));
            for (std::size_t i = 0; i < order.size(); ++i) {
                EXPECT_FALSE(sprites[static_cast<qsizetype>(i)]->isHidden());
                const EntitySprite* sprite = sprites[static_cast<qsizetype>(i)];
                const double side = compact ? 16 : 20;
                EXPECT_TRUE(bar.slotRect(i).contains(QRectF(sprite->pos(), QSizeF(side, side))))
                    << "sprite " << i + 1 << " outside its slot";
            }
        }
    }
}
