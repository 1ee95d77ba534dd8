/*
 * Drives a game session for the screens: it makes or loads the session, passes commands and fight
 * steps to it, and turns the results into log lines, sounds and pending endings. A typed command
 * goes through commandGate(), the session's processCommand() and handleResult(), which saves
 * through persist(); finishCombat() joins that path at handleResult(). An autosave's outcome
 * arrives later, when settleSaveState() reads the store's write status and updates the failure
 * mark and the slot summaries. A listener may destroy the controller while it is being notified,
 * so code that must go on afterwards checks aliveToken() or the result of notify().
 */
#include "state/game_controller.h"

#include <algorithm>

#include "domain/combat/combat_engine.h"
#include "domain/combat/combat_reward.h"
#include "domain/map_service.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_tag.h"
#include "services/audio/game_audio_service.h"
#include "services/audio/game_sfx.h"
#include "services/play_games/play_games_service.h"
#include "services/play_games/play_games_session_snapshot.h"
#include "support/diagnostics.h"
#include "support/unicode.h"

namespace vorn {

// The reasons none and other share the general sentence, as does a value outside the enumeration,
// so the caller gets a sentence whatever the reason.
std::string saveFailureReason(const AppLocalizations& t, WriteFailure reason) {
    switch (reason) {
        case WriteFailure::diskFull: return t.saveFailedDiskFull();
        case WriteFailure::folderNotWritable: return t.saveFailedFolderNotWritable();
        case WriteFailure::permissionDenied: return t.saveFailedPermissionDenied();
        case WriteFailure::fileProtected: return t.saveFailedFileProtected();
        case WriteFailure::none:
        case WriteFailure::other: break;
    }
    return t.saveFailedOther();
}

// Members are initialised in the order the class declares them, not the order written here.
// saveRepository reads services.store and services.utc while _services moves the whole struct
// away, so saveRepository must stay declared before _services. The body then fills in the assets
// and clocks that were left empty.
GameController::GameController(Services services)
    : saveRepository(services.store ? services.store : PreferenceStore::shared(),
                     services.utc ? services.utc : systemUtcClock()),
      slots(SaveRepository::kSlotCount),
      _services(std::move(services)) {
    if (!_services.assets) {
        _services.assets = std::make_shared<DirectoryAssetBundle>(DirectoryAssetBundle::defaultRoot());
    }
    if (!_services.monotonic) _services.monotonic = [] { return std::chrono::steady_clock::now(); };
    // One UTC clock for the whole controller: the slot summaries and every session's
    // "savedAt" read the same (injected) time.
    if (!_services.utc) _services.utc = systemUtcClock();
    // Without a post function there is no observer, and the outcome of a background write is
    // noticed at the next settleSaveState(), such as the one at the start of a command or after a
    // flush.
    if (_services.post) {
        // The observer runs on the writer's thread: it only hands the news over.
        _writeObserver = saveRepository.store().addWriteObserver(
            [post = _services.post, alive = aliveToken(), self = this] {
                // The token is tested when the posted closure runs, not when it is queued: the
                // controller may be destroyed in between, and self may be used only after the
                // test.
                post([alive, self] {
                    if (*alive) self->settleSaveState(true);
                });
            });
    }
    // A slot counts as loadable only when the game's own reader accepts it.
    saveRepository.setValidator([this](const Json& doc) {
        // The verdict is the exception: applySaveJson() throws on a document it cannot take. When
        // no probe session can be made, the check passes without an objection.
        if (GameSession* probe = saveProbe()) probe->applySaveJson(doc);
    });
}

GameController::GameController() : GameController(Services{}) {}

GameController::~GameController() {
    // Closures already posted may still run after this; the alive test inside them keeps them off
    // the destroyed object.
    if (_writeObserver) saveRepository.store().removeWriteObserver(_writeObserver);
}

GameAudioService& GameController::audio() const {
    return _services.audio ? *_services.audio : GameAudioService::instance();
}

PlayGamesService& GameController::playGames() const {
    return _services.playGames ? *_services.playGames : PlayGamesService::instance();
}

// executeCommand() and finishCombat() treat false as the sign that a listener destroyed the
// controller, and return without touching a member.
bool GameController::notify() { return notifyListeners(); }

void GameController::append(const std::string& text, bool isCommand) {
    // Trimming decides only whether the text is blank. The text itself is stored as given, so the
    // leading line break put before the ending announcements survives.
    if (unicode::trim(text).empty()) return;
    log.push_back({text, isCommand});
}

void GameController::setLocaleTag(const std::string& tag) {
    // An unsupported tag leaves the old one in place. The running session is not rebuilt: the new
    // tag counts for the next createSession() and for the save messages, which look it up each
    // time.
    if (LocaleTag::isSupported(tag)) localeTag = tag;
}

// Makes a session over the current locale and the asset bundle, on the controller's clock. A
// LoadError is recorded in installProblem and thrown on, so callers must be ready for it:
// loadFrame(), continueGame() and saveProbe() each catch it.
std::unique_ptr<GameSession> GameController::createSession(bool starterItems) {
    try {
        auto s = GameSession::create(WorldRepository(localeTag, *_services.assets), *_services.assets, starterItems);
        s->clock = _services.utc;
        return s;
    } catch (const LoadError& e) {
        // Every world file is part of the install: the record at fault says which one.
        const std::string file = e.file().empty() ? std::string("assets/data") : e.file();
        // Warned once while a problem stands. refuseBrokenInstall() clears the record, so the next
        // attempt may warn again.
        if (!installProblem) {
            const bool missing = dynamic_cast<const AssetNotFound*>(&e) != nullptr;
            diagnostics::warn(diagnostics::Area::assets,
                              file + " (in " + bundleRootText() + "): " + (missing ? "missing" : e.what()));
        }
        installProblem = InstallProblem{file, e.what()};
        throw;
    }
}

std::string GameController::bundleRootText() const {
    if (const auto* dir = dynamic_cast<const DirectoryAssetBundle*>(_services.assets.get())) return dir->root().string();
    return "the built-in bundle";
}

// Throws when the English messages cannot be used. Callers run it before they replace the session,
// so a refused start leaves the current one as it was.
void GameController::refuseBrokenInstall() {
    // Looked at again on every attempt: a file put back counts at once. Without
    // the English sentences a journey would show bare keys, so none starts; a
    // broken world file is found again by the session being made.
    installProblem.reset();
    checkInstall();
    if (installProblem) throw LoadError(installProblem->reason, installProblem->file);
}

void GameController::checkInstall() {
    // A problem already recorded is kept rather than replaced by what this check would find.
    if (installProblem) return;
    if (auto why = GameMessages::englishProblem(*_services.assets)) {
        const std::string file = GameMessages::assetPath("en_US");
        diagnostics::warn(diagnostics::Area::assets,
                          file + " (in " + bundleRootText() + "): " + *why + "; the game cannot start without it");
        installProblem = InstallProblem{file, *why};
    }
}

// A spare session for trying save documents on, so the one being played is not touched. It is made
// on first need and kept. A LoadError while making it sets installProblem, which stops further
// tries until that record is cleared.
GameSession* GameController::saveProbe() {
    if (!_saveProbe && !installProblem) {
        try {
            _saveProbe = createSession(false);
        } catch (...) {
            return nullptr;
        }
    }
    return _saveProbe.get();
}

// The range test comes first because it guards the indexing. An index out of range and an empty
// slot both count as not damaged.
bool GameController::slotDamaged(int slot) const {
    return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<std::size_t>(slot)] &&
           slots[static_cast<std::size_t>(slot)]->damaged();
}

