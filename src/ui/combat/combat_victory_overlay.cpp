/*
 * Covers its area with a dimmed backdrop, a column of reward lines and a picture, and waits to be
 * dismissed. The reward is turned into typed lines, and a line's type decides its look and the
 * space below it. Each paint builds, measures and places these lines afresh, centred if they fit
 * and scrolled if they do not. The first show starts a fade of the text and the picture. A mouse
 * press and the continue keys end in the same guarded call, which runs the callback at most once.
 */
#include "ui/combat/combat_victory_overlay.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "l10n/app_localizations.h"
#include "ui/combat/combat_text.h"
#include "ui/components/game_text.h"
#include "ui/components/picture_cache.h"
#include "ui/layout/landscape_layout.h"
#include "ui/ui_timing.h"

namespace vorn {

using combat_ui::qs;

namespace {

const QString kPicture = QStringLiteral("assets/images/fx/combat_victory.jpg");

}  // namespace

// Alignment is the same for all kinds, and the title alone changes size with the short layout.
// Line height is not touched by the helper below, so the boss and banter cases raise it
// themselves.
TextStyle CombatVictoryOverlay::styleOf(LineKind kind, bool isShort) {
    TextStyle s;
    s.lineHeight = 1.15;
    s.align = Qt::AlignRight | Qt::AlignTop;
    using K = CombatVictoryOverlay::LineKind;
    auto set = [&](double size, int weight, QRgb color, double spacing = 0) {
        s.size = size;
        s.weight = weight;
        s.color = QColor::fromRgba(color);
        s.letterSpacing = spacing;
    };
    switch (kind) {
        case K::title: set(isShort ? 20 : 26, 700, 0xFFF2E6C8, 2); break;
        case K::subtitle: set(11, 500, 0xFFC8B896, 3); break;
        // Brighter than the rest of the muted golds: at 10 px it must still read over a pale fight under the dimming.
        case K::section: set(10, 600, 0xFFAC9C7A, 1.5); break;
        case K::plain: set(13, 500, 0xFFF2E6C8); break;
        case K::highlight: set(14, 600, 0xFFE8D59A); break;
        case K::boss: set(12, 500, 0xFFF2E6C8); s.lineHeight = 1.35; break;
        case K::banter: set(12, 500, 0xFFC8B896); s.lineHeight = 1.35; break;
        case K::tap: set(11, 500, 0xFFC8B896); break;
        // A gap is neither measured nor drawn as text, so it keeps the defaults.
        case K::gap: break;
    }
    return s;
}

namespace {

TextStyle styleFor(CombatVictoryOverlay::LineKind kind, bool isShort) { return CombatVictoryOverlay::styleOf(kind, isShort); }

// The space below a line of each kind.
double after(CombatVictoryOverlay::LineKind kind) {
    using K = CombatVictoryOverlay::LineKind;
    // The kinds that fall to the default get their spacing from gap lines of their own in
    // linesFor.
    switch (kind) {
        case K::section:
        case K::plain:
        case K::highlight: return 4;
        case K::boss: return 6;
        default: return 0;
    }
}

}  // namespace

// Names one generic enemy and leaves the rest empty or zero, so the overlay still has a defeated
// section to show.
CombatReward CombatVictoryOverlay::fallbackReward() {
    return CombatReward({AppLocalizations::of().enemyGeneric()}, {}, 0, 0, {}, std::nullopt);
}

// Spacing is a line like the others, one that carries a height instead of a text. Each section
// adds its closing gap inside its own condition, so a section left out leaves no hole in the
// column.
std::vector<CombatVictoryOverlay::Line> CombatVictoryOverlay::linesFor(const CombatReward& r, bool isShort) {
    const auto& t = AppLocalizations::of();
    std::vector<Line> out;
    auto gap = [&](double g) { out.push_back({LineKind::gap, {}, g}); };
    out.push_back({LineKind::title, qs(t.combatVictory())});
    gap(isShort ? 2 : 4);
    out.push_back({LineKind::subtitle, QStringLiteral("VICTORY")});
    gap(isShort ? 10 : 14);
    if (!r.defeated.empty()) {
        out.push_back({LineKind::section, qs(t.combatDefeated())});
        for (const auto& d : r.defeated) out.push_back({LineKind::plain, qs(d)});
        gap(10);
    }
    if (r.hasLoot()) {
        out.push_back({LineKind::section, qs(t.combatLoot())});
        for (const auto& l : r.loot) out.push_back({LineKind::highlight, qs(l)});
        gap(10);
    }
    // Either amount opens the section and each line then has its own test: with no gold and 12
    // experience, the heading is followed by the experience line alone.
    if (r.gold > 0 || r.exp > 0) {
        out.push_back({LineKind::section, qs(t.combatHarvest())});
        if (r.gold >= 1) out.push_back({LineKind::plain, qs(t.combatGoldGain(r.gold))});
        if (r.exp > 0) out.push_back({LineKind::plain, qs(t.combatExpGain(r.exp))});
        gap(10);
    }
    for (const auto& b : r.bossLines) out.push_back({LineKind::boss, qs(b)});
    if (r.banter) {
        // After a boss line, which leaves 6 below itself, this makes 10, the same distance that
        // follows a section.
        gap(4);
        out.push_back({LineKind::banter, qs(*r.banter)});
    }
    gap(isShort ? 12 : 16);
    out.push_back({LineKind::tap, qs(t.combatVictoryTap())});
    return out;
}

CombatVictoryOverlay::CombatVictoryOverlay(CombatReward reward, std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent), _reward(std::move(reward)), _onContinue(std::move(onContinue)), _anim(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("combat-victory"));
    _art.keep(kPicture);
    _anim->setStartValue(0.0);
    _anim->setEndValue(1.0);
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _fade = v.toDouble();
        update();
    });
}

