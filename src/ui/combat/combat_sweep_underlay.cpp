#include "ui/combat/combat_sweep_underlay.h"

#include <algorithm>

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>

#include "ui/components/region_paint.h"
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
    // widgets beneath never say they changed here. Sprites tell, and so does a
    // repaint of the part of a widget still in view; a change wholly out of view
    // shows within a refresh.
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

void SweepUnderlay::setLayers(std::function<void(QPainter&, const QRect&)> cover,
                              std::function<void(QPainter&, const QRegion&)> over) {
    _cover = std::move(cover);
    _overCopy = std::move(over);
    invalidate();
}

bool SweepUnderlay::paintsOnScreen() const {
    QBackingStore* store = window()->backingStore();
    return store && redirected(nullptr) == store->paintDevice();
}

void SweepUnderlay::expectNeedle(const QRegion& region) { _expected += region & rect(); }

void SweepUnderlay::invalidate() {
    _stale = rect();
    watchBelow();
    update();
}

void SweepUnderlay::markStale(const QRect& area) {
    const QRect r = area & rect();
    if (r.isEmpty()) return;
    _stale += r;
    update(r);
}

bool SweepUnderlay::eventFilter(QObject* watched, QEvent* event) {
    // A widget repainting what shows of it beside this one may have changed under
    // it too: the whole of it here is copied again. Qt leaves this widget's part
    // out of what it asks again, so it is asked for here. Sprites say so themselves.
    if (event->type() == QEvent::Paint && !_copying && parentWidget() && !qobject_cast<EntitySprite*>(watched)) {
        const auto* w = static_cast<QWidget*>(watched);
        markStale(QRect(w->mapTo(parentWidget(), QPoint(0, 0)) - pos(), w->size()));
    }
    return QWidget::eventFilter(watched, event);
}

void SweepUnderlay::resizeEvent(QResizeEvent*) {
    _copy = QImage(size() * devicePixelRatioF(), QImage::Format_RGB32);
    _copy.setDevicePixelRatio(devicePixelRatioF());
    invalidate();
}

void SweepUnderlay::showEvent(QShowEvent*) { invalidate(); }

void SweepUnderlay::watchBelow() {
    for (const auto& s : _sprites)
        if (s) disconnect(s, nullptr, this, nullptr);
    _sprites.clear();
    for (const auto& w : _watched)
        if (w) w->removeEventFilter(this);
    _watched.clear();
    const QWidget* parent = parentWidget();
    if (!parent) return;
    for (QWidget* below : widgetsBelow(this)) {
        QList<QWidget*> all = below->findChildren<QWidget*>();
        all.prepend(below);
        for (QWidget* w : all) {
            if (!w->isVisibleTo(parent)) continue;
            if (!QRect(w->mapTo(parent, QPoint(0, 0)), w->size()).intersects(geometry())) continue;
            _watched.emplace_back(w);
            w->installEventFilter(this);
            // A sprite's new frame may fall in the very square a needle frame repaints,
            // or wholly under this widget, and then nothing else tells that the copy
            // there is out of date.
            auto* s = qobject_cast<EntitySprite*>(w);
            if (!s) continue;
            _sprites.emplace_back(s);
            connect(s, &EntitySprite::pictureChanged, this,
                    [this, s] { markStale(QRect(s->mapTo(parentWidget(), QPoint(0, 0)) - pos(), s->size())); });
        }
    }
}

void SweepUnderlay::copyUnder(QPainter& p, const QRegion& region) {
    _copying = true;
    for (QWidget* below : widgetsBelow(this)) {
        const QPoint offset = below->pos() - pos();  // its coordinates to this widget's
        const QRegion source = region.translated(-offset) & below->rect();
        if (source.isEmpty()) continue;
        below->render(&p, source.boundingRect().topLeft() + offset, source,
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    _copying = false;
}

void SweepUnderlay::paintEvent(QPaintEvent* e) {
    const QRegion asked = e->region();
    if (!paintsOnScreen()) {
        // Rendered elsewhere (a grab, a page's picture for its transition): what lies
        // under it afresh, without the cover and the needle, and what the needle
        // asked of the screen's next paint is left as it is.
        QImage fresh(_copy.size(), _copy.format());
        fresh.setDevicePixelRatio(_copy.devicePixelRatio());
        {
            QPainter fp(&fresh);
            copyUnder(fp, asked);
        }
        QPainter p(this);
        drawPictureIn(p, asked, fresh, QPointF(0, 0));
        return;
    }
    const QRegion unexpected = asked - _expected;
    _expected = QRegion();
    if (!(unexpected - _stale).isEmpty()) {
        // Something besides the needle and the watched sprites repainted here. Copied
        // afresh as a whole, as a change may also reach into the needle's own squares;
        // and it may come from a card or sprite made since.
        watchBelow();
        _stale += asked;
    }
    const QRegion copy = _stale & asked;
    if (!copy.isEmpty()) {
        ++_copies;
        QPainter cp(&_copy);
        copyUnder(cp, copy);
        if (_cover) {
            for (const QRect& r : inBands(copy)) {
                cp.save();
                cp.setClipRect(r);
                _cover(cp, r);
                cp.restore();
            }
        }
        _stale -= copy;
    }
    QPainter p(this);
    drawPictureIn(p, asked, _copy, QPointF(0, 0));
    if (_overCopy) _overCopy(p, asked);
}

}  // namespace vorn
