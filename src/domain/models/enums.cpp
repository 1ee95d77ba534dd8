/*
 * Converts the world's enum values to names and text back to values. The name tables stand in
 * enumerator order, so a table position and an enum value turn into each other by a plain cast.
 * Parsing comes in three kinds: one throws on an unknown word, one settles for the normal value,
 * and the direction parses return nothing.
 */
#include "domain/models/enums.h"

#include "support/errors.h"
#include "support/unicode.h"

namespace vorn {
namespace {

// The order must match the enum: ItemType::potion has the value 3, and "potion" stands at index 3.
// With an entry too few the array would still compile and end in an empty name.
constexpr std::array<std::string_view, 16> kItemTypeNames = {
    "key", "weapon", "armor", "potion", "treasure", "tool", "light", "scroll",
    "food", "quest", "material", "book", "ring", "amulet", "mineral", "bag"};
constexpr std::array<std::string_view, 11> kNpcTypeNames = {
    "merchant", "quest", "wiseman", "healer", "beggar", "guardian",
    "wanderer", "innkeeper", "blacksmith", "hunter", "priestess"};
constexpr std::array<std::string_view, 5> kRoleNames = {"warrior", "rogue", "mage", "healer", "scout"};
constexpr std::array<std::string_view, 3> kRankNames = {"normal", "elite", "boss"};
constexpr std::array<std::string_view, 3> kAiNames = {"normal", "lowHpTarget", "boss"};
constexpr std::array<std::string_view, 6> kDirNames = {"north", "south", "east", "west", "up", "down"};

// Input is lower-cased but not trimmed, so "Weapon" parses and " weapon" throws. A table used here
// must be wholly lower case, or its entry could not match.
template <class E, std::size_t N>
E strictParse(std::string_view s, const std::array<std::string_view, N>& names, const char* what) {
    const std::string lower = unicode::toLower(s);
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == lower) return static_cast<E>(i);
    }
    throw StateError(std::string("unknown ") + what + " \"" + std::string(s) + "\"");
}

}  // namespace

// The index is not checked, here or in the overloads below, so a value cast from an outside number
// must be in range first.
std::string_view name(ItemType v) { return kItemTypeNames[static_cast<std::size_t>(v)]; }
std::string_view name(NpcType v) { return kNpcTypeNames[static_cast<std::size_t>(v)]; }
std::string_view name(CompanionRole v) { return kRoleNames[static_cast<std::size_t>(v)]; }
std::string_view name(MonsterRank v) { return kRankNames[static_cast<std::size_t>(v)]; }
std::string_view name(EnemyAiType v) { return kAiNames[static_cast<std::size_t>(v)]; }
std::string_view name(Direction v) { return kDirNames[static_cast<std::size_t>(v)]; }

ItemType itemTypeFromString(std::string_view s) { return strictParse<ItemType>(s, kItemTypeNames, "item type"); }
NpcType npcTypeFromString(std::string_view s) { return strictParse<NpcType>(s, kNpcTypeNames, "NPC type"); }
CompanionRole companionRoleFromString(std::string_view s) {
    return strictParse<CompanionRole>(s, kRoleNames, "companion role");
}

MonsterRank monsterRankFromString(std::string_view s) {
    const std::string upper = unicode::toUpper(s);
    if (upper == "ELITE") return MonsterRank::elite;
    if (upper == "BOSS") return MonsterRank::boss;
    return MonsterRank::normal;
}

EnemyAiType enemyAiTypeFromString(std::string_view s) {
    const std::string lower = unicode::toLower(s);
    if (lower == "low_hp" || lower == "lowhp") return EnemyAiType::lowHpTarget;
    if (lower == "boss") return EnemyAiType::boss;
    return EnemyAiType::normal;
}

std::optional<Direction> directionFromWorldKey(std::string_view s) {
    for (std::size_t i = 0; i < kDirNames.size(); ++i) {
        if (kDirNames[i] == s) return static_cast<Direction>(i);
    }
    return std::nullopt;
}

std::optional<Direction> directionFromString(std::string_view s) {
    const std::string t = unicode::toLower(unicode::trim(s));
    for (std::size_t i = 0; i < kDirNames.size(); ++i) {
        // One letter is enough because the six initials differ: " N " becomes "n" and gives north,
        // while "no" gives nothing.
        if (t == kDirNames[i] || (t.size() == 1 && t[0] == kDirNames[i][0])) return static_cast<Direction>(i);
    }
    return std::nullopt;
}

}  // namespace vorn
