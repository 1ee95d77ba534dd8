/*
 * Draws a scrolling log from pictures of its lines. A change in the controller restarts the newest
 * line's fade if the log grew, and queues one deferred scroll to the end. syncLayout turns the
 * entries into running tops, fingerprints and the bar's range; it runs before a scroll, after a
 * resize or a new cover, and again in each paint, so the layout has caught up when lines are
 * drawn. The paint finds the first line in view by binary search, draws missing pictures and then
 * trims the far ones. Tops, fingerprints and pictures share the entry's index, so they are dropped
 * together on a restart.
 */
#include "widgets/story_log_view.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "state/game_controller.h"
#include "ui/components/skin_scroll_bar.h"
#include "ui/exploration/exploration_model.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

namespace vorn {
namespace {

constexpr double kLineGap = 8;
constexpr int kBarWidth = 8;

// The command flag is mixed in because the same text is styled, and so measured, differently as a
// command.
std::uint64_t fingerprint(const LogEntry& e) {
    return std::hash<std::string>{}(e.text) ^ (e.isCommand ? 0x9e3779b97f4a7c15ULL : 0);
}

// Bytes in device pixels: 300 x 40 at 32 bits counts 48,000. Adding and removing a picture both
// use this sum, which keeps _pictureBytes balanced.
qint64 pictureSize(const QPixmap& pm) {
    return static_cast<qint64>(pm.width()) * pm.height() * std::max(1, pm.depth() / 8);
}

}  // namespace

StoryLogView::StoryLogView(GameController& controller, QWidget* parent)
    : GamePanel(parent), _controller(controller), _bar(new SkinScrollBar(kBarWidth, this)),
      _fadeAnim(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("story-log"));
    _bar->setObjectName(QStringLiteral("story-log-bar"));
    setDark(true);
    setBorder(true);
    setTextured(true);
    setFrameOpacity(0.52);
    setFocusPolicy(Qt::TabFocus);
    Navigator::setWearsRing(this);
    connect(_bar, &QScrollBar::valueChanged, this, [this] { update(); });
    _fadeAnim->setStartValue(0.0);
    _fadeAnim->setEndValue(1.0);
    connect(_fadeAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _fade = v.toDouble();
        update();
    });
    // Entries already in the log count as known, so the first notification does not fade in an old
    // line.
    _knownLength = static_cast<int>(_controller.log.size());
    _listener = _controller.addListener([this] { onLogChanged(); });
    scheduleScrollToBottom();
}

StoryLogView::~StoryLogView() { _controller.removeListener(_listener); }

QString StoryLogView::lineText(const LogEntry& e) {
    return QString::fromStdString(e.isCommand ? commandEchoText(e.text) : e.text);
}

// Measuring and drawing must both take their style from here: another size or weight would wrap
// differently and no longer fit the stored tops.
TextStyle StoryLogView::lineStyle(const QWidget* w, bool isCommand) {
    const auto& skin = GameUiTheme::of(w);
    TextStyle s;
    s.size = 13;
    s.lineHeight = 1.5;
    s.color = argb(isCommand ? skin.accent : skin.textLight);
    s.weight = isCommand ? 600 : 500;
    s.strokeWidth = isCommand ? 1.1 : 0.9;
    s.strokeColor = QColor(0, 0, 0, 184);
    s.align = Qt::AlignLeft | Qt::AlignTop;
    return s;
}

// Only the number of entries is compared here; an entry changed in place is left to the
// fingerprints in syncLayout. A shorter log resets the count without a fade.
void StoryLogView::onLogChanged() {
    const int n = static_cast<int>(_controller.log.size());
    if (n > _knownLength) {
        _knownLength = n;
        if (isVisible()) {
            _fadeAnim->stop();
            _fade = 0;
            // At least 1 ms, even where the scaled duration comes to 0.
            _fadeAnim->setDuration(std::max(1, ui::scaledMs(fadeMs)));
            _fadeAnim->start();
        }
    } else if (n < _knownLength) {
        _knownLength = n;
    }
    scheduleScrollToBottom();
}

// Several changes in one turn share a single scroll. The flag is cleared before the work, so a
// request made during it queues a new one.
void StoryLogView::scheduleScrollToBottom() {
    if (_scrollScheduled) return;
    _scrollScheduled = true;
    ui::later(this, [this] {
        _scrollScheduled = false;
        // The bar's maximum is stale until the new entries are measured, so the layout comes
        // first.
        syncLayout();
        if (_bar->value() != _bar->maximum()) _bar->setValue(_bar->maximum());
        update();
    });
}

bool StoryLogView::atEnd() const { return _bar->value() == _bar->maximum(); }

// A panel of 300 x 200 leaves a list of 254 x 168 at (20, 14).
QRectF StoryLogView::listRect() const {
    // Panel padding, then the list's own padding; the bar sits in the right padding.
    return QRectF(rect()).adjusted(14 + 6, 10 + 4, -(8 + 10 + kBarWidth), -(10 + 8));
}

