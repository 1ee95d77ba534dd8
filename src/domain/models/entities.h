#pragma once
// The world's records. One class serves as loaded definition and as live game state:
// the session copies every definition when a game starts and changes only its copies.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/models/combat_effects.h"
#include "domain/models/enums.h"
#include "domain/models/map_meta.h"
#include "support/json_read.h"
#include "support/ordered_map.h"

namespace vorn {

class GameSession;
class GameMessages;

// Scripted behaviour installed on a session's copies; returns a text to show, or none.
using SessionHook = std::function<std::optional<std::string>(GameSession&)>;
using TextMap = OrderedMap<std::string, std::string>;

struct ItemDefinition {
    std::string id;
    std::string name;
    // The name in the world's base (English) file, which a player may type in any
    // language; the same as `name` when no overlay renamed the item.
    std::string englishName;
    std::string desc;
    ItemType type = ItemType::treasure;
    bool usable = false;
    bool takeable = true;
    std::string useMsg;
    int weight = 1;
    int value = 0;
    int heal = 0;
    int dmgBonus = 0;
    int defBonus = 0;
    std::string emoji;
    std::string icon;
    int capacity = 0;
    std::vector<CombatEffectApplication> combatEffects;
    int skillCharges = 0;
    int skillMaxBonus = 0;
    bool combatOnly = false;
    SessionHook onUse;

    static ItemDefinition fromJson(const Json& object);

    std::string label() const { return emoji.empty() ? name : emoji + " " + name; }
    // `lowerRef` is a reference already trimmed and lower-cased. The whole name in
    // the player's language or in English, or the id, in any letter case.
    bool isCalled(const std::string& lowerRef) const;
    // A piece of either name (any letter case), for the commands that take fragments.
    bool nameContains(const std::string& lowerRef) const;
    std::string iconAsset() const { return icon.empty() ? "assets/images/items/" + id + ".png" : icon; }
    bool stackable() const {
        return type == ItemType::food || type == ItemType::treasure || type == ItemType::material;
    }
    bool isSkillRestoreOnly() const {
        return skillCharges > 0 && heal < 1 && combatEffects.empty() && skillMaxBonus < 1;
    }
    bool blockedOutsideCombat() const { return combatOnly || skillCharges > 0; }
    // What the item adds to the bag's load: only blades and plates weigh anything.
    int carriedWeight() const { return type == ItemType::weapon || type == ItemType::armor ? weight : 0; }
};

struct MonsterState {
    std::string id;
    std::string name;
    std::string desc;
    int maxHp = 0;
    int hp = 0;
    int attack = 0;
    int defense = 0;
    int speed = 5;
    EnemyAiType aiType = EnemyAiType::normal;
    MonsterRank rank = MonsterRank::normal;
    std::vector<std::string> loot;
    int exp = 10;
    int gold = 0;
    bool hostile = true;
    bool thing = false;  // a gate or a core rather than a creature; the log's grammar follows
    std::shared_ptr<const TextMap> dialog;  // never read by the rules; kept and shared
    std::string emoji;
    bool alive = true;
    std::vector<CombatEffectApplication> onHitEffects;
    std::vector<CombatEffectApplication> skillEffects;
    std::shared_ptr<const CombatRules> combatRules;

    static MonsterState fromJson(const Json& object);

    std::string label() const { return emoji.empty() ? name : emoji + " " + name; }
    MonsterState clone() const { return *this; }
};

std::string monsterRankDisplayName(MonsterRank rank, const GameMessages& messages);

struct NpcState {
    std::string id;
    std::string name;
    std::string title;
    std::string desc;
    NpcType type = NpcType::wanderer;
    TextMap dialogs;
    std::vector<std::pair<std::string, int>> tradeItems;
    std::vector<ItemType> buysTypes;
    std::optional<std::string> questItem;
    std::optional<std::string> questReward;
    int questScore = 30;
    std::optional<std::string> giveItem;
    std::string emoji;
    std::string portrait;
    std::optional<std::string> companionId;
    std::optional<std::string> recruitItem;
    std::string abilityDesc;
    bool questDone = false;
    bool metBefore = false;

