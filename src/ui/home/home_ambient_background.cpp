#include "ui/home/home_ambient_background.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPainter>
#include <QPaintEvent>

#include "ui/components/region_paint.h"
#include "ui/home/backdrop_draws.h"
#include "ui/home/paint_tone.h"
#include "ui/shown_frame_timer.h"
#include "ui/ui_timing.h"

namespace vorn {

using namespace backdrop;

namespace {

QColor blend(QRgb a, QRgb b, double k, double opacity) {
    k = std::clamp(k, 0.0, 1.0);
    QColor c(static_cast<int>(std::lround(qRed(a) + (qRed(b) - qRed(a)) * k)),
             static_cast<int>(std::lround(qGreen(a) + (qGreen(b) - qGreen(a)) * k)),
             static_cast<int>(std::lround(qBlue(a) + (qBlue(b) - qBlue(a)) * k)));
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return c;
}
// The motes of a frame, gathered before any is drawn: the pixels under all of
// them, where they were and where they go, are put back first.
class DiscList {
public:
    DiscList(std::vector<HomeDisc>& discs, double dpr, QSize device) : _discs(discs), _dpr(dpr), _device(device) {}
    void operator()(QPointF c, double r, const QColor& color) {
        if (color.alphaF() <= 0 || r <= 0) return;
        const int W = _device.width(), H = _device.height();
        const double cx = c.x() * _dpr, cy = c.y() * _dpr, rr = r * _dpr;
        const int x0 = std::max(0, static_cast<int>(std::floor(cx - rr - 1)));
        const int x1 = std::min(W - 1, static_cast<int>(std::ceil(cx + rr + 1)));
        const int y0 = std::max(0, static_cast<int>(std::floor(cy - rr - 1)));
        const int y1 = std::min(H - 1, static_cast<int>(std::ceil(cy + rr + 1)));
        if (x0 > x1 || y0 > y1) return;
        _discs.push_back(HomeDisc{{cx, cy}, rr, color, QRect(QPoint(x0, y0), QPoint(x1, y1))});
    }

private:
    std::vector<HomeDisc>& _discs;
    double _dpr;
    QSize _device;
};

// Blends an anti-aliased disc straight into the backdrop's pixels, inside
// `clip` (device pixels of the picture). The picture under it already carries
// the vignette, so the disc's colour is darkened by the vignette at its centre:
// the same result as darkening afterwards, since the vignette hardly changes
// across a few pixels.
void drawDisc(uchar* bits, qsizetype stride, const HomeDisc& d, const std::vector<quint8>& keep, int W, int H,
              const QRect& clip, QPoint shift) {
    const QRect box = d.rect & clip;
    if (box.isEmpty()) return;
    const double cx = d.centre.x(), cy = d.centre.y(), rr = d.radius;
    const double alpha = d.color.alphaF();
    const int kx = std::clamp(static_cast<int>(cx), 0, W - 1), ky = std::clamp(static_cast<int>(cy), 0, H - 1);
    const double k = keep[static_cast<std::size_t>(ky) * W + kx] / 255.0;
    const int sr = static_cast<int>(d.color.red() * k + 0.5), sg = static_cast<int>(d.color.green() * k + 0.5),
              sb = static_cast<int>(d.color.blue() * k + 0.5);
    // Full cover inside rr - 0.5 and none beyond rr + 0.5: only the rim
    // needs a square root. Blended in 8-bit steps of cover: the glows are
    // wide, faint discs of thousands of pixels each.
    const double outer2 = (rr + 0.5) * (rr + 0.5), inner2 = rr > 0.5 ? (rr - 0.5) * (rr - 0.5) : -1.0;
    const int full = static_cast<int>(alpha * 256 + 0.5);
    auto blendTo = [&](QRgb& px, int a) {
        const QRgb dst = px;
        auto mix = [a](int src, int to) { return to + (((src - to) * a + 128) >> 8); };
        px = qRgb(mix(sr, qRed(dst)), mix(sg, qGreen(dst)), mix(sb, qBlue(dst)));
    };
    for (int y = box.top(); y <= box.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + (y + shift.y()) * stride) + shift.x();
        const double dy = y + 0.5 - cy, dy2 = dy * dy;
        if (dy2 >= outer2) continue;
        for (int x = box.left(); x <= box.right(); ++x) {
            const double dx = x + 0.5 - cx, d2 = dx * dx + dy2;
            if (d2 >= outer2) continue;
            if (d2 <= inner2) {
                blendTo(line[x], full);
            } else {
                blendTo(line[x], static_cast<int>(alpha * std::min(1.0, rr - std::sqrt(d2) + 0.5) * 256 + 0.5));
            }
        }
    }
}

void disc(DiscList& sink, QPointF c, double r, const QColor& color) { sink(c, r, color); }

// A particle pushed and turned away from the pointer, and how much it glows.
struct Reacted {
    QPointF at;
    double glow = 0;
};
Reacted react(QPointF q, double radius, const HomeBackdropFrame& f) {
    if (!f.pointer || f.presence <= 0) return {q, 0};
    const QPointF P = *f.pointer;
    const double d = length(q - P) + 0.001;
    Reacted out{q, 0};
    if (d <= radius) {
        const double k = 1 - d / radius;
        const double angle = std::atan2(q.y() - P.y(), q.x() - P.x()) + 1.35 * k * f.presence;
        const double push = k * f.presence * (d < 0.35 * radius ? 48 + 28 : 48 - 18);
        out.at = q + QPointF(std::cos(angle), std::sin(angle)) * push + f.velocity * (0.35 * k);
    }
    const double d2 = length(out.at - P);
    out.glow = d2 <= radius ? (1 - d2 / radius) * f.presence : 0;
    return out;
}

void drawDust(DiscList& p, double w, double h, const HomeBackdropFrame& f) {
    SeededDraws rng(42);
    const int n = static_cast<int>(std::lround(std::clamp(w * h / 5200, 90.0, 160.0)));
    const double t = f.phase;
    for (int i = 0; i < n; ++i) {
        const double r1 = rng.next(), r2 = rng.next(), r3 = rng.next(), r4 = rng.next();
        const double x = wrap(r1 * w + 28 * std::sin(2 * kPi * (r4 + t)) + t * w * (0.04 + 0.1 * r3), w);
        const double y = wrap(r2 * h + 18 * std::cos(1.1 * kPi * (r4 + t)), h);
        const Reacted m = react({x, y}, 200, f);
        const double r5 = rng.next(), r6 = rng.next();
        const double o = std::clamp((0.08 + 0.16 * r5) * (0.45 + 0.55 * std::sin(5 * kPi * (r4 + t))) * (1 + 1.8 * m.glow),
                                    0.0, 0.55);
        disc(p, m.at, 0.7 + 1.4 * r6 + 1.2 * m.glow, toneAt(0xFFC4B48A, o));
    }
}

void drawSparks(DiscList& p, double w, double h, const HomeBackdropFrame& f) {
    SeededDraws rng(45);
    const int n = static_cast<int>(std::lround(std::clamp(w * h / 9000, 50.0, 90.0)));
    const double t = f.phase;
    for (int i = 0; i < n; ++i) {
        const double r1 = rng.next(), r2 = rng.next(), r3 = rng.next(), r4 = rng.next();
        const double W = 2 * kPi * (t + r4);
        const double x = wrap(r1 * w + 36 * std::cos(1.2 * W) + t * w * (0.06 + 0.12 * r3), w);
        const double y = wrap(r2 * h + 24 * std::sin(0.8 * W) - 0.04 * t * h, h);
        const Reacted m = react({x, y}, 240, f);
        const double r5 = rng.next(), r6 = rng.next();
        const double o = std::clamp(
            (0.12 + 0.22 * r5) * (0.35 + 0.65 * std::sin(6 * kPi * (r4 + 2 * t))) * (1 + 2.2 * m.glow), 0.0, 0.72);
        const double c = 1.1 + 2.2 * r6 + 2 * m.glow;
        disc(p, m.at, c, blend(0xFFC4B48A, 0xFFFFE6A8, 0.7 * m.glow, o));
        if (o > 0.35) disc(p, m.at, 2.4 * c, blend(0xFFC4B48A, 0xFFFFE6A8, 0.7 * m.glow, 0.18 * o));
    }
}

void drawEmbers(DiscList& p, double w, double h, const HomeBackdropFrame& f) {
    SeededDraws rng(51);
    const int n = static_cast<int>(std::lround(std::clamp(std::min(w, h) / 14, 18.0, 36.0)));
    const double t = f.phase;
    for (int i = 0; i < n; ++i) {
        const double r1 = rng.next(), r2 = rng.next();
        const double x = wrap(r2 * w + 40 * std::sin(2 * kPi * (1.4 * t + r1)), w);
        const double rise = wrap(0.35 * t + r1, 1);
        const double y = wrap((1 - rise) * h + 10 * std::cos(2 * kPi * (t + r1)), h);
        const Reacted m = react({x, y}, 280, f);
        const double fl = 0.5 + 0.5 * std::sin(2 * kPi * (r1 + 3 * t));
        const double o = std::clamp(0.16 + 0.22 * fl + 0.35 * m.glow, 0.0, 0.85);
        const double k = 0.5 * fl + 0.5 * m.glow;
        const double c = 1.6 + 1.4 * fl + 2.5 * m.glow;
        disc(p, m.at, 3.2 * c, blend(0xFFC4A060, 0xFFFFF0C0, k, 0.12 * o));
        disc(p, m.at, c, blend(0xFFC4A060, 0xFFFFF0C0, k, o));
    }
}

constexpr double kFogSteps = 128;

// One band's opacity at a fraction of its height: 0, a at 0.35, 0.85 a at 0.65, 0.
double bandOpacity(double f, double a) {
    if (f <= 0 || f >= 1) return 0;
    if (f < 0.35) return a * f / 0.35;
    if (f < 0.65) return a + (0.85 * a - a) * (f - 0.35) / 0.3;
    return 0.85 * a * (1 - f) / 0.35;
}

}  // namespace

