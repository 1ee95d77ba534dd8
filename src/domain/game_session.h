#pragma once
// The whole mutable state of one game and every rule of exploration. The session owns
// its own copies of the world records; the loaded definition is never changed.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/world_repository.h"
#include "domain/command_result.h"
#include "domain/dice.h"
#include "domain/models/entities.h"
#include "l10n/game_messages.h"
#include "support/counters.h"
#include "support/json_read.h"
#include "support/ordered_map.h"

namespace vorn {

class CombatEngine;
class CombatRandom;
struct CombatEncounter;
struct CombatReward;
struct CombatCommand;
struct CombatRoundResult;
struct TurnOrderEntry;
struct CombatActor;
enum class CombatOutcome;

// One inventory item offered in a fight.
struct CombatUsableItem {
    int count = 0;
    std::string effectHint;
    int heal = 0;
    std::string id;
    std::string label;
};

// The pair (item id, words after it) of a "use" command.
struct UseTarget {
    std::string itemId;
    std::vector<std::string> rest;
};

class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "2026-12-15T09:52:22.123Z"; six fraction digits when the microseconds are not zero.
std::string isoUtcTimestamp(std::chrono::system_clock::time_point t);

class GameSession {
public:
    static constexpr const char* kStartRoom = "forest_entrance";
    static constexpr int kStackLimit = 999;

    // Sources of chance outside fights; tests replace them.
    struct Randomness {
        std::shared_ptr<RandomSource> dice;     // the healer's 3d6
        std::shared_ptr<RandomSource> machines; // the three anomaly machines
        std::shared_ptr<RandomSource> flee;     // the flee verb outside a fight
    };

    explicit GameSession(MessagesPtr messages);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Messages first, then the world; any failure reaches the caller unchanged.
    static std::unique_ptr<GameSession> create(const WorldRepository& repository, const AssetBundle& assets,
                                               bool starterItems = true);
    static std::unique_ptr<GameSession> fromDefinition(std::shared_ptr<const WorldDefinition> definition,
                                                       MessagesPtr messages, bool starterItems = true);

    // --- state read by the screens and the controller -------------------------------
    MessagesPtr messagesPtr;
    const GameMessages& messages() const { return *messagesPtr; }

    OrderedMap<std::string, ItemDefinition> items;
    OrderedMap<std::string, MonsterState> monsters;
    OrderedMap<std::string, NpcState> npcs;
    OrderedMap<std::string, CompanionState> companions;
    OrderedMap<std::string, RoomState> rooms;
    MapMetaTable mapMeta;
    std::shared_ptr<const WorldDefinition> definition;

    OrderedMap<std::string, int> inventory;
    std::vector<std::string> companionList;
    OrderedMap<std::string, Json> flags;  // true, or the cycle number under "ng_cycle"
    std::vector<std::string> visitOrder;
    std::string currentRoomId;
    std::optional<std::string> previousRoomId;
    int turns = 0;
    int score = 0;
    int gold = 30;
    int playerHp = 60;
    int playerMaxHp = 60;
    int playerAtkBonus = 0;
    int playerDefBonus = 0;
    int playerSkillChargeMax = 3;
    int playerSkillCharges = 3;
    bool gameOver = false;
    bool won = false;
    bool siteWon = false;
    int ngCycle = 0;
    bool inCombat = false;
    std::string combatMonsterId;
    std::shared_ptr<CombatEncounter> encounter;
    std::optional<std::string> combatCheckpointRoomId;
    std::optional<int> combatCheckpointHp;
    std::optional<OrderedMap<std::string, int>> combatCheckpointCompanionHp;
    std::shared_ptr<CombatReward> lastCombatReward;
    std::shared_ptr<CombatEngine> engine;
    std::string equippedBag = "bag_starter";
    Randomness randomness;
    // Wall clock in UTC for "savedAt"; tests fix it.
    std::function<std::chrono::system_clock::time_point()> clock = [] { return std::chrono::system_clock::now(); };

    bool fightInProgress() const { return inCombat || encounter != nullptr; }
    bool hasFlag(const std::string& key) const { return flags.contains(key); }
    void setFlag(const std::string& key) { flags.set(key, true); }

    // Every change of score and gold goes through these: computed wide, held within
    // 0..the int limit, so no command can overflow them.
    void addScore(std::int64_t delta) { score = counters::addNonNegative(score, delta); }
    void addGold(std::int64_t delta) { gold = counters::addNonNegative(gold, delta); }