// A widget gets a show event each time it is shown again; the flag lets the fade run for the first
// one alone.
void CombatVictoryOverlay::showEvent(QShowEvent*) {
    if (_started) return;
    _started = true;
    // The fade starts once the first frame is up.
    ui::later(this, [this] {
        const int ms = ui::scaledMs(280);
        // With no time to animate, the text and the picture go straight to full opacity, as no
        // animation step will come to raise it.
        if (ms <= 0) {
            _fade = 1;
            update();
            return;
        }
        _anim->setDuration(ms);
        _anim->start();
    });
}

// The flag is set before the callback runs, so a press or key that arrives during the call finds
// it set and does nothing.
void CombatVictoryOverlay::continueOnce() {
    if (_continued) return;
    _continued = true;
    if (_onContinue) {
        // Called through a local copy: a callback that destroys this overlay would otherwise
        // destroy the very function that is running.
        auto cb = _onContinue;
        cb();
    }
}

// Any mouse button continues. The press is accepted so that it does not travel on to the parent
// widget.
void CombatVictoryOverlay::mousePressEvent(QMouseEvent* e) {
    e->accept();
    continueOnce();
}

void CombatVictoryOverlay::wheelEvent(QWheelEvent* e) {
    // A usual wheel notch of 120 moves the text by 40 pixels, and turning towards the user, a
    // negative delta, scrolls down. The lower limit of 0 is kept here; paintEvent applies the
    // upper one, which depends on the measured text.
    _scroll = std::max(0.0, _scroll - e->angleDelta().y() / 3.0);
    update();
    e->accept();
}

void CombatVictoryOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(std::lround(255 * backdropOpacity))));
    const bool isShort = LandscapeLayout::isShort(QSizeF(size()));
    const double padH = isShort ? 16 : 24, padV = isShort ? 8 : 12;
    const QRectF safe = QRectF(rect()).adjusted(padH, padV, -padH, -padV);
    const double gap = isShort ? 10 : 16;
    const double textFlex = isShort ? 5 : 4, picFlex = isShort ? 5 : 6;
    // With the regular padding and a width of 848, safe is 800 wide and unit is (800 - 16) / 10 =
    // 78.4, which gives the text 313.6 and the picture 470.4. In a very narrow window the unit
    // stops at 0 instead of turning negative.
    const double unit = std::max(0.0, safe.width() - gap) / (textFlex + picFlex);
    const QRectF textSpace(safe.left(), safe.top(), unit * textFlex, safe.height());
    const QRectF picSpace(textSpace.right() + gap, safe.top(), unit * picFlex, safe.height());
    // Set after the dimming is painted, so the backdrop is at full strength from the first frame
    // and only what follows fades in.
    p.setOpacity(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(_fade));

    // The text column: at most 360 wide, at the right of its space, centred vertically.
    const double colW = std::min(360.0, textSpace.width());
    const auto lines = linesFor(_reward, isShort);
    std::vector<double> heights;
    double total = 0;
    for (const auto& l : lines) {
        // A line's height includes the space below it; the drawing loop takes that space off
        // again, so the text gets just the height it was measured at.
        const double h = l.kind == LineKind::gap ? l.gap : measureText(l.text, styleFor(l.kind, isShort), colW).size.height() + after(l.kind);
        heights.push_back(h);
        total += h;
    }
    const double maxScroll = std::max(0.0, total - textSpace.height());
    const double scroll = std::min(_scroll, maxScroll);
    // A column that fits is centred and ignores the scroll. With 500 of text in 400 of space it
    // starts at the top and can move up by at most 100.
    double y = total > textSpace.height() ? textSpace.top() - scroll : textSpace.top() + (textSpace.height() - total) / 2;
    const double x = textSpace.right() - colW;
    p.save();
    // Without the clip, lines scrolled out of the column would show in the padding above and below
    // it.
    p.setClipRect(textSpace);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        if (l.kind != LineKind::gap)
            drawText(p, QRectF(x, y, colW, heights[i] - after(l.kind)), l.text, styleFor(l.kind, isShort));
        y += heights[i];
    }
    p.restore();

    // The picture in a 3:4 box at the right of its space; nothing when it is missing.
    const QPixmap& pic = PictureCache::instance().picture(kPicture);
    if (pic.isNull() || picSpace.width() <= 0) return;
    // The height leads unless the space is too narrow: at 400 high the box is 300 by 400, but in a
    // space 240 wide it becomes 240 by 320.
    QSizeF box(0.75 * picSpace.height(), picSpace.height());
    if (box.width() > picSpace.width()) box = QSizeF(picSpace.width(), picSpace.width() / 0.75);
    // Dividing by the pixel ratio gives the picture's logical size, which is then scaled up or
    // down until it fills the box one way. A square picture in a box of 300 by 400 comes out at
    // 300 by 300.
    const QSizeF fit = QSizeF(pic.size() / pic.devicePixelRatio()).scaled(box, Qt::KeepAspectRatio);
    // The box sits at the right edge of the space with the picture centred across it; vertically
    // the picture is centred in the whole space.
    const QRectF target(picSpace.right() - box.width() + (box.width() - fit.width()) / 2,
                        picSpace.top() + (picSpace.height() - fit.height()) / 2, fit.width(), fit.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawPixmap(target, pic, QRectF(pic.rect()));
}

void CombatVictoryOverlay::keyPressEvent(QKeyEvent* e) {
    // Enter, Space and the back key continue, as a tap anywhere does.
    e->accept();
    const int key = e->key();
    // Repeats are dropped after the event is accepted, so a key still held down when the overlay
    // takes the focus does not dismiss it, and does not reach the parent either.
    if (e->isAutoRepeat()) return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Escape ||
        key == Qt::Key_Back) {
        continueOnce();
    }
}

}  // namespace vorn
