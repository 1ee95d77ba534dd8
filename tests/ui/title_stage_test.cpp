// The resting title's one layer: it shows what the backdrop, the hero, the
// texts, the buttons and the pointer's effects paint one over the other, on
// every frame and after a control changes its look, and while the title rests
// nothing but that layer is painted.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <QPaintEvent>
#include <QPainter>

#include "qt_app.h"
#include "title_fixture.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/game_text.h"
#include "ui/home/home_ambient_background.h"
#include "ui/home/home_hero_art.h"
#include "ui/home/home_stage.h"
#include "ui/home/paint_tone.h"
#include "ui/navigation/focus_ring.h"
#include "ui/ui_timing.h"

using namespace vorn;
using vorn::testing::spin;
using vorn::testing::TitleStage;

namespace {

// A page laid out as the title is: the backdrop, the hero, a text and a
// button; over them the layers as they were, and the one layer over all.
struct StagedPage {
    qint64 now = 90'000;
    HomePointerChannel channel;
    QWidget window;
    HomeAmbientBackground* backdrop;
    HomeHeroArt* hero;
    GameOutlinedText* text;
    GameButton* button;
    HomePointerFxOverlay* effects;  // the pointer's effects as their own layer
    HomeStage* stage;

    StagedPage() {
        ui::setClockForTests([this] { return now; });
        window.resize(640, 360);
        backdrop = new HomeAmbientBackground(&channel, &window);
        backdrop->setGeometry(window.rect());
        auto* column = new QWidget(&window);
        column->setGeometry(120, 20, 400, 320);
        hero = new HomeHeroArt(160, column);
        hero->setGeometry(120, 0, 160, 125);
        text = new GameOutlinedText(QStringLiteral("Vorn Vovaz"), centredText(28, 700, 0xFFC4B48A), column);
        text->setGeometry(0, 130, 400, 40);
        button = new GameButton(QStringLiteral("Enter the Vorn"), QStringLiteral("enter"), [] {}, column);
        button->setGeometry(110, 190, 180, 60);
        effects = new HomePointerFxOverlay(&channel, &window);
        effects->setGeometry(window.rect());
        stage = new HomeStage(&channel, backdrop, hero, &window);
        stage->setGeometry(window.rect());
        stage->setStills({text, button});
        // Never shown, so no timer runs: the clocks tick here by hand, and
        // each look is rendered.
    }
    ~StagedPage() { ui::setClockForTests(nullptr); }

    // One tick of the clock for both pointer layers.
    void tick() {
        now += HomeBackdropLayer::tickMs;
        stage->onFrame();
        effects->onFrame();
    }
    QImage shown(bool withStage) {
        stage->setVisible(withStage);
        effects->setVisible(!withStage);
        QImage img(window.size(), QImage::Format_RGB32);
        window.render(&img);
        stage->setVisible(true);
        effects->setVisible(false);
        return img;
    }
};

int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(TitleLayer, ShowsWhatItsLayersPaintOneOverTheOther) {
    StagedPage page;
    page.channel.set(HomePointerSample{{330, 200}, false});
    // The backdrop and the hero move on every third tick: each look is taken
    // after one, so the layers beneath show the frame the stage last drew.
    struct Step {
        const char* what;
        int ticks;
        std::function<void(StagedPage&)> change;
    } steps[] = {
        {"the pointer settling in", 30, {}},
        {"resting", 9, {}},
        {"a text relabelled", 3, [](StagedPage& p) { p.text->setText(QStringLiteral("Vorn")); }},
        {"a button pressed", 3, [](StagedPage& p) { p.button->setDown(true); Q_EMIT p.button->pressed(); }},
        {"a button greyed", 3, [](StagedPage& p) { p.button->setActiveEnabled(false); }},
        {"the pointer moved", 6, [](StagedPage& p) { p.channel.set(HomePointerSample{{200, 120}, false}); }},
        {"the column moved", 3, [](StagedPage& p) { p.button->parentWidget()->move(140, 30); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change) step.change(page);
        for (int i = 0; i < step.ticks; ++i) page.tick();
        const QImage staged = page.shown(true);
        const QImage layered = page.shown(false);
        EXPECT_EQ(differingPixels(staged, layered), 0);
    }
    // Drawn by the painter rather than straight into pixels (a window scaled
    // for a dense screen goes this way): the same picture.
    QImage grabbed = page.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(grabbed, page.shown(false)), 0);
}

TEST(TitleLayer, DrawsTheFocusRingOfTheControlsBeneathIt) {
    StagedPage page;
    const QRect ring = page.button->geometry().translated(page.button->parentWidget()->pos()).adjusted(
        -FocusRing::kPad, -FocusRing::kPad, FocusRing::kPad, FocusRing::kPad);
    const QColor accent(0xE8, 0xC0, 0x60);
    const QImage without = page.shown(true);
    page.stage->showRing(page.button, ring, accent);
    QImage expected = without;
    {
        QImage picture(ring.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter rp(&picture);
        FocusRing::paintRing(rp, ring.size(), accent);
        rp.end();
        QPainter p(&expected);
        p.drawImage(ring.topLeft(), picture);
    }
    EXPECT_EQ(differingPixels(page.shown(true), expected), 0);
    page.stage->showRing(nullptr, {}, {});
    EXPECT_EQ(differingPixels(page.shown(true), without), 0);
}

// Counts paints by widget while the real title rests with the pointer over it.
struct PaintCount : QObject {
    std::map<const QObject*, int> paints;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints[o];
        return false;
    }
};

TEST(TitleLayer, NothingButTheLayerIsPaintedWhileTheTitleRests) {
    TitleStage st;
    HomeScreen* home = st.open();
    spin(4);
    ASSERT_NE(home->stage(), nullptr);
    home->setPointer(QPointF(640, 400));
    PaintCount count;
    qApp->installEventFilter(&count);
    QTest::qWait(1000);
    qApp->removeEventFilter(&count);
    int others = 0;
    std::string painted;
    for (const auto& [widget, n] : count.paints) {
        if (widget == home->stage()) continue;
        others += n;
        painted += std::string(widget->metaObject()->className()) + " ";
    }
    EXPECT_EQ(others, 0) << painted;
    // A frame of every tick at most, whatever moved.
    EXPECT_GT(count.paints[home->stage()], 5);
    EXPECT_LE(count.paints[home->stage()], 1000 / HomeBackdropLayer::tickMs + 2);
    // The ring is drawn by the layer, and still around the button Enter presses.
    EXPECT_EQ(st.nav->focusRingTarget(), home->enterButton());
    // A control's own change is shown at once, and only it is taken again.
    const int taken = home->stage()->picturesTaken();
    home->enterButton()->setLabel(QStringLiteral("Enter"));
    spin(4);
    EXPECT_EQ(home->stage()->picturesTaken(), taken + 1);
}

}  // namespace
