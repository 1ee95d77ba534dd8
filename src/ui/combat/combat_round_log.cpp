/*
 * Shows the fight's lines, followed by the messages of the round's steps, as a scrolling list of
 * coloured text. New data is merged into one list of entries, with measured heights and drawn
 * texts kept in parallel lists under the same index. The heights set the scroll bar's range, and
 * the bar's value is the one record of the scroll position: wheel and drag change it, and painting
 * reads it. While the view is at the end it follows new entries; a flag tells the log's own bar
 * changes from the player's.
 */
#include "ui/combat/combat_round_log.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "l10n/app_localizations.h"
#include "ui/combat/combat_text.h"
#include "ui/components/skin_scroll_bar.h"

namespace vorn {

using combat_ui::qs;

namespace {
constexpr double kPadH = 12, kPadV = 10;
// The bar sits at the right of the list; the text keeps clear of it whether it shows or not.
constexpr int kBarWidth = 6;
constexpr double kBarGap = 6;
constexpr double kWheelStep = 40;  // pixels per notch
}  // namespace

CombatRoundLog::CombatRoundLog(QWidget* parent) : GamePanel(parent), _bar(new SkinScrollBar(kBarWidth, this)) {
    setObjectName(QStringLiteral("combat-round-log"));
    _bar->setObjectName(QStringLiteral("combat-round-log-bar"));
    _bar->hide();
    setDark(true);
    setBorder(true);
    setFrameOpacity(0.52);
    connect(_bar, &QScrollBar::valueChanged, this, [this](int value) {
        // Scrolled by the player: back at the end follows the fight again, anywhere above stays put.
        if (!_syncing) _follow = value >= _bar->maximum();
        update();
    });
}

double CombatRoundLog::scrollOffset() const { return _bar->value(); }

QColor CombatRoundLog::colorFor(const std::optional<CombatActionKind>& kind) const {
    const auto& skin = GameUiTheme::of(this);
    // Entries from the plain lines carry no kind and take the light text colour.
    if (!kind) return argb(skin.textLight);
    switch (*kind) {
        case CombatActionKind::attack:
        case CombatActionKind::skill:
        case CombatActionKind::statusTick: return QColor::fromRgba(0xFFFF9999);
        case CombatActionKind::heal: return QColor::fromRgba(0xFF88FFAA);
        case CombatActionKind::statusApply: return QColor::fromRgba(0xFF88CCFF);
        case CombatActionKind::statusExpire:
        case CombatActionKind::statusResist: return argb(skin.textMuted);
        case CombatActionKind::actionSkipped: return QColor::fromRgba(0xFFDDDDDD);
        case CombatActionKind::death: return QColor::fromRgba(0xFFFF6666);
        default: return argb(skin.textLight);
    }
}

TextStyle CombatRoundLog::entryStyle(const std::optional<CombatActionKind>& kind) const {
    return combat_ui::outlined(_compact ? 12 : 14, 600, colorFor(kind), 1.0);
}

void CombatRoundLog::setData(const std::vector<std::string>& lines, const std::vector<CombatActionStep>& roundSteps,
                             bool compact) {
    std::vector<std::pair<std::string, CombatActionKind>> steps;
    steps.reserve(roundSteps.size());
    for (const auto& st : roundSteps)
        if (!st.message.empty()) steps.emplace_back(st.message, st.kind);
    // Unchanged data leaves the version alone, so the picture already drawn still matches its key.
    if (compact == _compact && lines == _sourceLines && steps == _sourceSteps) return;
    // Counts the leading lines that stayed the same. If the lines were a, b with step c and are
    // now a, b, c, then kept is 2: a and b are reused, and c is added again as a plain line
    // without a kind.
    std::size_t kept = 0;
    while (kept < lines.size() && kept < _sourceLines.size() && lines[kept] == _sourceLines[kept]) ++kept;
    std::vector<Entry> next;
    next.reserve(lines.size() + steps.size());
    next.insert(next.end(), _entries.begin(), _entries.begin() + static_cast<std::ptrdiff_t>(kept));
    for (std::size_t i = kept; i < lines.size(); ++i) next.push_back({qs(lines[i]), std::nullopt});
    for (const auto& [text, kind] : steps) next.push_back({qs(text), kind});
    _sourceLines = lines;
    _sourceSteps = std::move(steps);
    // Heights stay valid for the lines kept, unless the text size changed with the layout.
    if (compact != _compact) _laidOutFor = -1;
    else if (_heights.size() > kept) _heights.resize(kept);
    // Cut first and grown again below, so that entries after the kept lines start with empty texts
    // and not with those of the entries they replace.
    if (_texts.size() > kept) _texts.resize(kept);
    _entries = std::move(next);
    ++_version;
    _texts.resize(_entries.size());
    // Must be set before syncRange, which measures the entries in the text size this flag selects.
    _compact = compact;
    syncRange();
    update();
    // A live region: assistive technology hears what was added.
    if (QAccessible::isActive()) {
        QAccessibleEvent ev(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&ev);
    }
    setAccessibleName(_entries.empty() ? QString() : _entries.back().text);
}

// Measures only entries that have no height yet, so a new line in a long log costs one
// measurement. A new width, or the -1 left by setData, drops all heights first. Each height
// includes a gap of 4: texts 18 and 36 high add up to 22 + 40 = 62.
double CombatRoundLog::contentHeight() const {
    auto* self = const_cast<CombatRoundLog*>(this);
    const double w = textWidth();
    if (_laidOutFor != w) {
        self->_heights.clear();
        self->_laidOutFor = w;
    }
    for (std::size_t i = _heights.size(); i < _entries.size(); ++i) {
        self->_heights.push_back(measureText(_entries[i].text, entryStyle(_entries[i].kind), w).size.height() + 4);
    }
    double h = 0;
    for (double x : _heights) h += x;
    return h;
}

// A panel 300 wide leaves 300 - 24 - 6 - 6 = 264 for the text; a very narrow one still gets 1.
double CombatRoundLog::textWidth() const { return std::max(1.0, width() - 2 * kPadH - kBarWidth - kBarGap); }

TextStyle CombatRoundLog::titleStyle() const {
    return combat_ui::oneLine(combat_ui::outlined(_compact ? 12 : 14, 600, argb(GameUiTheme::of(this).textMuted), 1.0));
}

QRectF CombatRoundLog::listRect() const {
    const double top = kPadV + measureText(QStringLiteral("Ag"), titleStyle(), 0).size.height() + 6;
    return QRectF(kPadH, top, textWidth(), std::max(0.0, height() - kPadV - top));
}

void CombatRoundLog::syncRange() {
    const QRectF list = listRect();
    // Content 500.4 high in a list of 200 gives 301: rounding up keeps the last row of pixels
    // within reach.
    const int maxScroll = std::max(0, static_cast<int>(std::ceil(contentHeight() - list.height())));
    // A shrinking range can push the value down to its new end. Without the flag that would look
    // like the player scrolling there and would switch following on.
    _syncing = true;
    _bar->setRange(0, maxScroll);
    _bar->setPageStep(std::max(1, static_cast<int>(list.height())));
    _bar->setSingleStep(20);
    if (_follow) _bar->setValue(maxScroll);
    _syncing = false;
    _bar->setGeometry(QRectF(width() - kPadH - kBarWidth, list.top(), kBarWidth, list.height()).toRect());
    _bar->setVisible(maxScroll > 0);
}

void CombatRoundLog::wheelEvent(QWheelEvent* e) {
    // One notch is 120 units of angle, so it moves 40 pixels and half a notch 20. The bar holds
    // the value within its range, and the event is accepted even at the ends so that nothing
    // behind the log scrolls.
    _bar->setValue(_bar->value() - static_cast<int>(std::lround(e->angleDelta().y() / 120.0 * kWheelStep)));
    e->accept();
}

// A drag on the list moves it with the pointer, as a finger would.
void CombatRoundLog::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !listRect().contains(e->position())) return GamePanel::mousePressEvent(e);
    _dragFrom = e->position();
    _dragValue = _bar->value();
    e->accept();
}

