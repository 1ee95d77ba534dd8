// Issue 12: numbers a save brings in, and every counter change after it. A save is a
// file the player can edit; numbers read from it used to saturate at the int limits,
// and the next command then overflowed them (the turn counter on every command, the
// score on a first visit, the maximum hit points raised by a scripted item...). The
// reader now brings every number into the range the rules keep, and every change is
// computed wide and saturates. Run under UndefinedBehaviorSanitizer these tests also
// prove that no rule overflows on the way.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "domain/combat/combat_action_step.h"
#include "domain/combat/combat_command.h"
#include "domain/combat/combat_encounter.h"
#include "domain/combat/combat_random.h"
#include "domain/session_fixture.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// A repeatable source of chance: the same seed gives the same sequence on one standard library.
// The distributions may map the generator's output differently on another library, so no test
// should depend on a particular roll.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(unsigned seed) : _g(seed) {}
    double nextDouble() override { return std::uniform_real_distribution<double>(0.0, 1.0)(_g); }
    int nextInt(int maxExclusive) override {
        // A bound below 1 gives 0 without drawing, because the distribution requires its lower end
        // not to exceed its upper end, and 0 to -1 would be undefined. A bound of 6 gives 0 to 5.
        return maxExclusive < 1 ? 0 : std::uniform_int_distribution<int>(0, maxExclusive - 1)(_g);
    }

private:
    std::mt19937 _g;
};

