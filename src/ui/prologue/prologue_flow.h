#pragma once
// Shows the prologue page on the navigator of `context` and reports when the
// page has gone.
#include <functional>

class QWidget;

namespace vorn {

struct PrologueFlow {
    static constexpr int durationMs = 30000;
    static void show(QWidget* context, std::function<void()> closed);
};

}  // namespace vorn
