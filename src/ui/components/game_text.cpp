#include "ui/components/game_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <utility>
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
#include "ui/components/text_breaks.h"

namespace vorn {

using namespace text_breaks;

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

std::function<void(const TextFitEvent&)>& fitObserver() {
    static std::function<void(const TextFitEvent&)> observer;
    return observer;
}

void report(const QString& text, TextFitProblem problem, const TextStyle& style) {
    if (auto& observer = fitObserver()) observer({text, problem, style.name});
}

// A paragraph on one unwrapped line, to read the width of any stretch of it.
class ParagraphMeasure {
public:
    ParagraphMeasure(const QString& para, const QFont& font) : _text(para), _layout(para, font) {
        QTextOption opt;
        opt.setWrapMode(QTextOption::NoWrap);
        _layout.setTextOption(opt);
        applyFormats(_layout, para, font);
        _layout.beginLayout();
        _line = _layout.createLine();
        if (_line.isValid()) _line.setLineWidth(1e6);
        _layout.endLayout();
    }
    double natural() const { return _line.isValid() ? _line.naturalTextWidth() : 0; }
    // The width of [from, to), trailing spaces left out.
    double width(int from, int to) const {
        while (to > from && _text.at(to - 1).isSpace()) --to;
        if (!_line.isValid() || to <= from) return 0;
        return std::abs(_line.cursorToX(to) - _line.cursorToX(from));
    }

private:
    const QString& _text;
    QTextLayout _layout;
    QTextLine _line;
};

constexpr double kFitSlack = 0.5;
// A balanced paragraph whose last line is shorter than this share of its longest
// has a stranded end.
constexpr double kShortLastLine = 0.5;

struct ParagraphBreaks {
    std::vector<std::pair<int, int>> lines;  // [start, end) of each line
    bool wordTooWide = false;
    // A lone word, or a short kana fragment, is left on the last line with no room
    // to keep it company.
    bool orphan = false;
};

ParagraphBreaks breakAt(const QString& para, const QFont& font, double width, const WordRules& rules, bool balance);

ParagraphBreaks breakParagraph(const QString& para, const QFont& font, double width, const WordRules& rules,
                               bool balance) {
    if (!breaksAtSpacesFirst(para, rules)) return breakAt(para, font, width, rules, balance);
    ParagraphBreaks bySpaces = breakAt(para, font, width, rules, balance);
    if (!bySpaces.wordTooWide) return bySpaces;
    // A part too wide for the line breaks where its language lets it, rather
    // than overflow; it still counts as too wide, so a label looks for a size
    // or a width that keeps every part whole first.
    WordRules inner = rules;
    inner.spacesFirst = false;
    ParagraphBreaks out = breakAt(para, font, width, inner, balance);
    out.wordTooWide = true;
    return out;
}

ParagraphBreaks breakAt(const QString& para, const QFont& font, double width, const WordRules& rules, bool balance) {
    ParagraphBreaks out;
    const int n = static_cast<int>(para.size());
    if (width <= 0 || n == 0) {
        out.lines.push_back({0, n});
        return out;
    }
    const ParagraphMeasure measure(para, font);
    // Read off the whole paragraph, a stretch can come out a pixel or so
    // narrower than the same text laid on its own line; close calls are laid
    // out alone, as the line will be.
    const auto fits = [&](int from, int to) {
        const double w = measure.width(from, to);
        if (w <= width - 3) return true;
        if (w > width + 3) return false;
        QString line = para.mid(from, to - from);
        while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
        return ParagraphMeasure(line, font).natural() <= width + kFitSlack;
    };
    if (fits(0, n)) {
        out.lines.push_back({0, n});
        return out;
    }
    const std::vector<int> starts = lineStarts(para, rules);
    const auto startsWithin = [&](int from, int to) {
        return std::count_if(starts.begin(), starts.end(), [&](int s) { return s > from && s < to; });
    };
    int from = 0;
    auto next = starts.begin();
    while (from < n) {
        if (fits(from, n)) {
            out.lines.push_back({from, n});
            break;
        }
        while (next != starts.end() && *next <= from) ++next;
        int to = -1;
        for (auto it = next; it != starts.end() && fits(from, *it); ++it) to = *it;
        if (to < 0) {
            // The first word alone is wider than the line: it overflows whole.
            to = next != starts.end() ? *next : n;
            out.wordTooWide = true;
        }
        out.lines.push_back({from, to});
        from = to;
    }
    if (balance && out.lines.size() >= 2 && !out.wordTooWide) {
        auto even = balancedLines(para, starts, out.lines.size(), width, fits,
                                  [&](int from, int to) { return measure.width(from, to); });
        if (!even.empty()) {
            out.lines = std::move(even);
            return out;
        }
    }
    // A lone word or character on the last line takes the last word of the line
    // above with it, where both fit ("初级|药水", never "初级药|水").
    if (out.lines.size() >= 2) {
        auto& last = out.lines.back();
        auto& prev = out.lines[out.lines.size() - 2];
        if (startsWithin(last.first, last.second) == 0 && startsWithin(prev.first, prev.second) > 0) {
            int cut = -1;
            for (int s : starts)
                if (s > prev.first && s < prev.second) cut = s;
            if (fits(cut, last.second)) {
                prev.second = cut;
                last.first = cut;
            } else {
                out.orphan = true;
            }
        }
    }
    // A short kana fragment on the last line goes back with the phrase it ends,
    // where that fits ("…終わらせられるのは、|あなただけだ。"); failing that, with
    // enough of the line above that it is no fragment.
    if (out.lines.size() >= 2) {
        auto& last = out.lines.back();
        auto& prev = out.lines[out.lines.size() - 2];
        const int cut = last.first;
        if (cut > 0 && isHiraganaRun(para.at(cut - 1)) && isHiraganaRun(para.at(cut)) &&
            lettersIn(para, cut, last.second) <= kShortKanaTail) {
            const int phrase = kanaPhraseStart(para, cut, prev.first);
            int best = -1;
            for (int s : starts) {
                if (s > prev.first && s <= phrase && fits(s, last.second)) best = s;  // the latest at the phrase
            }
            if (best < 0) {
                for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
                    const int s = *it;
                    if (s <= prev.first || s >= cut) continue;
                    if (!fits(s, last.second)) break;
                    if (lettersIn(para, s, last.second) > kShortKanaTail) {
                        best = s;
                        break;
                    }
                }
            }
            if (best >= 0) {
                prev.second = best;
                last.first = best;
            } else {
                out.orphan = true;
            }
        }
    }
    return out;
}

