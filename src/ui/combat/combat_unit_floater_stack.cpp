/*
 * Runs the short-lived effects over one card from a single timer and paints them by elapsed time.
 * Handing in changed floaters or a new crit count records a start time and calls tick, which works
 * out whether anything is still running and starts or stops the timer and shows or hides the
 * widget to match. Each effect's progress is computed from the clock when asked for, so a late
 * tick costs a frame and does not lengthen the effect.
 */
#include "ui/combat/combat_unit_floater_stack.h"

#include <algorithm>

#include <QPainter>
#include <QTimer>

#include "ui/ui_timing.h"

namespace vorn {

CombatUnitFloaterStack::CombatUnitFloaterStack(QWidget* parent) : QWidget(parent), _timer(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _timer->setInterval(16);
    connect(_timer, &QTimer::timeout, this, [this] { tick(); });
    if (parent) hide();  // until it has something to draw
}

void CombatUnitFloaterStack::setCardRect(const QRectF& card) {
    if (card == _card) return;
    _card = card;
    update();
}

// Rebuilds the list in the order given, matched by id. A known id keeps its start time while its
// spec is refreshed, a new id starts now, and an id no longer handed in is dropped even midway.
void CombatUnitFloaterStack::setFloaters(const std::vector<CombatFloaterSpec>& floaters) {
    std::vector<Running> next;
    next.reserve(floaters.size());
    const qint64 now = ui::nowMs();
    for (const auto& spec : floaters) {
        auto it = std::find_if(_floaters.begin(), _floaters.end(), [&](const Running& r) { return r.spec.id == spec.id; });
        next.push_back(it != _floaters.end() ? Running{spec, it->start} : Running{spec, now});
    }
    // Compared while _floaters still holds the old list; handing in the same list again causes no
    // tick and no repaint.
    const bool changed = next.size() != _floaters.size() ||
                         !std::equal(next.begin(), next.end(), _floaters.begin(), [](const Running& a, const Running& b) {
                             return a.spec == b.spec && a.start == b.start;
                         });
    _floaters = std::move(next);
    if (changed) tick();
}

// Any positive count unlike the last one asks for a spark. It is remembered even while a spark is
// running, so that request is not made up for later. A count of 0 or less leaves the remembered
// one as it is.
void CombatUnitFloaterStack::setCritCount(int critCount) {
    if (critCount == _lastCritCount || critCount <= 0) return;
    _lastCritCount = critCount;
    if (sparkShown()) return;  // a running spark is not restarted
    _showSpark = true;
    _sparkStart = ui::nowMs();
    tick();
}

// A scaled duration of 0 counts as finished, which also keeps the division from meeting a zero.
// With a scaled duration of 400 ms, 100 ms after the start gives 0.25.
double CombatUnitFloaterStack::progress(qint64 start, int durationMs) const {
    const int ms = ui::scaledMs(durationMs);
    if (ms <= 0) return 1.0;
    return std::clamp(static_cast<double>(ui::nowMs() - start) / ms, 0.0, 1.0);
}

void CombatUnitFloaterStack::tick() {
    // A finished spark is dropped first, so that below the flag stands for a spark still in
    // progress.
    if (_showSpark && progress(_sparkStart, CombatCritSparkLook::durationMs) >= 1.0) _showSpark = false;
    bool running = _showSpark;
    // Finished floaters stay in the list: setFloaters needs their start time, or the same record
    // handed in again would play a second time.
    for (const auto& f : _floaters) running = running || progress(f.start, CombatFloaterLook::durationMs) < 1.0;
    if (running && !_timer->isActive()) _timer->start();
    if (!running) _timer->stop();
    update();
    // At rest it draws nothing (a floater that has run its course is wholly faded),
    // and hidden it is not asked to: shown, it would paint over every sprite frame
    // and needle frame beneath its margin. Without a parent it would be a window.
    if (parentWidget() && isHidden() == running) setVisible(running);
}

// Asks the clock as well as the flag, since the flag is not cleared until the next tick.
bool CombatUnitFloaterStack::sparkShown() const {
    return _showSpark && progress(_sparkStart, CombatCritSparkLook::durationMs) < 1.0;
}

std::vector<QString> CombatUnitFloaterStack::floaterIds() const {
    std::vector<QString> out;
    for (const auto& f : _floaters) out.push_back(f.spec.id);
    return out;
}

double CombatUnitFloaterStack::floaterProgress(const QString& id) const {
    for (const auto& f : _floaters)
        if (f.spec.id == id) return progress(f.start, CombatFloaterLook::durationMs);
    return -1;
}

// Each further floater sits 4 pixels higher: with the card's top at 44, index 0 is anchored at 48
// and index 2 at 40.
QPointF CombatUnitFloaterStack::anchorFor(std::size_t index) const {
    return {_card.center().x(), _card.top() + 4 - 4.0 * static_cast<double>(index)};
}

QRectF CombatUnitFloaterStack::playBox() const {
    QRectF box = QRectF(rect());
    if (const QWidget* parent = parentWidget()) {
        constexpr double inset = 3;
        // The parent's area is first moved into this widget's coordinates. At x = -10 in a parent
        // 400 wide it spans 10 to 410, and 13 to 407 after the inset.
        box &= QRectF(QPointF(-pos()), QSizeF(parent->size())).adjusted(inset, inset, -inset, -inset);
    }
    return box;
}

// Passes the same anchor, progress and box as paintEvent; the two must change together for the
// answer to match the drawing.
QRectF CombatUnitFloaterStack::floaterRect(const QString& id) const {
    for (std::size_t i = 0; i < _floaters.size(); ++i) {
        const auto& f = _floaters[i];
        if (f.spec.id == id)
            return CombatFloaterLook::boxAt(anchorFor(i), f.spec, progress(f.start, CombatFloaterLook::durationMs),
                                            playBox());
    }
    return {};
}

void CombatUnitFloaterStack::paintEvent(QPaintEvent*) {
    if (_floaters.empty() && !_showSpark) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = _card.center().x();
    // The spark is painted first, so the floaters lie over it.
    if (_showSpark) {
        const double s = CombatCritSparkLook::side;
        CombatCritSparkLook::paint(p, QRectF(cx - s / 2, _card.top() + 8, s, s),
                                   progress(_sparkStart, CombatCritSparkLook::durationMs));
    }
    const QRectF box = playBox();
    for (std::size_t i = 0; i < _floaters.size(); ++i) {
        const auto& f = _floaters[i];
        CombatFloaterLook::paint(p, anchorFor(i), f.spec, progress(f.start, CombatFloaterLook::durationMs), box);
    }
}

}  // namespace vorn
