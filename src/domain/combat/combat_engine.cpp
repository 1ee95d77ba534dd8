/*
 * Carries a fight forward one round at a time. Ally orders are queued first, by submission or by
 * the melee filler; resolveRound then settles flight, draws the enemies' orders, sorts both sides
 * and lets the actors act in turn. Deaths and the outcome are checked after every action, so a
 * fight can end in mid-round; status ticks and boss regeneration follow only if it goes on.
 * Changes land directly in the encounter, while the returned steps record what happened in order.
 * One random source serves all the rolls, so adding or moving a draw changes every later result.
 */
#include "domain/combat/combat_engine.h"

#include <algorithm>
#include <utility>

#include "domain/combat/combat_charge_power.h"
#include "domain/combat/combat_types.h"
#include "support/errors.h"

namespace vorn {

namespace {

constexpr int kHeroSkillDie = 4;
constexpr int kAttackDie = 4;
constexpr int kSkillDie = 6;
constexpr int kMageBonus = 3;
constexpr int kSupportStatusRounds = 2;  // healer's regen, mage's attackUp
constexpr int kPoisonRounds = 3;
constexpr double kPoisonChance = 0.5;
// Only reported in the step. The damage itself is worked out as 3/2 in whole numbers by
// _applyCritDamage, so the two must be changed together.
constexpr double kCritMultiplier = 1.5;

CombatActionStep plainStep(CombatActionKind kind, const std::string& actorId, std::string message,
                           std::optional<std::string> targetId = std::nullopt, int amount = 0) {
    CombatActionStep step;
    step.kind = kind;
    step.actorId = actorId;
    step.targetId = std::move(targetId);
    step.amount = amount;
    step.message = std::move(message);
    return step;
}

}  // namespace

CombatEngine::CombatEngine() : CombatEngine(std::make_shared<DefaultCombatRandom>()) {}

// A null source is replaced by the default one and a message catalogue is set at once, so the
// other methods can use both pointers without a test.
CombatEngine::CombatEngine(std::shared_ptr<CombatRandom> random)
    : _random(random ? std::move(random) : std::make_shared<DefaultCombatRandom>()),
      _messages(std::make_shared<const GameMessages>()) {}

void CombatEngine::setMessages(MessagesPtr messages) {
    // Null brings back the default catalogue rather than leaving the pointer empty.
    _messages = messages ? std::move(messages) : std::make_shared<const GameMessages>();
}

// Looks up by base id, so rat#0 and rat#1 share one monster record. Allies give null, and the
// callers rely on that to keep monster rules and on-hit effects away from them.
const MonsterState* CombatEngine::_monster(const CombatActor& actor) const {
    if (actor.side != CombatSide::enemy || !_monsters) return nullptr;
    return _monsters->find(actor.baseId);
}

const ItemDefinition* CombatEngine::_item(const std::string& id) const { return _items ? _items->find(id) : nullptr; }

// --- orders -------------------------------------------------------------------------

bool CombatEngine::acceptsAllyCommand(const CombatEncounter& encounter, const std::string& instanceId) const {
    if (encounter.phase != CombatPhase::command) return false;
    const CombatActor* actor = encounter.actorById(instanceId);
    return actor && actor->alive && actor->side == CombatSide::ally;
}

AllyCommandSubmission CombatEngine::submitAllyCommand(CombatEncounter& encounter, const std::string& instanceId,
                                                      CombatCommand command) const {
    // A refused order leaves the map untouched.
    if (!acceptsAllyCommand(encounter, instanceId)) return {};
    AllyCommandSubmission out;
    out.stored = true;
    // The earlier order is copied out before set overwrites it, so the caller can learn what was
    // replaced.
    if (const CombatCommand* earlier = encounter.allyCommands.find(instanceId)) out.replaced = *earlier;
    encounter.allyCommands.set(instanceId, std::move(command));
    return out;
}

void CombatEngine::generateEnemyCommands(CombatEncounter& encounter) {
    // Starting from an empty map means that an enemy fallen since the last call keeps no old
    // order.
    encounter.enemyCommands.clear();
    for (const CombatActor* enemy : std::as_const(encounter).livingEnemies()) {
        encounter.enemyCommands.set(enemy->instanceId, _ai.pickCommand(*enemy, encounter, *_random));
    }
}

bool CombatEngine::fillMeleeAllyCommands(CombatEncounter& encounter) {
    const auto enemies = std::as_const(encounter).livingEnemies();
    // Returns before the clear below, so orders already given survive when there is no enemy to
    // strike.
    if (enemies.empty()) return false;
    encounter.allyCommands.clear();
    for (const CombatActor& ally : encounter.allies) {
        if (!ally.alive) continue;
        const std::size_t index = combat::drawIndex(_random->nextDouble(), enemies.size());
        encounter.allyCommands.set(ally.instanceId, CombatCommand::attack(enemies[index]->instanceId));
    }
    // False when no ally lives, since the loop then stored nothing.
    return encounter.allAlliesCommanded();
}

std::vector<TurnOrderEntry> CombatEngine::previewTurnOrder(CombatEncounter& encounter) {
    if (!encounter.allAlliesCommanded()) return {};
    // The preview needs enemy orders to sort, so it draws some and puts the earlier map back
    // afterwards. The draws are still used up, and resolveRound draws again: the commands shown
    // for enemies may differ from those carried out, though the sorting itself depends on speed,
    // side and command order alone.
    CombatCommandMap kept = encounter.enemyCommands;
    generateEnemyCommands(encounter);
    auto records = _orderActions(encounter);
    encounter.enemyCommands = std::move(kept);

    std::vector<TurnOrderEntry> out;
    out.reserve(records.size());
    for (auto& r : records) {
        TurnOrderEntry entry;
        if (const CombatActor* actor = encounter.actorById(r.actorId)) {
            entry.baseId = actor->baseId;
            entry.name = actor->name;
            entry.emoji = actor->emoji;
        } else {
            entry.baseId = r.actorId;
            entry.name = r.actorId;
        }
        // Moved only now, because the lookup and the fallback above still read the id.
        entry.actorId = std::move(r.actorId);
        entry.speed = r.speed;
        entry.command = std::move(r.command);
        out.push_back(std::move(entry));
    }
    return out;
}

// --- the round ------------------------------------------------------------------------

std::vector<CombatEngine::ActionRecord> CombatEngine::_orderActions(const CombatEncounter& encounter) const {
    std::vector<ActionRecord> records;
    records.reserve(encounter.allyCommands.size() + encounter.enemyCommands.size());
    auto collect = [&](const CombatCommandMap& commands, CombatSide side) {
        for (const auto& [id, command] : commands) {
            // Flight is settled before this list is made. After a failed attempt the ally that
            // ordered it has no action left this round, while the others still act.
            if (command.type == CombatCommandType::flee) continue;
            const CombatActor* actor = encounter.actorById(id);
            if (!actor || !actor->alive) continue;
            // Speed and command order are noted once per round, so a change to an actor during the
            // round does not reorder the turns.
            records.push_back({id, command, actor->commandOrder, side, actor->speed});
        }
    };
    collect(encounter.allyCommands, CombatSide::ally);
    collect(encounter.enemyCommands, CombatSide::enemy);
    // Faster first; at equal speed allies before enemies, then by command order.
    std::stable_sort(records.begin(), records.end(), [](const ActionRecord& a, const ActionRecord& b) {
        // An enemy of speed 7 goes before an ally of speed 5, who goes before an enemy of speed 5.
        // Entries equal in all three keys keep the order in which they were collected.
        if (a.speed != b.speed) return a.speed > b.speed;
        if (a.side != b.side) return a.side == CombatSide::ally;
        return a.order < b.order;
    });
    return records;
}

void CombatEngine::_checkDeaths(CombatEncounter& encounter, Steps& steps) const {
    auto check = [&](CombatActor& a) {
        // The `alive` test makes the death step appear once per actor, however often this check
        // runs.
        if (a.hp <= 0 && a.alive) {
            a.alive = false;
            steps.push_back(
                plainStep(CombatActionKind::death, a.instanceId, _messages->msg("combat_death", {{"name", a.name}})));
        }
        // Kept apart from the block above so that a fallen enemy is listed whenever its id is
        // still absent; the search prevents a second entry.
        if (!a.alive && a.side == CombatSide::enemy) {
            auto& ids = encounter.defeatedEnemyIds;
            if (std::find(ids.begin(), ids.end(), a.instanceId) == ids.end()) ids.push_back(a.instanceId);
        }
    };
    for (auto& a : encounter.allies) check(a);
    for (auto& a : encounter.enemies) check(a);
}

std::optional<CombatOutcome> CombatEngine::_checkOutcome(const CombatEncounter& encounter) {
    // Victory is tested first, so if neither side has anybody standing the party wins.
    if (!encounter.anyEnemyAlive()) return CombatOutcome::victory;
    if (!encounter.anyAllyAlive()) return CombatOutcome::defeat;
    for (const auto& a : encounter.allies) {
        if (a.isHero) {
            // The hero's fall loses the fight even while companions stand. If no ally is marked as
            // hero, the fight lasts until all of them are down.
            if (!a.alive) return CombatOutcome::defeat;
            break;
        }
    }
    return std::nullopt;
}

void CombatEngine::_applyBossRegen(CombatEncounter& encounter, Steps& steps) const {
    for (CombatActor* enemy : encounter.livingEnemies()) {
        // Looked up for each enemy, so regeneration is not tied to the boss decision rule:
        // whatever monster has a positive regenPerRound recovers.
        const CombatRuleModifiers* mods = _enemyRuleMods(encounter, *enemy);
        if (!mods || mods->regenPerRound <= 0) continue;
        const int before = enemy->hp;
        enemy->hp = combat::shiftedHp(enemy->hp, mods->regenPerRound, enemy->maxHp);
        // Nothing is logged at full health. From 95 of 100 with a regeneration of 10, the step
        // reports the 5 really gained.
        if (enemy->hp <= before) continue;
        const int gain = enemy->hp - before;
        steps.push_back(plainStep(CombatActionKind::heal, enemy->instanceId,
                                  _messages->msg("combat_regen", {{"name", enemy->name}, {"amount", gain}}),
                                  std::nullopt, gain));
    }
}

void CombatEngine::_clearStatuses(CombatEncounter& encounter) {
    for (auto& a : encounter.allies) a.statuses.clear();
    for (auto& a : encounter.enemies) a.statuses.clear();
}

// The single way out of a round that ends the fight. The round number stays at the round in which
// it ended, and the steps collected so far travel along in `result`.
CombatRoundResult CombatEngine::_finish(CombatEncounter& encounter, CombatRoundResult result, CombatOutcome outcome) {
    encounter.phase = CombatPhase::finished;
    _clearStatuses(encounter);
    encounter.clearRoundCommands();
    result.outcome = outcome;
    result.fled = outcome == CombatOutcome::fled;
    return result;
}

CombatRoundResult CombatEngine::resolveRound(CombatEncounter& encounter) {
    // Thrown before anything has changed. Passing this test also proves that an ally exists, which
    // is why the flight branch can use hero() without a null test.
    if (!encounter.allAlliesCommanded()) throw StateError(kNotAllCommanded);
    encounter.phase = CombatPhase::resolving;
    CombatRoundResult result;
    Steps& steps = result.steps;
    // A few steps per combatant is typical; growing the list moves every step made so far.
    steps.reserve(4 * (encounter.allies.size() + encounter.enemies.size()));

    const bool fleeOrdered =
        std::any_of(encounter.allyCommands.begin(), encounter.allyCommands.end(),
                    [](const auto& entry) { return entry.second.type == CombatCommandType::flee; });
    if (fleeOrdered) {
        // The party runs as one, in the hero's name, whoever gave the order.
        const std::string runner = encounter.hero()->instanceId;
        steps.push_back(plainStep(CombatActionKind::fleeAttempt, runner, _messages->combatFleeAttempt()));
        // One draw decides for the whole party. Success returns before the enemies have drawn
        // orders, so nobody is struck on the way out.
        if (_random->nextDouble() < kFleeSucceedsBelow) {
            steps.push_back(plainStep(CombatActionKind::fleeSuccess, runner, _messages->combatFleeSuccessRound()));
            return _finish(encounter, std::move(result), CombatOutcome::fled);
        }
        steps.push_back(plainStep(CombatActionKind::fleeFail, runner, _messages->combatFleeFailed()));
    }

    // Drawn after a failed flight and before the first action, so enemies choose by the state at
    // the start of the round. A target may have fallen by the time its attacker's turn comes.
    generateEnemyCommands(encounter);
    for (const ActionRecord& record : _orderActions(encounter)) {
        CombatActor* actor = encounter.actorById(record.actorId);
        // Someone alive when the turns were sorted may have been struck down by a faster actor
        // since.
        if (!actor || !actor->alive) continue;
        // Tested at the actor's own turn, so a stun that landed earlier in this round already
        // costs it this action.
        if (CombatStats::isStunned(*actor, _statusEffects)) {
            steps.push_back(plainStep(CombatActionKind::actionSkipped, actor->instanceId,
                                      _messages->msg("combat_stunned", {{"name", actor->name}})));
            continue;
        }
        switch (record.command.type) {
            case CombatCommandType::attack: _resolveAttack(encounter, *actor, record.command, steps); break;
            case CombatCommandType::skill: _resolveSkill(encounter, *actor, record.command, steps); break;
            case CombatCommandType::item: _resolveItem(encounter, *actor, record.command, steps); break;
            case CombatCommandType::defend:
                // The stance protects only from here on: blows from faster actors have already
                // landed in full. It lasts until the orders are cleared at the end of the round.
                actor->defending = true;
                steps.push_back(plainStep(CombatActionKind::defend, actor->instanceId,
                                          _messages->msg("combat_defend", {{"name", actor->name}})));
                break;
            case CombatCommandType::flee: break;  // never collected
        }
        // Must follow every action, because later turns, target checks and the outcome all read
        // `alive`, which the blow itself does not change.
        _checkDeaths(encounter, steps);
        if (auto outcome = _checkOutcome(encounter)) return _finish(encounter, std::move(result), *outcome);
    }

    const StatusEffectService status = _status();
    // Allies tick before enemies, with a check after each actor. If the hero falls to a status
    // here the fight is lost at once, before an enemy's statuses are ticked.
    for (CombatActor* actor : encounter.allActors()) {
        if (!actor->alive) continue;
        status.tickRoundEnd(*actor, steps);
        _checkDeaths(encounter, steps);
        if (auto outcome = _checkOutcome(encounter)) return _finish(encounter, std::move(result), *outcome);
    }

    // Comes after the ticks and their death checks, so an enemy brought down by a status is no
    // longer among the living and does not recover.
    _applyBossRegen(encounter, steps);
    _checkDeaths(encounter, steps);
    if (auto outcome = _checkOutcome(encounter)) return _finish(encounter, std::move(result), *outcome);

    // Ends the defend stances and empties both order maps, so the next round asks every living
    // ally for a new order.
    encounter.clearRoundCommands();
    encounter.round = combat::saturate(std::int64_t(encounter.round) + 1);
    encounter.phase = CombatPhase::command;
    return result;
}

// --- damage -------------------------------------------------------------------------

const CombatRuleModifiers* CombatEngine::_enemyRuleMods(const CombatEncounter& encounter,
                                                        const CombatActor& actor) const {
    // The rules are tested against the item ids stored in the encounter. Null means that the actor
    // is an ally, is not in the monster table or has no rules; callers then use neutral values.
    const MonsterState* monster = _monster(actor);
    if (!monster || !monster->combatRules) return nullptr;
    return &monster->combatRules->modifiersFor(encounter.ownedItemIds);
}

bool CombatEngine::_rollPlayerMiss(const CombatEncounter& encounter, const CombatActor& attacker,
                                   const CombatActor& target, Steps& steps) {
    const CombatRuleModifiers* mods = _enemyRuleMods(encounter, target);
    const double chance = mods ? mods->playerMissChance : 0.0;
    // Written as a negation so that a chance that is not a number also counts as none. No draw is
    // used in that case.
    if (!(chance > 0.0)) return false;
    // With a chance of 0.3, a draw of 0.29 misses and 0.3 goes through.
    if (_random->nextDouble() >= chance) return false;
    // A miss is logged as an attack step even when the order was a skill.
    steps.push_back(plainStep(CombatActionKind::attack, attacker.instanceId,
                              _messages->combatMiss(attacker.name, target.nameArg()), target.instanceId));
    return true;
}

CombatActor* CombatEngine::_strikeTarget(CombatEncounter& encounter, const CombatActor& actor,
                                         const CombatCommand& command, Steps& steps) {
    if (!command.targetId) return nullptr;
    CombatActor* target = encounter.actorById(*command.targetId);
    // A missing, unknown or fallen target makes the action lapse without a step, and no other
    // target is sought. Only a miss leaves a trace in the log, so callers simply return on null.
    if (!target || !target->alive) return nullptr;
    // Only an ally striking an enemy can miss: the counter rules belong to monsters.
    if (actor.side == CombatSide::ally && target->side == CombatSide::enemy &&
        _rollPlayerMiss(encounter, actor, *target, steps)) {
        return nullptr;
    }
    return target;
}

bool CombatEngine::_isCriticalHit(int roll, int sides) {
    // The highest face is critical by itself and uses no further draw; every other roll gets a
    // second chance below.
    if (roll == sides) return true;
    return _random->nextDouble() < kCritBelow;
}

// Three halves in whole numbers, rounded down: 7 becomes 10. The product is formed in 64 bits
// before it is saturated.
int CombatEngine::_applyCritDamage(int damage, bool critical) {
    // No upper clamp here: a critical 999 deals 1498 unless a multiplier clamps it again.
    return critical ? combat::saturate(std::int64_t(damage) * 3 / 2) : damage;
}

int CombatEngine::_applyDefense(std::int64_t raw, const CombatActor& target) const {
    // Damage never drops below 1: raw 3 against defence 5 gives 1. Raw 12 against 5 gives 7, and a
    // defending target takes 3 of it.
    int x = combat::clampDamage(raw - CombatStats::effectiveDefense(target, _statusEffects));
    if (target.defending) x = combat::clampDamage(std::int64_t(x / 2));
    return x;
}

int CombatEngine::_applyPlayerDamageMult(const CombatEncounter& encounter, const CombatActor& attacker,
                                         const CombatActor& target, int damage) const {
    // Concerns only allies striking enemies; the multiplier comes from the rules of the monster
    // being struck.
    if (attacker.side != CombatSide::ally || target.side != CombatSide::enemy) return damage;
    const CombatRuleModifiers* mods = _enemyRuleMods(encounter, target);
    const double m = mods ? mods->playerDamageMult : 1.0;
    // Leaving early also skips the clamp, so a critical hit above 999 keeps its value when no
    // multiplier applies.
    if (m == 1.0) return damage;
    // Truncated and held to at least 1, so even a multiplier of 0 lets 1 point through.
    return combat::clampDamage(double(damage) * m);
}

int CombatEngine::_applyEnemyIncomingMult(const CombatEncounter& encounter, const CombatActor& attacker,
                                          const CombatActor& target, int damage) const {
    // The mirror case: here the rules belong to the attacking monster, and the multiplier scales
    // what it deals to an ally.
    if (attacker.side != CombatSide::enemy || target.side != CombatSide::ally) return damage;
    const CombatRuleModifiers* mods = _enemyRuleMods(encounter, attacker);
    const double m = mods ? mods->enemyIncomingMult : 1.0;
    if (m == 1.0) return damage;
    return combat::clampDamage(double(damage) * m);
}

void CombatEngine::_hurt(CombatActor& target, int damage) {
    // The guard keeps a zero or negative amount from healing the target.
    if (damage > 0) target.hp = combat::shiftedHp(target.hp, -std::int64_t(damage), target.maxHp);
}

void CombatEngine::_applyOnHitEffects(const CombatActor& attacker, CombatActor& target, Steps& steps) {
    // An ally as attacker gives null here, so these effects come only from monsters.
    const MonsterState* monster = _monster(attacker);
    if (!monster || monster->onHitEffects.empty()) return;
    _status().applyFromList(monster->onHitEffects, *_random, attacker.instanceId, steps, target);
}

void CombatEngine::_applyMonsterSkillEffects(const CombatActor& attacker, CombatActor& target, Steps& steps) {
    const MonsterState* monster = _monster(attacker);
    if (!monster || monster->skillEffects.empty()) return;
    _status().applyFromList(monster->skillEffects, *_random, attacker.instanceId, steps, target);
}

CombatActionStep CombatEngine::_hitStep(CombatActionKind kind, const CombatActor& actor, const CombatActor& target,
                                        int damage, bool critical, double multiplier) const {
    std::string message;
    // The critical sentence is chosen first, so a critical skill hit is worded as a critical and
    // only the step's kind still marks it as a skill.
    if (critical) message = _messages->combatCrit(actor.name, target.nameArg(), damage);
    else if (kind == CombatActionKind::skill) message = _messages->combatSkill(actor.name, target.nameArg(), damage);
    else message = _messages->combatAttack(actor.name, target.nameArg(), damage);
    CombatActionStep step = plainStep(kind, actor.instanceId, std::move(message), target.instanceId, damage);
    step.isCrit = critical;
    step.multiplier = multiplier;
    return step;
}

// --- actions ------------------------------------------------------------------------

void CombatEngine::_resolveAttack(CombatEncounter& encounter, CombatActor& actor, const CombatCommand& command,
                                  Steps& steps) {
    // The miss is decided before the attack die is rolled, so a miss uses up no further draws.
    CombatActor* target = _strikeTarget(encounter, actor, command, steps);
    if (!target) return;
    const int roll = _random->rollDice(kAttackDie);
    // Half the die, rounded down: rolls of 1, 2, 3 and 4 add 0, 1, 1 and 2.
    const std::int64_t raw = std::int64_t(CombatStats::effectiveAttack(actor, _statusEffects)) + roll / 2;
    int x = _applyDefense(raw, *target);
    // Settled after defence, so a critical hit enlarges what got through. Attack 10 with a roll of
    // 4 gives 12, defence 3 leaves 9, and the critical makes it 13; a damage multiplier of 0.5
    // would then leave 6.
    const bool critical = _isCriticalHit(roll, kAttackDie);
    x = _applyCritDamage(x, critical);
    x = _applyPlayerDamageMult(encounter, actor, *target, x);
    x = _applyEnemyIncomingMult(encounter, actor, *target, x);
    _hurt(*target, x);
    steps.push_back(_hitStep(CombatActionKind::attack, actor, *target, x, critical, critical ? kCritMultiplier : 1.0));
    // The target may be at 0 hit points already but still counts as alive, since the death check
    // runs only after the whole action.
    _applyOnHitEffects(actor, *target, steps);
}

void CombatEngine::_resolveSkill(CombatEncounter& encounter, CombatActor& actor, const CombatCommand& command,
                                 Steps& steps) {
    // Tested before any role, so the hero always uses the metered strike. Charges are not taken in
    // this method for anyone.
    if (actor.isHero) {
        _resolveHeroChargeSkill(encounter, actor, command, steps);
        return;
    }
    const StatusEffectService status = _status();

    if (actor.role == CompanionRole::healer) {
        // Without a target the healer treats itself. This path does not go through _strikeTarget,
        // so it cannot miss and does not set skillStruck.
        CombatActor* receiver = encounter.actorById(command.targetId.value_or(actor.instanceId));
        if (!receiver || !receiver->alive) return;
        const int before = receiver->hp;
        // Two dice, so 2 to 12 points, limited by the maximum. At 18 of 20 a roll of 7 gives a
        // gain of 2, and the step is logged even when the gain is 0.
        receiver->hp = combat::shiftedHp(receiver->hp, _random->rollDice(kSkillDie, 2), receiver->maxHp);
        const int gain = receiver->hp - before;
        steps.push_back(plainStep(CombatActionKind::heal, actor.instanceId,
                                  _messages->combatHeal(actor.name, receiver->name, gain), receiver->instanceId,
                                  gain));
        status.applyEffect(*receiver, "regen", actor.instanceId, steps, *_random, kSupportStatusRounds);
        return;
    }

    CombatActor* target = _strikeTarget(encounter, actor, command, steps);
    if (!target) return;
    const int roll = _random->rollDice(kSkillDie);
    // The six-sided roll counts in full here, unlike the halved die of a plain attack.
    std::int64_t b = std::int64_t(CombatStats::effectiveAttack(actor, _statusEffects)) + roll;
    if (actor.role == CompanionRole::mage) {
        b += kMageBonus;
        // Lands now, but its bonus only counts from the next damage computed.
        status.applyEffect(actor, "attackUp", actor.instanceId, steps, *_random, kSupportStatusRounds);
    } else if (actor.role == CompanionRole::rogue) {
        if (_random->nextDouble() < kRogueBonusBelow) {
            // Raised before defence is taken off: attack 8 with a roll of 3 gives 11, then 16. A
            // critical hit can still multiply the remainder, and the poison is attempted only when
            // this draw succeeds.
            b = b * 3 / 2;
            status.applyEffect(*target, "poison", actor.instanceId, steps, *_random, kPoisonRounds,
                               {.potency = 1, .chance = kPoisonChance});
        }
    }
    int x = _applyDefense(b, *target);
    const bool critical = _isCriticalHit(roll, kSkillDie);
    x = _applyCritDamage(x, critical);
    x = _applyPlayerDamageMult(encounter, actor, *target, x);
    x = _applyEnemyIncomingMult(encounter, actor, *target, x);
    _hurt(*target, x);
    // Set only once the blow has landed, so a miss or a fallen target leaves the flag as it was.
    actor.skillStruck = true;
    steps.push_back(_hitStep(CombatActionKind::skill, actor, *target, x, critical, critical ? kCritMultiplier : 1.0));
    _applyOnHitEffects(actor, *target, steps);
    _applyMonsterSkillEffects(actor, *target, steps);
}

void CombatEngine::_resolveHeroChargeSkill(CombatEncounter& encounter, CombatActor& actor,
                                           const CombatCommand& command, Steps& steps) {
    CombatActor* target = _strikeTarget(encounter, actor, command, steps);
    if (!target) return;
    // Defence comes off before the meter multiplies, so the band scales what got through. Attack
    // 12 against defence 4 leaves 8; a power of 0.95 makes it 32, and a roll of 3 brings it to 35.
    const int base = _applyDefense(CombatStats::effectiveAttack(actor, _statusEffects), *target);
    const double power = command.chargePower.value_or(CombatChargePower::kDefaultPower);
    const ChargeBand band = CombatChargePower::band(power);
    int x = CombatChargePower::applyToDamage(base, power);
    // The die is added after the multiplier, so it is worth at most 4 points even on a perfect
    // strike.
    x = combat::clampDamage(std::int64_t(x) + _random->rollDice(kHeroSkillDie));
    x = _applyPlayerDamageMult(encounter, actor, *target, x);
    x = _applyEnemyIncomingMult(encounter, actor, *target, x);
    _hurt(*target, x);
    actor.skillStruck = true;
    // There is no critical roll on this path: the perfect band takes its place, both for the flag
    // and for the wording.
    steps.push_back(_hitStep(CombatActionKind::skill, actor, *target, x, band.perfect, band.multiplier));
    _applyOnHitEffects(actor, *target, steps);
}

int CombatEngine::_itemHealAmount(const std::string& itemId) {
    auto has = [&](const char* word) { return itemId.find(word) != std::string::npos; };
    // The order of the tests matters: an id with both "greater" and "potion" in it must give 30
    // and not 15. An id with none of these words gives 10.
    if (has("greater")) return 30;
    if (has("potion")) return 15;
    if (has("bread") || has("meat")) return 8;
    return 10;
}

void CombatEngine::_resolveItem(CombatEncounter& encounter, CombatActor& actor, const CombatCommand& command,
                                Steps& steps) {
    // With no target the user takes the item itself. A fallen receiver gets nothing, so an item
    // cannot bring anyone back.
    CombatActor* receiver = encounter.actorById(command.targetId.value_or(actor.instanceId));
    if (!receiver || !receiver->alive) return;
    if (!command.itemId) return;
    const ItemDefinition* item = _item(*command.itemId);

    // The guess from the id is used only when the table lacks the item. A known item with a heal
    // of 0 skips the healing and its step.
    const int heal = item ? item->heal : _itemHealAmount(*command.itemId);
    if (heal > 0) {
        const int before = receiver->hp;
        receiver->hp = combat::shiftedHp(receiver->hp, heal, receiver->maxHp);
        // The gain is measured and not assumed, so the log shows what was really healed; at full
        // health it reads 0.
        const int gain = receiver->hp - before;
        const std::string itemName = item ? item->name : (*_messages)["combat_item_generic"];
        steps.push_back(plainStep(CombatActionKind::heal, actor.instanceId,
                                  _messages->combatItemUse(actor.name, itemName, receiver->name, gain),
                                  receiver->instanceId, gain));
    }
    // Charges and effects come from the definition alone, so an unknown item can only heal.
    if (!item) return;

    if (item->skillCharges > 0 && receiver->side == CombatSide::ally) {
        const int before = receiver->skillCharges;
        receiver->restoreSkillCharges(item->skillCharges);
        // A step is added only for a real gain: 2 of 3 charges plus 2 ends at 3 and reports 1,
        // while a full receiver logs nothing.
        if (receiver->skillCharges > before) {
            const int gain = receiver->skillCharges - before;
            steps.push_back(plainStep(CombatActionKind::heal, actor.instanceId,
                                      _messages->msg("combat_skill_restore", {{"user", actor.name},
                                                                              {"target", receiver->name},
                                                                              {"amount", gain},
                                                                              {"current", receiver->skillCharges},
                                                                              {"max", receiver->skillChargeMax}}),
                                      receiver->instanceId, gain));
        }
    }
    if (!item->combatEffects.empty()) {
        // The effects go to the receiver, with the user named as their source.
        _status().applyFromList(item->combatEffects, *_random, actor.instanceId, steps, *receiver);
    }
}

}  // namespace vorn