// Lays out every paragraph, cutting at maxLines; the last kept line is then
// elided when text remains and the style allows an ellipsis.
struct Layouter {
    Layouter(QString t, TextStyle st, QFont f, double w)
        : text(std::move(t)), style(std::move(st)), font(std::move(f)), width(w) {}
    QString text;
    TextStyle style;
    QFont font;
    double width;
    struct Line {
        std::unique_ptr<QTextLayout> layout;
        QTextLine line;
        double y;
    };
    std::vector<Line> lines;
    double usedWidth = 0;
    bool overflowed = false;
    bool elided = false;
    bool wordTooWide = false;
    bool orphan = false;
    bool brokeWord = false;  // a line ends inside a word (the breaking above never does this)
    bool shortLastLine = false;  // a balanced paragraph ends in a line under half its longest

    WordRules wordRules() const {
        if (!style.name) return {};
        const std::string_view locale = AppLocalizations::of().localeName();
        const bool japanese = locale == "ja";
        return {japanese, japanese || locale.starts_with("zh")};
    }

    void addLine(const QString& lineText, double y) {
        auto layout = std::make_unique<QTextLayout>(lineText, font);
        QTextOption opt;
        opt.setWrapMode(QTextOption::NoWrap);
        layout->setTextOption(opt);
        applyFormats(*layout, lineText, font);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(1e6);
            line.setPosition(QPointF(0, 0));
        }
        layout->endLayout();
        lines.push_back({std::move(layout), line, y});
    }

    void run() {
        const double lh = style.lineHeight * style.size;
        const QStringList paras = text.split('\n');
        const bool limited = style.maxLines > 0 && !style.name;
        QString rest;  // the text cut off by maxLines, from the start of the last kept line
        for (int pi = 0; pi < paras.size() && !overflowed; ++pi) {
            const QString& para = paras[pi];
            const ParagraphBreaks breaks = breakParagraph(para, font, width, wordRules(), style.balance);
            wordTooWide |= breaks.wordTooWide;
            orphan |= breaks.orphan;
            WordEdges words(para, wordRules());
            const std::size_t first = lines.size();
            for (const auto& [from, to] : breaks.lines) {
                if (limited && static_cast<int>(lines.size()) == style.maxLines) {
                    overflowed = true;
                    break;
                }
                brokeWord |= !words.at(from);
                rest = para.mid(from);
                QString lineText = para.mid(from, to - from);
                while (!lineText.isEmpty() && lineText.back().isSpace()) lineText.chop(1);
                addLine(lineText, static_cast<double>(lines.size()) * lh);
            }
            if (style.balance && lines.size() >= first + 2) {
                const auto widthOf = [](const Line& l) { return l.line.isValid() ? l.line.naturalTextWidth() : 0.0; };
                double longest = 0;
                for (std::size_t i = first; i < lines.size(); ++i) longest = std::max(longest, widthOf(lines[i]));
                shortLastLine |= widthOf(lines.back()) < kShortLastLine * longest;
            }
            if (limited && static_cast<int>(lines.size()) >= style.maxLines && pi + 1 < paras.size()) overflowed = true;
        }
        if (overflowed && style.ellipsis && !lines.empty()) {
            // Everything after the cut, elided to the width.
            const QFontMetricsF fm(font);
            const QString dots(QChar(0x2026));
            QString cut = fm.elidedText(rest + dots, Qt::ElideRight, width > 0 ? width : 1e9);
            if (cut == rest + dots && width > 0) cut = fm.elidedText(rest, Qt::ElideRight, width);
            if (cut.isEmpty()) cut = dots;
            const double y = lines.back().y;
            lines.pop_back();
            addLine(cut, y);
            elided = true;
        }
        for (const auto& l : lines) usedWidth = std::max(usedWidth, l.line.isValid() ? l.line.naturalTextWidth() : 0.0);
        if (width > 0 && usedWidth > width + kFitSlack) overflowed = true;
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
    double baseline = 0;     // from the runs' origin
    bool ready = false;
    // The blurred shadow, made once and kept while its colour, blur and pixel
    // density stay the same.
    QImage shadow;
    QPointF shadowOrigin;
    QRgb shadowInk = 0;
    double shadowBlur = -1;
    double shadowDensity = 0;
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
                     static_cast<double>(st.maxLines), st.ellipsis ? 1.0 : 0.0, st.name ? 1.0 : 0.0,
                     st.balance ? 1.0 : 0.0, width}) {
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
    auto* made = new CachedLayout{Layouter(text, style, fontFor(style), width), {}};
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

}  // namespace

