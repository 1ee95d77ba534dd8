#include "ui/app_startup.h"


#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPushButton>

#include "platform_qt/qt_audio_backend.h"
#include "platform_qt/qt_diagnostics.h"
#include "platform_qt/qt_platform.h"
#include "platform_qt/qt_url_launcher.h"
#include "services/audio/audio_preferences.h"
#include "l10n/app_localizations.h"
#include "services/audio/game_audio_service.h"
#include "services/locale_preferences.h"
#include "services/play_games/play_games_service.h"
#include "services/preference_store.h"
#include "services/tutorial_preferences.h"
#include "services/ui_preferences.h"
#include "support/asset_bundle.h"
#include "support/regular_file.h"
#include "ui/components/picture_cache.h"
#include "ui/game_ui_theme.h"
#include "ui/vorn_app.h"

namespace vorn {

namespace {

// Window-sized pictures come and go with the pages (a fight's, an ending's, the
// title's). Once the first of them is freed, glibc raises its bar for giving
// large blocks their own mapping and serves the next ones from its heap, where
// what is freed stays resident: an evening's memory then climbs with the
// largest pictures ever shown. A fixed bar returns each picture when it goes.
void returnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

// A fading page is drawn into a whole-window picture at every frame, and Qt files
// each one in its shared picture cache until the next frame's is made: at 1080p
// the old and the new one then live side by side, twice over when two pages fade
// together. Nothing reads them back, so a cache only as large as the style's own
// small pictures holds no page: the frame's picture is the only one.
void keepNoPagePicturesInQtCache() { QPixmapCache::setCacheLimit(1024); }

}  // namespace

std::unique_ptr<VornApp> startApplication(StartupConfig config, std::vector<std::string>* trace) {
    auto step = [trace](const char* name) {
        if (trace) trace->emplace_back(name);
    };
    returnLargeBlocksWhenFreed();
    keepNoPagePicturesInQtCache();
    installQtDiagnostics();
    // The world, the pictures and the sounds all come from the one bundle.
    DirectoryAssetBundle::setDefaultRoot(config.bundleRoot);
    const auto root = DirectoryAssetBundle::defaultRoot();
    PictureCache::instance().setRoot(toQString(root));
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        app->setPalette(GameUiTheme::appPalette());
        // Through the picture cache: only a regular file of a bounded size is read.
        const QPixmap icon = PictureCache::instance().picture(QStringLiteral("assets/images/app_icon.png"));
        if (!icon.isNull()) QGuiApplication::setWindowIcon(QIcon(icon));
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

std::string profileLanguage(const std::filesystem::path& folder, const std::vector<PlatformLocale>& systemLocales) {
    // Never waits on a pipe there, nor reads a device to its end.
    const auto text = readRegularFile(folder / FilePreferenceStore::fileName);
    const auto doc = tryParseJson(text.bytes);
    const std::string key = std::string(JsonDocumentStore::keyPrefix) + LocalePreferences::tagKey;
    if (doc && doc->is_object()) {
        auto it = doc->find(key);
        if (it != doc->end() && it->is_string() && LocaleTag::isSupported(it->get<std::string>())) {
            return it->get<std::string>();
        }
    }
    return LocaleTag::resolve(systemLocales);
}

std::unique_ptr<QWidget> alreadyRunningNotice(const std::string& languageTag) {
    const auto& t = AppLocalizations::forLanguageTag(languageTag);
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QString::fromStdString(t.alreadyRunningTitle()),
                                             QString::fromStdString(t.alreadyRunningMessage()));
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QStringLiteral("already-running"));
    QPushButton* ok = box->addButton(QString::fromStdString(t.close()), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    // Closed by its button, Escape or the window's own close: either way the start ends.
    QObject::connect(box.get(), &QMessageBox::finished, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return box;
}

std::unique_ptr<QMessageBox> lockNotClearedNotice(const std::string& languageTag, const std::filesystem::path& file) {
    const auto& t = AppLocalizations::forLanguageTag(languageTag);
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QString::fromStdString(t.lockNotClearedTitle()),
                                             QString::fromStdString(t.lockNotClearedMessage(file.string())));
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QStringLiteral("lock-not-cleared"));
    QPushButton* ok = box->addButton(QString::fromStdString(t.close()), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

}  // namespace vorn
