/*
 * Checks the audio code from asset names and effect tables up to the service that plays them,
 * using a fake backend that records player calls as text in a log. Player 0 carries the music and
 * players 1 to 4 take effects in turn, one sounding at a time while the rest wait in a queue. A
 * service test makes requests, then takes the log and compares it with the expected calls. Taking
 * empties the log, so a take whose result is dropped marks where the compared part begins. The
 * tests themselves report the end of a sound, which is what moves the queue on. The last tests
 * cover the stored music and effects switches that the service listens to.
 */
#include "services/audio/game_audio_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "fake_audio_backend.h"
#include "services/audio/audio_assets.h"
#include "temp_folder.h"

using namespace vorn;
using vorn::testing::FakeAudioBackend;
using vorn::testing::TempFolder;
using Calls = std::vector<std::string>;

TEST(AudioAssets, ResolvesAssetPathsToDesktopFileKeys) {
    // Two separate changes: "assets/audio/" comes off the front, and ".ogg" at the very end
    // becomes ".wav". Each applies without the other, as the odd.ogg and a.mp3 rows show.
    const std::pair<std::string, std::string> cases[] = {
        {"assets/audio/bgm/home.ogg", "winfile:bgm/home.wav"},
        {"assets/audio/sfx/ui/click.ogg", "winfile:sfx/ui/click.wav"},
        {"assets/images/odd.ogg", "winfile:assets/images/odd.wav"},  // outside audio/: folders kept
        {"assets/audio/sfx/a.mp3", "winfile:sfx/a.mp3"},             // only .ogg changes
        {"assets/audio/x.ogg.bak", "winfile:x.ogg.bak"},
    };
    for (const auto& [path, key] : cases) EXPECT_EQ(AudioAssets::resolve(path), key) << path;
    EXPECT_TRUE(AudioAssets::isWindowsFileKey("winfile:bgm/home.wav"));
    EXPECT_FALSE(AudioAssets::isWindowsFileKey("assets/audio/bgm/home.ogg"));
    EXPECT_EQ(AudioAssets::windowsRelativePath("winfile:bgm/home.wav"), "bgm/home.wav");
    // A path without the prefix comes back unchanged, so stripping it twice gives the same result
    // as once.
    EXPECT_EQ(AudioAssets::windowsRelativePath("bgm/home.wav"), "bgm/home.wav");
}

TEST(AudioAssets, FileOfKeyStaysInsideTheAudioFolder) {
    const std::filesystem::path dir = "/game/data/audio";
    EXPECT_EQ(AudioAssets::fileOfKey("winfile:bgm/cave.wav", dir), dir / "bgm" / "cave.wav");
    EXPECT_EQ(AudioAssets::fileOfKey("assets/audio/bgm/cave.ogg", dir), std::nullopt);  // a bundle key
    // "sfx/../../x.wav" begins inside the folder: its first ".." leads back to the audio folder
    // and the second one leaves it, so looking at the start of the path is not enough. The empty
    // path and the drive path must be refused as well.
    for (const char* bad : {"winfile:../secret.wav", "winfile:sfx/../../x.wav", "winfile:", "winfile:c:\\x.wav"}) {
        EXPECT_EQ(AudioAssets::fileOfKey(bad, dir), std::nullopt) << bad;
    }
}