std::optional<StartNotice> GameController::takeStartNotice() {
    try {
        return saveRepository.takeStartNotice();
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<AchievementOutbox::Damage> GameController::takeRecordDamage() {
    try {
        if (!saveRepository.store().firstTimeFor("records")) return {};
        return AchievementOutbox::mendStored(saveRepository.store());
    } catch (...) {
        return {};
    }
}

// Runs the steps with isLoading set, which closes the command gate, and turns an exception into
// the error text. Nothing is rolled back: steps that fail halfway leave what they had already
// changed.
template <class F>
void GameController::loadFrame(F&& steps) {
    isLoading = true;
    error.reset();  // a failed attempt must not refuse every later one
    notify();
    try {
        steps();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown error";
    }
    isLoading = false;
    notify();
}

void GameController::init() {
    loadFrame([this] {
        refuseBrokenInstall();
        // The slots are read before the session is made, so a world file that fails to load still
        // leaves them listed. A failed check of the English messages stops before this.
        refreshSlots();
        session = createSession(true);
        log.clear();
        append(session->roomDescription(session->currentRoomId));
    });
}

void GameController::refreshSlots() {
    try {
        // Migration comes before the listing, so the list is taken from the store as migration
        // leaves it.
        saveRepository.migrateIfNeeded();
        slots = saveRepository.listSlots();
        hasAnySave = occupiedCount() > 0;
        // A slot chosen in this run wins over the stored one; startNewGame() relies on that,
        // having set activeSlot before it refreshes.
        if (!activeSlot) activeSlot = saveRepository.getActiveSlot();
    } catch (...) {
        hasAnySave = false;
    }
    notify();
}

std::optional<int> GameController::firstEmptyIndex() const {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) return static_cast<int>(i);
    }
    return std::nullopt;
}

