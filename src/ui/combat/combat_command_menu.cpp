#include "ui/combat/combat_command_menu.h"

#include "support/clamp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/combat/combat_text.h"
#include "ui/components/game_button.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/navigator.h"

namespace vorn {

using combat_ui::qs;

bool CombatCommandMenuState::optionEnabled(CombatCommandOption option) const {
    // A running melee can always be asked to stop once, whatever else holds.
    if (option == CombatCommandOption::melee && meleeActive) return !meleeStopRequested;
    if (!enabled) return false;
    switch (option) {
        case CombatCommandOption::item: return hasItems;
        case CombatCommandOption::skill: return canUseSkill;
        case CombatCommandOption::melee: return canUseMelee;
        default: return true;
    }
}

QString CombatCommandMenuState::label(CombatCommandOption option) const {
    const auto& t = AppLocalizations::of();
    switch (option) {
        case CombatCommandOption::attack: return qs(t.combatAttack());
        case CombatCommandOption::skill: return qs(t.combatSkill());
        case CombatCommandOption::item: return qs(t.combatItem());
        case CombatCommandOption::defend: return qs(t.combatDefend());
        case CombatCommandOption::melee: return qs(meleeActive ? t.combatStopMelee() : t.combatMelee());
        case CombatCommandOption::flee: return qs(t.combatFlee());
    }
    return {};
}

QString CombatCommandMenuState::subLabel(CombatCommandOption option) const {
    switch (option) {
        case CombatCommandOption::attack: return QStringLiteral("Atk");
        case CombatCommandOption::skill: return skillChargeLabel.value_or(QStringLiteral("Skill"));
        case CombatCommandOption::item: return QStringLiteral("Item");
        case CombatCommandOption::defend: return QStringLiteral("Def");
        case CombatCommandOption::melee: return meleeActive ? QStringLiteral("Halt") : QStringLiteral("Melee");
        case CombatCommandOption::flee: return QStringLiteral("Flee");
    }
    return {};
}

CombatCommandMenu::CombatCommandMenu(std::function<void(CombatCommandOption)> onSelect, QWidget* parent)
    : GamePanel(parent), _onSelect(std::move(onSelect)) {
    setBorder(true);
    setFrameOpacity(0.52);
    for (CombatCommandOption option : kCombatCommandOptions) {
        auto* b = new GameButton(this);
        b->setObjectName(QStringLiteral("combat-option-%1").arg(static_cast<int>(option)));
        b->setNineSlice(true);
        b->setOnPressed([this, option] {
            if (_state.optionEnabled(option) && _onSelect) _onSelect(option);
        });
        _buttons[static_cast<int>(option)] = b;
    }
    // The ring follows the focus; the frame gives way to it wherever it goes.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (isVisible()) update();
    });
    setState(_state);
}

void CombatCommandMenu::showEvent(QShowEvent* e) {
    GamePanel::showEvent(e);
    // A menu, a question, the guide or the meter coming over the fight hides the frame.
    Navigator* nav = Navigator::of(this);
    if (!nav || nav == _watched) return;
    _watched = nav;
    connect(nav, &Navigator::keyHolderChanged, this, [this] { update(); });
}

bool CombatCommandMenu::framesSelection() const {
    const int selected = _state.selectedIndex;
    if (selected < 0 || selected > 5) return false;
    // A greyed command takes no Enter (a round playing): nothing marks it as if it did.
    if (!_state.optionEnabled(kCombatCommandOptions[static_cast<std::size_t>(selected)])) return false;
    const Navigator* nav = Navigator::of(this);
    if (!nav) return true;  // a menu shown on its own has no ring beside it
    if (nav->keyHolder() != nav->routeOf(this)) return false;
    const QWidget* ringed = nav->focusRingTarget();
    return !ringed || ringed == _buttons[static_cast<std::size_t>(selected)];
}

