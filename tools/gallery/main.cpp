// vorn_gallery --list
// vorn_gallery --out DIR --lang TAG --size WxH [NAME...]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <QApplication>
#include <QDir>
#include <QTimer>

#include "gallery.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_tag.h"
#include "platform_qt/qt_platform.h"
#include "services/locale_preferences.h"
#include "services/preference_store.h"
#include "support/asset_bundle.h"
#include "ui/components/picture_cache.h"
#include "ui/game_ui_theme.h"
#include "ui/ui_timing.h"

namespace vorn::gallery {

std::vector<State>& states() {
    static std::vector<State> s;
    return s;
}

void settle(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

QImage grabWindow(QWidget* window, const Context& ctx) {
    window->resize(ctx.size);
    window->show();
    settle();
    window->resize(ctx.size);
    settle();
    QImage img = window->grab().toImage();
    return img;
}

}  // namespace vorn::gallery

using namespace vorn;

static int usage() {
    std::fprintf(stderr, "usage: vorn_gallery --list\n       vorn_gallery --out DIR --lang TAG --size WxH [NAME...]\n");
    return 2;
}

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bool list = false;
    std::string out, lang = "en_US";
    QSize size(1280, 720);
    std::set<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list") list = true;
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--lang" && i + 1 < argc) lang = argv[++i];
        else if (a == "--size" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return usage();
            size = QSize(w, h);
        } else if (!a.empty() && a[0] != '-') names.insert(a);
        else return usage();
    }
    if (list) {
        for (const auto& s : gallery::states()) std::printf("%s\n", s.name.c_str());
        return 0;
    }
    if (out.empty() || !LocaleTag::isSupported(lang)) return usage();

    QApplication app(argc, argv);
    ui::setAnimationScale(0);
    // Nothing the gallery does may touch the player's own preferences.
    PreferenceStore::installShared(std::make_shared<MemoryPreferenceStore>());
    PictureCache::instance().setRoot(toQString(DirectoryAssetBundle::defaultRoot()));
    auto& locale = LocalePreferences::instance();
    locale.load(std::vector<PlatformLocale>{});
    locale.setTag(lang);
    AppLocalizations::setCurrent(AppLocalizations::forLanguageTag(lang));
    app.setPalette(GameUiTheme::appPalette());

    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int written = 0, failed = 0;
    for (const auto& s : gallery::states()) {
        if (!names.empty() && !names.count(s.name)) continue;
        std::vector<std::pair<std::string, QImage>> pictures;
        if (s.renderPages) {
            for (auto& [page, img] : s.renderPages({size, lang})) pictures.emplace_back(s.name + "_" + page, img);
        } else {
            pictures.emplace_back(s.name, s.render({size, lang}));
        }
        for (const auto& [name, img] : pictures) {
            const QString file = QString::fromStdString(out + "/" + name + ".png");
            if (img.isNull() || !img.save(file)) {
                std::fprintf(stderr, "vorn_gallery: cannot render %s\n", name.c_str());
                ++failed;
            } else {
                ++written;
            }
        }
        if (pictures.empty()) {
            std::fprintf(stderr, "vorn_gallery: %s rendered nothing\n", s.name.c_str());
            ++failed;
        }
    }
    for (const auto& n : names) {
        bool known = false;
        for (const auto& s : gallery::states()) known |= s.name == n;
        if (!known) {
            std::fprintf(stderr, "vorn_gallery: no state named %s\n", n.c_str());
            ++failed;
        }
    }
    std::printf("%d pictures written to %s\n", written, out.c_str());
    return failed ? 1 : 0;
}
