#pragma once
// Turns the world files of the asset bundle into one WorldDefinition: the five record
// tables with their language overlay, the map placements, the status effects and the
// sprite catalogue, then checks the cross references.
#include <memory>
#include <string>
#include <vector>

#include "domain/combat/status_effect.h"
#include "domain/models/entities.h"
#include "domain/models/map_meta.h"
#include "support/asset_bundle.h"
#include "support/json_read.h"
#include "support/ordered_map.h"
#include "ui/sprites/entity_sprite_catalog.h"

namespace vorn {

struct WorldDefinition {
    OrderedMap<std::string, ItemDefinition> items;
    OrderedMap<std::string, MonsterState> monsters;
    OrderedMap<std::string, NpcState> npcs;
    OrderedMap<std::string, CompanionState> companions;
    OrderedMap<std::string, RoomState> rooms;
    MapMetaTable mapMeta;
    StatusEffectRegistry statusEffects;
    SpriteCatalog sprites;
};

using WorldPtr = std::shared_ptr<const WorldDefinition>;

class WorldRepository {
public:
    WorldRepository(std::string localeTag, const AssetBundle& assets)
        : localeTag(std::move(localeTag)), _assets(assets) {}

    // Reads every file again; throws LoadError (TypeError, StateError, AssetNotFound)
    // whose text names the broken record or file.
    WorldDefinition loadFromAssets() const;

    // Exposed for tests of the merge alone.
    // `baseNames`, when given, gets each record's "name" in the base file, for the
    // records whose overlay gave them another.
    std::vector<Json> loadMergedRecords(const std::string& file,
                                        OrderedMap<std::string, std::string>* baseNames = nullptr) const;

    const std::string localeTag;

private:
    std::vector<std::string> languageCandidates() const;
    std::string loadStatusEffectsText() const;
    static void validate(const WorldDefinition& world);

    const AssetBundle& _assets;
};

}  // namespace vorn
