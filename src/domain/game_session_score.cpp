// The score report and new game plus.
#include <cmath>

#include "domain/game_session.h"
#include "domain/world/special_behavior_registry.h"

namespace vorn {

std::string GameSession::doScore() const {
    const GameMessages& m = messages();
    // Blank before the first new game plus, so the summary's cycle placeholder is filled with
    // nothing.
    const std::string cycle = ngCycle < 1 ? "" : m.scoreNgCycle(ngCycle);
    std::string list;
    if (won) list = m["score_clear_main"];
    // The plus sign appears only when both endings were reached; a site win alone gives the bare
    // site label.
    if (siteWon) list += (list.empty() ? "" : "+") + m["score_clear_site"];
    const std::string cleared = list.empty() ? "" : m.msg("score_cleared", {{"list", list}});
    return m.msg("score_summary", {{"score", score},
                                   {"turns", turns},
                                   {"cycle", cycle},
                                   {"cleared", cleared},
                                   {"hp", playerHp},
                                   {"max_hp", playerMaxHp},
                                   {"atk", totalAtk()},
                                   {"def", totalDef()},
                                   {"gold", gold}});
}

namespace {
// Halves away from zero, at least 1; the factor is computed first, as the scaling is tuned to it.
int scaled(int base, double factor) {
    // With base 20 and factor 1.15 the product 23 stays 23; with base 8 and factor 1.1 the product
    // 8.8 becomes 9.
    const double v = std::round(static_cast<double>(base) * factor);
    // Both ends are held before the conversion: a value outside int cannot be converted.
    if (v < 1.0) return 1;
    // Written as a negation so that a NaN, which fails both comparisons, ends here too instead of
    // reaching the cast.
    if (!(v < 2147483647.0)) return 2147483647;
    return static_cast<int>(v);
}
}  // namespace

// Carries the player's progress across a rebuild of the world: what must survive is copied first,
// populateWorld resets the session, then the copies are put back. Anything new that should outlast
// a cycle needs both halves.
std::string GameSession::doNewGamePlus() {
    if (!won && !siteWon) return messages()["ng_plus_locked"];
    const auto keptInventory = inventory;
    const std::string keptBag = equippedBag;
    const int keptGold = gold;
    const auto keptParty = companionList;
    const int keptScore = score;
    const int keptMaxHp = playerMaxHp;
    const int keptAtk = playerAtkBonus;
    const int keptDef = playerDefBonus;
    const int cycle = counters::addNonNegative(ngCycle, 1);

    populateWorld();

    inventory = keptInventory;
    equippedBag = keptBag;
    gold = keptGold;
    score = keptScore;
    playerMaxHp = keptMaxHp;
    playerHp = playerMaxHp;
    playerAtkBonus = keptAtk;
    playerDefBonus = keptDef;
    companionList = keptParty;
    ngCycle = cycle;
    // Has to follow populateWorld, which ends by clearing the flags.
    flags.set("ng_cycle", cycle);

    won = siteWon = gameOver = false;
    inCombat = false;
    combatMonsterId.clear();
    encounter.reset();
    combatCheckpointRoomId.reset();
    combatCheckpointHp.reset();
    combatCheckpointCompanionHp.reset();

    // Needs the restored companionList; an id without a companion record is skipped.
    for (const auto& id : companionList) {
        if (CompanionState* c = companions.find(id)) {
            c->recruited = true;
            c->hp = c->maxHp;
            c->skillCharges = c->skillChargeMax;
        }
    }
    // Both factors grow linearly: cycle 2 gives 1.3 and 1.2, so 50 max HP becomes 65 and 10 attack
    // becomes 12.
    const double hpFactor = 0.15 * cycle + 1.0;
    const double atkFactor = cycle * 0.1 + 1.0;
    for (auto& [id, m] : monsters) {
        m.maxHp = scaled(m.maxHp, hpFactor);
        m.hp = m.maxHp;
        m.attack = scaled(m.attack, atkFactor);
        m.alive = true;
    }
    return messages().ngPlusStarted(cycle);
}

void GameSession::populateWorld() {
    if (!definition) return;
    copyWorldTables();
    SpecialBehaviorRegistry::apply(*this);
    // Emptied before the start room is entered, so whatever that entry records is kept.
    visitOrder.clear();
    enterStartRoom();
    turns = 0;
    inCombat = false;
    combatMonsterId.clear();
    encounter.reset();
    combatCheckpointRoomId.reset();
    combatCheckpointHp.reset();
    combatCheckpointCompanionHp.reset();
    gameOver = won = siteWon = false;
    flags.clear();
}

}  // namespace vorn
