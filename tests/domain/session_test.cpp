/*
 * Drives whole game sessions through processCommand and compares the answer text, the emitted
 * events and the session fields afterwards. SessionWorld supplies the loaded world and builds a
 * new session for each call, with starter items or, given false, an empty inventory. Some tests
 * set rooms, flags or the combat state by hand to reach a rule without playing up to it, so the
 * order of steps within a test matters. The last test feeds seeded random commands to one session
 * and checks that its basic invariants still hold after each of them.
 */
#include <gtest/gtest.h>

#include <random>

#include "domain/game_session.h"
#include "domain/map_service.h"
#include "fixtures/session_world.h"

using namespace vorn;
using vorn::testing::SessionWorld;

namespace {

const char* kForestLook =
    "[🌲 Forest Edge]\n"
    "Fog between the pines.\n"
    "\n"
    "Items: (1) Coin\n"
    "\n"
    "Exits: N, E, S, W, U";

// Keeps the order of the events, so comparing the result with a vector also catches an extra,
// missing or swapped event.
std::vector<GameEventType> types(const CommandResult& r) {
    std::vector<GameEventType> out;
    for (const auto& e : r.events) out.push_back(e.type);
    return out;
}

}  // namespace

TEST(GameSessionCreation, FreshSessionDefaultsAndStarterItems) {
    SessionWorld w;
    auto s = w.session();
    // The keys come back in the order they were added, and the item numbers shown to the player
    // depend on that order, so the comparison is order-sensitive on purpose.
    EXPECT_EQ(s->inventory.keys(), (std::vector<std::string>{"traveler_knife", "patched_cloak", "lesser_potion",
                                                              "bread", "focus_draught"}));
    EXPECT_EQ(s->currentRoomId, "forest_entrance");
    EXPECT_TRUE(s->room("forest_entrance").visited);
    EXPECT_EQ(s->visitOrder, std::vector<std::string>{"forest_entrance"});
    EXPECT_EQ(s->score, 0);
    EXPECT_EQ(s->gold, 30);
    EXPECT_EQ(s->playerHp, 60);
    EXPECT_EQ(s->playerSkillCharges, 3);
    EXPECT_TRUE(w.session(false)->inventory.empty());
    // Sessions own their copies.
    s->room("meadow").items.push_back("coin");
    EXPECT_TRUE(w.world->rooms.at("meadow").items.empty());

    MemoryAssetBundle noStart = vorn::testing::sessionWorldBundle();
    // This replaces the room list with a single room called elsewhere, so the forest_entrance that
    // a new session starts in does not exist and creation must throw.
    noStart.put("assets/data/rooms.json", R"([{"id": "elsewhere", "name": "E"}])");
    EXPECT_THROW(GameSession::create(WorldRepository("en_US", noStart), noStart), StateError);
}

TEST(GameSessionInventory, StacksOrderWeightAndTotals) {
    SessionWorld w;
    auto s = w.session(false);
    // One add more than a stack holds: the 1000th coin is dropped silently and the count stays at
    // 999.
    for (int i = 0; i < 1000; ++i) s->invAdd("coin");
    EXPECT_EQ(s->inventory.at("coin"), 999);
    // A weapon does not stack, so the second add leaves the count at 1 instead of failing.
    s->invAdd("big_sword");
    s->invAdd("big_sword");
    EXPECT_EQ(s->inventory.at("big_sword"), 1);
    s->invAdd("traveler_knife");
    s->invAdd("patched_cloak");
    s->invAdd("bag_starter");
    // The 999 coins are still held here, so a total of 7 also shows that they do not weigh one
    // unit each.
    EXPECT_EQ(s->totalWeight(), 4 + 2 + 1);  // the equipped bag never counts
    EXPECT_EQ(s->bagCapacity(), 10);
    // Removing the last piece erases the key, and adding it again appends it. The sword therefore
    // moves from second place to the end.
    s->invRemove("big_sword");
    s->invAdd("big_sword");
    EXPECT_EQ(s->inventory.keys().back(), "big_sword");
    // Two removals take the count from 2 to 1 and then drop the entry, so no key with a count of 0
    // is left behind.
    s->inventory.set("coin", 2);
    s->invRemove("coin");
    EXPECT_EQ(s->inventory.at("coin"), 1);
    s->invRemove("coin");
    EXPECT_FALSE(s->hasItem("coin"));
    s->invRemove("coin");  // not held: nothing happens
    // A mage adds its attack bonus and its negative defence bonus.
    s->companionList.push_back("ayla");
    EXPECT_EQ(s->totalAtk(), 2 + 5);
    EXPECT_EQ(s->totalDef(), 1 - 1);
    // A bag id that names no item does not fail; the capacity becomes 15 instead of the 10 seen
    // with the starter bag.
    s->equippedBag = "nothing";
    EXPECT_EQ(s->bagCapacity(), 15);
}

