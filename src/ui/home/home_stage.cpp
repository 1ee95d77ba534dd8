/*
 * Paints the title as one opaque layer: backdrop, hero, pictures of the still controls, aura,
 * moving pointer effects and focus ring, in that order from the bottom up. The frame tick steps
 * the motions and asks to repaint what they changed, while event filters and look signals do the
 * same for controls that change or move. The pixels up to and including the aura are kept in
 * _under around the moving effects, and _underKept says which of them still hold. A paint copies
 * those back instead of drawing them, so a change below the moving effects shows there only once
 * its area has left _underKept.
 */
#include "ui/home/home_stage.h"

#include <cstring>

#include <QPaintEvent>
#include <QPainter>

#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/region_paint.h"
#include "ui/home/home_hero_art.h"

namespace vorn {

namespace {

// What changes how a control looks without the control's own say: Qt repaints
// a control on these itself.
bool changesLook(QEvent::Type t) {
    switch (t) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::EnabledChange:
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::LanguageChange:
        case QEvent::LocaleChange:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ScreenChangeInternal:
            return true;
        default:
            return false;
    }
}

// These change where a widget stands, whether it shows or what covers it, so the place it left
// needs painting as well as the one it takes.
bool movesOrHides(QEvent::Type t) {
    return t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide ||
           t == QEvent::ParentChange || t == QEvent::ZOrderChange;
}

}  // namespace

HomeStage::HomeStage(HomePointerChannel* channel, HomeAmbientBackground* backdrop, HomeHeroArt* hero, QWidget* parent)
    : HomePointerFxOverlay(channel, parent), _backdrop(backdrop), _hero(hero) {
    // Every pixel is this layer's: nothing beneath it is painted while it shows.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The base constructor turned this on; here it is taken back.
    setAttribute(Qt::WA_NoSystemBackground, false);
    // Its pieces cost no painter set-up here: the few pixels the rings and the
    // orbit touch, not the square around them.
    setRepaintCells(16);
    if (_backdrop) {
        _backdrop->setDriven(true);
        watch(_backdrop);
    }
    if (_hero) {
        _hero->setDriven(true);
        watch(_hero);
    }
}

// Ends the driving begun in the constructor, so neither widget is left waiting for steps that no
// longer come.
HomeStage::~HomeStage() {
    if (_backdrop) _backdrop->setDriven(false);
    if (_hero) _hero->setDriven(false);
}

void HomeStage::watch(QWidget* w) {
    // The widget and all that carries it: a column laid out again moves its
    // controls without telling them.
    for (QWidget* c = w; c && c != parentWidget(); c = c->parentWidget()) {
        // Controls in one column share their carriers, so a carrier already listed by an earlier
        // call is passed over.
        bool known = false;
        for (const auto& seen : _watched) known = known || seen == c;
        if (known) continue;
        c->installEventFilter(this);
        _watched.emplace_back(c);
    }
}

void HomeStage::setStills(const std::vector<QWidget*>& stills) {
    // Drops the old lookChanged connections, so a control that is in both lists does not answer
    // twice. The event filters stay: a control no longer listed counts as a carrier from then on,
    // and its moves repaint the whole layer.
    for (Still& s : _stills) {
        if (s.widget) s.widget->disconnect(this);
    }
    _stills.clear();
    _stills.reserve(stills.size());
    for (QWidget* w : stills) {
        _stills.push_back(Still{w, {}, {}, true});
        watch(w);
        // The entry is looked up at each signal rather than captured, because _stills is rebuilt
        // by the next call and a kept reference would dangle.
        auto changed = [this, w] {
            if (Still* s = stillOf(w)) {
                s->stale = true;
                changedBeneath(QRegion(s->at) + shownRect(w));
            }
        };
        if (auto* b = qobject_cast<PressableBase*>(w)) connect(b, &PressableBase::lookChanged, this, changed);
        if (auto* t = qobject_cast<GameOutlinedText*>(w)) connect(t, &GameOutlinedText::lookChanged, this, changed);
    }
    update();
}

