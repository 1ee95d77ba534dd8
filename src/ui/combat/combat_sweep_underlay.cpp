#include "ui/combat/combat_sweep_underlay.h"

#include <algorithm>

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>

#include "ui/shown_frame_timer.h"
#include "ui/sprites/entity_sprite.h"

namespace vorn {

namespace {

// The parent's children under `w`, lowest first.
std::vector<QWidget*> widgetsBelow(const QWidget* w) {
    std::vector<QWidget*> out;
    const QWidget* parent = w->parentWidget();
    if (!parent) return out;
    for (QObject* o : parent->children()) {
        if (o == w) break;
        auto* c = qobject_cast<QWidget*>(o);
        if (c && !c->isWindow() && c->isVisibleTo(parent)) out.push_back(c);
    }
    return out;
}

}  // namespace

SweepUnderlay::SweepUnderlay(QWidget* over, QWidget* parent) : QWidget(parent), _over(over) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    stackUnder(over);
    // Qt leaves out of every repaint what an opaque widget above covers, so the
    // widgets beneath never say they changed here. Sprites tell; anything else (a
    // card's frame easing to a new colour, a rebuilt panel) shows within a refresh.
    _refresh = new ShownFrameTimer(this, kRefreshMs, [this] { invalidate(); });
}

bool SweepUnderlay::coveredBelow(const QWidget* over, const QRect& area) {
    const QWidget* parent = over->parentWidget();
    if (!parent || area.isEmpty()) return false;
    // One widget that paints every pixel of itself over all of the area is enough;
    // that is the screen's frame under the fight.
    for (QWidget* below : widgetsBelow(over)) {
        QList<QWidget*> all = below->findChildren<QWidget*>();
        all.prepend(below);
        for (const QWidget* w : all) {
            if (!w->testAttribute(Qt::WA_OpaquePaintEvent) || !w->isVisibleTo(parent)) continue;
            if (QRect(w->mapTo(parent, QPoint(0, 0)), w->size()).contains(area)) return true;
        }
    }
    return false;
}

std::vector<QRect> SweepUnderlay::inBands(const QRegion& region, int rows) {
    std::vector<QRect> out;
    for (const QRect& r : region)
        for (int y = r.top(); y <= r.bottom(); y += rows) out.emplace_back(r.left(), y, r.width(), std::min(rows, r.bottom() + 1 - y));
    return out;
}

void SweepUnderlay::expectNeedle(const QRegion& region) { _expected += region & rect(); }

void SweepUnderlay::invalidate() {
    _stale = rect();
    watchSprites();
    update();
}

void SweepUnderlay::resizeEvent(QResizeEvent*) {
    _copy = QPixmap(size() * devicePixelRatioF());
    _copy.setDevicePixelRatio(devicePixelRatioF());
    invalidate();
}

void SweepUnderlay::showEvent(QShowEvent*) { invalidate(); }

void SweepUnderlay::watchSprites() {
    for (const auto& s : _sprites)
        if (s) disconnect(s, nullptr, this, nullptr);
    _sprites.clear();
    const QWidget* parent = parentWidget();
    if (!parent) return;
    // A sprite's new frame may fall in the very square a needle frame repaints, and
    // then nothing else tells that the copy there is out of date.
    for (QWidget* below : widgetsBelow(this)) {
        for (EntitySprite* s : below->findChildren<EntitySprite*>()) {
            if (!s->isVisibleTo(parent)) continue;
            if (!QRect(s->mapTo(parent, QPoint(0, 0)), s->size()).intersects(geometry())) continue;
            _sprites.emplace_back(s);
            connect(s, &EntitySprite::pictureChanged, this, [this, s] {
                const QRect square = QRect(s->mapTo(parentWidget(), QPoint(0, 0)) - pos(), s->size()) & rect();
                _stale += square;
                update(square);
            });
        }
    }
}

void SweepUnderlay::copyUnder(QPainter& p, const QRegion& region) {
    for (QWidget* below : widgetsBelow(this)) {
        const QPoint offset = below->pos() - pos();  // its coordinates to this widget's
        const QRegion source = region.translated(-offset) & below->rect();
        if (source.isEmpty()) continue;
        below->render(&p, source.boundingRect().topLeft() + offset, source,
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
}

void SweepUnderlay::paintEvent(QPaintEvent* e) {
    const QRegion asked = e->region();
    // Rendered elsewhere (a grab, a page's picture for its transition), it is drawn
    // afresh and leaves what the needle asked of the screen's next paint as it is.
    QBackingStore* store = window()->backingStore();
    const bool onScreen = store && redirected(nullptr) == store->paintDevice();
    const QRegion unexpected = onScreen ? asked - _expected : asked;
    if (onScreen) _expected = QRegion();
    if (!unexpected.isEmpty()) {
        // Something besides the needle repainted here. Copied afresh as a whole, as a
        // change may also reach into the needle's own squares; and a change no watched
        // sprite explains may come from a card or sprite made since.
        if (!(unexpected - _stale).isEmpty()) watchSprites();
        _stale += asked;
    }
    const QRegion copy = _stale & asked;
    if (!copy.isEmpty()) {
        ++_copies;
        QPainter cp(&_copy);
        copyUnder(cp, copy);
        _stale -= copy;
    }
    QPainter p(this);
    const qreal dpr = _copy.devicePixelRatio();
    for (const QRect& r : inBands(asked))
        p.drawPixmap(QRectF(r), _copy, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
}

}  // namespace vorn
