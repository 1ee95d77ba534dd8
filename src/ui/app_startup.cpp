#include "ui/app_startup.h"

#include <QGuiApplication>
#include <QIcon>

#include "platform_qt/qt_audio_backend.h"
#include "platform_qt/qt_diagnostics.h"
#include "platform_qt/qt_platform.h"
#include "platform_qt/qt_url_launcher.h"
#include "services/audio/audio_preferences.h"
#include "services/audio/game_audio_service.h"
#include "services/locale_preferences.h"
#include "services/play_games/play_games_service.h"
#include "services/preference_store.h"
#include "services/tutorial_preferences.h"
#include "services/ui_preferences.h"
#include "support/asset_bundle.h"
#include "ui/components/picture_cache.h"
#include "ui/game_ui_theme.h"
#include "ui/vorn_app.h"

namespace vorn {

std::unique_ptr<VornApp> startApplication(StartupConfig config, std::vector<std::string>* trace) {
    auto step = [trace](const char* name) {
        if (trace) trace->emplace_back(name);
    };
    installQtDiagnostics();
    // The world, the pictures and the sounds all come from the one bundle.
    DirectoryAssetBundle::setDefaultRoot(config.bundleRoot);
    const auto root = DirectoryAssetBundle::defaultRoot();
    PictureCache::instance().setRoot(toQString(root));
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        app->setPalette(GameUiTheme::appPalette());
        QGuiApplication::setWindowIcon(QIcon(toQString(root / "assets" / "images" / "app_icon.png")));
    }

    // Every preference object reads and writes the one store.
    auto store = config.store ? config.store
                              : std::make_shared<FilePreferenceStore>(FilePreferenceStore::defaultFolder());
    PreferenceStore::installShared(store);
    auto audioPrefs = std::make_shared<AudioPreferences>(store);
    AudioPreferences::installInstance(audioPrefs);
    UiPreferences::installInstance(std::make_shared<UiPreferences>(store));
    TutorialPreferences::installInstance(std::make_shared<TutorialPreferences>(store));
    LocalePreferences::installInstance(std::make_shared<LocalePreferences>(store));
    PlayGamesService::installInstance(std::make_shared<PlayGamesService>(store));
    ExternalUrlLauncher::install(std::make_shared<QtUrlLauncher>());

    step("audio");
    auto backend = config.audioBackend ? config.audioBackend : std::make_shared<QtAudioBackend>();
    GameAudioService::installInstance(std::make_shared<GameAudioService>(backend, audioPrefs, root / "data" / "audio"));
    GameAudioService::instance().initialize();

    step("language");
    LocalePreferences::instance().load(config.systemLocales ? config.systemLocales : systemLocales());

    // A desktop window has no orientation lock and no system bars to hide.
    step("orientation");
    step("immersive");

    step("game-services");
    PlayGamesService::instance().initialize();

    step("window");
    return std::make_unique<VornApp>();
}

}  // namespace vorn
