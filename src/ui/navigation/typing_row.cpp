#include "ui/navigation/typing_row.h"

#include <chrono>
#include <optional>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "ui/ui_timing.h"

namespace vorn {

namespace {

constexpr const char* kCoverKind = "vornCoverKind";
constexpr const char* kOnTheWay = "vornOnTheWay";
// Enough for a fast typist's whole wait behind a curtain, and a bound for a key held down.
constexpr std::size_t kMostHeldKeys = 256;
// Far longer than a curtain and a slide on a slow machine, short enough to go
// unnoticed: the title on top this long with the page still not come (or the page
// come and never asking for the keys) means the flow ended on the way.
constexpr int kLongestHoldMs = 6000;

// Where a page keeps its typed line and the route that decides its keys.
class TypingRowHook : public QObject {
public:
    TypingRowHook(QWidget* page, QWidget* field, std::function<KeyRoute*()> route, std::function<bool()> covered)
        : QObject(page), field(qobject_cast<QLineEdit*>(field)), route(std::move(route)), covered(std::move(covered)) {
        setObjectName(QStringLiteral("vorn-typing-row"));
    }
    QPointer<QLineEdit> field;
    std::function<KeyRoute*()> route;
    std::function<bool()> covered;
};

TypingRowHook* typingRowOf(const QWidget* page) {
    return page ? page->findChild<TypingRowHook*>(QStringLiteral("vorn-typing-row"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

KeyRoute::Hooks routeHooks() {
    // Nothing is sent on the way: what is held waits for the page.
    return {screenKeyClock, [] { return false; }};
}

// A control of the cover's own that types or looks up by letters (a text field,
// the language list) takes them while it has the focus.
bool focusTakesLetters(const QWidget* cover) {
    const QWidget* f = cover->window() ? cover->window()->focusWidget() : nullptr;
    return f && (f == cover || cover->isAncestorOf(f)) &&
           (qobject_cast<const QLineEdit*>(f) || qobject_cast<const QComboBox*>(f) ||
            qobject_cast<const QAbstractItemView*>(f));
}

std::optional<KeyRoute::Cover> saidCover(const QWidget* w) {
    const QVariant v = w ? w->property(kCoverKind) : QVariant();
    if (!v.isValid()) return std::nullopt;
    return static_cast<KeyRoute::Cover>(v.toInt());
}

}  // namespace

KeyRoute::Clock::time_point screenKeyClock() {
    return KeyRoute::Clock::time_point(std::chrono::milliseconds(ui::nowMs()));
}

KeyRoute::Timing screenKeyTiming() {
    auto scaled = [](KeyRoute::Ms ms) { return KeyRoute::Ms(ui::scaledMs(static_cast<int>(ms.count()))); };
    return {scaled(KeyRoute::kCoverGrace), scaled(KeyRoute::kRunBreak), scaled(KeyRoute::kCommandPause)};
}

KeyRoute::Kind keyKindOf(const QKeyEvent* e) {
    using Kind = KeyRoute::Kind;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return Kind::other;
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return Kind::enter;
        case Qt::Key_Backspace:
        case Qt::Key_Delete: return Kind::erase;
        case Qt::Key_Escape:
        case Qt::Key_Back: return Kind::escape;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End: return Kind::move;
        default: break;
    }
    const QString text = e->text();
    if (text.isEmpty() || !text.at(0).isPrint()) return Kind::other;
    return text.at(0).isSpace() ? Kind::space : Kind::letter;
}

void TypingRow::set(QWidget* page, QWidget* field, std::function<KeyRoute*()> route, std::function<bool()> covered) {
    delete typingRowOf(page);
    new TypingRowHook(page, field, std::move(route), std::move(covered));
}

bool TypingRow::has(const QWidget* page) { return typingRowOf(page) != nullptr; }

void TypingRow::setCover(QWidget* cover, KeyRoute::Cover kind) { cover->setProperty(kCoverKind, static_cast<int>(kind)); }

KeyRoute::Cover TypingRow::coverOf(const QWidget* holder, const std::vector<QWidget*>& pagesTopDown) {
    using Cover = KeyRoute::Cover;
    if (!holder) return Cover::keepsKeys;
    if (focusTakesLetters(holder)) return Cover::fight;
    if (auto said = saidCover(holder)) return *said;
    // A guide, the meter, the pause menu or the spoils laid on a fight are the fight's.
    if (!pagesTopDown.empty() && saidCover(pagesTopDown.front()) == Cover::fight) return Cover::fight;
    return Cover::keepsKeys;
}

bool TypingRow::take(const std::vector<QWidget*>& pagesTopDown, QWidget* holder, QKeyEvent* e) {
    for (QWidget* page : pagesTopDown) {
        TypingRowHook* row = typingRowOf(page);
        if (!row) continue;
        KeyRoute* route = row->route ? row->route() : nullptr;
        if (!route || !row->field) return false;
        if (row->covered ? !row->covered() : holder == page) {
            // Nothing lies over the page: its row takes the keys as it always does.
            if (!e->isAutoRepeat()) route->pageTookKey();
            return false;
        }
        switch (route->route(keyKindOf(e), e->isAutoRepeat(), coverOf(holder, pagesTopDown), row->field->text().isEmpty())) {
            case KeyRoute::To::cover: return false;
            case KeyRoute::To::row:
                e->setAccepted(true);
                QCoreApplication::sendEvent(row->field, e);
                break;
            case KeyRoute::To::nowhere: break;
        }
        e->accept();
        return true;
    }
    return false;
}

void TypingRow::looked(const std::vector<QWidget*>& pagesTopDown) {
    for (QWidget* page : pagesTopDown) {
        TypingRowHook* row = typingRowOf(page);
        if (KeyRoute* route = row && row->route ? row->route() : nullptr) route->looked();
    }
}

PageKeyHold::PageKeyHold(QObject* parent) : QObject(parent), _route(routeHooks()) {}

void PageKeyHold::setOnTheWay(QWidget* page) { page->setProperty(kOnTheWay, true); }

void PageKeyHold::begin(const QWidget* from) {
    end();
    // At the pace the screens have now, as the page's own row has.
    _route = KeyRoute(routeHooks(), screenKeyTiming());
    _from = from;
    arm();
}

void PageKeyHold::end() {
    _from = nullptr;
    _page = nullptr;
    _held.clear();
    _line.clear();
    _overCover = false;
    _route.coverGone();
}

void PageKeyHold::hold(const QKeyEvent* e, KeyRoute::Kind kind) {
    if (_held.size() >= kMostHeldKeys) return;
    _held.push_back({e->key(), e->modifiers(), e->text()});
    if (kind == KeyRoute::Kind::enter) _line.clear();
    else if (kind == KeyRoute::Kind::erase) _line.chop(1);
    else _line += e->text();
}

bool PageKeyHold::take(const QKeyEvent* e, const QWidget* top) {
    if (!_from) return false;
    const KeyRoute::Kind kind = keyKindOf(e);
    if (top && top != _from && top->property(kOnTheWay).toBool()) {
        // Over the prologue, a command typed is held whole for the row with its
        // Enter; the prologue's own keys are those pressed with no command begun.
        switch (_route.route(kind, e->isAutoRepeat(), KeyRoute::Cover::overRow, _line.isEmpty())) {
            case KeyRoute::To::cover: return false;
            case KeyRoute::To::row: hold(e, kind); break;
            case KeyRoute::To::nowhere: break;
        }
        return true;
    }
    // The page has come but not yet taken what was held: a key pressed now comes
    // after those, so it waits behind them rather than overtaking them.
    const bool pageCame = top != _from && TypingRow::has(top);
    if (top != _from && !pageCame) return false;
    if (pageCame && top != _page) {
        _page = top;
        arm();
    }
    if (ui::nowMs() - _armedAt > kLongestHoldMs) {
        // The title (or the page) has been on top this long and nothing took the
        // keys: the flow ended on the way, and the keys go where they go again.
        end();
        return false;
    }
    // Nothing pressed on the way acts on the title: what types waits for the row,
    // anything else (Escape, Tab, an arrow) goes nowhere.
    if (KeyRoute::types(kind) && !e->isAutoRepeat()) {
        hold(e, kind);
        _route.typedInRow(kind);
    }
    return true;
}

void PageKeyHold::shown(const QWidget* page) {
    if (!_from || !page || !page->property(kOnTheWay).toBool()) return;
    _overCover = true;
    _route.coverShown();
}

void PageKeyHold::covered() {
    _held.clear();
    _line.clear();
}

void PageKeyHold::uncovered() {
    if (!_from) return;
    _route.coverGone();
    arm();
}

std::vector<PageKeyHold::Key> PageKeyHold::release() {
    std::vector<Key> keys = std::move(_held);
    end();
    return keys;
}

void PageKeyHold::arm() { _armedAt = ui::nowMs(); }

}  // namespace vorn
