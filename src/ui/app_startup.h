#pragma once
// Start-up, in its fixed order: the process-wide services over one preference
// store, audio, the language against the system's languages, the window
// requests a desktop answers with nothing, the local achievements, and the
// window. main() runs it over the real store, audio and locales; tests run it
// over a memory store and a fake audio backend.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "l10n/locale_tag.h"

class QMessageBox;
class QWidget;

namespace vorn {

class AudioBackend;
class PreferenceStore;
class VornApp;

struct StartupConfig {
    std::shared_ptr<PreferenceStore> store;       // none: the player's file store
    std::shared_ptr<AudioBackend> audioBackend;   // none: the Qt backend
    std::optional<std::vector<PlatformLocale>> systemLocales;  // none: the system's
    std::filesystem::path bundleRoot;             // empty: beside the executable
};

// Needs a running QApplication. `trace`, when given, receives the steps' names in order.
std::unique_ptr<VornApp> startApplication(StartupConfig config, std::vector<std::string>* trace = nullptr);

// The language the player chose in the preference file of `folder`, else the
// system's: read only, for a start that must not touch the file.
std::string profileLanguage(const std::filesystem::path& folder, const std::vector<PlatformLocale>& systemLocales);

// The small window a second start shows instead of the game (the game is
// already running on this profile); the application quits when it closes.
std::unique_ptr<QWidget> alreadyRunningNotice(const std::string& languageTag);

// The question-free notice of a lock file nobody holds that could not be cleared
// away: it names the file to remove. The start goes on once it is closed.
std::unique_ptr<QMessageBox> lockNotClearedNotice(const std::string& languageTag, const std::filesystem::path& file);

}  // namespace vorn
