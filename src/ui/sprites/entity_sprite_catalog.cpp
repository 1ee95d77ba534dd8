/*
 * Turns the sprite JSON into sheet definitions keyed by template id. loadFromAssets parses the
 * text and hands it to fromJson, which builds a sheet from each object entry, and the sheet in
 * turn builds its clips. Entries and clips that are not objects are passed over.
 */
#include "ui/sprites/entity_sprite_catalog.h"

#include <algorithm>

#include "support/unicode.h"

namespace vorn {

std::string_view name(EntitySpriteClip clip) {
    // Indexed by the enum's value, so the order must match EntitySpriteClip; these words are also
    // the clip keys in the JSON.
    static constexpr std::array<std::string_view, 4> names = {"idle", "attack", "damaged", "victory"};
    return names[static_cast<std::size_t>(clip)];
}

SpriteClipDef SpriteClipDef::fromJson(const Json& object, const std::string& what) {
    JsonReader r(object, what);
    SpriteClipDef c;
    c.row = r.integerOr("row", 0);
    c.frames = r.integerOr("frames", 8);
    c.loop = r.boolOr("loop", false);
    return c;
}

SpriteSheetDef SpriteSheetDef::fromJson(const Json& object, const std::string& what) {
    JsonReader r(object, what);
    SpriteSheetDef s;
    s.sheet = r.textOr("sheet", "");
    s.frameSize = r.integerOr("frame_size", 64);
    s.stepMs = r.integerOr("step_ms", 120);
    r.integerOr("columns", 0);  // allowed, checked, not kept
    r.integerOr("rows", 0);
    if (const Json* clips = r.object("clips")) {
        for (EntitySpriteClip kind : kAllSpriteClips) {
            auto it = clips->find(name(kind));
            if (it != clips->end() && it->is_object()) {
                s.clips.set(kind, SpriteClipDef::fromJson(*it, what + " clip " + std::string(name(kind))));
            }
        }
    }
    return s;
}

bool SpriteSheetDef::hasSheet() const { return !unicode::trim(sheet).empty(); }

int SpriteSheetDef::clipDurationMs() const {
    const SpriteClipDef* attack = clipDef(EntitySpriteClip::attack);
    // Without an attack clip 8 frames are assumed: at the default step, 8 × 120 = 960 ms. The
    // product is a long long, so it cannot overflow before it is saturated.
    const long long frames = attack ? attack->frames : 8;
    const long long step = std::max(16, std::min(stepMs, 1000));
    return saturateToInt(frames * step);
}

SpriteCatalog SpriteCatalog::fromJson(const Json& object) {
    if (!object.is_object()) throw TypeError(std::string(kAssetPath) + ": expected a JSON object");
    SpriteCatalog cat;
    for (const auto& [id, value] : object.items()) {
        if (!value.is_object()) continue;
        cat.sheets.set(id, SpriteSheetDef::fromJson(value, "Sprite " + id));
    }
    return cat;
}

SpriteCatalog SpriteCatalog::loadFromAssets(const AssetBundle& assets) {
    const std::string text = assets.loadString(kAssetPath);
    Json doc;
    try {
        doc = parseJson(text);
    } catch (const JsonParseError& e) {
        // Bad syntax becomes the same TypeError that fromJson throws for a non-object document, so
        // one catch covers both.
        throw TypeError(std::string(kAssetPath) + " is not valid JSON: " + e.what());
    }
    return fromJson(doc);
}

}  // namespace vorn
