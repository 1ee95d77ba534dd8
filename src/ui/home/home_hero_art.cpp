#include "ui/home/home_hero_art.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <tuple>
#include <numbers>

#include <QPainter>
#include <QPaintEvent>
#include <QRadialGradient>

#include "ui/components/picture_cache.h"
#include "ui/components/region_paint.h"
#include "ui/home/paint_tone.h"
#include "ui/home/pixel_vezaz_mark.h"
#include "ui/home/timed_progress.h"
#include "ui/layout/landscape_layout.h"
#include "ui/shown_frame_timer.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {
constexpr double kPi = std::numbers::pi;

// A radial glow at full strength, drawn once and then only scaled and faded:
// two antialiased gradients per frame would cost more than the rest of the title.
QImage glowSprite(std::initializer_list<std::pair<double, QColor>> stops) {
    constexpr int r = 64;
    QImage img(2 * r, 2 * r, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QRadialGradient g(QPointF(r, r), r);
    for (const auto& [at, color] : stops) g.setColorAt(at, color);
    p.setBrush(g);
    p.drawEllipse(QPointF(r, r), r, r);
    return img;
}

const QImage& heroGlowSprite() {
    static const QImage img = glowSprite(
        {{0, toneAt(0xFFFFE6A0, 0.22)}, {0.45, toneAt(0xFFC4A060, 0.08)}, {1, toneAt(0xFFC4A060, 0)}});
    return img;
}

const QImage& hazeSprite() {
    static const QImage img =
        glowSprite({{0, toneAt(0xFF9A9080, 1)}, {0.55, toneAt(0xFF9A9080, 0.6)}, {1, toneAt(0xFF9A9080, 0)}});
    return img;
}

// `sprite` stretched over `rect` (in the painter's coordinates) at `opacity`.
// Kept at the exact size it is drawn at and placed on whole device pixels: a
// picture stretched smoothly under a transform is resampled pixel by pixel on
// every frame, and a soft glow looks no different a fraction of a pixel off.
void drawSoft(QPainter& p, const QRectF& rect, const QImage& sprite, double opacity) {
    static std::map<std::tuple<qint64, int, int>, QImage> kept;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QRectF mapped = p.transform().mapRect(rect);
    const QRect device(QPoint(static_cast<int>(std::lround(mapped.left() * dpr)), static_cast<int>(std::lround(mapped.top() * dpr))),
                       QSize(std::max(1, static_cast<int>(std::lround(mapped.width() * dpr))),
                             std::max(1, static_cast<int>(std::lround(mapped.height() * dpr)))));
    const auto key = std::make_tuple(sprite.cacheKey(), device.width(), device.height());
    auto it = kept.find(key);
    if (it == kept.end()) {
        if (kept.size() > 96) kept.clear();
        QImage scaled = sprite.scaled(device.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        it = kept.emplace(key, std::move(scaled)).first;
    }
    it->second.setDevicePixelRatio(dpr);
    p.save();
    p.resetTransform();
    // Smooth resampling asked for, even of a picture drawn one to one, sends
    // the painter down its general path.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setOpacity(opacity);
    p.drawImage(QPointF(device.topLeft()) / dpr, it->second);
    p.restore();
}

}  // namespace

QRegion paintHeroGlow(QPainter& p, QSizeF box, double s, double t) {
    const double w = box.width(), h = box.height();
    // What each piece covers, in device pixels, with a pixel to spare for the
    // soft edges' rounding: apart, since the motes sit far from each other.
    QRegion reach;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    auto cover = [&](const QRectF& r) {
        const QRectF mapped = p.transform().mapRect(r);
        reach += QRectF(mapped.topLeft() * dpr, mapped.size() * dpr).toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    const double q = std::sin(kPi * t), d = 0.55 + 0.45 * q;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Qt::NoPen);
    // The glow's colours all scale with d: its full-strength picture at opacity d.
    const QPointF c(0.5 * w, 0.42 * h);
    const double r = s * (0.1 + 0.03 * d);
    const QRectF glow(c - QPointF(r, r), QSizeF(2 * r, 2 * r));
    drawSoft(p, glow, heroGlowSprite(), d);
    cover(glow);
    // The haze drifting past: feathered on every side, so it reads as mist and
    // never as a grey bar across the dark page behind the figure.
    {
        const QRectF strip(-0.1 * w + 0.15 * t * w, (0.62 + 0.02 * q) * h, 1.2 * w, 0.12 * h);
        const double a = 0.04 + 0.03 * std::sin(2 * kPi * t);
        drawSoft(p, strip, hazeSprite(), a);
        cover(strip);
    }
    static constexpr QPointF spots[6] = {{0.18, 0.16}, {0.82, 0.22}, {0.12, 0.38},
                                         {0.88, 0.40}, {0.22, 0.58}, {0.78, 0.62}};
    for (int i = 0; i < 6; ++i) {
        const double k = std::clamp(0.35 + 0.65 * std::sin(2 * kPi * (std::fmod(0.37 * i, 1.0) + t)), 0.0, 1.0);
        const double rad = 0.8 + 0.35 * (i % 3);
        p.setBrush(toneAt(0xFFC4B48A, 0.18 * k));
        const QPointF at(spots[i].x() * w, spots[i].y() * h);
        p.drawEllipse(at, rad, rad);
        cover(QRectF(at - QPointF(rad, rad), QSizeF(2 * rad, 2 * rad)));
    }
    p.restore();
    return reach;
}

HomeHeroArt::HomeHeroArt(double size, QWidget* parent)
    : QWidget(parent), _size(size), _startedAt(ui::nowMs()),
      _timer(new ShownFrameTimer(this, frameMs, [this] {
          if (++_ticks % ticksPerFrame != 0) return;
          // Most of the figure's pixels stay put from one breath to the next:
          // only the ones that changed are painted again, with all above them.
          const QRegion changed = drawFrame(phase());
          if (!changed.isEmpty()) update(changed);
      })) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _imageFailed = PictureCache::instance().picture(QString::fromLatin1(picturePath)).isNull();
}