void dropTextLayouts() { layoutCache().clear(); }
int keptTextLayouts() { return static_cast<int>(layoutCache().count()); }

namespace {

LineDraw& prepareLine(CachedLayout& c, std::size_t index) {
    LineDraw& d = c.draws[index];
    if (d.ready) return d;
    d.ready = true;
    const Layouter& lay = c.lay;
    const Layouter::Line& l = lay.lines[index];
    if (!l.line.isValid()) return d;
    const double lh = lay.style.lineHeight * lay.style.size;
    d.runs = l.line.glyphRuns();
    // Lines are placed in a box of lineHeight: the glyph line is centred in it.
    d.offset = QPointF(0, l.y + (lh - l.line.height()) / 2);
    d.advance = l.line.naturalTextWidth();
    d.baseline = l.line.ascent();
    for (const QGlyphRun& run : d.runs) d.emoji.push_back(isColourFont(run.rawFont()));
    return d;
}

// Three box blurs in a row come close to a gaussian; premultiplied pixels
// blur channel by channel.
void boxBlur(QImage& img, int radius) {
    if (radius <= 0 || img.isNull()) return;
    const int w = img.width(), h = img.height();
    std::vector<QRgb> buf(static_cast<std::size_t>(std::max(w, h)));
    const auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < length; ++k) buf[static_cast<std::size_t>(k)] = *at(i, k);
            int sum[4] = {0, 0, 0, 0};
            const auto add = [&](int k, int sign) {
                if (k < 0 || k >= length) return;
                const QRgb c = buf[static_cast<std::size_t>(k)];
                sum[0] += sign * qAlpha(c);
                sum[1] += sign * qRed(c);
                sum[2] += sign * qGreen(c);
                sum[3] += sign * qBlue(c);
            };
            for (int k = -radius; k < radius; ++k) add(k, 1);
            const int span = 2 * radius + 1;
            for (int k = 0; k < length; ++k) {
                add(k + radius, 1);
                *at(i, k) = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
                add(k - radius, -1);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(h, w, [&](int y, int x) { return reinterpret_cast<QRgb*>(img.scanLine(y)) + x; });
        pass(w, h, [&](int x, int y) { return reinterpret_cast<QRgb*>(img.scanLine(y)) + x; });
    }
}