// Every scripted item, a trader, a healer, a quest giver, a companion, the three
// machines and two monsters, all a few steps from the start.
TestWorld limitsWorld() {
    TestWorld w;
    // The ids here are used again in the command list, in the inventory of the saved document and
    // in the counter test, so renaming one means changing it there too.
    for (const char* item : {
             R"({"id": "health_ring", "name": "Health Ring", "type": "ring"})",
             R"({"id": "scp_113_rock", "name": "Red Rock", "type": "mineral"})",
             R"({"id": "scp_012_score", "name": "Score", "type": "book"})",
             R"({"id": "scp_035_mask", "name": "Mask", "type": "amulet"})",
             R"({"id": "scp_513_bell", "name": "Bell", "type": "tool"})",
             R"({"id": "scp_701_script", "name": "Script", "type": "book"})",
             R"({"id": "scp_1981_tape", "name": "Tape", "type": "tool"})",
             R"({"id": "fishing_rod", "name": "Fishing Rod", "type": "tool"})",
             R"({"id": "fish", "name": "Fish", "type": "food", "heal": 5, "usable": true, "value": 3})",
             R"({"id": "bread", "name": "Bread", "type": "food", "heal": 5, "usable": true, "value": 4})",
             R"({"id": "lesser_potion", "name": "Lesser Potion", "type": "potion", "heal": 20, "usable": true})",
             R"({"id": "greater_potion", "name": "Greater Potion", "type": "potion", "heal": 40, "usable": true})",
             R"({"id": "focus_draught", "name": "Focus Draught", "type": "potion", "skill_charges": 1})",
             R"({"id": "ring_of_focus", "name": "Focus Ring", "type": "ring", "skill_max_bonus": 1, "usable": true})",
             R"({"id": "sword", "name": "Sword", "type": "weapon", "weight": 3, "dmg_bonus": 3, "value": 20})",
             R"({"id": "coin", "name": "Coin", "type": "treasure", "value": 7})",
             R"({"id": "amnesia_pill", "name": "Amnesia Pill", "type": "potion"})",
             R"({"id": "scp_500_pill", "name": "Panacea", "type": "potion", "heal": 60, "usable": true})",
             R"({"id": "anomaly_core", "name": "Anomaly Core", "type": "material"})",
             R"({"id": "diamond", "name": "Diamond", "type": "treasure", "value": 50})",
             R"({"id": "scp_261_snack", "name": "Snack", "type": "food", "heal": 2, "usable": true})",
             R"({"id": "magic_scroll", "name": "Scroll of Returning", "type": "scroll", "usable": true})",
         }) {
        w.item(item);
    }
    // Later tests rely on this layout and these numbers. The wolf's den is south of the start and
    // the bear's lair is below the den. North, east and north again leads past the trader and the
    // elder to the recruitable companion. The wolf's 12 and the companion's 40 hit points are the
    // maxima that the reader test expects values to be cut to.
    w.monster(R"({"id": "wolf", "name": "Wolf", "hp": 12, "atk": 4, "gold": 5, "exp": 10, "loot": ["coin"]})")
        .monster(R"({"id": "bear", "name": "Bear", "hp": 30, "atk": 9, "gold": 8, "exp": 20})")
        .npc(R"({"id": "trader", "name": "Trader", "type": "merchant", "trade_items": [["bread", 3], ["sword", 10]],
                 "buys_types": ["treasure", "food", "weapon"]})")
        .npc(R"({"id": "priest", "name": "Priest", "type": "healer"})")
        .npc(R"({"id": "village_elder", "name": "Elder", "type": "quest", "quest_item": "coin",
                 "quest_reward": "lesser_potion", "give_item": "bread", "quest_score": 30})")
        .npc(R"({"id": "ayla_npc", "name": "Ayla", "companion_id": "ayla"})")
        .companion(R"({"id": "ayla", "name": "Ayla", "role": "mage", "npc_id": "ayla_npc", "hp": 40})")
        .room(R"({"id": "forest_entrance", "name": "Forest Edge", "items": ["coin", "sword", "health_ring", "bread"],
                  "exits": {"north": "market", "east": "lake_shore", "south": "den", "west": "temple",
                            "up": "scp_914_chamber", "down": "scp_294_lounge"}})")
        .room(R"({"id": "market", "name": "Market", "npc_id": "trader",
                  "exits": {"south": "forest_entrance", "east": "village", "down": "den"}})")
        .room(R"({"id": "village", "name": "Village", "npc_id": "village_elder",
                  "exits": {"west": "market", "north": "camp", "south": "den"}})")
        .room(R"({"id": "camp", "name": "Camp", "npc_id": "ayla_npc", "exits": {"south": "village", "down": "den"}})")
        .room(R"({"id": "lake_shore", "name": "Lake Shore", "items": ["fishing_rod", "scp_012_score", "scp_513_bell"],
                  "exits": {"west": "forest_entrance", "south": "den"}})")
        .room(R"({"id": "den", "name": "Den", "monster_id": "wolf", "exits": {"north": "forest_entrance", "down": "lair", "west": "temple", "east": "lake_shore", "up": "camp"}})")
        .room(R"({"id": "lair", "name": "Lair", "monster_id": "bear", "exits": {"up": "den", "north": "forest_entrance"}})")
        .room(R"({"id": "temple", "name": "Temple", "npc_id": "priest",
                  "exits": {"east": "forest_entrance", "north": "scp_261_canteen", "south": "den"}})")
        .room(R"({"id": "scp_261_canteen", "name": "Canteen",
                  "items": ["scp_701_script", "scp_1981_tape", "scp_035_mask", "scp_113_rock"],
                  "exits": {"south": "temple"}})")
        .room(R"({"id": "scp_914_chamber", "name": "914",
                  "items": ["magic_scroll", "ring_of_focus", "focus_draught", "amnesia_pill", "coin"],
                  "exits": {"down": "forest_entrance"}})")
        .room(R"({"id": "scp_294_lounge", "name": "Lounge", "exits": {"up": "forest_entrance"}})");
    return w;
}

std::unique_ptr<GameSession> limitsSession(unsigned seed) {
    auto s = limitsWorld().session();
    // Each kind of chance gets its own generator, so an extra roll in one does not shift the
    // others. Seed 4, for example, uses 4 for the dice, 5 for the machines, 6 for fleeing and 7
    // for combat.
    s->randomness.dice = std::make_shared<SeededRandom>(seed);
    s->randomness.machines = std::make_shared<SeededRandom>(seed + 1);
    s->randomness.flee = std::make_shared<SeededRandom>(seed + 2);
    s->useCombatRandom(std::make_shared<DefaultCombatRandom>(seed + 3));
    return s;
}

