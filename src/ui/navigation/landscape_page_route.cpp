/*
 * Looks up a widget's navigator and route once, then tests whether that route remains stacked.
 */
#include "ui/navigation/landscape_page_route.h"

namespace vorn {

ScreenGuard::ScreenGuard(const QWidget* context) {
    _nav = Navigator::of(context);
    if (_nav) _route = _nav->routeOf(context);
}

bool ScreenGuard::shown() const { return _nav && _route && _nav->isPresent(_route); }

}  // namespace vorn