void HomePointerMotion::onSample(const std::optional<HomePointerSample>& sample) {
    if (!sample) {
        target.reset();
        return;
    }
    if (sample->down && energy < 0.9) energy = 1;
    target = sample->position;
    if (presence == 0) {
        presence = 0.35;
        energy = std::max(energy, 0.85);
    }
}

void HomePointerMotion::tick() {
    if (target) {
        const std::optional<QPointF> previous = smoothed;
        smoothed = previous ? lerp(*previous, *target, 0.18) : *target;
        if (previous) velocity = lerp(velocity, (*smoothed - *previous) * 18.0, 0.25);
        presence = std::min(presence + 0.1, 1.0);
        energy = std::min(energy + 0.035, 1.0);
        return;
    }
    if (presence <= 0) return;
    presence = std::max(presence - 0.035, 0.0);
    energy = std::max(energy - 0.05, 0.0);
    velocity = lerp(velocity, QPointF(), 0.12);
    if (presence <= 0.01) {
        smoothed.reset();
        presence = 0;
        energy = 0;
        velocity = QPointF();
    }
}

HomeBackdropFrame HomeBackdropFrame::of(double phase, const HomePointerMotion& m) {
    HomeBackdropFrame f;
    f.phase = phase;
    f.pointer = m.presence > 0 ? m.smoothed : std::nullopt;
    f.presence = m.presence;
    f.velocity = m.velocity;
    f.energy = m.energy;
    return f;
}