int GameController::occupiedCount() const {
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](const auto& s) { return s.has_value(); }));
}

// Gives an index only when exactly one slot is used. For example, empty, used, empty gives 1,
// while used, used, empty gives nothing because the second hit ends the search.
std::optional<int> GameController::soleOccupiedIndex() const {
    std::optional<int> found;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) continue;
        if (found) return std::nullopt;
        found = static_cast<int>(i);
    }
    return found;
}

void GameController::deleteSlot(int index) {
    if (index < 0 || index >= SaveRepository::kSlotCount) return;
    try {
        saveRepository.clearSlot(index);
    } catch (...) {
    }
    // Cleared before the refresh, which then asks the repository for the active slot again. The
    // running session is left alone, and its next save picks a slot as persist() describes.
    if (activeSlot == index) activeSlot.reset();
    refreshSlots();
}

void GameController::startNewGame(int slot) {
    loadFrame([this, slot] {
        refuseBrokenInstall();
        activeSlot = slot;
        session = createSession(true);
        log.clear();
        saveFailure.reset();  // a new log tells of a failing save anew
        // These fields belong to the journey before. Left standing, an old ending would still be
        // owed to the player, and encounterPending would keep the command gate closed.
        pendingEnding = EndingKind::none;
        encounterPending = false;
        lastCombatReward.reset();
        mapLayer = MapLayer::surface;
        append(session->roomDescription(session->currentRoomId));
        // Set before the write is tried, so that settleSaveState() follows the store's status even
        // when this first save fails.
        _savedAny = true;
        try {
            // The outcome is taken from the call itself: a return counts as saved, an exception as
            // a failure. persist() differs, as its write may finish later.
            saveRepository.saveSlot(slot, *session);
            noteSaved();
        } catch (const PreferenceWriteError& e) {
            // The journey starts in memory all the same; the player is told.
            noteSaveFailure(e.reason());
        }
        refreshSlots();
    });
}

// Returns true only when the saved document became the running session. An empty slot and a
// damaged one give false without an error text, the damaged one being marked in the slot list;
// other failures leave their text in error.
bool GameController::continueGame(int slot) {
    bool loaded = false;
    isLoading = true;
    error.reset();
    notify();
    try {
        auto doc = saveRepository.loadSlot(slot);
        if (!doc) {
            refreshSlots();
            isLoading = false;
            notify();
            return false;
        }
        refuseBrokenInstall();
        auto loading = createSession(false);
        try {
            loading->applySaveJson(*doc);
        } catch (const SaveFormatError& e) {
            // Refused as before; the slot now says so instead of the title showing the reader's words.
            slots.resize(SaveRepository::kSlotCount);
            slots[static_cast<std::size_t>(slot)] = saveRepository.markDamaged(slot, e.what());
            isLoading = false;
            notify();
            return false;
        }
        // The document was applied to a session of its own, so whatever refused it above left the
        // previous session untouched. From here on the new one is in place.
        session = std::move(loading);
        activeSlot = slot;
        _savedAny = true;
        try {
            saveRepository.setActiveSlot(slot);
        } catch (const PreferenceWriteError&) {
            // What could be read plays on; the autosave below writes this too and
            // tells the player when it cannot.
        }
        // Revival clears the flag at once, so a saved game is never over; one that says a
        // fight was lost (an edited or a torn save) is settled here as that fight would
        // have been, rather than leaving the gate refusing every command.
        const bool lostFight = session->gameOver;
        if (lostFight) session->reviveAfterDeath();
        log.clear();
        saveFailure.reset();  // a new log tells of a failing save anew
        pendingEnding = EndingKind::none;
        encounterPending = false;
        lastCombatReward.reset();
        syncMapLayerToPlayer();
        append(session->messages().continueJourneyBanner());
        if (lostFight) append(session->messages().deathPenalty());
        append(session->roomDescription(session->currentRoomId));
        loaded = true;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown error";
    }
    isLoading = false;
    notify();
    // Runs after isLoading is cleared, and only for a session that was really loaded. If a lost
    // fight was settled above, this save carries the revived state, so the next load need not
    // settle it again.
    if (loaded) persist();
    return loaded;
}

