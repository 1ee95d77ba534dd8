/*
 * Drives a GameController with typed commands over a small in-memory world and checks its public
 * state, log, saves, sounds and achievements. The fixture owns the asset bundle, the preference
 * store, the audio and achievement services and both clocks. start() builds a new controller over
 * these same objects, so saves pass from one controller to the next within a test while sessions
 * do not. run() first moves the monotonic clock past the command gate, then types the text.
 * heard() empties the sound log, so a test also calls it to drop earlier sounds before the step it
 * measures.
 */
#include "state/game_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "domain/combat/combat_command.h"
#include "domain/combat/combat_encounter.h"
#include "domain/combat/combat_reward.h"
#include "fixtures/controller_world.h"
#include "l10n/app_localizations.h"
#include "services/audio/audio_assets.h"
#include "services/audio/game_audio_service.h"
#include "services/fake_audio_backend.h"
#include "services/play_games/play_games_service.h"
#include "services/temp_folder.h"

using namespace vorn;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

namespace {

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so a bare name comes back
// whole; "bgm/cave.wav" gives "cave.wav".
std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The message cache is static and outlives a test, so it is emptied here to keep one
        // test's texts out of the next.
        GameMessages::clearCache();
        // Lays down a file for each effect and remembers its name, so that heard() can report
        // "combatFlee" instead of a file. Should two effects resolve to one file, the later one
        // gives it its name.
        for (GameSfx sfx : allGameSfx) {
            touch(AudioAssets::windowsRelativePath(resolvedPath(sfx)));
            _sfxByFile[fileName(resolvedPath(sfx))] = std::string(gameSfxName(sfx));
        }
        for (const char* track : {"surface", "cave", "vezaz", "site"}) touch(std::string("bgm/") + track + ".wav");
        // The audio preferences get a store of their own, so they add no keys or writes to
        // `saves`, whose keys and write count the tests check.
        audio = std::make_unique<GameAudioService>(
            backend, std::make_shared<AudioPreferences>(std::make_shared<MemoryPreferenceStore>()), audioDir.path());
        // The loop after this reaches just the players that already exist, so the service has to
        // be started first.
        audio->initialize();
        // Every effect ends at once, so the log holds each request in order.
        for (auto* p : backend->players) p->endInsidePlay = true;
        newAchievementStore();
    }

    // An ofstream does not create missing folders and would fail without a word, so the parent is
    // made first. Four bytes are enough as content because playback goes to a fake backend.
    void touch(const std::string& rel) {
        const auto file = audioDir.path() / rel;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "RIFF";
    }

    // Replaces the service with one that has nothing unlocked. A controller holds the raw pointer
    // that services() gave it, so call this before start(), not while the current controller is
    // still to be used.
    void newAchievementStore() {
        playGames = std::make_unique<PlayGamesService>(std::make_shared<MemoryPreferenceStore>(),
                                                       [] { return std::int64_t{1'700'000'000'000}; });
    }

    // The clocks are passed as lambdas that read the fixture's members, so a test that changes
    // monotonicNow or utcNow also moves the time of a controller already running. Audio and
    // achievements go in as raw pointers and stay owned by the fixture.
    GameController::Services services() {
        return {bundle, saves, [this] { return monotonicNow; }, [this] { return utcNow; }, audio.get(),
                playGames.get()};
    }

    // A controller after init, its notifications counted from here on.
    GameController& start() {
        // The assignment destroys the previous controller, so a reference returned by an earlier
        // start() is dead from here on. A test that starts twice must go on with the new reference
        // or with c.
        c = std::make_unique<GameController>(services());
        c->addListener([this] { ++notified; });
        c->init();
        // Called for its side effect: sounds made during init are thrown away, as are its
        // notifications on the next line, so a test counts from a quiet start.
        heard();
        notified = 0;
        return *c;
    }

    // A command typed well after the previous one.
    void run(const std::string& text) {
        // One second is well over the 280 ms the gate asks for, so a command refused after run()
        // was refused for another reason. Tests of the interval itself call executeCommand
        // directly.
        monotonicNow += 1s;
        // Nothing here may touch c after the call, because a listener may have destroyed the
        // controller during it.
        c->executeCommand(text);
    }

    // Effects are given by effect name, such as "exploreFootstep", music by file name, such as
    // "cave.wav", both in the order they were requested.
    struct Heard {
        Lines effects, music;
    };
    // Takes the backend's log and keeps the calls that set a source, sorting them by player: "p0
    // source cave.wav" adds "cave.wav" to the music, the same call on another player adds the
    // effect name belonging to the file. Calls without the marker are skipped. A second call right
    // after returns empty lists.
    Heard heard() {
        Heard out;
        const std::string marker = " source ";
        for (const auto& call : backend->log->take()) {
            const auto at = call.find(marker);
            if (at == std::string::npos) continue;
            const std::string file = call.substr(at + marker.size());
            // Player p0 carries the music. For the others at() throws on a file SetUp did not
            // register, so an unexpected source fails the test instead of being passed over.
            if (call.rfind("p0 ", 0) == 0) out.music.push_back(file);
            else out.effects.push_back(_sfxByFile.at(file));
        }
        return out;
    }

    bool unlocked(const std::string& key) { return playGames->outbox()->isUnlocked(key); }

    // Writes straight into the store, so a controller already running does not see the slot until
    // refreshSlots(). The score of 777 marks the document: a slot that still shows it has not been
    // overwritten.
    void occupy(int slot) {
        saves->setString(SaveRepository::slotKey(slot), R"({"version": 1, "score": 777, "currentRoomId": "forest_entrance"})");
    }
    // Returns a parsed copy, or nullopt when the slot has no key. Changing the copy leaves the
    // store alone until its dump is written back.
    std::optional<Json> saved(int slot) {
        auto text = saves->getString(SaveRepository::slotKey(slot));
        return text ? std::optional<Json>(Json::parse(*text)) : std::nullopt;
    }
    // Lists the slots from 0 to 7 that have a key in the store, whatever the controller's own slot
    // list says. A key outside that range is not reported.
    std::vector<int> slotKeys() {
        std::vector<int> out;
        for (int i = 0; i < 8; ++i) {
            if (saves->contains(SaveRepository::slotKey(i))) out.push_back(i);
        }
        return out;
    }
    // Reads the active slot as stored, which the tests compare with ctrl.activeSlot to show that
    // memory and store agree.
    std::optional<std::int64_t> storedActive() { return saves->getInt("vorn_vezaz_active_slot"); }

    Lines logTexts() const {
        Lines out;
        for (const auto& e : c->log) out.push_back(e.text);
        return out;
    }
    // Gives the lines added after the log had `from` entries. The clamp matters when the log has
    // been replaced by a shorter one: from 5 with 3 lines left gives an empty list, not an
    // iterator past the end.
    Lines logSince(std::size_t from) const {
        const Lines all = logTexts();
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
    }
    // Compares whole lines, so an announcement that starts with a line break must be given with
    // its "\n".
    long count(const std::string& line) const {
        const Lines all = logTexts();
        return std::count(all.begin(), all.end(), line);
    }

    // Walks into the lair, where both bosses wait, and lets the fight begin.
    void enterLair() {
        // The lair lies west of the forest entrance, so the hero has to stand there first.
        // Clearing the pending flag opens the command gate but leaves the encounter running. The
        // asserts return from this helper alone; the calling test goes on.
        run("west");
        ASSERT_TRUE(c->encounterPending);
        ASSERT_TRUE(c->session->encounter);
        c->clearEncounterPendingSilently();
    }
    // Kills enemies without fighting a round. The ids are base ids such as "dragon_whelp", but the
    // fight's list of the defeated takes instance ids. Health, alive flag and list are changed
    // together so the fight reads as one really won. Ids not in the fight are ignored.
    void defeat(const std::vector<std::string>& ids) {
        auto& fight = *c->session->encounter;
        for (auto& enemy : fight.enemies) {
            if (std::find(ids.begin(), ids.end(), enemy.baseId) == ids.end()) continue;
            enemy.alive = false;
            enemy.hp = 0;
            fight.defeatedEnemyIds.push_back(enemy.instanceId);
        }
    }

    vorn::testing::TempFolder audioDir;
    // Shared with the audio service, so the tests can reach the players and the call log while the
    // service uses them.
    std::shared_ptr<vorn::testing::FakeAudioBackend> backend = std::make_shared<vorn::testing::FakeAudioBackend>();
    std::unique_ptr<GameAudioService> audio;
    std::unique_ptr<PlayGamesService> playGames;
    // Shared with the controllers, so replacing one asset, or assigning a whole new bundle through
    // the pointer, changes what an existing controller reads at its next load.
    std::shared_ptr<MemoryAssetBundle> bundle =
        std::make_shared<MemoryAssetBundle>(vorn::testing::controllerWorldBundle());
    // Some tests put a new store here for each case. That must happen before start(), since a
    // controller keeps the store it was given.
    std::shared_ptr<MemoryPreferenceStore> saves = std::make_shared<MemoryPreferenceStore>();
    // Stands still until a test moves it, so the gate's interval is checked to the millisecond
    // without waiting.
    std::chrono::steady_clock::time_point monotonicNow = std::chrono::steady_clock::time_point{} + 1h;
    std::chrono::system_clock::time_point utcNow = std::chrono::sys_days{std::chrono::year{2026} / 12 / 15};
    // Declared after the services so that it is destroyed before them; the controller holds raw
    // pointers to audio and playGames.
    std::unique_ptr<GameController> c;
    int notified = 0;

private:
    std::map<std::string, std::string> _sfxByFile;
};

}  // namespace

// --- loading -------------------------------------------------------------------------