HomeStage::Still* HomeStage::stillOf(const QObject* w) {
    for (Still& s : _stills) {
        if (s.widget == w) return &s;
    }
    return nullptr;
}

// Goes by way of the parent, since mapTo needs an ancestor of w; w must therefore lie somewhere
// beneath parentWidget(). With w at (300, 200) in the parent and this layer at (0, 50), the answer
// is (300, 150).
QPoint HomeStage::origin(const QWidget* w) const {
    return mapFrom(parentWidget(), w->mapTo(parentWidget(), QPoint(0, 0)));
}

// Cuts the widget by each carrier and by this layer, as Qt would clip it: a control 100 wide at x
// 350 in a column that ends at 400 shows 50. Hidden or null widgets give an empty rectangle, which
// callers take as nothing to draw.
QRect HomeStage::shownRect(const QWidget* w) const {
    if (!w || !w->isVisibleTo(parentWidget())) return {};
    QRect r(origin(w), w->size());
    for (const QWidget* c = w->parentWidget(); c && c != parentWidget(); c = c->parentWidget()) {
        r &= QRect(origin(c), c->size());
    }
    return r & rect();
}

void HomeStage::takePicture(Still& s) {
    const double dpr = devicePixelRatioF();
    const QSize dev = (QSizeF(s.widget->size()) * dpr).toSize();
    // Cleared before the render, so a change of look that arrives meanwhile marks the picture
    // stale again and is not lost.
    s.stale = false;
    if (dev.isEmpty()) {
        s.picture = QImage();
        return;
    }
    if (s.picture.size() != dev || s.picture.devicePixelRatio() != dpr) {
        s.picture = QImage(dev, QImage::Format_ARGB32_Premultiplied);
        s.picture.setDevicePixelRatio(dpr);
    }
    s.picture.fill(Qt::transparent);
    // Without DrawWindowBackground, what the control leaves unpainted stays transparent and the
    // backdrop shows through.
    s.widget->render(&s.picture, QPoint(), QRegion(), QWidget::DrawChildren);
    ++_taken;
}

bool HomeStage::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    Still* s = stillOf(watched);
    if (s && changesLook(t)) s->stale = true;
    if (movesOrHides(t) || (s && changesLook(t))) {
        if (watched == _backdrop || watched == _hero || s) {
            // Where it was and where it is now.
            QRegion was;
            // A Move or Hide event comes after the fact, so the old place is known only from the
            // last paint, which recorded it.
            if (s) was = s->at;
            if (watched == _hero) was = _heroAt;
            changedBeneath(was + shownRect(static_cast<QWidget*>(watched)));
        } else {
            // What carries the controls moved them all.
            changedBeneath(rect());
        }
    }
    return HomePointerFxOverlay::eventFilter(watched, event);
}

void HomeStage::resizeEvent(QResizeEvent* e) {
    HomePointerFxOverlay::resizeEvent(e);
    changedBeneath(rect());
}

// Both halves are needed: with update() alone, the next paint would copy the old pixels back from
// _under.
void HomeStage::changedBeneath(const QRegion& region) {
    _underKept -= region;
    update(region);
}

// The aura is part of the kept pixels, so its old and new places both leave them. The change
// counter is compared, not the rectangle, because a fade alters the pixels without moving them. In
// onFrame the region from step() already asks for both places to be repainted.
void HomeStage::noteAura() {
    if (auraChanges() == _auraSeen) return;
    _underKept -= QRegion(_auraWas) + auraRect();
    _auraWas = auraRect();
    _auraSeen = auraChanges();
}