// Every number of the document (but its version) replaced by `value`, recursively.
void replaceNumbers(Json& node, const Json& value) {
    // Integers and reals both match. Strings, booleans and nulls fall through both branches and
    // stay as they were, so the document keeps its shape and only its numbers change.
    if (node.is_number()) {
        node = value;
    } else if (node.is_object() || node.is_array()) {
        // The child has to be a reference, otherwise the replacement would be made in a copy and
        // lost.
        for (auto& child : node) replaceNumbers(child, value);
    }
}

// A document of a game under way, every number in it at `value`, with a party entry
// for a companion that does not exist and one listed twice.
Json documentAtTheLimits(const Json& value) {
    auto s = limitsSession(1);
    // The items give the document stack counts to replace; with an empty inventory the limit on
    // stacks would go untested.
    for (const char* id : {"health_ring", "scp_113_rock", "scp_012_score", "scp_513_bell", "scp_701_script",
                           "scp_1981_tape", "fishing_rod", "bread", "coin", "sword", "lesser_potion"}) {
        s->invAdd(id);
    }
    // The flag and the list are set together, so the saved game has a party member whose numbers
    // are replaced as well.
    s->companions.at("ayla").recruited = true;
    s->companionList = {"ayla"};
    Json doc = s->toSaveJson();
    replaceNumbers(doc, value);
    // The replacement also overwrote the format version, so it is put back afterwards. Doing it
    // earlier would leave the limit value there.
    doc["version"] = 1;
    doc["companionList"] = Json::array({"ghost_of_nobody", "ayla", "ayla"});
    return doc;
}

// Every value within the range the rules keep.
void expectInRange(const GameSession& s, const std::string& when) {
    // These are EXPECT checks, so one bad counter does not hide the rest, and the trace tells
    // which step of a long run broke the range.
    SCOPED_TRACE(when);
    EXPECT_GE(s.turns, 0);
    EXPECT_GE(s.score, 0);
    EXPECT_GE(s.gold, 0);
    EXPECT_GE(s.ngCycle, 0);
    EXPECT_GE(s.playerMaxHp, 1);
    // Zero is allowed here because a lost fight may leave the hero with none until the revival.
    // Callers that need a living hero check for at least 1 themselves.
    EXPECT_GE(s.playerHp, 0);
    EXPECT_LE(s.playerHp, s.playerMaxHp);
    EXPECT_GE(s.playerSkillChargeMax, 1);
    EXPECT_LE(s.playerSkillChargeMax, 99);
    EXPECT_GE(s.playerSkillCharges, 0);
    EXPECT_LE(s.playerSkillCharges, s.playerSkillChargeMax);
    for (const auto& [id, c] : s.companions) {
        EXPECT_GE(c.hp, 0) << id;
        EXPECT_LE(c.hp, c.maxHp) << id;
        EXPECT_GE(c.skillCharges, 0) << id;
        EXPECT_LE(c.skillCharges, c.skillChargeMax) << id;
    }
    for (const auto& [id, m] : s.monsters) {
        EXPECT_GE(m.hp, 0) << id;
        EXPECT_LE(m.hp, m.maxHp) << id;
    }
    for (const auto& [id, count] : s.inventory) {
        // A stack that runs out must leave the inventory: an entry with a count of 0 is an error,
        // not an empty stack.
        EXPECT_GE(count, 1) << id;
        EXPECT_LE(count, GameSession::kStackLimit) << id;
    }
    // Each party entry must name a known companion and the current room must exist, since both
    // come from the save as plain ids.
    for (const auto& id : s.companionList) EXPECT_TRUE(s.companions.contains(id)) << id;
    EXPECT_TRUE(s.rooms.contains(s.currentRoomId)) << s.currentRoomId;
}

