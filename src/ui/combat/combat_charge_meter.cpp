#include "ui/combat/combat_charge_meter.h"

#include "support/clamp.h"

#include <algorithm>
#include <cmath>

#include <QBackingStore>
#include <QHash>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

#include "domain/combat/combat_charge_power.h"
#include "domain/combat/combat_types.h"
#include "services/audio/game_audio_service.h"
#include "ui/combat/combat_sweep_underlay.h"
#include "ui/combat/combat_text.h"
#include "ui/components/game_button.h"
#include "ui/components/picture_cache.h"
#include "ui/layout/landscape_layout.h"
#include "ui/shown_frame_timer.h"
#include "ui/ui_timing.h"

namespace vorn {


namespace {

const QString kBar = QStringLiteral("assets/images/ui/combat/charge_bar.png");
const QString kNeedle = QStringLiteral("assets/images/ui/combat/charge_needle.png");
const QString kConfirm = QStringLiteral("assets/images/ui/combat/charge_confirm.png");

struct ColorMatrix {
    double m[3][5];
};
constexpr ColorMatrix kBarMatrix{{{1.35, 0.05, 0.05, 0, 28}, {0.08, 1.28, 0.05, 0, 22}, {0.02, 0.05, 1.1, 0, 12}}};
constexpr ColorMatrix kNeedleMatrix{{{1.55, 0.12, 0.05, 0, 36}, {0.15, 1.4, 0.08, 0, 28}, {0.05, 0.1, 1.15, 0, 16}}};

// The picture brightened through its matrix, once per picture.
const QPixmap& tinted(const QString& path, const ColorMatrix& cm) {
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return *it;
    const QPixmap& src = PictureCache::instance().picture(path);
    QPixmap out;
    if (!src.isNull()) {
        QImage img = src.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = line[x];
                const double in[4] = {double(qRed(c)), double(qGreen(c)), double(qBlue(c)), double(qAlpha(c))};
                int o[3];
                for (int r = 0; r < 3; ++r) {
                    const double v = cm.m[r][0] * in[0] + cm.m[r][1] * in[1] + cm.m[r][2] * in[2] +
                                     cm.m[r][3] * in[3] + cm.m[r][4];
                    o[r] = static_cast<int>(totalClamp(v, 0.0, 255.0));
                }
                line[x] = qRgba(o[0], o[1], o[2], qAlpha(c));
            }
        }
        out = QPixmap::fromImage(img);
        out.setDevicePixelRatio(src.devicePixelRatio());
    }
    return *cache.insert(path, out);
}

void glowRoundRect(QPainter& p, const QRectF& r, double radius, QColor color, double blur, double spread) {
    // A soft halo from a few widening, fading outlines.
    const int steps = 5;
    for (int i = steps; i >= 1; --i) {
        const double grow = spread + blur * i / steps;
        QColor c = color;
        c.setAlphaF(static_cast<float>(color.alphaF() * (1.0 - double(i) / (steps + 1)) / 2.5));
        QPainterPath path;
        path.addRoundedRect(r.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
        p.fillPath(path, c);
    }
}

void downTriangle(QPainter& p, QPointF bottomCentre, double size, QColor color) {
    QPainterPath tri;
    const double w = size * 0.7, h = size * 0.55;
    tri.moveTo(bottomCentre.x() - w / 2, bottomCentre.y() - h - size * 0.2);
    tri.lineTo(bottomCentre.x() + w / 2, bottomCentre.y() - h - size * 0.2);
    tri.lineTo(bottomCentre.x(), bottomCentre.y() - size * 0.2);
    tri.closeSubpath();
    p.fillPath(tri, color);
}

// The box the needle's two glows grow from, and how far the wider one reaches.
QRectF needleGlowBox(const QRectF& needle) {
    const double n = needle.width();
    return {needle.center().x() - 0.85 * n / 2, needle.center().y() - 0.9 * needle.height() / 2, 0.85 * n,
            0.9 * needle.height()};
}
constexpr double kNeedleGlowBlur = 14, kNeedleGlowSpread = 3;

// All that a needle's drawing covers, with two pixels for antialiasing and for
// placing its picture on whole pixels: what a sweep frame must repaint, and no more
// (the buttons below the strip stay out of it).
QRectF needleReach(const QRectF& needle) {
    const double g = kNeedleGlowBlur + kNeedleGlowSpread;
    return (needleGlowBox(needle).adjusted(-g, -g, g, g) | needle).adjusted(-2, -2, 2, 2);
}

}  // namespace