bool HomeHeroArt::ticking() const { return _timer->running(); }

void HomeHeroArt::setArtSize(double size) {
    if (size == _size) return;
    _size = size;
    _framePhase = -1;
    updateGeometry();
    update();
}

double HomeHeroArt::phase() const {
    const qint64 period = 2 * swingMs;
    const double u = static_cast<double>(((ui::nowMs() - _startedAt) % period + period) % period) / swingMs;
    return u <= 1 ? u : 2 - u;
}

QSize HomeHeroArt::sizeHint() const {
    return {px(_size), px(_imageFailed ? _size : 0.78 * _size)};
}

QRegion HomeHeroArt::drawFrame(double t) {
    const double dpr = devicePixelRatioF();
    const QSize dev = (QSizeF(size()) * dpr).toSize();
    if (dev.isEmpty()) return {};
    const bool whole = _frame.size() != dev || _frame.devicePixelRatio() != dpr || _framePhase < 0;
    if (!whole && t == _framePhase) return {};
    const QRect place = figurePlace(t);
    if (!whole && !_imageFailed && place == _figurePlace && _figure.size() == dev && _figure.devicePixelRatio() == dpr) {
        // The figure stands where it stood: only the glow, the haze and the
        // motes changed, and only what they covered is put back and drawn over.
        const QRect inside(QPoint(0, 0), dev);
        const QRegion was = _glowReach.intersected(inside);
        copyPieces(_frame, _figure, was);
        QPainter fp(&_frame);
        fp.setTransform(breath(t));
        _glowReach = paintHeroGlow(fp, box(), _size, t);
        _framePhase = t;
        return logicalRegion(was + _glowReach.intersected(inside), dpr);
    }
    // The figure moved a whole pixel, as it does every few frames of its
    // breath: the frame is drawn whole, and only the cells that differ repaint.
    std::swap(_frame, _previous);
    if (_frame.size() != dev || _frame.devicePixelRatio() != dpr) {
        _frame = QImage(dev, QImage::Format_ARGB32_Premultiplied);
        _frame.setDevicePixelRatio(dpr);
    }
    if (whole || _figure.size() != dev || _figure.devicePixelRatio() != dpr || place != _figurePlace) {
        if (_figure.size() != dev || _figure.devicePixelRatio() != dpr) {
            _figure = QImage(dev, QImage::Format_ARGB32_Premultiplied);
            _figure.setDevicePixelRatio(dpr);
        }
        _figure.fill(Qt::transparent);
        QPainter fp(&_figure);
        paintFigure(fp, place);
        _figurePlace = place;
    }
    std::memcpy(_frame.bits(), _figure.constBits(), static_cast<std::size_t>(_figure.sizeInBytes()));
    if (!_imageFailed) {
        QPainter fp(&_frame);
        fp.setTransform(breath(t));
        _glowReach = paintHeroGlow(fp, box(), _size, t);
    }
    _framePhase = t;
    if (whole) return rect();
    return logicalRegion(changedCells(_previous, _frame, 8), dpr);
}

void HomeHeroArt::paintEvent(QPaintEvent* e) {
    // The frame is drawn whole into a kept picture once per tick; everything
    // else that repaints over the hero (particles, the pointer's orbit) only
    // copies pieces of it. Between ticks the hero stays as its last tick drew it.
    const QImage& shown = picture();
    QPainter p(this);
    drawPictureIn(p, e->region(), shown, QPointF(0, 0));
}