double StoryLogView::lineHeight() const {
    return measureText(QStringLiteral("Ag"), lineStyle(this, false), 0).size.height();
}

// The panel's height less the list's is the fixed 32 px of padding, so 5 lines of 20 px ask for
// 132.
int StoryLogView::heightForLines(int lines) const {
    return static_cast<int>(std::ceil(lines * lineHeight() + height() - listRect().height()));
}

// The tiny addend keeps a quotient such as 4.9999999 from being floored to 4.
int StoryLogView::visibleLines() const {
    return static_cast<int>(std::floor(std::max(0.0, listRect().height()) / std::max(1.0, lineHeight()) + 1e-6));
}

// Cheap when nothing changed: it compares at most 64 fingerprints and measures only appended
// entries. A new width or a shorter log starts over. The size test must come first, as it keeps
// log[i] in range in the comparison below.
void StoryLogView::syncLayout() {
    const auto& log = _controller.log;
    const double w = textWidth();
    bool restart = w != _layoutWidth || log.size() < _prints.size();
    if (!restart) {
        // Entries are only ever appended; a changed one means a new log. The tail is
        // enough to tell: a new log starts again from a single line.
        const std::size_t from = _prints.size() > 64 ? _prints.size() - 64 : 0;
        for (std::size_t i = from; i < _prints.size() && !restart; ++i) restart = _prints[i] != fingerprint(log[i]);
    }
    if (restart) {
        _tops.clear();
        _prints.clear();
        dropPictures();
        _contentHeight = 0;
        _layoutWidth = w;
    }
    for (std::size_t i = _prints.size(); i < log.size(); ++i) {
        const double h = measureText(lineText(log[i]), lineStyle(this, log[i].isCommand), w).size.height();
        _tops.push_back(_contentHeight);
        _prints.push_back(fingerprint(log[i]));
        // Entries 20 and 40 px high get the tops 0 and 28 and a content height of 76; the gap
        // after the last one counts too.
        _contentHeight += h + kLineGap;
    }
    const double viewH = listRect().height() + 4 + 8;
    // Content of 500 in a list of 168 with no inset scrolls to 500 + 12 - 180 = 332. Setting the
    // range also pulls the bar's current value inside it.
    const int maxScroll = std::max(0, static_cast<int>(std::ceil(_contentHeight + 4 + 8 + bottomInset() - viewH)));
    _bar->setRange(0, maxScroll);
    _bar->setPageStep(std::max(1, static_cast<int>(viewH)));
    _bar->setSingleStep(20);
}

StoryLogView::CoverInsets StoryLogView::coverInsets() const {
    if (_cover.isEmpty()) return {};
    const QRectF list = listRect();
    const double below = std::max(0.0, std::ceil(list.bottom() - _cover.top()) + 2);
    const double beside = std::max(0.0, std::ceil(list.right() - _cover.left()) + 2);
    // Lines end above the cover or wrap before it, whichever leaves more of the
    // list to read: a small pad in a big log costs a strip at the bottom, one
    // covering a small log's corner would leave a line or two above it.
    const double keptAbove = list.width() * std::max(0.0, list.height() - below);
    // With the list 254 x 168 at (20, 14), a cover from (200, 100) takes 84 below or 76 beside.
    // Ending above keeps 254 x 84 = 21,336, wrapping keeps 178 x 168 = 29,904, so the lines wrap.
    // A tie goes to the bottom inset.
    const double keptBeside = std::max(0.0, list.width() - beside) * list.height();
    if (keptBeside > keptAbove) return {0, static_cast<int>(beside)};
    return {static_cast<int>(below), 0};
}

int StoryLogView::bottomInset() const { return coverInsets().bottom; }

double StoryLogView::textWidth() const { return std::max(1.0, listRect().width() - coverInsets().right); }

void StoryLogView::setFloatingCover(const QRect& cover) {
    if (cover == _cover) return;
    // Read before syncLayout moves the maximum; afterwards a reader at the end could look scrolled
    // back and would not be carried along.
    const bool wasAtEnd = atEnd();
    _cover = cover;
    syncLayout();
    if (wasAtEnd) _bar->setValue(_bar->maximum());
    update();
}

QRectF StoryLogView::newestLineRect() const {
    const auto& log = _controller.log;
    // Between an append and the next layout the newest entry has no top yet, so the result is
    // empty then too.
    if (_prints.empty() || _prints.size() != log.size()) return {};
    const std::size_t i = _prints.size() - 1;
    const QRectF list = listRect();
    const QSizeF used = measureText(lineText(log[i]), lineStyle(this, log[i].isCommand), _layoutWidth).size;
    return QRectF(QPointF(list.left(), list.top() + _tops[i] - _bar->value()), used);
}

void StoryLogView::dropPictures() {
    _pictures.clear();
    _pictureBytes = 0;
}

