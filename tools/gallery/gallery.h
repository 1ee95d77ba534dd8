#pragma once
// The picture gallery: named screen states rendered offscreen to PNG, so the
// screens can be looked at (and a few pixels checked) without a display.
// Each screen's file registers its states at static-initialisation time.
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QSize>
#include <QWidget>

namespace vorn::gallery {

struct Context {
    QSize size;
    std::string lang;
};

struct State {
    std::string name;
    std::function<QImage(const Context&)> render;
    // A state of several pictures (written as NAME_<page>.png) sets this instead.
    std::function<std::vector<std::pair<std::string, QImage>>(const Context&)> renderPages = {};
};

std::vector<State>& states();

struct Registrar {
    Registrar(std::string name, std::function<QImage(const Context&)> render) {
        states().push_back({std::move(name), std::move(render)});
    }
};

// Shows a top-level widget of the context's size offscreen, lets layouts and
// animations settle, and grabs it.
QImage grabWindow(QWidget* window, const Context& ctx);
// Processes events for a while (animations run at scale 0 in the gallery).
void settle(int rounds = 6);

}  // namespace vorn::gallery
