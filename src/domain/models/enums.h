#pragma once
// Enumerations of the world records. Value names are lower camel case and also build
// message keys ("monster_rank_" + name, "map_dir_" + name, "companion_banter_" + name).
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

enum class ItemType { key, weapon, armor, potion, treasure, tool, light, scroll, food, quest, material, book, ring, amulet, mineral, bag };
enum class NpcType { merchant, quest, wiseman, healer, beggar, guardian, wanderer, innkeeper, blacksmith, hunter, priestess };
enum class CompanionRole { warrior, rogue, mage, healer, scout };
enum class MonsterRank { normal, elite, boss };
enum class EnemyAiType { normal, lowHpTarget, boss };
enum class Direction { north, south, east, west, up, down };

inline constexpr std::array<ItemType, 16> kAllItemTypes = {
    ItemType::key, ItemType::weapon, ItemType::armor, ItemType::potion, ItemType::treasure, ItemType::tool,
    ItemType::light, ItemType::scroll, ItemType::food, ItemType::quest, ItemType::material, ItemType::book,
    ItemType::ring, ItemType::amulet, ItemType::mineral, ItemType::bag};
inline constexpr std::array<NpcType, 11> kAllNpcTypes = {
    NpcType::merchant, NpcType::quest, NpcType::wiseman, NpcType::healer, NpcType::beggar, NpcType::guardian,
    NpcType::wanderer, NpcType::innkeeper, NpcType::blacksmith, NpcType::hunter, NpcType::priestess};
inline constexpr std::array<CompanionRole, 5> kAllCompanionRoles = {
    CompanionRole::warrior, CompanionRole::rogue, CompanionRole::mage, CompanionRole::healer, CompanionRole::scout};
inline constexpr std::array<Direction, 6> kAllDirections = {
    Direction::north, Direction::south, Direction::east, Direction::west, Direction::up, Direction::down};

std::string_view name(ItemType v);
std::string_view name(NpcType v);
std::string_view name(CompanionRole v);
std::string_view name(MonsterRank v);
std::string_view name(EnemyAiType v);
std::string_view name(Direction v);

// Strict parses: the whole text lower-cased must name a value; otherwise a StateError.
ItemType itemTypeFromString(std::string_view s);
NpcType npcTypeFromString(std::string_view s);
CompanionRole companionRoleFromString(std::string_view s);

// Lenient parses.
MonsterRank monsterRankFromString(std::string_view s);   // upper-cased ELITE / BOSS, else normal
EnemyAiType enemyAiTypeFromString(std::string_view s);  // lower-cased low_hp / lowhp / boss, else normal

// World files: the exact key spelling only.
std::optional<Direction> directionFromWorldKey(std::string_view s);
// Saves: lower-cased and trimmed; full name or first letter.
std::optional<Direction> directionFromString(std::string_view s);

}  // namespace vorn
