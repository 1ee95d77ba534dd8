/*
 * Puts a compass and an up/down pad on one dark rounded plate and sends the direction of either
 * straight to the controller's move(). Two separate facts decide whether it shows: refresh() reads
 * the fight state and the enabled state from the controller, and placeIn() works out whether the
 * area has room. Both end in syncVisible(), so they may come in either order. The plate stays
 * hidden until placeIn() has found room once.
 */
#include "widgets/floating_move_pad.h"

#include <algorithm>

#include <QPainter>

#include "state/game_controller.h"
#include "ui/exploration/exploration_model.h"
#include "ui/layout/landscape_layout.h"
#include "widgets/direction_pad.h"
#include "widgets/up_down_pad.h"

namespace vorn {
namespace {

constexpr QRgb kBackdrop = 0x8C140F0A;  // dark enough to read the arrows over any line of the log

}  // namespace

FloatingMovePad::FloatingMovePad(GameController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller),
      _pad(new DirectionPad([this](Direction d) { _controller.move(d); }, this)),
      _upDown(new VerticalUpDownPad([this](Direction d) { _controller.move(d); }, this)) {
    setObjectName(QStringLiteral("floating-move-pad"));
    _pad->setObjectName(QStringLiteral("floating-direction-pad"));
    _upDown->setObjectName(QStringLiteral("floating-up-down-pad"));
    hide();
    refresh();
}

void FloatingMovePad::refresh() {
    const DockFacts facts = DockFacts::of(_controller);
    _inCombat = facts.inCombat;
    _pad->setPadEnabled(facts.dockEnabled);
    _upDown->setPadEnabled(facts.dockEnabled);
    syncVisible();
}

void FloatingMovePad::placeIn(const QRect& area) {
    const double s = LandscapeLayout::uiScaleOf(this);
    const double inset = 6 * s, gap = 6 * s;
    const double margin = ExplorationLayoutConstants::floatingPadMarginFor(this);
    const double W = ExplorationLayoutConstants::directionPadWidthFor(this);
    // B is capped at half of W, so twice B is no more than the height given to the pads below:
    // with W at 112, B is at most 56.
    const double B = std::min(ExplorationLayoutConstants::upDownButtonSizeFor(this), W / 2);
    _pad->setPadWidth(W);
    // The metrics go in before _upDown->width() is read for the plate's own width.
    _upDown->setMetrics(B, W);
    const int w = px(inset + W + gap + _upDown->width() + inset);
    const int h = px(inset + W + inset);
    const int m = px(margin);
    _fits = area.width() >= w + 2 * m && area.height() >= h + 2 * m;
    // QRect::right() is left + width - 1, hence the + 1. An area from 0, 400 wide, with m 10 and w
    // 180 gives x = 399 + 1 - 10 - 180 = 210, so the plate ends at 390.
    setGeometry(area.right() + 1 - m - w, area.bottom() + 1 - m - h, w, h);
    _pad->move(px(inset), px(inset));
    _upDown->move(px(inset + W + gap), px(inset));
    syncVisible();
}

void FloatingMovePad::syncVisible() { setVisible(_fits && !_inCombat); }

void FloatingMovePad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kBackdrop));
    const double r = 10 * LandscapeLayout::uiScaleOf(this);
    p.drawRoundedRect(QRectF(rect()), r, r);
}

}  // namespace vorn
