// Outlined text with colour emoji, as the story log, the status bar and the
// combat fallbacks draw it: the emoji must be there on every paint, not only
// on the first.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "qt_app.h"
#include "ui/components/game_text.h"

using namespace vorn;

namespace {

// Pixels of clearly coloured ink: the text is white on a black outline, so
// only the emoji have any.
int colourPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() < 128) continue;
            const int hi = std::max({c.red(), c.green(), c.blue()}), lo = std::min({c.red(), c.green(), c.blue()});
            if (hi - lo > 60) ++n;
        }
    }
    return n;
}

QImage paint(const QString& text, const TextStyle& style) {
    QImage img(520, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    drawText(p, QRectF(0, 0, img.width(), img.height()), text, style);
    return img;
}

}  // namespace

TEST(GameTextTest, OutlinedEmojiShowOnEveryPaintNotOnlyTheFirst) {
    TextStyle style;
    style.size = 13;
    style.weight = 500;
    style.lineHeight = 1.5;
    style.strokeWidth = 0.9;
    style.strokeColor = QColor(0, 0, 0, 184);
    // Texts differ, so each paint lays out anew, as a new log line or a changed stat does.
    const QString texts[] = {QStringLiteral("[🏰 Keep Gate] A goblin 👺 blocks the way."),
                             QStringLiteral("[🏰 Keep Gate] A goblin 👺 blocks the road."),
                             QStringLiteral("[🏰 Keep Gate] A goblin 👺 blocks the path.")};
    const double width = measureText(QStringLiteral("🏰👺🏰"), style, 0).size.width();
    const int first = colourPixels(paint(texts[0], style));
    ASSERT_GT(first, 50);
    for (const QString& t : texts) {
        for (int round = 0; round < 2; ++round) {
            EXPECT_NEAR(colourPixels(paint(t, style)), first, first / 10) << t.toStdString() << " paint " << round;
        }
    }
    // The emoji keep their advance too: laid out after the paints, they take as much room.
    EXPECT_NEAR(measureText(QStringLiteral("👺🏰👺"), style, 0).size.width(), width, 1);
}
