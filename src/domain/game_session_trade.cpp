// Shops, the healer, recruiting and the party listing.
#include <algorithm>

#include "domain/game_session.h"
#include "support/unicode.h"

namespace vorn {

namespace {

constexpr int kHealCost = 10;

std::string joinWords(const std::vector<std::string>& words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out += ' ';
        out += words[i];
    }
    return out;
}

const NpcState* roomNpc(const GameSession& s) {
    const RoomState& here = s.room(s.currentRoomId);
    return here.npcId ? s.npcs.find(*here.npcId) : nullptr;
}

bool buys(const NpcState& npc, ItemType type) {
    return std::find(npc.buysTypes.begin(), npc.buysTypes.end(), type) != npc.buysTypes.end();
}

// A shop is not a place for guesses: an entry (keyed by item id) is picked by its
// whole name, in any letter case, in the player's language or in English, or by
// its id; never by a fragment. Until one is, the names that `key` is part of are
// gathered in `partly`, for the answer that says which were meant.
template <class Entries>
auto namedWhole(const GameSession& s, const Entries& entries, const std::string& key, std::vector<std::string>& partly) {
    for (auto at = entries.begin(); at != entries.end(); ++at) {
        const ItemDefinition* it = s.item(at->first);
        if (!it) continue;
        if (it->isCalled(key)) return at;
        if (it->nameContains(key)) partly.push_back(it->name);
    }
    return entries.end();
}

// The answer to a fragment: one name it is part of is named as the one meant (there
// is nothing to choose between), several are listed to choose from.
std::string askWholeName(const GameMessages& m, const std::string& key, const std::vector<std::string>& partly) {
    if (partly.size() == 1) return m.msg(key + "_one", {{"name", partly.front()}});
    return m.msg(key, {{"names", m.joinList(partly)}});
}

}  // namespace

bool GameSession::npcCanTrade(const NpcState& npc) const {
    return (npc.type == NpcType::merchant || npc.type == NpcType::blacksmith) && !npc.tradeItems.empty();
}

std::string GameSession::doTrade() {
    const GameMessages& m = messages();
    const NpcState* npc = roomNpc(*this);
    if (!npc) return m["trade_no_merchant"];
    if (!npcCanTrade(*npc)) return m.msg("trade_npc_no_goods", {{"name", npc->name}});
    const std::string unit = m["trade_gold_unit"];
    std::string out = "\n" + m.msg("trade_header", {{"name", npc->name}});
    for (std::size_t i = 0; i < npc->tradeItems.size(); ++i) {
        const auto& [id, price] = npc->tradeItems[i];
        const ItemDefinition* it = item(id);
        if (!it) continue;  // hidden, but its number stays taken
        out += "\n  (" + std::to_string(i + 1) + ") " + it->name + " —— " + std::to_string(price) + " " + unit;
    }
    out += "\n" + m.msg("trade_your_gold", {{"gold", gold}});
    return out;
}

CommandResult GameSession::doBuy(const std::vector<std::string>& words) {
    const GameMessages& m = messages();
    if (words.empty()) return CommandResult::ok(m["buy_what"]);
    const NpcState* npc = roomNpc(*this);
    if (!npc) return CommandResult::ok(m["trade_no_merchant"]);
    if (!npcCanTrade(*npc)) return CommandResult::ok(m.msg("buy_not_merchant", {{"name", npc->name}}));

    const std::string ref = joinWords(words);
    const ItemDefinition* goods = nullptr;
    int price = 0;
    const auto n = unicode::parseInteger(ref);
    if (n && *n >= 1 && *n <= static_cast<long long>(npc->tradeItems.size())) {
        const auto& entry = npc->tradeItems[static_cast<std::size_t>(*n - 1)];
        goods = item(entry.first);
        if (!goods) return CommandResult::ok(m["buy_no_goods"]);
        price = entry.second;
    } else {
        std::vector<std::string> partly;
        const auto named = namedWhole(*this, npc->tradeItems, unicode::toLower(unicode::trim(ref)), partly);
        if (named != npc->tradeItems.end()) {
            goods = item(named->first);
            price = named->second;
        }
        if (!goods && !partly.empty()) return CommandResult::ok(askWholeName(m, "buy_whole_name", partly));
        if (!goods) return CommandResult::ok(m.msg("buy_not_found", {{"name", ref}}));
    }

    // The bag would not take the unit; refuse before any gold changes hands.
    const int* held = inventory.find(goods->id);
    if (held && (!goods->stackable() || *held >= kStackLimit)) {
        return CommandResult::ok(m.msg("buy_already_have", {{"item", goods->name}}));
    }
    if (gold < price) return CommandResult::ok(m.msg("buy_need_gold", {{"price", price}, {"gold", gold}}));
    addGold(-static_cast<std::int64_t>(price));
    invAdd(goods->id);
    return CommandResult::ok(m.msg("buy_success", {{"item", goods->name}, {"price", price}}), goldEvents(-price));
}

