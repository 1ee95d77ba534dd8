/*
 * Wraps one button whose words, size and action come from a state replaced as a whole. setState
 * passes it to the button and lays it out again, and press() runs the same action from code under
 * the same conditions as a tap. The height follows the state's width alone, even when a long label
 * makes the button wider.
 */
#include "ui/combat/combat_execute_bar.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/combat/combat_command_labels.h"
#include "ui/combat/combat_text.h"
#include "ui/components/game_button.h"

namespace vorn {

CombatExecuteBar::CombatExecuteBar(QWidget* parent) : QWidget(parent), _button(new GameButton(this)) {
    _button->setObjectName(QStringLiteral("combat-execute"));
    _button->setDanger(true);
    _button->setNineSlice(true);
    setState({});
}

void CombatExecuteBar::setState(CombatExecuteBarState state) {
    _state = std::move(state);
    const QString label = _state.labelOverride.value_or(combat_ui::qs(AppLocalizations::of().combatExecute()));
    _button->setLabel(label);
    _button->setSemanticsLabel(label);
    _button->setSubLabel(_state.subLabel);
    auto action = _state.onPressed;
    _button->setOnPressed(_state.enabled && action ? std::function<void()>([action] { action(); }) : nullptr);
    _button->setActiveEnabled(_state.enabled && static_cast<bool>(action));
    updateGeometry();
    // Called by hand because a new label or width need not change the bar's own size; the handler
    // ignores its event, so null will do.
    resizeEvent(nullptr);
    update();
}

bool CombatExecuteBar::press() {
    if (!_state.enabled || !_state.onPressed) return false;
    // Runs a copy, so the function stays alive even if the action calls setState and replaces the
    // stored one.
    auto action = _state.onPressed;
    action();
    return true;
}

// The state's width, or what the label needs at its floor when that is more.
double CombatExecuteBar::buttonWidth() const {
    const double h = CombatLayoutConstants::goldenHeight(_state.width);
    // The height is set before neededWidth() is asked, as the sides that take room from the label
    // depend on it.
    _button->setButtonHeight(h);
    return std::max(_state.width, _button->neededWidth());
}

QSize CombatExecuteBar::sizeHint() const {
    // The extra 4 leaves 2 on each side for the highlight, whose 2 wide line is centred 1 outside
    // the button.
    return {static_cast<int>(std::lround(buttonWidth())) + 4,
            static_cast<int>(std::lround(CombatLayoutConstants::goldenHeight(_state.width))) + 4};
}

void CombatExecuteBar::resizeEvent(QResizeEvent*) {
    const double h = CombatLayoutConstants::goldenHeight(_state.width);
    // A label needing 170 in a bar of 160 gets 156 when the state asks for 140. In a bar of 120
    // the button still keeps 140 and reaches past both ends.
    const double w = std::min(buttonWidth(), std::max(_state.width, width() - 4.0));
    _button->setGeometry(QRectF((width() - w) / 2, (height() - h) / 2, w, h).toRect());
}

void CombatExecuteBar::paintEvent(QPaintEvent*) {
    if (!_state.highlighted) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(_button->geometry()).adjusted(-1, -1, 1, 1), 4, 4);
    p.strokePath(path, QPen(QColor::fromRgba(combat_ui::kGold), 2));
}

}  // namespace vorn