// Plays a running fight to its end: every living ally attacks the first living enemy;
// after `rounds` rounds without an outcome the party flees.
void fightToTheEnd(GameSession& s, int rounds = 40) {
    // The encounter is tested again before each round, because a command or a resolved round may
    // have ended it.
    for (int round = 0; round < rounds && s.encounter; ++round) {
        if (s.encounter->phase != CombatPhase::command) break;
        // The living enemies are gathered anew each round. The target of the last round may have
        // fallen, and an attack needs one that still stands.
        const auto enemies = s.encounter->livingEnemies();
        if (enemies.empty()) break;
        for (CombatActor* ally : s.encounter->livingAllies()) {
            s.submitCombatCommand(ally->instanceId, CombatCommand::attack(enemies.front()->instanceId));
        }
        // The result can be empty or lack an outcome, in which case the fight goes on. The range
        // check comes before the encounter is finished, so it sees the values the round itself
        // produced.
        auto result = s.resolveCombatRound();
        expectInRange(s, "after a round");
        if (result && result->outcome) {
            s.finishEncounter(*result->outcome);
            return;
        }
    }
    // Reached when the rounds run out or the loop breaks early. Ending the fight as fled means the
    // caller can go on without a fight left open.
    if (s.fightInProgress()) s.finishEncounter(CombatOutcome::fled);
}

// The random walk picks from this list by index, so adding, removing or reordering entries changes
// the whole walk. The minimum numbers of visited rooms and fights checked after it may then need
// another look. The unknown word and the empty string are there on purpose: such input must keep
// the counters in range too.
const std::vector<std::string> kCommands = {
    "look", "north", "south", "east", "west", "up", "down", "n", "s", "e", "w", "u", "d",
    "take all", "take 1", "take coin", "drop 1", "use 1", "use 2", "use 3", "use health_ring", "use scp_113_rock",
    "use scp_012_score", "use scp_513_bell", "use scp_701_script", "use scp_1981_tape", "use scp_035_mask",
    "use fishing_rod", "use bread", "use lesser_potion", "use ring_of_focus", "use magic_scroll",
    "use magic_scroll 1", "use 914", "use 294", "use 261", "talk", "trade", "buy 1", "buy 2", "sell 1",
    "sell coin", "sell Bread", "heal", "recruit", "party", "inventory", "score", "ng+", "flee", "attack", "help",
    "xyz", ""};

}  // namespace

