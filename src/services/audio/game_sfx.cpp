/*
 * Maps each effect to its asset path and to its name through two switch tables. The path table
 * feeds resolvedPath(), whose key the audio service checks and hands to a player when the effect's
 * turn comes. Both tables return views of string literals, which last for the whole run, so
 * callers may keep them. A new effect needs an entry in the enum, in allGameSfx and in both
 * switches.
 */
#include "services/audio/game_sfx.h"

#include "services/audio/audio_assets.h"

namespace vorn {

// The switch has no default on purpose of coverage: compilers that check enum switches can then
// warn when an enumerator has no path.
std::string_view assetPath(GameSfx sfx) {
    switch (sfx) {
        case GameSfx::uiClick: return "assets/audio/sfx/ui/click.ogg";
        case GameSfx::uiOpenPanel: return "assets/audio/sfx/ui/open_panel.ogg";
        case GameSfx::uiClosePanel: return "assets/audio/sfx/ui/close_panel.ogg";
        case GameSfx::exploreFootstep: return "assets/audio/sfx/explore/footstep.ogg";
        case GameSfx::explorePickup: return "assets/audio/sfx/explore/pickup.ogg";
        case GameSfx::exploreDrop: return "assets/audio/sfx/explore/drop.ogg";
        case GameSfx::exploreUseItem: return "assets/audio/sfx/explore/use_item.ogg";
        case GameSfx::exploreTalk: return "assets/audio/sfx/explore/talk.ogg";
        case GameSfx::exploreMapOpen: return "assets/audio/sfx/explore/map_open.ogg";
        case GameSfx::exploreRoomEnter: return "assets/audio/sfx/explore/room_enter.ogg";
        case GameSfx::combatBattleStart: return "assets/audio/sfx/combat/battle_start.ogg";
        case GameSfx::combatAttack: return "assets/audio/sfx/combat/attack.ogg";
        case GameSfx::combatHit: return "assets/audio/sfx/combat/hit.ogg";
        case GameSfx::combatMiss: return "assets/audio/sfx/combat/miss.ogg";
        case GameSfx::combatSkill: return "assets/audio/sfx/combat/skill.ogg";
        case GameSfx::combatHeal: return "assets/audio/sfx/combat/heal.ogg";
        case GameSfx::combatStatus: return "assets/audio/sfx/combat/status.ogg";
        case GameSfx::combatFlee: return "assets/audio/sfx/combat/flee.ogg";
        case GameSfx::combatVictory: return "assets/audio/sfx/combat/victory.ogg";
        case GameSfx::combatDefeat: return "assets/audio/sfx/combat/defeat.ogg";
    }
    // Reached only by a value outside the enum, such as a bad cast from an integer. The empty view
    // stands for "no path".
    return {};
}

// Returns an owned string, because the key is built by resolve() and is not one of the literals
// above. The key is worked out anew on each call, not cached.
std::string resolvedPath(GameSfx sfx) { return AudioAssets::resolve(assetPath(sfx)); }

// Each name repeats the enumerator's spelling, so renaming an enumerator means changing its string
// here by hand.
std::string_view gameSfxName(GameSfx sfx) {
    switch (sfx) {
        case GameSfx::uiClick: return "uiClick";
        case GameSfx::uiOpenPanel: return "uiOpenPanel";
        case GameSfx::uiClosePanel: return "uiClosePanel";
        case GameSfx::exploreFootstep: return "exploreFootstep";
        case GameSfx::explorePickup: return "explorePickup";
        case GameSfx::exploreDrop: return "exploreDrop";
        case GameSfx::exploreUseItem: return "exploreUseItem";
        case GameSfx::exploreTalk: return "exploreTalk";
        case GameSfx::exploreMapOpen: return "exploreMapOpen";
        case GameSfx::exploreRoomEnter: return "exploreRoomEnter";
        case GameSfx::combatBattleStart: return "combatBattleStart";
        case GameSfx::combatAttack: return "combatAttack";
        case GameSfx::combatHit: return "combatHit";
        case GameSfx::combatMiss: return "combatMiss";
        case GameSfx::combatSkill: return "combatSkill";
        case GameSfx::combatHeal: return "combatHeal";
        case GameSfx::combatStatus: return "combatStatus";
        case GameSfx::combatFlee: return "combatFlee";
        case GameSfx::combatVictory: return "combatVictory";
        case GameSfx::combatDefeat: return "combatDefeat";
    }
    // As with the paths, a value outside the enum gives an empty view and no error.
    return {};
}

}  // namespace vorn
