// The size rules, label fitting, nine-slices and text of the kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>

#include "qt_app.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/game_text.h"
#include "ui/components/keyed_picture.h"
#include "ui/components/kept_text.h"
#include "ui/components/picture_cache.h"
#include "ui/layout/landscape_layout.h"
#include "ui/layout/landscape_scaffold.h"

using namespace vorn;

TEST(LandscapeLayout, ScaleFollowsHeightWithTheShortScreenBounds) {
    const struct {
        double h, scale;
    } cases[] = {{720, 1.0}, {479, 479.0 / 720}, {480, 0.75}, {300, 0.55}, {1080, 1.25}, {0, 1.0}, {-5, 1.0},
                 {540, 0.75}, {900, 1.25}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(LandscapeLayout::uiScaleForHeight(c.h), c.scale) << c.h;
}

TEST(LandscapeLayout, SizesOfBoxesPanelsAndTouchTargets) {
    EXPECT_EQ(LandscapeLayout::fitDesignAspect({1920, 1200}), QSizeF(1920, 1080));
    EXPECT_EQ(LandscapeLayout::fitDesignAspect({2560, 1080}), QSizeF(1920, 1080));
    EXPECT_EQ(LandscapeLayout::fitDesignAspect({0, 500}), QSizeF(0, 0));
    EXPECT_DOUBLE_EQ(LandscapeLayout::overlayPanelWidth({899, 600}), 360);
    EXPECT_DOUBLE_EQ(LandscapeLayout::overlayPanelWidth({900, 600}), 480);
    EXPECT_DOUBLE_EQ(LandscapeLayout::overlayPanelWidth({600, 400}), 280);
    EXPECT_DOUBLE_EQ(LandscapeLayout::outerPadding({800, 430}, {0, 10, 0, 10}), 3);
    EXPECT_DOUBLE_EQ(LandscapeLayout::outerPadding({800, 430}, {}), 6);
    EXPECT_FALSE(LandscapeLayout::useSideBySide({600, 800}));
    EXPECT_TRUE(LandscapeLayout::useSideBySide({640, 800}));
    EXPECT_DOUBLE_EQ(LandscapeLayout::minTouchForScale(1.0, 20), 40);
    EXPECT_DOUBLE_EQ(LandscapeLayout::minTouchForScale(0.75, 44), 40);
    // The chip sizes the confirm dialog, the pause menu and the combat menus use.
    const struct {
        double h, chip;
    } chips[] = {{720, 59.3}, {540, 44.5}, {400, 33.0}, {1080, 74.2}};
    for (const auto& c : chips)
        EXPECT_DOUBLE_EQ(ExplorationLayoutConstants::chipHeightForScale(LandscapeLayout::uiScaleForHeight(c.h)), c.chip)
            << c.h;
}

TEST(LandscapeLayout, DockHeightOnlyShrinksOnVeryShortScreens) {
    QWidget box;
    LandscapeLayout::markMediaScope(&box);
    const struct {
        int h;
        double max;
    } cases[] = {{720, 73.3}, {200, 40.3}, {100, 30.0}};
    for (const auto& c : cases) {
        box.resize(1000, c.h);
        EXPECT_NEAR(ExplorationLayoutConstants::dockMaxHeight(&box), c.max, 1e-9) << c.h;
    }
}

TEST(LandscapeScaffold, ContentMeasuresTheBoxNotTheWindow) {
    QWidget window;
    window.resize(2560, 1080);
    auto* scaffold = new LandscapeScaffold(Qt::black, &window);
    scaffold->setBoxAlignment(Qt::AlignCenter);
    auto* content = new QWidget();
    scaffold->setContent(content);
    auto* outside = new QWidget(&window);
    scaffold->resize(2560, 1080);
    window.show();
    vorn::testing::spin();
    // 4 px of safe margin left and right, then the largest 16:9 box, centred.
    EXPECT_EQ(scaffold->box()->size(), QSize(1920, 1080));
    EXPECT_EQ(scaffold->box()->x(), 320);
    EXPECT_EQ(content->size(), QSize(1920, 1080));
    EXPECT_DOUBLE_EQ(LandscapeLayout::uiScaleOf(content), 1.25);
    // A window only 600 high scales what is outside any box by its own height.
    window.resize(1066, 600);
    vorn::testing::spin();
    EXPECT_DOUBLE_EQ(LandscapeLayout::uiScaleOf(outside), 600.0 / 720);
}

TEST(GameButtonMetrics, RangesAndPaddingFollowTheHeight) {
    const struct {
        double h;
        bool narrow;
        double maxLabel, minLabel, maxSub, padH, padV;
    } cases[] = {
        {59.3, false, 18, 9, 12, 8, 6}, {30, false, 10.2, 9, 8, 6, 4}, {30, true, 11, 10, 8, 6, 4},
        {24, false, 10, 9, 8, 4, 2},    {28, false, 10, 9, 8, 6, 4},   {36, false, 12.24, 9, 8, 8, 6},
    };
    for (const auto& c : cases) {
        const auto m = GameButtonMetrics::forHeight(c.h, c.narrow);
        EXPECT_NEAR(m.maxLabel, c.maxLabel, 1e-9) << c.h;
        EXPECT_EQ(m.minLabel, c.minLabel) << c.h;
        EXPECT_NEAR(m.maxSubLabel, c.maxSub, 1e-9) << c.h;
        EXPECT_EQ(m.padH, c.padH) << c.h;
        EXPECT_EQ(m.padV, c.padV) << c.h;
    }
}

TEST(FitButtonLabels, SearchesDownAndFallsBackToTheSmallestSizes) {
    // Room enough: the largest size wins.
    auto roomy = fitButtonLabels("Look", QString("look"), 18, 47, 200, 9, 12);
    EXPECT_EQ(roomy.labelSize, 18);
    ASSERT_TRUE(roomy.subLabelSize);
    EXPECT_LE(*roomy.subLabelSize, 12);
    // A long label in a low box ends at a smaller size, in half steps.
    auto tight = fitButtonLabels("Overwrite & start a brand new journey", std::nullopt, 18, 24, 120, 9, 12);
    EXPECT_LT(tight.labelSize, 18);
    EXPECT_EQ(tight.labelSize * 2, std::floor(tight.labelSize * 2));
    // Nothing fits: the smallest label size and 7 for the sub-label.
    auto none = fitButtonLabels("Continue", QString("continue"), 18, 6, 100, 9, 12);
    EXPECT_EQ(none.labelSize, 9);
    EXPECT_EQ(none.subLabelSize, 7);
    auto noneNoSub = fitButtonLabels("Continue", std::nullopt, 18, 0, 100, 9, 12);
    EXPECT_EQ(noneNoSub.labelSize, 9);
    EXPECT_FALSE(noneNoSub.subLabelSize);
    EXPECT_EQ(fitFontSize("x", 0, 10, 12), 7);
}

TEST(GameButton, InactiveWithoutAnActionAndRunsTheActionOnce) {
    int taps = 0;
    GameButton idle("Idle", std::nullopt, nullptr);
    EXPECT_FALSE(idle.isActive());
    EXPECT_FALSE(idle.isEnabled());
    GameButton b("Go", QString("go"), [&] { ++taps; });
    b.resize(120, 40);
    b.show();
    b.click();
    EXPECT_EQ(taps, 1);
    // Tab gives it the focus, a click never: a tap leaves the focus where it was.
    EXPECT_EQ(b.focusPolicy(), Qt::TabFocus);
    b.setActiveEnabled(false);
    b.click();
    EXPECT_EQ(taps, 1);
}

TEST(NineSlice, FitsOnlyWhenTheCentreLeavesCornersAndTheTargetIsLarger) {
    const struct {
        QSize src;
        QRect centre;
        QSizeF target;
        bool fits;
    } cases[] = {
        {{64, 64}, {16, 16, 32, 32}, {200, 100}, true},
        {{64, 64}, {16, 16, 32, 32}, {32, 100}, false},   // not wider than the corners
        {{64, 64}, {16, 16, 32, 32}, {33, 33}, true},
        {{48, 24}, {12, 8, 24, 8}, {96, 40}, true},
        {{20, 20}, {16, 16, 32, 32}, {200, 100}, false},  // picture smaller than its slice
        {{4, 4}, {12, 8, 24, 8}, {96, 40}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(nineSliceFits(c.src, c.centre, c.target), c.fits) << c.src.width();
}

TEST(NineSlice, APictureSmallerThanItsSliceIsStretchedPlainly) {
    QImage src(4, 4, QImage::Format_ARGB32);
    src.fill(Qt::red);
    src.setPixel(3, 3, qRgb(0, 0, 255));  // bottom-right corner pixel
    QImage out(40, 40, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        drawNineSlice(p, QRectF(0, 0, 40, 40), QPixmap::fromImage(src), QRect(12, 8, 24, 8));
    }
    // Stretched: the blue corner pixel covers the bottom-right tenth.
    EXPECT_EQ(out.pixelColor(39, 39), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(34, 34), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(20, 20), QColor(Qt::red));
}

TEST(PictureCache, ReadsOnlyPlainPathsInsideTheBundle) {
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"assets/images/items/sword.png", true}, {"/etc/passwd", false},           {"assets/../secret.png", false},
        {"file:///etc/hosts", false},            {"http://x/y.png", false},        {"assets\\ui\\x.png", false},
        {"images/x.png", false},                 {"assets/./x.png", false},        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureCache::isSafeBundlePath(c.path), c.safe) << c.path;
    EXPECT_TRUE(PictureCache::instance().picture("assets/../../etc/hostname").isNull());
}

// Dragging the window's corner asks for the panels' art at one size after
// another. What is kept stays within its byte budget however many sizes there
// were, and the newest copies are the ones kept.
TEST(PictureCache, ScaledCopiesStayWithinTheirByteBudgetThroughManySizes) {
    auto& cache = PictureCache::instance();
    cache.fitBudgetToWindow(QSize(1280, 720));
    const QString art = QStringLiteral("assets/images/app_icon.png");
    ASSERT_FALSE(cache.picture(art).isNull());
    QPixmap newest;
    for (int i = 0; i < 40; ++i) {
        newest = cache.scaled(art, QSize(1920 - i, 1080), true);
        ASSERT_LE(cache.derivedBytes(), PictureCache::derivedBudgetBytes) << "after " << i + 1 << " sizes";
    }
    EXPECT_GT(cache.derivedBytes(), PictureCache::derivedBudgetBytes / 2) << "the budget is not used";
    EXPECT_EQ(cache.scaled(art, QSize(1920 - 39, 1080), true).cacheKey(), newest.cacheKey()) << "made again";
    const QPixmap frame = cache.nineSlice(art, QSize(1920, 1080), QRect(8, 8, 16, 16));
    EXPECT_EQ(cache.nineSlice(art, QSize(1920, 1080), QRect(8, 8, 16, 16)).cacheKey(), frame.cacheKey());
    EXPECT_LE(cache.derivedBytes(), PictureCache::derivedBudgetBytes);
}

// A 4K window's art is four times a 1080p window's: a budget that cannot hold it
// paints every backdrop afresh at each change of layout. Made smaller again, the
// window gives the surplus back.
TEST(PictureCache, TheBudgetHoldsALargeWindowsArtAndShrinksWithTheWindow) {
    auto& cache = PictureCache::instance();
    const QString art = QStringLiteral("assets/images/app_icon.png");
    ASSERT_FALSE(cache.picture(art).isNull());
    cache.fitBudgetToWindow(QSize(3840, 2160));
    // Backdrops a quarter of the window each, as many as two and a half windows' worth.
    constexpr int copies = 10;
    std::vector<qint64> keys;
    for (int i = 0; i < copies; ++i) keys.push_back(cache.scaled(art, QSize(1920 - i, 1080), true).cacheKey());
    ASSERT_GT(cache.derivedBytes(), PictureCache::derivedBudgetBytes) << "the pictures fit the least budget anyway";
    for (int i = 0; i < copies; ++i)
        EXPECT_EQ(cache.scaled(art, QSize(1920 - i, 1080), true).cacheKey(), keys[i]) << "picture " << i << " made again";
    cache.fitBudgetToWindow(QSize(1280, 720));
    EXPECT_EQ(cache.derivedBudget(), PictureCache::derivedBudgetBytes);
    EXPECT_LE(cache.derivedBytes(), PictureCache::derivedBudgetBytes);
    EXPECT_EQ(cache.scaled(art, QSize(1920 - (copies - 1), 1080), true).cacheKey(), keys[copies - 1])
        << "the newest went first";
}

// A fight's sprite sheets, a talk's portraits, an ending's picture: held by the
// pages that show them, and gone with every scaled copy once the last of those
// pages is, so an evening of fights and talks does not gather the whole world.
TEST(PictureCache, AHeldPictureGoesWithItsCopiesWhenTheLastHolderLetsGo) {
    auto& cache = PictureCache::instance();
    const QString sheet = QStringLiteral("assets/images/sprites/cave_bat.png");
    const qint64 before = cache.pictureBytes();
    auto first = std::make_unique<PictureHold>();
    auto second = std::make_unique<PictureHold>();
    first->keep(sheet);
    first->keep(sheet);  // once per holder
    second->keep(sheet);
    ASSERT_EQ(cache.holdCount(sheet), 2);
    const QPixmap original = cache.picture(sheet);
    ASSERT_FALSE(original.isNull());
    const qint64 held = cache.pictureBytes();
    EXPECT_GE(held - before, qint64(original.width()) * original.height() * 4);
    const QPixmap copy = cache.scaled(sheet, QSize(300, 150), true);
    const qint64 withCopy = cache.derivedBytes();

    first.reset();
    EXPECT_EQ(cache.holdCount(sheet), 1);
    EXPECT_EQ(cache.picture(sheet).cacheKey(), original.cacheKey()) << "read again while still held";
    EXPECT_EQ(cache.scaled(sheet, QSize(300, 150), true).cacheKey(), copy.cacheKey());

    second.reset();
    EXPECT_EQ(cache.holdCount(sheet), 0);
    EXPECT_EQ(cache.pictureBytes(), before);
    EXPECT_EQ(cache.derivedBytes(), withCopy - (300 * 150 * 4 + 256)) << "the scaled copy outlived the picture";
}

// What no page holds (the kit's frames, the backdrops, and anything read in
// passing) is kept by its bytes: reading every picture of the bundle keeps no
// more than the budget, and the newest are the ones kept.
TEST(PictureCache, PicturesNoPageHoldsStayWithinTheirByteBudget) {
    auto& cache = PictureCache::instance();
    cache.clear();
    QStringList paths;
    QDirIterator it(cache.root() + QStringLiteral("/assets/images"), {QStringLiteral("*.png"), QStringLiteral("*.jpg")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) paths << it.next().mid(cache.root().size() + 1);
    paths.sort();
    qint64 read = 0;
    QPixmap newest;
    for (const QString& path : paths) {
        newest = cache.picture(path);
        ASSERT_FALSE(newest.isNull()) << path.toStdString();
        read += qint64(newest.width()) * newest.height() * std::max(1, newest.depth() / 8);
        ASSERT_LE(cache.pictureBytes(), PictureCache::looseBudgetBytes) << "after " << path.toStdString();
    }
    ASSERT_GT(read, PictureCache::looseBudgetBytes) << "the bundle fits the budget: nothing was let go";
    EXPECT_EQ(cache.picture(paths.back()).cacheKey(), newest.cacheKey()) << "the newest was let go";
    cache.clear();
}

namespace {
bool hasColouredPixels(const QImage& img) {
    int coloured = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() > 128 && c.hsvSaturation() > 90 && c.value() > 60) ++coloured;
        }
    return coloured > 20;
}
}  // namespace