CommandResult GameSession::doSell(const std::vector<std::string>& words) {
    const GameMessages& m = messages();
    if (words.empty()) return CommandResult::ok(m["sell_what"]);
    const NpcState* npc = roomNpc(*this);
    if (!npc) return CommandResult::ok(m["trade_no_merchant"]);
    if (!npcCanTrade(*npc)) return CommandResult::ok(m.msg("sell_not_merchant", {{"name", npc->name}}));

    const std::string ref = joinWords(words);
    std::string id;
    const auto n = unicode::parseInteger(ref);
    if (n && *n >= 1 && *n <= static_cast<long long>(inventory.size())) {
        id = inventory.entryAt(static_cast<std::size_t>(*n - 1)).first;
    } else {
        // Selling the wrong thing by a guess cannot be undone: whole names only, as
        // for buying; a fragment of something carried is answered with its name.
        std::vector<std::string> partly;
        const auto named = namedWhole(*this, inventory, unicode::toLower(unicode::trim(ref)), partly);
        if (named != inventory.end()) id = named->first;
        if (id.empty() && !partly.empty()) return CommandResult::ok(askWholeName(m, "sell_whole_name", partly));
        if (id.empty()) return CommandResult::ok(m.msg("sell_not_found", {{"name", ref}}));
    }
    const ItemDefinition* it = item(id);
    // The equipped bag is worn, not carried: it is never for sale.
    if (!it || id == equippedBag || !buys(*npc, it->type)) return CommandResult::ok(m["sell_refused"]);

    const int price = std::max(2, it->value / 2);
    const std::string itemName = it->name;
    invRemove(id);
    const int before = gold;
    addGold(price);
    return CommandResult::ok(m.msg("sell_success", {{"item", itemName}, {"price", price}}), goldEvents(gold - before));
}

std::string GameSession::doHeal() {
    const GameMessages& m = messages();
    const NpcState* npc = roomNpc(*this);
    if (!npc) return m["heal_no_healer"];
    if (npc->type != NpcType::healer) return m.msg("heal_cannot", {{"name", npc->name}});
    if (gold < kHealCost) return m.msg("heal_need_gold", {{"cost", kHealCost}});
    addGold(-kHealCost);
    const int amount = rollDice(*randomness.dice);
    // The healer charges for the full roll, also when little or nothing was missing.
    playerHp = static_cast<int>(std::min<long long>(playerMaxHp, static_cast<long long>(playerHp) + amount));
    return m.msg("heal_success", {{"name", npc->name}, {"amount", amount}, {"cost", kHealCost}});
}

std::string GameSession::doRecruit() {
    const GameMessages& m = messages();
    RoomState& here = room(currentRoomId);
    if (!here.npcId) return m["recruit_no_npc"];
    const NpcState* npc = npcs.find(*here.npcId);
    CompanionState* companion = npc && npc->companionId ? companions.find(*npc->companionId) : nullptr;
    if (!companion) return m.msg("recruit_refused", {{"name", npc ? npc->name : std::string()}});
    if (companion->recruited) return m.msg("recruit_already", {{"name", companion->name}});
    if (companion->recruitItem && !hasItem(*companion->recruitItem)) {
        const ItemDefinition* price = item(*companion->recruitItem);
        return m.msg("recruit_need_item", {{"name", npc->name}, {"item", price ? price->name : *companion->recruitItem}});
    }
    if (companion->recruitItem) invRemove(*companion->recruitItem);
    companion->recruited = true;
    companionList.push_back(companion->id);
    here.npcId.reset();  // the character leaves the room for good
    addScore(20);
    return m.msg("recruit_success", {{"name", companion->name}, {"msg", companion->recruitDisplay(m)}});
}

std::string GameSession::doParty() const {
    const GameMessages& m = messages();
    if (companionList.empty()) return m["party_empty"];
    std::string out = m["party_header"];
    for (const auto& cid : companionList) {
        const CompanionState* c = companions.find(cid);
        if (!c) continue;
        const CompanionBonus bonus = c->getBonus();
        out += "\n" + m.msg("party_member_line",
                            {{"name", c->name},
                             {"role", c->roleDisplay(m)},
                             {"hp", c->hp},
                             {"max_hp", c->maxHp}});
        out += "\n" + m.msg("party_member_bonus", {{"atk", bonus.dmg}, {"def", bonus.def}});
        out += "\n" + m.msg("party_member_ability", {{"desc", c->abilityDesc}});
    }
    return out;
}

}  // namespace vorn
