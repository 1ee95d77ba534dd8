#pragma once
// Where rooms sit on the four map layers.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json_read.h"
#include "support/ordered_map.h"

namespace vorn {

class GameMessages;

enum class MapLayer { surface, cave, tower, site };
inline constexpr std::array<MapLayer, 4> kAllMapLayers = {MapLayer::surface, MapLayer::cave, MapLayer::tower,
                                                          MapLayer::site};

std::string_view name(MapLayer layer);
// The layer name as written in saves ("surface", "cave", "tower", "site"); none otherwise.
std::optional<MapLayer> mapLayerFromName(std::string_view s);

struct MapPosition {
    int x = 0;
    int y = 0;
    std::string emoji;
    friend bool operator==(const MapPosition&, const MapPosition&) = default;
};

struct RoomMapMeta {
    std::optional<OrderedMap<MapLayer, MapPosition>> layers;  // the several-layer form
    std::optional<MapLayer> layer;                            // the single form
    std::optional<int> x;
    std::optional<int> y;
    std::string emoji;

    // `map` is the room's "map" value (nullptr when absent or null).
    static RoomMapMeta fromJson(const Json* map, const std::string& roomEmoji, const std::string& what);
};

using MapMetaTable = OrderedMap<std::string, RoomMapMeta>;

struct RoomMapSource {
    std::string emoji;
    std::string id;
    const Json* map = nullptr;
};

MapMetaTable buildMapMetaFromRooms(const std::vector<RoomMapSource>& rooms);

std::optional<MapPosition> mapPos(const std::string& roomId, MapLayer layer, const MapMetaTable& table);
MapLayer mapLayerOfRoom(const std::string& roomId, const MapMetaTable& table);
std::string mapLayerLabel(MapLayer layer, const GameMessages& messages);

}  // namespace vorn