void HomeAmbientRenderer::prepare(QSize devSize, double dpr) {
    if (devSize == _size && dpr == _dpr) return;
    _size = devSize;
    _dpr = dpr;
    const int W = devSize.width(), H = devSize.height();
    _base.assign(static_cast<std::size_t>(H) * 3, 0);
    const QRgb stops[3] = {0xFF1E1C16, 0xFF171711, 0xFF12100C};
    for (int y = 0; y < H; ++y) {
        const double f = (y + 0.5) / H * 2;
        const int i = std::min(1, static_cast<int>(f));
        const double k = f - i;
        _base[3 * y] = qRed(stops[i]) + (qRed(stops[i + 1]) - qRed(stops[i])) * k;
        _base[3 * y + 1] = qGreen(stops[i]) + (qGreen(stops[i + 1]) - qGreen(stops[i])) * k;
        _base[3 * y + 2] = qBlue(stops[i]) + (qBlue(stops[i + 1]) - qBlue(stops[i])) * k;
    }
    // The vignette: clear to 0.42 of its radius, black at 0.18 at 0.76, 0.58 at the
    // radius and beyond. Stored as a darkening per pixel with the clear span per row,
    // so a frame only touches the pixels it darkens.
    const double R = 0.72 * std::max(W, H), cx = W / 2.0, cy = H / 2.0;
    _keep.assign(static_cast<std::size_t>(W) * H, 255);
    _clearFrom.assign(H, 0);
    _clearTo.assign(H, 0);
    for (int y = 0; y < H; ++y) {
        const double dy = y + 0.5 - cy;
        const double inner = 0.42 * R;
        if (std::abs(dy) < inner) {
            const double half = std::sqrt(inner * inner - dy * dy);
            _clearFrom[y] = std::clamp(static_cast<int>(std::ceil(cx - half)), 0, W);
            _clearTo[y] = std::clamp(static_cast<int>(std::floor(cx + half)), 0, W);
        }
        for (int x = 0; x < W; ++x) {
            const double d = std::hypot(x + 0.5 - cx, dy) / R;
            double a = 0;
            if (d >= 1) a = 0.58;
            else if (d > 0.76) a = 0.18 + (0.58 - 0.18) * (d - 0.76) / 0.24;
            else if (d > 0.42) a = 0.18 * (d - 0.42) / 0.34;
            _keep[static_cast<std::size_t>(y) * W + x] = static_cast<quint8>(std::lround((1 - a) * 255));
        }
    }
}

