// The game: start-up in its fixed order, then the window on the title screen.
//
// `--first-frame-probe` is for the install test and the start-up benchmark:
// the game starts as usual, prints when its first frame has painted (with the
// time since the process started, its resident memory and its asset folder)
// and quits.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>
#include <string>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "screens/home_screen.h"
#include "state/game_controller.h"

#include "platform_qt/profile_lock.h"
#include "platform_qt/qt_platform.h"
#include "services/preference_store.h"
#include "support/asset_bundle.h"
#include "support/resident_memory.h"
#include "ui/app_startup.h"
#include "ui/vorn_app.h"
#include "vorn_version.h"

using namespace vorn;

namespace {

std::unique_ptr<VornApp> window;

// User and system time so far: what start-up costs, whatever else the machine runs.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double processAgeMs() {
    // Process start time from /proc/self/stat (field 22, clock ticks since boot).
    std::ifstream stat("/proc/self/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::string rest = all.substr(close + 2);
    unsigned long long start = 0;
    int field = 3;
    std::size_t pos = 0;
    while (field < 22 && pos != std::string::npos) {
        pos = rest.find(' ', pos);
        if (pos != std::string::npos) ++pos;
        ++field;
    }
    if (pos == std::string::npos) return -1;
    start = std::stoull(rest.substr(pos));
    std::ifstream up("/proc/uptime");
    double uptime = 0;
    up >> uptime;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (uptime - static_cast<double>(start) / ticks) * 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool probe = argc > 1 && std::strcmp(argv[1], "--first-frame-probe") == 0;
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vorn Vovaz"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORN_VERSION));
    app.setProperty("vornBuildNumber", QStringLiteral(VORN_BUILD_NUMBER));
    QGuiApplication::setDesktopFileName(QStringLiteral("vorn-vovaz"));

    // One game per profile: a second start says so and ends, its files untouched.
    const auto folder = FilePreferenceStore::defaultFolder();
    auto lock = std::make_unique<ProfileLock>(folder);
    if (lock->state() == ProfileLock::State::heldElsewhere) {
        auto notice = alreadyRunningNotice(profileLanguage(folder, systemLocales()));
        notice->show();
        const int rc = app.exec();
        notice.reset();
        std::fflush(nullptr);
        std::_Exit(rc == 0 ? 1 : rc);
    }
    if (lock->state() == ProfileLock::State::blocked) {
        // Nobody holds it, so the game goes on; the player learns what to remove.
        auto notice = lockNotClearedNotice(profileLanguage(folder, systemLocales()), lock->file());
        notice->exec();
    }

    window = startApplication({});
    if (probe) {
        QObject::connect(window.get(), &VornApp::firstFramePainted, &app, [t0, &app] {
            const double sinceMain =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            std::printf("first-frame ms=%.1f since-main-ms=%.1f cpu-ms=%.1f rss-kb=%ld root=%s\n", processAgeMs(),
                        sinceMain, cpuMs(), residentKb(), DirectoryAssetBundle::defaultRoot().string().c_str());
            std::fflush(stdout);
            // Then wait for the title screen's controller to load the world.
            auto* poll = new QTimer(&app);
            QObject::connect(poll, &QTimer::timeout, &app, [poll] {
                static int ticks = 0;
                auto* home = window && window->navigator()
                                 ? qobject_cast<HomeScreen*>(window->navigator()->topPage())
                                 : nullptr;
                const bool loaded = home && !home->controller().isLoading;
                if (!loaded && ++ticks < 1000) return;
                poll->stop();
                const auto& error = home ? home->controller().error : std::optional<std::string>("no title screen");
                std::printf("loaded error=%s\n", error ? error->c_str() : "none");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
            poll->start(10);
        });
    }
    window->show();
    const int rc = app.exec();
    window.reset();
    // Whatever way the game ended, the last autosave reaches the disk before the
    // process goes. Skipping the static destructors then avoids the
    // audio library's sample cache waiting on its loader thread at exit,
    // which can hang a closing game.
    PreferenceStore::shared()->flush();
    lock->release();
    std::fflush(nullptr);
    std::_Exit(rc);
}
