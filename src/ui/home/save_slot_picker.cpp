/*
 * Shows the save slots in an overlay and turns the way it closes into one answer for the caller.
 * The grid builds its tiles from the controller's slots and builds them anew after each change it
 * is told of. A chosen tile closes the overlay with its index, which the overlay's callback passes
 * on as a number; closing without one passes on no value. The grid lets go of the controller as
 * soon as its route has left the navigator's stack, or at the latest when it is destroyed.
 */
#include "ui/home/save_slot_picker.h"

#include <QPointer>
#include <QResizeEvent>

#include "l10n/app_localizations.h"
#include "state/game_controller.h"
#include "ui/components/landscape_overlay.h"
#include "ui/home/save_slot_tile.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

SaveSlotGrid::SaveSlotGrid(SaveSlotPickerMode mode, GameController& controller, QWidget* parent)
    : QWidget(parent), _mode(mode), _controller(&controller) {
    setObjectName(QStringLiteral("save-slot-grid"));
    // Every change of the slots (a deletion above all) shows at once. The
    // rebuild waits for the next turn: the notification may come from a tile's
    // own button, which must not be deleted under its press.
    _listener = _controller->addListener([this] {
        ui::later(this, [this] { rebuild(); });
    });
    rebuild();
}

SaveSlotGrid::~SaveSlotGrid() { detach(); }

// Can be called more than once, by the stack signal and again by the destructor. The null pointer
// also turns a rebuild still queued, or a late answer to the delete question, into a no-op.
void SaveSlotGrid::detach() {
    if (_controller) _controller->removeListener(_listener);
    _controller = nullptr;
}

// The pointer is good only until the next rebuild, which replaces every tile.
SaveSlotTile* SaveSlotGrid::tile(int index) const {
    return index >= 0 && index < static_cast<int>(_tiles.size()) ? _tiles[index] : nullptr;
}

void SaveSlotGrid::rebuild() {
    if (!_controller) return;
    for (auto* t : _tiles) t->deleteLater();
    _tiles.clear();
    for (int i = 0; i < tileCount; ++i) {
        std::optional<SaveSlotInfo> info;
        // The controller may hold fewer slots than there are tiles; the rest are shown as empty.
        if (i < static_cast<int>(_controller->slots.size())) info = _controller->slots[i];
        const bool selectable = _mode == SaveSlotPickerMode::write || info.has_value();
        std::function<void()> onSelect;
        if (selectable) onSelect = [this, i] { LandscapeOverlay::close(this, QVariant(i)); };
        std::function<void()> onDelete;
        // Depends on the save alone, not on the mode, so a filled slot can be deleted while
        // choosing where to start a new game.
        if (info) onDelete = [this, i] { confirmDelete(i); };
        auto* t = new SaveSlotTile(i, info, selectable, std::move(onSelect), std::move(onDelete), this);
        // Continuing starts on the journey played last, so Enter goes on with it.
        if (_mode == SaveSlotPickerMode::read && info && _controller->activeSlot == i) Navigator::setStartsFocus(t);
        // Qt leaves a child hidden when it is added to a parent already on screen, as happens on
        // every rebuild after the picker has opened.
        t->show();
        _tiles.push_back(t);
    }
    layoutTiles();
}

// Must use the same sums as layoutTiles, or the row would not fit its height. For a width of 408 a
// tile is (408 - 24) / 4 = 96 wide and about 117 high.
int SaveSlotGrid::heightForWidth(int w) const {
    const double tileW = (w - spacing * (tileCount - 1)) / static_cast<double>(tileCount);
    return px(tileW / tileAspect);
}

QSize SaveSlotGrid::sizeHint() const { return {4 * 96 + 3 * spacing, px(96 / tileAspect)}; }

void SaveSlotGrid::resizeEvent(QResizeEvent*) { layoutTiles(); }

void SaveSlotGrid::layoutTiles() {
    const double tileW = (width() - spacing * (tileCount - 1)) / static_cast<double>(tileCount);
    const int tileH = px(tileW / tileAspect);
    for (int i = 0; i < static_cast<int>(_tiles.size()); ++i) {
        const int x = px(i * (tileW + spacing));
        // The width is the difference of two converted edges, so fractions do not add up along the
        // row. At width 411 a tile is 96.75 wide and the last edge is 4 * 104.75 - 8 = 411,
        // exactly the grid's own.
        _tiles[i]->setGeometry(x, 0, px((i + 1) * (tileW + spacing) - spacing) - x, tileH);
    }
}

void SaveSlotGrid::confirmDelete(int index) {
    // A tile stays pressable until the queued rebuild runs, so its slot may already be empty.
    if (!_controller || index >= static_cast<int>(_controller->slots.size()) || !_controller->slots[index]) return;
    const auto& t = AppLocalizations::of();
    QPointer<SaveSlotGrid> self(this);
    GameConfirmDialog::show(this, qs(t.deleteSaveTitle()), qs(t.deleteSaveMessage()), qs(t.deleteSaveConfirm()),
                            QStringLiteral("delete"), GameUiSkin::fantasy, [self, index](bool yes) {
                                if (!yes || !self || !self->_controller) return;
                                self->_controller->deleteSlot(index);
                                // Checked again because the deletion can run other code that
                                // removes or detaches the grid.
                                if (!self || !self->_controller) return;
                                // Nothing is left to continue: the picker closes without a choice.
                                if (self->_mode == SaveSlotPickerMode::read && self->_controller->occupiedCount() == 0)
                                    LandscapeOverlay::close(self);
                            });
}

LandscapeOverlayRoute* SaveSlotPicker::show(QWidget* context, GameController& controller, SaveSlotPickerMode mode,
                                            std::function<void(std::optional<int>)> done) {
    auto* grid = new SaveSlotGrid(mode, controller);
    const QString title = mode == SaveSlotPickerMode::read ? QStringLiteral("\U0001F4C2") : QStringLiteral("\U0001F4BE");
    auto* route = LandscapeOverlay::show(context, GameUiSkin::fantasy, title, grid,
                                         [done = std::move(done)](std::optional<QVariant> v) {
                                             if (!done) return;
                                             // A close without a value, or with one that is not a
                                             // number, counts as no choice.
                                             if (v && v->canConvert<int>()) done(v->toInt());
                                             else done(std::nullopt);
                                         });
    if (!route) return nullptr;
    Navigator* nav = Navigator::of(route);
    QPointer<LandscapeOverlayRoute> guard(route);
    // With the grid as context, Qt drops this connection when the grid dies, so the raw pointer
    // stays valid inside. A guard that has become null means the route is already gone.
    QObject::connect(nav, &Navigator::stackChanged, grid, [nav, guard, grid] {
        if (!guard || !nav->isPresent(guard)) grid->detach();
    });
    return route;
}

}  // namespace vorn
