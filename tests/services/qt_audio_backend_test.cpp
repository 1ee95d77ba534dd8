// The QSoundEffect player against a generated file. CI has no sound card, so
// what must hold everywhere is that every sound reports its end, in time and
// from the event loop; with a device the service is run end to end as well.
#include "platform_qt/qt_audio_backend.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform_qt/qt_url_launcher.h"
#include "services/audio/game_audio_service.h"
#include "services/preference_store.h"

using namespace vorn;
using namespace std::chrono_literals;

namespace {

const std::filesystem::path kAudioDir = VORN_AUDIO_DIR;

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "platform_qt_audio_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication instance(argc, argv);
    return instance;
}

// Runs the event loop until `done` or the deadline; true when done.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < deadline.count()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

AudioSource fileSource(const std::filesystem::path& p) { return {AudioSource::Kind::file, p.string()}; }

}  // namespace

TEST(QtSoundEffectPlayer, ReportsTheEndOfAGeneratedEffectOnceAndFromTheEventLoop) {
    app();
    QtSoundEffectPlayer player;
    player.setSource(fileSource(kAudioDir / "sfx" / "ui" / "click.wav"));
    player.setVolume(0.0);
    EXPECT_LT(player.watchdogTime(), 1000ms);  // the file's own length plus the margin
    int ended = 0;
    player.play([&] { ++ended; });
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(runUntil([&] { return ended > 0; }, 3s));
    runUntil([] { return false; }, 100ms);
    EXPECT_EQ(ended, 1);
}

TEST(QtSoundEffect, LoadsEveryGeneratedMusicTrack) {
    app();
    // The long loops are 8-bit stereo and the rest 16-bit mono; a format Qt's
    // decoder refuses would leave the game silent without a word.
    for (const auto& entry : std::filesystem::directory_iterator(kAudioDir / "bgm")) {
        QSoundEffect effect;
        effect.setSource(QUrl::fromLocalFile(QString::fromStdString(entry.path().string())));
        runUntil([&] { return effect.status() == QSoundEffect::Ready || effect.status() == QSoundEffect::Error; }, 5s);
        EXPECT_EQ(effect.status(), QSoundEffect::Ready) << entry.path();
    }
}

TEST(QtSoundEffectPlayer, AFileItCannotPlayStillEnds) {
    app();
    const auto bogus = std::filesystem::temp_directory_path() / "vorn_not_audio.wav";
    std::ofstream(bogus) << "this is not a wave file";
    for (const auto& source : {bogus, kAudioDir / "missing.wav"}) {
        QtSoundEffectPlayer player(200ms, 1500ms);
        player.setSource(fileSource(source));
        bool ended = false;
        player.play([&] { ended = true; });
        EXPECT_TRUE(runUntil([&] { return ended; }, 3s)) << source;
    }
    std::filesystem::remove(bogus);
}

TEST(QtSoundEffectPlayer, StopAndDisposeEndWhatIsPending) {
    app();
    QtSoundEffectPlayer player;
    player.setSource(fileSource(kAudioDir / "sfx" / "combat" / "victory.wav"));
    player.setVolume(0.0);
    bool ended = false;
    player.play([&] { ended = true; });
    player.stop();
    EXPECT_TRUE(runUntil([&] { return ended; }, 1s));

    ended = false;
    player.play([&] { ended = true; });
    player.dispose();
    EXPECT_TRUE(runUntil([&] { return ended; }, 1s));
    EXPECT_THROW(player.play({}), std::runtime_error);
}

TEST(QtAudioBackend, RunsTheEffectQueueOnARealDevice) {
    app();
    auto backend = std::make_shared<QtAudioBackend>();
    if (QMediaDevices::audioOutputs().isEmpty()) {
        EXPECT_THROW(backend->createPlayer(), std::runtime_error);
        GTEST_SKIP() << "no audio output device: audio stays off, as the game would";
    }
    auto store = std::make_shared<MemoryPreferenceStore>();
    store->setBool(AudioPreferences::bgmKey, false);  // keep the test quiet
    GameAudioService audio(backend, std::make_shared<AudioPreferences>(store), kAudioDir);
    audio.initialize();
    ASSERT_TRUE(audio.isActive());
    for (GameSfx sfx : {GameSfx::uiClick, GameSfx::exploreFootstep, GameSfx::combatHit}) audio.playSfx(sfx);
    EXPECT_TRUE(runUntil([&] { return audio.queuedSfx() == 0; }, 5s));
}

TEST(QtUrlLauncher, HandsOnlyValidLinksToTheDesktop) {
    app();
    std::vector<QString> opened;
    QtUrlLauncher launcher([&](const QUrl& url) {
        opened.push_back(url.toString());
        return true;
    });
    EXPECT_TRUE(launcher.launch("https://example.com/privacy"));
    EXPECT_FALSE(launcher.launch("https://exa mple.com/"));
    EXPECT_EQ(opened, std::vector<QString>{"https://example.com/privacy"});
}

// Qt's sample cache can wait forever on its loader thread while the process's
// static objects are destroyed; the verdict is known by then, so this binary
// leaves without running them.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    std::_Exit(result);
}