void GameController::syncMapLayerToPlayer() {
    if (!session) return;
    const MapLayer layer = mapLayerOfRoom(session->currentRoomId, session->mapMeta);
    // The music is asked for only when the layer differs, so steps within one layer do not request
    // it again. setMapLayer() changes the same field when the player looks at another layer, and
    // coming back from there counts as a change too.
    const bool changed = layer != mapLayer;
    mapLayer = layer;
    if (changed) audio().playExplorationBgm(static_cast<int>(layer));
}

bool GameController::canViewMapLayer(MapLayer layer) const {
    if (!session) return layer == MapLayer::surface;
    // A layer can be viewed once at least one of its rooms has been visited; without a session
    // only the surface can.
    return !MapService().visitedOnLayer(*session, layer).empty();
}

void GameController::setMapLayer(MapLayer layer) {
    if (!canViewMapLayer(layer) || layer == mapLayer) return;
    mapLayer = layer;
    notify();
}

// --- commands -----------------------------------------------------------------------

GameController::CommandGate GameController::commandGate() const {
    // The closed states are tested before the gap: they end through some other event, such as a
    // dialogue being cleared, whereas a gap ends just by waiting commandGapLeft().
    if (isLoading || !session || session->gameOver || encounterPending || activeDialogue || busy) return CommandGate::closed;
    return commandGapLeft() > std::chrono::milliseconds::zero() ? CommandGate::gap : CommandGate::open;
}

std::chrono::milliseconds GameController::commandGapLeft() const {
    if (!lastCommandAt) return std::chrono::milliseconds::zero();
    const auto since = _services.monotonic() - *lastCommandAt;
    if (since >= kCommandGap) return std::chrono::milliseconds::zero();
    // Rounded up: a wait of the rounded-down figure would still find the gap open.
    return std::chrono::ceil<std::chrono::milliseconds>(kCommandGap - since);
}

bool GameController::canAcceptCommand() const { return commandGate() == CommandGate::open; }

void GameController::executeCommand(const std::string& text) {
    if (!canAcceptCommand()) return;
    // Settled before the command line is logged, so news of an earlier save stands above the
    // command that follows it.
    settleSaveState(false);
    // Set before the listeners are told: one that sends a command from within the notice finds the
    // gate closed instead of entering here a second time.
    busy = true;
    lastCommandAt = _services.monotonic();
    // A listener may dispose of the controller while it is told about a change.
    const auto alive = aliveToken();
    if (!notify()) return;
    // Clears busy on every way out from here, early returns and exceptions included. The alive
    // test is needed because handleResult() notifies, and the controller may be gone by the time
    // the guard is destroyed.
    struct BusyGuard {
        GameController* c;
        std::shared_ptr<const bool> alive;
        ~BusyGuard() {
            if (!*alive) return;
            c->busy = false;
            // A destructor must not throw; the command's own failure is what the caller sees.
            try {
                c->notify();
            } catch (...) {
            }
        }
    } guard{this, alive};

    append("> " + text, true);
    const std::string word = unicode::toLower(unicode::trim(text));
    // The words for leaving and for the map are answered here without reaching the session or
    // handleResult(), so they cause no autosave.
    if (word == "quit" || word == "exit") {
        pendingReturnToTitle = true;
        return;
    }
    if (word == "map" || word == "m") {
        mapVisible = !mapVisible;
        append(mapVisible ? session->messages().mapShown() : session->messages().mapHidden());
        audio().playSfx(GameSfx::exploreMapOpen);
        return;
    }
    // Read before processCommand(), which may change all of these; the checks after it compare
    // against the state the command started from.
    const std::string roomBefore = session->currentRoomId;
    const int cycleBefore = session->ngCycle;
    const bool wonBefore = session->won;
    const bool ngPlusAsked =
        (session->won || session->siteWon) && (word == "ng+" || word == "newgame+" || word == "ngplus");
    CommandResult result = session->processCommand(text);
    // The audio service gets only the first word in lower case: "  Take Lamp" becomes "take lamp"
    // and then "take". Blank input gives an empty verb.
    const auto words = unicode::splitWhitespace(word);
    audio().onCommandVerb(words.empty() ? std::string() : words.front());
    handleResult(result, wonBefore);
    if (!*alive) return;
    // A new cycle stands the player at the start again: it is shown as a first arrival is.
    if (session && session->ngCycle != cycleBefore) append(session->roomDescription(session->currentRoomId));
    // Compares the rooms themselves, so a move that brought no newVisit event still updates the
    // map layer.
    if (session && session->currentRoomId != roomBefore) syncMapLayerToPlayer();
    if (ngPlusAsked) playGames().onNewGamePlus();
}

