// vorn_gallery --list
// vorn_gallery --out DIR --lang TAG --size WxH [--size WxH ...] [NAME...]
// vorn_gallery --fit-report FILE [--check] --lang TAG --size WxH ... [NAME...]
//   writes one JSON line per drawn text that does not fit cleanly; with --check
//   the run fails on a cut word, a label under its floor, a clipped text, an
//   ellipsis on a name or a balanced text's stranded last line (orphans and
//   other ellipses are only reported), and on a row of buttons whose labels are
//   drawn at different sizes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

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
#include "ui/components/game_button.h"
#include "ui/components/game_text.h"
#include "ui/components/picture_cache.h"
#include "ui/game_ui_theme.h"
#include "ui/ui_timing.h"

namespace vorn::gallery {

// The list is built on the first call, so objects created during static initialisation in other
// sources can reach it before main runs, whatever order they are initialised in. The reference is
// to the one shared list.
std::vector<State>& states() {
    static std::vector<State> s;
    return s;
}

// Each round delivers the posted events and then lets the event loop work for at most about 5 ms.
// Several rounds are needed because handling one event, such as a resize, may post others, such as
// a layout or a repaint. It returns without waiting for timers that are not yet due; use runFor
// for those.
void settle(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The size is set before showing so that the first layout already uses it, and again after the
// events have run, in case showing the window or its layout changed it. The window stays the
// caller's.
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
    std::fprintf(stderr,
                 "usage: vorn_gallery --list\n"
                 "       vorn_gallery --out DIR --lang TAG --size WxH [--size WxH ...] [NAME...]\n"
                 "       vorn_gallery --fit-report FILE [--check] --lang TAG --size WxH [--size WxH ...] [NAME...]\n");
    return 2;
}

namespace {

// The texts of one run that did not fit, each problem of a text once per state and size.
class FitReport {
public:
    // The previous state's button rows must be written out before _state and _size change, or they
    // would be reported under the new state. On the first call no labels have been collected yet.
    void begin(const std::string& state, const QSize& size) {
        end();
        _state = state;
        _size = std::to_string(size.width()) + "x" + std::to_string(size.height());
    }
    // A widget may report the same text on every repaint, so only the first event for a given
    // state, size, text and problem makes a line. The language is not part of the key because one
    // run has a single language.
    void add(const TextFitEvent& e, const std::string& lang) {
        const std::string text = e.text.toStdString();
        if (!_seen.insert({_state, _size, text, static_cast<int>(e.problem)}).second) return;
        nlohmann::ordered_json line;
        line["state"] = _state;
        line["lang"] = lang;
        line["size"] = _size;
        line["text"] = text;
        line["problem"] = textFitProblemName(e.problem);
        if (e.name) line["name"] = true;
        _lines.push_back(line.dump());
        if (failing(e)) _faults.push_back(_lines.back());
    }
    // Labels are only collected here, since a row can be judged only when all its buttons have
    // been drawn.
    void addLabel(const ButtonLabelEvent& e) { _labels.push_back(e); }
    // The state's rows of buttons, checked once it has been drawn.
    void end() {
        // Every uneven row becomes one line and also a fault, with a text such as "Yes @14.0 |
        // Cancel @12.5" that shows each label with its drawn size.
        for (const auto& row : unevenLabelRows(_labels)) {
            std::string text;
            for (const auto& e : row) {
                if (!text.empty()) text += " | ";
                char size[16];
                std::snprintf(size, sizeof size, "%.1f", e.size);
                text += e.label.toStdString() + " @" + size;
            }
            nlohmann::ordered_json line;
            line["state"] = _state;
            line["lang"] = _lang;
            line["size"] = _size;
            line["text"] = text;
            line["problem"] = "row-sizes";
            _lines.push_back(line.dump());
            _faults.push_back(_lines.back());
        }
        // Without this the next call to end would report the same rows again under another state.
        _labels.clear();
    }
    void setLang(const std::string& lang) { _lang = lang; }
    // An ellipsis counts as a fault only on a name. A problem not listed here still gets its line
    // in the report but cannot make --check fail.
    static bool failing(const TextFitEvent& e) {
        return e.problem == TextFitProblem::BrokenWord || e.problem == TextFitProblem::BelowFloor ||
               e.problem == TextFitProblem::Clipped || e.problem == TextFitProblem::ShortLastLine ||
               (e.problem == TextFitProblem::Ellipsis && e.name);
    }
    const std::vector<std::string>& lines() const { return _lines; }
    const std::vector<std::string>& faults() const { return _faults; }

private:
    std::string _state, _size, _lang;
    std::vector<ButtonLabelEvent> _labels;
    // Never cleared during a run: state and size are in the key, so the same text in another state
    // or size is still reported.
    std::set<std::tuple<std::string, std::string, std::string, int>> _seen;
    std::vector<std::string> _lines, _faults;
};

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this variable when the QApplication is constructed, so it has to be set before
    // that. A value already in the environment is kept, which allows drawing on a real display.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bool list = false, check = false;
    std::string out, lang = "en_US", fitFile;
    std::vector<QSize> sizes;
    std::set<std::string> names;
    // An option that lacks its value, such as a trailing --out, matches none of its branches, and
    // as it starts with a dash it ends in usage. Names go into a set, so repeating one draws it
    // once.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list") list = true;
        else if (a == "--check") check = true;
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--fit-report" && i + 1 < argc) fitFile = argv[++i];
        else if (a == "--lang" && i + 1 < argc) lang = argv[++i];
        else if (a == "--size" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return usage();
            sizes.emplace_back(w, h);
        } else if (!a.empty() && a[0] != '-') names.insert(a);
        else return usage();
    }
    if (sizes.empty()) sizes.emplace_back(1280, 720);
    // Listing needs neither a QApplication nor a valid language, so it is answered before both.
    if (list) {
        for (const auto& s : gallery::states()) std::printf("%s\n", s.name.c_str());
        return 0;
    }
    if ((out.empty() && fitFile.empty()) || !LocaleTag::isSupported(lang)) return usage();

