#include "domain/map_service.h"

#include <gtest/gtest.h>

#include "domain/game_session.h"
#include "fixtures/session_world.h"

using namespace vorn;
using vorn::testing::SessionWorld;

TEST(MapService, NodesFogLinksAndCounts) {
    SessionWorld w;
    auto s = w.session(false);
    s->room("meadow").visited = true;
    s->room("cave_dark").visited = true;
    MapService map;

    auto surface = map.buildView(*s, MapLayer::surface);
    ASSERT_EQ(surface.nodes.size(), 3u);  // forest, meadow, and the fog of the stairwell
    EXPECT_EQ(surface.nodes[0].id, "forest_entrance");
    EXPECT_DOUBLE_EQ(surface.nodes[0].x, 1 * 52 + 36);
    EXPECT_TRUE(surface.nodes[0].isCurrent);
    EXPECT_FALSE(surface.nodes[0].reachable);
    EXPECT_EQ(surface.nodes[0].label, "🌲");
    EXPECT_EQ(surface.nodes[1].label, "meadow");  // no emoji anywhere: the id
    EXPECT_TRUE(surface.nodes[1].reachable);
    EXPECT_TRUE(surface.nodes[2].fog);
    EXPECT_EQ(surface.nodes[2].label, "❓");
    // forest<->meadow drawn once although both rooms link each other.
    EXPECT_EQ(surface.visitedEdges, (std::vector<MapEdge>{{"forest_entrance", "meadow"}}));
    EXPECT_EQ(surface.fogEdges, (std::vector<MapEdge>{{"meadow", "stairwell"}}));
    EXPECT_EQ(surface.visitedCount, 3);  // counts the cave room too

    auto cave = map.buildView(*s, MapLayer::cave);
    ASSERT_EQ(cave.nodes.size(), 3u);
    EXPECT_EQ(cave.nodes[0].id, "cave_dark");
    EXPECT_DOUBLE_EQ(cave.nodes[0].x, 2 * 52 + 36);
    EXPECT_DOUBLE_EQ(cave.nodes[0].y, 36);
    // The stairwell stands on both layers and shows up as cave fog.
    EXPECT_EQ(cave.fogEdges, (std::vector<MapEdge>{{"cave_dark", "stairwell"}, {"cave_dark", "cave_far"}}));

    s->room("stairwell").visited = true;
    EXPECT_EQ(map.visitedOnLayer(*s, MapLayer::cave), (std::vector<std::string>{"stairwell", "cave_dark"}));
    EXPECT_EQ(map.visitedOnLayer(*s, MapLayer::surface),
              (std::vector<std::string>{"forest_entrance", "meadow", "stairwell"}));
    EXPECT_EQ(map.roomShortName(*s, "stairwell"), "🪜");

    s->inCombat = true;
    for (const auto& n : map.buildView(*s, MapLayer::surface).nodes) EXPECT_FALSE(n.reachable) << n.id;
}

TEST(MapService, PortalsSortedByDirection) {
    SessionWorld w;
    auto s = w.session(false);
    MapService map;
    // From the surface start: north to a cave room, south and west to site rooms, up to the tower.
    auto portals = map.crossLayerExitsFromCurrent(*s);
    std::vector<std::pair<Direction, MapLayer>> got;
    for (const auto& p : portals) got.emplace_back(p.direction, p.targetLayer);
    EXPECT_EQ(got, (std::vector<std::pair<Direction, MapLayer>>{{Direction::north, MapLayer::cave},
                                                                 {Direction::south, MapLayer::site},
                                                                 {Direction::west, MapLayer::site},
                                                                 {Direction::up, MapLayer::tower}}));
    s->currentRoomId = "vezaz_tower";
    portals = map.crossLayerExitsFromCurrent(*s);
    ASSERT_EQ(portals.size(), 1u);
    EXPECT_EQ(portals[0].targetLayer, MapLayer::surface);
    EXPECT_EQ(map.exitDirTo(*s, "forest_entrance"), Direction::down);
    EXPECT_FALSE(map.exitDirTo(*s, "vezaz_tower"));
}