TEST(AudioTables, TypedVerbsAndCombatStepsPickTheirEffect) {
    // "north", "n" and "d" share the footstep, while "go" gives no sound. The whole word has to
    // match: "northeast" begins with "north" and still gives none.
    const std::pair<std::string, std::optional<GameSfx>> verbs[] = {
        {"take", GameSfx::explorePickup},   {"get", GameSfx::explorePickup},   {"drop", GameSfx::exploreDrop},
        {"use", GameSfx::exploreUseItem},   {"talk", GameSfx::exploreTalk},    {"say", GameSfx::exploreTalk},
        {"north", GameSfx::exploreFootstep}, {"d", GameSfx::exploreFootstep},  {"n", GameSfx::exploreFootstep},
        {"flee", GameSfx::combatFlee},      {"run", GameSfx::combatFlee},      {"attack", GameSfx::combatAttack},
        {"go", std::nullopt},               {"look", std::nullopt},            {"", std::nullopt},
        {"Take", std::nullopt},  // the caller lower-cases; the table compares exactly
        {"northeast", std::nullopt},
    };
    for (const auto& [verb, sfx] : verbs) EXPECT_EQ(GameAudioService::sfxForVerb(verb), sfx) << verb;

    const std::optional<GameSfx> none;
    // A row is the step's kind, its amount and the expected effect. For kind 0 the amount decides:
    // 5 and 1 are hits, 0 and -3 are misses. Kind 7 is a miss even with an amount of 4, and a
    // negative kind gives no effect.
    const std::tuple<int, int, std::optional<GameSfx>> steps[] = {
        {0, 5, GameSfx::combatHit},   {0, 1, GameSfx::combatHit},     {0, 0, GameSfx::combatMiss},
        {0, -3, GameSfx::combatMiss}, {1, 0, GameSfx::combatSkill},   {2, 9, GameSfx::combatHeal},
        {3, 0, none},                 {4, 0, GameSfx::combatFlee},    {5, 0, GameSfx::combatFlee},
        {6, 0, none},                 {7, 4, GameSfx::combatMiss},    {8, 0, none},
        {9, 0, GameSfx::combatStatus}, {10, 2, GameSfx::combatStatus}, {11, 0, GameSfx::combatStatus},
        {12, 0, GameSfx::combatStatus}, {13, 0, none},                {14, 0, none},
        {-1, 0, none},
    };
    for (const auto& [kind, amount, sfx] : steps) {
        EXPECT_EQ(GameAudioService::sfxForCombatStep(kind, amount), sfx) << kind << "/" << amount;
    }
}

namespace {

// A player's volume call as the fake records it.
std::string volume(int player, double v) {
    // A stream prints a double in its short form, so 0.5 gives "p0 volume 0.5" where
    // std::to_string would give "0.500000". The text has to match the fake's log exactly.
    std::ostringstream s;
    s << "p" << player << " volume " << v;
    return s.str();
}

// What the music player is told when a track starts: the old one stopped first.
Calls trackStart(const std::string& file, bool loop) {
    // The lists are compared as a whole, so the order counts too. With the volume set after play,
    // a track would begin at the level left from before.
    return {"p0 stop", std::string("p0 loop ") + (loop ? "1" : "0"), "p0 source " + file,
            volume(0, GameAudioService::musicVolume), "p0 play"};
}

// Public: the cases of a table reach the fixture from their own functions.
class AudioServiceTest : public ::testing::Test {
public:
    // The service skips an effect or track whose file is missing, so each one gets a file here; a
    // test that wants a gap removes its file again.
    void SetUp() override {
        for (GameSfx sfx : allGameSfx) touch(AudioAssets::windowsRelativePath(resolvedPath(sfx)));
        for (const char* track : {"home", "prologue", "surface", "cave", "vezaz", "site", "combat", "ending"}) {
            touch(std::string("bgm/") + track + ".wav");
        }
    }

    void touch(const std::string& rel) {
        const auto file = dir.path() / rel;
        std::filesystem::create_directories(file.parent_path());
        // The fake decodes nothing, so any content will do, but not none: an empty file counts as
        // missing.
        std::ofstream(file) << "RIFF";
    }

    // Built on first use, so that a test can first fill the store or tell the backend to fail.
    // Until then prefs is null. The calls made by initialize are dropped, so a test's log begins
    // with its own requests.
    GameAudioService& service() {
        if (!_service) {
            prefs = std::make_shared<AudioPreferences>(store);
            _service = std::make_unique<GameAudioService>(backend, prefs, dir.path());
            _service->initialize();
            backend->log->take();
        }
        return *_service;
    }

    // at() throws when the player was not made, as after a failed start, instead of reading past
    // the end.
    vorn::testing::FakeAudioPlayer& player(int i) { return *backend->players.at(static_cast<std::size_t>(i)); }