void GameController::move(Direction direction) { executeCommand(std::string(name(direction))); }

void GameController::toggleMap() {
    if (!canAcceptCommand()) return;
    // The button counts towards the command gap as a typed command does, but writes no log line
    // and plays no sound.
    lastCommandAt = _services.monotonic();
    mapVisible = !mapVisible;
    notify();
}

// Applies a command's or a fight's result in a fixed order: message and dialogue, events, endings,
// a possible revival, then the save and the notice. Saving comes after the changes to the session,
// so the flags set here and the revived state are part of the document.
void GameController::handleResult(const CommandResult& result, bool wonBefore) {
    if (!session) return;
    if (!result.message.empty()) append(result.message);
    if (result.dialogue) activeDialogue = DialoguePlayback{*result.dialogue};
    std::optional<std::string> pickedItem;
    std::optional<std::int64_t> goldSum;
    bool fell = false;
    for (const auto& e : result.events) {
        switch (e.type) {
            case GameEventType::battleRequested:
                encounterPending = true;
                audio().playSfx(GameSfx::combatBattleStart);
                break;
            case GameEventType::battleEnded: encounterPending = false; break;
            case GameEventType::gameOver: pendingEnding = EndingKind::gameOver; break;
            case GameEventType::newVisit:
                syncMapLayerToPlayer();
                audio().playSfx(GameSfx::exploreRoomEnter);
                break;
            case GameEventType::returnToTitle: pendingReturnToTitle = true; break;
            case GameEventType::itemPicked: pickedItem = e.itemId; break;
            // Several gold events become one pulse: +5 and -2 show as 3. The sum is kept in 64
            // bits and limited to the range of int only when the pulse is made.
            case GameEventType::goldChanged: goldSum = goldSum.value_or(0) + e.goldDelta.value_or(0); break;
        }
    }
    if (pickedItem || goldSum) {
        // The serial grows with every pulse, so two pulses with the same item and amount can still
        // be told apart.
        ++pulseSerial;
        uiPulse = ExplorationUiPulse{pickedItem, goldSum ? std::optional<int>(saturateToInt(*goldSum)) : std::nullopt,
                                     pulseSerial};
    }
    const GameMessages& m = session->messages();
    if (session->won && !wonBefore && pendingEnding != EndingKind::mainClear) {
        pendingEnding = EndingKind::mainClear;
        playGames().onEnding(EndingKind::mainClear);
    }
    // The flag is kept in the session, apart from wonBefore, so the announcement is not repeated
    // by later commands while won stays set. completeMainJourney() uses the same flag.
    if (session->won && !session->hasFlag("main_win_announced")) {
        session->setFlag("main_win_announced");
        append("\n" + m.mainClearAnnounced());
        append(m.mainClearContinueHint());
    }
    if (session->siteWon && !session->hasFlag("site_win_announced")) {
        session->setFlag("site_win_announced");
        append("\n" + m.siteClearAnnounced());
        append(m.siteClearContinueHint());
    }
    // Tested after the victories, so a fall in the same result replaces the ending set above. The
    // new room is described after the penalty text, which makes it the newest line.
    if (session->playerHp < 1) {
        session->reviveAfterDeath();
        pendingEnding = EndingKind::gameOver;
        fell = true;
        append("\n" + m.deathPenalty());
    }
    if (fell) describeWakingRoom();
    const auto alive = aliveToken();
    persist();
    if (!*alive) return;
    // No autosave runs during a fight: the last one is on disk before it starts.
    if (encounterPending) flushSaves();
    notify();
}

bool GameController::consumePendingReturnToTitle() {
    if (!pendingReturnToTitle) return false;
    pendingReturnToTitle = false;
    notify();
    return true;
}

void GameController::clearActiveDialogue() {
    if (!activeDialogue) return;
    activeDialogue.reset();
    notify();
}

void GameController::pulseGoldDelta(int amount) {
    ++pulseSerial;
    uiPulse = ExplorationUiPulse{std::nullopt, amount, pulseSerial};
    notify();
}