TEST(GameText, EmojiDrawInColourEvenInsideLatinText) {
    for (const char* text : {"🌲", "HP ❤️ 12", "☢️ Site", "森 🏰"}) {
        QImage img(160, 48, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            TextStyle s;
            s.size = 28;
            s.color = Qt::white;
            drawText(p, QRectF(0, 0, 160, 48), QString::fromUtf8(text), s);
        }
        EXPECT_TRUE(hasColouredPixels(img)) << text;
    }
}

TEST(GameText, LinesAreCutWithAnEllipsisAndTextIsNeverMarkup) {
    TextStyle s;
    s.size = 12;
    s.maxLines = 2;
    const QString long_ = QString("word ").repeated(60);
    const auto r = measureText(long_, s, 120);
    EXPECT_EQ(r.lines, 2);
    EXPECT_TRUE(r.overflowed);
    // Markup-looking text is laid out as the characters it is.
    const auto plain = measureText("<b>bold</b>", s, 0);
    const auto bare = measureText("bold", s, 0);
    EXPECT_GT(plain.size.width(), bare.size.width() * 2);
}

TEST(GameText, TruncationNeverSplitsAGrapheme) {
    const QString family = QString::fromUtf8("👨‍👩‍👧 abc");
    EXPECT_EQ(truncateGraphemes(family, 1), QString::fromUtf8("👨‍👩‍👧"));
    EXPECT_EQ(truncateGraphemes(QString::fromUtf8("é́x"), 1).size(), QString::fromUtf8("é́").size());
    EXPECT_EQ(truncateGraphemes("abc", 0), QString());
    EXPECT_EQ(truncateGraphemes("abc", 10), QString("abc"));
}