const QImage& HomeHeroArt::picture() {
    const double dpr = devicePixelRatioF();
    if (_frame.size() != (QSizeF(size()) * dpr).toSize() || _frame.devicePixelRatio() != dpr || _framePhase < 0)
        drawFrame(phase());
    return _frame;
}

void HomeHeroArt::setDriven(bool driven) { _timer->setWanted(!driven); }

QSizeF HomeHeroArt::box() const {
    return _imageFailed ? QSizeF(_size, _size) : QSizeF(_size, 0.78 * _size);
}

QTransform HomeHeroArt::breath(double t) const {
    const QSizeF b = box();
    const QPointF origin((width() - b.width()) / 2, (height() - b.height()) / 2);
    // Breathing: scaled about the centre, then lifted a little.
    const double scale = 1 + 0.028 * (t - 0.5);
    QTransform m;
    m.translate(origin.x() + b.width() / 2, origin.y() + b.height() / 2 - 2.4 * std::sin(kPi * t));
    m.scale(scale, scale);
    m.translate(-b.width() / 2, -b.height() / 2);
    return m;
}

QSize HomeHeroArt::keptArtSize() const {
    const QSizeF b = box();
    return {std::max(1, static_cast<int>(std::ceil(b.width()))), std::max(1, static_cast<int>(std::ceil(b.height())))};
}

QRect HomeHeroArt::figurePlace(double t) const {
    const QTransform m = breath(t);
    const double dpr = devicePixelRatioF();
    const QRectF placed = m.mapRect(QRectF(QPointF(0, 0), QSizeF(keptArtSize())));
    // On whole device pixels: the figure is pixel art, drawn without smoothing,
    // and a place between pixels only shuffles which of its pixels are doubled.
    return QRect(QPoint(static_cast<int>(std::lround(placed.left() * dpr)), static_cast<int>(std::lround(placed.top() * dpr))),
                 QSize(std::max(1, static_cast<int>(std::lround(placed.width() * dpr))),
                       std::max(1, static_cast<int>(std::lround(placed.height() * dpr)))));
}

void HomeHeroArt::paintFigure(QPainter& p, QRect place) {
    // The figure (or the tower) is the same on every frame: drawn once per size,
    // then only moved and scaled.
    const QSizeF b = box();
    const double dpr = devicePixelRatioF();
    const QSize kept = keptArtSize();
    const QString key = QStringLiteral("%1 %2 %3 %4").arg(_imageFailed).arg(b.width()).arg(b.height()).arg(dpr);
    if (key != _artKey) {
        _artKey = key;
        _art = QImage((QSizeF(kept) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        _art.setDevicePixelRatio(dpr);
        _art.fill(Qt::transparent);
        QPainter pp(&_art);
        if (_imageFailed) {
            paintPixelVezazMark(pp, b);
        } else {
            const QPixmap& pic = PictureCache::instance().picture(QString::fromLatin1(picturePath));
            const QSizeF fit = QSizeF(pic.size()).scaled(b, Qt::KeepAspectRatio);
            const QRectF target((b.width() - fit.width()) / 2, b.height() - fit.height(), fit.width(), fit.height());
            pp.setRenderHint(QPainter::SmoothPixmapTransform, false);
            pp.drawPixmap(target, pic, QRectF(pic.rect()));
        }
    }
    // Drawn into its place as a plain stretch, with no transform on the painter:
    // a picture under a transform is walked through the general resampler, many
    // times slower for the same pixels. Over a cleared picture, copied rather
    // than blended.
    // The breath takes it through a handful of sizes, over and over: each is
    // stretched once and only moved after.
    auto it = _stretchedKey == _artKey ? _stretched.find({place.width(), place.height()}) : _stretched.end();
    if (it == _stretched.end()) {
        const qsizetype bytes = qsizetype(4) * place.width() * place.height();
        if (_stretchedKey != _artKey || _stretchedBytes + bytes > kStretchedBytes) {
            _stretched.clear();
            _stretchedBytes = 0;
            _stretchedKey = _artKey;
        }
        _stretchedBytes += bytes;
        QImage stretched(place.size(), QImage::Format_ARGB32_Premultiplied);
        stretched.fill(Qt::transparent);
        QPainter sp(&stretched);
        sp.setCompositionMode(QPainter::CompositionMode_Source);
        sp.drawImage(QRectF(QPointF(0, 0), QSizeF(place.size())), _art, QRectF(_art.rect()));
        sp.end();
        it = _stretched.emplace(std::make_pair(place.width(), place.height()), std::move(stretched)).first;
    }
    QImage& shown = it->second;
    shown.setDevicePixelRatio(dpr);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(place.topLeft()) / dpr, shown);
    shown.setDevicePixelRatio(1);
}

}  // namespace vorn