TEST(SaveLimits, TheReaderBringsEveryNumberIntoTheRangeTheRulesKeep) {
    // Besides both ends of int, the values include one too large for a signed 64-bit integer and
    // reals far outside any integer type. Converting those directly to int would be out of range,
    // so they must be limited before the conversion.
    const std::pair<const char*, Json> variants[] = {
        {"int max", Json(kIntMax)},
        {"int min", Json(kIntMin)},
        {"beyond int64", Json(std::numeric_limits<std::uint64_t>::max())},
        {"huge real", Json(1e300)},
        {"huge negative real", Json(-1e300)},
    };
    for (const auto& [label, value] : variants) {
        SCOPED_TRACE(label);
        // The document comes from a different session than the one reading it, so whatever ends up
        // in range was put there by the reader.
        auto s = limitsSession(2);
        s->applySaveJson(documentAtTheLimits(value));
        expectInRange(*s, "after reading");
        // The ceiling sits well below the int maximum, leaving room for ordinary gains after
        // loading before saturation matters.
        const int ceiling = counters::kSaveCeiling;
        for (int v : {s->turns, s->score, s->gold, s->ngCycle, s->playerMaxHp, s->playerHp}) {
            EXPECT_LE(v, ceiling) << "counters start well below the int limit";
        }
        // Bonuses may be negative, so they are limited on both sides, unlike the counters above,
        // whose lower bound is already covered by expectInRange. The same holds for a monster's
        // attack below.
        for (int v : {s->playerAtkBonus, s->playerDefBonus}) {
            EXPECT_LE(v, ceiling);
            EXPECT_GE(v, -ceiling);
        }
        for (const auto& [id, m] : s->monsters) {
            EXPECT_LE(m.maxHp, ceiling) << id;
            EXPECT_LE(m.attack, ceiling) << id;
            EXPECT_GE(m.attack, -ceiling) << id;
        }
        EXPECT_EQ(s->companionList, (std::vector<std::string>{"ayla"}))
            << "an unknown party entry is dropped and a companion counts once";
    }

    // Values no game can reach are brought back, not refused.
    auto s = limitsSession(3);
    // This document starts from ordinary values and only the named fields are spoiled, so each
    // expected result comes from one changed number. The maximum of 50 is itself valid, and the 80
    // hit points are cut to it.
    Json doc = s->toSaveJson();
    doc["gold"] = -40;
    doc["score"] = -7;
    doc["turns"] = -1;
    doc["ngCycle"] = -2;
    doc["playerMaxHp"] = 50;
    doc["playerHp"] = 80;
    doc["companions"]["ayla"]["hp"] = 41;  // her maximum is 40
    doc["monsters"]["wolf"]["hp"] = 99;     // its maximum is 12
    s->applySaveJson(doc);
    EXPECT_EQ(s->gold, 0);
    EXPECT_EQ(s->score, 0);
    EXPECT_EQ(s->turns, 0);
    EXPECT_EQ(s->ngCycle, 0);
    EXPECT_EQ(s->playerHp, 50);
    EXPECT_EQ(s->companions.at("ayla").hp, 40);
    EXPECT_EQ(s->monsters.at("wolf").hp, 12);
    // The same document is read again into the same session with only these two values changed.
    // Below zero they stop at 0, while a hero without a lost fight is brought to 1.
    doc["companions"]["ayla"]["hp"] = -3;
    doc["monsters"]["wolf"]["hp"] = -3;
    s->applySaveJson(doc);
    EXPECT_EQ(s->companions.at("ayla").hp, 0);
    EXPECT_EQ(s->monsters.at("wolf").hp, 0);
}

// A hero out of hit points is either revived or over; a save cannot make one walk about
// at none, whatever the file says.
TEST(SaveLimits, HitPointsBelowOneAreReadAsOneUnlessTheSaveSaysAFightWasLost) {
    // The hit points are held as JSON, so integers and a real can share one table. Without game
    // over, anything under 1 becomes 1, including 0.4, which would otherwise be cut to 0. With
    // game over, -50 stops at 0 and 0 stays. In both cases 37 is kept, so the flag matters only
    // below 1.
    const struct {
        Json hp;
        bool gameOver;
        int expectedHp;
    } cases[] = {
        {-50, false, 1}, {0, false, 1}, {0.4, false, 1}, {kIntMin, false, 1}, {1, false, 1}, {37, false, 37},
        {-50, true, 0},  {0, true, 0},  {37, true, 37},
    };
    for (const auto& c : cases) {
        // The JSON text of the value names the case, because two cases can differ only in the
        // flag.
        SCOPED_TRACE(c.hp.dump() + (c.gameOver ? ", game over" : ""));
        auto s = limitsSession(6);
        Json doc = s->toSaveJson();
        doc["playerHp"] = c.hp;
        doc["gameOver"] = c.gameOver;
        s->applySaveJson(doc);
        EXPECT_EQ(s->playerHp, c.expectedHp);
        EXPECT_EQ(s->gameOver, c.gameOver);
    }
}

