#pragma once
// The twenty sound effects by name. The order carries no meaning.
#include <array>
#include <string>
#include <string_view>

namespace vorn {

enum class GameSfx {
    uiClick,
    uiOpenPanel,
    uiClosePanel,
    exploreFootstep,
    explorePickup,
    exploreDrop,
    exploreUseItem,
    exploreTalk,
    exploreMapOpen,
    exploreRoomEnter,
    combatBattleStart,
    combatAttack,
    combatHit,
    combatMiss,
    combatSkill,
    combatHeal,
    combatStatus,
    combatFlee,
    combatVictory,
    combatDefeat,
};

inline constexpr std::array<GameSfx, 20> allGameSfx = {
    GameSfx::uiClick,          GameSfx::uiOpenPanel,      GameSfx::uiClosePanel,   GameSfx::exploreFootstep,
    GameSfx::explorePickup,    GameSfx::exploreDrop,      GameSfx::exploreUseItem, GameSfx::exploreTalk,
    GameSfx::exploreMapOpen,   GameSfx::exploreRoomEnter, GameSfx::combatBattleStart, GameSfx::combatAttack,
    GameSfx::combatHit,        GameSfx::combatMiss,       GameSfx::combatSkill,    GameSfx::combatHeal,
    GameSfx::combatStatus,     GameSfx::combatFlee,       GameSfx::combatVictory,  GameSfx::combatDefeat,
};

// "assets/audio/sfx/ui/click.ogg" and so on.
std::string_view assetPath(GameSfx sfx);
// The desktop file key of the asset path (AudioAssets::resolve).
std::string resolvedPath(GameSfx sfx);
// "uiClick" and so on.
std::string_view gameSfxName(GameSfx sfx);

}  // namespace vorn