PlayGamesSessionSnapshot GameController::sessionSnapshot() const {
    // Needs a session, which is used here without a test; persist() calls this only after checking
    // for one.
    PlayGamesSessionSnapshot snap;
    snap.currentRoomId = session->currentRoomId;
    snap.visitedCount = session->visitedCount();
    snap.score = session->score;
    snap.graveSiteOpen = session->hasFlag("grave_site_open");
    for (const auto& [id, room] : session->rooms) {
        if (!room.visited) continue;
        switch (mapLayerOfRoom(id, session->mapMeta)) {
            case MapLayer::cave: snap.visitedCave = true; break;
            case MapLayer::tower: snap.visitedVezaz = true; break;
            case MapLayer::site: snap.visitedSite = true; break;
            case MapLayer::surface: break;
        }
    }
    for (const auto& [id, c] : session->companions) snap.recruitedCount += c.recruited ? 1 : 0;
    for (const auto& [id, n] : session->npcs) snap.anyQuestDone = snap.anyQuestDone || n.questDone;
    return snap;
}

bool GameController::flushSaves() {
    // Stays false when the flush throws. The state is settled in either case but not announced, so
    // telling the listeners is left to the caller.
    bool ok = false;
    try {
        ok = saveRepository.flush();
    } catch (...) {
    }
    settleSaveState(false);
    return ok;
}

bool GameController::retrySave() {
    const auto alive = aliveToken();
    persist();
    if (!*alive) return false;
    flushSaves();
    // Judged by the failure mark, which flushSaves() has just brought up to date, not by the
    // flush's own answer. During a fight persist() writes nothing, and the answer then concerns
    // the save before it.
    const bool saved = !saveFailure;
    notify();
    return saved;
}

void GameController::noteSaveFailure(WriteFailure reason) {
    // A failure must carry a reason, since none would read as no failure in the text shown. The
    // waiting summary is dropped because its document did not reach the disk. Two diskFull
    // failures in a row log one message; diskFull followed by permissionDenied logs two.
    if (reason == WriteFailure::none) reason = WriteFailure::other;
    _unconfirmed.reset();
    if (saveFailure == reason) return;
    saveFailure = reason;
    // Told once when saving starts to fail (or fails another way), in the story
    // log where the player is reading; the status bar keeps the mark meanwhile.
    const auto& t = AppLocalizations::forLanguageTag(localeTag);
    append(t.saveFailedTitle() + " " + saveFailureReason(t, reason) + " " + t.saveFailedRetryHint());
}

void GameController::noteTypedAheadNotRun(const std::vector<std::string>& commands) {
    if (commands.empty()) return;
    const std::string separator = session ? session->messages().listSeparator() : std::string(", ");
    std::string joined;
    for (const std::string& c : commands) {
        if (!joined.empty()) joined += separator;
        joined += c;
    }
    const auto& t = AppLocalizations::forLanguageTag(localeTag);
    append(commands.size() == 1 ? t.typedAheadOneNotRun(joined) : t.typedAheadNotRun(joined));
    notify();
}

void GameController::noteSaved() {
    // Without an earlier failure there is nothing to take back, so ordinary autosaves add no line
    // to the log.
    if (!saveFailure) return;
    saveFailure.reset();
    append(AppLocalizations::forLanguageTag(localeTag).saveSucceededAgain());
}

void GameController::settleSaveState(bool announce) {
    // Until this controller has tried a save, the store's status says nothing about one.
    if (!_savedAny) return;
    const WriteStatus status = saveRepository.store().writeStatus();
    if (status.pending) return;  // the newest save is on its way: the last word stands
    // Both values are taken before the branches below change saveFailure and _unconfirmed; the
    // last line needs them to tell whether anything visible changed.
    const std::optional<WriteFailure> before = saveFailure;
    const bool tileChanges = _unconfirmed && !status.failing();
    if (status.failing()) {
        noteSaveFailure(status.failure);
    } else {
        noteSaved();
        if (_unconfirmed) {
            slots.resize(SaveRepository::kSlotCount);
            slots[static_cast<std::size_t>(_unconfirmed->slot)] = std::move(_unconfirmed->summary);
            hasAnySave = true;
            _unconfirmed.reset();
        }
    }
    if (announce && (tileChanges || saveFailure != before)) notify();
}