// A kept picture must be painted again when anything it shows changed, or the
// screen shows stale art; and only then, or keeping it gains nothing.
TEST(KeyedPicture, PaintsAgainOnlyWhenTheKeyTheSizeOrThePixelRatioChanged) {
    QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    KeyedPicture picture;
    int paints = 0;
    QColor ink = Qt::red;
    auto draw = [&](QSize size, qreal dpr, const QString& key) {
        picture.draw(p, QPointF(0, 0), size, dpr, key, [&](QPainter& pp) {
            ++paints;
            pp.fillRect(QRect(QPoint(0, 0), size), ink);
        });
    };
    const struct {
        QSize size;
        qreal dpr;
        const char* key;
        int paintsAfter;
    } steps[] = {
        {{16, 16}, 1.0, "a", 1}, {{16, 16}, 1.0, "a", 1}, {{16, 16}, 1.0, "b", 2},
        {{20, 16}, 1.0, "b", 3}, {{20, 16}, 2.0, "b", 4}, {{20, 16}, 2.0, "b", 4},
        {{0, 16}, 2.0, "b", 4},
    };
    for (const auto& step : steps) {
        draw(step.size, step.dpr, QString::fromLatin1(step.key));
        EXPECT_EQ(paints, step.paintsAfter) << step.size.width() << "x" << step.size.height() << " @" << step.dpr
                                            << " key " << step.key;
    }
    picture.clear();
    ink = Qt::blue;
    draw({20, 16}, 2.0, QStringLiteral("b"));
    EXPECT_EQ(paints, 5);
    p.end();
    EXPECT_EQ(target.pixelColor(4, 4), QColor(Qt::blue));
}

