/*
 * Reads each room's "map" JSON into a table keyed by room id, then answers from that table where a
 * room is drawn and which layer it belongs to. A room's entry takes one of two shapes: a set of
 * positions per layer, or one layer with optional coordinates. Lookups test for the first shape
 * before they read the coordinates of the second.
 */
#include "domain/models/map_meta.h"

#include "l10n/game_messages.h"

namespace vorn {

namespace {
// Indexed by the MapLayer value, and mapLayerFromName casts an index back to a layer, so the order
// must match the enum.
constexpr std::array<std::string_view, 4> kLayerNames = {"surface", "cave", "tower", "site"};

// The tower is written "vezaz" in the world files.
MapLayer severalFormLayer(std::string_view key) {
    if (key == "cave") return MapLayer::cave;
    if (key == "vezaz") return MapLayer::tower;
    if (key == "site") return MapLayer::site;
    // Unknown keys land on the surface and raise no error.
    return MapLayer::surface;
}

MapLayer singleFormLayer(std::string_view word) {
    if (word == "tower") return MapLayer::tower;
    return severalFormLayer(word);
}
}  // namespace

std::string_view name(MapLayer layer) { return kLayerNames[static_cast<std::size_t>(layer)]; }

std::optional<MapLayer> mapLayerFromName(std::string_view s) {
    for (std::size_t i = 0; i < kLayerNames.size(); ++i) {
        if (kLayerNames[i] == s) return static_cast<MapLayer>(i);
    }
    return std::nullopt;
}

RoomMapMeta RoomMapMeta::fromJson(const Json* map, const std::string& roomEmoji, const std::string& what) {
    RoomMapMeta meta;
    meta.emoji = roomEmoji;
    if (!map) return meta;
    JsonReader r(*map, what + " map");
    if (const Json* layers = r.get("layers"); layers && layers->is_object()) {
        OrderedMap<MapLayer, MapPosition> positions;
        for (const auto& [key, value] : layers->items()) {
            JsonReader pr(value, r.what() + " layer " + key);
            MapPosition pos;
            pos.x = pr.whole("x");
            pos.y = pr.whole("y");
            const Json* e = pr.get("emoji");
            pos.emoji = e ? jsonTextForm(*e) : roomEmoji;
            positions.set(severalFormLayer(key), pos);
        }
        meta.layers = std::move(positions);
        // Layer, x and y stay empty in this shape, which is how mapLayerOfRoom comes to answer
        // surface for such rooms.
        return meta;
    }
    const Json* layer = r.get("layer");
    meta.layer = layer ? singleFormLayer(jsonTextForm(*layer)) : MapLayer::surface;
    meta.x = r.optWhole("x");
    meta.y = r.optWhole("y");
    return meta;
}

MapMetaTable buildMapMetaFromRooms(const std::vector<RoomMapSource>& rooms) {
    MapMetaTable table;
    for (const auto& room : rooms) table.set(room.id, RoomMapMeta::fromJson(room.map, room.emoji, "Room " + room.id));
    return table;
}

std::optional<MapPosition> mapPos(const std::string& roomId, MapLayer layer, const MapMetaTable& table) {
    const RoomMapMeta* meta = table.find(roomId);
    if (!meta) return std::nullopt;
    if (meta->layers) {
        if (const MapPosition* p = meta->layers->find(layer)) return *p;
        return std::nullopt;
    }
    // Without both coordinates the room has a layer but no place on it.
    if (meta->layer == layer && meta->x && meta->y) return MapPosition{*meta->x, *meta->y, meta->emoji};
    return std::nullopt;
}

MapLayer mapLayerOfRoom(const std::string& roomId, const MapMetaTable& table) {
    // This room counts as surface before its map entry is even looked at, so a tower layer there
    // has no effect here.
    if (roomId == "vezaz_base") return MapLayer::surface;
    const RoomMapMeta* meta = table.find(roomId);
    if (!meta) return MapLayer::surface;
    if (meta->layer == MapLayer::tower) return MapLayer::tower;
    if (meta->layer == MapLayer::site) return MapLayer::site;
    if (!meta->layers) return meta->layer.value_or(MapLayer::surface);
    return MapLayer::surface;
}

std::string mapLayerLabel(MapLayer layer, const GameMessages& messages) {
    return messages.mapLayerName(name(layer));
}

}  // namespace vorn
