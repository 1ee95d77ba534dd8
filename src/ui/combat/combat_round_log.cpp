#include "ui/combat/combat_round_log.h"

#include <algorithm>

#include <QAccessible>
#include <QPainter>
#include <QWheelEvent>

#include "l10n/app_localizations.h"
#include "ui/combat/combat_text.h"

namespace vorn {

using combat_ui::qs;

namespace {
constexpr double kPadH = 12, kPadV = 10;
}

CombatRoundLog::CombatRoundLog(QWidget* parent) : GamePanel(parent) {
    setObjectName(QStringLiteral("combat-round-log"));
    setDark(true);
    setBorder(true);
    setFrameOpacity(0.52);
}

QColor CombatRoundLog::colorFor(const std::optional<CombatActionKind>& kind) const {
    const auto& skin = GameUiTheme::of(this);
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
    if (compact == _compact && lines == _sourceLines && steps == _sourceSteps) return;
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
    _entries = std::move(next);
    _compact = compact;
    clampOffset();
    update();
    // A live region: assistive technology hears what was added.
    if (QAccessible::isActive()) {
        QAccessibleEvent ev(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&ev);
    }
    setAccessibleName(_entries.empty() ? QString() : _entries.back().text);
}

double CombatRoundLog::contentHeight() const {
    auto* self = const_cast<CombatRoundLog*>(this);
    const double w = width() - 2 * kPadH;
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

void CombatRoundLog::clampOffset() {
    const double title = measureText(QStringLiteral("Ag"), entryStyle(std::nullopt), 0).size.height();
    const double view = height() - 2 * kPadV - title - 6;
    _offset = std::clamp(_offset, 0.0, std::max(0.0, contentHeight() - view));
}

void CombatRoundLog::wheelEvent(QWheelEvent* e) {
    _offset -= e->angleDelta().y() / 120.0 * 40.0;
    clampOffset();
    update();
    e->accept();
}

void CombatRoundLog::resizeEvent(QResizeEvent* e) {
    GamePanel::resizeEvent(e);
    clampOffset();
}

void CombatRoundLog::paintEvent(QPaintEvent* e) {
    GamePanel::paintEvent(e);
    QPainter p(this);
    const auto& skin = GameUiTheme::of(this);
    const double w = width() - 2 * kPadH;
    TextStyle title = combat_ui::oneLine(combat_ui::outlined(_compact ? 12 : 14, 600, argb(skin.textMuted), 1.0));
    const double th = measureText(QStringLiteral("Ag"), title, 0).size.height();
    drawText(p, QRectF(kPadH, kPadV, w, th), qs(AppLocalizations::of().combatLogTitle()), title);
    const QRectF view(kPadH, kPadV + th + 6, w, height() - 2 * kPadV - th - 6);
    if (view.height() <= 0) return;
    contentHeight();
    p.setClipRect(view);
    double y = view.top() - _offset;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const double h = _heights[i];
        if (y + h >= view.top() && y <= view.bottom())
            drawText(p, QRectF(view.left(), y, w, h - 4), _entries[i].text, entryStyle(_entries[i].kind));
        y += h;
        if (y > view.bottom()) break;
    }
}

}  // namespace vorn
