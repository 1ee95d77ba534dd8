// The pointer's effects in front of the title: its aura, a kept sprite per
// radius, and the orbit, trail and rings, drawn by hand into a small picture of
// the square they can reach, so a frame repaints only the pixels they touched.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include <QPainter>
#include <QPaintEvent>
#include <QRadialGradient>

#include "ui/components/region_paint.h"
#include "ui/home/backdrop_draws.h"
#include "ui/home/home_ambient_background.h"
#include "ui/home/paint_tone.h"

namespace vorn {

using namespace backdrop;

namespace {

// The pointer's aura at full presence, by radius.
const QImage& auraSprite(int r) {
    static std::map<int, QImage> cache;
    if (auto it = cache.find(r); it != cache.end()) return it->second;
    if (cache.size() > 128) cache.clear();
    QImage img(2 * r, 2 * r, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF c(r, r);
    QRadialGradient aura(c, r);
    aura.setColorAt(0, toneAt(0xFFFFE6A8, 0.22));
    aura.setColorAt(0.28, toneAt(0xFFC4B48A, 0.16));
    aura.setColorAt(0.58, toneAt(0xFF9A9080, 0.1));
    aura.setColorAt(1, toneAt(0xFF9A9080, 0));
    p.setBrush(aura);
    p.drawEllipse(c, r, r);
    QRadialGradient inner(c, 0.85 * r);
    inner.setColorAt(0, toneAt(0xFF9A9080, 0.18));
    inner.setColorAt(1, toneAt(0xFF9A9080, 0));
    p.setBrush(inner);
    p.drawEllipse(c, 0.85 * r, 0.85 * r);
    p.end();
    return cache.emplace(r, std::move(img)).first->second;
}

int auraRadius(QSizeF size, const HomeBackdropFrame& f) {
    return std::max(1, static_cast<int>(std::lround(std::min(size.width(), size.height()) * (0.28 + 0.08 * f.energy))));
}

// What the aura of a frame looks like, to the precision the eye can tell: where
// it sits to a quarter pixel, its radius and its opacity in 8 bits.
std::array<int, 4> auraLook(QSizeF size, const HomeBackdropFrame& f) {
    if (!f.pointer || f.presence <= 0) return {};
    return {static_cast<int>(std::lround(f.pointer->x() * 4)), static_cast<int>(std::lround(f.pointer->y() * 4)),
            auraRadius(size, f), static_cast<int>(std::lround(f.presence * 255))};
}

// Blends anti-aliased shapes into a premultiplied picture, noting what each
// touched in logical pixels of the window. Painting them with the painter
// hands every ring's thousands of edge spans to a pool of threads.
class FxSink {
public:

    FxSink(QImage& img, QPoint origin, std::vector<QRect>& touched)
        : _img(img), _bits(img.bits()), _stride(img.bytesPerLine()), _origin(origin), _touched(touched),
          _dpr(img.devicePixelRatio()) {}

    // An ellipse with radii rx, ry, filled.
    void ellipse(QPointF c, double rx, double ry, const QColor& color) {
        if (color.alpha() == 0 || rx <= 0 || ry <= 0) return;
        const QPointF d = device(c);
        const double ax = rx * _dpr, ay = ry * _dpr, squash = ax / ay;
        const int y0 = std::max(0, static_cast<int>(std::floor(d.y() - ay - 1)));
        const int y1 = std::min(_img.height() - 1, static_cast<int>(std::ceil(d.y() + ay + 1)));
        const int x0 = std::max(0, static_cast<int>(std::floor(d.x() - ax - 1)));
        const int x1 = std::min(_img.width() - 1, static_cast<int>(std::ceil(d.x() + ax + 1)));
        if (x0 > x1 || y0 > y1) return;
        note(x0, y0, x1, y1);
        const Ink ink = inkOf(color);
        // Nothing beyond ax + 0.5 and full cover inside ax - 0.5: only the rim
        // needs a square root.
        const double outer2 = (ax + 0.5) * (ax + 0.5), inner2 = ax > 0.5 ? (ax - 0.5) * (ax - 0.5) : -1.0;
        for (int y = y0; y <= y1; ++y) {
            auto* line = reinterpret_cast<QRgb*>(_bits + y * _stride);
            const double dy = (y + 0.5 - d.y()) * squash, dy2 = dy * dy;
            if (dy2 >= outer2) continue;
            // The row's chord of the outer rim, not the whole box.
            const double chord = std::sqrt(outer2 - dy2);
            const int from = std::max(x0, static_cast<int>(std::floor(d.x() - chord - 0.5)));
            const int to = std::min(x1, static_cast<int>(std::ceil(d.x() + chord - 0.5)));
            for (int x = from; x <= to; ++x) {
                const double dx = x + 0.5 - d.x(), q = dx * dx + dy2;
                if (q >= outer2) continue;
                put(line[x], ink, q <= inner2 ? 1.0 : ax - std::sqrt(q) + 0.5);
            }
        }
    }

    // A circle of radius r stroked `width` wide.
    void ring(QPointF c, double r, double width, const QColor& color) {
        if (color.alpha() == 0 || r <= 0 || width <= 0) return;
        const QPointF d = device(c);
        // A pixel is covered when its centre lies less than half the width and
        // half a pixel from the circle: each row walks only those.
        const double R = r * _dpr, half = width * _dpr / 2, outer = R + half + 0.5, inner = R - half - 0.5;
        const int y0 = std::max(0, static_cast<int>(std::floor(d.y() - outer)));
        const int y1 = std::min(_img.height() - 1, static_cast<int>(std::ceil(d.y() + outer)));
        const Ink ink = inkOf(color);
        // What a band of rows touched, left and right of the hole.
        constexpr int kBand = 8;
        int bandTop = y0, l0 = _img.width(), l1 = -1, r0 = _img.width(), r1 = -1;
        auto closeBand = [&](int bottom) {
            if (l1 >= 0 && r1 >= 0 && l1 + 1 >= r0) {
                note(std::min(l0, r0), bandTop, std::max(l1, r1), bottom);
            } else {
                if (l1 >= 0) note(l0, bandTop, l1, bottom);
                if (r1 >= 0) note(r0, bandTop, r1, bottom);
            }
            l0 = r0 = _img.width();
            l1 = r1 = -1;
        };
        for (int y = y0; y <= y1; ++y) {
            if (y - bandTop == kBand) {
                closeBand(y - 1);
                bandTop = y;
            }
            const double dy = y + 0.5 - d.y();
            if (std::abs(dy) >= outer) continue;
            const double out = std::sqrt(outer * outer - dy * dy);
            const double hole = std::abs(dy) < inner ? std::sqrt(inner * inner - dy * dy) : 0.0;
            auto* line = reinterpret_cast<QRgb*>(_bits + y * _stride);
            auto span = [&](double from, double to, int& lo, int& hi) {
                const int a = std::max(0, static_cast<int>(std::floor(from - 0.5)));
                const int b = std::min(_img.width() - 1, static_cast<int>(std::ceil(to - 0.5)));
                if (a > b) return;
                lo = std::min(lo, a);
                hi = std::max(hi, b);
                for (int x = a; x <= b; ++x) {
                    const double dx = x + 0.5 - d.x();
                    put(line[x], ink, half - std::abs(std::sqrt(dx * dx + dy * dy) - R) + 0.5);
                }
            };
            if (hole > 0) {
                span(d.x() - out, d.x() - hole, l0, l1);
                span(d.x() + hole, d.x() + out, r0, r1);
            } else {
                span(d.x() - out, d.x() + out, l0, l1);
            }
        }
        closeBand(y1);
    }

private:
    QPointF device(QPointF logical) const { return (logical - QPointF(_origin)) * _dpr; }
    void note(int x0, int y0, int x1, int y1) {
        const QRectF r(QPointF(x0, y0) / _dpr, QPointF(x1 + 1, y1 + 1) / _dpr);
        _touched.push_back(r.toAlignedRect().translated(_origin));
    }
    struct Ink {
        quint32 rb, ag;  // red and blue, alpha and green, each pair 16 bits apart
        double a256;     // the ink's opacity over 256 steps
    };
    static Ink inkOf(const QColor& c) {
        return {(static_cast<quint32>(c.red()) << 16) | static_cast<quint32>(c.blue()),
                (255u << 16) | static_cast<quint32>(c.green()), c.alphaF() * 256};
    }
    // Source over, premultiplied, in 8-bit steps of cover, two channels per
    // multiply and with no branch on the cover: a frame blends ten thousand
    // pixels thirty times a second, half of them at the edge of a stroke where
    // whether one is covered cannot be foretold. A pixel with no cover mixes
    // back to itself.
    static void put(QRgb& px, const Ink& ink, double cover) {
        const quint32 a = static_cast<quint32>(ink.a256 * std::clamp(cover, 0.0, 1.0) + 0.5), keep = 256 - a;
        const quint32 d = px;
        const quint32 rb = ((ink.rb * a + (d & 0x00FF00FFu) * keep + 0x00800080u) >> 8) & 0x00FF00FFu;
        const quint32 ag = ((ink.ag * a + ((d >> 8) & 0x00FF00FFu) * keep + 0x00800080u) >> 8) & 0x00FF00FFu;
        px = rb | (ag << 8);
    }

    QImage& _img;
    uchar* _bits;
    qsizetype _stride;
    QPoint _origin;
    std::vector<QRect>& _touched;
    double _dpr;
};

}  // namespace

HomePointerFxPicture renderHomePointerFx(QSizeF size, const HomeBackdropFrame& f, double dpr,
                                         HomePointerFxPicture previous) {
    HomePointerFxPicture out;
    const QRect box = homePointerFxBounds(size, f, false).toAlignedRect().intersected(QRect(QPoint(0, 0), size.toSize()));
    if (box.isEmpty()) return out;
    out.origin = box.topLeft();
    const QSize dev = (QSizeF(box.size()) * dpr).toSize();
    const bool reused = previous.image.size() == dev && previous.image.devicePixelRatio() == dpr;
    out.image = reused ? std::move(previous.image) : QImage(dev, QImage::Format_ARGB32_Premultiplied);
    out.image.setDevicePixelRatio(dpr);
    if (reused && previous.origin == out.origin) {
        // The shapes cover a small part of their square: clearing the whole
        // square thirty times a second would cost more than drawing them.
        const QRect inside(QPoint(0, 0), dev);
        const qsizetype stride = out.image.bytesPerLine();
        uchar* bits = out.image.bits();
        for (const QRect& r : previous.touched) {
            const QRect c = QRectF(QPointF(r.topLeft() - out.origin) * dpr, QSizeF(r.size()) * dpr)
                                .toAlignedRect()
                                .intersected(inside);
            for (int y = c.top(); y <= c.bottom(); ++y)
                std::memset(bits + y * stride + static_cast<std::size_t>(c.left()) * 4, 0, static_cast<std::size_t>(c.width()) * 4);
        }
    } else {
        out.image.fill(Qt::transparent);
    }
    FxSink sink(out.image, out.origin, out.touched);
    const QPointF P = *f.pointer;
    const double pr = f.presence, e = f.energy, t = f.phase;
    const double m = std::min(size.width(), size.height());

    // Orbit: two turns per loop, flattened to 0.72.
    const int N = static_cast<int>(std::lround(22 + 18 * e));
    for (int i = 0; i < N; ++i) {
        const double phi = 2 * kPi * i / N + 4 * kPi * t;
        const double rho = m * (0.08 + 0.04 * e) * (0.7 + 0.55 * std::sin(1.7 * phi + i));
        const QPointF c = P + QPointF(rho * std::cos(phi), 0.72 * rho * std::sin(phi));
        const double o = std::clamp((0.5 + 0.5 * std::sin(2 * phi)) * (0.25 + 0.45 * pr), 0.0, 0.9);
        const double rad = 1.2 + 0.55 * (i % 4) + 0.8 * e;
        sink.ellipse(c, rad, 0.72 * rad, toneAt(0xFFFFE6A8, o));
    }

    // Trail behind a moving pointer; at rest it points to the right.
    const double s = std::clamp(length(f.velocity), 0.0, 40.0);
    if (!(s < 0.8 && e < 0.2)) {
        const QPointF D = s >= 0.1 ? f.velocity / s : QPointF(-1, 0);
        SeededDraws rng(static_cast<quint32>(static_cast<qint64>(std::floor(13 * P.x() + 7 * P.y()))));
        const int n = static_cast<int>(std::lround(10 + 0.7 * s + 14 * e));
        for (int i = 1; i <= n; ++i) {
            const double fr = static_cast<double>(i) / n;
            const double rr = rng.next();
            const double along = 12 + fr * (28 + 1.2 * s);
            const double side = 28 * fr * (rr - 0.5);
            const QPointF c = P - D * along + QPointF(-D.y(), D.x()) * side;
            const double rad = 1 + 2.8 * (1 - fr);
            sink.ellipse(c, rad, rad, toneAt(0xFFFFF0C0, std::clamp(0.55 * pr * (1 - fr) * (0.5 + 0.5 * e), 0.0, 0.85)));
        }
    }

    // Rings.
    if (e >= 0.05) {
        for (int i = 0; i < 3; ++i) {
            const double phi = wrap(0.33 * i + 2.2 * t, 1);
            sink.ring(P, 18 + phi * (70 + 50 * e), 1.2 + 1.6 * (1 - phi), toneAt(0xFFC4B48A, 0.35 * (1 - phi) * pr * e));
        }
    }
    return out;
}

void paintHomePointerFx(QPainter& p, QSizeF size, const HomeBackdropFrame& f) {
    if (!f.pointer || f.presence <= 0) return;
    // Aura: drawn from a picture of the whole glow at full presence, faded by
    // the presence; the two gradient discs would cost a few milliseconds a frame.
    const int r = auraRadius(size, f);
    p.save();
    p.setOpacity(f.presence);
    p.drawImage(*f.pointer - QPointF(r, r), auraSprite(r));
    p.restore();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const HomePointerFxPicture fx = renderHomePointerFx(size, f, dpr);
    if (!fx.image.isNull()) p.drawImage(QPointF(fx.origin), fx.image);
}

QRectF homePointerFxBounds(QSizeF size, const HomeBackdropFrame& f, bool withAura) {
    if (!f.pointer || f.presence <= 0) return {};
    const double m = std::min(size.width(), size.height());
    const double e = f.energy;
    const double aura = withAura ? std::max(1.0, std::round(m * (0.28 + 0.08 * e))) : 0.0;
    const double orbit = m * (0.08 + 0.04 * e) * 1.25 + 1.2 + 1.65 + 0.8 * e;
    const double rings = 18 + 70 + 50 * e + 2.8;
    // The trail's direction is the velocity over its clamped speed: longer than 1
    // beyond a speed of 40.
    const double s = std::clamp(length(f.velocity), 0.0, 40.0);
    const double stretch = s >= 0.1 ? length(f.velocity) / s : 1.0;
    const double trail = (12 + 28 + 1.2 * s + 14) * stretch + 3.8;
    const double reach = std::max({aura, orbit, rings, trail}) + 2;
    return QRectF(*f.pointer - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
}

HomePointerFxOverlay::HomePointerFxOverlay(HomePointerChannel* channel, QWidget* parent)
    : HomeBackdropLayer(channel, parent, 1) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

QRegion HomePointerFxOverlay::advance(const HomeBackdropFrame& f) {
    // The orbit, trail and rings repaint where they were and where they are; the
    // wide aura only when it changes, which it does not while the pointer rests:
    // repainting its whole square would redraw most of the title under it.
    std::vector<QRect> touched = _fx.touched;
    _fx = renderHomePointerFx(size(), f, devicePixelRatioF(), std::move(_fx));
    _fxShown = cellRegion(_fx.touched, size(), 16);
    touched.insert(touched.end(), _fx.touched.begin(), _fx.touched.end());
    // One rectangle around all of it: under a paint clip of many rectangles
    // every layer beneath is drawn through the painter's slow general path,
    // which costs far more than the empty corners of one rectangle. A layer
    // that draws all beneath itself, a piece at a time, wants only the cells.
    QRegion dirty;
    if (_cells > 0) {
        dirty = cellRegion(touched, size(), _cells);
    } else {
        QRect reach;
        for (const QRect& r : touched) reach = reach.united(r);
        dirty = QRegion(reach.intersected(rect()));
    }
    const std::array<int, 4> look = auraLook(size(), f);
    if (look != _auraShown) {
        const int r = look[2];
        const QRect whole = look == std::array<int, 4>{}
                                ? QRect()
                                : QRectF(*f.pointer - QPointF(r, r), QSizeF(2 * r, 2 * r)).toAlignedRect().intersected(rect());
        dirty += QRegion(_auraRect) + whole;
        _auraRect = whole;
        _auraShown = look;
        // On whole device pixels: a picture placed between pixels is resampled
        // on every repaint, at several times the cost of a copy, and nobody can
        // tell a soft glow a fraction of a pixel off.
        const double dpr = devicePixelRatioF();
        const QPointF at = f.pointer ? *f.pointer - QPointF(r, r) : QPointF();
        _auraAt = QPointF(std::round(at.x() * dpr) / dpr, std::round(at.y() * dpr) / dpr);
        _auraOpacity = f.presence;
        ++_auraChanges;
    }
    _advanced = true;
    return dirty;
}

void HomePointerFxOverlay::onFrame() {
    const QRegion dirty = step();
    if (!dirty.isEmpty()) update(dirty);
}

QRegion HomePointerFxOverlay::step() {
    tickMotion();
    return advance(frame());
}

void HomePointerFxOverlay::resizeEvent(QResizeEvent*) { _advanced = false; }

void HomePointerFxOverlay::paintEvent(QPaintEvent* e) {
    if (_advanced && _auraShown == std::array<int, 4>{} && _fx.image.isNull()) return;
    QPainter p(this);
    paintEffects(p, e->region());
}

void HomePointerFxOverlay::paintEffects(QPainter& p, const QRegion& region) {
    paintAura(p, region);
    paintMoving(p, region);
}

void HomePointerFxOverlay::paintAura(QPainter& p, const QRegion& region) {
    // What is painted is what the last frame answered for, so every pixel it
    // changes lies in a region already asked to repaint.
    if (!_advanced) advance(frame());
    if (_auraShown != std::array<int, 4>{}) {
        drawPictureIn(p, region.intersected(_auraRect), auraSprite(_auraShown[2]), _auraAt, _auraOpacity);
    }
}

void HomePointerFxOverlay::paintMoving(QPainter& p, const QRegion& region) {
    if (!_advanced) advance(frame());
    if (!_fx.image.isNull()) drawPictureIn(p, region & _fxShown, _fx.image, QPointF(_fx.origin));
}

}  // namespace vorn