TEST_F(ControllerTest, InitShowsTheStartRoomAndAFailedLoadKeepsItsTextUntilTheNextLoad) {
    auto& ok = start();
    EXPECT_FALSE(ok.isLoading);
    EXPECT_FALSE(ok.error);
    ASSERT_TRUE(ok.session);
    ASSERT_EQ(ok.log.size(), 1u);
    EXPECT_EQ(ok.log[0].text, ok.session->roomDescription("forest_entrance"));
    EXPECT_FALSE(ok.log[0].isCommand);

    // The exit leads to a room that does not exist, which makes the load fail. The error has to
    // name "nowhere", so that the broken data can be found from the text.
    bundle->put("assets/data/rooms.json", R"([{"id": "forest_entrance", "name": "F", "exits": {"north": "nowhere"}}])");
    GameController broken(services());
    // Records isLoading as listeners see it. The load must be announced while it is running and
    // again once it is over, even when it fails; otherwise a loading screen would stay up.
    std::vector<bool> loadingSeen;
    broken.addListener([&] { loadingSeen.push_back(broken.isLoading); });
    broken.init();
    EXPECT_EQ(broken.session, nullptr);
    ASSERT_TRUE(broken.error);
    EXPECT_NE(broken.error->find("nowhere"), std::string::npos) << *broken.error;
    ASSERT_GE(loadingSeen.size(), 2u);
    EXPECT_TRUE(loadingSeen.front());
    EXPECT_FALSE(loadingSeen.back());
    EXPECT_FALSE(broken.isLoading);

    // Once the world reads again, a new load is not refused for the old failure.
    *bundle = vorn::testing::controllerWorldBundle();
    // This controller shares the bundle, so it now reads the restored world. It has no session
    // yet, and starting a game has to load one, clear the old error and save at once in slot 2.
    broken.startNewGame(2);
    EXPECT_FALSE(broken.error);
    ASSERT_TRUE(broken.session);
    EXPECT_TRUE(saved(2));
}

// Tags are matched exactly: a bare "en", an empty tag, an unsupported one and one in the wrong
// case leave the default "en_US" in place. No world has to be loaded for this.
TEST_F(ControllerTest, OnlyTheElevenLanguageTagsAreTaken) {
    GameController ctrl(services());
    for (const char* ignored : {"en", "", "fr_FR", "EN_US"}) ctrl.setLocaleTag(ignored);
    EXPECT_EQ(ctrl.localeTag, "en_US");
    ctrl.setLocaleTag("pt_BR");
    EXPECT_EQ(ctrl.localeTag, "pt_BR");
}

TEST_F(ControllerTest, ANewGameIsSavedAtOnceAndASecondOneStartsOver) {
    occupy(1);
    auto& ctrl = start();
    EXPECT_EQ(ctrl.occupiedCount(), 1);
    // No slot is active and slot 1 is the one occupied, so these commands are autosaved there.
    // Zero turns in slot 1 further down therefore shows that the new game wrote over them.
    run("east");
    run("take all");

    // What the last journey could leave behind is set by hand, so that the checks below can tell a
    // reset from a value that was never changed.
    ctrl.pendingEnding = EndingKind::dragonClear;
    ctrl.encounterPending = true;
    ctrl.lastCombatReward = std::make_shared<CombatReward>();
    ctrl.mapLayer = MapLayer::cave;
    heard();
    ctrl.startNewGame(1);
    EXPECT_FALSE(ctrl.error);
    EXPECT_FALSE(ctrl.isLoading);
    EXPECT_EQ(ctrl.activeSlot, 1);
    EXPECT_EQ(logTexts(), Lines{ctrl.session->roomDescription("forest_entrance")});
    EXPECT_EQ(ctrl.pendingEnding, EndingKind::none);
    EXPECT_FALSE(ctrl.encounterPending);
    EXPECT_EQ(ctrl.lastCombatReward, nullptr);
    EXPECT_EQ(ctrl.mapLayer, MapLayer::surface);
    // The surface track is already playing and the new game begins on the surface, so no source is
    // set again and the music does not restart.
    EXPECT_TRUE(heard().music.empty());
    EXPECT_EQ((*saved(1))["currentRoomId"], "forest_entrance");
    EXPECT_EQ((*saved(1))["turns"], 0);
    EXPECT_EQ(storedActive(), 1);
    ASSERT_TRUE(ctrl.slots[1]);
    EXPECT_EQ(ctrl.slots[1]->score, 0);
    EXPECT_TRUE(ctrl.hasAnySave);

    // A second new game takes its own slot and starts a fresh log; slot 1 keeps its save.
    ctrl.startNewGame(2);
    EXPECT_EQ(ctrl.activeSlot, 2);
    EXPECT_EQ(ctrl.log.size(), 1u);
    EXPECT_EQ(slotKeys(), (std::vector<int>{1, 2}));

    // A disk that refuses the first save still starts the journey, in memory.
    saves->setFailWrites(WriteFailure::folderNotWritable);
    ctrl.startNewGame(3);
    EXPECT_FALSE(ctrl.error);
    EXPECT_FALSE(ctrl.isLoading);
    EXPECT_EQ(ctrl.activeSlot, 3);
    EXPECT_EQ(ctrl.saveFailure, WriteFailure::folderNotWritable);
    // The slot is active but its tile stays empty, because the slot list shows what the store
    // holds, not what the session has.
    EXPECT_FALSE(ctrl.slots[3]);
    EXPECT_EQ(slotKeys(), (std::vector<int>{1, 2}));
}

TEST_F(ControllerTest, ContinueRestoresTheSavedGameThenSavesItAgain) {
    start().startNewGame(4);
    run("north");  // autosaved in slot 4, in the cave
    Json doc = *saved(4);
    // A key that a save written by the session does not contain. If it has gone after continuing,
    // the document was written anew and not just read.
    doc["leftByAnOlderBuild"] = true;
    saves->setString(SaveRepository::slotKey(4), doc.dump());

    auto& ctrl = start();
    // The stored number makes slot 4 active again as soon as the controller starts, but the
    // session is still a fresh one; continueGame is what swaps it for the saved game.
    EXPECT_EQ(ctrl.activeSlot, 4);
    const GameSession* before = ctrl.session.get();
    ctrl.pendingEnding = EndingKind::gameOver;
    ctrl.lastCombatReward = std::make_shared<CombatReward>();
    EXPECT_TRUE(ctrl.continueGame(4));
    EXPECT_FALSE(ctrl.error);
    EXPECT_FALSE(ctrl.isLoading);
    EXPECT_NE(ctrl.session.get(), before);
    EXPECT_EQ(ctrl.session->currentRoomId, "cave_mouth");
    EXPECT_EQ(ctrl.mapLayer, MapLayer::cave);
    // The controller came up with the surface layer, so waking in the cave has to change the track
    // once.
    EXPECT_EQ(heard().music, Lines{"cave.wav"});
    EXPECT_EQ(logTexts(), (Lines{"Welcome back.", ctrl.session->roomDescription("cave_mouth")}));
    EXPECT_EQ(ctrl.pendingEnding, EndingKind::none);
    EXPECT_EQ(ctrl.lastCombatReward, nullptr);
    EXPECT_EQ(storedActive(), 4);
    EXPECT_FALSE(saved(4)->contains("leftByAnOlderBuild"));  // written again by the autosave
}

// A save can say the hero has no hit points left. Continued, the hero either stands
// at 1 or, when the save says the fight was lost, wakes as after any lost fight; never
// alive at none with every command refused or the next blow fatal.
TEST_F(ControllerTest, ContinueNeverLeavesTheHeroAliveWithoutHitPoints) {
    start().startNewGame(4);
    run("north");  // into the cave, from the start room
    const Json game = *saved(4);
    const int score = game["score"].get<int>();
    // Both cases load the same save with -50 hit points and differ just in the game-over flag.
    // Without it the hero stays in the cave with 1 point and keeps the score. With it the hero
    // wakes at the entrance with 60 and pays 100 points, not below zero: a score of 10 becomes
    // max(0, 10 - 100) = 0.
    const struct {
        const char* name;
        bool gameOver;
        int hp;
        const char* room;
        int score;
    } cases[] = {
        {"alive", false, 1, "cave_mouth", score},
        {"a lost fight", true, 60, "forest_entrance", std::max(0, score - 100)},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        Json doc = game;
        doc["playerHp"] = -50;
        doc["gameOver"] = cs.gameOver;
        saves->setString(SaveRepository::slotKey(4), doc.dump());
        auto& ctrl = start();
        ASSERT_TRUE(ctrl.continueGame(4));
        const GameSession& s = *ctrl.session;
        EXPECT_EQ(s.playerHp, cs.hp);
        EXPECT_FALSE(s.gameOver);
        EXPECT_EQ(s.currentRoomId, cs.room);
        EXPECT_EQ(s.score, cs.score);
        // The penalty text tells the two ways apart: it is logged once for the lost fight and not
        // at all for the hero lifted to 1.
        EXPECT_EQ(count(s.messages().deathPenalty()), cs.gameOver ? 1 : 0);
        EXPECT_EQ(saved(4)->at("playerHp"), cs.hp) << "the settled state is what the autosave keeps";
        const std::size_t logged = ctrl.log.size();
        run("look");
        EXPECT_GT(ctrl.log.size(), logged) << "the gate takes commands again";
    }
}

TEST_F(ControllerTest, ContinueWithoutALoadableSlotChangesNothing) {
    saves->setString(SaveRepository::slotKey(3), "not json");
    saves->setString(SaveRepository::slotKey(5), "{}");
    saves->setString(SaveRepository::slotKey(6), R"({"version": 2, "currentRoomId": "clearing"})");
    auto& ctrl = start();
    const GameSession* before = ctrl.session.get();
    const Lines logBefore = logTexts();
    // Slot 2 is empty, 3 is not JSON, 5 has no version, 6 has a version that is not accepted, and
    // 8 and -1 lie outside the range. Each must be turned down before the session, log or active
    // slot is touched.
    for (int slot : {2, 3, 5, 6, 8, -1}) {
        EXPECT_FALSE(ctrl.continueGame(slot)) << slot;
        EXPECT_EQ(ctrl.session.get(), before) << slot;
        EXPECT_EQ(ctrl.activeSlot, std::nullopt) << slot;
        EXPECT_FALSE(ctrl.error) << slot;
        EXPECT_FALSE(ctrl.isLoading) << slot;
        EXPECT_EQ(logTexts(), logBefore) << slot;
    }
    EXPECT_EQ(storedActive(), std::nullopt);
}