void HomeStage::onFrame() {
    QRegion dirty = step();
    noteAura();
    // The backdrop and the hero move at a third of the effects' rate, on the
    // same ticks: one pass paints all that moved.
    if (++_ticks % HomeHeroArt::ticksPerFrame == 0) {
        QRegion beneath;
        if (_backdrop && _backdrop->isVisibleTo(parentWidget()))
            beneath += _backdrop->stepDriven().translated(origin(_backdrop)) & shownRect(_backdrop);
        if (_hero && _hero->isVisibleTo(parentWidget())) beneath += _hero->step().translated(origin(_hero)) & shownRect(_hero);
        // Only what moved beneath leaves the kept pixels. The area of the orbit, trail and rings
        // stays, as they are drawn over the kept pixels and never into them.
        _underKept -= beneath;
        dirty += beneath;
    }
    if (!dirty.isEmpty()) update(dirty);
}

// Repaints the old place and the new. The kept pixels are untouched, since the ring is drawn above
// them; a null target just clears it.
void HomeStage::showRing(QWidget* target, QRect ring, QColor accent) {
    if (target == _ringTarget && ring == _ring && accent == _ringAccent) return;
    update(_ring);
    _ringTarget = target;
    _ring = target ? ring : QRect();
    _ringAccent = accent;
    update(_ring);
}

// Copies rows of 4-byte pixels. The region is in this layer's pixels and each shift leads from
// there into one picture: with _underAt starting at (100, 40), pixel (110, 45) is read at row 5,
// byte 40. Nothing is clipped here, so the region must lie within both pictures.
void HomeStage::copyBetween(uchar* to, qsizetype toStride, QPoint toShift, const uchar* from, qsizetype fromStride,
                            QPoint fromShift, const QRegion& region) {
    for (const QRect& r : region) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            std::memcpy(to + (y + toShift.y()) * toStride + (r.left() + toShift.x()) * 4,
                        from + (y + fromShift.y()) * fromStride + (r.left() + fromShift.x()) * 4,
                        static_cast<std::size_t>(r.width()) * 4);
        }
    }
}

void HomeStage::paintBackdrop(QPainter& p, const QRegion& region) {
    const QRect shown = shownRect(_backdrop);
    const QRegion under = region & shown;
    if (under.isEmpty()) return;
    const QPoint at = origin(_backdrop);
    const double dpr = devicePixelRatioF();
    std::vector<QRect> rects;
    rects.reserve(static_cast<std::size_t>(under.rectCount()));
    const std::optional<RawTarget> raw = dpr == 1 ? rawTarget(p) : std::nullopt;
    if (raw) {
        // Straight into the window's pixels: no picture of the backdrop alone is
        // copied, then copied again.
        const QRect inside = raw->bounds.translated(-raw->offset - at);
        // The areas go over in the backdrop's own pixels, cut to the target's bounds brought into
        // the same terms; offset plus at leads back to the target.
        for (const QRect& r : under) rects.push_back(r.translated(-at) & inside);
        _backdrop->paintDriven(raw->bits, raw->stride, raw->offset + at, rects);
        return;
    }
    // Scaled or otherwise out of reach: drawn into a picture of its own first.
    const QSize dev = (QSizeF(_backdrop->size()) * dpr).toSize();
    if (_frame.size() != dev) _frame = QImage(dev, QImage::Format_RGB32);
    _frame.setDevicePixelRatio(1);
    const QRect inside(QPoint(0, 0), dev);
    for (const QRect& r : under) {
        // Rounded outwards, so partly covered pixels are drawn too: at a ratio of 1.5, a piece 1
        // wide at x 1 spans 1.5 to 3 and takes pixels 1 and 2.
        rects.push_back(QRectF(QPointF(r.topLeft() - at) * dpr, QSizeF(r.size()) * dpr).toAlignedRect() & inside);
    }
    _backdrop->paintDriven(_frame.bits(), _frame.bytesPerLine(), {}, rects);
    _frame.setDevicePixelRatio(dpr);
    drawPictureIn(p, under, _frame, at);
}