TEST(CommandParser, VerbsAbbreviationsAndTurns) {
    struct Case {
        const char* input;
        const char* message;  // exact answer, or nullptr for "a known verb"
    };
    // Verbs match without regard to case or surrounding blanks, and words after them are ignored.
    // An ambiguous abbreviation is refused, not guessed, and echoed in lower case, which must also
    // work beyond ASCII (Ä becomes ä). The ideographic space U+3000 counts as blank.
    const Case cases[] = {
        {"look", kForestLook},
        {"  LoOk  ", kForestLook},
        {"lo", kForestLook},
        {"l extra words", kForestLook},
        {"help", "help_text"},
        {"h", "help_text"},
        {"map", "map_toggle_hint"},
        {"m", "map_toggle_hint"},
        {"attack", "combat_no_enemy"},
        {"f", "Unknown f."},  // fight, flee
        {"in", "Unknown in."},  // inventory, inv
        {"ta", "Unknown ta."},  // take, talk
        {"he", "Unknown he."},  // heal, help
        {"ng", "Unknown ng."},  // ng+, ngplus: both ng+, still ambiguous
        {"XYZ", "Unknown xyz."},
        {"\u3000\u3000", "empty_input_hint"},
        {"", "empty_input_hint"},
        {"ÄRGER", "Unknown ärger."},
        {"inve", nullptr},
        {"inv", nullptr},
        {"st", nullptr},
        {"c", nullptr},
        {"ne", nullptr},
        {"dr", nullptr},
    };
    SessionWorld w;
    for (const auto& c : cases) {
        // A new session for each input keeps the cases independent and lets the turn check below
        // expect exactly 1.
        auto s = w.session();
        auto r = s->processCommand(c.input);
        if (c.message) EXPECT_EQ(r.message, c.message) << c.input;
        else EXPECT_NE(r.message.rfind("Unknown", 0), 0u) << c.input << " -> " << r.message;
        // Unknown verbs and empty input cost a turn as well.
        EXPECT_EQ(s->turns, 1) << c.input;
    }
}

TEST(CommandParser, QuitFormsAndGameOver) {
    SessionWorld w;
    auto s = w.session();
    // All four forms run on one session, so asking to quit must not itself end the game or block
    // the next command.
    for (const char* q : {"quit now", "qu", "ex", "exit please"}) {
        auto r = s->processCommand(q);
        EXPECT_EQ(r.message, "") << q;
        EXPECT_EQ(types(r), std::vector<GameEventType>{GameEventType::returnToTitle}) << q;
    }
    s->gameOver = true;
    const int turns = s->turns;
    // Game over is tested before the input is looked at: an empty line gets this answer too, not
    // the empty input hint, and no turn is counted.
    EXPECT_EQ(s->processCommand("").message, "game_over");
    EXPECT_EQ(s->processCommand("north").message, "game_over");
    EXPECT_EQ(s->turns, turns);
}