void GameController::persist() {
    // A session in the middle of a fight is not saved; the document from before the fight stays
    // the newest.
    if (!session || session->fightInProgress()) return;
    const auto alive = aliveToken();
    try {
        // A slot the repository would refuse would drop every autosave without a word.
        const bool activeUsable = activeSlot && *activeSlot >= 0 && *activeSlot < SaveRepository::kSlotCount;
        // The active slot comes first, then the only used one, then the first empty one, then 0.
        // Without an active slot, empty, used, empty gives 1 and used, used, empty gives 2. The
        // choice becomes the active slot, so later saves stay with it.
        const int slot = activeUsable ? *activeSlot
                                      : soleOccupiedIndex() ? *soleOccupiedIndex()
                                                            : firstEmptyIndex().value_or(0);
        activeSlot = slot;
        _savedAny = true;
        // The file may follow a moment later, off this thread: a command is answered
        // without waiting for the disk. flushSaves() makes it durable where it must be.
        auto summary = saveRepository.saveSlot(slot, *session, WriteWhen::soon);
        // The summary of the document just written, instead of reading every slot
        // again; its tile shows once the disk has it.
        if (summary) _unconfirmed = UnconfirmedSave{slot, std::move(*summary)};
        settleSaveState(false);
        notify();
    } catch (const PreferenceWriteError& e) {
        // The journey stays in memory and the next command tries again.
        noteSaveFailure(e.reason());
        notify();
    } catch (...) {
        noteSaveFailure(WriteFailure::other);
        notify();
    }
    // The refreshed summaries were announced; a listener may have ended the controller.
    if (!*alive) return;
    // Kept apart from the save's own try block, so an exception from this service is not reported
    // as a failed save. It runs after a failed save too.
    try {
        playGames().evaluateSession(sessionSnapshot());
    } catch (...) {
    }
}

// --- endings and the title ------------------------------------------------------------

std::shared_ptr<CombatReward> GameController::takeLastCombatReward() {
    auto reward = std::move(lastCombatReward);
    lastCombatReward.reset();
    // The session holds the same reward; both references are dropped so that it is handed out
    // once.
    if (session) session->lastCombatReward.reset();
    return reward;
}

void GameController::consumePendingEnding() {
    pendingEnding = EndingKind::none;
    notify();
}

// Whoever falls wakes somewhere else: the log says where, as an arrival does,
// rather than leaving the room of the fall as the newest thing read, and the
// map and the skin show the layer of that room, as an arrival's would.
void GameController::describeWakingRoom() {
    syncMapLayerToPlayer();
    append(session->roomDescription(session->currentRoomId));
}

void GameController::reviveFromDeath() {
    if (!session) return;
    // handleResult() may have revived the player already. The test keeps a second revival from
    // being applied to a session that is neither over nor in combat.
    if (session->gameOver || session->inCombat) session->reviveAfterDeath();
    syncMapLayerToPlayer();
    notify();
}

void GameController::completeMainJourney() {
    if (!session) return;
    session->currentRoomId = "vezaz_top";
    // The player is placed here without walking, so the visit is recorded by hand;
    // canViewMapLayer() offers a layer only when it has a visited room.
    if (RoomState* top = session->rooms.find("vezaz_top")) top->visited = true;
    syncMapLayerToPlayer();
    const GameMessages& m = session->messages();
    const MonsterState* dragon = session->monster("dragon_whelp");
    // Winning needs both the gem and a dragon that is known and dead. A dragon the session does
    // not find counts as not beaten, and the player gets the waiting text instead.
    if (session->hasItem("magic_gem") && dragon && !dragon->alive) {
        session->won = true;
        pendingEnding = EndingKind::mainClear;
        playGames().onEnding(EndingKind::mainClear);
        if (!session->hasFlag("main_win_announced")) {
            session->setFlag("main_win_announced");
            append("\n" + m["main_clear_vezaz_top"]);
            append(m.mainClearContinueHint());
        }
    } else {
        append(m["vezaz_top_waiting_gem"]);
    }
    // Saved at once, as a typed command is: the player may close the game on the
    // page that follows, and the next start must not find the dragon's page again.
    if (session->fightInProgress()) notify();
    else persist();
}

void GameController::prepareReturnToTitle() {
    if (!session) return;
    // Broken off before the save, because persist() refuses to write while a fight is in progress.
    session->abortUnresolvedCombat();
    session->gameOver = false;
    pendingEnding = EndingKind::none;
    encounterPending = false;
    lastCombatReward.reset();
    const auto alive = aliveToken();
    persist();
    if (!*alive) return;
    // The title that follows may be the last screen before the window closes.
    flushSaves();
    notify();
}

// --- fights ------------------------------------------------------------------------------

bool GameController::submitCombatCommand(const std::string& actorId, const CombatCommand& command) {
    if (!session) return false;
    // A refused command returns false without a notice, and beginMelee() does the same.
    // prepareNextMeleeRound() below notifies whatever the answer.
    const bool ok = session->submitCombatCommand(actorId, command);
    if (ok) notify();
    return ok;
}

