#include "ui/prologue/prologue_flow.h"

#include <memory>

#include <QPointer>

#include "ui/navigation/navigator.h"
#include "ui/prologue/prologue_crawl.h"

namespace vorn {

void PrologueFlow::show(QWidget* context, std::function<void()> closed) {
    Navigator* nav = Navigator::of(context);
    if (!nav) {
        if (closed) closed();
        return;
    }
    QPointer<Navigator> guard(nav);
    auto self = std::make_shared<QPointer<QWidget>>();
    // The crawl takes itself off the stack, never whatever lies on top by then.
    auto* page = new PrologueCrawl([guard, self] {
        if (guard && *self) guard->removeRoute(*self);
    }, durationMs);
    *self = page;
    page->setObjectName(QStringLiteral("prologue-page"));
    // It plays on the way to the journey's page: a command typed over it is held for that page's row.
    PageKeyHold::setOnTheWay(page);
    nav->push(page, PageTransition{0, 0, 300, true}, [closed = std::move(closed)](std::optional<QVariant>) {
        if (closed) closed();
    });
    page->setFocus();
}

}  // namespace vorn