TEST_F(ControllerTest, ADocumentTheReaderRefusesShowsItsSlotDamagedAndLeavesTheGameAsItWas) {
    const std::pair<int, const char*> refused[] = {
        {6, R"({"version": 1, "score": 5})"},  // no current room
        {7, R"({"version": 1, "currentRoomId": "forest_entrance", "score": "lots"})"},
    };
    for (const auto& [slot, text] : refused) saves->setString(SaveRepository::slotKey(slot), text);
    auto& ctrl = start();
    const GameSession* before = ctrl.session.get();
    for (const auto& [slot, text] : refused) {
        // The same reader decides for the picker as for loading.
        EXPECT_TRUE(ctrl.slotDamaged(slot)) << slot;
        EXPECT_FALSE(ctrl.continueGame(slot)) << slot;
        EXPECT_FALSE(ctrl.error) << slot;
        EXPECT_FALSE(ctrl.isLoading) << slot;
        EXPECT_TRUE(ctrl.slotDamaged(slot)) << slot;
        EXPECT_EQ(ctrl.session.get(), before) << slot;
        EXPECT_EQ(ctrl.activeSlot, std::nullopt) << slot;
        // The text must be the same to the letter: refusing a document neither repairs nor deletes
        // it.
        EXPECT_EQ(saves->getString(SaveRepository::slotKey(slot)), text) << slot;
    }
    EXPECT_EQ(storedActive(), std::nullopt);
    EXPECT_EQ(ctrl.firstEmptyIndex(), 0);

    // Damaged slots elsewhere must not get in the way of a new game, nor of continuing it.
    ctrl.startNewGame(1);
    EXPECT_FALSE(ctrl.error);
    EXPECT_TRUE(ctrl.continueGame(1));
    EXPECT_FALSE(ctrl.error);
}

TEST_F(ControllerTest, DeletingTheActiveSlotLetsTheNextAutosaveChooseAgain) {
    occupy(2);
    occupy(5);
    saves->setInt("vorn_vezaz_active_slot", 5);
    // Slot numbers end at 7, so this key belongs to no slot the controller manages, and
    // deleteSlot(8) has to leave it alone although the name fits the pattern.
    saves->setString("vorn_vezaz_save_slot_8", "kept");
    auto& ctrl = start();
    EXPECT_EQ(ctrl.activeSlot, 5);
    ctrl.deleteSlot(8);
    EXPECT_TRUE(saves->contains("vorn_vezaz_save_slot_8"));
    ctrl.deleteSlot(5);
    // Deleting the active slot clears the number in memory and in the store. If either stayed, the
    // next autosave would bring the deleted slot back.
    EXPECT_EQ(ctrl.activeSlot, std::nullopt);
    EXPECT_FALSE(ctrl.slots[5]);
    EXPECT_EQ(storedActive(), std::nullopt);
    // With nothing active, slot 2 is the only one occupied, so the autosave takes it and writes
    // over the 777 document: the saved turn count is 1.
    run("look");
    EXPECT_EQ(ctrl.activeSlot, 2);
    EXPECT_EQ((*saved(2))["turns"], 1);
}

// --- the command gate --------------------------------------------------------------------

TEST_F(ControllerTest, EachGateConditionRefusesSilently) {
    struct Case {
        const char* name;
        std::function<void(GameController&)> set;
    };
    const Case cases[] = {
        {"loading", [](GameController& g) { g.isLoading = true; }},
        {"no session", [](GameController& g) { g.session.reset(); }},
        {"game over", [](GameController& g) { g.session->gameOver = true; }},
        {"encounter pending", [](GameController& g) { g.encounterPending = true; }},
        {"dialogue open", [](GameController& g) { g.activeDialogue = DialoguePlayback{}; }},
        {"busy", [](GameController& g) { g.busy = true; }},
    };
    // A new controller for each case with one condition set, so that condition alone explains the
    // refusal. The same gate has to stop typed commands, moves and the map button.
    for (const auto& cs : cases) {
        auto& ctrl = start();
        cs.set(ctrl);
        const std::size_t logSize = ctrl.log.size();
        run("look");
        ctrl.move(Direction::east);
        ctrl.toggleMap();
        EXPECT_EQ(ctrl.log.size(), logSize) << cs.name;
        EXPECT_TRUE(ctrl.mapVisible) << cs.name;
        // A refused command leaves no time stamp. If it did, it would hold back the next valid
        // command as well.
        EXPECT_EQ(ctrl.lastCommandAt, std::nullopt) << cs.name;
        EXPECT_EQ(notified, 0) << cs.name;
        EXPECT_TRUE(heard().effects.empty()) << cs.name;
        // The "no session" case has thrown its session away, so there are no turns to check.
        if (ctrl.session) {
            EXPECT_EQ(ctrl.session->turns, 0) << cs.name;
        }
    }
}

TEST_F(ControllerTest, CommandsAndMapTogglesKeep280MillisecondsApartAndRefusalsStampNothing) {
    auto& ctrl = start();
    // Counts the entries marked as commands. A refused command writes no entry, so the count shows
    // how many were accepted.
    auto commandLines = [&] {
        long n = 0;
        for (const auto& e : ctrl.log) n += e.isCommand ? 1 : 0;
        return n;
    };
    ctrl.executeCommand("look");  // nothing before it: taken at once
    EXPECT_EQ(commandLines(), 1);
    EXPECT_EQ(ctrl.log[1].text, "> look");
    EXPECT_TRUE(ctrl.log[1].isCommand);

    // The times from the first command are: 279 refused, 280 accepted, 560 map toggle, 839
    // refused, 840 accepted. If the refusal at 279 had set the stamp, the command at 280 would
    // come 1 ms after it and be refused too.
    monotonicNow += 279ms;
    ctrl.executeCommand("look");
    ctrl.toggleMap();
    EXPECT_EQ(commandLines(), 1);
    EXPECT_TRUE(ctrl.mapVisible);

    monotonicNow += 1ms;  // 280 ms after the accepted command
    ctrl.executeCommand("look");
    EXPECT_EQ(commandLines(), 2);

    monotonicNow += 280ms;
    const std::size_t logSize = ctrl.log.size();
    notified = 0;
    heard();
    ctrl.toggleMap();
    EXPECT_FALSE(ctrl.mapVisible);
    EXPECT_EQ(ctrl.log.size(), logSize);  // no line and no sound for the button
    EXPECT_TRUE(heard().effects.empty());
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(ctrl.busy);

    monotonicNow += 279ms;  // the toggle counts as the last command
    ctrl.executeCommand("look");
    EXPECT_EQ(commandLines(), 2);
    monotonicNow += 1ms;
    ctrl.executeCommand("look");
    EXPECT_EQ(commandLines(), 3);

    // A listener that answers the first notification with a command finds the controller busy.
    bool reentered = false;
    // The listener moves the clock on by a second itself, so the interval cannot be what stops its
    // command; busy has to. The flag makes it try once. Four command lines in the end mean that
    // the inner command was dropped and the outer one ran to its end.
    ctrl.addListener([&] {
        if (ctrl.busy && !reentered) {
            reentered = true;
            monotonicNow += 1s;
            ctrl.executeCommand("look");
        }
    });
    run("look");
    EXPECT_TRUE(reentered);
    EXPECT_EQ(commandLines(), 4);
    EXPECT_FALSE(ctrl.busy);
}

TEST_F(ControllerTest, QuitExitAndMapWordsNeverReachTheSession) {
    // The words are recognised with surrounding spaces and in either case, but the log keeps them
    // as typed: "  EXIT " is logged with its spaces after "> ".
    const std::pair<const char*, bool> words[] = {
        {"quit", true}, {"  EXIT ", true}, {"Quit", true}, {"map", false}, {" M ", false}, {"MAP", false},
    };
    for (const auto& [word, quits] : words) {
        auto& ctrl = start();
        run(word);
        EXPECT_EQ(ctrl.session->turns, 0) << word;
        EXPECT_EQ(ctrl.log.at(1).text, std::string("> ") + word) << word;
        EXPECT_TRUE(ctrl.log.at(1).isCommand) << word;
        EXPECT_EQ(ctrl.pendingReturnToTitle, quits) << word;
        // The map starts visible. A map word hides it and a quit word leaves it, so the expected
        // value happens to equal `quits`.
        EXPECT_EQ(ctrl.mapVisible, quits) << word;
        EXPECT_FALSE(ctrl.busy) << word;
        EXPECT_TRUE(slotKeys().empty()) << word;  // no result, no autosave
        if (quits) {
            EXPECT_EQ(ctrl.log.size(), 2u) << word;
            EXPECT_TRUE(heard().effects.empty()) << word;
            EXPECT_TRUE(ctrl.consumePendingReturnToTitle());
            EXPECT_FALSE(ctrl.pendingReturnToTitle);
            // Consuming works once. The second call finds nothing pending, answers false and must
            // not notify.
            const int n = notified;
            EXPECT_FALSE(ctrl.consumePendingReturnToTitle());
            EXPECT_EQ(notified, n);
        } else {
            EXPECT_EQ(ctrl.log.back().text, "Map hidden.") << word;
            EXPECT_EQ(heard().effects, Lines{"exploreMapOpen"}) << word;
            // The same word shows the map again, with the same sound as for hiding it.
            run(word);
            EXPECT_TRUE(ctrl.mapVisible);
            EXPECT_EQ(ctrl.log.back().text, "Map shown.") << word;
            EXPECT_EQ(heard().effects, Lines{"exploreMapOpen"}) << word;
        }
    }

    // Longer words go to the session, whose own aliases may still resolve them.
    auto& ctrl = start();
    // "qu" is not one of the exact words, so it reaches the session, which resolves it to
    // quitting: a turn is counted and the return to the title is still requested. The pending
    // return does not close the gate, as the next command shows.
    run("qu");
    EXPECT_EQ(ctrl.session->turns, 1);
    EXPECT_TRUE(ctrl.pendingReturnToTitle);
    run("maps");
    EXPECT_EQ(ctrl.session->turns, 2);
    EXPECT_EQ(ctrl.log.back().text, "Unknown maps.");
    EXPECT_TRUE(ctrl.mapVisible);
}