void HomeAmbientRenderer::render(QImage& target, const HomeBackdropFrame& f) {
    _fresh = true;
    advance(target, f);
}

void HomeAmbientRenderer::fillRow(int y) {
    const int W = _static.width();
    const QRgb px = _rowColor[static_cast<std::size_t>(y)];
    auto* line = reinterpret_cast<QRgb*>(_static.scanLine(y));
    const quint8* keep = _keep.data() + static_cast<std::size_t>(y) * W;
    const quint32 rb = px & 0x00FF00FFu, ga = (px >> 8) & 0x000000FFu;
    auto shaded = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const quint32 k = keep[x] + 1u;
            line[x] = 0xFF000000u | (((rb * k) >> 8) & 0x00FF00FFu) | (((ga * k) & 0x0000FF00u));
        }
    };
    if (_clearTo[y] > _clearFrom[y]) {
        shaded(0, _clearFrom[y]);
        std::fill(line + _clearFrom[y], line + _clearTo[y], px);
        shaded(_clearTo[y], W);
    } else {
        shaded(0, W);
    }
    // Grain: single squares of white at 0.025 over the row.
    const auto grains = std::equal_range(_grain.begin(), _grain.end(), QPoint(0, y),
                                         [](QPoint a, QPoint b) { return a.y() < b.y(); });
    for (auto g = grains.first; g != grains.second; ++g) {
        for (int xx = g->x(); xx < std::min(W, g->x() + _grainSide); ++xx) {
            const int white = keep[xx];
            const QRgb c = line[xx];
            auto up = [white](int v) { return v + static_cast<int>((white - v) * 0.025 + 0.5); };
            line[xx] = qRgb(up(qRed(c)), up(qGreen(c)), up(qBlue(c)));
        }
    }
}