    // The settings panel's music switch: the switch, and a stop when it goes off.
    void switchMusic(bool on) {
        prefs->setBgmEnabled(on);
        // Nothing is called when the switch goes on: the service has to notice the changed
        // preference and start the track itself.
        if (!on) service().stopBgm();
    }

    // A new run of the game over a fresh store and backend, for a table of cases.
    void restart() {
        // The service goes before the store and backend it was built on are replaced. The next
        // service() call makes new preferences and a new service from these; the files in dir
        // stay.
        _service.reset();
        store = std::make_shared<MemoryPreferenceStore>();
        backend = std::make_shared<FakeAudioBackend>();
    }

    TempFolder dir;
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<FakeAudioBackend> backend = std::make_shared<FakeAudioBackend>();
    std::shared_ptr<AudioPreferences> prefs;

private:
    // Declared last and so destroyed first, while the backend, the preferences and the folder it
    // uses still exist.
    std::unique_ptr<GameAudioService> _service;
};

}  // namespace

TEST_F(AudioServiceTest, EffectsPlayOneAfterAnotherOnThePlayersInTurn) {
    auto& audio = service();
    for (GameSfx sfx : {GameSfx::uiClick, GameSfx::combatHit, GameSfx::combatMiss, GameSfx::combatHeal,
                        GameSfx::combatVictory}) {
        audio.playSfx(sfx);
    }
    // Only the first sounds; the players were fixed at request time.
    EXPECT_EQ(backend->log->take(),
              (Calls{"p1 stop", "p1 source click.wav", volume(1, GameAudioService::sfxVolume), "p1 play"}));
    // Five requests: one plays and four wait. The index counts through the four effect players, 1,
    // 2, 3, 0, 1, so it is back at 1.
    EXPECT_EQ(audio.queuedSfx(), 4u);
    EXPECT_EQ(audio.nextSfxIndex(), 1u);

    // The index was taken when the request came in, so the fifth effect returns to player 1, which
    // is free again by then.
    const std::pair<int, std::string> order[] = {{2, "hit.wav"}, {3, "miss.wav"}, {4, "heal.wav"}, {1, "victory.wav"}};
    int previous = 1;
    for (const auto& [next, file] : order) {
        player(previous).end();
        const std::string p = "p" + std::to_string(next);
        EXPECT_EQ(backend->log->take(),
                  (Calls{p + " stop", p + " source " + file, volume(next, GameAudioService::sfxVolume), p + " play"}));
        previous = next;
    }
    // The end of the last effect finds an empty queue and must not touch a player.
    player(previous).end();
    EXPECT_TRUE(backend->log->take().empty());
    EXPECT_EQ(audio.queuedSfx(), 0u);
}

TEST_F(AudioServiceTest, AMissingFileIsSkippedAndALateEndReportChangesNothing) {
    std::filesystem::remove(dir.path() / "sfx/combat/hit.wav");
    std::ofstream(dir.path() / "sfx/combat/miss.wav", std::ios::trunc).flush();  // empty counts as missing
    auto& audio = service();
    audio.playSfx(GameSfx::uiClick);
    audio.playSfx(GameSfx::combatHit);
    audio.playSfx(GameSfx::combatMiss);
    audio.playSfx(GameSfx::combatHeal);
    backend->log->take();

    // Kept before end() so that the same report can be sent a second time below.
    auto firstEnd = player(1).pending;
    player(1).end();
    // The missing effects used up their turns, players 2 and 3, so the heal comes out on player 4.
    // One end report carries the queue past both gaps.
    EXPECT_EQ(backend->log->take(),
              (Calls{"p4 stop", "p4 source heal.wav", volume(4, GameAudioService::sfxVolume), "p4 play"}));
    firstEnd();  // the platform repeats itself: the heal keeps the queue
    audio.playSfx(GameSfx::uiClick);
    EXPECT_TRUE(backend->log->take().empty());
    // The click still waits. Had the repeated report been taken for the end of the heal, the click
    // would have started and the queue would be empty.
    EXPECT_EQ(audio.queuedSfx(), 1u);
}

