// Fights against real chance. The four bosses: a party that explored the boss's layer
// (the walkthrough's own state on arrival) wins a fair share of fights, a fresh hero
// alone almost never does. Every fight on the route: a player who followed it wins the
// ordinary ones mostly, the bosses often but not always, meets no wall, and cannot make
// the last bosses a formality by packing the bag with armour. A fixed number of seeded
// fights keeps the run short and stable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/combat/combat_action_step.h"
#include "domain/combat/combat_command.h"
#include "domain/combat/combat_encounter.h"
#include "domain/combat/combat_random.h"
#include "shipped_assets.h"
#include "world_route.h"

using namespace vorn;
using namespace vorn::content;

namespace {

constexpr int kFights = 400;
constexpr double kPartyWinsAtLeast = 0.25;
constexpr double kFreshHeroWinsAtMost = 0.10;

// What entering a room and fighting in it can change, so every trial starts alike.
struct SessionSnapshot {
    explicit SessionSnapshot(const GameSession& s)
        : inventory(s.inventory), monsters(s.monsters), companions(s.companions), rooms(s.rooms), flags(s.flags),
          visitOrder(s.visitOrder), currentRoomId(s.currentRoomId), previousRoomId(s.previousRoomId),
          turns(s.turns), score(s.score), gold(s.gold), playerHp(s.playerHp), playerMaxHp(s.playerMaxHp),
          skillCharges(s.playerSkillCharges), skillChargeMax(s.playerSkillChargeMax) {}

    void restore(GameSession& s) const {
        s.abortUnresolvedCombat();
        s.inventory = inventory;
        s.monsters = monsters;
        s.companions = companions;
        s.rooms = rooms;
        s.flags = flags;
        s.visitOrder = visitOrder;
        s.currentRoomId = currentRoomId;
        s.previousRoomId = previousRoomId;
        s.turns = turns;
        s.score = score;
        s.gold = gold;
        s.playerHp = playerHp;
        s.playerMaxHp = playerMaxHp;
        s.playerSkillCharges = skillCharges;
        s.playerSkillChargeMax = skillChargeMax;
    }

    OrderedMap<std::string, int> inventory;
    OrderedMap<std::string, MonsterState> monsters;
    OrderedMap<std::string, CompanionState> companions;
    OrderedMap<std::string, RoomState> rooms;
    OrderedMap<std::string, Json> flags;
    std::vector<std::string> visitOrder;
    std::string currentRoomId;
    std::optional<std::string> previousRoomId;
    int turns, score, gold, playerHp, playerMaxHp, skillCharges, skillChargeMax;
};

struct BossOdds {
    std::string room;
    double party = 0;
    double freshHero = 0;
};

// The step after "boss <id>": the move that walks into the fight.
std::string moveIntoBoss(const std::string& bossId) {
    const auto& route = mainRoute();
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        if (route[i].verb == "boss" && !route[i].args.empty() && route[i].args[0] == bossId) return route[i + 1].verb;
    }
    return {};
}

// Plays kFights fights started by `start`, each from the same state; the share won.
template <class Start>
double winRate(GameSession& s, std::uint64_t seed, Start start) {
    const SessionSnapshot before(s);
    s.useCombatRandom(std::make_shared<DefaultCombatRandom>(seed));
    int wins = 0;
    for (int i = 0; i < kFights; ++i) {
        before.restore(s);
        if (!start(s) || !s.encounter) {
            ADD_FAILURE() << "no fight started in " << s.currentRoomId;
            break;
        }
        wins += fightEncounter(s).outcome == CombatOutcome::victory ? 1 : 0;
    }
    before.restore(s);
    return double(wins) / kFights;
}

}  // namespace

