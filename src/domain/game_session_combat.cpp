// The bridge between the session and the combat engine: starting a fight, passing
// orders, items in combat, the melee, resolving rounds, and settling the outcome.
#include <algorithm>
#include <unordered_set>

#include "domain/combat/combat_encounter_factory.h"
#include "domain/combat/combat_engine.h"
#include "domain/combat/combat_random.h"
#include "domain/combat/combat_reward.h"
#include "domain/game_session.h"
#include "domain/world/special_behavior_registry.h"

namespace vorn {

// Creates an engine only when none exists, then points it at this session's own monster and item
// tables, messages and status effects. An engine already there is kept, along with its random
// source, and only its links are renewed.
void GameSession::attachCombatEngine() {
    if (!engine) engine = std::make_shared<CombatEngine>();
    engine->setMonsters(&monsters);
    engine->setItems(&items);
    engine->setMessages(messagesPtr);
    engine->setStatusEffects(statusEffects());
}

// The random source goes in through the constructor, so changing it means building a new engine.
// That engine starts without links to the session, which is why attachCombatEngine follows; it
// finds the pointer set and keeps this engine.
void GameSession::useCombatRandom(std::shared_ptr<CombatRandom> random) {
    engine = std::make_shared<CombatEngine>(std::move(random));
    attachCombatEngine();
}

// Stores what abortUnresolvedCombat puts back if the fight is dropped before it is settled: a
// room, the hero's hp and the hp of each companion.
void GameSession::captureCombatCheckpoint() {
    // The previous room is preferred, so that undoing a fight sets the player outside the
    // monsters' room. The current room is stored only when there is no previous one or it is not
    // in the room table.
    combatCheckpointRoomId = previousRoomId && rooms.contains(*previousRoomId) ? *previousRoomId : currentRoomId;
    combatCheckpointHp = playerHp;
    OrderedMap<std::string, int> hp;
    for (const auto& [id, c] : companions) hp.set(id, c.hp);
    combatCheckpointCompanionHp = std::move(hp);
}

void GameSession::clearCombatCheckpoint() {
    combatCheckpointRoomId.reset();
    combatCheckpointHp.reset();
    combatCheckpointCompanionHp.reset();
}

// Shared end of victory, defeat and flight. It discards the encounter, so whatever a settlement
// still needs from the actors must be read before this call.
void GameSession::endFight() {
    inCombat = false;
    combatMonsterId.clear();
    encounter.reset();
    clearCombatCheckpoint();
}

// Gathers the factory's input: recruited companions in the order of companionList, clones of the
// monsters and the hero's totals. Since the monsters are cloned, the factory is not handed the
// session's own entries, and resolveEncounterVictory has to mark those dead itself.
CombatEncounter GameSession::buildEncounter(const std::vector<const MonsterState*>& candidates) {
    // Skill charges are refilled at the start of a fight, for the hero here and for companions in
    // the loop below. The range is 0 to 99: a maximum of 120 gives 99 charges, a negative one
    // gives 0.
    playerSkillCharges = std::max(0, std::min(playerSkillChargeMax, 99));
    CombatEncounterInput in;
    for (const auto& id : companionList) {
        CompanionState* c = companions.find(id);
        if (!c || !c->recruited) continue;
        c->skillCharges = c->skillChargeMax;
        in.party.push_back(*c);
    }
    for (const MonsterState* m : candidates) in.monsters.push_back(m->clone());
    in.heroAttack = totalAtk();
    in.heroDefense = totalDef();
    in.heroHp = playerHp;
    for (const auto& [id, count] : inventory) in.ownedItemIds.insert(id);
    in.heroMaxHp = playerMaxHp;
    // The maximum is held to at least 1 while the charges may be 0, so a hero with a maximum of 0
    // enters the fight with 0 of 1.
    in.heroSkillChargeMax = std::max(1, std::min(playerSkillChargeMax, 99));
    in.heroSkillCharges = playerSkillCharges;
    return CombatEncounterFactory::build(in, messages());
}

// Starts a fight if the current room holds a living, hostile monster, and returns the opening
// text. An empty result means that no fight was started by this call, which is also the answer
// while one is running; callers who need to know that must look at inCombat.
std::optional<std::string> GameSession::checkCombat() {
    std::vector<const MonsterState*> candidates;
    for (const auto& id : room(currentRoomId).resolveMonsterIds()) {
        const MonsterState* m = monster(id);
        if (m && m->alive && m->hostile) candidates.push_back(m);
    }
    if (candidates.empty() || inCombat) return std::nullopt;
    inCombat = true;
    // The first candidate stands for the whole fight where only one id fits: the battle request
    // event, a flight without an encounter and the fallback in resolveEncounterVictory.
    combatMonsterId = candidates.front()->id;
    encounter = std::make_shared<CombatEncounter>(buildEncounter(candidates));
    captureCombatCheckpoint();

    const GameMessages& m = messages();
    std::vector<std::string> names;
    for (const MonsterState* c : candidates) names.push_back(c->name);
    std::string text = m.combatEnemiesAppeared(names);
    HeldItemIds held;
    for (const auto& [id, count] : inventory) held.insert(id);
    // A monster with combat rules can add one hint: the opening hint if the bag already holds its
    // counter, otherwise the missing hint. A rule without the chosen key adds nothing.
    for (const MonsterState* c : candidates) {
        if (!c->combatRules) continue;
        const auto& key = c->combatRules->hasCounter(held) ? c->combatRules->openHintKey : c->combatRules->missingHintKey;
        if (key) text += "\n" + m[*key];
    }
    return text;
}

// Gives back only the item of an order. A skill charge is restored by the callers, since that
// needs the actor and its maximum.
void GameSession::refundCommand(const CombatCommand& command) {
    if (command.type == CombatCommandType::item && command.itemId) invAdd(*command.itemId);
}

// Queues one ally's order and tells whether it was accepted. The phase and the engine's own check
// come before a charge is spent, so a refusal on either leaves the charges untouched.
bool GameSession::submitCombatCommand(const std::string& actorId, const CombatCommand& command) {
    // The screen takes an item out before it submits the order; a refused order gives it back.
    auto refuse = [&] {
        refundCommand(command);
        return false;
    };
    if (!encounter || encounter->phase != CombatPhase::command) return refuse();
    CombatActor* actor = encounter->actorById(actorId);
    if (!engine->acceptsAllyCommand(*encounter, actorId)) return refuse();
    // A skill that replaces a queued skill takes over that one's charge, so the last
    // charge can still be aimed again.
    const CombatCommand* queued = encounter->allyCommands.find(actorId);
    const bool chargeCarried =
        command.type == CombatCommandType::skill && queued && queued->type == CombatCommandType::skill;
    // With 1 charge left, a first skill order spends it and leaves 0. A second skill order for the
    // same ally skips the spending and still goes through, while an order of another kind brings
    // the count back to 1 below.
    if (command.type == CombatCommandType::skill && !chargeCarried && (!actor || !actor->trySpendSkillCharge())) {
        return refuse();
    }
    auto submission = engine->submitAllyCommand(*encounter, actorId, command);
    // The order that was pushed out has already been paid for, so its item returns to the bag. Its
    // charge returns only if the new order did not take it over, and never beyond the actor's
    // maximum.
    if (submission.replaced) {
        refundCommand(*submission.replaced);
        if (submission.replaced->type == CombatCommandType::skill && !chargeCarried && actor &&
            actor->skillCharges < actor->skillChargeMax) {
            actor->restoreSkillCharges(1);
        }
    }
    // The hero's charges are held both by the actor and by the session. They are copied here
    // because they changed between rounds, before resolveCombatRound does its own sync.
    if (actor && actor->isHero) playerSkillCharges = actor->skillCharges;
    return true;
}

// Outside an encounter only the hero's charges count. Inside one, a single living ally below its
// maximum is enough.
bool GameSession::anyLivingAllyNeedsSkillCharges() const {
    if (!encounter) return playerSkillCharges < playerSkillChargeMax;
    for (const CombatActor* a : encounter->livingAllies()) {
        if (a->skillCharges < a->skillChargeMax) return true;
    }
    return false;
}

// Builds the rows of the combat item list in inventory order. An item qualifies by healing, by a
// combat effect or by giving skill charges.
std::vector<CombatUsableItem> GameSession::combatUsableItems() const {
    std::vector<CombatUsableItem> out;
    for (const auto& [id, count] : inventory) {
        const ItemDefinition* it = item(id);
        if (!it || count <= 0) continue;
        const bool healing = it->heal >= 1 || it->type == ItemType::potion || it->type == ItemType::food;
        if (!healing && it->combatEffects.empty() && it->skillCharges < 1) continue;
        // An item that does nothing but restore skill charges is left out while every living ally
        // is full, as it would have no effect.
        if (it->isSkillRestoreOnly() && !anyLivingAllyNeedsSkillCharges()) continue;
        CombatUsableItem row;
        row.count = count;
        const bool potionLike = it->type == ItemType::potion || it->type == ItemType::food;
        // An item with heal 25 shows 25. A potion or food without a heal value shows 10, unless it
        // only restores skill charges; that one shows 0, like the remaining items.
        row.heal = it->heal >= 1 ? it->heal : (potionLike && !it->isSkillRestoreOnly() ? 10 : 0);
        std::vector<std::string> parts;
        if (it->heal >= 1) parts.push_back(messages().msg("combat_item_heal_hint", {{"amount", it->heal}}));
        if (it->skillCharges >= 1)
            parts.push_back(messages().msg("combat_item_skill_hint", {{"amount", it->skillCharges}}));
        for (const auto& e : it->combatEffects) {
            // A cleanse names no effect to look up. Other effects show the name from their
            // definition, or the bare effect id if none is defined.
            const StatusEffectSpec* spec = e.cleanse ? nullptr : statusEffects().spec(e.effectId);
            parts.push_back(e.cleanse ? messages()["item_effect_cleanse"] : spec ? spec->name : e.effectId);
        }
        for (std::size_t i = 0; i < parts.size(); ++i) row.effectHint += (i ? " \u00B7 " : "") + parts[i];
        row.id = id;
        row.label = it->label();
        out.push_back(std::move(row));
    }
    return out;
}

// Takes one unit out as an order is being prepared; refundCommand is the way back if the order is
// refused or withdrawn. An item not held is ignored.
void GameSession::consumeCombatItem(const std::string& itemId) {
    if (hasItem(itemId)) invRemove(itemId);
}

bool GameSession::canRestoreSkillChargesOn(const std::string& itemId, const CombatActor& actor) const {
    const ItemDefinition* it = item(itemId);
    return it && it->skillCharges >= 1 && actor.side == CombatSide::ally && actor.alive &&
           actor.skillCharges < actor.skillChargeMax;
}

// Withdraws the orders queued by hand and undoes their cost, items as well as charges. During a
// melee it does nothing, because those orders were filled in by the engine and did not come
// through submitCombatCommand.
void GameSession::clearPendingAllyCommands() {
    if (!encounter || encounter->phase != CombatPhase::command || encounter->meleeActive) return;
    for (const auto& [actorId, command] : encounter->allyCommands) {
        refundCommand(command);
        if (command.type == CombatCommandType::skill) {
            CombatActor* a = encounter->actorById(actorId);
            if (a && a->skillCharges < a->skillChargeMax) {
                a->restoreSkillCharges(1);
                if (a->isHero) playerSkillCharges = a->skillCharges;
            }
        }
    }
    // Emptied once the refunds are done, so that a second call finds nothing to pay back twice.
    encounter->allyCommands.clear();
}

std::vector<TurnOrderEntry> GameSession::previewCombatTurnOrder() {
    if (!encounter || !encounter->allAlliesCommanded()) return {};
    return engine->previewTurnOrder(*encounter);
}

// Switches from orders given by hand to orders filled in by the engine, and returns whether the
// engine could fill them.
bool GameSession::beginMelee() {
    if (!encounter || encounter->phase != CombatPhase::command || !encounter->canUseMelee()) return false;
    // Must come before meleeActive is set. With the flag up this call returns at once, and the
    // clear below would then drop queued items and charges without a refund.
    clearPendingAllyCommands();
    encounter->meleeActive = true;
    encounter->meleeStopRequested = false;
    encounter->allyCommands.clear();
    return engine->fillMeleeAllyCommands(*encounter);
}

// Called between melee rounds. It either fills fresh orders for the next round, or ends the melee
// and returns false on a cancel request, on the encounter's own stop condition or when no enemy is
// left.
bool GameSession::prepareNextMeleeRound() {
    if (!encounter || !encounter->meleeActive) return false;
    if (encounter->meleeStopRequested || encounter->shouldStopMelee() || !encounter->anyEnemyAlive()) {
        stopMelee();
        return false;
    }
    encounter->allyCommands.clear();
    return engine->fillMeleeAllyCommands(*encounter);
}

// Ends only the automatic orders. The encounter stays, so the fight can go on with orders given by
// hand.
void GameSession::stopMelee() {
    if (!encounter) return;
    encounter->meleeActive = false;
    encounter->meleeStopRequested = false;
    encounter->allyCommands.clear();
}

// Only leaves a request: the round under way is played out, and prepareNextMeleeRound acts on it
// before the next.
void GameSession::requestCancelMelee() {
    if (encounter && encounter->meleeActive) encounter->meleeStopRequested = true;
}

// The factory works on a small hero record, so the session's values are copied in and the results
// copied out; companions are updated directly in their table. It needs the encounter and so must
// run before endFight.
void GameSession::syncCombatHpFromEncounter() {
    if (!encounter) return;
    HeroCombatState hero{playerHp, playerSkillCharges, playerSkillChargeMax};
    CombatEncounterFactory::syncAllyHpToSession(*encounter, hero, companions);
    playerHp = hero.hp;
    playerSkillCharges = hero.skillCharges;
    playerSkillChargeMax = hero.skillChargeMax;
}

// Plays one round once every ally has an order and brings the results back to the session. It
// settles nothing: the caller has to read the flight and the outcome from the result and close the
// fight, as doFlee does.
std::optional<CombatRoundResult> GameSession::resolveCombatRound() {
    if (!encounter || !encounter->allAlliesCommanded()) return std::nullopt;
    // Keep the encounter alive through the round even if something drops the pointer.
    auto fight = encounter;
    CombatRoundResult result = engine->resolveRound(*fight);
    syncCombatHpFromEncounter();
    // With the flag down, the next prepareNextMeleeRound returns false on its first test and fills
    // no orders.
    if (fight->meleeActive && fight->shouldStopMelee()) fight->meleeActive = false;
    return result;
}

// With an encounter, fleeing is an order of the hero like others and the round decides whether it
// works. Without one, a single draw decides: 0.49 gets away, 0.5 does not.
CommandResult GameSession::doFlee(const std::vector<std::string>&) {
    const GameMessages& m = messages();
    if (!inCombat) return CommandResult::ok(m["flee_no_combat"]);
    if (!encounter) {
        if (randomness.flee->nextDouble() < 0.5) return resolveCombatFleeSuccess();
        const MonsterState* mon = monster(combatMonsterId);
        return CommandResult::ok(m.combatFleeFailedBlocked(mon ? mon->name : m["enemy_generic"]));
    }
    const CombatActor* hero = encounter->hero();
    if (hero) submitCombatCommand(hero->instanceId, CombatCommand::flee());
    // If companions still lack orders, the flee order stays queued and no round is played until
    // they have them.
    if (!encounter->allAlliesCommanded()) return CommandResult::ok(m.combatFleeCommandPending());
    auto round = resolveCombatRound();
    if (!round) return CommandResult::ok(m.combatFleeFailed());
    if (round->fled) return resolveCombatFleeSuccess();
    // A round that decides the fight settles it, rather than leaving a finished fight open.
    if (round->outcome) return finishEncounter(*round->outcome);
    return CommandResult::ok(m.combatFleeFailed());
}

// --- settlement -------------------------------------------------------------------------

CommandResult GameSession::finishEncounter(CombatOutcome outcome) {
    // Each of the three settlements ends the fight and reports a battle-ended event, so callers
    // need do neither.
    switch (outcome) {
        case CombatOutcome::victory: return resolveEncounterVictory();
        case CombatOutcome::defeat: return resolveCombatDefeat();
        case CombatOutcome::fled: return resolveCombatFleeSuccess();
    }
    // A value outside the three cases closes the fight as a flight, rather than leaving it open.
    return resolveCombatFleeSuccess();
}

// Pays out a won fight in a fixed order: hp is synced, rewards are gathered, boss effects applied
// and the speaker chosen while the encounter still exists, and only then is the fight ended and
// the text put together.
CommandResult GameSession::resolveEncounterVictory() {
    syncCombatHpFromEncounter();
    const GameMessages& m = messages();
    struct Defeated {
        std::string instanceId;
        std::string baseId;
    };
    std::vector<Defeated> defeated;
    if (encounter) {
        for (const CombatActor* a : encounter->defeatedEnemies()) defeated.push_back({a->instanceId, a->baseId});
    }
    // Without defeated actors to read, the monster that stands for the fight is rewarded instead.
    // An id "wolf" becomes the instance "wolf#0".
    if (defeated.empty() && !combatMonsterId.empty() && monster(combatMonsterId)) {
        defeated.push_back({combatMonsterId + "#0", combatMonsterId});
    }
    std::vector<std::string> lines, bossLines, defeatedLabels, lootLabels, handledIds;
    std::unordered_set<std::string> seenInstances;
    long long goldWon = 0, expWon = 0;
    for (const auto& d : defeated) {
        // Guards against paying twice for one actor. The test is on the instance, not on the
        // monster behind it.
        if (!seenInstances.insert(d.instanceId).second) continue;
        MonsterState* mon = monster(d.baseId);
        if (!mon) continue;
        // This is the session's own entry, not the clone that fought. Marking it dead keeps
        // checkCombat from starting the same fight again.
        mon->alive = false;
        mon->hp = 0;
        handledIds.push_back(mon->id);
        defeatedLabels.push_back(mon->label());
        lines.push_back(m.msg("combat_defeated_enemy", {{"name", mon->name}}));
        for (const auto& lootId : mon->loot) {
            const ItemDefinition* it = item(lootId);
            if (!it) continue;
            invAdd(lootId);
            lootLabels.push_back(it->label());
            lines.push_back(m.msg("combat_loot_item", {{"item_name", it->name}}));
        }
        goldWon += mon->gold;
        expWon += mon->exp;
    }
    // The sums are kept wide and narrowed only here. Two monsters with 1500000000 gold each make
    // 3000000000, more than a 32-bit int holds, so the result is held at the limit instead of
    // wrapping.
    const int gold = saturateToInt(goldWon), exp = saturateToInt(expWon);
    addGold(gold);
    addScore(exp);
    if (gold > 0 || exp > 0) lines.push_back(m.combatRewardGoldExp(gold, exp));
    applyBossVictoryFlags(handledIds, lines, bossLines);
    // Only a companion who stood to the end of this fight speaks after it, and only
    // a line that is true of the fight. Who speaks and which of their lines turns
    // with the journey's turns, so that a run of fights does not repeat one line; no
    // draw is taken from the dice.
    struct Speaker {
        const CompanionState* companion;
        std::vector<int> variants;
    };
    std::vector<Speaker> speakers;
    if (encounter) {
        VictoryScene scene;
        scene.allies = encounter->allies.size();
        for (const CombatActor& a : encounter->allies) {
            if (a.alive && a.hp < a.maxHp) scene.anyoneHurt = true;
        }
        for (const CombatActor& a : encounter->allies) {
            if (a.isHero || !a.alive || a.hp < 1) continue;
            const CompanionState* c = companions.find(a.baseId);
            if (!c) continue;
            // One scene serves the whole loop, so this field is set afresh for each companion
            // before its lines are asked for.
            scene.ownSkillStruck = a.skillStruck;
            auto variants = c->banterVariants(m, scene);
            if (!variants.empty()) speakers.push_back({c, std::move(variants)});
        }
    }
    // The speakers point into the companion table, not into the encounter, so they remain usable
    // after this.
    endFight();
    std::optional<std::string> banter;
    if (!speakers.empty()) {
        // On turn 7 with 2 speakers, 7 % 2 = 1 picks the second speaker and 7 / 2 = 3 counts the
        // full passes; with 2 variants, 3 % 2 = 1 picks that speaker's second line. A negative
        // turn count is read as 0.
        const auto turn = static_cast<std::size_t>(std::max(0, turns));
        const Speaker& speaker = speakers[turn % speakers.size()];
        const auto& variants = speaker.variants;
        banter = speaker.companion->banter(m, variants[(turn / speakers.size()) % variants.size()]);
        lines.push_back("\n" + *banter);
    }
    lastCombatReward = std::make_shared<CombatReward>(defeatedLabels, lootLabels, gold, exp, bossLines, banter);
    std::string message;
    for (std::size_t i = 0; i < lines.size(); ++i) message += (i ? "\n" : "") + lines[i];
    if (lines.empty()) message = m.combatVictoryDefault();
    std::vector<GameEvent> events;
    if (gold > 0) events.push_back(GameEvent::goldChanged(gold));
    events.push_back(GameEvent::battleEnded());
    return CommandResult::ok(std::move(message), std::move(events));
}

// Goes through the monster table, so the texts follow its order and not the order in which the
// monsters fell. The tests are separate: one monster can earn several lines.
void GameSession::applyBossVictoryFlags(const std::vector<std::string>& handledIds, std::vector<std::string>& lines,
                                        std::vector<std::string>& bossLines) {
    const GameMessages& m = messages();
    auto add = [&](std::string text) {
        lines.push_back("\n" + text);
        bossLines.push_back(std::move(text));
    };
    for (const auto& [id, mon] : monsters) {
        if (std::find(handledIds.begin(), handledIds.end(), id) == handledIds.end()) continue;
        // The loot has been added by now, so a box won in this very fight counts too.
        if (id == "scp_breach_core" && hasItem("containment_box")) {
            addScore(50);
            add(m["combat_containment_bonus"]);
        }
        if (id == "scp_001") {
            siteWon = true;
            addScore(100);
            add(m["combat_site_boss_suppressed"]);
        }
        if (mon.rank == MonsterRank::boss) add(m.msg("combat_boss_defeated", {{"name", mon.name}}));
        // The vault door answers the beast's fall at once, not only when the pit is entered again.
        if (id == "scp_682" && currentRoomId == "scp_682_pit") {
            if (auto opened = SpecialBehaviorRegistry::openPitVault(*this, m)) add(*opened);
        }
    }
}

// Collects a hint for each enemy whose counter the party lacked. This has to happen before
// reviveAfterDeath, which discards the encounter.
CommandResult GameSession::resolveCombatDefeat() {
    const GameMessages& m = messages();
    std::vector<std::string> hints, usedKeys;
    if (encounter) {
        for (const CombatActor& enemy : encounter->enemies) {
            const MonsterState* mon = monster(enemy.baseId);
            if (!mon || !mon->combatRules) continue;
            const auto& key = mon->combatRules->missingHintKey;
            // Judged by the encounter's own set of owned items, not by the present inventory.
            if (mon->combatRules->hasCounter(encounter->ownedItemIds) || !key) continue;
            // Enemies that share a hint key give the hint once.
            if (std::find(usedKeys.begin(), usedKeys.end(), *key) != usedKeys.end()) continue;
            usedKeys.push_back(*key);
            hints.push_back(m[*key]);
        }
    }
    reviveAfterDeath();
    std::string message = "\n" + m.combatDefeat();
    for (const auto& h : hints) message += "\n" + h;
    return CommandResult::ok(std::move(message), {GameEvent::gameOverEvent(), GameEvent::battleEnded()});
}

// Changes neither the room nor the monsters, so a later checkCombat in the same room can start a
// new fight.
CommandResult GameSession::resolveCombatFleeSuccess() {
    endFight();
    return CommandResult::ok(messages().combatFled(), {GameEvent::battleEnded()});
}

void GameSession::reviveAfterDeath() {
    addScore(-100);  // wide: a score read as far below zero cannot wrap
    // The player wakes in the room they came from, away from the monsters that won, or in the
    // start room if that one is unknown.
    currentRoomId = previousRoomId && rooms.contains(*previousRoomId) ? *previousRoomId : kStartRoom;
    playerHp = playerMaxHp;
    endFight();
    gameOver = false;
}

// Takes back an unfinished fight: a hero who began with 30 hp and now has 12 returns to 30, and
// the party goes back to the checkpoint room. A checkpoint is cleared even if no fight is in
// progress.
void GameSession::abortUnresolvedCombat() {
    if (fightInProgress()) {
        const auto target = combatCheckpointRoomId ? combatCheckpointRoomId : previousRoomId;
        if (target && rooms.contains(*target)) currentRoomId = *target;
        if (combatCheckpointHp) playerHp = *combatCheckpointHp;
        if (combatCheckpointCompanionHp) {
            for (const auto& [id, hp] : *combatCheckpointCompanionHp) {
                if (CompanionState* c = companions.find(id)) c->hp = hp;
            }
        }
        inCombat = false;
        combatMonsterId.clear();
        encounter.reset();
    }
    clearCombatCheckpoint();
}

}  // namespace vorn
