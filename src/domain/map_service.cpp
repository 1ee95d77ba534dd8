/*
 * Turns the session's rooms into a drawable picture of one map layer, without changing the
 * session. Visited rooms that have a position on the layer are the starting point: their exits
 * become edges, sorted into visited or fog by whether the far room has been visited, and buildView
 * then adds a fog node for each unvisited far end. Exits leading off the current room's layer are
 * collected separately as portals.
 */
#include "domain/map_service.h"

#include <algorithm>
#include <unordered_set>

#include "domain/game_session.h"

namespace vorn {

std::vector<std::string> MapService::visitedOnLayer(const GameSession& s, MapLayer layer) const {
    std::vector<std::string> out;
    for (const auto& [id, r] : s.rooms) {
        if (r.visited && mapPos(id, layer, s.mapMeta)) out.push_back(id);
    }
    return out;
}

MapEdges MapService::mapEdgesForLayer(const GameSession& s, MapLayer layer) const {
    MapEdges edges;
    std::unordered_set<std::string> seen;
    for (const auto& id : visitedOnLayer(s, layer)) {
        // Safe to dereference below, since visitedOnLayer returns only rooms that have a position
        // here.
        const auto p = mapPos(id, layer, s.mapMeta);
        for (const auto& [dir, target] : s.rooms.at(id).exits) {
            const RoomState* t = s.rooms.find(target);
            if (!t) continue;
            const auto q = mapPos(target, layer, s.mapMeta);
            // Rooms sharing one cell would give a line of no length.
            if (!q || (q->x == p->x && q->y == p->y)) continue;
            // The smaller id goes first, so an exit from a to b and the one back both give "a|b"
            // and the link is drawn once.
            const std::string key = id < target ? id + "|" + target : target + "|" + id;
            // Only visited rooms are walked, so a fog edge runs from a visited room to an
            // unvisited one; buildView relies on that when it reads the far end.
            if (!seen.insert(key).second) continue;
            (t->visited ? edges.visited : edges.fog).push_back({id, target});
        }
    }
    return edges;
}

MapViewModel MapService::buildView(const GameSession& s, MapLayer layer) const {
    MapViewModel view;
    const auto visited = visitedOnLayer(s, layer);
    auto edges = mapEdgesForLayer(s, layer);
    OrderedMap<std::string, MapNode> nodes;
    auto makeNode = [&](const std::string& id, const MapPosition& pos, bool fog) {
        MapNode n;
        n.id = id;
        n.x = pos.x * kCell + kMargin;
        n.y = pos.y * kCell + kMargin;
        n.fog = fog;
        n.label = fog ? "\u2753" : (!pos.emoji.empty() ? pos.emoji : roomShortName(s, id));
        n.isCurrent = !fog && id == s.currentRoomId;
        // The current room is not reachable itself, as exitDirTo returns nothing for it, and
        // during combat no node is.
        n.reachable = !s.inCombat && exitDirTo(s, id).has_value();
        return n;
    };
    for (const auto& id : visited) nodes.set(id, makeNode(id, *mapPos(id, layer, s.mapMeta), false));
    for (const auto& e : edges.fog) {
        // Several visited rooms may border the same unvisited one; it gets a single node.
        if (nodes.contains(e.to)) continue;
        if (auto pos = mapPos(e.to, layer, s.mapMeta)) nodes.set(e.to, makeNode(e.to, *pos, true));
    }
    for (auto& [id, n] : nodes) view.nodes.push_back(std::move(n));
    view.visitedEdges = std::move(edges.visited);
    view.fogEdges = std::move(edges.fog);
    // Asked of the session without naming a layer, so it need not match the visited nodes above.
    view.visitedCount = s.visitedCount();
    return view;
}

std::vector<MapPortal> MapService::crossLayerExitsFromCurrent(const GameSession& s) const {
    std::vector<MapPortal> out;
    const RoomState* here = s.rooms.find(s.currentRoomId);
    if (!here) return out;
    const MapLayer home = mapLayerOfRoom(s.currentRoomId, s.mapMeta);
    for (const auto& [dir, target] : here->exits) {
        if (!s.rooms.contains(target)) continue;
        const MapLayer targetHome = mapLayerOfRoom(target, s.mapMeta);
        // A room with the same home layer but no position on it cannot be drawn there, so its exit
        // still counts as a portal.
        if (targetHome == home && mapPos(target, home, s.mapMeta)) continue;
        out.push_back({s.currentRoomId, dir, targetHome});
    }
    // Ordered by the numeric value of Direction, so reordering that enum reorders the portals.
    std::stable_sort(out.begin(), out.end(), [](const MapPortal& a, const MapPortal& b) {
        return static_cast<int>(a.direction) < static_cast<int>(b.direction);
    });
    return out;
}

std::optional<Direction> MapService::exitDirTo(const GameSession& s, const std::string& roomId) const {
    if (roomId == s.currentRoomId) return std::nullopt;
    const RoomState* here = s.rooms.find(s.currentRoomId);
    if (!here) return std::nullopt;
    for (const auto& [dir, target] : here->exits) {
        if (target == roomId) return dir;
    }
    return std::nullopt;
}

std::string MapService::roomShortName(const GameSession& s, const std::string& roomId) const {
    const RoomMapMeta* meta = s.mapMeta.find(roomId);
    if (!meta) {
        const RoomState* r = s.rooms.find(roomId);
        return r ? r->emoji : roomId;
    }
    if (!meta->emoji.empty()) return meta->emoji;
    if (!meta->layers) return roomId;
    if (const MapPosition* p = meta->layers->find(MapLayer::surface)) return p->emoji;
    if (const MapPosition* p = meta->layers->find(MapLayer::tower)) return p->emoji;
    return roomId;
}

}  // namespace vorn