    QApplication app(argc, argv);
    // Zero is the resting value for the whole run. HeldClock raises it to 1 for a timed page and
    // puts it back to 0 when destroyed.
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
    // The error code overload does not throw. If the directory cannot be made, the saves below
    // fail and are counted there.
    if (!out.empty()) std::filesystem::create_directories(out, ec);
    FitReport report;
    if (!fitFile.empty()) {
        report.setLang(lang);
        // Both observers hold references to locals of main, so they are removed before the report
        // is finished.
        setTextFitObserver([&](const TextFitEvent& e) { report.add(e, lang); });
        setButtonLabelObserver([&](const ButtonLabelEvent& e) { report.addLabel(e); });
    }
    int written = 0, failed = 0;
    for (const QSize& size : sizes) for (const auto& s : gallery::states()) {
        if (!names.empty() && !names.count(s.name)) continue;
        report.begin(s.name, size);
        std::vector<std::pair<std::string, QImage>> pictures;
        // A state with renderPages gives one picture per page, named state_page, and its render is
        // not called.
        if (s.renderPages) {
            for (auto& [page, img] : s.renderPages({size, lang})) pictures.emplace_back(s.name + "_" + page, img);
        } else {
            pictures.emplace_back(s.name, s.render({size, lang}));
        }
        for (const auto& [name, img] : pictures) {
            // With only a fit report wanted, the state is still drawn because drawing is what
            // triggers the observers; the picture is merely checked for null and dropped.
            if (out.empty()) {
                if (img.isNull()) {
                    std::fprintf(stderr, "vorn_gallery: cannot render %s\n", name.c_str());
                    ++failed;
                }
                continue;
            }
            // With several sizes the suffix keeps one size from overwriting another:
            // title_prologue_1280x720.png instead of title_prologue.png.
            const std::string suffix = sizes.size() > 1 ? "_" + std::to_string(size.width()) + "x" +
                                                              std::to_string(size.height())
                                                        : std::string();
            const QString file = QString::fromStdString(out + "/" + name + suffix + ".png");
            if (img.isNull() || !img.save(file)) {
                std::fprintf(stderr, "vorn_gallery: cannot render %s\n", name.c_str());
                ++failed;
            } else {
                ++written;
            }
        }
        // Only renderPages can lead here, as the other branch always adds one entry, even a null
        // image.
        if (pictures.empty()) {
            std::fprintf(stderr, "vorn_gallery: %s rendered nothing\n", s.name.c_str());
            ++failed;
        }
    }
    // A mistyped name does not stop the other states from being drawn, but it does make the run
    // fail.
    for (const auto& n : names) {
        bool known = false;
        for (const auto& s : gallery::states()) known |= s.name == n;
        if (!known) {
            std::fprintf(stderr, "vorn_gallery: no state named %s\n", n.c_str());
            ++failed;
        }
    }
    setTextFitObserver(nullptr);
    setButtonLabelObserver(nullptr);
    // No begin follows the last state, so its button rows are added here, before the lines are
    // read.
    report.end();
    if (!fitFile.empty()) {
        std::ofstream f(fitFile, std::ios::binary | std::ios::trunc);
        for (const auto& line : report.lines()) f << line << '\n';
        // A failed open also sets the stream's error state, so it is caught even when there are no
        // lines to write.
        if (!f) {
            std::fprintf(stderr, "vorn_gallery: cannot write %s\n", fitFile.c_str());
            ++failed;
        }
        std::printf("%zu texts that do not fit cleanly, %zu of them faults, written to %s\n", report.lines().size(),
                    report.faults().size(), fitFile.c_str());
        // All faults together add one failure. Without --check they are only counted in the
        // summary above.
        if (check && !report.faults().empty()) {
            for (const auto& line : report.faults()) std::fprintf(stderr, "%s\n", line.c_str());
            ++failed;
        }
    }
    if (!out.empty()) std::printf("%d pictures written to %s\n", written, out.c_str());
    return failed ? 1 : 0;
}
