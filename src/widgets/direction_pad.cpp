/*
 * Paints a ring with four arrows and turns a press and release on the same arrow into one move.
 * All geometry derives from the pad width: iconRect places an arrow, hitRect widens it to a touch
 * target, and hit picks the arrow under a point. Invisible child buttons mirror those targets for
 * assistive technology, and both routes end in step, which checks the enabled state.
 */
#include "widgets/direction_pad.h"

#include <algorithm>

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "ui/exploration/exploration_model.h"
#include "services/audio/game_audio_service.h"
#include "ui/components/picture_cache.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_layout.h"

namespace vorn {
namespace {

// Also the search order in hit, so on an exact tie the earlier direction wins.
constexpr Direction kOrder[] = {Direction::north, Direction::west, Direction::east, Direction::south};

// Index into _arrows; anything not listed falls to south's slot.
int slot(Direction d) {
    switch (d) {
        case Direction::north: return 0;
        case Direction::west: return 1;
        case Direction::east: return 2;
        default: return 3;
    }
}

// Draws nothing and lets the mouse through to the pad, which paints the arrow and
// owns the press; it is there to be seen and pressed by assistive technology.
class ArrowButton final : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

const char* arrowPicture(Direction d) {
    switch (d) {
        case Direction::north: return "assets/ui/minimap_compass_toon_n.png";
        case Direction::west: return "assets/ui/minimap_compass_toon_w.png";
        case Direction::east: return "assets/ui/minimap_compass_toon_e.png";
        default: return "assets/ui/minimap_compass_toon_s.png";
    }
}

}  // namespace

DirectionPad::DirectionPad(std::function<void(Direction)> onMove, QWidget* parent)
    : QWidget(parent), _onMove(std::move(onMove)) {
    setObjectName(QStringLiteral("direction-pad"));
    for (Direction d : kOrder) {
        auto* b = new ArrowButton(this);
        b->setObjectName(QStringLiteral("pad-") + QString::fromLatin1(name(d).data(), static_cast<qsizetype>(name(d).size())));
        b->setAccessibleName(QString::fromStdString(directionLetter(d)));
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps the keyboard focus where it is, since these buttons are not meant for tabbing.
        b->setFocusPolicy(Qt::NoFocus);
        // A click raised through accessibility skips the mouse handlers and joins them at step.
        connect(b, &QAbstractButton::clicked, this, [this, d] { step(d); });
        _arrows[slot(d)] = b;
    }
}

QAbstractButton* DirectionPad::arrowButton(Direction d) const { return _arrows[slot(d)]; }

void DirectionPad::setPadEnabled(bool enabled) {
    _enabled = enabled;
    for (QAbstractButton* b : _arrows) b->setEnabled(enabled);
    update();
}

// Checked here as well as on press, because the pad may be disabled while an arrow is held down.
void DirectionPad::step(Direction d) {
    if (!_enabled) return;
    GameAudioService::instance().playUiClick();
    if (_onMove) _onMove(d);
}

void DirectionPad::resizeEvent(QResizeEvent*) {
    // A touch square can reach past the pad's edge, so it is clipped to the widget.
    for (Direction d : kOrder) _arrows[slot(d)]->setGeometry(hitRect(d).intersected(QRectF(rect())).toAlignedRect());
}

void DirectionPad::setPadWidth(double w) {
    // Set before the fixed size, because the resize that follows lays the buttons out from _w.
    _w = std::max(1.0, w);
    setFixedSize(px(_w), px(_w));
    update();
}

QSize DirectionPad::sizeHint() const { return {px(_w), px(_w)}; }

double DirectionPad::iconSize() const {
    // Below a 45 px pad the range 18..0.4W is empty; the icon then follows the pad.
    const double hi = 0.4 * _w;
    // Width 100 gives 32. Width 50 gives 16, raised to the floor of 18. Width 40 gives 12.8,
    // raised to its cap of 16.
    return std::min(std::max(0.32 * _w, std::min(18.0, hi)), hi);
}

QRectF DirectionPad::iconRect(Direction d) const {
    const double icon = iconSize();
    // 8% of the width, held between 2 and 8: a pad of 50 insets its arrows by 4.
    const double inset = std::max(2.0, std::min(0.08 * _w, 8.0));
    const double c = _w / 2;
    switch (d) {
        case Direction::north: return {c - icon / 2, inset, icon, icon};
        case Direction::south: return {c - icon / 2, _w - inset - icon, icon, icon};
        case Direction::west: return {inset, c - icon / 2, icon, icon};
        default: return {_w - inset - icon, c - icon / 2, icon, icon};
    }
}

QRectF DirectionPad::hitRect(Direction d) const {
    const QRectF icon = iconRect(d);
    const double hitSide = std::max(icon.width(), LandscapeLayout::minTouchSize);
    return {icon.center().x() - hitSide / 2, icon.center().y() - hitSide / 2, hitSide, hitSide};
}

// Touch squares may overlap, so the nearest centre wins; squared distances are enough to compare.
// At width 100 north is centred at (50, 24) and west at (24, 50): for (45, 30), if both contain
// it, north wins with 61 against 841.
std::optional<Direction> DirectionPad::hit(QPointF p) const {
    std::optional<Direction> best;
    double bestD = 1e18;
    for (Direction d : kOrder) {
        const QRectF r = hitRect(d);
        if (!r.contains(p)) continue;
        const QPointF v = p - r.center();
        const double dist = v.x() * v.x() + v.y() * v.y();
        if (dist < bestD) {
            bestD = dist;
            best = d;
        }
    }
    return best;
}

void DirectionPad::mousePressEvent(QMouseEvent* e) {
    // A press while disabled records nothing, so its release does nothing even if the pad was
    // enabled meanwhile.
    _pressed = _enabled ? hit(e->position()) : std::nullopt;
    update();
}

void DirectionPad::mouseReleaseEvent(QMouseEvent* e) {
    const auto pressed = _pressed;
    _pressed.reset();
    update();
    // Sliding off the arrow before letting go cancels the move.
    if (!pressed || hit(e->position()) != pressed) return;
    step(*pressed);
}

void DirectionPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    auto& cache = PictureCache::instance();
    const QPixmap ring = cache.scaled(QString::fromLatin1(GameUiTheme::of(this).minimapRing), QSize(px(_w), px(_w)),
                                      true, Qt::KeepAspectRatio);
    // The ring keeps its aspect ratio and may be smaller than the pad on one side, hence the
    // centring.
    if (!ring.isNull()) p.drawPixmap(QPointF((_w - ring.width()) / 2, (_w - ring.height()) / 2), ring);
    for (Direction d : kOrder) {
        const QRectF r = iconRect(d);
        if (_pressed == d) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 50));
            p.drawEllipse(hitRect(d).intersected(QRectF(rect())));
        }
        const QPixmap pm = cache.scaled(QString::fromLatin1(arrowPicture(d)), QSize(px(r.width()), px(r.height())), true);
        p.setOpacity(_enabled ? 1.0 : 0.45);
        if (!pm.isNull()) p.drawPixmap(r.topLeft(), pm);
        // Restored so that the dimming doesn't carry over to the next arrow's highlight.
        p.setOpacity(1.0);
    }
}

}  // namespace vorn