CombatChargeMeter::CombatChargeMeter(CombatChargeMeterSpec spec, QWidget* parent)
    : QWidget(parent), _spec(std::move(spec)), _anchorMs(ui::nowMs()),
      _timer(new ShownFrameTimer(this, 16, [this] { sweepFrame(); })) {
    setObjectName(QStringLiteral("combat-charge-meter"));
    _cancel = new GameButton(_spec.cancelLabel, std::nullopt, [this] {
        if (!_struck && _spec.onCancel) {
            auto cancel = _spec.onCancel;
            cancel();
        }
    }, this);
    _cancel->setObjectName(QStringLiteral("charge-cancel"));
    _strike = new GameButton(_spec.strikeLabel, std::nullopt, [this] { strike(); }, this);
    _strike->setObjectName(QStringLiteral("charge-strike"));
    _strike->setLabelColor(QColor::fromRgba(0xFFFFF3D0));
    if (PictureCache::instance().has(kConfirm)) {
        _strike->setImageAsset(kConfirm);
        _strike->setNineSlice(false);
    }
    _strike->setSemanticsLabel(_spec.strikeLabel);
    setAccessibleName(_spec.strikeLabel);
}

CombatChargeMeter::~CombatChargeMeter() { delete _under; }

SweepUnderlay* CombatChargeMeter::sweepUnderlay() const { return _under.data(); }

void CombatChargeMeter::setSpec(CombatChargeMeterSpec spec) {
    if (!_struck && spec.sweepDurationMs != _spec.sweepDurationMs && spec.sweepDurationMs > 0) {
        _anchorPhase = phaseNow();
        _anchorMs = ui::nowMs();
    } else {
        spec.sweepDurationMs = _spec.sweepDurationMs;
    }
    _spec = std::move(spec);
    _cancel->setLabel(_spec.cancelLabel);
    _strike->setLabel(_spec.strikeLabel);
    // A new hint may take another height, and its kept picture's key is taken there.
    relayout();
    placeUnderlay();
    update();
}

double CombatChargeMeter::phaseNow() const {
    const double d = std::max(1, _spec.sweepDurationMs);
    return _anchorPhase + static_cast<double>(ui::nowMs() - _anchorMs) / d;
}

double CombatChargeMeter::sweepValueAt(double phase) {
    if (!(phase > 0)) return 0;
    const double cycle = std::floor(phase);
    const double frac = phase - cycle;
    // Odd passes run back from 1 to 0.
    return static_cast<long long>(cycle) % 2 == 0 ? frac : 1.0 - frac;
}

double CombatChargeMeter::sweepValue() const {
    return _struck ? _struckValue : totalClamp(sweepValueAt(phaseNow()), 0.0, 1.0);
}

bool CombatChargeMeter::ticking() const { return _timer->running(); }

bool CombatChargeMeter::inBrightZone(double value) { return CombatChargePower::band(value).perfect; }

void CombatChargeMeter::strike() {
    if (_struck) return;
    const double power = totalClamp(sweepValue(), 0.0, 1.0);
    _struck = true;
    _struckValue = power;
    _timer->setWanted(false);
    _strike->setActiveEnabled(false);
    _cancel->setOnPressed({});
    update();
    // The medium and heavy haptic impacts have no desktop counterpart.
    GameAudioService::instance().playUiClick();
    if (_spec.onStrike) {
        auto cb = _spec.onStrike;
        cb(power);
    }
}

double CombatChargeMeter::needleLeft(double W, double n, double v) {
    return totalClamp(0.07 * W + v * 0.86 * W - n / 2, 0.0, W - n);
}

void CombatChargeMeter::resizeEvent(QResizeEvent*) {
    relayout();
    placeUnderlay();
}

void CombatChargeMeter::moveEvent(QMoveEvent*) { placeUnderlay(); }
void CombatChargeMeter::showEvent(QShowEvent*) { placeUnderlay(); }

void CombatChargeMeter::hideEvent(QHideEvent*) {
    if (_under) _under->hide();
}

