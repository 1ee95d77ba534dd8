#pragma once
// The one stack of full pages and modal overlays of the application. A page
// route covers the window and slides in; an overlay route dims what is below
// and holds a panel. The "top page" is the last page route, whatever overlays
// sit above it: screens act on keys and pending states only while they are the
// top page. Popped routes leave the stack at once (so the stack answers
// truthfully inside the handler that popped them) and are deleted later, after
// their exit animation; a route's result reaches its caller on the next turn of
// the event loop, never inside the handler of a widget that is going away.
#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QVariant>
#include <QWidget>

class QVariantAnimation;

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

Q_SIGNALS:
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    struct Route {
        QPointer<QWidget> widget;
        bool overlay = false;
        PageTransition transition;
        RouteResult onPopped;
        double offset = 0;  // current horizontal offset, fraction of the width
    };
    void layoutRoute(const Route& r);
    Route* find(const QWidget* w);
    Route* pageBelow(std::size_t index);
    void runTransition(Route& entering, Route* covered, bool reverse, std::function<void()> done);
    void finishRemoval(QWidget* w, std::optional<QVariant> value, RouteResult cb, bool animateOut,
                       PageTransition t, bool overlay);
    void deliver(RouteResult cb, std::optional<QVariant> value);

    std::vector<Route> _routes;
    int _running = 0;
};

}  // namespace vorn