TEST(BossBalance, AnExploredPartyWinsAndAFreshHeroAloneLoses) {
    RouteRunner fresh("en_US");
    RouteRunner route("en_US");
    std::map<std::string, BossOdds> odds;
    std::uint64_t seed = 20240611;

    const auto failure = route.play(mainRoute(), [&](RouteRunner& runner, const std::string& bossId) {
        GameSession& s = runner.session();
        const std::string word = moveIntoBoss(bossId);
        const auto dir = directionFromString(word);
        ASSERT_TRUE(dir) << "the route does not walk into " << bossId << " right after its boss step";
        const std::string* room = s.room(s.currentRoomId).exits.find(*dir);
        ASSERT_TRUE(room) << s.currentRoomId << " has no exit " << word << " towards " << bossId;
        BossOdds& o = odds[bossId];
        o.room = *room;
        o.party = winRate(s, ++seed, [&](GameSession& g) {
            g.processCommand(word);
            return g.currentRoomId == o.room;
        });
        runner.useFavouredRandom();
        // The same room, entered by a hero fresh from the start room with the starter kit.
        o.freshHero = winRate(fresh.session(), ++seed, [&](GameSession& g) {
            g.previousRoomId = g.currentRoomId;
            g.currentRoomId = o.room;
            return g.checkCombat().has_value();
        });
    });
    ASSERT_FALSE(failure) << *failure;

    for (const char* boss : {"goblin_king", "dragon_whelp", "scp_682", "scp_001"}) {
        ASSERT_TRUE(odds.count(boss)) << "the route never stopped before " << boss;
        const BossOdds& o = odds[boss];
        std::printf("%-13s in %-14s explored party wins %5.1f %%, fresh hero alone %5.1f %% (%d fights each)\n", boss,
                    o.room.c_str(), 100 * o.party, 100 * o.freshHero, kFights);
        EXPECT_GE(o.party, kPartyWinsAtLeast) << boss << " is too hard for a party that explored its layer";
        EXPECT_LE(o.freshHero, kFreshHeroWinsAtMost) << boss << " falls to a fresh hero alone";
    }
}

// ---------------------------------------------------------------------------------------
// Every fight on the route. The route is played with every draw in the hero's favour; at
// each fight it starts, the same fight is played kRouteFights times with the gear, bag
// and party the route has on arrival (not the whole world's), rested, and a player's
// tactic: the timed strike stopped in the normal band, a potion when low, the healer on
// whoever is worst off.

namespace {

constexpr int kRouteFights = 1000;
constexpr double kOpeningAtLeast = 0.90;  // the first three fights teach, they do not test
constexpr int kOpeningFights = 3;
constexpr double kOrdinaryLow = 0.75, kOrdinaryHigh = 0.95;
constexpr double kBossLow = 0.55, kBossHigh = 0.80;
constexpr double kWallBelow = 0.40;
constexpr double kStackedAtMost = 0.95;
constexpr FightTactic kPlayerTactic{.useItems = true, .perfectEvery = 0, .meterStop = 0.7};

// What a fight changes in the session until it is settled; the route's fight starts
// again from here for every trial.
struct FightStart {
    explicit FightStart(const GameSession& s)
        : encounter(*s.encounter), inventory(s.inventory), companions(s.companions), playerHp(s.playerHp),
          skillCharges(s.playerSkillCharges), skillChargeMax(s.playerSkillChargeMax),
          checkpointRoom(s.combatCheckpointRoomId), checkpointHp(s.combatCheckpointHp),
          checkpointCompanionHp(s.combatCheckpointCompanionHp) {}

    void restore(GameSession& s) const {
        s.encounter = std::make_shared<CombatEncounter>(encounter);
        s.inCombat = true;
        s.inventory = inventory;
        s.companions = companions;
        s.playerHp = playerHp;
        s.playerSkillCharges = skillCharges;
        s.playerSkillChargeMax = skillChargeMax;
        s.combatCheckpointRoomId = checkpointRoom;
        s.combatCheckpointHp = checkpointHp;
        s.combatCheckpointCompanionHp = checkpointCompanionHp;
    }