// A widget repainted over scattered squares draws its kept picture piece by
// piece; each piece must land where a whole draw would put it, and neither the
// squares nor the caller's own clip may be painted past.
TEST(KeyedPicture, DrawnUnderScatteredSquaresPaintsOnlyThemAndKeepsTheCallersClip) {
    struct Holder : QWidget {
        KeyedPicture picture;
        QRect callerClip;
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            if (!callerClip.isNull()) p.setClipRect(callerClip);
            picture.draw(p, QPointF(3, 2), QSize(150, 120), 1.0, QStringLiteral("k"), [](QPainter& pp) {
                for (int y = 0; y < 120; ++y) pp.fillRect(0, y, 150, 1, QColor(y * 2, 255 - y * 2, 40));
            });
        }
    };
    QRegion squares;
    for (int i = 0; i < 12; ++i) squares += QRect(7 + i * 13, 5 + (i % 4) * 29, 9 + i % 3, 110 - (i % 4) * 29);
    const QRect clips[] = {QRect(), QRect(20, 0, 60, 70)};
    for (const QRect& clip : clips) {
        Holder holder;
        holder.resize(160, 130);
        holder.callerClip = clip;
        QImage whole(holder.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::black);
        holder.render(&whole);
        QImage pieces(holder.size(), QImage::Format_ARGB32_Premultiplied);
        pieces.fill(Qt::black);
        holder.render(&pieces, squares.boundingRect().topLeft(), squares);  // the region lands at the offset
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb want = squares.contains(QPoint(x, y)) ? whole.pixel(x, y) : qRgb(0, 0, 0);
                ASSERT_EQ(pieces.pixel(x, y), want) << x << "," << y << " caller clip " << clip.width();
            }
    }
}