void StoryLogView::trimPictures(std::size_t first, std::size_t last) {
    if (_pictureBytes <= pictureBudgetBytes) return;
    // Farthest from the view go first; the lines in view always stay.
    std::vector<std::pair<std::size_t, std::size_t>> byDistance;
    byDistance.reserve(_pictures.size());
    for (const auto& [i, pic] : _pictures) {
        const std::size_t d = i < first ? first - i : i > last ? i - last : 0;
        if (d > 0) byDistance.emplace_back(d, i);
    }
    std::sort(byDistance.begin(), byDistance.end(), std::greater<>());
    for (const auto& [d, i] : byDistance) {
        if (_pictureBytes <= pictureBudgetBytes) break;
        auto it = _pictures.find(i);
        _pictureBytes -= pictureSize(it->second);
        _pictures.erase(it);
    }
}

void StoryLogView::resizeEvent(QResizeEvent* e) {
    GamePanel::resizeEvent(e);
    _bar->setGeometry(width() - 8 - kBarWidth, 10, kBarWidth, std::max(0, height() - 20));
    const bool wasAtEnd = atEnd();
    syncLayout();
    if (wasAtEnd) _bar->setValue(_bar->maximum());
}

// A common wheel notch of 120 scrolls 60 px; the bar clamps the value at both ends.
void StoryLogView::wheelEvent(QWheelEvent* e) {
    _bar->setValue(_bar->value() - e->angleDelta().y() / 2);
    e->accept();
}

void StoryLogView::scrollByPage(int direction) {
    // A list of 168 with lines of 20 moves by 148, which leaves one line of the last page in view.
    const int page = std::max(1, static_cast<int>(listRect().height() - lineHeight()));
    _bar->setValue(_bar->value() + direction * page);
}

void StoryLogView::keyPressEvent(QKeyEvent* e) {
    const bool plain = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const int line = std::max(1, static_cast<int>(lineHeight()));
    // Shift, Ctrl, Alt or Meta turns the key into an unknown one, which goes to the base class.
    // The keypad modifier is not tested, so keypad arrows still scroll.
    switch (plain ? e->key() : Qt::Key_unknown) {
        case Qt::Key_Up: _bar->setValue(_bar->value() - line); break;
        case Qt::Key_Down: _bar->setValue(_bar->value() + line); break;
        case Qt::Key_PageUp: scrollByPage(-1); break;
        case Qt::Key_PageDown: scrollByPage(1); break;
        case Qt::Key_Home: _bar->setValue(_bar->minimum()); break;
        case Qt::Key_End: _bar->setValue(_bar->maximum()); break;
        default: GamePanel::keyPressEvent(e); return;
    }
    e->accept();
}

void StoryLogView::hideEvent(QHideEvent* e) {
    GamePanel::hideEvent(e);
    // Covered by a fight or left for the title: the pictures are cheap to draw again.
    dropPictures();
}

void StoryLogView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    _backdrop.paint(p, this);
    syncLayout();
    if (_prints.empty()) return;
    const QRectF list = listRect();
    p.setClipRect(list.adjusted(-6, -4, 10, 8));
    const double offset = _bar->value();
    const double top = offset, bottom = offset + list.height() + 12;
    auto first = std::upper_bound(_tops.begin(), _tops.end(), top) - _tops.begin();
    first = std::max<std::ptrdiff_t>(0, first - 1);
    const auto& log = _controller.log;
    const QRgb ink = GameUiTheme::of(this).textLight ^ GameUiTheme::of(this).accent;
    // The colours are baked into the pictures, so they cannot outlive a change of ink.
    if (ink != _pictureInk) {
        dropPictures();
        _pictureInk = ink;
    }
    const qreal dpr = devicePixelRatioF();
    std::size_t last = static_cast<std::size_t>(first);
    for (std::size_t i = static_cast<std::size_t>(first); i < _prints.size() && i < log.size(); ++i) {
        if (_tops[i] > bottom) break;
        last = i;
        const double next = i + 1 < _tops.size() ? _tops[i + 1] : _contentHeight;
        const QSizeF boxSize(_layoutWidth, next - _tops[i] - kLineGap + 2);
        // Looking up a missing line inserts a null pixmap, which marks it as not drawn yet.
        QPixmap& pic = _pictures[i];
        if (pic.isNull()) {
            // Sized in device pixels: 254 x 22 at a ratio of 2 becomes 508 x 44. The 1 x 1 floor
            // avoids a null pixmap, which would be drawn again in each paint.
            pic = QPixmap((boxSize * dpr).toSize().expandedTo(QSize(1, 1)));
            pic.setDevicePixelRatio(dpr);
            pic.fill(Qt::transparent);
            QPainter lp(&pic);
            drawText(lp, QRectF(QPointF(0, 0), boxSize), lineText(log[i]), lineStyle(this, log[i].isCommand));
            _pictureBytes += pictureSize(pic);
        }
        const bool lastLine = i + 1 == _prints.size();
        p.setOpacity(lastLine ? _fade : 1.0);
        p.drawPixmap(QPointF(list.left(), list.top() + _tops[i] - offset), pic);
    }
    trimPictures(static_cast<std::size_t>(first), last);
}

}  // namespace vorn