// --- results --------------------------------------------------------------------------

TEST_F(ControllerTest, MovesPickupsAndBattlesActOnTheirEvents) {
    auto& ctrl = start();
    // A first visit sounds a footstep and then the room's own effect, and the cave's layer brings
    // its track. Nothing was picked up, so there is no pulse.
    run("north");
    EXPECT_EQ(ctrl.mapLayer, MapLayer::cave);
    Heard h = heard();
    EXPECT_EQ(h.effects, (Lines{"exploreFootstep", "exploreRoomEnter"}));
    EXPECT_EQ(h.music, Lines{"cave.wav"});
    EXPECT_FALSE(ctrl.uiPulse);

    run("s");  // back, no first visit: the layer still follows the player
    EXPECT_EQ(ctrl.mapLayer, MapLayer::surface);
    h = heard();
    EXPECT_EQ(h.effects, Lines{"exploreFootstep"});
    EXPECT_EQ(h.music, Lines{"surface.wav"});

    run("east");
    heard();
    // Two items in one command give one pulse and one sound, so the pulse can name just one of
    // them.
    run("take all");
    ASSERT_TRUE(ctrl.uiPulse);
    EXPECT_EQ(ctrl.uiPulse->itemId, "lantern");  // the later of the two pickups
    EXPECT_EQ(ctrl.uiPulse->goldDelta, std::nullopt);
    EXPECT_EQ(ctrl.uiPulse->serial, 1);
    EXPECT_EQ(ctrl.pulseSerial, 1);
    EXPECT_EQ(heard().effects, Lines{"explorePickup"});

    run("west");
    heard();
    run("south");
    EXPECT_TRUE(ctrl.encounterPending);
    EXPECT_EQ(heard().effects, (Lines{"exploreFootstep", "exploreRoomEnter", "combatBattleStart"}));
    const std::size_t logSize = ctrl.log.size();
    // The pending encounter shuts the gate until the fight has been shown, so walking out of the
    // den adds no line.
    run("north");
    EXPECT_EQ(ctrl.log.size(), logSize);
}

TEST_F(ControllerTest, AResultsEventsAreAppliedInOrder) {
    auto& ctrl = start();
    const std::size_t logSize = ctrl.log.size();
    // Set by hand so that the battleEnded event below has something to clear. Calling handleResult
    // directly puts a mix of events into one result and leaves the gate out of it.
    ctrl.encounterPending = true;
    DialogueResult talk{"hermit", "🧙", {}};
    ctrl.handleResult(CommandResult::ok(" \n ",
                                        {GameEvent::goldChanged(5), GameEvent::itemPicked("coin"),
                                         GameEvent::goldChanged(-5), GameEvent::battleEnded(),
                                         GameEvent::returnToTitle(), GameEvent::gameOverEvent()},
                                        talk),
                      false);
    EXPECT_EQ(ctrl.log.size(), logSize);  // a blank message adds no line
    ASSERT_TRUE(ctrl.uiPulse);
    EXPECT_EQ(ctrl.uiPulse->itemId, "coin");
    // The gold changes add up to 5 - 5 = 0, and the pulse must carry that 0. An empty value would
    // mean that gold was not touched.
    EXPECT_EQ(ctrl.uiPulse->goldDelta, 0);  // +5 and -5 still pulse
    EXPECT_EQ(ctrl.uiPulse->serial, 1);
    EXPECT_FALSE(ctrl.encounterPending);
    EXPECT_TRUE(ctrl.pendingReturnToTitle);
    EXPECT_EQ(ctrl.pendingEnding, EndingKind::gameOver);
    ASSERT_TRUE(ctrl.activeDialogue);
    EXPECT_EQ(ctrl.activeDialogue->dialogue, talk);
    EXPECT_GE(notified, 1);

    ctrl.handleResult(CommandResult::ok("Quiet."), false);
    EXPECT_EQ(ctrl.uiPulse->serial, 1);  // nothing picked, no gold: no new pulse
    EXPECT_EQ(ctrl.log.back().text, "Quiet.");

    // A new pulse replaces the old one entirely: the item has gone, and the serial moves from 1 to
    // 2, which is how a view can tell a new pulse from one it has already shown.
    ctrl.pulseGoldDelta(-3);
    EXPECT_EQ(ctrl.uiPulse->itemId, std::nullopt);
    EXPECT_EQ(ctrl.uiPulse->goldDelta, -3);
    EXPECT_EQ(ctrl.uiPulse->serial, 2);

    ctrl.clearActiveDialogue();
    EXPECT_FALSE(ctrl.activeDialogue);
    const int n = notified;
    // Nothing is open any more, so this second call must not notify.
    ctrl.clearActiveDialogue();
    EXPECT_EQ(notified, n);
}

TEST_F(ControllerTest, TheMainWinIsAnnouncedOncePerGameAcrossSaves) {
    auto& ctrl = start();
    // Both conditions of the main win are set by hand, the gem carried and the dragon dead, so the
    // test needs no fight before climbing to the top.
    ctrl.session->invAdd("magic_gem");
    ctrl.session->monster("dragon_whelp")->alive = false;
    run("up");
    run("use magic_gem");
    ASSERT_TRUE(ctrl.session->won);
    EXPECT_EQ(ctrl.pendingEnding, EndingKind::mainClear);
    EXPECT_TRUE(unlocked("ending_main"));
    EXPECT_EQ(count("\nThe tower is yours."), 1);
    EXPECT_EQ(ctrl.log.back().text, "Keep exploring.");

    // The ending is taken away first. If the win were announced again, the next command would set
    // it anew.
    ctrl.consumePendingEnding();
    run("look");
    EXPECT_EQ(ctrl.pendingEnding, EndingKind::none);
    EXPECT_EQ(count("\nThe tower is yours."), 1);

    // A second controller reads the autosave of the first. That the win was announced has to come
    // from the save, as the new session has no other way to know; its own log starts without the
    // line.
    auto& next = start();
    ASSERT_TRUE(next.continueGame(*next.activeSlot));
    run("look");
    EXPECT_EQ(count("\nThe tower is yours."), 0);
    EXPECT_EQ(next.pendingEnding, EndingKind::none);
}

TEST_F(ControllerTest, NewGamePlusCountsOnlyForItsExactWordsAfterAWin) {
    // The achievement and the new cycle are decided apart. After a win "newg" still starts a
    // cycle, so ngCycle becomes 1, but the achievement needs one of the exact words, whatever the
    // case or outer spaces. Before a win neither happens.
    struct Case {
        const char* text;
        bool wonBefore;
        bool counted;
    };
    const Case cases[] = {
        {"ng+", false, false},
        {" NG+ ", true, true},
        {"ngplus", true, true},
        {"newg", true, false},        // an abbreviation the session still resolves
        {"ngplus now", true, false},  // further words
    };
    for (const auto& cs : cases) {
        // Unlocks would carry over from one case to the next, so each gets an empty store.
        newAchievementStore();
        auto& ctrl = start();
        ctrl.session->siteWon = cs.wonBefore;
        run(cs.text);
        EXPECT_EQ(unlocked("ng_plus"), cs.counted) << cs.text;
        EXPECT_EQ(ctrl.session->ngCycle, cs.wonBefore ? 1 : 0) << cs.text;
    }
}

// A new cycle puts the player back at the forest's edge; the log must say where
// they stand instead of leaving the last room's text as the newest thing read.
TEST_F(ControllerTest, ANewCycleDescribesTheRoomThePlayerWakesIn) {
    // After a win the log gains the command, the cycle's text and the description of the entrance.
    // Before one it gains the command and the refusal, and the hero stays at the top, where the
    // test put him.
    for (bool won : {true, false}) {
        auto& ctrl = start();
        ctrl.session->currentRoomId = "vezaz_top";
        ctrl.session->won = won;
        const std::size_t before = ctrl.log.size();
        run("ng+");
        const GameMessages& m = ctrl.session->messages();
        const Lines expected = won ? Lines{"> ng+", m.ngPlusStarted(1),
                                           ctrl.session->roomDescription("forest_entrance")}
                                   : Lines{"> ng+", m["ng_plus_locked"]};
        EXPECT_EQ(logSince(before), expected) << (won ? "after a win" : "before a win");
        EXPECT_EQ(ctrl.session->currentRoomId, won ? "forest_entrance" : "vezaz_top");
    }
}

TEST_F(ControllerTest, DeathOutsideAFightRevivesAndLeavesTheGameOverPending) {
    auto& ctrl = start();
    run("east");
    // Less than the penalty of 100 on purpose: 30 - 100 is held at 0, though the text still speaks
    // of 100 points.
    ctrl.session->score = 30;
    ctrl.session->playerHp = 0;
    run("look");
    EXPECT_EQ(ctrl.session->playerHp, ctrl.session->playerMaxHp);
    EXPECT_EQ(ctrl.session->currentRoomId, "forest_entrance");
    EXPECT_EQ(ctrl.session->score, 0);
    EXPECT_EQ(ctrl.pendingEnding, EndingKind::gameOver);
    ASSERT_GE(ctrl.log.size(), 2u);
    EXPECT_EQ(ctrl.log[ctrl.log.size() - 2].text, "\nYou wake, 100 points poorer.");
    EXPECT_EQ(ctrl.log.back().text, ctrl.session->roomDescription("forest_entrance"));
    // The autosave runs after the revival, so the save holds the full 60 hit points and not a dead
    // hero.
    EXPECT_EQ((*saved(0))["playerHp"], 60);

    // Winning and dying in one result: the game over comes last.
    ctrl.pendingEnding = EndingKind::none;
    // Both endings are due in one result. The game over replaces the main ending as the one
    // pending, but the win still counts for the achievement.
    ctrl.session->won = true;
    ctrl.session->playerHp = -4;
    ctrl.handleResult(CommandResult::ok("Both."), false);
    EXPECT_EQ(ctrl.pendingEnding, EndingKind::gameOver);
    EXPECT_TRUE(unlocked("ending_main"));
}