void CombatRoundLog::mouseMoveEvent(QMouseEvent* e) {
    if (!_dragFrom) return GamePanel::mouseMoveEvent(e);
    // Reckoned from the press and not from the last move, so rounding does not add up. Pressed at
    // y 200 with value 50 and dragged to y 170, the bar goes to 80.
    _bar->setValue(_dragValue - static_cast<int>(std::lround(e->position().y() - _dragFrom->y())));
    e->accept();
}

void CombatRoundLog::mouseReleaseEvent(QMouseEvent* e) {
    if (!_dragFrom) return GamePanel::mouseReleaseEvent(e);
    _dragFrom.reset();
    e->accept();
}

void CombatRoundLog::resizeEvent(QResizeEvent* e) {
    GamePanel::resizeEvent(e);
    // A new width wraps the text anew, so heights and range are worked out again; a log that
    // follows stays at its end.
    syncRange();
}

void CombatRoundLog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF view = listRect();
    // Called for its side effect: the loop below reads a height for every entry, so none may be
    // missing.
    contentHeight();
    const auto& skin = GameUiTheme::of(this);
    const QString title = qs(AppLocalizations::of().combatLogTitle());
    const QChar sep(0x1F);
    // The key has to change with whatever the picture shows. The version stands for the entries
    // and their text size, the rest for scroll position, title and the theme's two text colours.
    const QString key = QString::number(_version) + sep + QString::number(_bar->value()) + sep + title + sep +
                        QString::number(skin.textLight) + sep + QString::number(skin.textMuted);
    drawKept(p, key, [&](QPainter& lp) {
        _title.draw(lp, QRectF(kPadH, kPadV, width() - 2 * kPadH, view.top() - 6 - kPadV), title, titleStyle());
        if (view.height() <= 0) return;
        lp.setClipRect(view);
        // With the view's top at 34 and the bar at 50, y starts at -16. A first entry 40 high ends
        // at 24 and is skipped; the next starts there and is drawn, with the part above 34
        // clipped.
        double y = view.top() - _bar->value();
        // Only the entries in view keep a picture, however long the fight's log grows.
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            const double h = _heights[i];
            if (y + h >= view.top() && y <= view.bottom())
                _texts[i].draw(lp, QRectF(view.left(), y, view.width(), h - 4), _entries[i].text,
                               entryStyle(_entries[i].kind));
            else
                _texts[i].clear();
            y += h;
        }
    });
}

}  // namespace vorn
