/*
 * Turns the controller's facts into a list of dock actions and shows them on a fixed pool of chip
 * buttons, next to two movement pads that are hidden in combat. refresh() derives the list and
 * dresses the chips, then relayout() places pads and chips. A tapped chip goes through tap(),
 * which runs a command, opens the inventory, asks for a target through pick(), or opens the More
 * sheet, whose entries end in runMore(). Both heightFor() and relayout() take the number of rows
 * from chipRowsFor(), so the height asked for follows the same rule as the rows laid out.
 */
#include "widgets/quick_command_panel.h"

#include <vector>

#include <QGraphicsOpacityEffect>
#include <QPointer>

#include "l10n/app_localizations.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/landscape_overlay.h"
#include "ui/exploration/flow_box.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/game_exit.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/settings/settings_overlay.h"
#include "widgets/direction_pad.h"
#include "widgets/inventory_panel.h"
#include "widgets/map_header_strip.h"
#include "widgets/up_down_pad.h"

namespace vorn {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
// The size of the button pool; an action past the eighth gets no chip.
constexpr int kChips = 8;

}  // namespace

QuickCommandPanel::QuickCommandPanel(GameController& controller, PickTarget onPickTarget, QWidget* parent)
    : GamePanel(parent), _controller(controller), _onPickTarget(std::move(onPickTarget)),
      _strip(new MapHeaderStrip(this)), _pad(new DirectionPad([this](Direction d) { _controller.move(d); }, this)),
      _upDown(new VerticalUpDownPad([this](Direction d) { _controller.move(d); }, this)) {
    setObjectName(QStringLiteral("quick-commands"));
    setDark(false);
    setBorder(false);
    setTextured(false);
    _strip->setObjectName(QStringLiteral("quick-command-chips"));
    // The chips are made once and then reused. Each gets its opacity effect here, because
    // refresh() casts the chip's graphics effect without checking it. The pool must be full before
    // the refresh() below, which indexes all of it.
    for (int i = 0; i < kChips; ++i) {
        auto* b = new GameButton(_strip->content());
        b->setNineSlice(true);
        b->setNarrowLabelRange(false);
        b->setGraphicsEffect(new QGraphicsOpacityEffect(b));
        _chips.push_back(b);
    }
    refresh();
}

GameUiSkin QuickCommandPanel::skin() const { return GameUiTheme::skinForMapLayer(_controller.mapLayer); }

void QuickCommandPanel::refresh() {
    const DockFacts facts = DockFacts::of(_controller);
    auto actions = dockActions(facts);
    // The screen refreshes the dock on every notification; most change nothing here,
    // and setting a chip's label again would re-fit and repaint it.
    if (_built && actions == _actions && facts.inCombat == _inCombat && facts.dockEnabled == _dockEnabled) return;
    // The first pass has to run even if the facts happen to equal the members' defaults, or the
    // chips would stay undressed; this flag tells the two cases apart.
    _built = true;
    _inCombat = facts.inCombat;
    _dockEnabled = facts.dockEnabled;
    _actions = std::move(actions);
    for (int i = 0; i < kChips; ++i) {
        GameButton* b = _chips[static_cast<std::size_t>(i)];
        if (i >= static_cast<int>(_actions.size())) {
            b->hide();
            continue;
        }
        const QuickAction& a = _actions[static_cast<std::size_t>(i)];
        b->show();
        b->setLabel(qs(a.label));
        b->setSubLabel(qs(a.command));
        b->setObjectName(a.more ? QStringLiteral("quick-command-more") : qs("quick-command-" + a.command));
        auto* fx = static_cast<QGraphicsOpacityEffect*>(b->graphicsEffect());
        if (a.more) {
            b->setDanger(false);
            b->setSemanticsLabel(qs(AppLocalizations::of().cmdMoreSemantics()));
            fx->setOpacity(1.0);
        } else {
            // Primary and highlighted actions share the danger look, but full opacity is for
            // highlighted ones: a primary action that is not highlighted is drawn in the danger
            // look at 0.82.
            b->setDanger(a.primary || a.highlighted);
            b->setSemanticsLabel(qs(a.label));
            fx->setOpacity(a.highlighted ? 1.0 : 0.82);
        }
        b->setActiveEnabled(a.enabled);
        if (a.enabled) {
            // The handler keeps the index, not the action, so it reads the list as it stands at
            // the tap; the bounds check covers a list that has become shorter.
            b->setOnPressed([this, i] {
                if (i < static_cast<int>(_actions.size())) tap(_actions[static_cast<std::size_t>(i)]);
            });
        } else {
            // A reused chip may still hold the handler of an earlier, enabled action.
            b->setOnPressed({});
        }
    }
    _pad->setVisible(!_inCombat);
    _upDown->setVisible(!_inCombat);
    _pad->setPadEnabled(facts.dockEnabled);
    _upDown->setPadEnabled(facts.dockEnabled);
    // A new list or a change of combat can alter the height the dock wants, so the parent layout
    // is told. The chips are also placed at once, since the dock's own size may stay the same and
    // then no resize event comes.
    updateGeometry();
    relayout();
}