// The map may show another layer than the hero's (a tab the player chose) when
// the hero falls; the map and the skin follow the room the hero wakes in.
TEST_F(ControllerTest, AFallShowsTheLayerOfTheRoomTheHeroWakesIn) {
    // The ways to fall take different paths through the controller: the end of a fight, the check
    // after a command and the call from the game-over page. Each case sets the cave layer after
    // its last move, since moving would put the layer right by itself.
    struct Case {
        const char* name;
        std::function<void(GameController&)> fall;
    };
    const Case cases[] = {
        {"a lost fight", [this](GameController& ctrl) {
             enterLair();
             ctrl.session->playerHp = 0;
             ctrl.mapLayer = MapLayer::cave;
             ctrl.finishCombat(CombatOutcome::defeat);
         }},
        {"a fall outside a fight", [this](GameController& ctrl) {
             run("east");
             ctrl.session->playerHp = 0;
             ctrl.mapLayer = MapLayer::cave;
             run("look");
         }},
        {"the game-over page's wake", [](GameController& ctrl) {
             // The hero already stands at the entrance here, so the layer is the one thing the
             // wake has to correct.
             ctrl.session->gameOver = true;
             ctrl.session->previousRoomId = "forest_entrance";
             ctrl.mapLayer = MapLayer::cave;
             ctrl.reviveFromDeath();
         }},
    };
    for (const Case& cs : cases) {
        auto& ctrl = start();
        cs.fall(ctrl);
        EXPECT_EQ(ctrl.session->currentRoomId, "forest_entrance") << cs.name;
        EXPECT_EQ(ctrl.mapLayer, MapLayer::surface) << cs.name;
    }
}

// --- autosave ------------------------------------------------------------------------------

