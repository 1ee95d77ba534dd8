#include "widgets/combat_keyboard_scope.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vorn {

CombatKeyboardScope::CombatKeyboardScope(KeyHandler onKey, QObject* parent) : QObject(parent), _onKey(std::move(onKey)) {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

CombatKeyboardScope::~CombatKeyboardScope() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool CombatKeyboardScope::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // An unhandled press is offered to each parent in turn; it was forwarded once.
    auto* previous = qobject_cast<QWidget*>(_lastWatched.data());
    const bool propagating = event == _lastEvent && previous && watched == previous->parentWidget();
    _lastEvent = event;
    _lastWatched = watched;
    if (propagating) return false;
    if (!_enabled || key->isAutoRepeat() || !_onKey) return false;
    return _onKey(key->key());
}

}  // namespace vorn