double CombatCommandMenu::buttonWidthFor(const QWidget* w, double innerWidth) {
    const double s = LandscapeLayout::uiScaleOf(w);
    double width = ExplorationLayoutConstants::preferredChipWidth(w);
    const double f = (innerWidth - 25 * s) / 6;
    if (f < width) width = totalClamp(f, 48.0, width);
    return width;
}

void CombatCommandMenu::setState(const CombatCommandMenuState& state) {
    _state = state;
    for (CombatCommandOption option : kCombatCommandOptions) {
        GameButton* b = button(option);
        const QString label = state.label(option);
        b->setLabel(label);
        b->setSubLabel(state.subLabel(option));
        b->setSemanticsLabel(label);
        b->setActiveEnabled(state.optionEnabled(option));
    }
    relayout();  // a new label may need a wider button
    update();
}

void CombatCommandMenu::resizeEvent(QResizeEvent* e) {
    GamePanel::resizeEvent(e);
    relayout();
}

void CombatCommandMenu::relayout() {
    const double s = LandscapeLayout::uiScaleOf(this);
    const double padH = 10 * s, padV = 8 * s;
    const double inner = width() - 2 * padH;
    const double w = buttonWidthFor(this, inner);
    double h = CombatLayoutConstants::goldenHeight(w);
    const double minGap = 4 * s;
    const double room = std::max(0.0, inner - 7 * minGap);
    // A label that does not fit its button at the text floor widens that
    // button, taking the room from the others' gaps and spare width.
    std::vector<double> needed;
    const auto measure = [&] {
        needed.clear();
        double total = 0;
        for (GameButton* b : _buttons) {
            b->setButtonHeight(h);
            needed.push_back(b->neededWidth());
            total += needed.back();
        }
        return total;
    };
    // Where even that leaves a label wider than its button (German in the
    // smallest window), the buttons are made short enough for their thinnest
    // sides, which leave the labels more of each button.
    if (measure() > room && h >= GameButtonMetrics::thinSidesBelow) {
        h = GameButtonMetrics::thinSidesBelow - 1;  // whole pixels: the drawn height is rounded
        measure();
    }
    const auto widths = shareRowWidths(needed, w, room);
    double used = 0;
    for (double bw : widths) used += bw;
    // Spaced evenly: equal room around and between the buttons.
    const double gap = std::max(0.0, inner - used) / 7;
    const double top = padV + std::max(0.0, (height() - 2 * padV - h) / 2);
    double x = padH + gap;
    for (int i = 0; i < 6; ++i) {
        const double bw = widths[static_cast<std::size_t>(i)];
        _buttons[i]->setGeometry(QRectF(x, top, bw, h).toRect());
        x += bw + gap;
    }
}

void CombatCommandMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!framesSelection()) {
        drawKept(p, QString(), {});
        return;
    }
    const QRect g = _buttons[static_cast<std::size_t>(_state.selectedIndex)]->geometry();
    const QChar sep(0x1F);
    const QString key = QString::number(g.x()) + sep + QString::number(g.y()) + sep + QString::number(g.width()) +
                        sep + QString::number(g.height());
    const QColor frame = selectionColor(GameUiTheme::of(this));
    drawKept(p, key + sep + frame.name(), [&](QPainter& mp) {
        mp.setRenderHint(QPainter::Antialiasing);
        // A thick frame in the label's ink shows on the light dock and on the button
        // alike, on every skin; the gold line inside it keeps the fight's colour.
        QPainterPath outer;
        outer.addRoundedRect(QRectF(g).adjusted(-3.5, -3.5, 3.5, 3.5), 6, 6);
        mp.strokePath(outer, QPen(frame, kSelectionWidth));
        QPainterPath inner;
        inner.addRoundedRect(QRectF(g).adjusted(-1, -1, 1, 1), 4, 4);
        mp.strokePath(inner, QPen(QColor::fromRgba(combat_ui::kGold), 2));
    });
}

QColor CombatCommandMenu::selectionColor(const GameUiSkinData& skin) { return argb(skin.labelDark); }

}  // namespace vorn