TEST(Movement, DarknessGatesVisitsAndHooks) {
    SessionWorld w;
    auto s = w.session(false);
    // Exact direction abbreviation wins over longer words.
    auto dark = s->processCommand("n");
    EXPECT_EQ(dark.message, "move_too_dark");
    EXPECT_EQ(s->currentRoomId, "forest_entrance");
    EXPECT_EQ(s->processCommand("s").message, "move_blocked_cell_block");
    EXPECT_EQ(s->processCommand("west").message, "move_blocked_682_pit");
    EXPECT_EQ(s->processCommand("down").message, "No way D.");

    // The same west exit that was refused above works once this flag is set.
    s->setFlag("scp_079_unlocked");
    auto pit = s->processCommand("WEST");
    EXPECT_EQ(s->currentRoomId, "scp_682_pit");
    EXPECT_EQ(types(pit), std::vector<GameEventType>{GameEventType::newVisit});
    EXPECT_EQ(s->score, 10);
    EXPECT_EQ(s->previousRoomId, "forest_entrance");
    // Only the start of the message is compared, because hook text may follow. The pit's empty
    // description still takes up its own line.
    EXPECT_EQ(pit.message.rfind("[Pit]\n\n\nExits: E", 0), 0u);  // the pit has a hook of its own
    s->processCommand("e");
    EXPECT_EQ(s->score, 10);  // no points for a second visit

    // A hook's text follows the description after an empty line; the description is
    // composed after the hook ran.
    s->room("meadow").onEnter = [](GameSession& g) -> std::optional<std::string> {
        // The new exit already shows up in the message below, after W and E, because exits are
        // listed in the order they were added.
        g.room("meadow").exits.set(Direction::north, "cave_far");
        return "The grass parts.";
    };
    auto meadow = s->processCommand("east");
    EXPECT_EQ(meadow.message,
              "[Meadow]\nTall grass.\n\n👤 Elder of the Village\n\nGhost 8/8\n\nExits: W, E, N\n\nThe grass parts.");
    // The living ghost is described, yet the single event means that entering the meadow requests
    // no battle.
    ASSERT_EQ(meadow.events.size(), 1u);
    EXPECT_EQ(meadow.events[0].roomId, "meadow");

    // With a light the dark cave is shown; the elite wolf is described with its rank.
    s->processCommand("w");
    s->invAdd("lantern");
    auto cave = s->processCommand("north");
    EXPECT_EQ(cave.message, "[Dark Cave]\nDripping.\n\n[Elite]🐺 Wolf 12/12\n\nExits: S, U, E\n\nEnemies: Wolf");
    // The visit is reported before the battle request; callers that handle events in order see the
    // room first.
    EXPECT_EQ(types(cave), (std::vector<GameEventType>{GameEventType::newVisit, GameEventType::battleRequested}));
    EXPECT_EQ(cave.events[1].monsterId, "wolf");
    EXPECT_EQ(s->processCommand("s").message, "move_in_combat");
    s->abortUnresolvedCombat();
    // The cave has been visited by now, but without the lantern it is dark again: light is checked
    // for each description, not remembered.
    s->inventory.clear();
    EXPECT_EQ(s->roomDescription("cave_dark"), "room_too_dark_need_light");
    s->companionList.push_back("ayla");  // a mage lights the way
    EXPECT_NE(s->roomDescription("cave_dark"), "room_too_dark_need_light");
    EXPECT_EQ(s->roomDescription("nowhere"), "room_unknown");

    s->inCombat = true;
    EXPECT_EQ(s->processCommand("s").message, "move_in_combat");
    EXPECT_EQ(s->processCommand("attack").message, "combat_turn_mode_hint");
}

// A room names the whole group the player is about to fight, each kind once with its
// count, and only the ones still alive.
TEST(Movement, ARoomNamesEveryMonsterOfItsGroup) {
    SessionWorld w;
    auto s = w.session(false);
    s->invAdd("lantern");
    struct Case {
        std::vector<std::string> group;
        bool ghostAlive;
        const char* line;
    };
    // An empty group falls back to the room's single monster. One living monster is shown with its
    // hit points, several with a total and a count per kind. So wolf, ghost, wolf gives 3 foes,
    // with ×2 on the wolf and no count on the ghost.
    const Case cases[] = {
        {{}, true, "[Elite]🐺 Wolf 12/12"},
        {{"wolf"}, true, "[Elite]🐺 Wolf 12/12"},
        {{"wolf", "wolf"}, true, "2 foes: [Elite]🐺 Wolf ×2"},
        {{"wolf", "ghost", "wolf"}, true, "3 foes: [Elite]🐺 Wolf ×2, Ghost"},
        {{"wolf", "ghost"}, false, "[Elite]🐺 Wolf 12/12"},
    };
    for (const auto& c : cases) {
        // The session is shared by all cases, so both the group and the ghost's state are set each
        // time and nothing carries over.
        s->room("cave_dark").monsterIds = c.group;
        s->monster("ghost")->alive = c.ghostAlive;
        EXPECT_EQ(s->roomDescription("cave_dark"), "[Dark Cave]\nDripping.\n\n" + std::string(c.line) + "\n\nExits: S, U, E")
            << c.group.size() << " in the group";
    }
}

