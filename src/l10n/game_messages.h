#pragma once
// The in-game sentence catalogue of one language: message key to template.
// The engine never writes sentences itself; it names a key and hands over the
// values of the key's placeholders.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/asset_bundle.h"
#include "support/ordered_map.h"

namespace vorn {

// One placeholder value: texts as they stand, whole numbers in plain decimal.
class MsgArg {
public:
    MsgArg(std::string s) : _text(std::move(s)) {}
    MsgArg(std::string_view s) : _text(s) {}
    MsgArg(const char* s) : _text(s) {}
    MsgArg(int v) : _text(std::to_string(v)) {}
    MsgArg(long v) : _text(std::to_string(v)) {}
    MsgArg(long long v) : _text(std::to_string(v)) {}
    MsgArg(unsigned v) : _text(std::to_string(v)) {}
    MsgArg(unsigned long v) : _text(std::to_string(v)) {}
    // The name of a thing rather than a being: Korean joins it with 에, not 에게.
    static MsgArg thing(std::string s) {
        MsgArg a(std::move(s));
        a._thing = true;
        return a;
    }
    const std::string& text() const { return _text; }
    bool isThing() const { return _thing; }

private:
    std::string _text;
    bool _thing = false;
};

using MsgParams = std::vector<std::pair<std::string, MsgArg>>;

class GameMessages {
public:
    using Table = OrderedMap<std::string, std::string>;

    GameMessages() = default;
    explicit GameMessages(Table table) : _table(std::move(table)) {}

    // The language's own file with en_US for every key it lacks, else en_US, else
    // an empty catalogue. Never fails. Only a language whose own file loaded is
    // cached (one language at a time).
    static std::shared_ptr<const GameMessages> load(const std::string& tag, const AssetBundle& assets);
    // Why the English catalogue, the one every language falls back on, cannot be
    // used ("missing", a parse error ...); nullopt when it can.
    static std::optional<std::string> englishProblem(const AssetBundle& assets);
    static void clearCache();

    static std::string assetPath(std::string_view tag) {
        return "assets/l10n/messages/" + std::string(tag) + ".json";
    }

    // The template, or the key itself when the catalogue lacks it.
    std::string operator[](std::string_view key) const;
    bool has(std::string_view key) const { return _table.contains(std::string(key)); }
    const Table& table() const { return _table; }

