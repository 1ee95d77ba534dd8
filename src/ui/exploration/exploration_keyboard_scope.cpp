/*
 * Decides whether a key press is a move and, if so, sends it through the controller. handleKey
 * asks the command field, the page's place in the navigator and the session in turn; the first one
 * that objects makes it return false with nothing sent.
 */
#include "ui/exploration/exploration_keyboard_scope.h"

#include <QLineEdit>
#include <QWidget>

#include "state/game_controller.h"
#include "ui/exploration/exploration_model.h"
#include "ui/navigation/navigator.h"

namespace vorn {

ExplorationKeyboardScope::ExplorationKeyboardScope(GameController& controller, QWidget* page,
                                                   std::function<QLineEdit*()> commandField)
    : QObject(page), _controller(controller), _page(page), _field(std::move(commandField)) {}

bool ExplorationKeyboardScope::pageIsTop() const {
    // The QPointer turns null when the page is destroyed, so a late call ends here instead of
    // touching a dead widget.
    if (!_page || !_page->isVisible()) return false;
    Navigator* nav = Navigator::of(_page);
    // A page without a navigator counts as being on top.
    return !nav || nav->topRoute() == nav->routeOf(_page);
}

bool ExplorationKeyboardScope::isMovementKey(int key) { return directionForKey(key).has_value(); }

bool ExplorationKeyboardScope::handleKey(int key, bool autoRepeat) {
    // Holding a key down gives one move, not a run of them.
    if (autoRepeat) return false;
    // A letter typed into the row is the command's, never a move; an arrow is the
    // row's own once there is text to move through.
    const QLineEdit* field = _field ? _field() : nullptr;
    const bool arrow = isArrowKey(key);
    if (Navigator::holdsFocus(field) && (!arrow || !field->text().isEmpty())) return false;
    if (!pageIsTop()) return false;
    const GameSession* s = _controller.session.get();
    // The controller is asked to move only with a live session that is neither in combat nor over.
    if (!s || s->inCombat || s->gameOver) return false;
    const auto dir = directionForKey(key);
    if (!dir) return false;
    _controller.move(*dir);
    return true;
}

}  // namespace vorn