TEST(SaveLimits, ASaveAtTheLimitsPlaysCommandsAFightARevivalAndANewGamePlus) {
    const std::pair<const char*, Json> variants[] = {
        {"int max", Json(kIntMax)},
        {"int min", Json(kIntMin)},
        {"beyond int64", Json(std::numeric_limits<std::uint64_t>::max())},
    };
    for (const auto& [label, value] : variants) {
        SCOPED_TRACE(label);
        // Every variant starts from a new session with the same seeds, so a failure depends on the
        // values in the save and not on the variant before it.
        auto s = limitsSession(4);
        s->applySaveJson(documentAtTheLimits(value));
        expectInRange(*s, "after reading");

        // A hundred commands drawn at random; a fight that starts is fought out.
        std::mt19937 pick(12);
        int fights = 0;
        for (int i = 0; i < 100; ++i) {
            // The raw generator output is the same on every platform, so the order of commands
            // repeats exactly. What those commands lead to still depends on the session's own
            // random sources.
            const std::string& command = kCommands[pick() % kCommands.size()];
            s->processCommand(command);
            expectInRange(*s, "after \"" + command + "\"");
            // The fight is played out before the next command, so the walk is not spent on
            // commands given in the middle of a fight.
            if (s->fightInProgress()) {
                ++fights;
                fightToTheEnd(*s);
            }
            if (s->playerHp < 1) s->reviveAfterDeath();  // as the controller does
            // Cleared on every pass, so a defeat does not stop the walk and leave the remaining
            // commands without effect.
            s->gameOver = false;
        }
        // These two guard against a walk that proves nothing: if the commands were all refused,
        // the range checks would pass without having tested much.
        EXPECT_GE(s->visitedCount(), 4) << "the walk went places";
        EXPECT_GE(fights, 1) << "and met the monsters";

        // A fight won: into the den, where the wolf waits (alive again if it fell).
        s->monsters.at("wolf").alive = true;
        s->monsters.at("wolf").hp = s->monsters.at("wolf").maxHp;
        // The hero is put next to the den and walks in, because entering the room is what starts
        // the fight.
        s->currentRoomId = "forest_entrance";
        s->processCommand("south");
        ASSERT_TRUE(s->encounter) << "the wolf attacks";
        // The enemy actors in the encounter are weakened, so a single hit is enough to win
        // whatever maximum the save gave the wolf. The allies are then raised to just over half,
        // for example 21 of 40, to outlast the short fight. Halving before adding 1 cannot
        // overflow, even at the int maximum.
        for (CombatActor& enemy : s->encounter->enemies) enemy.hp = std::min(enemy.hp, 1);
        s->playerHp = std::max(1, s->playerHp);
        for (CombatActor* ally : s->encounter->livingAllies()) ally->hp = std::max(ally->hp, ally->maxHp / 2 + 1);
        fightToTheEnd(*s);
        EXPECT_FALSE(s->fightInProgress());
        expectInRange(*s, "after the fight");

        // A fight lost, and the revival it brings.
        s->monsters.at("bear").alive = true;
        // Starting from the den makes one step down lead into the bear's lair, wherever the
        // previous fight left the hero.
        s->currentRoomId = "den";
        s->processCommand("down");
        ASSERT_TRUE(s->encounter) << "the bear attacks";
        // The defeat is declared instead of played, so it does not depend on dice. Finishing the
        // encounter this way brings the hero back by itself; there is no separate call to
        // reviveAfterDeath here, unlike in the walk.
        s->finishEncounter(CombatOutcome::defeat);
        EXPECT_FALSE(s->fightInProgress());
        EXPECT_GE(s->playerHp, 1);
        expectInRange(*s, "after the revival");

        // A new game plus from there.
        s->won = true;
        // The command is given with the won flag set, and the flag being cleared afterwards shows
        // that a new cycle really began.
        s->processCommand("ng+");
        EXPECT_FALSE(s->won);
        expectInRange(*s, "after the new game plus");
        s->processCommand("south");
        // Whether the step south meets a monster is left open, so the fight is optional. At most
        // three rounds are played before fleeing.
        if (s->fightInProgress()) fightToTheEnd(*s, 3);
        expectInRange(*s, "after a fight of the new cycle");
    }
}