    // Fills "{name}" placeholders in one forward pass; inserted values are never
    // scanned again, so text a player typed cannot pull in other values.
    std::string msg(std::string_view key, const MsgParams& params = {}) const;
    static std::string format(std::string_view templ, const MsgParams& params);

#define VORN_MSG(name, key) \
    std::string name() const { return (*this)[key]; }
    // Command road
    VORN_MSG(emptyInputHint, "empty_input_hint")
    VORN_MSG(gameOver, "game_over")
    VORN_MSG(helpText, "help_text")
    VORN_MSG(mapToggleHint, "map_toggle_hint")
    VORN_MSG(talkNoNpc, "talk_no_npc")
    VORN_MSG(combatTurnModeHint, "combat_turn_mode_hint")
    VORN_MSG(combatNoEnemy, "combat_no_enemy")
    // Rooms and movement
    VORN_MSG(roomTooDarkNeedLight, "room_too_dark_need_light")
    VORN_MSG(roomUnknown, "room_unknown")
    VORN_MSG(moveTooDark, "move_too_dark")
    VORN_MSG(moveInCombat, "move_in_combat")
    VORN_MSG(moveBlocked682Pit, "move_blocked_682_pit")
    VORN_MSG(moveBlockedCellBlock, "move_blocked_cell_block")
    VORN_MSG(graveGateOpened, "grave_gate_opened")
    // Companions
    VORN_MSG(companionRecruitDefault, "companion_recruit_default")
    // Inventory
    VORN_MSG(inventoryEmpty, "inventory_empty")
    VORN_MSG(inventoryCompanionsHeader, "inventory_companions_header")
    VORN_MSG(defaultBagLabel, "default_bag_label")
    // Take, drop, use, scrolls
    VORN_MSG(takeWhat, "take_what")
    VORN_MSG(takeNothingHere, "take_nothing_here")
    VORN_MSG(combatCannotTake, "combat_cannot_take")
    VORN_MSG(dropWhat, "drop_what")
    VORN_MSG(dropCannotDropBag, "drop_cannot_drop_bag")
    VORN_MSG(combatCannotDrop, "combat_cannot_drop")
    VORN_MSG(useWhat, "use_what")
    VORN_MSG(scrollUsageHint, "scroll_usage_hint")
    VORN_MSG(scrollPickDestination, "scroll_pick_destination")
    VORN_MSG(scrollNotOwned, "scroll_not_owned")
    VORN_MSG(scrollCombatBlocked, "scroll_combat_blocked")
    VORN_MSG(scrollDestinationInvalid, "scroll_destination_invalid")
    // Talk
    VORN_MSG(talkGreetDefault, "talk_greet_default")
    VORN_MSG(talkExtraDefault, "talk_extra_default")
    VORN_MSG(talkScp079Unlock, "talk_scp079_unlock")
    // Combat
    VORN_MSG(playerName, "player_name")
    VORN_MSG(combatFleeFailed, "combat_flee_failed")
    VORN_MSG(combatFleeCommandPending, "combat_flee_command_pending")
    VORN_MSG(combatVictoryDefault, "combat_victory_default")
    VORN_MSG(combatFled, "combat_fled")
    VORN_MSG(combatFleeAttempt, "combat_flee_attempt")
    VORN_MSG(combatFleeSuccessRound, "combat_flee_success_round")
    // Controller
    VORN_MSG(mapShown, "map_shown")
    VORN_MSG(mapHidden, "map_hidden")
    VORN_MSG(continueJourneyBanner, "continue_journey")
    VORN_MSG(mainClearAnnounced, "main_clear_announced")
    VORN_MSG(mainClearContinueHint, "main_clear_continue_hint")
    VORN_MSG(siteClearAnnounced, "site_clear_announced")
    VORN_MSG(siteClearContinueHint, "site_clear_continue_hint")
    // Combat screen
    VORN_MSG(turnCombatStarted, "turn_combat_started")
    VORN_MSG(combatChargeHint, "combat_charge_hint")
    VORN_MSG(meleeStarted, "melee_started")
    VORN_MSG(meleeCannotStart, "melee_cannot_start")
    VORN_MSG(meleeHpTooLow, "melee_hp_too_low")
    VORN_MSG(meleeCancelPending, "melee_cancel_pending")
    VORN_MSG(meleeCancelled, "melee_cancelled")
    VORN_MSG(meleeStoppedLowHp, "melee_stopped_low_hp")
    // Punctuation of the language: what stands between the names of a list
    // (", " in the European languages, "、" in Chinese and Japanese).
    VORN_MSG(listSeparator, "list_separator")
#undef VORN_MSG

    // The parts joined with the language's list separator.
    std::string joinList(const std::vector<std::string>& parts) const;
    // One spoken line of a dialogue in the story log, quoted the way the language
    // quotes speech ("Name: “text”", "Name：「text」").
    std::string talkDialogueLine(const MsgArg& name, const MsgArg& text) const {
        return msg("talk_dialogue_line", {{"name", name}, {"text", text}});
    }

