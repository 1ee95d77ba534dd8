/*
 * Drops repeats and disabled presses before the handler; false means the press was dropped or the
 * handler declined it.
 */
#include "widgets/combat_keyboard_scope.h"

#include <QKeyEvent>

namespace vorn {

CombatKeyboardScope::CombatKeyboardScope(KeyHandler onKey, QObject* parent) : QObject(parent), _onKey(std::move(onKey)) {}

bool CombatKeyboardScope::handle(const QKeyEvent& key) {
    if (!_enabled || key.isAutoRepeat() || !_onKey) return false;
    return _onKey(key.key());
}

}  // namespace vorn
