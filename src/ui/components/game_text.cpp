#include "ui/components/game_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include <QCache>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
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

// Colour emoji are bitmaps without outlines: they are never stroked. (Asking
// FreeType for the outline of one reloads the glyph in another format and
// leaves that in the engine's glyph cache; every later layout in that font then
// got a blank, narrow glyph, and the emoji vanished from the screen.)
bool isColourFont(const QRawFont& font) { return font.familyName().contains(QLatin1String("Emoji"), Qt::CaseInsensitive); }

// What one laid-out line needs at paint time, made on its first paint.
struct LineDraw {
    QList<QGlyphRun> runs;   // in the line's own coordinates
    std::vector<bool> emoji;  // per run: drawn from the colour emoji font
    QPointF offset;          // from the line's origin to the runs' origin
    double advance = 0;
    std::unique_ptr<QTextLayout> elidedLayout;
    bool ready = false;
};

// A laid-out text and its drawing data. Screens paint the same labels frame
// after frame (buttons, stats, the log), so layouts are kept by everything
// that shapes them and reused; only the inks change between paints.
struct CachedLayout {
    Layouter lay;
    std::vector<LineDraw> draws;
};

QString layoutKey(const QString& text, const TextStyle& st, double width) {
    QString key;
    key.reserve(text.size() + 96);
    key += text;
    key += QChar(0);
    key += QString::fromUtf8(AppLocalizations::of().localeName().data(),
                             static_cast<qsizetype>(AppLocalizations::of().localeName().size()));
    // The numbers go in as their exact bits, four UTF-16 units each: formatting them as
    // decimal text cost more than many a layout it looked up.
    auto put = [&key](double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int shift = 0; shift < 64; shift += 16) key += QChar(static_cast<char16_t>((bits >> shift) & 0xFFFF));
    };
    key += QChar(1);
    for (double v : {st.size, static_cast<double>(st.weight), st.italic ? 1.0 : 0.0, st.letterSpacing, st.lineHeight,
                     static_cast<double>(st.maxLines), st.ellipsis ? 1.0 : 0.0, st.breakWords ? 1.0 : 0.0, width}) {
        put(v);
    }
    if (auto* screen = QGuiApplication::primaryScreen()) put(screen->logicalDotsPerInchY());
    return key;
}

// The cache holds about this many characters of laid-out text.
constexpr int kLayoutCacheChars = 96 * 1024;

// Never destroyed: layouts hold font engines, which must not outlive the
// application's font database at exit.
QCache<QString, CachedLayout>& layoutCache() {
    static auto* cache = new QCache<QString, CachedLayout>(kLayoutCacheChars);
    return *cache;
}

CachedLayout& layoutFor(const QString& text, const TextStyle& style, double width) {
    auto& cache = layoutCache();
    const QString key = layoutKey(text, style, width);
    if (CachedLayout* hit = cache.object(key)) return *hit;
    auto* made = new CachedLayout{Layouter{text, style, fontFor(style), width, {}, {}, 0, false}, {}};
    made->lay.run();
    made->draws.resize(made->lay.lines.size());
    CachedLayout& ref = *made;
    // A text longer than the whole cache is still drawn; it just is not kept.
    static CachedLayout* oversized = nullptr;
    const int cost = std::max(16, static_cast<int>(text.size()));
    if (cost > kLayoutCacheChars) {
        delete oversized;
        oversized = made;
        return ref;
    }
    cache.insert(key, made, cost);
    return ref;
}

