#pragma once
// The one stack of full pages and modal overlays of the application. A page
// route covers the window and slides in; an overlay route dims what is below
// and holds a panel. The "top page" is the last page route, whatever overlays
// sit above it: screens act on keys and pending states only while they are the
// top page. Popped routes leave the stack at once (so the stack answers
// truthfully inside the handler that popped them) and are deleted later, after
// their exit animation; a route's result reaches its caller on the next turn of
// the event loop, never inside the handler of a widget that is going away.
//
// The navigator is also where keys go: a key press goes to the topmost route
// (page or overlay) and to nothing beneath it. It lands on the widget of that
// route that holds the focus (the route itself when none does) and travels up
// to the route; a key no widget of the route takes ends here, where Escape
// closes a topmost overlay and Tab, Shift+Tab and the arrows move the focus
// ring between the route's buttons. Enter and Space press the focused button.
// Each route keeps the widget that had its focus, and gets it back when the
// routes above it are gone.
#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "ui/navigation/typing_row.h"

class QVariantAnimation;
class QKeyEvent;

namespace vorn {

struct PageTransition {
    double enterOffset = 0;   // fraction of the width the page comes in from
    double exitOffset = 0;    // fraction of the width it moves to when covered
    int durationMs = 0;
    bool fade = false;
};

using RouteResult = std::function<void(std::optional<QVariant>)>;

class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator a widget lives under (its nearest ancestor), or null.
    static Navigator* of(const QWidget* w);

    void push(QWidget* page, PageTransition transition, RouteResult onPopped = {});
    void pushOverlay(QWidget* overlay, int fadeMs, RouteResult onPopped = {});
    // Pops the top route with a value; nothing when the stack would be empty.
    void pop(std::optional<QVariant> value = std::nullopt);
    // Pops that route and every route above it, top first; the route's own
    // caller gets `value`, the routes above it get none.
    void popRoute(const QWidget* route, std::optional<QVariant> value = std::nullopt);
    // Removes that route only: what another flow pushed above it stays. An
    // overlay that closes itself after its own asynchronous step uses this.
    void removeRoute(const QWidget* route, std::optional<QVariant> value = std::nullopt);
    // Replaces the whole stack with one page. The old routes go from the top
    // down, so what the bottom page owns outlives everything above it.
    void replaceAll(QWidget* page, PageTransition transition);

    QWidget* topRoute() const;
    QWidget* topPage() const;
    bool isTopPage(const QWidget* page) const;
    // The route (page or overlay) a widget belongs to, or null.
    QWidget* routeOf(const QWidget* w) const;
    bool isPresent(const QWidget* route) const;
    int routeCount() const { return static_cast<int>(_routes.size()); }
    std::vector<QWidget*> routes() const;
    bool isOverlay(const QWidget* route) const;
    bool animating() const;

