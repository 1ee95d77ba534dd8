#include "ui/exploration/exploration_keyboard_scope.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "state/game_controller.h"
#include "ui/exploration/exploration_model.h"
#include "ui/navigation/navigator.h"

namespace vorn {

ExplorationKeyboardScope::ExplorationKeyboardScope(GameController& controller, QWidget* page,
                                                   std::function<QWidget*()> commandField)
    : QObject(page), _controller(controller), _page(page), _field(std::move(commandField)) {
    qApp->installEventFilter(this);
}

ExplorationKeyboardScope::~ExplorationKeyboardScope() {
    if (qApp) qApp->removeEventFilter(this);
}

bool ExplorationKeyboardScope::pageIsTop() const {
    if (!_page || !_page->isVisible()) return false;
    Navigator* nav = Navigator::of(_page);
    return !nav || nav->isTopPage(_page);
}

bool ExplorationKeyboardScope::handleKey(int key, bool autoRepeat) {
    if (autoRepeat) return false;
    QWidget* field = _field ? _field() : nullptr;
    if (field && field->hasFocus()) return false;
    // Another text input or a list (the settings' language) keeps its own keys.
    if (QWidget* f = QApplication::focusWidget(); f && (qobject_cast<QLineEdit*>(f) || qobject_cast<QComboBox*>(f))) {
        return false;
    }
    if (!pageIsTop()) return false;
    const GameSession* s = _controller.session.get();
    if (!s || s->inCombat || s->gameOver) return false;
    const auto dir = directionForKey(key);
    if (!dir) return false;
    _controller.move(*dir);
    return true;
}

bool ExplorationKeyboardScope::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (handleKey(ke->key(), ke->isAutoRepeat())) {
        ke->accept();
        return true;
    }
    return false;
}

}  // namespace vorn
