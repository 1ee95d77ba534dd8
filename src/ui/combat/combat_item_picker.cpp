/*
 * Lays item buttons in a sideways scrolling row and keeps the choice and the scroll position in
 * step. The owner hands in items and choice together, and the strip then scrolls to the chosen
 * button. A press or a scroll by the user only reports an id through the callback; the stored
 * choice changes when the owner passes it back in. A flag held while the strip scrolls itself
 * keeps that movement from being taken for the user's.
 */
#include "ui/combat/combat_item_picker.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "l10n/app_localizations.h"
#include "ui/combat/combat_text.h"
#include "ui/components/game_button.h"

namespace vorn {

using combat_ui::qs;

namespace {
constexpr double kPadH = 12, kPadV = 10, kButtonW = 100, kButtonH = 61.8, kGap = 8;

TextStyle titleStyle(const QWidget* w) {
    TextStyle s;
    s.size = 12;
    s.weight = 600;
    s.lineHeight = 1.15;
    s.color = argb(GameUiTheme::of(w).labelSecondary);
    s.maxLines = 1;
    return s;
}
// A fixed sample with a tall and a hanging letter gives the same line height whatever the title
// says.
double titleHeight(const QWidget* w) { return measureText(QStringLiteral("Ag"), titleStyle(w), 0).size.height(); }

// A little above the buttons' smallest label, in their label weight, with their
// side padding and a margin for the outline.
constexpr double kWordSize = 10, kButtonPadH = 8, kWordMargin = 4, kButtonMaxW = 180;
}  // namespace

// The label may break at spaces, so its widest word decides. A word 120 wide needs 120 + 2 * (8 +
// 4) = 144; one of 60 needs 84 and gets the minimum 100; one of 170 needs 194 and is held at 180.
double CombatItemPicker::buttonWidthFor(const QString& label) {
    TextStyle word;
    word.size = kWordSize;
    word.weight = 700;
    double widest = 0;
    for (const QString& w : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, measureText(w, word, 0).size.width());
    return std::min(kButtonMaxW, std::max(kButtonW, std::ceil(widest + 2 * (kButtonPadH + kWordMargin))));
}

CombatItemPicker::CombatItemPicker(std::function<void(const std::string&)> onPick, QWidget* parent)
    : GamePanel(parent), _onPick(std::move(onPick)), _scroll(new QScrollArea(this)), _row(new QWidget()) {
    setObjectName(QStringLiteral("combat-item-picker"));
    setBorder(true);
    setFrameOpacity(0.52);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the row, which was made without a parent. The row keeps
    // the size setItems gives it, so a row wider than the view is what makes the strip scroll.
    _scroll->setWidget(_row);
    _scroll->setWidgetResizable(false);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    _scroll->viewport()->setAutoFillBackground(false);
    _row->setAutoFillBackground(false);
    _scroll->setFocusPolicy(Qt::NoFocus);
    // A mouse wheel turns only vertically: over the strip it moves the strip.
    _scroll->viewport()->installEventFilter(this);
    connect(_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { followView(); });
}

// Returns -1 when nothing is chosen or the chosen id is no longer listed. The loop stops at the
// shorter list, so a result can index both the items and the buttons.
int CombatItemPicker::chosenIndex() const {
    if (!_chosen) return -1;
    for (std::size_t i = 0; i < _items.size() && i < _buttons.size(); ++i)
        if (_items[i].id == *_chosen) return static_cast<int>(i);
    return -1;
}

bool CombatItemPicker::showsWhole(const GameButton* button) const {
    // Button geometry is in the row's coordinates, so the view is moved there by the bar's value.
    // Just the left and right edges are compared.
    const QRect view(QPoint(_scroll->horizontalScrollBar()->value(), 0), _scroll->viewport()->size());
    const QRect g = button->geometry();
    return g.left() >= view.left() && g.right() <= view.right();
}

void CombatItemPicker::scrollToChosen() {
    const int i = chosenIndex();
    if (i < 0) return;
    // The bar reports its new value during this call, and followView must ignore it, or bringing
    // the chosen item into view could pick another one.
    _scrolling = true;
    _scroll->ensureWidgetVisible(_buttons[static_cast<std::size_t>(i)], 0, 0);
    _scrolling = false;
}

void CombatItemPicker::followView() {
    const int i = chosenIndex();
    if (_scrolling || i < 0 || !_onPick || showsWhole(_buttons[static_cast<std::size_t>(i)])) return;
    // The strip moved off the chosen item: the nearest item still whole in view is chosen.
    int best = -1;
    for (int j = 0; j < static_cast<int>(_buttons.size()); ++j) {
        if (!showsWhole(_buttons[static_cast<std::size_t>(j)])) continue;
        if (best < 0 || std::abs(j - i) < std::abs(best - i)) best = j;
    }
    // With item 1 chosen and 3, 4 and 5 whole in view, item 3 is picked. If no button fits whole,
    // the choice stays as it was.
    if (best >= 0) _onPick(_items[static_cast<std::size_t>(best)].id);
}

bool CombatItemPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _scroll->viewport() && event->type() == QEvent::Wheel) {
        // The bar takes either axis of the wheel; the view itself would send a
        // vertical turn to its vertical bar, which this strip has none of.
        QCoreApplication::sendEvent(_scroll->horizontalScrollBar(), event);
        // The turn is spent here; passing it on would let the scroll area handle it a second time.
        return true;
    }
    return GamePanel::eventFilter(watched, event);
}