void QuickCommandPanel::tap(const QuickAction& a) {
    // The action is copied: refreshing the dock during the command replaces the list.
    const QuickAction action = a;
    switch (action.tap) {
        case DockTap::execute: _controller.executeCommand(action.command); break;
        case DockTap::inventoryAll: InventoryPanel::show(this, _controller, InventoryPanelMode::all, skin()); break;
        case DockTap::inventoryUsable: InventoryPanel::show(this, _controller, InventoryPanelMode::usable, skin()); break;
        case DockTap::inventoryDroppable:
            InventoryPanel::show(this, _controller, InventoryPanelMode::droppable, skin());
            break;
        case DockTap::takePicker: pick(takePicker(_controller), "take"); break;
        case DockTap::moreSheet: showMoreSheet(); break;
    }
}

// Shared by the take chip and the More sheet's buy and sell entries. A request is moved on to the
// callback given at construction, which takes it from there; no command is run here in that case.
void QuickCommandPanel::pick(std::optional<PickerRequest> request, const char* verb) {
    // Nothing to number: the bare verb, which the game answers with what it offers.
    if (!request) {
        _controller.executeCommand(verb);
        return;
    }
    if (_onPickTarget) _onPickTarget(std::move(*request));
}

void QuickCommandPanel::showMoreSheet() {
    const double gap = ExplorationLayoutConstants::chipSpacingFor(this);
    auto* body = new FlowBox(gap);
    body->setObjectName(QStringLiteral("more-sheet"));
    const double w = ExplorationLayoutConstants::preferredChipWidth(this);
    const double h = ExplorationLayoutConstants::chipHeightFor(this);
    // The entries are worked out once, when the sheet opens; the buttons keep the labels and
    // enabled states of that moment.
    for (const MoreEntry& e : moreEntries(DockFacts::of(_controller))) {
        auto* b = new GameButton(qs(e.label), qs(e.command), {});
        b->setObjectName(qs("more-" + e.command));
        b->setNineSlice(true);
        // The height is set before neededWidth() is asked, because the width a label needs depends
        // on the button's height.
        b->setButtonHeight(h);
        b->setFixedSize(px(std::max(w, b->neededWidth())), px(h));
        b->setActiveEnabled(e.enabled);
        if (e.enabled) {
            // The entry is captured by value because the handler outlives this loop. The sheet is
            // closed before the action runs, so a picker or settings opened by the action does not
            // come up under it; the guarded pointer covers a panel that is gone by then.
            QPointer<QuickCommandPanel> self(this);
            b->setOnPressed([self, b, e] {
                LandscapeOverlay::close(b);
                if (self) self->runMore(e);
            });
        }
        body->addItem(b);
    }
    LandscapeOverlay::show(this, skin(), qs(AppLocalizations::of().cmdMoreTitle()), body);
}

