#pragma once
// The design of every combatant the fights can show, by template id, and the
// light of the map layer each one lives on.
#include <map>
#include <string>

#include "art/figure.h"

namespace art {

using DesignTable = std::map<std::string, DrawFn>;

// "player" and the companions.
void addPartyDesigns(DesignTable& table);
// The monsters of the shipped world.
void addMonsterDesigns(DesignTable& table);

// The light of a map layer ("surface", "cave", "vezaz", "site"); the party's
// own light for anything else.
Family familyForLayer(const std::string& layer);

}  // namespace art