TEST(Movement, ExitToMissingRoomIsNoExitAndGraveGateOpensOnce) {
    SessionWorld w;
    auto s = w.session(false);
    s->room("forest_entrance").exits.set(Direction::down, "deleted_room");
    EXPECT_EQ(s->processCommand("d").message, "No way D.");
    EXPECT_EQ(s->currentRoomId, "forest_entrance");

    s->currentRoomId = "haunted_graveyard";
    // An empty string means that nothing happened, both without the gem and once the gate is open.
    EXPECT_EQ(s->tryOpenGraveSiteGate(), "");  // no gem
    s->invAdd("magic_gem");
    EXPECT_EQ(s->tryOpenGraveSiteGate(), "The gate opens.");
    EXPECT_EQ(s->room("haunted_graveyard").exits.at(Direction::east), "scp_site_gate");
    EXPECT_TRUE(s->hasFlag("grave_site_open"));
    EXPECT_EQ(s->tryOpenGraveSiteGate(), "");
}

TEST(Movement, RoomReferences) {
    SessionWorld w;
    auto s = w.session(false);
    const std::vector<std::string> cands{"meadow", "cave_far", "forest_entrance"};
    struct Case {
        const char* ref;
        std::optional<std::string> expected;
    };
    // Numbers count from 1 in candidate order, so with three candidates 0 and 4 match nothing.
    // Text may be an id, a name, part of a name, or a phrase that contains a name.
    const Case cases[] = {
        {"2", "cave_far"},       {"0", std::nullopt}, {"4", std::nullopt},     {"CAVE_FAR", "cave_far"},
        {" far cave ", "cave_far"}, {"the meadow there", "meadow"}, {"edge", "forest_entrance"},
        {"nothing", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(s->resolveRoomRef(c.ref, cands), c.expected) << c.ref;
    // A name containing the text beats a later exact id.
    EXPECT_EQ(s->resolveRoomRef("cave", {"cave_far", "cave"}), "cave_far");
}

TEST(CommandParser, RandomInputNeverBreaksInvariants) {
    SessionWorld w;
    auto s = w.session();
    // The fixed seed makes a failing run repeatable; the offending line is printed with the
    // assertion.
    std::mt19937 gen(1234);
    const std::vector<std::string> words = {
        "look", "n", "s", "e", "w", "u", "d", "take", "drop", "use", "inv", "talk", "buy", "sell", "heal",
        "recruit", "party", "score", "ng+", "map", "help", "flee", "attack", "1", "2", "-1", "999999999999",
        "coin", "Coin", "剣", "\u3000", "ÄÖÜ", "lantern", "all", "magic_scroll", "forest_entrance", "{name}",
        std::string(300, 'x')};
    for (int i = 0; i < 5000; ++i) {
        std::string line;
        // Zero to three words, so blank lines are part of the mix.
        const int n = static_cast<int>(gen() % 4);
        for (int k = 0; k < n; ++k) line += words[gen() % words.size()] + (gen() % 2 ? " " : "\t");
        ASSERT_NO_THROW(s->processCommand(line)) << line;
        ASSERT_TRUE(s->rooms.contains(s->currentRoomId)) << line;
        ASSERT_GE(s->playerHp, 0);
        ASSERT_LE(s->playerHp, s->playerMaxHp);
        for (const auto& [id, count] : s->inventory) ASSERT_GE(count, 1) << id;
        // Left set, this flag would make the session refuse every later move and the walk would
        // stay in one room.
        if (s->inCombat) s->inCombat = false;  // fights are driven elsewhere
    }
    // Each input counts as one turn, blank or nonsense included. A session that had reached game
    // over would have stopped counting before 5000.
    EXPECT_EQ(s->turns, 5000);
}