void CombatChargeMeter::placeUnderlay() {
    // Only over a screen that covers the sweep: the copy must be all that shows there.
    QWidget* parent = parentWidget();
    const QRect area = _sweepReach.translated(pos());
    if (!parent || !isVisible() || !SweepUnderlay::coveredBelow(this, area)) {
        if (_under) _under->hide();
        return;
    }
    if (!_under) {
        _under = new SweepUnderlay(this, parent);
        // The copy's coordinates to this widget's.
        _under->setLayers(
            [this](QPainter& p, const QRect& area) {
                const QPoint shift = _under->pos() - pos();
                p.translate(-shift);
                paintGround(p, area.translated(shift));
            },
            [this](QPainter& p, const QRegion& area) {
                const QPoint shift = _under->pos() - pos();
                p.translate(-shift);
                paintOver(p, area.translated(shift), sweepValue());
            });
    }
    _under->setGeometry(area);
    _under->stackUnder(this);
    _under->show();
}

void CombatChargeMeter::relayout() {
    const double s = LandscapeLayout::uiScaleOf(this);
    const double t = LandscapeLayout::minTouch(this, 48);
    const double usable = LandscapeLayout::mediaSizeOf(this).width();
    const double colW = std::min(static_cast<double>(width()), totalClamp(usable - 24, 280.0, 520.0));
    const double padH = 14 * s, padV = 10 * s;
    _barHeight = totalClamp(44 * s, 36.0, 56.0);
    const double innerW = colW - 2 * padH;
    TextStyle hs = combat_ui::outlined(13 * s, 600, QColor::fromRgba(0xFFFFF3D0), 1.2);
    const double hintH = measureText(_spec.hint, hs, innerW).size.height();
    const double stripH = _barHeight + 36;
    const double colH = padV + hintH + 12 * s + stripH + 14 * s + (t + 8) + padV;
    _column = QRectF((width() - colW) / 2, (height() - colH) / 2, colW, colH);
    double y = _column.top() + padV;
    _hintRect = QRectF(_column.left() + padH, y, innerW, hintH);
    y += hintH + 12 * s;
    _track = QRectF(_column.left() + padH, y, innerW, stripH);
    y += stripH + 14 * s;
    const double cw = totalClamp(100 * s, 88.0, 140.0), sw = totalClamp(168 * s, 140.0, 220.0);
    const double rowW = cw + 14 * s + sw;
    const double x = _column.left() + (colW - rowW) / 2;
    _cancel->setButtonHeight(t);
    _cancel->setGeometry(QRectF(x, y + 4, cw, t).toRect());
    _strike->setButtonHeight(t + 8);
    _strike->setGeometry(QRectF(x + cw + 14 * s, y, sw, t + 8).toRect());
    _scale = s;
    _needleWidth = totalClamp(26 * s, 22.0, 34.0);
    {
        // The track's kept picture, with its halo, on whole pixels.
        const QRectF halo = _track.adjusted(-kHaloMargin, -kHaloMargin, kHaloMargin, kHaloMargin);
        const QPoint at(static_cast<int>(std::floor(halo.left())), static_cast<int>(std::floor(halo.top())));
        _trackPlace = QRect(at, QSize(static_cast<int>(std::ceil(halo.right() - at.x())),
                                      static_cast<int>(std::ceil(halo.bottom() - at.y()))));
        _trackKey = QStringLiteral("%1 %2 %3 %4").arg(_track.width()).arg(_track.height()).arg(_barHeight).arg(
            QPointF(_track.topLeft() - QPointF(at)).manhattanLength());
    }
    _needleKey = QStringLiteral("%1 %2").arg(_needleWidth).arg(_barHeight + 28);
    _hintKey = _spec.hint + QChar(0x1F) + QString::number(_hintRect.width()) + QChar(0x1F) +
               QString::number(_hintRect.height()) + QChar(0x1F) + QString::number(s);
    if (_under) _under->invalidate();  // it keeps the track as it was laid out
    const double lead = sweepLead();
    _sweepReach = (needleReach(needleRect(_track, _barHeight, 0)) | needleReach(needleRect(_track, _barHeight, 1)))
                      .adjusted(-lead, 0, lead, 0)
                      .toAlignedRect() &
                  rect();
}

double CombatChargeMeter::sweepLead() const { return _track.width() * 48.0 / std::max(1, _spec.sweepDurationMs); }

void CombatChargeMeter::mousePressEvent(QMouseEvent* e) {
    // The layer takes every tap; only the strip strikes.
    if (!_struck && _track.contains(e->position())) strike();
    e->accept();
}

void CombatChargeMeter::paintTrack(QPainter& p) const {
    // Drawn once per size into a kept picture.
    _trackPicture.draw(p, _trackPlace.topLeft(), _trackPlace.size(), devicePixelRatioF(), _trackKey, [&](QPainter& pp) {
        pp.translate(-_trackPlace.topLeft());
        paintTrackFrame(pp, _track, _barHeight);
    });
}

