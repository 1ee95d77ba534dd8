#include "ui/components/game_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include "l10n/app_localizations.h"

namespace vorn {

namespace {

QStringList familiesForLanguage() {
    const std::string_view lang = AppLocalizations::of().localeName();
    QString cjk = QStringLiteral("Noto Sans CJK SC");
    if (lang == "ja") cjk = QStringLiteral("Noto Sans CJK JP");
    else if (lang == "ko") cjk = QStringLiteral("Noto Sans CJK KR");
    else if (lang == "zh_Hant") cjk = QStringLiteral("Noto Sans CJK TC");
    return {QStringLiteral("DejaVu Sans"), cjk, QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Noto Color Emoji")};
}

QFont::Weight qtWeight(int w) {
    return static_cast<QFont::Weight>(std::clamp(w, 100, 900));
}

bool isEmojiCodePoint(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
           (c >= 0x2300 && c <= 0x23FF) || c == 0x2122 || c == 0x2139 || (c >= 0x2194 && c <= 0x21AA) ||
           c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299 || c == 0x00A9 || c == 0x00AE;
}

struct Segment {
    int start;
    int length;
};

// Emoji graphemes, as ranges of UTF-16 positions.
std::vector<Segment> emojiRuns(const QString& text) {
    std::vector<Segment> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (start < text.size()) {
        int end = finder.toNextBoundary();
        if (end < 0) end = text.size();
        if (isEmojiGrapheme(text.mid(start, end - start))) {
            if (!out.empty() && out.back().start + out.back().length == start) out.back().length += end - start;
            else out.push_back({start, end - start});
        }
        start = end;
    }
    return out;
}

struct Laid {
    std::vector<QTextLayout*> layouts;  // one per paragraph
    std::vector<QTextLine> lines;
    double width = 0;
    double height = 0;
    bool overflowed = false;
};

void applyFormats(QTextLayout& layout, const QString& text, const QFont& font) {
    const auto runs = emojiRuns(text);
    if (runs.empty()) return;
    QFont emoji = font;
    emoji.setFamilies({QStringLiteral("Noto Color Emoji")});
    QList<QTextLayout::FormatRange> formats;
    for (const auto& r : runs) {
        QTextLayout::FormatRange fr;
        fr.start = r.start;
        fr.length = r.length;
        fr.format.setFont(emoji);
        formats.push_back(fr);
    }
    layout.setFormats(formats);
}

}  // namespace

bool isEmojiGrapheme(const QString& g) {
    if (g.isEmpty()) return false;
    if (g.contains(QChar(0xFE0F)) || g.contains(QChar(0x20E3))) return true;
    const char32_t first = g.at(0).isHighSurrogate() && g.size() > 1 ? QChar::surrogateToUcs4(g.at(0), g.at(1))
                                                                    : g.at(0).unicode();
    return isEmojiCodePoint(first);
}

QFont gameFont(double pixelSize, int weight, bool italic) {
    QFont f;
    f.setFamilies(familiesForLanguage());
    // Point sizes keep fractions; convert from logical pixels at the screen's DPI.
    double dpi = 96.0;
    if (auto* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchY();
    f.setPointSizeF(std::max(1.0, pixelSize) * 72.0 / dpi);
    f.setWeight(qtWeight(weight));
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {

// Lays out every paragraph, cutting at maxLines; the last kept line is marked
// for an ellipsis when text remains.
struct Layouter {
    QString text;
    TextStyle style;
    QFont font;
    double width;
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    struct Line {
        QTextLayout* layout;
        QTextLine line;
        QString elided;  // non-empty: draw this text instead of the line
        double y;
    };
    std::vector<Line> lines;
    double usedWidth = 0;
    bool overflowed = false;

    void run() {
        const double lh = style.lineHeight * style.size;
        const QStringList paras = text.split('\n');
        double y = 0;
        const bool limited = style.maxLines > 0;
        for (int pi = 0; pi < paras.size(); ++pi) {
            auto layout = std::make_unique<QTextLayout>(paras[pi], font);
            QTextOption opt;
            opt.setWrapMode(width <= 0 ? QTextOption::NoWrap
                             : style.breakWords ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                : QTextOption::WordWrap);
            layout->setTextOption(opt);
            applyFormats(*layout, paras[pi], font);
            layout->beginLayout();
            for (;;) {
                QTextLine line = layout->createLine();
                if (!line.isValid()) break;
                if (width > 0) line.setLineWidth(width);
                if (limited && static_cast<int>(lines.size()) == style.maxLines) {
                    overflowed = true;
                    break;
                }
                line.setPosition(QPointF(0, y));
                lines.push_back({layout.get(), line, {}, y});
                y += lh;
            }
            layout->endLayout();
            paragraphs.push_back(std::move(layout));
            if (limited && static_cast<int>(lines.size()) >= style.maxLines && (overflowed || pi + 1 < paras.size())) {
                if (pi + 1 < paras.size()) overflowed = true;
                break;
            }
        }
        if (overflowed && style.ellipsis && !lines.empty()) {
            auto& last = lines.back();
            const int from = last.line.textStart();
            QString rest = last.layout->text().mid(from);
            // Everything after the cut, paragraphs joined, elided to the width.
            const QFontMetricsF fm(font);
            QString elided = fm.elidedText(rest + QChar(0x2026), Qt::ElideRight, width > 0 ? width : 1e9);
            if (elided == rest + QChar(0x2026) && width > 0) elided = fm.elidedText(rest, Qt::ElideRight, width);
            last.elided = elided.isEmpty() ? QString(QChar(0x2026)) : elided;
        }
        for (const auto& l : lines) {
            double w = l.elided.isEmpty() ? l.line.naturalTextWidth() : QFontMetricsF(font).horizontalAdvance(l.elided);
            usedWidth = std::max(usedWidth, w);
        }
        if (width > 0 && usedWidth > width + 0.5) overflowed = true;
    }

    double height() const { return lines.empty() ? 0 : lines.size() * style.lineHeight * style.size; }
};

QFont fontFor(const TextStyle& style) {
    QFont f = gameFont(style.size, style.weight, style.italic);
    if (style.letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return f;
}

void drawLine(QPainter& p, const Layouter::Line& l, QPointF origin, const QFont& font, const TextStyle& style,
              const QColor& color, bool stroke) {
    // Lines placed in a box of lineHeight: centre the glyph line in it.
    const double lh = style.lineHeight * style.size;
    if (!l.elided.isEmpty()) {
        QTextLayout one(l.elided, font);
        applyFormats(one, l.elided, font);
        one.beginLayout();
        QTextLine line = one.createLine();
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
        one.endLayout();
        const double dy = (lh - line.height()) / 2;
        for (const QGlyphRun& run : one.glyphRuns()) {
            if (stroke) {
                QPainterPath path;
                const auto idx = run.glyphIndexes();
                const auto pos = run.positions();
                for (int i = 0; i < idx.size(); ++i) {
                    path.addPath(run.rawFont().pathForGlyph(idx[i]).translated(pos[i]));
                }
                QPainterPathStroker stroker;
                stroker.setWidth(style.strokeWidth * 2);
                stroker.setJoinStyle(Qt::RoundJoin);
                p.fillPath(stroker.createStroke(path).translated(origin + QPointF(0, dy)), color);
            } else {
                p.setPen(color);
                p.drawGlyphRun(origin + QPointF(0, dy), run);
            }
        }
        return;
    }
    const double dy = (lh - l.line.height()) / 2;
    const QPointF at = origin + QPointF(0, dy - l.line.y() + l.y);
    for (const QGlyphRun& run : l.line.glyphRuns()) {
        if (stroke) {
            QPainterPath path;
            const auto idx = run.glyphIndexes();
            const auto pos = run.positions();
            for (int i = 0; i < idx.size(); ++i) path.addPath(run.rawFont().pathForGlyph(idx[i]).translated(pos[i]));
            QPainterPathStroker stroker;
            stroker.setWidth(style.strokeWidth * 2);
            stroker.setJoinStyle(Qt::RoundJoin);
            p.fillPath(stroker.createStroke(path).translated(at), color);
        } else {
            p.setPen(color);
            p.drawGlyphRun(at, run);
        }
    }
}

}  // namespace

TextLayoutResult measureText(const QString& text, const TextStyle& style, double width) {
    Layouter lay{text, style, fontFor(style), width, {}, {}, 0, false};
    lay.run();
    return {QSizeF(lay.usedWidth, lay.height()), static_cast<int>(lay.lines.size()), lay.overflowed};
}

void drawText(QPainter& p, const QRectF& box, const QString& text, const TextStyle& style, bool scaleDown) {
    if (text.isEmpty() || box.width() <= 0) return;
    Layouter lay{text, style, fontFor(style), box.width(), {}, {}, 0, false};
    if (scaleDown) {
        // Lay out unwrapped first: a single line scaled down reads better than a wrap.
        lay.width = (style.maxLines == 1 || style.maxLines == 0) ? 0 : box.width();
    }
    lay.run();
    const double h = lay.height();
    double scale = 1.0;
    if (scaleDown) {
        const double w = std::max(1.0, lay.usedWidth);
        scale = std::min({1.0, box.width() / w, h > 0 ? box.height() / h : 1.0});
    }
    const double blockW = (scaleDown ? lay.usedWidth : box.width()) * scale;
    const double blockH = h * scale;
    double top = box.top();
    if (style.align & Qt::AlignVCenter) top = box.top() + (box.height() - blockH) / 2;
    else if (style.align & Qt::AlignBottom) top = box.bottom() - blockH;

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(box.left(), top);
    p.scale(scale, scale);
    const double innerW = scaleDown ? std::max(lay.usedWidth, box.width() / scale) : box.width();
    (void)blockW;
    for (const auto& l : lay.lines) {
        const double lw = l.elided.isEmpty() ? l.line.naturalTextWidth()
                                             : QFontMetricsF(lay.font).horizontalAdvance(l.elided);
        double x = 0;
        if (style.align & Qt::AlignHCenter) x = (innerW - lw) / 2 - (l.elided.isEmpty() ? l.line.x() : 0);
        else if (style.align & Qt::AlignRight) x = innerW - lw - (l.elided.isEmpty() ? l.line.x() : 0);
        const QPointF origin(x, l.elided.isEmpty() ? 0 : l.y);
        if (style.strokeWidth > 0) {
            drawLine(p, l, origin, lay.font, style, style.strokeColor, true);
            drawLine(p, l, origin, lay.font, style, style.color, false);
        } else {
            if (style.shadowColor) {
                drawLine(p, l, origin + style.shadowOffset, lay.font, style, *style.shadowColor, false);
            }
            drawLine(p, l, origin, lay.font, style, style.color, false);
        }
    }
    p.restore();
}

void drawEmojiIcon(QPainter& p, const QRectF& box, const QString& emoji, double size) {
    if (emoji.isEmpty() || size <= 0) return;
    static QHash<QString, QImage> cache;
    const int px = std::max(4, static_cast<int>(std::lround(size * 2)));  // rendered at 2x, drawn down
    const QString key = emoji + QChar(0) + QString::number(px);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QImage canvas(px * 2, px * 2, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter cp(&canvas);
            QFont f;
            f.setFamilies({QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans")});
            f.setPixelSize(px);
            cp.setFont(f);
            cp.setPen(Qt::black);
            cp.drawText(QRect(0, 0, px * 2, px * 2), Qt::AlignCenter, emoji);
        }
        int x0 = canvas.width(), y0 = canvas.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < canvas.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            for (int x = 0; x < canvas.width(); ++x) {
                if (qAlpha(line[x]) > 8) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
            }
        }
        QImage trimmed = x1 < 0 ? QImage() : canvas.copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        if (cache.size() > 512) cache.clear();
        it = cache.insert(key, trimmed);
    }
    const QImage& img = it.value();
    if (img.isNull()) return;
    const QSizeF fit = QSizeF(img.size()).scaled(QSizeF(size, size), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - fit.width() / 2, box.center().y() - fit.height() / 2, fit.width(), fit.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, img);
    p.restore();
}

QString truncateGraphemes(const QString& text, int maxGraphemes) {
    if (maxGraphemes <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    int pos = 0;
    while (pos < text.size() && count < maxGraphemes) {
        const int next = finder.toNextBoundary();
        if (next < 0) break;
        pos = next;
        ++count;
    }
    return text.left(pos);
}

}  // namespace vorn