const QImage& shadowPicture(LineDraw& d, const QColor& ink, double blur, double density) {
    if (d.shadowInk == ink.rgba() && d.shadowBlur == blur && d.shadowDensity == density) return d.shadow;
    d.shadowInk = ink.rgba();
    d.shadowBlur = blur;
    d.shadowDensity = density;
    QRectF bounds;
    for (const QGlyphRun& run : d.runs) bounds |= run.boundingRect();
    const double margin = std::ceil(blur * 2) + 1;
    bounds.adjust(-margin, -margin, margin, margin);
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(bounds.width() * density))),
                       std::max(1, static_cast<int>(std::ceil(bounds.height() * density))));
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing, true);
        ip.setRenderHint(QPainter::TextAntialiasing, true);
        ip.scale(density, density);
        ip.translate(-bounds.topLeft());
        ip.setPen(ink);
        for (const QGlyphRun& run : d.runs) ip.drawGlyphRun(QPointF(0, 0), run);
        // Emoji draw in their own colours: the shadow is their silhouette.
        ip.resetTransform();
        ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
        ip.fillRect(img.rect(), ink);
    }
    // The blur radius as the standard deviation a drop shadow usually means by it.
    const double sigma = blur * 0.57735 + 0.5;
    boxBlur(img, std::max(1, static_cast<int>(std::lround(sigma * density))));
    img.setDevicePixelRatio(density);
    d.shadow = std::move(img);
    d.shadowOrigin = bounds.topLeft();
    return d.shadow;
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

void drawDecoration(QPainter& p, const LineDraw& d, QPointF at, const QFont& font, const TextStyle& style) {
    if (style.decoration == TextStyle::NoDecoration || d.advance <= 0) return;
    const QFontMetricsF fm(font);
    const double thickness = std::max(1.0, fm.lineWidth());
    const double baseline = at.y() + d.baseline;
    const QColor ink = style.decorationColor.value_or(style.color);
    const auto rule = [&](double y) { p.fillRect(QRectF(at.x(), y - thickness / 2, d.advance, thickness), ink); };
    if (style.decoration & TextStyle::Underline) rule(baseline + fm.underlinePos());
    if (style.decoration & TextStyle::Overline) rule(baseline - fm.ascent());
    if (style.decoration & TextStyle::LineThrough) rule(baseline - fm.strikeOutPos());
}

// The share of its size a text is drawn at, at least (see TextStyle::minScale).
double floorScale(const TextStyle& style) {
    const double nominal = style.nominalSize > 0 ? style.nominalSize : style.size;
    return style.size > 0 ? std::max(0.0, style.minScale) * nominal / style.size : 1.0;
}

}  // namespace

const char* textFitProblemName(TextFitProblem problem) {
    switch (problem) {
        case TextFitProblem::BrokenWord: return "broken-word";
        case TextFitProblem::BelowFloor: return "below-floor";
        case TextFitProblem::Ellipsis: return "ellipsis";
        case TextFitProblem::Clipped: return "clipped";
        case TextFitProblem::Orphan: return "orphan";
        case TextFitProblem::ShortLastLine: return "short-last-line";
    }
    return "";
}

void setTextFitObserver(std::function<void(const TextFitEvent&)> observer) { fitObserver() = std::move(observer); }