    // A page that uses the arrow keys itself (moving the hero, a menu cursor):
    // arrows reach the page even while one of its buttons has the focus.
    static void setTakesArrowKeys(QWidget* route, bool takes = true);
    // The widget an overlay's focus starts on when it opens (else its first button).
    static void setInitialFocus(QWidget* route, QWidget* widget);
    // A control the focus never starts on when its overlay opens (its close button).
    static void setSkippedByInitialFocus(QWidget* widget);
    // A layer a page lays over itself (its guide, a talk, an intro): while it
    // shows, the page's keys go to it and Tab walks its controls only.
    static void setModalLayer(QWidget* layer);
    // A page whose own keys (Enter, Shift+arrows, the movement keys) stay its own:
    // the arrows with any modifier reach it whatever has the focus, and a focused
    // control that goes away hands the focus back to the page, not to the next button.
    static void setKeepsPageKeys(QWidget* page);
    // The control a page's keys rest on (its command row): whenever the page itself
    // would take the focus back, because what covered it has gone or because it
    // had none, the focus goes there. A control the player walked to by Tab
    // still gets it back; only the page's own focus is replaced.
    static void setHomeFocus(QWidget* page, QWidget* home);
    static QWidget* homeFocusOf(const QWidget* page);
    // A control that is not a button but is walked by Tab and wears the ring (a list, the log).
    static void setWearsRing(QWidget* widget);
    // The control an overlay's focus starts on, when it is one of the overlay's (else its first button).
    static void setStartsFocus(QWidget* widget, bool starts = true);
    static QWidget* modalLayerOf(const QWidget* route);
    // The controls Tab walks in a route, in focus-chain order.
    std::vector<QWidget*> focusableIn(const QWidget* route) const;
    // Moves the focus ring to the next (or previous) control of the top route.
    bool moveFocus(bool next);
    // A control given the focus by its page rather than by Tab: the ring follows it
    // at once, also in a window that is not told of its focus (an inactive one).
    static void ringFollowsFocus(const QWidget* w);
    // The ring of a control inside `scope` is drawn by `standIn` (a RingStandIn)
    // while it is shown; null: by the navigator's own ring again.
    static void setRingStandIn(QWidget* scope, QWidget* standIn);
    // Controls shown but not seen yet (a page's buttons still fading in) wear no ring
    // until they are let go; the focus and the keys are theirs meanwhile.
    static void holdRing(QWidget* widget, bool held);
    // Whether the widget holds its window's focus, whether or not the window has
    // been told (QWidget::hasFocus is false in a window that is not active).
    static bool holdsFocus(const QWidget* w);
    // What takes the keys now: the top route, or the layer it laid over itself.
    QWidget* keyHolder() const;
    // Keys typed while a page that takes them is on its way (a curtain, a slide):
    // held from the title's `begin` until that page releases them.
    PageKeyHold& keysOnTheWay() { return *_keyHold; }
    bool holdingKeys() const { return _keyHold->holding(); }
    // The page on its way has come: what was held reaches it, in the order typed.
    void releaseHeldKeys();
    // The widget the focus ring is drawn around, or null.
    QWidget* focusRingTarget() const;
    // The rectangle the ring is drawn around, in the navigator's coordinates; empty when none shows.
    QRect focusRingRect() const;

Q_SIGNALS:
    void stackChanged();
    // What takes the keys has changed: a route came or went, or a layer showed or hid.
    void keyHolderChanged();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Route {
        QPointer<QWidget> widget;
        bool overlay = false;
        PageTransition transition;
        RouteResult onPopped;
        double offset = 0;  // current horizontal offset, fraction of the width
        QPointer<QWidget> focus;  // what had the focus when a route was pushed above
    };
    void removeAt(std::size_t index, std::optional<QVariant> value, bool withRoutesAbove);
    void rememberFocus();
    void focusTop();
    bool dispatchKey(QWidget* receiver, QKeyEvent* e);
    void updateRing();
    void noteKeyHolder();
    std::vector<QWidget*> pagesTopDown() const;
    bool ringFollows(const QObject* watched) const;
    static void revealFocused(QWidget* target, const QWidget* route);
    void layoutRoute(const Route& r);
    Route* find(const QWidget* w);
    Route* pageBelow(std::size_t index);
    void runTransition(Route& entering, Route* covered, bool reverse, std::function<void()> done);
    void finishRemoval(QWidget* w, std::optional<QVariant> value, RouteResult cb, bool animateOut,
                       PageTransition t, bool overlay);
    void deliver(RouteResult cb, std::optional<QVariant> value);

    std::vector<Route> _routes;
    int _running = 0;
    bool _dispatching = false;
    QWidget* _ring = nullptr;
    QPointer<QWidget> _keyHolder;
    PageKeyHold* _keyHold;
    KeyRepeats _repeats;
    QPointer<QWidget> _pressedOn;  // what took the keys when the last fresh press came
};

}  // namespace vorn
