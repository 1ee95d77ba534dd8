/*
 * Plain structs for drawing a map layer, and a service without data members that fills them from a
 * session passed in on each call. Nodes carry finished coordinates, while edges and portals refer
 * to rooms by id.
 */
#pragma once
// The map panel's view of one layer: visited rooms, fog neighbours, links and portals.
#include <optional>
#include <string>
#include <vector>

#include "domain/models/enums.h"
#include "domain/models/map_meta.h"

namespace vorn {

// A forward declaration is enough, because the session is only taken by reference here.
class GameSession;

struct MapNode {
    std::string id;
    double x = 0;
    double y = 0;
    std::string label;
    bool fog = false;
    bool isCurrent = false;
    bool reachable = false;
};

struct MapEdge {
    std::string from;
    std::string to;
    friend bool operator==(const MapEdge&, const MapEdge&) = default;
};

struct MapViewModel {
    std::vector<MapNode> nodes;
    std::vector<MapEdge> visitedEdges;
    // Each runs from a visited room to an unvisited neighbour.
    std::vector<MapEdge> fogEdges;
    int visitedCount = 0;
};

struct MapPortal {
    std::string from;
    Direction direction;
    MapLayer targetLayer;
    friend bool operator==(const MapPortal&, const MapPortal&) = default;
};

struct MapEdges {
    std::vector<MapEdge> visited;
    std::vector<MapEdge> fog;
};

class MapService {
public:
    // Grid positions are multiplied by the cell and shifted by the margin: x = 2 lands at 2 * 52 +
    // 36 = 140.
    static constexpr double kCell = 52;
    static constexpr double kMargin = 36;

    std::vector<std::string> visitedOnLayer(const GameSession& s, MapLayer layer) const;
    MapViewModel buildView(const GameSession& s, MapLayer layer) const;
    std::vector<MapPortal> crossLayerExitsFromCurrent(const GameSession& s) const;
    std::optional<Direction> exitDirTo(const GameSession& s, const std::string& roomId) const;
    std::string roomShortName(const GameSession& s, const std::string& roomId) const;
    MapEdges mapEdgesForLayer(const GameSession& s, MapLayer layer) const;
};

}  // namespace vorn