void QuickCommandPanel::runMore(const MoreEntry& e) {
    switch (e.action) {
        case MoreAction::execute: _controller.executeCommand(e.command); break;
        case MoreAction::buyPicker: pick(buyPicker(_controller), "buy"); break;
        case MoreAction::sellPicker: pick(sellPicker(_controller), "sell"); break;
        case MoreAction::returnToTitle: GameExit::returnToTitle(this, _controller); break;
        case MoreAction::settings: {
            // The callback can come long after this call, so it goes back to the title only if the
            // panel still exists and its screen is still shown.
            QPointer<QuickCommandPanel> self(this);
            SettingsEntry::open(this, skin(), TutorialScope::explore, [self] {
                if (self && ScreenGuard(self).shown()) GameExit::returnToTitle(self, self->_controller);
            });
            break;
        }
    }
}

double QuickCommandPanel::dockHeight() const {
    const double H = ExplorationLayoutConstants::dockMaxHeight(this, _inCombat);
    const double padV = ExplorationLayoutConstants::panelPadV(this);
    // On short play areas the chip height falls under the touch minimum: the dock grows instead.
    return std::max(H, LandscapeLayout::minTouchSize + padV);
}

// The height here is that of a single row; the second row comes in through heightForWidth(). The
// width is a nominal figure.
QSize QuickCommandPanel::sizeHint() const { return {400, px(dockHeight())}; }

// dockHeight() already leaves room for the touch minimum plus the padding, so the lower bound here
// matters only for rounding in the subtraction.
double QuickCommandPanel::chipRowHeight() const {
    return std::max(LandscapeLayout::minTouchSize, dockHeight() - ExplorationLayoutConstants::panelPadV(this));
}

// Repeats the horizontal sums of relayout() without touching the pads, so the two must change
// together. Say the scale is 1, the padding 10, the row 48 high, the direction pad's limit 60 and
// the up/down button's 30: the pads take 48 + 8 and 23 + 8, the chips start at 97, and a dock 400
// wide leaves them 293. In combat just the padding on both sides comes off.
double QuickCommandPanel::chipRowWidth(double width) const {
    const double s = LandscapeLayout::uiScaleOf(this);
    const double padH = ExplorationLayoutConstants::panelPadH(this);
    double x = padH;
    if (!_inCombat) {
        const double R = chipRowHeight();
        x += std::min(ExplorationLayoutConstants::directionPadWidthFor(this), R) + 8 * s;
        const double B = std::min(ExplorationLayoutConstants::upDownButtonSizeFor(this), std::max(1.0, (R - 2) / 2));
        x += std::max(1, px(std::min(B, std::max(1.0, R / 2)))) + 8 * s;  // as the pad sizes itself
    }
    return width - padH - x;
}

void QuickCommandPanel::setOneRowOnly(bool oneRow) {
    if (oneRow == _oneRowOnly) return;
    _oneRowOnly = oneRow;
    // heightForWidth() reads the flag, so the parent layout has to ask for the height again.
    updateGeometry();
    relayout();
}

// One row is enough when the needed widths and the gaps between them fit. Eight chips needing 50
// each with gaps of 6 come to 442: a row 450 wide holds them, one of 430 gives two rows. Two is
// the limit, even if the labels still do not fit. Though const, it may set the chips' height, as
// their needed widths depend on it.
int QuickCommandPanel::chipRowsFor(double width, bool oneRow) const {
    const int n = std::min(kChips, static_cast<int>(_actions.size()));
    if (n < 2 || oneRow) return 1;
    const double R = chipRowHeight();
    // A chip given a height forgets the width its label needs, and the screen asks
    // for the dock's height after every command: only a new height is handed on.
    if (R != _chipHeight) {
        for (GameButton* b : _chips) b->setButtonHeight(R);
        _chipHeight = R;
    }
    const double gap = ExplorationLayoutConstants::chipSpacingFor(this);
    double needs = gap * (n - 1);
    for (int i = 0; i < n; ++i) needs += _chips[static_cast<std::size_t>(i)]->neededWidth();
    // The small tolerance keeps an exact fit on one row despite rounding in the sum.
    return needs <= chipRowWidth(width) + 1e-6 ? 1 : 2;
}