    CombatEncounter encounter;
    OrderedMap<std::string, int> inventory;
    OrderedMap<std::string, CompanionState> companions;
    int playerHp, skillCharges, skillChargeMax;
    std::optional<std::string> checkpointRoom;
    std::optional<int> checkpointHp;
    std::optional<OrderedMap<std::string, int>> checkpointCompanionHp;
};

enum class FightKind { opening, ordinary, boss };

const char* kindName(FightKind k) {
    switch (k) {
        case FightKind::opening: return "first";
        case FightKind::ordinary: return "ordinary";
        case FightKind::boss: return "boss";
    }
    return "?";
}

struct RouteFight {
    int ordinal = 0;
    std::string section, room, enemies;
    FightKind kind = FightKind::ordinary;
    int party = 0, heroHp = 0, heroMaxHp = 0, attack = 0, defence = 0;
    double won = 0;
    std::optional<double> stacked;  // the same fight with the strongest gear the bag can hold
    int stackedAttack = 0, stackedDefence = 0;
};

bool isGear(const ItemDefinition& item) { return item.type == ItemType::weapon || item.type == ItemType::armor; }

// Every way to fill the bag with the world's blades and plates that no other way beats in
// both attack and defence: the loadouts a player stacking gear would choose between.
std::vector<std::vector<std::string>> strongestLoadouts(GameSession& s) {
    std::vector<const ItemDefinition*> gear;
    for (const auto& [id, item] : s.items) {
        if (isGear(item)) gear.push_back(&item);
    }
    if (gear.size() > 20) {
        ADD_FAILURE() << "too many weapons and armours to try every bag";
        return {};
    }
    int carried = 0;
    for (const auto* item : gear) carried += s.hasItem(item->id) ? item->weight : 0;
    const int space = s.bagCapacity() - s.totalWeight() + carried;
    std::map<int, std::pair<int, std::uint32_t>> bestDefenceAtAttack;  // attack -> defence, set
    for (std::uint32_t set = 0; set < (1u << gear.size()); ++set) {
        int weight = 0, attack = 0, defence = 0;
        for (std::size_t i = 0; i < gear.size(); ++i) {
            if (!(set >> i & 1u)) continue;
            weight += gear[i]->weight;
            attack += gear[i]->dmgBonus;
            defence += gear[i]->defBonus;
        }
        if (weight > space) continue;
        auto [at, fresh] = bestDefenceAtAttack.try_emplace(attack, defence, set);
        if (!fresh && defence > at->second.first) at->second = {defence, set};
    }
    std::vector<std::vector<std::string>> out;
    int defenceToBeat = -1;
    for (auto it = bestDefenceAtAttack.rbegin(); it != bestDefenceAtAttack.rend(); ++it) {
        if (it->second.first <= defenceToBeat) continue;
        defenceToBeat = it->second.first;
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < gear.size(); ++i) {
            if (it->second.second >> i & 1u) ids.push_back(gear[i]->id);
        }
        out.push_back(std::move(ids));
    }
    return out;
}

// Everyone in the fight at full hit points, in the session and in the fight alike.
void rest(GameSession& s) {
    s.playerHp = s.playerMaxHp;
    for (const auto& id : s.companionList) {
        if (CompanionState* c = s.companions.find(id)) c->hp = c->maxHp;
    }
    for (CombatActor& a : s.encounter->allies) a.hp = a.maxHp;
}

// The share of `fights` trials won from `start`, with one seeded source for them all.
double trialWins(GameSession& s, const FightStart& start, std::uint64_t seed, int fights) {
    s.useCombatRandom(std::make_shared<DefaultCombatRandom>(seed));
    int wins = 0;
    for (int i = 0; i < fights; ++i) {
        start.restore(s);
        wins += fightEncounter(s, kPlayerTactic).outcome == CombatOutcome::victory ? 1 : 0;
    }
    return double(wins) / fights;
}