void HomeStage::paintEvent(QPaintEvent* e) {
    const QRegion region = e->region();
    const double dpr = devicePixelRatioF();
    // Taken only now, so several changes between two paints cost one render.
    for (Still& s : _stills) {
        if (!s.widget) continue;
        const QSize size = (QSizeF(s.widget->size()) * dpr).toSize();
        if (s.stale || s.picture.size() != size || s.picture.devicePixelRatio() != dpr) takePicture(s);
    }
    // Shown again after the evening's pages, the backdrop starts from the frame of now.
    if (_backdrop && _backdrop->isVisibleTo(parentWidget()) && _backdrop->prepareDriven()) {
        _underKept = QRegion();
        // This paint cannot reach beyond its region, so a second one is asked for the rest.
        if (region != QRegion(rect())) update();
    }
    QPainter p(this);
    // Most frames move only the orbit, trail and rings: what lies under them
    // is kept around them, copied back, and drawn over.
    const std::optional<RawTarget> target = dpr == 1 ? rawTarget(p) : std::nullopt;
    const RawTarget* raw = target ? &*target : nullptr;
    QRegion fresh = region;
    if (raw) {
        // The aura and the reach have to be those of the frame being painted before any kept pixel
        // is reused.
        ensureAdvanced();
        noteAura();
        const QRect reach = movingReach() & rect();
        // The kept square is wider than the reach by a margin, so small moves of the pointer still
        // fall inside it. Once the reach leaves it, the square is placed anew and nothing in it
        // counts as kept.
        if (!reach.isEmpty() && !_underAt.contains(reach)) {
            _underAt = reach.adjusted(-kUnderMargin, -kUnderMargin, kUnderMargin, kUnderMargin) & rect();
            if (_under.size() != _underAt.size()) _under = QImage(_underAt.size(), QImage::Format_RGB32);
            _underKept = QRegion();
        }
        const QRegion reused = region & _underKept;
        copyBetween(raw->bits, raw->stride, raw->offset, _under.constBits(), _under.bytesPerLine(), -_underAt.topLeft(),
                    reused);
        // Everything up to the aura is drawn in fresh alone: of 100 rows asked for with 90 kept,
        // 10 are drawn.
        fresh -= reused;
    }
    if (_backdrop && _backdrop->isVisibleTo(parentWidget())) paintBackdrop(p, fresh);
    if (_hero) {
        _heroAt = shownRect(_hero);
        if (!_heroAt.isEmpty()) drawPictureIn(p, fresh & _heroAt, _hero->picture(), origin(_hero));
    }
    for (Still& s : _stills) {
        // Recorded even when nothing of it is drawn, because eventFilter needs the last place to
        // repaint after a move.
        s.at = shownRect(s.widget);
        if (!s.at.isEmpty()) drawPictureIn(p, fresh & s.at, s.picture, origin(s.widget));
    }
    paintAura(p, fresh);
    // Has to stand between the aura and the moving effects: earlier, the aura would be missing
    // from the kept pixels; later, the orbit and rings would be copied in and leave trails.
    if (raw && !_under.isNull()) {
        const QRegion kept = fresh & _underAt;
        copyBetween(_under.bits(), _under.bytesPerLine(), -_underAt.topLeft(), raw->bits, raw->stride, raw->offset, kept);
        _underKept += kept;
    }
    // Over the whole region, not just fresh, since the pixels copied back hold no moving effects.
    paintMoving(p, region);
    if (_ringTarget && !_ring.isEmpty()) {
        const QSize ringDev = (QSizeF(_ring.size()) * dpr).toSize();
        const QString key = _ringAccent.name(QColor::HexArgb);
        // The ring is drawn once per size, ratio and colour, opacity included, and copied from
        // then on.
        if (_ringPicture.size() != ringDev || _ringPicture.devicePixelRatio() != dpr || _ringKey != key) {
            _ringPicture = QImage(ringDev, QImage::Format_ARGB32_Premultiplied);
            _ringPicture.setDevicePixelRatio(dpr);
            _ringPicture.fill(Qt::transparent);
            QPainter rp(&_ringPicture);
            FocusRing::paintRing(rp, _ring.size(), _ringAccent);
            _ringKey = key;
        }
        drawPictureIn(p, region & _ring, _ringPicture, _ring.topLeft());
    }
}

}  // namespace vorn