QRegion HomeAmbientRenderer::advance(QImage& target, const HomeBackdropFrame& f) {
    if (target.isNull()) return {};
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32_Premultiplied)
        target = target.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double dpr = target.devicePixelRatio();
    // The picture handed in must be the one this renderer drew last, or it starts over.
    if (target.cacheKey() != _targetKey || _static.size() != target.size()) _fresh = true;
    std::vector<QRect> dirty;
    const bool full = stepState(target.size(), dpr, f, dirty);
    if (full) {
        if (target.format() != _static.format()) target = QImage(target.size(), _static.format());
        std::memcpy(target.bits(), _static.constBits(), static_cast<std::size_t>(_static.sizeInBytes()));
        target.setDevicePixelRatio(dpr);
    } else {
        // Back to the kept picture wherever the motes were and go, the fog moved or the grain changed.
        copyPieces(target, _static, dirty);
    }
    const QRect whole(QPoint(0, 0), target.size());
    uchar* bits = target.bits();
    for (const HomeDisc& d : _discs) drawDisc(bits, target.bytesPerLine(), d, _keep, _size.width(), _size.height(), whole, {});
    _targetKey = target.cacheKey();
    if (full) return QRegion(whole);
    // Cells of 8: each square of the region is painted by every layer above
    // the backdrop and marked for the screen once per layer, and a few more
    // pixels around each mote cost less than hundreds more squares.
    return cellRegion(dirty, target.size(), _cells);
}

QRegion HomeAmbientRenderer::step(QSize devSize, double dpr, const HomeBackdropFrame& f) {
    if (devSize.isEmpty()) return {};
    std::vector<QRect> dirty;
    if (stepState(devSize, dpr, f, dirty)) return QRegion(QRect(QPoint(0, 0), devSize));
    return cellRegion(dirty, devSize, _cells);
}

void HomeAmbientRenderer::paint(uchar* bits, qsizetype stride, QPoint shift, const std::vector<QRect>& rects) {
    if (_static.isNull()) return;
    const QRect whole(QPoint(0, 0), _static.size());
    // Rectangles by the band of rows their top lies in, so a mote looks only at its neighbours'.
    constexpr int kBand = 32;
    std::vector<std::vector<int>> bands(static_cast<std::size_t>(whole.height() / kBand + 1));
    int tallest = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const QRect r = rects[i] & whole;
        if (r.isEmpty()) continue;
        for (int y = 0; y < r.height(); ++y) {
            std::memcpy(bits + (r.top() + y + shift.y()) * stride + (r.left() + shift.x()) * 4,
                        _static.constScanLine(r.top() + y) + r.left() * 4, static_cast<std::size_t>(r.width()) * 4);
        }
        bands[static_cast<std::size_t>(r.top() / kBand)].push_back(static_cast<int>(i));
        tallest = std::max(tallest, r.height());
    }
    for (const HomeDisc& d : _discs) {
        const int from = std::max(0, (d.rect.top() - tallest) / kBand), to = d.rect.bottom() / kBand;
        for (int b = from; b <= to && b < static_cast<int>(bands.size()); ++b) {
            for (const int i : bands[static_cast<std::size_t>(b)]) {
                const QRect clip = rects[static_cast<std::size_t>(i)] & whole;
                if (clip.intersects(d.rect)) drawDisc(bits, stride, d, _keep, _size.width(), _size.height(), clip, shift);
            }
        }
    }
}

