#pragma once
// A full playthrough of the shipped world, written once with record ids and typed as a
// player would type it in any language: every item is named by its name in the
// session's language. Fights go through the session's combat operations with a plain
// tactic. The walkthrough and the balance tests share it.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "domain/combat/combat_random.h"
#include "domain/combat/combat_types.h"
#include "domain/dice.h"
#include "domain/game_session.h"

namespace vorn::content {

// Every real 0.99 and every dice sum one below its top: nobody misses, nobody lands a
// critical hit (a top face would crit), flight never works, effects with a chance
// below 1 never land, and enemies always turn on the first ally.
class HeroFavouredRandom final : public CombatRandom {
public:
    double nextDouble() override { return 0.99; }
    int rollDice(int sides, int count = 1) override;
};

// Every real 0.0 and every die on 1: each enemy blow is critical and every effect lands.
class HeroDoomedRandom final : public CombatRandom {
public:
    double nextDouble() override { return 0.0; }
    int rollDice(int sides, int count = 1) override { return sides < 1 || count < 1 ? 0 : count; }
};

// The middle of every range (the healer's 3d6 gives 12), so the route replays exactly.
class SteadyRandomSource final : public RandomSource {
public:
    double nextDouble() override { return 0.5; }
    int nextInt(int maxExclusive) override { return maxExclusive <= 1 ? 0 : maxExclusive / 2; }
};

struct RouteStep {
    int line = 0;
    std::string section;
    std::string text;  // as written in the route
    std::string verb;
    std::vector<std::string> args;
};

std::vector<RouteStep> parseRoute(std::string_view script);
// From "forest_entrance" to both endings, a lost fight and a new cycle.
const std::vector<RouteStep>& mainRoute();

struct FightResult {
    std::optional<CombatOutcome> outcome;  // none: the fight outlasted the round limit
    int rounds = 0;
};

// Fights the running encounter with the route's tactic: the weakest enemy first, the
// hero's timed strike on every charge (a perfect stop every third round), a potion
// below 45 % of the hero's hit points (unless `useItems` is false), the healer on
// whoever is worst off. Leaves the encounter unsettled; throws RouteFailure when an
// order is refused.
FightResult fightEncounter(GameSession& session, bool useItems = true, int maxRounds = 80);

// The same tactic with its knobs open, for fights played against real chance.
struct FightTactic {
    bool useItems = true;
    int perfectEvery = 3;     // a perfect stop on the meter every n-th round; 0: never
    double meterStop = 0.7;   // where the meter stops on the other rounds
};
FightResult fightEncounter(GameSession& session, const FightTactic& tactic, int maxRounds = 80);

class RouteFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RouteRunner {
public:
    // A new game in this language with starter items, every source of chance fixed.
    explicit RouteRunner(const std::string& tag);

    GameSession& session() { return *_session; }
    const GameSession& session() const { return *_session; }
    const std::string& tag() const { return _tag; }
    int fightsWon() const { return _fightsWon; }

    // Called at each "boss" step with the monster about to be fought.
    using BossCheckpoint = std::function<void(RouteRunner&, const std::string& bossId)>;
    // Called when a route command has started a fight, before the route fights it; the
    // session must be left as it was found.
    using FightCheckpoint = std::function<void(RouteRunner&)>;
    void onFight(FightCheckpoint atFight) { _atFight = std::move(atFight); }
    // Plays the steps in order; the first step the world no longer allows ends the
    // run and is described in the returned text.
    std::optional<std::string> play(const std::vector<RouteStep>& steps, const BossCheckpoint& atBoss = {});

    // Puts back the route's own source of chance after a test swapped it.
    void useFavouredRandom() { _session->useCombatRandom(_favoured); }

    // Types one command. A fight it starts is fought at once and must be won.
    CommandResult type(const std::string& text);
    // The item's name in this language; throws RouteFailure for an unknown id.
    std::string itemName(const std::string& itemId) const;

private:
    void runStep(const RouteStep& step, const BossCheckpoint& atBoss);
    void go(const std::string& word);
    void take(const std::string& itemId);
    void use(const std::string& itemId);
    void drop(const std::string& itemId);
    void buy(const std::string& itemId);
    void sell(const std::string& itemId);
    void teleport(const std::string& roomId);
    void loseFightGoing(const std::string& word);
    void eatUntil(int percent, const std::vector<std::string>& foods);
    void newGamePlus();
    void expect(const RouteStep& step);
    void note(const std::string& line);

    std::string _tag;
    std::unique_ptr<GameSession> _session;
    std::shared_ptr<CombatRandom> _favoured;
    std::deque<std::string> _recent;  // the last commands and answers, for failure reports
    int _fightsWon = 0;
    FightCheckpoint _atFight;
};

}  // namespace vorn::content