void CombatChargeMeter::paintNeedleAt(QPainter& p, double v) const {
    // Another kept picture, moved along.
    const QRectF needle = needleRect(_track, _barHeight, v);
    const QRectF box = needle.adjusted(-kHaloMargin, -kHaloMargin, kHaloMargin, kHaloMargin);
    // Placed on whole pixels: a needle that moves a few pixels a frame shows no difference.
    const QSize needleSize(static_cast<int>(std::ceil(box.width())), static_cast<int>(std::ceil(box.height())));
    _needlePicture.draw(p, QPointF(std::round(box.left()), std::round(box.top())), needleSize, devicePixelRatioF(), _needleKey,
                        [&](QPainter& pp) { paintNeedle(pp, QRectF(QPointF(kHaloMargin, kHaloMargin), needle.size())); });
}

void CombatChargeMeter::paintGround(QPainter& p, const QRect& area) const {
    p.fillRect(area, QColor(0, 0, 0, 184));
    if (area.intersects(_trackPlace)) paintTrack(p);
}

bool CombatChargeMeter::paintsOnScreen() const {
    QBackingStore* store = window()->backingStore();
    return store && redirected(nullptr) == store->paintDevice();
}

QRectF CombatChargeMeter::needleRect(const QRectF& strip, double H, double v) const {
    const double n = _needleWidth;
    return {strip.left() + needleLeft(strip.width(), n, v), strip.bottom() - 2 - (H + 28), n, H + 28};
}

void CombatChargeMeter::sweepFrame() {
    // Only the needle moves: repaint where it was and where it is, with a lead
    // for the few milliseconds until the paint, instead of the whole strip and
    // everything under this translucent layer.
    const double lead = sweepLead();
    const QRect next =
        needleReach(needleRect(_track, _barHeight, sweepValue())).adjusted(-lead, 0, lead, 0).toAlignedRect();
    const QRegion frame = QRegion(_needleShown) + next;
    update(frame);
    if (_under && _under->isVisible()) _under->expectNeedle(frame.translated(pos() - _under->pos()));
    _needleShown = next;
}

void CombatChargeMeter::paintTrackFrame(QPainter& p, const QRectF& strip, double H) const {
    const double W = strip.width();
    const double bottom = strip.bottom();
    p.setRenderHint(QPainter::Antialiasing);
    // 1. The frame's glow.
    const QRectF frame(strip.left(), bottom - 6 - (H + 10), W, H + 10);
    glowRoundRect(p, frame, frame.height() / 2, QColor(0xFF, 0xE0, 0x66, 89), 10, 1);
    QLinearGradient g(frame.topLeft(), frame.bottomLeft());
    g.setColorAt(0, QColor::fromRgba(0xE8C4A86A));
    g.setColorAt(1, QColor::fromRgba(0xCC8B6914));
    QPainterPath fp;
    fp.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    p.fillPath(fp, g);
    p.strokePath(fp, QPen(QColor::fromRgba(0xFFFFE066), 1.5));
    // 2. The bar picture, or its stand-by drawing.
    const QRectF bar(strip.left(), bottom - 8 - H, W, H);
    const QPixmap& barPic = tinted(kBar, kBarMatrix);
    if (!barPic.isNull()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawPixmap(bar, barPic, QRectF(barPic.rect()));
        p.restore();
    } else {
        QPainterPath bp;
        bp.addRoundedRect(bar, H / 2, H / 2);
        p.fillPath(bp, QColor::fromRgba(0xFF5A4830));
        p.strokePath(bp, QPen(QColor::fromRgba(0xFFE8C56A), 2.5));
        QPainterPath hl;
        hl.addRoundedRect(QRectF(bar.left() + 0.92 * W, bar.top() + 2, 0.08 * W - 2, H - 4), 4, 4);
        p.fillPath(hl, QColor::fromRgba(0x99FFE066));
    }
    // 3. The bright zone over the perfect band.
    const QRectF zone(strip.left() + 0.8612 * W, bottom - 10 - (H - 4), 0.93 * W - 0.8612 * W, H - 4);
    QLinearGradient zg(zone.topLeft(), zone.topRight());
    zg.setColorAt(0, QColor::fromRgba(0x00FFE066));
    zg.setColorAt(0.5, QColor::fromRgba(0x66FFE066));
    zg.setColorAt(1, QColor::fromRgba(0x99FFCC44));
    QPainterPath zp;
    zp.addRoundedRect(zone, 4, 4);
    p.fillPath(zp, zg);
}

