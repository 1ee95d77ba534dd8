// The four bosses against real chance: a party that explored the boss's layer (the
// walkthrough's own state on arrival) wins a fair share of fights, a fresh hero alone
// almost never does. A fixed number of seeded fights keeps the run short and stable.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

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