// The last bosses of each ending: where a bag packed with every blade and plate must
// still leave a fight to win.
bool isLastBoss(const std::string& id) { return id == "dragon_whelp" || id == "scp_682" || id == "scp_001"; }

void carryOnly(GameSession& s, const std::vector<std::string>& gearIds) {
    std::vector<std::string> drop;
    for (const auto& [id, count] : s.inventory) {
        if (const ItemDefinition* it = s.item(id); it && isGear(*it)) drop.push_back(id);
    }
    for (const auto& id : drop) s.invRemove(id);
    for (const auto& id : gearIds) s.invAdd(id);
}

}  // namespace

TEST(RouteBalance, EveryFightOnTheRouteIsFairForAPlayerWhoFollowedIt) {
    RouteRunner route("en_US");
    std::vector<RouteFight> fights;
    std::string section;
    std::uint64_t seed = 7'340'000;

    route.onFight([&](RouteRunner& runner) {
        GameSession& s = runner.session();
        RouteFight f;
        f.ordinal = int(fights.size()) + 1;
        f.section = section;
        f.room = s.currentRoomId;
        bool boss = false, last = false;
        for (const CombatActor& a : s.encounter->enemies) {
            f.enemies += (f.enemies.empty() ? "" : "+") + a.baseId;
            const MonsterState* m = s.monster(a.baseId);
            boss = boss || (m && m->rank == MonsterRank::boss);
            last = last || isLastBoss(a.baseId);
        }
        f.kind = f.ordinal <= kOpeningFights ? FightKind::opening : boss ? FightKind::boss : FightKind::ordinary;
        f.party = int(s.encounter->allies.size());
        f.heroHp = s.playerHp;
        f.heroMaxHp = s.playerMaxHp;
        f.attack = s.totalAtk();
        f.defence = s.totalDef();

        // The route's hit points on arrival are an accident of its lucky draws and of the
        // food it happens to carry; a player can always eat, rest or pay a healer first.
        // So every trial starts rested, with the route's gear and party.
        const FightStart asArrived(s);
        rest(s);
        const FightStart start(s);
        f.won = trialWins(s, start, ++seed, kRouteFights);
        if (last) {
            // The best a player can do by packing the bag with gear instead of choosing it:
            // each loadout that no other beats in both attack and defence is tried, the
            // one that wins most often counts.
            start.restore(s);
            for (const auto& loadout : strongestLoadouts(s)) {
                start.restore(s);
                carryOnly(s, loadout);
                const int attack = s.totalAtk(), defence = s.totalDef();
                s.encounter.reset();
                s.inCombat = false;
                if (!s.checkCombat()) continue;
                const FightStart stacked(s);
                const double won = trialWins(s, stacked, ++seed, kRouteFights / 2);
                if (!f.stacked || won > *f.stacked) {
                    f.stacked = won;
                    f.stackedAttack = attack;
                    f.stackedDefence = defence;
                }
            }
        }
        asArrived.restore(s);
        runner.useFavouredRandom();
        fights.push_back(std::move(f));
    });

    // A step at a time, so each fight knows its section; the cycle after the endings is
    // fought with the whole first cycle's spoils and is left out.
    for (const RouteStep& step : mainRoute()) {
        if (step.verb == "ng+") break;
        section = step.section;
        const auto failure = route.play({step});
        ASSERT_FALSE(failure) << *failure;
    }

    std::printf("%3s %-9s %-15s %-22s %-44s %5s %7s %7s %6s %8s\n", "#", "kind", "section", "room", "enemies",
                "party", "arrived", "atk/def", "won %", "stacked");
    for (const RouteFight& f : fights) {
        char stacked[32] = "";
        if (f.stacked) {
            std::snprintf(stacked, sizeof stacked, "%5.1f (%d/%d)", 100 * *f.stacked, f.stackedAttack, f.stackedDefence);
        }
        char hp[16], ad[16];
        std::snprintf(hp, sizeof hp, "%d/%d", f.heroHp, f.heroMaxHp);
        std::snprintf(ad, sizeof ad, "%d/%d", f.attack, f.defence);
        std::printf("%3d %-9s %-15.15s %-22s %-44s %5d %7s %7s %6.1f %s\n", f.ordinal, kindName(f.kind),
                    f.section.c_str(), f.room.c_str(), f.enemies.c_str(), f.party, hp, ad, 100 * f.won, stacked);
    }

    // An ordinary fight is judged with the others of its layer: a hollow of boars may stay
    // easy when the bandits beyond it are not, but no layer is a stroll or a grind.
    std::vector<std::pair<std::string, std::vector<double>>> layers;
    for (const RouteFight& f : fights) {
        const std::string where = f.section + ", " + f.room + " (" + f.enemies + ")";
        EXPECT_GE(f.won, kWallBelow) << "fight " << f.ordinal << " in " << where << " is a wall";
        switch (f.kind) {
            case FightKind::opening:
                EXPECT_GE(f.won, kOpeningAtLeast) << "opening fight " << f.ordinal << " in " << where;
                break;
            case FightKind::boss:
                EXPECT_GE(f.won, kBossLow) << "boss fight in " << where << " is won too seldom by play";
                EXPECT_LE(f.won, kBossHigh) << "boss fight in " << where << " is no test";
                break;
            case FightKind::ordinary:
                if (layers.empty() || layers.back().first != f.section) layers.push_back({f.section, {}});
                layers.back().second.push_back(f.won);
                break;
        }
        if (f.stacked) {
            EXPECT_LE(*f.stacked, kStackedAtMost) << "a bag full of the best gear makes " << where << " trivial";
        }
    }
    EXPECT_EQ(layers.size(), 4u) << "the route should cross four layers";
    for (const auto& [layer, rates] : layers) {
        double sum = 0;
        for (double r : rates) sum += r;
        const double mean = sum / double(rates.size());
        std::printf("%-30s %2zu ordinary fights, won %5.1f %% on average\n", layer.c_str(), rates.size(), 100 * mean);
        EXPECT_GE(mean, kOrdinaryLow) << "the ordinary fights of " << layer << " are too hard";
        EXPECT_LE(mean, kOrdinaryHigh) << "the ordinary fights of " << layer << " are no danger";
    }
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------
// A newcomer's first fights. A player who does not know the route explores breadth-first
// from where they woke: every room one move away, then every room two moves away, and so
// on, carrying only what lay on the way and leading only whom they could recruit on the
// way. A fight they win mostly is fought and the exploring goes on beyond it; any other
// they run from, and the rooms behind it stay unexplored. No fight within three moves of
// the start or of the first village may be a wall for them: it is won at least 60 % of
// the time, or the room they step in from names the danger and running away works on at
// least half the tries.

namespace {

constexpr int kNewcomerFights = 400;
constexpr int kNearMoves = 3;
constexpr double kNewcomerWinsAtLeast = 0.60;
constexpr double kNewcomerEscapesAtLeast = 0.50;
// Hollowmere's gate: the first of the village's rooms a newcomer comes to.
constexpr const char* kFirstVillage = "village_gate";

// The room's shown text carries a line that is there only while one of these monsters
// lives: the warning a player reads before stepping towards it.
bool warnsOf(const GameSession& s, const std::string& roomId, const std::vector<std::string>& monsterIds) {
    const RoomState& r = s.room(roomId);
    if (!r.descParts) return false;
    const std::string shown = s.roomDescription(roomId);
    return std::any_of(r.descParts->begin(), r.descParts->end(), [&](const RoomDescPart& part) {
        return part.monsterAlive && !part.text.empty() && shown.find(part.text) != std::string::npos &&
               std::find(monsterIds.begin(), monsterIds.end(), *part.monsterAlive) != monsterIds.end();
    });
}

struct NewcomerFight {
    std::string room, from, enemies;
    std::vector<std::string> monsterIds;
    int fromStart = 0, fromVillage = 0;
    int party = 0, heroMaxHp = 0, attack = 0, defence = 0;
    double won = 0, escaped = 0;
    bool warned = false;
    bool near() const { return std::min(fromStart, fromVillage) <= kNearMoves; }
    bool wall() const { return won < kNewcomerWinsAtLeast; }
};

// Moves from `from` to every room, by the exits the world starts with.
std::map<std::string, int> movesFrom(const GameSession& s, const std::string& from) {
    std::map<std::string, int> moves{{from, 0}};
    std::vector<std::string> frontier{from};
    while (!frontier.empty()) {
        std::vector<std::string> next;
        for (const auto& id : frontier) {
            for (const auto& [dir, target] : s.room(id).exits) {
                if (moves.try_emplace(target, moves[id] + 1).second) next.push_back(target);
            }
        }
        frontier = std::move(next);
    }
    return moves;
}

int movesOr(const std::map<std::string, int>& moves, const std::string& id) {
    const auto it = moves.find(id);
    return it == moves.end() ? 999 : it->second;
}

// The share of `fights` trials the party gets away from, running at every order.
double escapeRate(GameSession& s, const FightStart& start, std::uint64_t seed, int fights) {
    s.useCombatRandom(std::make_shared<DefaultCombatRandom>(seed));
    int escaped = 0;
    for (int i = 0; i < fights; ++i) {
        start.restore(s);
        for (int round = 0; round < 40; ++round) {
            while (const CombatActor* next = s.encounter->nextAllyNeedingCommand()) {
                s.submitCombatCommand(next->instanceId, CombatCommand::flee());
            }
            const auto result = s.resolveCombatRound();
            if (!result || result->outcome) {
                escaped += result && result->outcome == CombatOutcome::fled ? 1 : 0;
                break;
            }
        }
    }
    return double(escaped) / fights;
}

// Picks up what the room holds and asks whoever is there to come along.
void gather(RouteRunner& runner) {
    GameSession& s = runner.session();
    const RoomState& here = s.room(s.currentRoomId);
    if (!here.items.empty()) runner.type("take all");
    if (here.npcId) {
        runner.type("talk");
        runner.type("recruit");
    }
}

struct Exploration {
    std::vector<NewcomerFight> fights;
    std::set<std::string> explored;
};

Exploration exploreAsANewcomer() {
    RouteRunner runner("en_US");
    GameSession& s = runner.session();
    const auto fromStart = movesFrom(s, GameSession::kStartRoom);
    const auto fromVillage = movesFrom(s, kFirstVillage);
    Exploration out;
    std::vector<NewcomerFight>& fights = out.fights;
    std::set<std::string>& explored = out.explored;
    explored.insert(GameSession::kStartRoom);
    std::deque<std::pair<std::string, std::string>> queue;  // a room and the room it is entered from
    auto expand = [&](const std::string& id) {
        for (const auto& [dir, target] : s.room(id).exits) {
            if (!explored.count(target) && std::min(movesOr(fromStart, target), movesOr(fromVillage, target)) <= kNearMoves) {
                queue.emplace_back(target, id);
            }
        }
    };
    gather(runner);
    expand(GameSession::kStartRoom);
    std::uint64_t seed = 5'150'000;
    while (!queue.empty()) {
        const auto [id, from] = queue.front();
        queue.pop_front();
        if (explored.count(id)) continue;
        s.currentRoomId = from;
        std::optional<Direction> way;
        for (const auto& [dir, target] : s.room(from).exits) {
            if (target == id) way = dir;
        }
        s.processCommand(std::string(name(*way)));
        if (s.currentRoomId != id) continue;  // a locked or dark way: not for now
        explored.insert(id);
        if (!s.encounter) {
            gather(runner);
            expand(id);
            continue;
        }
        NewcomerFight f;
        f.room = id;
        f.from = from;
        for (const CombatActor& a : s.encounter->enemies) {
            f.enemies += (f.enemies.empty() ? "" : "+") + a.baseId;
            f.monsterIds.push_back(a.baseId);
        }
        f.fromStart = movesOr(fromStart, id);
        f.fromVillage = movesOr(fromVillage, id);
        f.party = int(s.encounter->allies.size());
        f.heroMaxHp = s.playerMaxHp;
        f.attack = s.totalAtk();
        f.defence = s.totalDef();
        f.warned = warnsOf(s, from, f.monsterIds);
        // Rested, as in the route's table: a newcomer can walk back and eat before trying.
        const FightStart asArrived(s);
        rest(s);
        const FightStart start(s);
        f.won = trialWins(s, start, ++seed, kNewcomerFights);
        f.escaped = escapeRate(s, start, ++seed, kNewcomerFights);
        asArrived.restore(s);
        runner.useFavouredRandom();
        if (!f.wall()) {
            const FightResult fight = fightEncounter(s);
            if (fight.outcome == CombatOutcome::victory) {
                s.finishEncounter(CombatOutcome::victory);
                gather(runner);
                expand(id);
            }
        }
        if (s.fightInProgress()) s.finishEncounter(CombatOutcome::fled);
        s.playerHp = std::max(s.playerHp, 1);
        fights.push_back(std::move(f));
    }
    return out;
}

// The explored rooms with a way into `roomId`: where a newcomer may stand before the step in.
std::vector<std::string> waysIn(const GameSession& s, const std::set<std::string>& explored, const std::string& roomId) {
    std::vector<std::string> out;
    for (const auto& id : explored) {
        const RoomState& r = s.room(id);
        if (id != roomId && std::any_of(r.exits.begin(), r.exits.end(), [&](const auto& e) { return e.second == roomId; })) {
            out.push_back(id);
        }
    }
    return out;
}

}  // namespace

TEST(NewcomerBalance, NoFightNearTheStartOrTheFirstVillageIsAWall) {
    const Exploration explored = exploreAsANewcomer();
    const std::vector<NewcomerFight>& fights = explored.fights;
    std::printf("%-20s %-18s %-34s %5s %7s %5s %7s %6s %9s %6s\n", "room", "entered from", "enemies", "moves",
                "village", "party", "atk/def", "won %", "escaped %", "warned");
    for (const NewcomerFight& f : fights) {
        char ad[16];
        std::snprintf(ad, sizeof ad, "%d/%d", f.attack, f.defence);
        std::printf("%-20s %-18s %-34s %5d %7d %5d %7s %6.1f %9.1f %6s\n", f.room.c_str(), f.from.c_str(),
                    f.enemies.c_str(), f.fromStart, f.fromVillage, f.party, ad, 100 * f.won, 100 * f.escaped,
                    f.warned ? "yes" : "no");
    }
    std::fflush(stdout);
    ASSERT_GE(fights.size(), 6u) << "a newcomer meets fights on every side of the start";
    // Every way into a wall warns of it, in every language: a newcomer may come from any side.
    for (const std::string& tag : allLanguageTags()) {
        const auto session = GameSession::fromDefinition(loadWorld(tag), loadMessages(tag));
        for (const NewcomerFight& f : fights) {
            if (!f.near() || !f.wall()) continue;
            const std::string where = f.room + " (" + f.enemies + ")";
            if (tag == "en_US") {
                EXPECT_GE(f.escaped, kNewcomerEscapesAtLeast) << where << " is too hard for a newcomer to fight or to flee";
            }
            for (const std::string& from : waysIn(*session, explored.explored, f.room)) {
                EXPECT_TRUE(warnsOf(*session, from, f.monsterIds))
                    << "[" << tag << "] " << where << " is too hard for a newcomer, and " << from << " gives no warning";
            }
        }
    }
}