    static NpcState fromJson(const Json& object);
};

struct CompanionBonus {
    int dmg = 0;
    int def = 0;
    int hp = 0;
};

// What a won fight looked like to a companion about to speak after it.
struct VictoryScene {
    std::size_t allies = 0;        // the hero and every companion who fought, fallen ones too
    bool ownSkillStruck = false;   // the speaker's own skill struck a foe
    bool anyoneHurt = false;       // an ally still standing is below full hit points
};

struct CompanionState {
    std::string id;
    std::string name;
    std::string desc;
    CompanionRole role = CompanionRole::warrior;
    int maxHp = 50;
    int hp = 50;
    int atk = 5;
    int defense = 2;
    int speed = 6;
    std::string abilityDesc;
    // What the party listing calls this companion where the language gives the role
    // a sex (a warrior who is a woman is a "guerrière"); empty: the role's own word.
    std::string roleName;
    std::optional<std::string> recruitItem;
    std::string recruitMsg;
    std::string emoji;
    std::optional<std::string> npcId;
    std::optional<std::string> portrait;
    bool recruited = false;
    int skillChargeMax = 2;
    int skillCharges = 2;

    static CompanionState fromJson(const Json& object);

    CompanionState withNpcAppearance(const NpcState& npc) const;
    CompanionBonus getBonus() const;
    // How many victory lines each role has in the catalogue ("companion_banter_"
    // + role, then the same key with "_2", "_3").
    static constexpr int kBanterLines = 3;
    // `variant` 0 is the role's first line; a variant the catalogue lacks falls
    // back to it.
    std::string banter(const GameMessages& messages, int variant = 0) const;
    // The variants, in order, that are true of `scene` and that the catalogue has;
    // empty when nothing this companion could say fits the fight.
    std::vector<int> banterVariants(const GameMessages& messages, const VictoryScene& scene) const;
    std::string recruitDisplay(const GameMessages& messages) const;
    std::string roleDisplay(const GameMessages& messages) const;
};

// Answers the description conditions; the caller knows the live game.
struct DescTests {
    std::function<bool(const std::string&)> flagSet;
    std::function<bool(const std::string&)> itemHeld;
    std::function<bool(const std::string&)> monsterAlive;
    // Whether the player has light here (a lamp in the bag, a companion's staff);
    // unset counts as no light.
    std::function<bool()> lit;
};

struct RoomDescPart {
    std::string text;
    std::optional<std::string> hasItem;
    std::optional<std::string> missingItem;
    std::optional<std::string> inventoryHas;
    std::optional<std::string> inventoryMissing;
    std::vector<std::string> inventoryMissingAll;
    std::optional<std::string> monsterAlive;
    std::optional<std::string> monsterDead;
    std::optional<std::string> flag;
    std::optional<std::string> missingFlag;
    // Shown only with (true) or only without (false) a light, whatever gives it.
    std::optional<bool> light;

    static RoomDescPart fromJson(const Json& object, const std::string& what);
    bool matches(const DescTests& tests, const std::vector<std::string>& roomItems) const;
};

struct RoomState {
    std::string id;
    std::string name;
    std::string desc;
    std::shared_ptr<const std::vector<RoomDescPart>> descParts;
    std::string emoji;
    OrderedMap<Direction, std::string> exits;
    bool dark = false;
    std::vector<std::string> items;
    // How many units of each id among `items` the player put down here. Taking one of
    // them back scores nothing, or dropping and taking a knife would score for ever.
    OrderedMap<std::string, int> dropped;
    std::optional<std::string> npcId;
    std::optional<std::string> monsterId;
    std::vector<std::string> monsterIds;
    bool visited = false;
    SessionHook onEnter;
    RoomMapMeta map;

    static RoomState fromJson(const Json& object);

    std::vector<std::string> resolveMonsterIds() const;
    std::string composedDesc(const DescTests& tests) const;
};

}  // namespace vorn