TEST(GameBanner, CompactBannersUseSmallerTypeAndTighterSpacing) {
    const struct {
        double h, font, size, spacing, padV;
    } cases[] = {{47, 22, 15, 1, 10}, {48, 22, 22, 2, 12}, {64, 22, 22, 2, 14}, {40, 12, 12, 1, 10}};
    for (const auto& c : cases) {
        const auto m = GameBanner::metricsFor(c.h, c.font);
        EXPECT_EQ(m.fontSize, c.size) << c.h;
        EXPECT_EQ(m.letterSpacing, c.spacing) << c.h;
        EXPECT_EQ(m.padV, c.padV) << c.h;
    }
}

TEST(GameProgressBar, InsetsAndClamping) {
    const QPointF inset = GameProgressBar::insetFor(72, 12);
    EXPECT_NEAR(inset.x(), 3.24, 1e-9);
    EXPECT_NEAR(inset.y(), 2.64, 1e-9);
    EXPECT_EQ(GameProgressBar::insetFor(10, 2), QPointF(2, 1.5));
}

TEST(PreserveAnimatedOpacity, FirstValueShowsAtOnceAndAFadeStartsFromWhereItStands) {
    auto* child = new QWidget();
    PreserveAnimatedOpacity fade(child, 0.0, 100);
    EXPECT_DOUBLE_EQ(fade.shownOpacity(), 0.0);
    fade.setOpacity(1.0);
    EXPECT_TRUE(vorn::testing::waitUntil([&] { return fade.shownOpacity() == 1.0; }));
    fade.setOpacity(1.0);  // unchanged: nothing to do
    EXPECT_DOUBLE_EQ(fade.targetOpacity(), 1.0);
    fade.setOpacity(-3);   // clamped
    EXPECT_TRUE(vorn::testing::waitUntil([&] { return fade.shownOpacity() == 0.0; }));
}

