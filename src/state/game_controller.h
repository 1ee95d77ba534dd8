#pragma once
// The observable application state between every screen and the rules engine: the
// running game, the save slots, the story log, and what the screens must present next.
// Every operation a screen calls is safe without a session and then answers neutrally.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/save_repository.h"
#include "domain/combat/combat_action_step.h"
#include "domain/combat/combat_command.h"
#include "domain/combat/combat_reward.h"
#include "domain/combat/combat_types.h"
#include "domain/command_result.h"
#include "domain/game_session.h"
#include "domain/models/map_meta.h"
#include "services/observable.h"
#include "services/play_games/achievement_outbox.h"
#include "state/ending_kind.h"
#include "state/start_notices.h"
#include "support/asset_bundle.h"
#include "ui/sprites/entity_sprite_catalog.h"

namespace vorn {

class AppLocalizations;
class GameAudioService;
class PlayGamesService;
struct PlayGamesSessionSnapshot;

// Why saving fails, in one plain sentence of the player's language.
std::string saveFailureReason(const AppLocalizations& texts, WriteFailure reason);

struct LogEntry {
    std::string text;
    bool isCommand = false;
};

struct ExplorationUiPulse {
    std::optional<std::string> itemId;
    std::optional<int> goldDelta;
    int serial = 0;
};

struct DialoguePlayback {
    DialogueResult dialogue;
};

// A file of the game's own install that is missing or unreadable: no journey can
// start until the game is installed again.
struct InstallProblem {
    std::string file;    // its bundle path ("assets/data/rooms.json")
    std::string reason;  // for the log
};

class GameController : public Observable {
public:
    using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kCommandGap{280};

    struct Services {
        std::shared_ptr<const AssetBundle> assets;
        std::shared_ptr<PreferenceStore> store;
        MonotonicClock monotonic;
        UtcClock utc;
        GameAudioService* audio = nullptr;        // default: the process-wide instance
        PlayGamesService* playGames = nullptr;    // default: the process-wide instance
        // Runs a task on this controller's thread soon. When given, how a save
        // made in the background went reaches the screens at once; without it
        // the controller learns it at the next command.
        std::function<void(std::function<void()>)> post = {};
    };

    GameController();
    explicit GameController(Services services);
    ~GameController() override;

    // --- state the screens read ------------------------------------------------------
    SaveRepository saveRepository;
    std::optional<int> activeSlot;
    std::vector<std::optional<SaveSlotInfo>> slots;
    std::unique_ptr<GameSession> session;
    std::vector<LogEntry> log;
    bool mapVisible = true;
    MapLayer mapLayer = MapLayer::surface;
    bool isLoading = true;
    std::optional<std::string> error;
    bool encounterPending = false;
    EndingKind pendingEnding = EndingKind::none;
    std::shared_ptr<CombatReward> lastCombatReward;
    bool pendingReturnToTitle = false;
    bool busy = false;
    std::optional<std::chrono::steady_clock::time_point> lastCommandAt;
    std::string localeTag = "en_US";
    std::optional<ExplorationUiPulse> uiPulse;
    int pulseSerial = 0;
    std::optional<DialoguePlayback> activeDialogue;
    bool hasAnySave = false;
    // Set while this journey's saves fail (why, for the player); the journey is
    // kept in memory and every command tries again.
    std::optional<WriteFailure> saveFailure;
    std::optional<InstallProblem> installProblem;

    // --- loading, slots, map ------------------------------------------------------------
    void setLocaleTag(const std::string& tag);
    void init();
    void refreshSlots();
    std::optional<int> firstEmptyIndex() const;
    int occupiedCount() const;
    std::optional<int> soleOccupiedIndex() const;
    void deleteSlot(int index);
    void startNewGame(int slot);
    // False when the slot holds no loadable game: the caller must not enter one.
    // A document the game refuses leaves the slot shown as damaged, not an error.
    bool continueGame(int slot);
    bool slotDamaged(int slot) const;
    // What became of a preference file the store could not use at start; given once.
    std::optional<StartNotice> takeStartNotice();
    // The achievements or best score found damaged in the store, each copied
    // aside and mended with what could be read (Damage::copy none: left alone).
    // A record mended is sound the next time, so each damage is told once.
    std::vector<AchievementOutbox::Damage> takeRecordDamage();
    void syncMapLayerToPlayer();
    bool canViewMapLayer(MapLayer layer) const;
    void setMapLayer(MapLayer layer);