// The other end: every counter change is computed wide and holds at the limit, even
// when a value sits at the int limit already (as a save read before the fix left it).
TEST(SaveLimits, CounterChangesSaturateInsteadOfWrapping) {
    // The values below are written straight into the session, past the reader and its ceiling, so
    // each change starts exactly at the limit. The steps form one walk, and each relies on the
    // room reached by the one before.
    auto s = limitsSession(5);

    // One more turn would wrap to the most negative int, so the counter has to stay where it is.
    s->turns = kIntMax;
    s->processCommand("look");
    EXPECT_EQ(s->turns, kIntMax) << "the turn counter on every command";

    s->score = kIntMax;
    s->processCommand("north");  // a first visit
    EXPECT_EQ(s->score, kIntMax) << "the score on a first visit";
    s->processCommand("trade");
    // Gold is set just before the sale, after the trade has been opened. The coin is worth 7 and
    // the trader buys treasure, so any amount paid would pass the limit.
    s->gold = kIntMax;
    s->invAdd("coin");
    s->processCommand("sell coin");
    EXPECT_EQ(s->gold, kIntMax) << "the gold of a sale";
    s->processCommand("east");
    // The previous coin went to the trader, and the elder asks for one, so another is needed to
    // complete the quest and reach its score of 30.
    s->invAdd("coin");
    s->processCommand("talk");  // gift, quest hand-in with its score
    EXPECT_EQ(s->score, kIntMax) << "the score of a talk";
    s->processCommand("north");
    s->processCommand("recruit");
    EXPECT_EQ(s->score, kIntMax) << "the score of a recruit";

    s->currentRoomId = "lake_shore";
    // The check wants the exact maximum after each item, so a score that dropped would fail just
    // like one that wrapped.
    for (const char* id : {"fishing_rod", "scp_513_bell", "scp_701_script", "scp_1981_tape", "scp_012_score", "bread"}) {
        s->invAdd(id);
        s->processCommand(std::string("use ") + id);
        EXPECT_EQ(s->score, kIntMax) << "the score after using " << id;
    }

    // The hit points start 3 below the limit, so the ring's increase has to saturate both the
    // maximum and the current value. Both end up equal.
    s->playerMaxHp = kIntMax;
    s->playerHp = kIntMax - 3;
    s->invAdd("health_ring");
    s->processCommand("use health_ring");
    EXPECT_EQ(s->playerMaxHp, kIntMax) << "the maximum raised by the health ring";
    EXPECT_EQ(s->playerHp, kIntMax);
    s->invAdd("scp_113_rock");
    s->processCommand("use scp_113_rock");
    EXPECT_EQ(s->playerMaxHp, kIntMax) << "the maximum raised by the red rock";

    // Subtracting damage from the lowest int would wrap round to a large positive number. The
    // expected result is the floor of 1 that scripted damage keeps.
    s->playerHp = kIntMin;
    s->invAdd("scp_012_score");
    s->processCommand("use scp_012_score");
    EXPECT_EQ(s->playerHp, 1) << "a scripted hit from far below zero never kills and never wraps";

    // The penalty must neither subtract past the lowest int nor leave the score negative; it ends
    // at 0.
    s->score = kIntMin;
    s->reviveAfterDeath();
    EXPECT_EQ(s->score, 0) << "the death penalty on a revival from a negative score";

    // The flag has to be set first, as before. With the cycle number already at the limit, it must
    // stay there instead of turning negative.
    s->ngCycle = kIntMax;
    s->won = true;
    s->processCommand("ng+");
    EXPECT_EQ(s->ngCycle, kIntMax) << "the cycle number of a new game plus";
    for (const auto& [id, m] : s->monsters) {
        // Monsters are renewed for the new cycle, and even at this extreme cycle number each must
        // have a positive maximum and start at full health. An overflow in computing their
        // strength would show up here as a maximum below 1.
        EXPECT_GE(m.maxHp, 1) << id;
        EXPECT_EQ(m.hp, m.maxHp) << id;
    }
}
