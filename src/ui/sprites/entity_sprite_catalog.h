#pragma once
// Sprite sheets by combatant template id ("player", a companion id or a monster id).
#include <array>
#include <optional>
#include <string>

#include "support/asset_bundle.h"
#include "support/json_read.h"
#include "support/ordered_map.h"

namespace vorn {

enum class EntitySpriteClip { idle, attack, damaged, victory };
inline constexpr std::array<EntitySpriteClip, 4> kAllSpriteClips = {
    EntitySpriteClip::idle, EntitySpriteClip::attack, EntitySpriteClip::damaged, EntitySpriteClip::victory};
std::string_view name(EntitySpriteClip clip);

struct SpriteClipDef {
    int row = 0;
    int frames = 8;
    bool loop = false;

    static SpriteClipDef fromJson(const Json& object, const std::string& what);
};

struct SpriteSheetDef {
    std::string sheet;
    int frameSize = 64;
    int stepMs = 120;
    OrderedMap<EntitySpriteClip, SpriteClipDef> clips;

    static SpriteSheetDef fromJson(const Json& object, const std::string& what);

    const SpriteClipDef* clipDef(EntitySpriteClip clip) const { return clips.find(clip); }
    bool hasSheet() const;
    // How long an acting unit holds a playback step: its attack clip's length.
    int clipDurationMs() const;
};

class SpriteCatalog {
public:
    static constexpr const char* kAssetPath = "assets/data/sprites.json";

    static SpriteCatalog loadFromAssets(const AssetBundle& assets);
    static SpriteCatalog fromJson(const Json& object);

    const SpriteSheetDef* defFor(const std::string& templateId) const { return sheets.find(templateId); }

    OrderedMap<std::string, SpriteSheetDef> sheets;
};

}  // namespace vorn