TEST_F(AudioServiceTest, APlayerThatFailsDoesNotStallTheQueue) {
    auto& audio = service();
    // The two players fail at different steps, one at play and one at setting the source. Neither
    // will report an end, so the queue has to move on by itself to reach the hit on player 3.
    player(1).failPlay = true;
    player(2).failSource = true;
    audio.playSfx(GameSfx::uiClick);
    audio.playSfx(GameSfx::uiClick);
    audio.playSfx(GameSfx::combatHit);
    const Calls calls = backend->log->take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "p3 play");
}

TEST_F(AudioServiceTest, AnEndReportedFromInsidePlayMovesStraightToTheNextEffect) {
    auto& audio = service();
    // The report arrives while the service is still inside its own call to play, so its state must
    // already be in order by then. Each effect must start once, in the order asked for.
    for (auto* p : backend->players) p->endInsidePlay = true;
    audio.playSfx(GameSfx::uiClick);
    audio.playSfx(GameSfx::combatHit);
    audio.playSfx(GameSfx::combatMiss);
    Calls plays;
    for (const auto& c : backend->log->take()) {
        if (c.find("source") != std::string::npos) plays.push_back(c);
    }
    EXPECT_EQ(plays, (Calls{"p1 source click.wav", "p2 source hit.wav", "p3 source miss.wav"}));
    EXPECT_EQ(audio.queuedSfx(), 0u);
}

TEST_F(AudioServiceTest, MusicStartsLoopsAndIsNotRestartedWhileItPlays) {
    auto& audio = service();
    audio.playExplorationBgm(1);
    EXPECT_EQ(backend->log->take(), trackStart("cave.wav", true));
    EXPECT_EQ(audio.currentBgm(), "winfile:bgm/cave.wav");
    // Asking for the track that already sounds makes no call at all, so the music is not cut.
    audio.playExplorationBgm(1);
    EXPECT_TRUE(backend->log->take().empty());

    audio.playEndingBgm();
    EXPECT_EQ(backend->log->take(), trackStart("ending.wav", false));
    // The track's name is still the current one, so the service must also look at whether the
    // player is playing; by name alone the second request would be ignored.
    player(0).playing = false;  // the ending does not loop and has finished
    audio.playEndingBgm();
    EXPECT_EQ(backend->log->take(), trackStart("ending.wav", false));

    audio.playExplorationBgm(7);  // no such layer
    // An unknown layer does not stop the music either; the ending stays the current track.
    EXPECT_TRUE(backend->log->take().empty());

    audio.stopBgm();
    EXPECT_EQ(audio.currentBgm(), std::nullopt);
    EXPECT_EQ(backend->log->take(), Calls{"p0 stop"});
}

TEST_F(AudioServiceTest, EveryChangeOfTrackStopsTheOldOneBeforeTheNewSource) {
    // A journey's changes, those between the title's, prologue's and ending's
    // files and the long loops' among them: each one a stop, then the new track
    // from its start; never a source set on a player that still sounds.
    struct Step {
        std::function<void(GameAudioService&)> request;
        const char* file;
        bool loop;
    };
    // The surface track comes back after the fight and is expected as a full start, not as a
    // resume.
    const Step journey[] = {
        {[](GameAudioService& a) { a.playHomeBgm(); }, "home.wav", true},
        {[](GameAudioService& a) { a.playPrologueBgm(); }, "prologue.wav", false},
        {[](GameAudioService& a) { a.playExplorationBgm(0); }, "surface.wav", true},
        {[](GameAudioService& a) { a.playCombatBgm(); }, "combat.wav", true},
        {[](GameAudioService& a) { a.playExplorationBgm(0); }, "surface.wav", true},
        {[](GameAudioService& a) { a.playHomeBgm(); }, "home.wav", true},
        {[](GameAudioService& a) { a.playExplorationBgm(3); }, "site.wav", true},
        {[](GameAudioService& a) { a.playEndingBgm(); }, "ending.wav", false},
        {[](GameAudioService& a) { a.playHomeBgm(); }, "home.wav", true},
    };
    auto& audio = service();
    for (const Step& step : journey) {
        SCOPED_TRACE(step.file);
        step.request(audio);
        // The stop is expected on the first step too, though nothing has played yet.
        EXPECT_EQ(backend->log->take(), trackStart(step.file, step.loop));
    }
}