TextLayoutResult measureText(const QString& text, const TextStyle& style, double width) {
    const Layouter& lay = layoutFor(text, style, width).lay;
    return {QSizeF(lay.usedWidth, lay.height()), static_cast<int>(lay.lines.size()), lay.overflowed, lay.elided,
            lay.wordTooWide};
}

QStringList wrapText(const QString& text, const TextStyle& style, double width) {
    QStringList out;
    for (const auto& l : layoutFor(text, style, width).lay.lines) out.push_back(l.layout->text());
    return out;
}

void drawText(QPainter& p, const QRectF& box, const QString& text, const TextStyle& style, bool scaleDown) {
    if (text.isEmpty() || box.width() <= 0) return;
    const double minScale = std::min(1.0, floorScale(style));
    double width = box.width();
    double scale = 1.0;
    if (scaleDown) {
        const auto scaleFor = [&](double w) {
            const Layouter& l = layoutFor(text, style, w).lay;
            const double h = l.height();
            return std::min({1.0, box.width() / std::max(1.0, l.usedWidth), h > 0 ? box.height() / h : 1.0});
        };
        // A single line scaled down reads better than a wrap, down to the floor;
        // below it the text wraps where the box has the height, and never goes
        // under the floor.
        width = 0;
        scale = scaleFor(0);
        if (scale < minScale - 1e-9 && style.maxLines != 1) {
            bool found = false;
            for (double s = 1.0; s >= minScale - 1e-9 && !found; s -= 0.05) {
                const double trial = std::max(s, minScale);
                const Layouter& l = layoutFor(text, style, box.width() / trial).lay;
                if (!l.overflowed && l.height() * trial <= box.height() + kFitSlack) {
                    width = box.width() / trial;
                    scale = trial;
                    found = true;
                }
            }
            if (!found) width = box.width() / minScale;
        }
        scale = std::max(scale, minScale);
    }
    CachedLayout& cached = layoutFor(text, style, width);
    const Layouter& lay = cached.lay;
    const double h = lay.height();
    const double blockH = h * scale;

    if (fitObserver()) {
        if (style.size * scale < (style.nominalSize > 0 ? style.nominalSize : style.size) * style.minScale - 1e-6)
            report(text, TextFitProblem::BelowFloor, style);
        if (lay.brokeWord) report(text, TextFitProblem::BrokenWord, style);
        if (lay.elided) report(text, TextFitProblem::Ellipsis, style);
        if (lay.orphan) report(text, TextFitProblem::Orphan, style);
        if (lay.shortLastLine) report(text, TextFitProblem::ShortLastLine, style);
        // The ink of a line is about the font size; the rest of the line height is air.
        const double ink = blockH - (style.lineHeight - 1.0) * style.size * scale;
        if (lay.usedWidth * scale > box.width() + 1 || ink > box.height() + 1)
            report(text, TextFitProblem::Clipped, style);
    }

    double top = box.top();
    if (style.align & Qt::AlignVCenter) top = box.top() + (box.height() - blockH) / 2;
    else if (style.align & Qt::AlignBottom) top = box.bottom() - blockH;

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(box.left(), top);
    p.scale(scale, scale);
    const double innerW = box.width() / scale;
    const double density = std::max(0.25, (p.device() ? p.device()->devicePixelRatioF() : 1.0) *
                                              std::sqrt(std::abs(p.worldTransform().determinant())));
    for (std::size_t i = 0; i < lay.lines.size(); ++i) {
        LineDraw& d = prepareLine(cached, i);
        double x = 0;
        if (style.align & Qt::AlignHCenter) x = (innerW - d.advance) / 2;
        else if (style.align & Qt::AlignRight) x = innerW - d.advance;
        const QPointF at = QPointF(x, 0) + d.offset;
        if (style.strokeWidth > 0) {
            drawOutline(p, d, at, style.strokeColor, style.strokeWidth);
        } else if (style.shadowColor) {
            if (style.shadowBlur > 0) {
                const QImage& shadow = shadowPicture(d, *style.shadowColor, style.shadowBlur, density);
                p.drawImage(at + style.shadowOffset + d.shadowOrigin, shadow);
            } else {
                drawRuns(p, d, at + style.shadowOffset, *style.shadowColor);
            }
        }
        drawRuns(p, d, at, style.color);
        drawDecoration(p, d, at, lay.font, style);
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