namespace {
int maxChannelDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int j = 0; j < x.height(); ++j) {
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}
}  // namespace

// A kept text lands on the pixels drawing it directly would: anywhere within a
// pixel, in every alignment, with a word wider than its box, at twice the
// pixel ratio, and again after its text, style or place changed.
TEST(KeptText, ShowsWhatDrawingTheTextDirectlyShows) {
    TextStyle outlined;
    outlined.size = 14;
    outlined.weight = 600;
    outlined.color = QColor(0xFF, 0x99, 0x99);
    outlined.strokeColor = QColor::fromRgba(0xCC0A0806);
    outlined.strokeWidth = 1;
    outlined.lineHeight = 1.15;
    TextStyle shadowed = outlined;
    shadowed.strokeWidth = 0;
    shadowed.shadowColor = QColor(0, 0, 0, 200);
    shadowed.shadowBlur = 3;
    shadowed.shadowOffset = QPointF(1, 2);
    // Eight translucent stamps blended onto a picture first round a few levels
    // of 255 apart. The CJK font's glyph edges blend differently onto opaque
    // pixels than onto a clear picture, by up to a sixth there. A glyph half a
    // pixel off differs by nearly the whole range.
    constexpr int kRounding = 4, kGamma = 48;
    const struct {
        QRectF box;
        QPointF shift;  // the painter's own translation
        qreal dpr;
        const char* text;
        Qt::Alignment align;
        const TextStyle& style;
        int tolerance;
    } cases[] = {
        {{12, 20, 180, 40}, {}, 1, "The wolf snaps at the party, and the party answers.", Qt::AlignLeft | Qt::AlignTop,
         outlined, kRounding},
        {{12, 20.37, 180, 40}, {}, 1, "The wolf snaps at the party, and the party answers.",
         Qt::AlignLeft | Qt::AlignTop, outlined, kRounding},
        {{12.5, 20.37, 180, 40}, {0.25, 0.5}, 1, "Critical! 🐺 ×36", Qt::AlignLeft | Qt::AlignTop, outlined, kRounding},
        {{30, 7.81, 120, 60}, {}, 1, "Wanderer", Qt::AlignHCenter | Qt::AlignVCenter, outlined, kRounding},
        {{150, 60.5, 60, 20}, {}, 1, "Unbreakablewordthatoverflows", Qt::AlignRight | Qt::AlignBottom, outlined,
         kRounding},
        {{20, 30.6, 150, 30}, {}, 1, "A shadow under the words", Qt::AlignLeft | Qt::AlignTop, shadowed, kRounding},
        {{12, 20.37, 220, 40}, {}, 1, "戦闘開始！仲間それぞれに指示", Qt::AlignLeft | Qt::AlignTop, outlined, kGamma},
        {{12, 20.37, 180, 40}, {}, 2, "The wolf snaps at the party, and the party answers.",
         Qt::AlignLeft | Qt::AlignTop, outlined, kRounding},
    };
    KeptText kept;  // one for every case: each must make its picture again
    for (const auto& c : cases) {
        TextStyle style = c.style;
        style.align = c.align;
        const QString text = QString::fromUtf8(c.text);
        auto paint = [&](auto&& draw) {
            QImage img(QSize(240, 120) * c.dpr, QImage::Format_RGB32);
            img.setDevicePixelRatio(c.dpr);
            img.fill(QColor(0x3A, 0x42, 0x30));
            QPainter p(&img);
            p.translate(c.shift);
            draw(p);
            return img;
        };
        const QImage direct = paint([&](QPainter& p) { drawText(p, c.box, text, style); });
        for (int round = 0; round < 2; ++round) {  // made, then drawn from the picture
            const QImage copy = paint([&](QPainter& p) { kept.draw(p, c.box, text, style); });
            EXPECT_LE(maxChannelDifference(direct, copy), c.tolerance) << c.text << " at " << c.box.y() << " round " << round;
        }
    }
}

