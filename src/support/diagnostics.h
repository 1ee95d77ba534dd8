#pragma once
// One line on standard error for what a player could send us or a developer
// would need: a save that failed, a file set aside, a damaged slot, an asset
// that is missing or broken. Quiet when all is well.
//
// The rules engine and the controller stay free of Qt, so they report through
// this small sink; the Qt layer installs one that routes each area to its own
// logging category ("vorn.save", "vorn.assets", ...), which QT_LOGGING_RULES can
// silence. Until then lines go to standard error as "vorn.<area>: <text>".
#include <functional>
#include <string>
#include <string_view>

namespace vorn::diagnostics {

enum class Area {
    save,    // "vorn.save": writes and reads of the preference file and its slots
    assets,  // "vorn.assets": world files, catalogues, pictures, sounds
    app,     // "vorn.app": start-up and the rest
};

// "save", "assets", "app": the part after "vorn." in the category's name.
std::string_view areaName(Area area);

using Sink = std::function<void(Area, std::string_view)>;

// Replaces where warnings go; an empty sink restores the standard-error one.
// Returns the sink it replaced, so a test can put it back.
Sink installSink(Sink sink);

// Safe from any thread: the preference file's writer thread reports through it.
void warn(Area area, std::string_view text);

}  // namespace vorn::diagnostics