void CombatItemPicker::showEvent(QShowEvent* e) {
    GamePanel::showEvent(e);
    // The items may have been set before the strip had its size, so the chosen one is brought into
    // view again.
    scrollToChosen();
}

QString CombatItemPicker::subLabelFor(const CombatUsableItem& item) {
    // The count comes first, then the hint, then the healing: three with the hint "+20" read "x3
    // +20", while a single item without a hint shows its healing, or the word for use when it
    // heals less than 1. The hint is filled in last, so a percent sign in it is left alone.
    if (item.count >= 2) return QStringLiteral("x%1 %2").arg(item.count).arg(qs(item.effectHint));
    if (!item.effectHint.empty()) return qs(item.effectHint);
    const auto& t = AppLocalizations::of();
    if (item.heal < 1) return qs(t.use());
    return qs(t.itemHeal(item.heal));
}

void CombatItemPicker::setItems(const std::vector<CombatUsableItem>& items,
                                const std::optional<std::string>& selectedItemId) {
    // Buttons are replaced only when their number changes. A press that leads back here with a new
    // choice therefore keeps its button, and deleteLater spares one whose handler is still
    // running.
    if (_buttons.size() != items.size()) {
        for (auto* b : _buttons) b->deleteLater();
        _buttons.clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto* b = new GameButton(_row);
            b->setObjectName(QStringLiteral("combat-item-%1").arg(i));
            b->setButtonHeight(kButtonH);
            b->setLabelIsName(true);
            b->show();
            _buttons.push_back(b);
        }
    }
    _items = items;
    double x = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The row scrolls sideways, so a name takes the width it needs whole.
        _buttons[i]->setLabel(qs(items[i].label));
        _buttons[i]->setSubLabel(subLabelFor(items[i]));
        // Label and sub label are set before the button is asked for its width. With widths of 100
        // and 144 the second button starts at 108 and the row becomes 260 wide, the last gap
        // included.
        const double w = std::max(buttonWidthFor(qs(items[i].label)), _buttons[i]->neededWidth());
        _buttons[i]->setGeometry(QRectF(x, 0, w, kButtonH).toRect());
        x += w + kGap;
    }
    _row->resize(static_cast<int>(std::ceil(x)), static_cast<int>(std::ceil(kButtonH)));
    for (std::size_t i = 0; i < items.size(); ++i) {
        GameButton* b = _buttons[i];
        const auto& item = items[i];
        b->setLabel(qs(item.label));
        b->setSemanticsLabel(qs(item.label));
        b->setSubLabel(subLabelFor(item));
        b->setDanger(selectedItemId && *selectedItemId == item.id);
        const std::string id = item.id;
        b->setOnPressed([this, id] {
            if (_onPick) _onPick(id);
        });
    }
    _chosen = selectedItemId;
    _scroll->setVisible(!items.empty());
    // Needs the new items, buttons, positions and choice all in place.
    scrollToChosen();
    updateGeometry();
    update();
}

QSize CombatItemPicker::sizeHint() const {
    // With a title 14 high this is 20 + 14 + 6 + 61.8 + 10 = 111.8, rounded up to 112. resizeEvent
    // then gives the strip 112 - 30 - 10 + 4 = 76, which leaves about 14 below the buttons for the
    // scroll bar.
    const double h = _items.empty() ? 2 * kPadV + titleHeight(this)
                                    : 2 * kPadV + titleHeight(this) + 6 + kButtonH + 10;
    return {300, static_cast<int>(std::ceil(h))};
}

void CombatItemPicker::resizeEvent(QResizeEvent* e) {
    GamePanel::resizeEvent(e);
    const double top = kPadV + titleHeight(this) + 6;
    _scroll->setGeometry(QRectF(kPadH, top, width() - 2 * kPadH, height() - top - kPadV + 4).toRect());
    scrollToChosen();
}

void CombatItemPicker::paintEvent(QPaintEvent* e) {
    GamePanel::paintEvent(e);
    QPainter p(this);
    const auto& t = AppLocalizations::of();
    drawText(p, QRectF(kPadH, kPadV, width() - 2 * kPadH, titleHeight(this)),
             qs(_items.empty() ? t.combatNoItems() : t.combatPickItem()), titleStyle(this));
}

}  // namespace vorn