bool HomeAmbientRenderer::stepState(QSize devSize, double dpr, const HomeBackdropFrame& f, std::vector<QRect>& dirty) {
    const bool resized = devSize != _size || dpr != _dpr;
    prepare(devSize, dpr);
    const int W = devSize.width(), H = devSize.height();
    const double w = W / dpr, h = H / dpr;
    const bool full = _fresh || resized || _static.size() != devSize;
    _fresh = false;
    // Gradient, fog, grain and vignette make the kept picture: the fog depends on
    // the row alone, so only rows whose colour moved are filled again.
    const double cy = f.pointer ? (f.pointer->y() / h - 0.5) * 22 * f.presence : 0;
    const double th = 2 * kPi * f.phase;
    struct Band {
        double top, height, a;
    } bands[4] = {{0.28 * h + 12 * std::sin(th) + 0.4 * cy, 0.14 * h, 0.07},
                  {0.48 * h + 14 * std::cos(0.75 * th) + cy, 0.12 * h, 0.055},
                  {0.68 * h + 10 * std::sin(0.5 * th + 1.2), 0.11 * h, 0.045},
                  {0.84 * h + 8 * std::cos(0.4 * th + 0.6), 0.09 * h, 0.035}};
    std::vector<QRgb> rows(static_cast<std::size_t>(H));
    for (int y = 0; y < H; ++y) {
        double r = _base[3 * y], g = _base[3 * y + 1], b = _base[3 * y + 2];
        const double ly = (y + 0.5) / dpr;
        for (const Band& band : bands) {
            // In steps of about one level of red: red, green and blue then change
            // on the same rows as a band drifts, not each on rows of its own, and
            // every changed row is a repaint of the window's whole width.
            const double o = std::round(bandOpacity((ly - band.top) / band.height, band.a) * kFogSteps) / kFogSteps;
            if (o <= 0) continue;
            r += (0x9A - r) * o;
            g += (0x90 - g) * o;
            b += (0x80 - b) * o;
        }
        rows[static_cast<std::size_t>(y)] =
            qRgb(static_cast<int>(r + 0.5), static_cast<int>(g + 0.5), static_cast<int>(b + 0.5));
    }
    // Ten grain patterns per loop; a new pattern changes only its squares.
    const int grainSeed = static_cast<int>(std::floor(10 * f.phase)) + 49;
    std::vector<char> refill(full ? 0 : static_cast<std::size_t>(H), 0);
    auto markGrain = [&] {
        for (const QPoint& g : _grain) {
            dirty.push_back(QRect(g.x(), g.y(), _grainSide, 1).intersected(QRect(0, 0, W, H)));
            refill[static_cast<std::size_t>(g.y())] = 1;
        }
    };
    if (full || grainSeed != _grainSeed) {
        if (!full) markGrain();
        _grainSeed = grainSeed;
        SeededDraws grain(static_cast<quint32>(grainSeed));
        const int grains = static_cast<int>(std::lround(std::clamp(w * h / 7000, 100.0, 220.0)));
        _grainSide = std::max(1, static_cast<int>(std::lround(dpr)));
        _grain.clear();
        for (int i = 0; i < grains; ++i) {
            const int gx = static_cast<int>(grain.next() * w * dpr), gy = static_cast<int>(grain.next() * h * dpr);
            for (int yy = gy; yy < std::min(H, gy + _grainSide); ++yy) _grain.emplace_back(gx, yy);
        }
        // Rows in order, each row's squares in the order they were drawn.
        std::stable_sort(_grain.begin(), _grain.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
        if (!full) markGrain();
    }

    if (full) {
        if (_static.size() != devSize) _static = QImage(devSize, QImage::Format_RGB32);
        _rowColor = std::move(rows);
        for (int y = 0; y < H; ++y) fillRow(y);
    } else {
        for (int y = 0; y < H;) {
            if (rows[static_cast<std::size_t>(y)] == _rowColor[static_cast<std::size_t>(y)]) {
                ++y;
                continue;
            }
            const int from = y;
            for (; y < H && rows[static_cast<std::size_t>(y)] != _rowColor[static_cast<std::size_t>(y)]; ++y) {
                _rowColor[static_cast<std::size_t>(y)] = rows[static_cast<std::size_t>(y)];
                refill[static_cast<std::size_t>(y)] = 1;
            }
            dirty.emplace_back(0, from, W, y - from);
        }
        for (int y = 0; y < H; ++y) {
            if (refill[static_cast<std::size_t>(y)]) fillRow(y);
        }
        for (const HomeDisc& d : _discs) dirty.push_back(d.rect);
    }
    _discs.clear();
    DiscList discs(_discs, dpr, devSize);
    drawDust(discs, w, h, f);
    drawSparks(discs, w, h, f);
    drawEmbers(discs, w, h, f);
    if (!full) {
        for (const HomeDisc& d : _discs) dirty.push_back(d.rect);
    }
    return full;
}

HomeBackdropLayer::HomeBackdropLayer(HomePointerChannel* channel, QWidget* parent, int ticksPerFrame)
    : QWidget(parent), _timer(new ShownFrameTimer(this, tickMs, [this] {
          if (++_ticks % _ticksPerFrame == 0) onFrame();
      })),
      _ticksPerFrame(std::max(1, ticksPerFrame)),
      _smoothingTicks(static_cast<int>(std::lround(tickMs * _ticksPerFrame * 60 / 1000.0))), _startedAt(ui::nowMs()) {
    setChannel(channel);
}

HomeBackdropLayer::~HomeBackdropLayer() { setChannel(nullptr); }

bool HomeBackdropLayer::ticking() const { return _timer->running(); }

void HomeBackdropLayer::tickMotion() {
    for (int i = 0; i < _smoothingTicks; ++i) _motion.tick();
}

void HomeBackdropLayer::setChannel(HomePointerChannel* channel) {
    if (_channel == channel) return;
    if (_channel) _channel->removeListener(_listener);
    _channel = channel;
    if (_channel) _listener = _channel->addListener([this] { _motion.onSample(_channel->sample()); });
}

HomeBackdropFrame HomeBackdropLayer::frame() const {
    const qint64 elapsed = ui::nowMs() - _startedAt;
    const double phase = static_cast<double>(((elapsed % loopMs) + loopMs) % loopMs) / loopMs;
    return HomeBackdropFrame::of(phase, _motion);
}

HomeAmbientBackground::HomeAmbientBackground(HomePointerChannel* channel, QWidget* parent)
    : HomeBackdropLayer(channel, parent, 3) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HomeAmbientBackground::onFrame() {
    tickMotion();
    update(advance());
}

void HomeAmbientBackground::setDriven(bool driven) {
    _driven = driven;
    _timer->setWanted(!driven);
    // The layer above keeps what it shows; this picture would only be a copy.
    if (driven) _image = QImage();
}

QSize HomeAmbientBackground::deviceSize() const {
    const double dpr = devicePixelRatioF();
    return {std::max(1, static_cast<int>(width() * dpr)), std::max(1, static_cast<int>(height() * dpr))};
}

QRegion HomeAmbientBackground::stepDriven() {
    tickMotion();
    // Finer cells than for a widget of its own: drawn straight into the
    // window, a piece costs no painter set-up, and fewer pixels cost less.
    _renderer.setRepaintCells(4);
    return logicalRegion(_renderer.step(deviceSize(), devicePixelRatioF(), frame()), devicePixelRatioF());
}

bool HomeAmbientBackground::prepareDriven() {
    if (_renderer.ready() && _renderer.size() == deviceSize()) return false;
    _renderer.step(deviceSize(), devicePixelRatioF(), frame());
    return true;
}

void HomeAmbientBackground::paintDriven(uchar* bits, qsizetype stride, QPoint shift, const std::vector<QRect>& rects) {
    prepareDriven();
    _renderer.paint(bits, stride, shift, rects);
}

const QImage& HomeAmbientBackground::picture() {
    const double dpr = devicePixelRatioF();
    // Driven, its frames go to the layer above: a picture of its own is drawn
    // afresh, should it ever be painted itself.
    if (_driven) _image = QImage();
    if (_image.size() != deviceSize() || _image.devicePixelRatio() != dpr) advance();
    return _image;
}

QRegion HomeAmbientBackground::advance() {
    const double dpr = devicePixelRatioF();
    const QSize dev(std::max(1, static_cast<int>(width() * dpr)), std::max(1, static_cast<int>(height() * dpr)));
    if (_image.size() != dev || _image.devicePixelRatio() != dpr) {
        _image = QImage(dev, QImage::Format_RGB32);
        _image.setDevicePixelRatio(dpr);
    }
    _renderer.setRepaintCells(8);
    return logicalRegion(_renderer.advance(_image, frame()), dpr);
}

void HomeAmbientBackground::hideEvent(QHideEvent*) {
    // Under the game's pages for the rest of the evening: two window-sized
    // pictures and a byte per pixel of vignette that are drawn again, once, when
    // the title shows.
    _image = QImage();
    _renderer = HomeAmbientRenderer();
}

void HomeAmbientBackground::paintEvent(QPaintEvent* e) {
    const QImage& shown = picture();
    QPainter p(this);
    drawPictureIn(p, e->region(), shown, QPointF(0, 0));
}

}  // namespace vorn
