// A frame clock skips its frames while nothing of its widget can be seen: exactly
// when the widget's visible region is empty, found the quick way when nothing that
// paints all of itself lies over it.
#include <gtest/gtest.h>

#include <functional>

#include <QWidget>

#include "qt_app.h"
#include "ui/shown_frame_timer.h"

using namespace vorn;

namespace {

QWidget* child(QWidget* parent, QRect geometry, bool opaque) {
    auto* w = new QWidget(parent);
    w->setGeometry(geometry);
    w->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    return w;
}

}  // namespace

TEST(ShownFrameTimer, SkipsItsFramesExactlyWhileNothingOfItsWidgetShows) {
    const QRect all(0, 0, 200, 120);
    struct Case {
        const char* name;
        // Builds the window's widgets and returns the one the clock runs for.
        std::function<QWidget*(QWidget& window)> build;
        bool covered;
    };
    // The clock's widget over the whole window, and a sibling over it at `over`.
    auto beneath = [&](QRect over, bool opaque) {
        return [=](QWidget& w) {
            QWidget* it = child(&w, all, false);
            child(&w, over, opaque);
            return it;
        };
    };
    const Case cases[] = {
        {"alone", [&](QWidget& w) { return child(&w, all, false); }, false},
        {"under an opaque sibling", beneath(all, true), true},
        {"half under an opaque sibling", beneath(QRect(0, 0, 100, 120), true), false},
        {"under a see-through sibling", beneath(all, false), false},
        {"under a see-through sibling's opaque child",
         [&](QWidget& w) {
             QWidget* it = child(&w, all, false);
             child(child(&w, all, false), all, true);
             return it;
         },
         true},
        {"its page under an opaque page",
         [&](QWidget& w) {
             QWidget* page = child(&w, all, false);
             QWidget* it = child(page, QRect(20, 20, 50, 50), false);
             child(&w, all, true);
             return it;
         },
         true},
        {"under its own opaque child",
         [&](QWidget& w) {
             QWidget* it = child(&w, all, false);
             child(it, all, true);
             return it;
         },
         true},
        {"outside its page",
         [&](QWidget& w) {
             QWidget* page = child(&w, QRect(0, 0, 100, 120), false);
             return child(page, QRect(120, 0, 50, 50), false);
         },
         true},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(all.size());
        QWidget* it = c.build(window);
        ShownFrameTimer timer(it, 16, [] {});
        window.show();
        EXPECT_EQ(timer.covered(), c.covered) << c.name;
        EXPECT_EQ(timer.covered(), it->visibleRegion().isEmpty()) << c.name;
    }
}