bool GameController::beginMelee() {
    if (!session) return false;
    const bool ok = session->beginMelee();
    if (ok) notify();
    return ok;
}

bool GameController::prepareNextMeleeRound() {
    if (!session) return false;
    const bool ok = session->prepareNextMeleeRound();
    notify();
    return ok;
}

void GameController::stopMelee() {
    if (session) session->stopMelee();
    notify();
}

void GameController::requestCancelMelee() {
    if (session) session->requestCancelMelee();
    notify();
}

void GameController::clearPendingAllyCommands() {
    if (!session) return;
    session->clearPendingAllyCommands();
    notify();
}

void GameController::consumeCombatItem(const std::string& itemId) {
    if (session) session->consumeCombatItem(itemId);
    notify();
}

std::optional<CombatRoundResult> GameController::resolveCombatRound() {
    if (!session) return std::nullopt;
    auto result = session->resolveCombatRound();
    if (result) notify();
    return result;
}

std::vector<TurnOrderEntry> GameController::previewCombatTurnOrder() {
    return session ? session->previewCombatTurnOrder() : std::vector<TurnOrderEntry>{};
}

std::vector<CombatUsableItem> GameController::combatUsableItems() const {
    return session ? session->combatUsableItems() : std::vector<CombatUsableItem>{};
}

void GameController::finishCombat(CombatOutcome outcome) {
    if (!session) return;
    std::vector<std::string> defeatedIds;
    // Collected before finishEncounter(), while the encounter is still as the fight left it. The
    // two enemy lists can overlap and several enemies can share a baseId, so each id is kept once.
    auto collect = [&](const std::string& id) {
        if (std::find(defeatedIds.begin(), defeatedIds.end(), id) == defeatedIds.end()) defeatedIds.push_back(id);
    };
    if (outcome == CombatOutcome::victory) {
        if (session->encounter) {
            for (const CombatActor* a : session->encounter->defeatedEnemies()) collect(a->baseId);
            for (const CombatActor& a : session->encounter->enemies) {
                if (!a.alive) collect(a.baseId);
            }
        }
        // With no fallen enemy found in the encounter, the session's single monster id stands in,
        // so a victory can still lead to its ending below.
        if (defeatedIds.empty() && !session->combatMonsterId.empty()) collect(session->combatMonsterId);
    }
    CommandResult result = session->finishEncounter(outcome);
    const auto alive = aliveToken();
    // session->won is read after the encounter was finished, so the newly won test in
    // handleResult() does not hold here. The endings that belong to a fight are chosen below.
    handleResult(result, session->won);
    if (!*alive) return;
    // Set to null after a defeat or a flight, so the reward of an earlier victory is not offered
    // again.
    lastCombatReward = outcome == CombatOutcome::victory ? session->lastCombatReward : nullptr;
    auto defeated = [&](const char* id) {
        return std::find(defeatedIds.begin(), defeatedIds.end(), id) != defeatedIds.end();
    };
    switch (outcome) {
        case CombatOutcome::victory:
            audio().playSfx(GameSfx::combatVictory);
            playGames().onCombatVictory();
            // Chosen after handleResult(), so it replaces an ending set there. If both ids are
            // among the defeated, the site ending wins because it is tested first.
            if (defeated("scp_001")) {
                pendingEnding = EndingKind::siteClear;
                playGames().onEnding(EndingKind::siteClear);
            } else if (defeated("dragon_whelp")) {
                pendingEnding = EndingKind::dragonClear;
                playGames().onEnding(EndingKind::dragonClear);
            }
            if (!notify()) return;
            break;
        case CombatOutcome::defeat:
            audio().playSfx(GameSfx::combatDefeat);
            pendingEnding = EndingKind::gameOver;
            describeWakingRoom();
            if (!notify()) return;
            break;
        case CombatOutcome::fled:
            audio().playSfx(GameSfx::combatFlee);
            break;
    }
    persist();
}

const SpriteCatalog& GameController::spriteCatalog() const {
    // Static because a reference is returned: it must still be valid after the call when there is
    // no session or definition. A reference into a session's definition should not be kept once
    // that session is replaced.
    static const SpriteCatalog empty;
    return session && session->definition ? session->definition->sprites : empty;
}

const StatusEffectRegistry& GameController::statusEffectRegistry() const {
    static const StatusEffectRegistry empty;
    return session ? session->statusEffects() : empty;
}

}  // namespace vorn