LineDraw& prepareLine(CachedLayout& c, std::size_t index) {
    LineDraw& d = c.draws[index];
    if (d.ready) return d;
    d.ready = true;
    const Layouter& lay = c.lay;
    const Layouter::Line& l = lay.lines[index];
    const double lh = lay.style.lineHeight * lay.style.size;
    if (!l.elided.isEmpty()) {
        d.elidedLayout = std::make_unique<QTextLayout>(l.elided, lay.font);
        QTextLayout& one = *d.elidedLayout;
        applyFormats(one, l.elided, lay.font);
        one.beginLayout();
        QTextLine line = one.createLine();
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
        one.endLayout();
        d.runs = one.glyphRuns();
        d.offset = QPointF(0, l.y + (lh - line.height()) / 2);
        d.advance = QFontMetricsF(lay.font).horizontalAdvance(l.elided);
    } else {
        d.runs = l.line.glyphRuns();
        // Lines are placed in a box of lineHeight: the glyph line is centred in it.
        d.offset = QPointF(0, (lh - l.line.height()) / 2);
        d.advance = l.line.naturalTextWidth();
    }
    for (const QGlyphRun& run : d.runs) d.emoji.push_back(isColourFont(run.rawFont()));
    return d;
}

// The outline: the glyphs stamped in the stroke ink around a circle of the
// stroke's radius, under the fill. Stroking the glyph outlines as a path and
// filling that costs milliseconds per paragraph; stamps are cached glyph blits.
// Each stamp is fainter than the ink, so where about three overlap (most of the
// ring) the outline has the ink's own opacity. Emoji get no outline.
void drawOutline(QPainter& p, const LineDraw& d, QPointF at, const QColor& ink, double width) {
    constexpr int kStamps = 8;
    constexpr double kOverlap = 3;
    QColor stamp = ink;
    stamp.setAlphaF(static_cast<float>(1.0 - std::pow(1.0 - ink.alphaF(), 1.0 / kOverlap)));
    p.setPen(stamp);
    for (int k = 0; k < kStamps; ++k) {
        const double a = k * (2 * std::numbers::pi / kStamps);
        const QPointF o = at + QPointF(std::cos(a) * width, std::sin(a) * width);
        for (qsizetype i = 0; i < d.runs.size(); ++i) {
            if (!d.emoji[static_cast<std::size_t>(i)]) p.drawGlyphRun(o, d.runs[i]);
        }
    }
}

void drawRuns(QPainter& p, const LineDraw& d, QPointF at, const QColor& color) {
    p.setPen(color);
    for (const QGlyphRun& run : d.runs) p.drawGlyphRun(at, run);
}

}  // namespace

TextLayoutResult measureText(const QString& text, const TextStyle& style, double width) {
    const Layouter& lay = layoutFor(text, style, width).lay;
    return {QSizeF(lay.usedWidth, lay.height()), static_cast<int>(lay.lines.size()), lay.overflowed};
}

void drawText(QPainter& p, const QRectF& box, const QString& text, const TextStyle& style, bool scaleDown) {
    if (text.isEmpty() || box.width() <= 0) return;
    // Scaled down, lay out unwrapped first: a single line scaled down reads better than a wrap.
    const double width = scaleDown && (style.maxLines == 1 || style.maxLines == 0) ? 0 : box.width();
    CachedLayout& cached = layoutFor(text, style, width);
    const Layouter& lay = cached.lay;
    const double h = lay.height();
    double scale = 1.0;
    if (scaleDown) {
        const double w = std::max(1.0, lay.usedWidth);
        scale = std::min({1.0, box.width() / w, h > 0 ? box.height() / h : 1.0});
    }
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
    for (std::size_t i = 0; i < lay.lines.size(); ++i) {
        const auto& l = lay.lines[i];
        LineDraw& d = prepareLine(cached, i);
        const double lw = d.advance;
        const double lineX = l.elided.isEmpty() ? l.line.x() : 0;
        double x = 0;
        if (style.align & Qt::AlignHCenter) x = (innerW - lw) / 2 - lineX;
        else if (style.align & Qt::AlignRight) x = innerW - lw - lineX;
        const QPointF at = QPointF(x, 0) + d.offset;
        if (style.strokeWidth > 0) {
            drawOutline(p, d, at, style.strokeColor, style.strokeWidth);
            drawRuns(p, d, at, style.color);
        } else {
            if (style.shadowColor) drawRuns(p, d, at + style.shadowOffset, *style.shadowColor);
            drawRuns(p, d, at, style.color);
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