// The scaffold leaves its fill out under a panel's opaque part: a pixel there
// that is not opaque would show whatever was on the screen before.
TEST(GamePanel, ThePartCalledOpaqueIsOpaqueInEverySkinAndLook) {
    QColor tint(0x18, 0x14, 0x0E, 70);
    const GamePanel::Look looks[] = {{false, false, false, 1.0, {}},
                                     {true, true, false, 0.52, {}},
                                     {false, true, true, 0.16, tint},
                                     {true, true, true, 0.52, {}}};
    for (GameUiSkin skin : {GameUiSkin::fantasy, GameUiSkin::cave, GameUiSkin::vezaz, GameUiSkin::site}) {
        for (const auto& look : looks) {
            for (QSize size : {QSize(300, 200), QSize(40, 40), QSize(33, 300)}) {
                QImage img(size, QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::transparent);
                {
                    QPainter p(&img);
                    GamePanel::paintPanel(p, QRectF(img.rect()), GameUiTheme::data(skin), look);
                }
                const QRect opaque = GamePanel::opaqueRectFor(img.rect(), GameUiTheme::data(skin), look);
                if (size == QSize(300, 200)) {
                    EXPECT_FALSE(opaque.isEmpty()) << int(skin) << " textured " << look.textured;
                }
                int seeThrough = 0;
                for (int y = opaque.top(); y <= opaque.bottom(); ++y)
                    for (int x = opaque.left(); x <= opaque.right(); ++x) seeThrough += qAlpha(img.pixel(x, y)) < 255;
                EXPECT_EQ(seeThrough, 0) << int(skin) << " textured " << look.textured << " dark " << look.dark << " "
                                         << size.width() << "x" << size.height();
                // A framed panel hides all but the rows (or columns) of its rounded
                // corners, far more than its centre slice (268 x 168 here).
                if (!look.textured && size == QSize(300, 200)) {
                    EXPECT_GE(opaque.width() * opaque.height(), 300 * 180) << int(skin) << " dark " << look.dark;
                }
            }
        }
        // The banner over the screen's top is such a cover too.
        GameSkinScope scope(skin);
        GameBanner banner(QStringLiteral("Turn-based battle"), 58, 17, &scope);
        banner.resize(900, 58);
        QImage img(banner.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        banner.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect opaque = banner.opaqueRect();
        EXPECT_FALSE(opaque.isEmpty()) << int(skin);
        int seeThrough = 0;
        for (int y = opaque.top(); y <= opaque.bottom(); ++y)
            for (int x = opaque.left(); x <= opaque.right(); ++x) seeThrough += qAlpha(img.pixel(x, y)) < 255;
        EXPECT_EQ(seeThrough, 0) << "banner " << int(skin);
    }
}

// Under content that covers it the scaffold does not fill; everywhere else it
// must, or the screen shows what was there before: outside a cover's opaque
// part, under a hidden cover and under one drawn through a fade.
TEST(LandscapeScaffold, FillsAllButWhatOpaqueContentCovers) {
    struct Cover : QWidget, ScaffoldCover {
        using QWidget::QWidget;
        QRect opaqueRect() const override { return rect().adjusted(4, 4, -4, -4); }
    };
    QWidget window;
    window.resize(400, 225);
    auto* scaffold = new LandscapeScaffold(QColor(0x3A, 0x42, 0x30), &window);
    scaffold->setGeometry(window.rect());
    auto* content = new QWidget();
    scaffold->setContent(content);
    auto* holder = new QWidget(content);  // the cover sits deeper than the content's own children
    holder->setGeometry(20, 30, 200, 150);
    auto* cover = new Cover(holder);  // paints nothing: what shows under it is the scaffold's doing
    cover->setGeometry(30, 20, 100, 80);
    window.show();
    vorn::testing::spin();
    const QPoint centre = cover->mapTo(scaffold, cover->rect().center());
    const QPoint edge = cover->mapTo(scaffold, QPoint(1, 1));
    const QRgb unpainted = qRgb(255, 0, 255), fill = qRgb(0x3A, 0x42, 0x30);
    const struct {
        const char* state;
        std::function<void()> apply;
        QRgb atCentre;
    } steps[] = {
        {"covering", [] {}, unpainted},
        {"hidden", [&] { cover->hide(); }, fill},
        {"shown again", [&] { cover->show(); }, unpainted},
        {"fading", [&] { holder->setGraphicsEffect(new QGraphicsOpacityEffect(holder)); }, fill},
    };
    for (const auto& step : steps) {
        step.apply();
        QImage img(scaffold->size(), QImage::Format_RGB32);
        img.fill(unpainted);
        scaffold->render(&img);
        EXPECT_EQ(img.pixel(centre), step.atCentre) << step.state;
        EXPECT_EQ(img.pixel(edge), fill) << step.state;
        EXPECT_EQ(img.pixel(2, 2), fill) << step.state;
    }
}