    // --- commands ---------------------------------------------------------------------
    // Whether a command sent now would run: it does, it must wait out the gap
    // after the last one, or the game cannot take one at all (loading, a talk,
    // a fight on its way, a game over).
    enum class CommandGate { open, gap, closed };
    CommandGate commandGate() const;
    // How long the gap after the last command still lasts; zero once it has passed.
    std::chrono::milliseconds commandGapLeft() const;
    void executeCommand(const std::string& text);
    // Tells the player, in the story log, which commands typed ahead did not run.
    void noteTypedAheadNotRun(const std::vector<std::string>& commands);
    void move(Direction direction);
    void toggleMap();
    bool consumePendingReturnToTitle();
    void clearActiveDialogue();
    void pulseGoldDelta(int amount);
    // The encounter intro ends: the screen takes the flag back without a notification.
    void clearEncounterPendingSilently() { encounterPending = false; }

    // --- endings and the title ------------------------------------------------------------
    std::shared_ptr<CombatReward> takeLastCombatReward();
    void consumePendingEnding();
    void reviveFromDeath();
    void completeMainJourney();
    void prepareReturnToTitle();

    // --- fights: the combat screen's pass-throughs -----------------------------------------
    // An item order's item is taken with consumeCombatItem before it is submitted.
    bool submitCombatCommand(const std::string& actorId, const CombatCommand& command);
    bool beginMelee();
    bool prepareNextMeleeRound();
    void stopMelee();
    void requestCancelMelee();
    void clearPendingAllyCommands();
    void consumeCombatItem(const std::string& itemId);
    std::optional<CombatRoundResult> resolveCombatRound();
    std::vector<TurnOrderEntry> previewCombatTurnOrder();
    std::vector<CombatUsableItem> combatUsableItems() const;
    void finishCombat(CombatOutcome outcome);
    const SpriteCatalog& spriteCatalog() const;
    const StatusEffectRegistry& statusEffectRegistry() const;

    // The autosave and the achievement evaluation after it; never throws.
    void persist();
    // Waits until every autosave asked for is on disk; false when the last one failed.
    bool flushSaves();
    // Saves the journey now and waits for the disk: true when it is there.
    bool retrySave();
    PlayGamesSessionSnapshot sessionSnapshot() const;
    void handleResult(const CommandResult& result, bool wonBefore);

private:
    bool canAcceptCommand() const;
    void append(const std::string& text, bool isCommand = false);
    void describeWakingRoom();
    std::unique_ptr<GameSession> createSession(bool starterItems);
    // Whether the install holds what every language falls back on; records the problem when not.
    void checkInstall();
    void refuseBrokenInstall();
    // Where the bundle lies, for the log.
    std::string bundleRootText() const;
    // A session the save reader runs on to tell a damaged slot from a good one;
    // none when the world itself cannot load.
    GameSession* saveProbe();
    template <class F>
    void loadFrame(F&& steps);
    GameAudioService& audio() const;
    PlayGamesService& playGames() const;
    bool notify();
    // Takes in how the newest save went: the failure, and the tile of a save
    // that has reached the disk. `announce`: tell the listeners of a change
    // (callers that notify anyway do not).
    void settleSaveState(bool announce);
    void noteSaveFailure(WriteFailure reason);
    void noteSaved();

    Services _services;
    struct UnconfirmedSave {
        int slot = 0;
        SaveSlotInfo summary;
    };
    std::optional<UnconfirmedSave> _unconfirmed;
    bool _savedAny = false;
    int _writeObserver = 0;
    std::unique_ptr<GameSession> _saveProbe;
};

}  // namespace vorn