void CombatChargeMeter::paintNeedle(QPainter& p, const QRectF& needle) const {
    p.setRenderHint(QPainter::Antialiasing);
    const double n = needle.width();
    const QRectF glow = needleGlowBox(needle);
    glowRoundRect(p, glow, n / 2, QColor(0xFF, 0xE0, 0x66, 242), kNeedleGlowBlur, kNeedleGlowSpread);
    glowRoundRect(p, glow, n / 2, QColor(0xFF, 0xAA, 0x33, 178), 6, 1);
    const QPixmap& needlePic = tinted(kNeedle, kNeedleMatrix);
    if (!needlePic.isNull()) {
        const QSizeF fit = QSizeF(needlePic.size() / needlePic.devicePixelRatio()).scaled(needle.size(), Qt::KeepAspectRatio);
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawPixmap(QRectF(needle.center() - QPointF(fit.width() / 2, fit.height() / 2), fit), needlePic,
                     QRectF(needlePic.rect()));
        p.restore();
    } else {
        QPainterPath stem;
        stem.addRoundedRect(QRectF(needle.center().x() - 2, needle.top() + 4, 4, needle.height() - 14), 2, 2);
        p.fillPath(stem, QColor::fromRgba(0xFFFFE066));
        downTriangle(p, QPointF(needle.center().x(), needle.bottom()), 32, QColor::fromRgba(0xFFFFE066));
    }
    const double ts = totalClamp(1.15 * n, 22.0, 34.0);
    QPointF tip(needle.center().x(), needle.bottom());
    for (int i = 3; i >= 1; --i) downTriangle(p, tip + QPointF(0, i * 0.6), ts + i * 2.5, QColor(0xFF, 0x88, 0, 40));
    downTriangle(p, tip, ts, QColor::fromRgba(0xFFFFF3A0));
}

void CombatChargeMeter::paintEvent(QPaintEvent* e) {
    const double value = sweepValue();
    // Wherever a needle was drawn, the next sweep frame clears it.
    _needleShown |= needleReach(needleRect(_track, _barHeight, value)).toAlignedRect();
    // On screen, the copy under the sweep already holds the dim and the track, and
    // it draws the needle and the hint over them itself: a needle frame paints
    // nothing here.
    QRegion bare = e->region();
    if (_under && _under->isVisible() && paintsOnScreen()) bare -= _under->geometry().translated(-pos());
    if (bare.isEmpty()) return;
    QPainter p(this);
    // Rect by rect: one fill over the bounding box of a needle and a sprite far
    // apart would go over every row between them.
    for (const QRect& band : SweepUnderlay::inBands(bare)) {
        p.setClipRect(band);
        paintGround(p, band);
    }
    p.setClipping(false);
    if (bare != e->region()) p.setClipRegion(bare);
    paintOver(p, bare, value);
}

void CombatChargeMeter::paintOver(QPainter& p, const QRegion& area, double value) const {
    // Only what the paint asks for: the kept pictures are cut to its region.
    if (area.intersects(needleReach(needleRect(_track, _barHeight, value)).toAlignedRect())) paintNeedleAt(p, value);
    // A sweep frame repaints the strip only; the hint above it stays as it is.
    if (!area.intersects(_hintRect.adjusted(-8, -8, 8, 8).toAlignedRect())) return;
    // Outlined and shadowed text is dear, and the needle's glow and the sprites under
    // this layer reach into it many times a second: kept as a picture.
    // With room for the outline and the shadow, which reach past the text's box.
    const QRectF room = _hintRect.adjusted(-8, -8, 8, 8);
    const QPointF at(std::floor(room.left()), std::floor(room.top()));
    const QSize size(static_cast<int>(std::ceil(room.right() - at.x())),
                     static_cast<int>(std::ceil(room.bottom() - at.y())));
    _hintPicture.draw(p, at, size, devicePixelRatioF(), _hintKey, [&](QPainter& hp) {
        TextStyle hs = combat_ui::outlined(13 * _scale, 600, QColor::fromRgba(0xFFFFF3D0), 1.2);
        hs.align = Qt::AlignHCenter | Qt::AlignTop;
        hs.shadowColor = QColor(0, 0, 0, 166);
        hs.shadowOffset = {0, 1};
        hs.shadowBlur = 2;
        hp.translate(-at);
        drawText(hp, _hintRect, _spec.hint, hs);
    });
}

}  // namespace vorn