TEST_F(ControllerTest, TheAutosaveChoosesItsSlotAndKeepsIt) {
    // The order of choice: the active slot if it is in range, even when it is empty; then a slot
    // that is the only one occupied; then the lowest empty one, so {0, 1, 4} gives 2; and slot 0
    // when there is no empty one. A stored 9 is ignored, which leaves slot 6 as the only one
    // occupied.
    struct Case {
        const char* name;
        std::optional<int> stored;
        std::vector<int> occupied;
        int chosen;
    };
    const Case cases[] = {
        {"the active slot", 5, {1}, 5},
        {"the only occupied slot", std::nullopt, {3}, 3},
        {"no slot occupied", std::nullopt, {}, 0},
        {"several occupied", std::nullopt, {0, 1, 4}, 2},
        {"all eight occupied", std::nullopt, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {"stored active slot out of range", 9, {6}, 6},
    };
    for (const auto& cs : cases) {
        saves = std::make_shared<MemoryPreferenceStore>();
        for (int slot : cs.occupied) occupy(slot);
        if (cs.stored) saves->setInt("vorn_vezaz_active_slot", *cs.stored);
        auto& ctrl = start();
        EXPECT_EQ(ctrl.occupiedCount(), static_cast<int>(cs.occupied.size())) << cs.name;
        run("look");
        EXPECT_EQ(ctrl.activeSlot, cs.chosen) << cs.name;
        EXPECT_EQ(storedActive(), cs.chosen) << cs.name;
        for (int slot = 0; slot < 8; ++slot) {
            const auto doc = saved(slot);
            if (slot == cs.chosen) {
                ASSERT_TRUE(doc) << cs.name;
                EXPECT_EQ((*doc)["turns"], 1) << cs.name;
            } else {
                // The slots not chosen must be as they were: empty ones still empty, occupied ones
                // still with their 777.
                EXPECT_EQ(doc.has_value(), std::count(cs.occupied.begin(), cs.occupied.end(), slot) == 1) << cs.name;
                if (doc) {
                    EXPECT_EQ((*doc)["score"], 777) << cs.name << " slot " << slot;
                }
            }
        }
        // The first autosave changed which slots are occupied, so choosing again could give
        // another answer. The choice has to stick, and the same slot reaches turn 2.
        run("look");  // the chosen slot stays
        EXPECT_EQ((*saved(cs.chosen))["turns"], 2) << cs.name;
    }
}

TEST_F(ControllerTest, EachAutosaveIsOneWriteAndTheSlotSummaryFollowsTheDocumentWritten) {
    auto& ctrl = start();
    // Written behind the running controller's back, so refreshSlots() is needed before its list
    // shows them.
    for (int slot : {1, 5}) occupy(slot);
    ctrl.refreshSlots();
    ctrl.startNewGame(3);
    ASSERT_EQ(ctrl.activeSlot, 3);
    // Layers are added when first entered and stay when the hero leaves, so going back south still
    // lists the cave.
    struct Step {
        const char* command;
        const char* room;
        Lines layers;
    };
    const Step steps[] = {
        {"look", "forest_entrance", {"surface"}},
        {"north", "cave_mouth", {"surface", "cave"}},
        {"south", "forest_entrance", {"surface", "cave"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        const int writes = saves->writeCount();
        notified = 0;
        run(step.command);
        // Two writes would let a failure between them leave a new save next to an old active
        // number.
        EXPECT_EQ(saves->writeCount(), writes + 1);  // the slot and the active number together
        EXPECT_EQ(saved(3)->at("currentRoomId"), step.room);
        EXPECT_EQ(storedActive(), 3);
        ASSERT_TRUE(ctrl.slots[3]);
        EXPECT_EQ(ctrl.slots[3]->layersVisited, step.layers);
        EXPECT_EQ(ctrl.slots[3]->score, ctrl.session->score);
        EXPECT_EQ(ctrl.slots[3]->savedAt, utcNow);
        EXPECT_GE(notified, 2);
    }
    // The other slots keep what they showed.
    ASSERT_TRUE(ctrl.slots[1] && ctrl.slots[5]);
    EXPECT_EQ(ctrl.slots[1]->score, 777);
    EXPECT_EQ(ctrl.occupiedCount(), 3);
}

TEST_F(ControllerTest, TheLastAutosaveIsOnDiskWhenAFightStartsAndBeforeTheTitle) {
    vorn::testing::TempFolder folder;
    // This store keeps a real file. Leaving out the sync to the device saves time and does not
    // change what a reader of the file sees.
    auto file = std::make_shared<FilePreferenceStore>(folder.path(), /*syncToDisk=*/false);
    // Reads the file itself, not the store, which could answer from memory. The slot's document is
    // a JSON text kept as a string inside the file's JSON, so it is parsed twice.
    auto onDisk = [&] {
        std::ifstream in(file->filePath(), std::ios::binary);
        const Json doc = Json::parse(in);
        return Json::parse(doc.at("flutter." + SaveRepository::slotKey(0)).get<std::string>());
    };
    auto s = services();
    s.store = file;
    c = std::make_unique<GameController>(s);
    c->init();
    run("north");
    run("south");
    run("south");  // into the den: the wolf attacks
    ASSERT_TRUE(c->encounterPending);
    // The move into the den is not saved, because the fight is on. What must have reached the file
    // by now is the save of the move before it.
    EXPECT_EQ(onDisk().at("currentRoomId"), "forest_entrance");

    c->clearEncounterPendingSilently();
    c->finishCombat(CombatOutcome::fled);
    c->prepareReturnToTitle();
    EXPECT_EQ(onDisk(), c->session->toSaveJson());
}

TEST_F(ControllerTest, AGameStartedInASlotOutsideTheRangeIsStillAutosaved) {
    auto& ctrl = start();
    // Slot 8 is out of range, so the game starts but nothing is written. At the next command the
    // autosave chooses for itself and, with no slot occupied, takes 0.
    ctrl.startNewGame(8);
    EXPECT_TRUE(slotKeys().empty());
    run("look");
    EXPECT_EQ(slotKeys(), std::vector<int>{0});
    EXPECT_EQ(ctrl.activeSlot, 0);
}

TEST_F(ControllerTest, NoAutosaveOrEvaluationWhileAFightIsOn) {
    auto& ctrl = start();
    run("south");
    ASSERT_TRUE(ctrl.session->inCombat);
    EXPECT_TRUE(slotKeys().empty());
    EXPECT_FALSE(unlocked("awaken"));
    // Either sign of a fight, the flag or the encounter, is enough to hold back the save and the
    // achievements, so clearing one of them must change nothing.
    ctrl.session->inCombat = false;  // the encounter alone still holds the save back
    ctrl.handleResult(CommandResult::ok("Tick."), false);
    EXPECT_TRUE(slotKeys().empty());
    EXPECT_FALSE(unlocked("awaken"));

    // The flag is put back so that finishCombat meets a whole fight. Once that is over, the
    // delayed save and evaluation both happen.
    ctrl.session->inCombat = true;
    ctrl.finishCombat(CombatOutcome::fled);
    EXPECT_EQ(slotKeys(), std::vector<int>{0});
    EXPECT_TRUE(unlocked("awaken"));
}

// Issue 12: the amnesia pill cleared the fight flag but left the encounter, so movement
// was allowed again while every autosave was skipped: the player walked on unsaved,
// and a return to the title rewound them to the room where the fight began.
TEST_F(ControllerTest, TheAmnesiaPillEndsTheFightSoEveryLaterCommandAutosaves) {
    auto& ctrl = start();
    ctrl.startNewGame(0);
    ctrl.session->invAdd("amnesia_pill");
    run("east");  // autosaved in the clearing
    run("west");
    run("south");  // the wolf attacks
    ASSERT_TRUE(ctrl.session->encounter);
    ASSERT_TRUE(ctrl.encounterPending);
    ctrl.clearEncounterPendingSilently();
    // Taken from the save made after going west. Going south began the fight and was not saved, so
    // a higher count later proves that the pill's own command was.
    const int turnsSavedBefore = (*saved(0))["turns"].get<int>();

    run("use amnesia_pill");
    EXPECT_EQ(count("You forget the fight."), 1);
    EXPECT_FALSE(ctrl.session->inCombat);
    EXPECT_FALSE(ctrl.session->encounter) << "no encounter is left behind, as after a flight";
    // A checkpoint left behind would let the return to the title move the hero back to where the
    // fight began.
    EXPECT_FALSE(ctrl.session->combatCheckpointRoomId);
    EXPECT_FALSE(ctrl.session->hasItem("amnesia_pill"));
    EXPECT_FALSE(ctrl.encounterPending);
    EXPECT_GT((*saved(0))["turns"].get<int>(), turnsSavedBefore) << "the command itself is saved";
    EXPECT_EQ((*saved(0))["currentRoomId"], "den");

    run("north");
    run("east");
    EXPECT_EQ((*saved(0))["currentRoomId"], "clearing");
    EXPECT_EQ((*saved(0))["turns"], ctrl.session->turns);

    // A return to the title and a reload come back where the player walked to.
    ctrl.prepareReturnToTitle();
    auto& next = start();
    ASSERT_TRUE(next.continueGame(0));
    EXPECT_EQ(next.session->currentRoomId, "clearing");
    EXPECT_FALSE(next.session->fightInProgress());
}

// Issue 12: the controller hands its own UTC clock to every session it makes, so the
// time a save records follows the injected clock.
TEST_F(ControllerTest, EverySessionSavesWithTheControllersUtcClock) {
    utcNow = std::chrono::sys_days{std::chrono::year{2031} / 3 / 4} + 5h + 6min + 7s;
    auto& ctrl = start();
    ctrl.startNewGame(1);
    EXPECT_EQ((*saved(1))["savedAt"], "2031-03-04T05:06:07.000Z");
    // 05:06:07 plus 90 minutes is 06:36:07, so the new stamp can only come from the moved clock.
    utcNow += 90min;
    run("east");
    EXPECT_EQ((*saved(1))["savedAt"], "2031-03-04T06:36:07.000Z");
    ASSERT_TRUE(ctrl.slots[1]);
    EXPECT_EQ(SaveSlotInfo::formatRelativeTime(ctrl.slots[1]->savedAt, [this] { return utcNow; }), "now");

    auto& next = start();
    ASSERT_TRUE(next.continueGame(1));  // a continued game saves again at once
    EXPECT_EQ((*saved(1))["savedAt"], "2031-03-04T06:36:07.000Z");
}

// Saving that fails as a disk does: the player is told why at once, the tile
// keeps what the disk has, the next command tries again and, once the disk
// works, saves the whole journey and says so.
TEST_F(ControllerTest, AFailingSaveIsToldKeptInMemoryAndRetriedAtTheNextCommand) {
    const struct {
        WriteFailure reason;
        const char* words;  // from the German reason
    } cases[] = {
        {WriteFailure::diskFull, "Der Datenträger ist voll."},
        {WriteFailure::folderNotWritable, "In den Speicherordner kann nicht geschrieben werden."},
        {WriteFailure::permissionDenied, "Dir fehlt die Berechtigung"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.words);
        saves = std::make_shared<MemoryPreferenceStore>();
        auto& ctrl = start();
        // The notices follow the controller's language, so the German words looked for below come
        // from this setting and not from the default "en_US".
        ctrl.setLocaleTag("de");
        ctrl.startNewGame(2);
        run("east");  // saved: the tile shows this
        ASSERT_TRUE(ctrl.slots[2]);
        // The last good state, kept as the tile shows it and as the store has it. Both must stay
        // unchanged while writing fails.
        const int savedScore = ctrl.slots[2]->score;
        const Json lastGood = *saved(2);

        saves->setFailWrites(tc.reason);
        const std::size_t logAt = ctrl.log.size();
        run("take all");
        // The session has to be ahead of the store here. With equal scores the later checks on the
        // tile could not tell which of the two it shows.
        ASSERT_GT(ctrl.session->score, savedScore);
        EXPECT_EQ(ctrl.saveFailure, tc.reason);
        const Lines told = logSince(logAt);
        const auto notice = std::find_if(told.begin(), told.end(), [&](const std::string& line) {
            return line.find("Der Fortschritt konnte nicht gespeichert werden.") == 0;
        });
        ASSERT_NE(notice, told.end());
        EXPECT_NE(notice->find(tc.words), std::string::npos) << *notice;
        // Told once, not at every failing command.
        run("look");
        EXPECT_EQ(std::count_if(ctrl.log.begin(), ctrl.log.end(),
                                [](const LogEntry& e) { return e.text.find("Der Fortschritt konnte") == 0; }),
                  1);
        EXPECT_EQ(ctrl.slots[2]->score, savedScore);
        EXPECT_EQ(*saved(2), lastGood);
        // Writing still fails, so a retry by hand answers false.
        EXPECT_FALSE(ctrl.retrySave());

        saves->setFailWrites(WriteFailure::none);
        // One successful command stores the whole session, including what was done while saving
        // failed, and the good news is the last line of the log.
        run("look");
        EXPECT_FALSE(ctrl.saveFailure);
        EXPECT_EQ(ctrl.slots[2]->score, ctrl.session->score);
        EXPECT_EQ(*saved(2), ctrl.session->toSaveJson());
        EXPECT_EQ(ctrl.log.back().text, "Der Fortschritt ist wieder gespeichert.");
    }
}

TEST_F(ControllerTest, ASaveFailingBeforeAFightDoesNotHoldTheFightBack) {
    auto& ctrl = start();
    ctrl.startNewGame(0);
    saves->setFailWrites(WriteFailure::diskFull);
    run("look");
    ASSERT_EQ(ctrl.saveFailure, WriteFailure::diskFull);
    // The save has already failed when the lair's fight begins. The fight must start all the same,
    // with the failure still noted and the controller not left busy.
    run("west");
    EXPECT_TRUE(ctrl.encounterPending);
    EXPECT_TRUE(ctrl.session->encounter);
    EXPECT_EQ(ctrl.saveFailure, WriteFailure::diskFull);
    EXPECT_FALSE(ctrl.busy);
}

// A folder that cannot be written from the start: what was read plays on,
// and the journey says at once that it is not kept.
TEST_F(ControllerTest, AReadOnlyFolderStillContinuesWhatCouldBeRead) {
    auto& ctrl = start();
    ctrl.startNewGame(4);
    run("east");
    const Json onDisk = *saved(4);
    // This destroys the controller that ctrl refers to, so the rest of the test goes through c.
    start();
    saves->setFailWrites(WriteFailure::folderNotWritable);
    EXPECT_TRUE(c->continueGame(4));
    EXPECT_FALSE(c->error);
    EXPECT_EQ(c->session->currentRoomId, onDisk.at("currentRoomId"));
    EXPECT_EQ(c->saveFailure, WriteFailure::folderNotWritable);
    EXPECT_EQ(*saved(4), onDisk);
}

// Writes on the writer thread: what they came to reaches the controller
// through its post, on its own thread, without waiting for the disk.
TEST_F(ControllerTest, ABackgroundSaveTellsTheControllerThroughItsPost) {
    vorn::testing::TempFolder folder;
    const auto real = folder.path() / "real";
    const auto link = folder.path() / "profile";
    std::filesystem::create_directory(real);
    std::ofstream(folder.path() / "blocker") << "x";
    std::filesystem::create_directory_symlink(real, link);
    // Turns the store's folder into a working one or a broken one by moving the link. When it
    // points to an ordinary file nothing can be created below it, not even by a user whom
    // permissions would not stop. Removing the link leaves its target alone.
    auto point = [&](const std::filesystem::path& to) {
        std::filesystem::remove(link);
        std::filesystem::create_symlink(to, link);
    };
    auto file = std::make_shared<FilePreferenceStore>(link, /*syncToDisk=*/false);
    // The writer thread adds tasks while the test thread takes them, so both lock this mutex.
    std::mutex m;
    std::vector<std::function<void()>> posted;
    // What the writer has posted once it has settled; its news is posted just
    // after a flush returns, so it is waited for.
    auto takePosted = [&] {
        file->flush();
        std::vector<std::function<void()>> tasks;
        // Real time, unlike the fixture's clocks, because a real thread is being waited for. If
        // nothing arrives within five seconds the list comes back empty and the checks that follow
        // fail.
        const auto until = std::chrono::steady_clock::now() + 5s;
        do {
            {
                // The lock ends with this block, before the sleep, so that the writer can post in
                // the meantime.
                std::lock_guard lock(m);
                tasks.swap(posted);
            }
            if (!tasks.empty()) break;
            std::this_thread::sleep_for(1ms);
        } while (std::chrono::steady_clock::now() < until);
        return tasks;
    };
    // Runs the tasks on the test's own thread and without the lock, so a task may post another
    // without blocking itself.
    auto runPosted = [&] {
        for (auto& t : takePosted()) t();
    };
    auto s = services();
    s.store = file;
    s.post = [&](std::function<void()> task) {
        std::lock_guard lock(m);
        posted.push_back(std::move(task));
    };
    c = std::make_unique<GameController>(s);
    c->addListener([this] { ++notified; });
    c->init();
    c->startNewGame(1);
    run("east");
    runPosted();
    ASSERT_TRUE(c->slots[1]);
    const int savedScore = c->slots[1]->score;

    point(folder.path() / "blocker");
    const std::size_t logAt = c->log.size();
    run("take all");
    // Until the writer has answered, the tile keeps what is on disk.
    EXPECT_EQ(c->slots[1]->score, savedScore);
    runPosted();
    EXPECT_TRUE(c->saveFailure);
    // The failure's kind is taken from the controller and not fixed here; the notice must consist
    // of the title, the reason for that kind and the hint that saving will be tried again.
    EXPECT_EQ(logSince(logAt).back(), AppLocalizations::forLanguageTag("en_US").saveFailedTitle() + " " +
                                          saveFailureReason(AppLocalizations::forLanguageTag("en_US"),
                                                            *c->saveFailure) +
                                          " " + AppLocalizations::forLanguageTag("en_US").saveFailedRetryHint());
    EXPECT_EQ(c->slots[1]->score, savedScore);

    // A fresh controller over the same store (the title after leaving) lists
    // what the disk has, not the journey that failed to reach it.
    {
        // Shares the store with c, which is still alive. Its tile must show the saved score, and
        // another controller's failure must not count as its own.
        auto again = std::make_unique<GameController>(s);
        again->init();
        ASSERT_TRUE(again->slots[1]);
        EXPECT_EQ(again->slots[1]->score, savedScore);
        EXPECT_FALSE(again->saveFailure);
    }

    point(real);
    run("look");
    runPosted();
    EXPECT_FALSE(c->saveFailure);
    EXPECT_EQ(c->slots[1]->score, c->session->score);
    run("look");
    // The tasks are taken but not run, so they outlive the controller that is destroyed on the
    // next line.
    auto late = takePosted();
    c.reset();
    for (auto& t : late) t();  // a task posted before the controller went does nothing
}

TEST_F(ControllerTest, AFailedAutosaveIsSwallowedAndTheEvaluationStillRuns) {
    auto& ctrl = start();
    saves->setFailWrites(true);
    EXPECT_NO_THROW(run("north"));
    EXPECT_TRUE(slotKeys().empty());
    // Achievements and the leaderboard do not depend on the save: the first visit to the cave
    // unlocks its achievement and reports the score of 10, although no slot was written.
    EXPECT_TRUE(unlocked("enter_cave"));
    EXPECT_EQ(playGames->outbox()->leaderboard().best, 10);
    EXPECT_FALSE(ctrl.busy);
    // Back to the entrance, from where enterLair() walks west.
    run("south");
    EXPECT_NO_THROW(enterLair());
    EXPECT_NO_THROW(ctrl.finishCombat(CombatOutcome::fled));
    EXPECT_NO_THROW(ctrl.prepareReturnToTitle());
    // The evaluation waits while a fight is on, so this unlock comes after the flight and not on
    // entering the lair.
    EXPECT_TRUE(unlocked("enter_site"));
}

// --- fights and endings ------------------------------------------------------------------------

TEST_F(ControllerTest, AWonFightDecidesTheEndingByTheBossesDefeated) {
    // Both bosses give the site's ending and the dragon alone gives the dragon's. With the
    // encounter gone there is no list of the defeated, and the monster the session still names
    // decides.
    struct Case {
        const char* name;
        std::vector<std::string> defeated;
        bool encounterGone;
        EndingKind ending;
        const char* achievement;
        const char* notAchievement;
    };
    const Case cases[] = {
        {"both bosses", {"dragon_whelp", "scp_001"}, false, EndingKind::siteClear, "ending_site", "ending_dragon"},
        {"the dragon", {"dragon_whelp"}, false, EndingKind::dragonClear, "ending_dragon", "ending_site"},
        {"encounter gone", {}, true, EndingKind::dragonClear, "ending_dragon", "ending_site"},
    };
    for (const auto& cs : cases) {
        // The checks that an achievement stays locked need a store that no earlier case has
        // written to.
        newAchievementStore();
        auto& ctrl = start();
        enterLair();
        defeat(cs.defeated);
        if (cs.encounterGone) ctrl.session->encounter.reset();  // combatMonsterId still names the dragon
        heard();
        ctrl.finishCombat(CombatOutcome::victory);
        EXPECT_EQ(ctrl.pendingEnding, cs.ending) << cs.name;
        EXPECT_TRUE(unlocked(cs.achievement)) << cs.name;
        EXPECT_FALSE(unlocked(cs.notAchievement)) << cs.name;
        EXPECT_TRUE(unlocked("first_victory")) << cs.name;
        EXPECT_EQ(heard().effects, Lines{"combatVictory"}) << cs.name;
        EXPECT_FALSE(ctrl.session->fightInProgress()) << cs.name;
        EXPECT_FALSE(ctrl.encounterPending) << cs.name;
        EXPECT_EQ(ctrl.uiPulse->goldDelta, 7) << cs.name;  // the dragon's gold
        ASSERT_TRUE(saved(0)) << cs.name;
        EXPECT_EQ((*saved(0))["currentRoomId"], "lair") << cs.name;  // saved after the fight, not at its checkpoint
        EXPECT_EQ(count("\nThe site is quiet."), cs.ending == EndingKind::siteClear ? 1 : 0) << cs.name;

        // The reward is handed over once. Taking it also clears the session's copy, so the second
        // call gets null and the same reward cannot be shown twice.
        auto reward = ctrl.takeLastCombatReward();
        ASSERT_NE(reward, nullptr) << cs.name;
        EXPECT_EQ(reward->gold, 7) << cs.name;
        EXPECT_EQ(ctrl.takeLastCombatReward(), nullptr) << cs.name;
        EXPECT_EQ(ctrl.session->lastCombatReward, nullptr) << cs.name;

        run("look");  // announced once
        EXPECT_EQ(count("\nThe site is quiet."), cs.ending == EndingKind::siteClear ? 1 : 0) << cs.name;
    }
}

TEST_F(ControllerTest, AFledFightKeepsAnEarlierEndingAndALostOneIsGameOver) {
    auto& ctrl = start();
    enterLair();
    // Set by hand to show what a flight leaves and what it clears: the ending stays pending, while
    // the old reward goes.
    ctrl.pendingEnding = EndingKind::dragonClear;
    ctrl.lastCombatReward = std::make_shared<CombatReward>();
    heard();
    ctrl.finishCombat(CombatOutcome::fled);
    EXPECT_EQ(ctrl.pendingEnding, EndingKind::dragonClear);
    EXPECT_EQ(ctrl.lastCombatReward, nullptr);
    EXPECT_EQ(heard().effects, Lines{"combatFlee"});
    EXPECT_FALSE(ctrl.session->fightInProgress());
    EXPECT_FALSE(unlocked("first_victory"));

    auto& lost = start();
    enterLair();
    // More than the penalty this time, so the subtraction itself shows: 150 - 100 = 50.
    lost.session->score = 150;
    lost.session->playerHp = 0;
    heard();
    lost.finishCombat(CombatOutcome::defeat);
    EXPECT_EQ(lost.pendingEnding, EndingKind::gameOver);
    EXPECT_EQ(heard().effects, Lines{"combatDefeat"});
    EXPECT_EQ(lost.session->currentRoomId, "forest_entrance");
    EXPECT_EQ(lost.session->playerHp, lost.session->playerMaxHp);
    EXPECT_EQ(lost.session->score, 50);
    EXPECT_FALSE(lost.session->fightInProgress());
    EXPECT_EQ(lost.lastCombatReward, nullptr);
    EXPECT_EQ(count("\nYou fell."), 1);
    EXPECT_EQ(lost.log.back().text, lost.session->roomDescription("forest_entrance"));
}

TEST_F(ControllerTest, CompletingTheMainJourneyNeedsTheGemAndTheDeadDragon) {
    // The hero is put at the top in every case, but the win needs both the gem and the dead
    // dragon. If it was announced before, the ending is still set and no line is added.
    struct Case {
        const char* name;
        bool gem, dragonDead, announced;
        EndingKind ending;
        Lines added;
    };
    const Case cases[] = {
        {"no gem", false, true, false, EndingKind::none, {"The top waits for the gem."}},
        {"dragon alive", true, false, false, EndingKind::none, {"The top waits for the gem."}},
        {"gem and dead dragon", true, true, false, EndingKind::mainClear, {"\nThe gem blazes.", "Keep exploring."}},
        {"already announced", true, true, true, EndingKind::mainClear, {}},
    };
    for (const auto& cs : cases) {
        newAchievementStore();
        // An empty store for each case, so that the autosave picks slot 0 and finds no earlier
        // game there.
        saves = std::make_shared<MemoryPreferenceStore>();
        auto& ctrl = start();
        GameSession& s = *ctrl.session;
        if (cs.gem) s.invAdd("magic_gem");
        s.monster("dragon_whelp")->alive = !cs.dragonDead;
        if (cs.announced) s.flags.set("main_win_announced", true);
        const std::size_t logSize = ctrl.log.size();
        const int score = s.score, turns = s.turns;
        const auto visits = s.visitOrder;
        ctrl.completeMainJourney();
        EXPECT_EQ(s.currentRoomId, "vezaz_top") << cs.name;
        // The room counts as visited, yet the order of visits checked below does not change.
        EXPECT_TRUE(s.room("vezaz_top").visited) << cs.name;
        EXPECT_EQ(ctrl.mapLayer, MapLayer::tower) << cs.name;
        EXPECT_EQ(heard().music, Lines{"vezaz.wav"}) << cs.name;
        EXPECT_EQ(logSince(logSize), cs.added) << cs.name;
        EXPECT_EQ(ctrl.pendingEnding, cs.ending) << cs.name;
        EXPECT_EQ(s.won, cs.ending == EndingKind::mainClear) << cs.name;
        EXPECT_EQ(unlocked("ending_main"), cs.ending == EndingKind::mainClear) << cs.name;
        // Only the room changes: no turn, no score, no visit.
        EXPECT_EQ(s.score, score) << cs.name;
        EXPECT_EQ(s.turns, turns) << cs.name;
        EXPECT_EQ(s.visitOrder, visits) << cs.name;
        EXPECT_FALSE(s.inCombat) << cs.name;
        // Exactly one notification, so listeners do not get to see the hero at the top before the
        // ending has been decided.
        EXPECT_EQ(notified, 1) << cs.name;
        // On disk before the page that follows: a game closed there wakes at the top, won.
        ASSERT_EQ(slotKeys(), std::vector<int>{0}) << cs.name;
        const Json doc = *saved(0);
        EXPECT_EQ(doc["currentRoomId"], "vezaz_top") << cs.name;
        EXPECT_EQ(doc["won"], s.won) << cs.name;
        EXPECT_EQ(doc["flags"].value("main_win_announced", false), s.hasFlag("main_win_announced")) << cs.name;
        EXPECT_EQ(doc, s.toSaveJson()) << cs.name;
    }
}

// The win that cannot be written is told as any other save is, and the next
// command writes it.
TEST_F(ControllerTest, AWinThatCannotBeSavedIsToldAndWrittenByTheNextCommand) {
    auto& ctrl = start();
    ctrl.startNewGame(1);
    ctrl.session->invAdd("magic_gem");
    ctrl.session->monster("dragon_whelp")->alive = false;
    saves->setFailWrites(WriteFailure::diskFull);
    const std::size_t logAt = ctrl.log.size();
    ctrl.completeMainJourney();
    EXPECT_TRUE(ctrl.session->won);
    EXPECT_EQ(ctrl.pendingEnding, EndingKind::mainClear);
    EXPECT_EQ(ctrl.saveFailure, WriteFailure::diskFull);
    const auto& t = AppLocalizations::forLanguageTag(ctrl.localeTag);
    EXPECT_EQ(logSince(logAt).back(),
              t.saveFailedTitle() + " " + t.saveFailedDiskFull() + " " + t.saveFailedRetryHint());
    // The slot still holds the new game as first saved. The win exists in memory until a write
    // succeeds.
    EXPECT_NE((*saved(1))["currentRoomId"], "vezaz_top");

    saves->setFailWrites(WriteFailure::none);
    run("look");
    EXPECT_FALSE(ctrl.saveFailure);
    EXPECT_EQ((*saved(1))["won"], true);
    EXPECT_EQ((*saved(1))["currentRoomId"], "vezaz_top");
}

TEST_F(ControllerTest, ReturningToTheTitleMidFightRestoresTheCheckpointAndSaves) {
    auto& ctrl = start();
    run("south");
    ASSERT_TRUE(ctrl.session->inCombat);
    // The injury and the game-over flag must not survive: the return goes back to the checkpoint
    // taken before the fight, with 60 hit points at the entrance, and that state is what gets
    // saved.
    ctrl.session->playerHp = 9;
    ctrl.session->gameOver = true;
    ctrl.pendingEnding = EndingKind::dragonClear;
    ctrl.lastCombatReward = std::make_shared<CombatReward>();
    notified = 0;
    ctrl.prepareReturnToTitle();
    const GameSession& s = *ctrl.session;
    EXPECT_EQ(s.currentRoomId, "forest_entrance");
    EXPECT_EQ(s.playerHp, 60);
    EXPECT_FALSE(s.fightInProgress());
    EXPECT_FALSE(s.gameOver);
    EXPECT_EQ(ctrl.pendingEnding, EndingKind::none);
    EXPECT_FALSE(ctrl.encounterPending);
    EXPECT_EQ(ctrl.lastCombatReward, nullptr);
    EXPECT_GE(notified, 1);
    const Json doc = *saved(0);
    EXPECT_EQ(doc["currentRoomId"], "forest_entrance");
    EXPECT_EQ(doc["playerHp"], 60);
}

TEST_F(ControllerTest, TheMapLayerCanOnlyShowALayerWithAVisitedRoom) {
    auto& ctrl = start();
    EXPECT_TRUE(ctrl.canViewMapLayer(MapLayer::surface));
    EXPECT_FALSE(ctrl.canViewMapLayer(MapLayer::cave));
    ctrl.setMapLayer(MapLayer::cave);
    EXPECT_EQ(ctrl.mapLayer, MapLayer::surface);
    run("north");
    // One visit is enough to make the cave viewable. Coming back puts the layer on the surface
    // again, so the change below is the button's doing.
    run("south");
    heard();
    notified = 0;
    ctrl.setMapLayer(MapLayer::cave);
    EXPECT_EQ(ctrl.mapLayer, MapLayer::cave);
    // Looking at another layer changes the map and not the music, which follows the hero.
    EXPECT_TRUE(heard().music.empty());
    // Choosing the layer already shown and choosing one without a visited room both do nothing, so
    // a single notification is left.
    ctrl.setMapLayer(MapLayer::cave);
    ctrl.setMapLayer(MapLayer::site);
    EXPECT_EQ(ctrl.mapLayer, MapLayer::cave);
    EXPECT_EQ(notified, 1);
}

TEST_F(ControllerTest, AListenerMayEndTheControllerWhileItIsToldOfAChange) {
    // The return to the title replaces the screen that owns the controller; it may do so
    // from inside the notification that announced it.
    for (const char* word : {"quit", "qu"}) {
        // "quit" is handled by the controller itself and "qu" by the session, so the two words
        // reach the notification by different paths. After each one the controller may be gone and
        // must not touch its members again.
        start();
        run("east");
        c->addListener([this] {
            // The null check covers a notification that arrives once c has been emptied. Reset
            // takes place inside the controller's own call, which has to return without it.
            if (c && c->consumePendingReturnToTitle()) c.reset();
        });
        run(word);
        EXPECT_EQ(c, nullptr) << word;
        EXPECT_EQ((*saved(0))["currentRoomId"], "clearing") << word;
    }

    start();
    c->addListener([this] {
        // Here the controller ends at the first notification of a command, while it is still busy
        // with it.
        if (c && c->busy) c.reset();
    });
    run("east");
    EXPECT_EQ(c, nullptr);

    // Both outcomes leave an ending pending, the game over or the dragon's, and that is what the
    // listener waits for.
    for (CombatOutcome outcome : {CombatOutcome::defeat, CombatOutcome::victory}) {
        start();
        enterLair();
        defeat({"dragon_whelp"});
        c->addListener([this] {
            if (c && c->pendingEnding != EndingKind::none) c.reset();
        });
        c->finishCombat(outcome);
        EXPECT_EQ(c, nullptr);
    }

    start();
    run("south");
    c->addListener([this] {
        // Fires at the first notification after the checkpoint was restored, in the middle of the
        // return to the title.
        if (c && !c->session->fightInProgress()) c.reset();
    });
    c->prepareReturnToTitle();
    EXPECT_EQ(c, nullptr);
}

TEST_F(ControllerTest, FightPassThroughsNotifyWhereTheFightChanged) {
    auto& ctrl = start();
    run("south");
    notified = 0;
    // Copied as strings, so the ids stay usable whatever the commands below do to the fight.
    const std::string hero = ctrl.session->encounter->hero()->instanceId;
    const std::string wolf = ctrl.session->encounter->enemies.at(0).instanceId;
    // An actor who is not in the fight is refused, and a refusal does not notify. The order of
    // turns also stays empty until a command has been accepted, and clearing the commands empties
    // it again.
    EXPECT_FALSE(ctrl.submitCombatCommand("nobody#9", CombatCommand::attack(wolf)));
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(ctrl.previewCombatTurnOrder().empty());
    EXPECT_TRUE(ctrl.submitCombatCommand(hero, CombatCommand::attack(wolf)));
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(ctrl.previewCombatTurnOrder().empty());
    ctrl.clearPendingAllyCommands();
    EXPECT_EQ(notified, 2);
    EXPECT_TRUE(ctrl.previewCombatTurnOrder().empty());
    EXPECT_FALSE(ctrl.prepareNextMeleeRound());  // no melee running, still a notification
    EXPECT_EQ(notified, 3);
    EXPECT_FALSE(ctrl.combatUsableItems().empty());
    // Nothing was picked up in this test, so the bread was carried from the start. Using it
    // removes it and notifies.
    ctrl.consumeCombatItem("bread");
    EXPECT_FALSE(ctrl.session->hasItem("bread"));
    EXPECT_EQ(notified, 4);
}

TEST_F(ControllerTest, WithoutASessionEveryOperationAnswersNeutrally) {
    GameController ctrl(services());
    // init() is not called, so there is no session. Loading is switched off by hand to make the
    // missing session the reason for each neutral answer.
    ctrl.isLoading = false;
    int n = 0;
    ctrl.addListener([&] { ++n; });

    EXPECT_FALSE(ctrl.submitCombatCommand("player#0", CombatCommand::attack("wolf#0")));
    EXPECT_FALSE(ctrl.beginMelee());
    EXPECT_FALSE(ctrl.prepareNextMeleeRound());
    EXPECT_FALSE(ctrl.resolveCombatRound());
    EXPECT_TRUE(ctrl.previewCombatTurnOrder().empty());
    EXPECT_TRUE(ctrl.combatUsableItems().empty());
    EXPECT_TRUE(ctrl.spriteCatalog().sheets.empty());
    EXPECT_TRUE(ctrl.statusEffectRegistry().all().empty());
    EXPECT_EQ(ctrl.takeLastCombatReward(), nullptr);
    EXPECT_TRUE(ctrl.canViewMapLayer(MapLayer::surface));
    EXPECT_FALSE(ctrl.canViewMapLayer(MapLayer::cave));
    ctrl.clearPendingAllyCommands();
    ctrl.finishCombat(CombatOutcome::victory);
    ctrl.reviveFromDeath();
    ctrl.completeMainJourney();
    ctrl.prepareReturnToTitle();
    ctrl.persist();
    ctrl.syncMapLayerToPlayer();
    ctrl.setMapLayer(MapLayer::cave);
    ctrl.handleResult(CommandResult::ok("text", {GameEvent::battleRequested("wolf", "den")}), false);
    ctrl.executeCommand("look");
    ctrl.toggleMap();
    // Not one of the calls above may notify, log or save, since there is nothing they could have
    // changed.
    EXPECT_EQ(n, 0);

    // These three notify even without a session, which brings the count to 3.
    ctrl.stopMelee();
    ctrl.requestCancelMelee();
    ctrl.consumeCombatItem("bread");
    EXPECT_EQ(n, 3);

    EXPECT_TRUE(ctrl.log.empty());
    EXPECT_FALSE(ctrl.encounterPending);
    EXPECT_EQ(ctrl.pendingEnding, EndingKind::none);
    EXPECT_EQ(ctrl.mapLayer, MapLayer::surface);
    EXPECT_TRUE(ctrl.mapVisible);
    EXPECT_TRUE(saves->keys().empty());
    EXPECT_TRUE(heard().effects.empty());
}