    // --- inventory, lookups, totals ----------------------------------------------------
    void invAdd(const std::string& id);
    void invRemove(const std::string& id);
    bool hasItem(const std::string& id) const { return inventory.contains(id); }
    const ItemDefinition* item(const std::string& id) const { return items.find(id); }
    ItemDefinition* item(const std::string& id) { return items.find(id); }
    const MonsterState* monster(const std::string& id) const { return monsters.find(id); }
    MonsterState* monster(const std::string& id) { return monsters.find(id); }
    // The room must exist; a missing one throws std::out_of_range.
    RoomState& room(const std::string& id) { return rooms.at(id); }
    const RoomState& room(const std::string& id) const { return rooms.at(id); }
    int bagCapacity() const;
    int totalWeight() const;
    int itemEncumbrance(const ItemDefinition& item) const;
    int totalAtk() const;
    int totalDef() const;
    int visitedCount() const;
    std::vector<std::string> visitedRoomIds() const;
    const StatusEffectRegistry& statusEffects() const;

    // --- commands ------------------------------------------------------------------------
    CommandResult processCommand(const std::string& text);

    // Rooms and movement
    std::string roomDescription(const std::string& roomId) const;
    bool hasLight() const;
    CommandResult doGo(Direction direction);
    std::optional<std::string> movementBlocked(const std::string& targetRoomId) const;
    void recordRoomChange(const std::string& targetRoomId);
    std::string tryOpenGraveSiteGate();
    std::optional<std::string> resolveRoomRef(const std::string& text, const std::vector<std::string>& candidates) const;
    std::string doAttackText() const;

    // Items, inventory, bags
    std::optional<std::string> resolveItemRef(const std::string& ref, const std::vector<std::string>& candidates) const;
    std::optional<UseTarget> resolveUseTarget(const std::vector<std::string>& words) const;
    std::string doInventory() const;
    std::string equippedBagLabel() const;
    std::string equipBag(const std::string& id);
    CommandResult doTake(const std::vector<std::string>& words);
    CommandResult doDrop(const std::vector<std::string>& words);
    CommandResult doUse(const std::vector<std::string>& words);
    std::vector<GameEvent> goldEvents(int change) const;
    std::string defaultHeal(const ItemDefinition& item);
    CommandResult useTeleportScroll(const std::vector<std::string>& rest);
    std::string doScp914();
    std::string doScp294();
    std::string doScp261();

    // Trade, healing, party
    std::string doTrade();
    CommandResult doBuy(const std::vector<std::string>& words);
    CommandResult doSell(const std::vector<std::string>& words);
    std::string doHeal();
    std::string doRecruit();
    std::string doParty() const;
    bool npcCanTrade(const NpcState& npc) const;

    // Talk
    std::optional<DialogueResult> buildTalkDialogue();
    std::string formatDialogueLog(const DialogueResult& dialogue) const;

    // Score and new game plus
    std::string doScore() const;
    std::string doNewGamePlus();
    void populateWorld();

    // Fights (the bridge to the combat engine)
    std::optional<std::string> checkCombat();
    CommandResult doFlee(const std::vector<std::string>& words);
    // Replaces the engine's source of chance (tests script every draw).
    void useCombatRandom(std::shared_ptr<CombatRandom> random);
    bool submitCombatCommand(const std::string& actorId, const CombatCommand& command);
    std::vector<CombatUsableItem> combatUsableItems() const;
    bool anyLivingAllyNeedsSkillCharges() const;
    void consumeCombatItem(const std::string& itemId);
    bool canRestoreSkillChargesOn(const std::string& itemId, const CombatActor& actor) const;
    void clearPendingAllyCommands();
    std::vector<TurnOrderEntry> previewCombatTurnOrder();
    bool beginMelee();
    bool prepareNextMeleeRound();
    void stopMelee();
    void requestCancelMelee();
    std::optional<CombatRoundResult> resolveCombatRound();
    void syncCombatHpFromEncounter();

    // Settling a fight
    CommandResult finishEncounter(CombatOutcome outcome);
    CommandResult resolveEncounterVictory();
    CommandResult resolveCombatDefeat();
    CommandResult resolveCombatFleeSuccess();
    void reviveAfterDeath();
    void abortUnresolvedCombat();
    // Ends the fight where the player stands, as a flight does: no fight flag, no
    // encounter, no checkpoint.
    void endFight();

    // Save document. Reading throws SaveFormatError on a document it cannot use.
    Json toSaveJson() const;
    std::vector<std::string> layersVisitedForSave() const;
    void applySaveJson(const Json& document);

    // Copies of world records as a new game (or cycle) takes them.
    static ItemDefinition cloneItem(const ItemDefinition& item);

private:
    using Handler = std::function<CommandResult(const std::vector<std::string>&)>;
    const Handler* resolveHandler(const std::string& word);
    void buildHandlers();
    void copyWorldTables();
    void enterStartRoom();
    // Wires the session's combat engine to its tables (the combat bridge).
    void attachCombatEngine();
    void captureCombatCheckpoint();
    void clearCombatCheckpoint();
    CombatEncounter buildEncounter(const std::vector<const MonsterState*>& candidates);
    void refundCommand(const CombatCommand& command);
    void applyBossVictoryFlags(const std::vector<std::string>& handledIds, std::vector<std::string>& lines,
                               std::vector<std::string>& bossLines);

    OrderedMap<std::string, Handler> _handlers;
};

}  // namespace vorn