TEST_F(AudioServiceTest, AMissingTrackLeavesTheCurrentOneAndAFailedStartForgetsIt) {
    auto& audio = service();
    audio.playHomeBgm();
    // Removed after the service has started, so the file must be looked for at the time of the
    // request, before the old track is stopped.
    std::filesystem::remove(dir.path() / "bgm/combat.wav");
    audio.playCombatBgm();
    EXPECT_EQ(audio.currentBgm(), "winfile:bgm/home.wav");

    player(0).failPlay = true;
    audio.playPrologueBgm();
    // The home track was stopped before the prologue failed to play, so neither sounds and neither
    // may be named as current.
    EXPECT_EQ(audio.currentBgm(), std::nullopt);
}

TEST_F(AudioServiceTest, MusicOnAgainPlaysTheScreensTrackAtOnce) {
    struct Case {
        const char* name;
        bool offAtStart;
        // What happens before the switch goes on; music is off when it ends.
        std::function<void(AudioServiceTest&, GameAudioService&)> before;
        Calls onAgain;
    };
    // Switching on restores the volume first. If the player is not playing, the start of the
    // wanted track follows and sets the volume once more, so it appears twice in those cases.
    const Calls restoreVolume{volume(0, GameAudioService::musicVolume)};
    auto then = [](Calls first, const Calls& rest) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    const Case cases[] = {
        {"off from the start, on the title", true, [](auto&, GameAudioService& a) { a.playHomeBgm(); },
         then(restoreVolume, trackStart("home.wav", true))},
        {"switched off while exploring", false,
         [](AudioServiceTest& t, GameAudioService& a) {
             a.playExplorationBgm(1);
             t.switchMusic(false);
         },
         then(restoreVolume, trackStart("cave.wav", true))},
        {"a fight began while it was off", false,
         [](AudioServiceTest& t, GameAudioService& a) {
             a.playExplorationBgm(0);
             t.switchMusic(false);
             // This request makes no sound but is remembered, so switching on gives the fight's
             // track and not the earlier one.
             a.playCombatBgm();
         },
         then(restoreVolume, trackStart("combat.wav", true))},
        {"the ending had finished", false,
         [](AudioServiceTest& t, GameAudioService& a) {
             a.playEndingBgm();
             t.player(0).playing = false;
             t.switchMusic(false);
         },
         then(restoreVolume, trackStart("ending.wav", false))},
        {"only the switch went off, the track sounds silently", false,
         [](AudioServiceTest& t, GameAudioService& a) {
             a.playExplorationBgm(2);
             // Without stopBgm the player keeps running at volume 0, so restoring the volume is
             // enough and the track goes on from where it is.
             t.prefs->setBgmEnabled(false);
         },
         restoreVolume},
        {"no screen has asked for music", true, [](auto&, GameAudioService&) {}, restoreVolume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // This must come before service(), because the preferences are read from the store while
        // the service starts.
        store->setBool(AudioPreferences::bgmKey, !c.offAtStart);
        auto& audio = service();
        c.before(*this, audio);
        // Were music still on here, the switch below would change nothing and the case would prove
        // nothing.
        ASSERT_FALSE(prefs->bgmEnabled());
        backend->log->take();
        switchMusic(true);
        EXPECT_EQ(backend->log->take(), c.onAgain);
    }
}

TEST_F(AudioServiceTest, WhileMusicIsOffNothingStartsAndOtherSwitchesStartNothing) {
    store->setBool(AudioPreferences::bgmKey, false);
    auto& audio = service();
    audio.playHomeBgm();
    audio.playExplorationBgm(0);
    EXPECT_TRUE(backend->log->take().empty());
    // The last request made while music is off wins: the surface track, not the home one.
    EXPECT_EQ(audio.screenBgm(), "winfile:bgm/surface.wav");

    switchMusic(true);
    // With the track over, a setting change wrongly taken for a music request would start it again
    // and show up in the log.
    player(0).playing = false;  // say the track ended on its own
    backend->log->take();
    prefs->setSfxEnabled(false);  // the effects switch is no music request
    prefs->setBgmEnabled(true);   // nor is a music switch already on
    const std::string restored = volume(0, GameAudioService::musicVolume);
    // Both setter calls refresh the music volume, even the one that changes nothing, so there are
    // two volume lines and no start.
    EXPECT_EQ(backend->log->take(), (Calls{restored, restored}));
}

TEST_F(AudioServiceTest, AFightsSoundsStayWithinTheMixHeadroom) {
    // One effect at a time over the music: even files at full scale would not
    // clip together, and an effect still sounds above the music.
    EXPECT_LE(GameAudioService::musicVolume + GameAudioService::sfxVolume, 1.0);
    EXPECT_GT(GameAudioService::sfxVolume, GameAudioService::musicVolume);

    auto& audio = service();
    audio.playCombatBgm();
    for (GameSfx sfx : {GameSfx::combatBattleStart, GameSfx::combatAttack, GameSfx::combatHit, GameSfx::combatSkill,
                        GameSfx::combatVictory}) {
        audio.playSfx(sfx);
    }
    // Off and on again, so that the level set after a restore is measured as well.
    switchMusic(false);
    switchMusic(true);
    double loudestMusic = 0, loudestEffect = 0;
    auto note = [&] {
        for (const auto& call : backend->log->take()) {
            const auto at = call.find(" volume ");
            if (at == std::string::npos) continue;
            double& loudest = call.starts_with("p0 ") ? loudestMusic : loudestEffect;
            // " volume " is 8 characters long. In "p0 volume 0.5" it is found at 2, so the number
            // is read from 10.
            loudest = std::max(loudest, std::stod(call.substr(at + 8)));
        }
    };
    note();
    for (int i = 0; i < 5; ++i) {
        // The effects were handed to players 1, 2, 3, 4 and 1 again, and must be ended in that
        // order for the queue to run through.
        player(1 + i % 4).end();
        note();
    }
    // The levels went through text and back, so exact equality needs values that the printed form
    // holds in full.
    EXPECT_EQ(loudestMusic, GameAudioService::musicVolume);
    EXPECT_EQ(loudestEffect, GameAudioService::sfxVolume);
}

TEST_F(AudioServiceTest, EffectsSwitchStopsNewRequestsButQueuedOnesPlaySilently) {
    auto& audio = service();
    audio.playSfx(GameSfx::uiClick);
    audio.playSfx(GameSfx::combatHit);
    prefs->setSfxEnabled(false);
    audio.playSfx(GameSfx::combatMiss);
    // The refused miss neither joined the queue nor took a turn: the hit alone waits, and the
    // index stays at 2 after two accepted requests.
    EXPECT_EQ(audio.queuedSfx(), 1u);
    EXPECT_EQ(audio.nextSfxIndex(), 2u);
    backend->log->take();
    player(1).end();
    // The volume is worked out when an effect starts, not when it is asked for, so the waiting hit
    // starts at 0. It still runs, and its end can move the queue on.
    EXPECT_EQ(backend->log->take(), (Calls{"p2 stop", "p2 source hit.wav", "p2 volume 0", "p2 play"}));
}

TEST_F(AudioServiceTest, AFailedStartLeavesAudioOffForTheRun) {
    backend->failAtPlayer = 3;
    auto& audio = service();
    EXPECT_TRUE(audio.disabled());
    EXPECT_FALSE(audio.isActive());
    audio.playSfx(GameSfx::uiClick);
    audio.playHomeBgm();
    audio.refreshVolumes();
    audio.initialize();
    EXPECT_TRUE(backend->log->take().empty());
    // Players 0, 1 and 2 were made before player 3 failed. A second initialize must not try again,
    // or this number would grow.
    EXPECT_EQ(backend->players.size(), 3u);
}

TEST(AudioServiceStart, DisposesWhatItMadeAndIgnoresTheSessionSetup) {
    {
        auto backend = std::make_shared<FakeAudioBackend>();
        // Players 0 and 1 exist when the third one fails, and both must be disposed of. The
        // service is built here without the fixture, which would drop these calls from the log.
        backend->failAtPlayer = 2;
        GameAudioService audio(backend, std::make_shared<AudioPreferences>(std::make_shared<MemoryPreferenceStore>()),
                               "/nowhere");
        audio.initialize();
        EXPECT_TRUE(audio.disabled());
        EXPECT_EQ(backend->log->take(), (Calls{"p0 dispose", "p1 dispose"}));
    }
    {
        auto backend = std::make_shared<FakeAudioBackend>();
        // A failed session setup is not fatal: the service still loads the preferences and makes
        // its five players, one for music and four for effects.
        backend->failSession = true;
        auto prefs = std::make_shared<AudioPreferences>(std::make_shared<MemoryPreferenceStore>());
        GameAudioService audio(backend, prefs, "/nowhere");
        audio.initialize();
        EXPECT_TRUE(audio.isActive());
        EXPECT_TRUE(prefs->loaded());
        EXPECT_EQ(backend->players.size(), 5u);
    }
    {
        // No backend at all counts as a failed start, and requests afterwards are ignored.
        GameAudioService audio(nullptr, std::make_shared<AudioPreferences>(std::make_shared<MemoryPreferenceStore>()),
                               "/nowhere");
        audio.initialize();
        EXPECT_TRUE(audio.disabled());
        audio.playUiClick();  // silent, and nothing to crash on
    }
}

TEST(AudioPreferencesLoad, ReadsInOrderAndStopsAtAValueOfTheWrongKind) {
    struct Case {
        const char* name;
        std::function<void(PreferenceStore&)> fill;
        bool bgm, sfx;
    };
    // Music is read first, and reading stops at the first value of the wrong kind. A text under
    // the music key leaves the stored effects value unread, so both stay at the default, true. A
    // number under the effects key comes second, so the music value already read, false, is kept.
    const Case cases[] = {
        {"absent", [](PreferenceStore&) {}, true, true},
        {"both stored", [](PreferenceStore& s) { s.setBool("audio.bgm_enabled", false); s.setBool("audio.sfx_enabled", false); },
         false, false},
        {"music not a bool", [](PreferenceStore& s) { s.setString("audio.bgm_enabled", "no"); s.setBool("audio.sfx_enabled", false); },
         true, true},
        {"effects not a bool", [](PreferenceStore& s) { s.setBool("audio.bgm_enabled", false); s.setInt("audio.sfx_enabled", 0); },
         false, true},
    };
    for (const auto& c : cases) {
        auto store = std::make_shared<MemoryPreferenceStore>();
        c.fill(*store);
        AudioPreferences prefs(store);
        int notified = 0;
        prefs.addListener([&] { ++notified; });
        prefs.load();
        prefs.load();
        EXPECT_EQ(prefs.bgmEnabled(), c.bgm) << c.name;
        EXPECT_EQ(prefs.sfxEnabled(), c.sfx) << c.name;
        EXPECT_TRUE(prefs.loaded());
        // Two loads, one notification: the second load does nothing. Listeners are told even when
        // the store is empty and both defaults stay.
        EXPECT_EQ(notified, 1) << c.name;
    }
}

TEST(AudioPreferencesSet, StoresBothSwitchesAndSwallowsAStoreError) {
    auto store = std::make_shared<MemoryPreferenceStore>();
    AudioPreferences prefs(store);
    int notified = 0;
    prefs.addListener([&] { ++notified; });
    prefs.setSfxEnabled(false);
    // Setting the effects switch writes both keys: the music key was absent before and now holds
    // its default.
    EXPECT_EQ(store->getBool("audio.bgm_enabled"), true);
    EXPECT_EQ(store->getBool("audio.sfx_enabled"), false);
    store->setFailWrites(true);
    // A failed write does not undo the switch. The new value holds in memory and listeners are
    // told, while the store keeps true.
    prefs.setBgmEnabled(false);
    EXPECT_FALSE(prefs.bgmEnabled());
    EXPECT_EQ(store->getBool("audio.bgm_enabled"), true);
    EXPECT_EQ(notified, 2);
}
