/*
 * Passes each warning to the installed sink, or prints it to standard error when there is none.
 * One mutex guards both the swap and the delivery.
 */
#include "support/diagnostics.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace vorn::diagnostics {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

Sink& currentSink() {
    static Sink sink;
    return sink;
}

}  // namespace

std::string_view areaName(Area area) {
    switch (area) {
        case Area::save: return "save";
        case Area::assets: return "assets";
        case Area::app: return "app";
    }
    return "app";
}

Sink installSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    return std::exchange(currentSink(), std::move(sink));
}

void warn(Area area, std::string_view text) {
    // Held while the sink runs, so a sink must not call warn or installSink: the mutex is not
    // recursive.
    std::lock_guard lock(sinkMutex());
    if (currentSink()) {
        currentSink()(area, text);
        return;
    }
    const auto name = areaName(area);
    // Explicit lengths, since a string_view need not end in a zero byte.
    std::fprintf(stderr, "vorn.%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

}  // namespace vorn::diagnostics