    std::string roomExits(const MsgArg& dirs) const { return msg("room_exits", {{"dirs", dirs}}); }
    std::string roomMonsterPresent(const MsgArg& rankTag, const MsgArg& label, int hp, int maxHp) const {
        return msg("room_monster_present", {{"rank_tag", rankTag}, {"label", label}, {"hp", hp}, {"max_hp", maxHp}});
    }
    std::string roomNpcPresent(const MsgArg& emoji, const MsgArg& name, const MsgArg& title) const {
        return msg("room_npc_present", {{"emoji", emoji}, {"name", name}, {"title", title}});
    }
    std::string roomItemsVisible(const MsgArg& items) const { return msg("room_items_visible", {{"items", items}}); }
    std::string moveCannotGo(const MsgArg& dir) const { return msg("move_cannot_go", {{"dir", dir}}); }
    std::string unknownCommand(const MsgArg& cmd) const { return msg("unknown_command", {{"cmd", cmd}}); }
    std::string inventoryHeader(const MsgArg& bagLabel, int weight, int capacity, int count) const {
        return msg("inventory_header",
                   {{"bag_label", bagLabel}, {"weight", weight}, {"capacity", capacity}, {"count", count}});
    }
    std::string inventoryHpLine(int hp, int maxHp) const {
        return msg("inventory_hp_line", {{"hp", hp}, {"max_hp", maxHp}});
    }
    std::string inventoryAtkDefLine(int atk, int def) const {
        return msg("inventory_atk_def_line", {{"atk", atk}, {"def", def}});
    }
    std::string inventoryGoldScoreLine(int gold, int score) const {
        return msg("inventory_gold_score_line", {{"gold", gold}, {"score", score}});
    }
    std::string takePickedUp(const MsgArg& name, const MsgArg& extra) const {
        return msg("take_picked_up", {{"name", name}, {"extra", extra}});
    }
    std::string takeOverweight(int capacity) const { return msg("take_overweight", {{"capacity", capacity}}); }
    std::string takeCannotPickUp(const MsgArg& name) const { return msg("take_cannot_pick_up", {{"name", name}}); }
    std::string takeNotFound(const MsgArg& ref) const { return msg("take_not_found", {{"ref", ref}}); }
    std::string takeMultiple(const MsgArg& items) const { return msg("take_multiple", {{"items", items}}); }
    std::string dropDropped(const MsgArg& name) const { return msg("drop_dropped", {{"name", name}}); }
    std::string dropNotFound(const MsgArg& ref) const { return msg("drop_not_found", {{"ref", ref}}); }
    std::string useDefault(const MsgArg& name) const { return msg("use_default", {{"name", name}}); }
    std::string useHealDefault(int amount) const { return msg("use_heal_default", {{"amount", amount}}); }
    std::string useSkillRestoreFull(const MsgArg& name) const {
        return msg("use_skill_restore_full", {{"name", name}});
    }
    std::string useSkillRestoreCombatOnly(const MsgArg& name) const {
        return msg("use_skill_restore_combat_only", {{"name", name}});
    }
    std::string useCannotUse(const MsgArg& name) const { return msg("use_cannot_use", {{"name", name}}); }
    std::string useNotFound(const MsgArg& ref) const { return msg("use_not_found", {{"ref", ref}}); }
    std::string scrollTeleportSuccess(const MsgArg& roomName) const {
        return msg("scroll_teleport_success", {{"room_name", roomName}});
    }
    std::string scrollAlreadyHere(const MsgArg& roomName) const {
        return msg("scroll_already_here", {{"room_name", roomName}});
    }
    std::string talkNpcHeader(const MsgArg& name, const MsgArg& title) const {
        return msg("talk_npc_header", {{"name", name}, {"title", title}});
    }
    std::string talkQuestAskDefault(const MsgArg& item) const {
        return msg("talk_quest_ask_default", {{"item", item}});
    }
    std::string talkQuestSubmitThanks(const MsgArg& name) const {
        return msg("talk_quest_submit_thanks", {{"name", name}});
    }
    std::string talkQuestSubmitReward(const MsgArg& item) const {
        return msg("talk_quest_submit_reward", {{"item", item}});
    }
    // Handed in before the character ever asked: no promise to speak of.
    std::string talkQuestSubmitRewardUnasked(const MsgArg& item) const {
        return msg("talk_quest_submit_reward_unasked", {{"item", item}});
    }
    std::string combatEnemiesAppeared(const MsgArg& names) const {
        return msg("combat_enemies_appeared", {{"names", names}});
    }
    // One enemy is announced in the singular, where the language has its own line for it.
    std::string combatEnemiesAppeared(const std::vector<std::string>& names) const {
        const char* key = names.size() == 1 && has("combat_enemy_appeared") ? "combat_enemy_appeared"
                                                                              : "combat_enemies_appeared";
        return msg(key, {{"names", joinList(names)}});
    }
    std::string combatFleeFailedBlocked(const MsgArg& name) const {
        return msg("combat_flee_failed_blocked", {{"name", name}});
    }
    std::string combatRewardGoldExp(int gold, int exp) const {
        return msg("combat_reward_gold_exp", {{"gold", gold}, {"exp", exp}});
    }
    std::string combatDefeat() const { return msg("combat_defeat", {{"penalty", 100}}); }
    std::string deathPenalty() const { return msg("death_penalty", {{"penalty", 100}}); }
    std::string combatAttack(const MsgArg& attacker, const MsgArg& target, int damage) const {
        return msg("combat_attack", {{"attacker", attacker}, {"target", target}, {"damage", damage}});
    }
    std::string combatCrit(const MsgArg& attacker, const MsgArg& target, int damage) const {
        return msg("combat_crit", {{"attacker", attacker}, {"target", target}, {"damage", damage}});
    }
    std::string combatSkill(const MsgArg& attacker, const MsgArg& target, int damage) const {
        return msg("combat_skill", {{"attacker", attacker}, {"target", target}, {"damage", damage}});
    }
    std::string combatHeal(const MsgArg& healer, const MsgArg& target, int amount) const {
        return msg("combat_heal", {{"healer", healer}, {"target", target}, {"amount", amount}});
    }
    std::string combatMiss(const MsgArg& attacker, const MsgArg& target) const {
        return msg("combat_miss", {{"attacker", attacker}, {"target", target}});
    }
    std::string combatItemUse(const MsgArg& user, const MsgArg& item, const MsgArg& target, int amount) const {
        return msg("combat_item_use", {{"user", user}, {"item", item}, {"target", target}, {"amount", amount}});
    }
    std::string statusApply(const MsgArg& target, const MsgArg& emoji, const MsgArg& effect) const {
        return msg("status_apply", {{"target", target}, {"emoji", emoji}, {"effect", effect}});
    }
    std::string statusResist(const MsgArg& target, const MsgArg& effect) const {
        return msg("status_resist", {{"target", target}, {"effect", effect}});
    }
    // A new game plus is counted in cycles: the first one after the first journey
    // is cycle 1. Languages that count playthroughs instead (周目, 회차) say
    // {playthrough}, one more: that same cycle is the second playthrough.
    static MsgParams cycleParams(int cycle) {
        return {{"cycle", cycle}, {"playthrough", static_cast<long long>(cycle) + 1}};
    }
    std::string ngPlusStarted(int cycle) const { return msg("ng_plus_started", cycleParams(cycle)); }
    std::string scoreNgCycle(int cycle) const { return msg("score_ng_cycle", cycleParams(cycle)); }
    std::string combatRoundStart(int round) const { return msg("combat_round_start", {{"round", round}}); }
    std::string meleeRoundContinue(int round) const { return msg("melee_round_continue", {{"round", round}}); }
    std::string monsterRankName(std::string_view rank) const { return (*this)["monster_rank_" + std::string(rank)]; }
    // Item kinds and companion roles stay English words in data and saves; the
    // player reads them in the catalogue's language.
    std::string itemTypeName(std::string_view type) const { return (*this)["item_type_" + std::string(type)]; }
    std::string companionRoleName(std::string_view role) const {
        return (*this)["companion_role_" + std::string(role)];
    }
    std::string mapDirName(std::string_view dir) const { return (*this)["map_dir_" + std::string(dir)]; }
    std::string mapLayerName(std::string_view layer) const { return (*this)["map_layer_" + std::string(layer)]; }

private:
    Table _table;
};

using MessagesPtr = std::shared_ptr<const GameMessages>;

}  // namespace vorn