int QuickCommandPanel::heightFor(int width, bool oneRow) const {
    if (chipRowsFor(width, oneRow) == 1) return px(dockHeight());
    const double gap = ExplorationLayoutConstants::chipSpacingFor(this);
    // dockHeight() already holds one row and the padding, so a second row adds just its own height
    // and a gap.
    return px(dockHeight() + chipRowHeight() + gap);
}

void QuickCommandPanel::resizeEvent(QResizeEvent* e) {
    GamePanel::resizeEvent(e);
    relayout();
}

void QuickCommandPanel::relayout() {
    const double s = LandscapeLayout::uiScaleOf(this);
    const double padH = ExplorationLayoutConstants::panelPadH(this);
    const double gap = ExplorationLayoutConstants::chipSpacingFor(this);
    const double R = chipRowHeight();
    const int rows = chipRowsFor(width(), _oneRowOnly);
    // The chips' block: one row, or two stacked where one row is too narrow for
    // their labels; the pads stay centred beside it.
    const double blockH = rows * R + (rows - 1) * gap;
    // Centres the block, or starts it at the top edge if the dock is shorter than the block. Two
    // rows of 48 with a gap of 6 make 102, so a dock 118 high puts them 8 down.
    const double top = std::max(0.0, (height() - blockH) / 2);
    double x = padH;
    if (!_inCombat) {
        const double W = std::min(ExplorationLayoutConstants::directionPadWidthFor(this), R);
        _pad->setPadWidth(W);
        _pad->move(px(x), px(top + (blockH - W) / 2));
        x += W + 8 * s;
        const double B = std::min(ExplorationLayoutConstants::upDownButtonSizeFor(this), std::max(1.0, (R - 2) / 2));
        // The metrics go in before width() is read below, as the pad takes its size from them.
        _upDown->setMetrics(B, R);
        _upDown->move(px(x), px(top + (blockH - R) / 2));
        x += _upDown->width() + 8 * s;
    }
    const int n = std::min(kChips, static_cast<int>(_actions.size()));
    // Rounds up, so an odd chip goes to the first row: seven chips on two rows stand as four and
    // three.
    const int perRow = (n + rows - 1) / rows;
    const double stripW = std::max(1.0, width() - padH - x);
    double contentW = 0;
    for (int row = 0, first = 0; row < rows && first < n; ++row) {
        const int count = std::min(perRow, n - first);
        // Gaps lie between chips only: a strip of 318 with four chips and gaps of 6 leaves 300, an
        // equal share of 75 each.
        const double avail = std::max(1.0, stripW - gap * (count - 1));
        // Equal chips, but one whose label needs more at the text floor takes it from the others.
        std::vector<double> needed;
        double needs = 0;
        for (int i = first; i < first + count; ++i) {
            needed.push_back(_chips[static_cast<std::size_t>(i)]->neededWidth());
            needs += needed.back();
        }
        // A row that cannot give every label its room keeps each chip at its need
        // and scrolls sideways instead of cutting labels.
        const auto widths = needs > avail ? needed : shareRowWidths(needed, avail / count, avail);
        double cx = 0;
        const double cy = row * (R + gap);
        for (int i = 0; i < count; ++i) {
            GameButton* b = _chips[static_cast<std::size_t>(first + i)];
            const double w = widths[static_cast<std::size_t>(i)];
            // Sizes and positions are rounded to pixels, but cx runs on unrounded, so the rounding
            // does not add up along the row.
            b->setFixedSize(std::max(1, px(w)), px(R));
            b->move(px(cx), px(cy));
            cx += w + gap;
        }
        // cx stands one gap past the last chip. The widest row decides how far the strip can
        // scroll.
        contentW = std::max(contentW, cx - gap);
        first += count;
    }
    // The chips are children of the strip's content, which is why their positions above start at 0
    // and not at x.
    _strip->setGeometry(px(x), px(top), px(stripW), px(blockH));
    _strip->setContentWidth(px(contentW));
}

}  // namespace vorn
