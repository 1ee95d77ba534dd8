/*
 * Shows the bag as a single content widget that rebuild() replaces whole: the list while _selected
 * is empty, otherwise that item's detail. Presses reach rebuild() at once through select(),
 * controller changes through a queued turn. An action turns the item's id into its present number,
 * runs a text command and lets afterAction() choose between the list and closing. Ids are kept
 * rather than numbers because the bag can change between building and pressing. A command can also
 * take the panel away, so it is touched afterwards only through a QPointer.
 */
#include "widgets/inventory_panel.h"

#include <functional>

#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/landscape_overlay.h"
#include "ui/exploration/flow_box.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

namespace vorn {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

GameOutlinedText* label(const QString& text, double size, int weight, QColor color) {
    TextStyle s;
    s.size = size;
    s.weight = weight;
    s.color = color;
    s.lineHeight = 1.15;
    return new GameOutlinedText(text, s);
}

// The rows of the bag: a list that scrolls (wheel, scroll bar) once it is
// taller than its cap, a share of the window's height, so a full bag never
// pushes the panel off the screen. The cap follows the window as it is resized.
class CappedList : public QScrollArea {
public:
    static constexpr double share = 0.55;
    // `above` is what the panel shows over the list, at a width.
    CappedList(QWidget* rows, std::function<int(int)> above) : _above(std::move(above)) {
        setObjectName(QStringLiteral("inventory-rows"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);
        setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        viewport()->setAutoFillBackground(false);
        rows->setAutoFillBackground(false);
        setWidget(rows);
        // Tall as its rows up to the cap; in a panel at its own cap it gives up
        // height down to one row, so the header above it stays in view.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
    QSize sizeHint() const override {
        const QSize rows = widget()->sizeHint();
        return {rows.width(), std::min(rows.height(), cap())};
    }
    // The least height is one row, or less if the whole list is shorter; an empty list gives 0.
    QSize minimumSizeHint() const override { return {sizeHint().width(), std::min(sizeHint().height(), minimumRow())}; }
    // Worked out afresh at each call. A window 600 px high allows 330; in an overlay with 300 px
    // of body room and 30 px of header above the list, that falls to 270. The room left under the
    // header counts as at least one row, however little there is. The header is measured at the
    // room's width because its text may wrap.
    int cap() const {
        const QWidget* win = window();
        // A widget without a parent is its own window. Its height says nothing about the screen
        // then, so h is 0 and the rows' full height stands in for the share.
        const int h = win && win != this ? win->height() : 0;
        int cap = h > 0 ? std::max(1, static_cast<int>(h * share)) : widget()->sizeHint().height();
        // Never taller than its panel leaves under the header, so the header stays.
        if (const auto* route = LandscapeOverlay::routeOf(this); route && _above) {
            const QSize room = route->bodyRoom();
            cap = std::min(cap, std::max(minimumRow(), room.height() - _above(room.width())));
        }
        return cap;
    }
    // The first row stands for the others, which buildList() gives the same height.
    int minimumRow() const {
        const QLayout* list = widget()->layout();
        const QLayoutItem* first = list && list->count() > 0 ? list->itemAt(0) : nullptr;
        return first ? first->sizeHint().height() : 0;
    }

protected:
    // The bar's colour and the window to watch are looked up here rather than in the constructor,
    // where the list has no parent yet. The empty style sheet and _watched keep a second show from
    // repeating the work.
    void showEvent(QShowEvent* e) override {
        QScrollArea::showEvent(e);
        if (verticalScrollBar()->styleSheet().isEmpty()) {
            // A thin thumb in the panel's muted ink rather than the system's bar.
            const QColor ink = panelInkSecondary(this);
            verticalScrollBar()->setStyleSheet(
                QStringLiteral("QScrollBar:vertical{width:8px;background:transparent;margin:0 0 0 2px;}"
                               "QScrollBar::handle:vertical{background:rgba(%1,%2,%3,170);border-radius:3px;min-height:24px;}"
                               "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"
                               "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
                    .arg(ink.red())
                    .arg(ink.green())
                    .arg(ink.blue()));
        }
        if (QWidget* win = window(); win && win != _watched) {
            win->installEventFilter(this);
            _watched = win;
        }
        updateGeometry();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The size hints depend on the window's height, which the layout does not know of, so it
        // has to be told to ask again. The event itself is passed on, not consumed.
        if (watched == _watched && event->type() == QEvent::Resize) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    std::function<int(int)> _above;
    QPointer<QWidget> _watched;
};

}  // namespace

InventoryPanel::InventoryPanel(GameController& controller, InventoryPanelMode mode, QWidget* parent)
    : QWidget(parent), _controller(controller), _mode(mode), _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("inventory-panel"));
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _listener = _controller.addListener([this] { onChanged(); });
    rebuild();
}

// The listener's lambda holds a bare this, so it has to be gone before the panel is.
InventoryPanel::~InventoryPanel() { _controller.removeListener(_listener); }

QString InventoryPanel::titleFor(InventoryPanelMode mode) {
    const auto& t = AppLocalizations::of();
    switch (mode) {
        case InventoryPanelMode::usable: return qs(t.inventoryUseTitle());
        case InventoryPanelMode::droppable: return qs(t.inventoryDropTitle());
        default: return qs(t.inventoryTitle());
    }
}

LandscapeOverlayRoute* InventoryPanel::show(QWidget* context, GameController& controller, InventoryPanelMode mode,
                                            GameUiSkin skin) {
    return LandscapeOverlay::show(context, skin, titleFor(mode), new InventoryPanel(controller, mode));
}

// An id opens that item's detail, nullopt returns to the list. _cameBackFrom has to be taken
// before _selected is overwritten: going back from "lamp" stores "lamp" for rebuild() to put the
// focus on, while opening an item clears it.
void InventoryPanel::select(const std::optional<std::string>& id) {
    _cameBackFrom = id ? std::nullopt : _selected;
    _selected = id;
    rebuild();
}

void InventoryPanel::onChanged() {
    const GameSession* s = _controller.session.get();
    // An item that has left the bag loses its detail now, before the queued rebuild, so
    // selection() does not name it in the meantime.
    if (_selected && (!s || !s->hasItem(*_selected))) _selected.reset();
    scheduleRebuild();
}

// Several changes in one turn share a single rebuild. The flag drops before rebuild() runs, so a
// change raised during it can queue another.
void InventoryPanel::scheduleRebuild() {
    if (_rebuildScheduled) return;
    _rebuildScheduled = true;
    // Never inside the controller's notification: the tapped button may be in what goes.
    ui::later(this, [this] {
        _rebuildScheduled = false;
        rebuild();
    });
}

void InventoryPanel::keyPressEvent(QKeyEvent* e) {
    // While a detail is open the key stops here, repeats of a held key included, but only the
    // first press goes back. With the list showing, the key goes on to the base class and from
    // there can reach the overlay.
    if ((e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) && _selected) {
        e->accept();
        if (!e->isAutoRepeat()) select(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(e);
}

void InventoryPanel::rebuild() {
    // Read before the old content is hidden, since hiding a focused widget takes its focus away.
    QWidget* focused = window()->focusWidget();
    const bool hadFocus = _content && focused && (_content == focused || _content->isAncestorOf(focused));
    if (_content) {
        // The old content stays in the layout until its deletion comes round; hidden, it takes up
        // no room beside the new one. Deletion waits because select() is called from buttons
        // inside this very content, and deleting at once would destroy a button whose handler is
        // still running.
        _content->hide();
        _content->deleteLater();
    }
    const GameSession* s = _controller.session.get();
    QWidget* next = nullptr;
    if (!s) {
        _selected.reset();
        next = label(qs(AppLocalizations::of().notLoaded()), 13, 600, panelInkSecondary(this));
    } else {
        // chosen points into entries, so the detail has to be built before this block ends.
        const auto entries = inventoryEntries(s, _mode);
        const InventoryEntry* chosen = nullptr;
        if (_selected) {
            for (const auto& e : entries) {
                if (e.id == *_selected) chosen = &e;
            }
            // An item can still be in the bag and yet not among this mode's entries, which
            // onChanged() does not test. The selection is then dropped and the list shown.
            if (!chosen) _selected.reset();
        }
        next = chosen ? buildDetail(*chosen) : buildList();
    }
    _content = next;
    _layout->addWidget(next);
    next->show();
    // The list scrolls its rows under a header that stays; a detail scrolls with its panel.
    LandscapeOverlay::setBodyScrollsItself(this, s && !_selected);
    if (auto* route = LandscapeOverlay::routeOf(this)) route->relayoutPanel();
    // The focus ring moves on to the new list or detail rather than vanishing with the old one.
    // Back from an item's detail, the list comes back on that item. A detail opens on
    // its first harmless action (Use, else Back): Enter twice from the list must never
    // throw the item away; Drop is one Tab or arrow further.
    if (hadFocus) {
        if (Navigator* nav = Navigator::of(this)) {
            QWidget* target = nullptr;
            // The route's widgets include some outside the new content, and those are skipped. The
            // first one that is not Drop serves as the fallback; the row of the item just left
            // overrides it and ends the search. Back from "lamp" with rows "rope" and "lamp", rope
            // is taken first and lamp replaces it. If lamp is no longer listed, rope keeps the
            // focus.
            for (QWidget* w : nav->focusableIn(nav->routeOf(this))) {
                if (!next->isAncestorOf(w)) continue;
                if (!target && w->objectName() != QLatin1String("inventory-action-drop")) target = w;
                if (_cameBackFrom && w->objectName() == qs("inventory-item-" + *_cameBackFrom)) {
                    target = w;
                    break;
                }
            }
            if (target) {
                target->setFocus(Qt::OtherFocusReason);
                Navigator::ringFollowsFocus(target);
                showFocusedRow(target);
            }
        }
    }
    // Cleared even when no focus was moved, so a later rebuild caused by the controller does not
    // pull the focus back to this row.
    _cameBackFrom.reset();
}

void InventoryPanel::showFocusedRow(QWidget* row) {
    // The rows take their places once the list is laid out, on the next turn.
    QPointer<QWidget> guard(row);
    ui::later(this, [guard] {
        // By the next turn another rebuild may have removed the row or the player may have moved
        // on; scrolling to it then would pull the view away.
        if (!guard || !Navigator::holdsFocus(guard)) return;
        // The climb does not stop at the first scroll area: the list scrolls by itself, but a
        // detail relies on one further out.
        for (QWidget* p = guard->parentWidget(); p; p = p->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(guard, 0, 0);
        }
    });
}

// Needs a session, which rebuild() has checked. The header is added outside the scrolling list, so
// it stays put while the rows move.
QWidget* InventoryPanel::buildList() {
    const auto& t = AppLocalizations::of();
    const GameSession& s = *_controller.session;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("inventory-list"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    GameOutlinedText* header = label(qs(t.inventoryHeader(s.equippedBagLabel(), s.totalWeight(), s.bagCapacity(),
                                                         inventoryItemCount(s), s.gold)),
                                     12, 600, panelInkSecondary(this));
    col->addWidget(header);
    // The same constant goes into headerHeight below; if the two differed, the list's cap would be
    // off by the difference.
    constexpr int kHeaderGap = 8;
    col->addSpacing(kHeaderGap);
    const auto entries = inventoryEntries(&s, _mode);
    if (entries.empty()) {
        const std::string& empty = _mode == InventoryPanelMode::usable      ? t.noUsableItems()
                                   : _mode == InventoryPanelMode::droppable ? t.noDroppableItems()
                                                                            : t.inventoryEmpty();
        col->addSpacing(12);
        auto* l = label(qs(empty), 13, 600, panelInkSecondary(this));
        l->setObjectName(QStringLiteral("inventory-empty"));
        col->addWidget(l);
        col->addSpacing(12);
        return box;
    }
    const double h = ExplorationLayoutConstants::chipHeightFor(this);
    auto* rows = new QWidget;
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const InventoryEntry& e = entries[i];
        // The number in the label is only for reading, as in "(3) Lamp". The press carries the id,
        // and the number for the command is looked up later.
        auto* row = new GameButton(qs("(" + std::to_string(e.index) + ") " + e.item->name),
                                   qs(inventoryRowSubLabel(e)), {});
        row->setObjectName(qs("inventory-item-" + e.id));
        row->setLabelIsName(true);
        row->setLeading(new ItemIcon(*e.item, 28));
        row->setNineSlice(true);
        row->setFixedHeight(px(h));
        row->setButtonHeight(h);
        // A copy, because entries is gone by the time the row is pressed.
        const std::string id = e.id;
        row->setOnPressed([this, id] { select(id); });
        // The gap goes before each row but the first, so three rows have two gaps, 12 px. It also
        // keeps a row at place 0 of the layout, where minimumRow() measures.
        if (i > 0) list->addSpacing(6);
        list->addWidget(row);
    }
    // The list can be asked for its size after the header has been destroyed, for instance while
    // the content is torn down; it then counts 0 for the header.
    QPointer<GameOutlinedText> above(header);
    auto headerHeight = [above](int width) { return above ? above->heightForWidth(width) + kHeaderGap : 0; };
    col->addWidget(new CappedList(rows, headerHeight));
    return box;
}

// e belongs to the caller's list and lives only for this call, so the buttons keep nothing of it
// and act on _selected when pressed. Needs a session, like buildList().
QWidget* InventoryPanel::buildDetail(const InventoryEntry& e) {
    const auto& t = AppLocalizations::of();
    const GameSession& s = *_controller.session;
    const ItemDefinition& item = *e.item;
    auto* box = new QWidget;
    box->setObjectName(qs("inventory-detail-" + e.id));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new ItemIcon(item, 40));
    head->addWidget(label(qs(item.name), 16, 700, panelInk(this)), 1);
    col->addLayout(head);
    col->addSpacing(6);
    col->addWidget(label(qs(item.desc.empty() ? t.noMoreDescription() : item.desc), 13, 600, panelInk(this)));
    col->addSpacing(8);
    col->addWidget(label(qs(inventoryInfoLine(e)), 11, 600, panelInkSecondary(this)));
    if (!item.useMsg.empty()) {
        col->addSpacing(6);
        col->addWidget(label(qs(t.itemUseEffect(item.useMsg)), 12, 600, panelInkSecondary(this)));
    }
    col->addSpacing(12);
    auto* actions = new FlowBox(8);
    const double h = ExplorationLayoutConstants::chipHeightFor(this);
    auto button = [&](const std::string& text, const char* sub, const char* key, bool red, std::function<void()> fn) {
        auto* b = new GameButton(qs(text), QString::fromLatin1(sub), std::move(fn));
        // rebuild() looks for the key "inventory-action-drop" to keep the focus off that button,
        // so the name has to stay the same in both places.
        b->setObjectName(QString::fromLatin1(key));
        b->setDanger(red);
        b->setNineSlice(true);
        b->setFixedSize(100, px(h));
        b->setButtonHeight(h);
        actions->addItem(b);
    };
    // A bag is labelled with the equip text, but the press runs the same "use" command as for
    // other items.
    if (usableFromBag(item)) {
        button(item.type == ItemType::bag ? t.equip() : t.use(), "use", "inventory-action-use", true,
               [this] { useSelected(); });
    }
    // The bag being worn gets no Drop button. Back is added in every case, so the detail has at
    // least one action.
    if (e.id != s.equippedBag) button(t.drop(), "drop", "inventory-action-drop", false, [this] { dropSelected(); });
    button(t.back(), "back", "inventory-action-back", false, [this] { select(std::nullopt); });
    col->addWidget(actions);
    return box;
}

void InventoryPanel::useSelected() {
    if (!_selected || !_controller.session) return;
    // Copied, because the command can notify onChanged(), which clears _selected while the id is
    // still needed for afterAction().
    const std::string id = *_selected;
    // The scroll needs a destination first, so its command is sent from the room list instead.
    if (id == "magic_scroll") {
        useTeleportScroll();
        return;
    }
    // The number is taken from the item's place now, never from when the list was built.
    const auto n = inventoryNumberOf(*_controller.session, id);
    if (!n) return;
    QPointer<InventoryPanel> self(this);
    _controller.executeCommand("use " + std::to_string(*n));
    if (self) self->afterAction(id, false);
}

// Works like useSelected(): a row listed as (3) sends "drop 2" if an item before it has gone
// since. An item no longer in the bag sends nothing.
void InventoryPanel::dropSelected() {
    if (!_selected || !_controller.session) return;
    const std::string id = *_selected;
    const auto n = inventoryNumberOf(*_controller.session, id);
    if (!n) return;
    QPointer<InventoryPanel> self(this);
    _controller.executeCommand("drop " + std::to_string(*n));
    if (self) self->afterAction(id, false);
}

// Returns to the list only if the item is still held and either the panel shows the whole bag or
// the caller asks for it in each mode. An item used up closes the overlay, even in the whole-bag
// panel. Going back through select() puts the focus on the item's row if the focus was in the
// panel.
void InventoryPanel::afterAction(const std::string& id, bool keepInEveryMode) {
    const GameSession* s = _controller.session.get();
    const bool stillHeld = s && s->hasItem(id);
    if (stillHeld && (keepInEveryMode || _mode == InventoryPanelMode::all)) {
        select(std::nullopt);
    } else {
        closeOverlay();
    }
}

void InventoryPanel::closeOverlay() { LandscapeOverlay::close(this); }

// Called from useSelected(), which has checked the session. With no visited room to offer, the
// command goes out without a number and the panel is not touched again.
void InventoryPanel::useTeleportScroll() {
    const GameSession& s = *_controller.session;
    const auto& t = AppLocalizations::of();
    const auto destinations = s.visitedRoomIds();
    if (destinations.empty()) {
        _controller.executeCommand("use magic_scroll");
        return;
    }
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("teleport-list"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    const double h = ExplorationLayoutConstants::chipHeightFor(this);
    QPointer<InventoryPanel> self(this);
    for (const auto& id : destinations) {
        const RoomState* room = s.rooms.find(id);
        // A room id that is not found among the rooms is shown as it is, in place of a name.
        const std::string name = room ? room->name : id;
        const bool here = id == s.currentRoomId;
        auto* b = new GameButton(qs(here ? t.inventoryRoomHere(name) : name), std::nullopt, {});
        b->setObjectName(qs("teleport-" + id));
        b->setLabelIsName(true);
        b->setNineSlice(true);
        b->setFixedHeight(px(h));
        b->setButtonHeight(h);
        // The current room stays in the list, marked and disabled, and gets no handler.
        b->setActiveEnabled(!here);
        if (!here) {
            // The room list closes before the command runs. Closing it, or the command itself, may
            // take the panel away, so self is tested after each. A room no longer among the
            // destinations sends nothing.
            b->setOnPressed([self, b, id] {
                LandscapeOverlay::close(b);
                if (!self) return;
                GameController& c = self->_controller;
                // The room goes by its place in the list as it stands now, so a
                // room whose name contains another's can never be taken for it.
                const auto n = c.session ? teleportNumberOf(*c.session, id) : std::nullopt;
                if (!n) return;
                c.executeCommand("use magic_scroll " + std::to_string(*n));
                // true brings the player back to the list in the usable and droppable modes too,
                // as long as a scroll is left.
                if (self) self->afterAction("magic_scroll", true);
            });
        }
        col->addWidget(b);
    }
    LandscapeOverlay::show(this, GameUiTheme::skinForMapLayer(_controller.mapLayer), qs(t.teleportTitle()), body);
}

}  // namespace vorn
