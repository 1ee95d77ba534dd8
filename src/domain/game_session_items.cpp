// Item references, the inventory listing, bags; take, drop and use, the teleport
// scroll and the three anomaly machines.
#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

#include "domain/game_session.h"
#include "support/unicode.h"

namespace vorn {

namespace {

// Joins the words from "from" up to but not including "to". The default end is cut down to the
// word count: {"a", "b", "c"} from 1 gives "b c". An empty range gives an empty string.
std::string joinWords(const std::vector<std::string>& words, std::size_t from = 0, std::size_t to = std::string::npos) {
    to = std::min(to, words.size());
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

// Takes wide values so that a caller can add two ints without overflow before clamping. The bounds
// themselves must fit an int.
int clampInt(long long v, long long lo, long long hi) {
    return static_cast<int>(std::max(lo, std::min(v, hi)));
}

// Device words are compared with the whole argument text, so "use 914" is never
// read as the 914th inventory entry.
constexpr std::array<std::string_view, 5> k914Words = {"914", "scp-914", "scp_914", "齿轮", "转换器"};
constexpr std::array<std::string_view, 4> k294Words = {"294", "scp-294", "scp_294", "咖啡机"};
constexpr std::array<std::string_view, 4> k261Words = {"261", "scp-261", "scp_261", "贩卖机"};

// Compares exact text, so the caller has to pass it in lower case, as doUse does; "SCP-914"
// matches only after that.
template <std::size_t N>
bool isDeviceWord(const std::array<std::string_view, N>& words, const std::string& text) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

constexpr int kMachine261Cost = 5;
constexpr int kMachine294Heal = 18;

}  // namespace

// ---------------------------------------------------------------------------------------
// References and the listing

std::optional<std::string> GameSession::resolveItemRef(const std::string& ref,
                                                       const std::vector<std::string>& candidates) const {
    // A number counts from 1, as in the printed lists: "2" picks the second candidate. Zero or a
    // number past the end is no error; it falls through to the name search, where it may still be
    // part of a name.
    if (auto n = unicode::parseInteger(ref); n && *n >= 1 && *n <= static_cast<long long>(candidates.size())) {
        return candidates[static_cast<std::size_t>(*n - 1)];
    }
    const std::string key = unicode::toLower(unicode::trim(ref));
    for (const auto& id : candidates) {
        const ItemDefinition* it = item(id);
        if (!it) continue;
        // Both tests on one candidate before the next: an earlier partial match wins.
        if (it->isCalled(key) || it->nameContains(key)) return id;
    }
    return std::nullopt;
}

std::optional<UseTarget> GameSession::resolveUseTarget(const std::vector<std::string>& words) const {
    // Splits the words into an item and what is left over for it. The whole text is tried first,
    // so that a name of several words is not cut short. For "3 lobby", where the whole matches
    // nothing, the first word picks the third entry and "lobby" remains as the rest.
    if (words.empty()) return std::nullopt;
    const std::vector<std::string> keys = inventory.keys();
    if (auto id = resolveItemRef(joinWords(words), keys)) return UseTarget{*id, {}};
    if (words.size() >= 2) {
        // The first word alone comes before any longer leading run.
        if (auto id = resolveItemRef(words.front(), keys)) {
            return UseTarget{*id, std::vector<std::string>(words.begin() + 1, words.end())};
        }
    }
    // Tries ever shorter leading runs: four words are tested as the first 3, then 2, then 1. A
    // single word starts at n = 0 and skips the loop, and since the test stops at 0 the unsigned
    // counter never goes below it.
    for (std::size_t n = words.size() - 1; n >= 1; --n) {
        if (auto id = resolveItemRef(joinWords(words, 0, n), keys)) {
            return UseTarget{*id, std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(n), words.end())};
        }
    }
    return std::nullopt;
}

std::string GameSession::doInventory() const {
    const GameMessages& m = messages();
    // Added up in a wide type and narrowed only for the header, so that large stacks cannot
    // overflow the sum.
    long long units = 0;
    for (const auto& [id, count] : inventory) units += count;
    std::vector<std::string> lines;
    lines.push_back(m.inventoryHeader(equippedBagLabel(), totalWeight(), bagCapacity(), saturateToInt(units)));
    if (inventory.empty()) {
        lines.push_back(m.inventoryEmpty());
    } else {
        int n = 0;
        for (const auto& [id, count] : inventory) {
            const ItemDefinition* it = item(id);
            if (!it) continue;
            std::string line = "  (" + std::to_string(++n) + ") " + it->label();
            if (it->stackable() && count > 1) line += " x" + std::to_string(count);
            std::vector<std::string> bonuses;
            // Only bonuses of 1 or more are shown; an item without any gets no brackets.
            if (it->dmgBonus >= 1) bonuses.push_back(m.msg("inventory_item_atk_bonus", {{"value", it->dmgBonus}}));
            if (it->defBonus >= 1) bonuses.push_back(m.msg("inventory_item_def_bonus", {{"value", it->defBonus}}));
            if (!bonuses.empty()) {
                line += " [";
                for (std::size_t i = 0; i < bonuses.size(); ++i) line += (i ? " " : "") + bonuses[i];
                line += "]";
            }
            line += " (" + m.itemTypeName(name(it->type)) + ")";
            lines.push_back(std::move(line));
        }
    }
    lines.push_back("\n" + m.inventoryHpLine(playerHp, playerMaxHp));
    lines.push_back(m.inventoryAtkDefLine(totalAtk(), totalDef()));
    lines.push_back(m.inventoryGoldScoreLine(gold, score));
    if (!companionList.empty()) {
        lines.push_back(m.inventoryCompanionsHeader());
        for (const auto& cid : companionList) {
            const CompanionState* c = companions.find(cid);
            if (!c) continue;
            lines.push_back(m.msg("inventory_companion_line", {{"name", c->name},
                                                                {"role", c->roleDisplay(m)},
                                                                {"hp", c->hp},
                                                                {"max_hp", c->maxHp}}));
        }
    }
    return joinLines(lines);
}

// Falls back to the default label when equippedBag names no defined item, as it does when the id
// is unknown to the world.
std::string GameSession::equippedBagLabel() const {
    const ItemDefinition* bag = item(equippedBag);
    return bag ? bag->label() : messages().defaultBagLabel();
}

// Swaps the worn bag for another one. The refusals all come before the first change, so a failed
// attempt leaves both bags where they were.
std::string GameSession::equipBag(const std::string& id) {
    const GameMessages& m = messages();
    const ItemDefinition* bag = item(id);
    if (!bag || bag->type != ItemType::bag) {
        return m.msg("equip_bag_not_bag", {{"name", bag ? bag->name : id}});
    }
    if (id == equippedBag) return m.msg("equip_bag_already", {{"name", bag->name}});
    // A bag defined without a usable capacity counts as 15. The current load must fit: a weight of
    // 16 is refused and 15 is accepted.
    const int capacity = bag->capacity < 1 ? 15 : bag->capacity;
    const int weight = totalWeight();
    if (weight > capacity) {
        return m.msg("equip_bag_overweight", {{"weight", weight}, {"name", bag->name}, {"capacity", capacity}});
    }
    const std::string previous = equippedBag;
    equippedBag = id;
    // One unit of the new bag leaves the inventory as it becomes the worn one, and the former bag
    // goes back in. An empty or undefined former id adds nothing.
    invRemove(id);
    if (!previous.empty() && item(previous)) invAdd(previous);
    return m.msg("equip_bag_success", {{"name", bag->name}, {"capacity", capacity}});
}

// ---------------------------------------------------------------------------------------
// Take and drop

CommandResult GameSession::doTake(const std::vector<std::string>& words) {
    const GameMessages& m = messages();
    if (words.empty()) return CommandResult::ok(m.takeWhat());
    if (inCombat) return CommandResult::ok(m.combatCannotTake());
    RoomState& here = room(currentRoomId);
    const std::string ref = joinWords(words);

    // Moves one unit from the room to the bag and decides whether it earns points. Units the
    // player dropped here are counted in the room's dropped table and bring none, so dropping and
    // taking the same thing again cannot raise the score. With one dropped coin and one that lay
    // there before, the first taking earns 0 and the second 5.
    auto takeOne = [&](const std::string& id) {
        const auto pos = std::find(here.items.begin(), here.items.end(), id);
        if (pos != here.items.end()) here.items.erase(pos);
        invAdd(id);
        if (int* left = here.dropped.find(id); left && *left > 0) {
            // The entry is erased when its count reaches 0. The pointer must not be used after
            // that, and the lambda returns at once.
            if (--*left == 0) here.dropped.erase(id);
            return;
        }
        addScore(5);
    };

    if (ref == "all") {
        std::vector<std::string> names;
        std::vector<GameEvent> events;
        // A copy, because takeOne erases from the room's list while the loop runs.
        const std::vector<std::string> snapshot = here.items;
        for (const auto& id : snapshot) {
            const ItemDefinition* it = item(id);
            if (!it || !it->takeable) continue;
            // The weight is worked out anew for each item, so earlier pickups count. An item that
            // is too heavy is skipped without ending the loop: with 12 of 15 used, a weight of 5
            // stays behind and a following 2 is still taken. An id already held is not tested.
            if (!hasItem(id) && totalWeight() + itemEncumbrance(*it) > bagCapacity()) continue;
            takeOne(id);
            names.push_back(it->name);
            events.push_back(GameEvent::itemPicked(id));
        }
        if (names.empty()) return CommandResult::ok(m.takeNothingHere());
        return CommandResult::ok(m.takeMultiple(m.joinList(names)), std::move(events));
    }

    const auto id = resolveItemRef(ref, here.items);
    const ItemDefinition* it = id ? item(*id) : nullptr;
    // A number may address an entry the world does not define; nothing undefined enters the bag.
    if (!it) return CommandResult::ok(m.takeNotFound(ref));
    if (!it->takeable) return CommandResult::ok(m.takeCannotPickUp(it->name));
    // The same rule as for taking everything, but here the refusal is told to the player, and
    // nothing has moved yet.
    if (!hasItem(*id) && totalWeight() + itemEncumbrance(*it) > bagCapacity()) {
        return CommandResult::ok(m.takeOverweight(bagCapacity()));
    }
    const std::string itemId = *id;
    const std::string itemName = it->name;
    takeOne(itemId);
    // Runs after the item is in the bag, so the gate check sees the new inventory. Its text
    // becomes part of the pickup message.
    const std::string extra = tryOpenGraveSiteGate();
    return CommandResult::ok(m.takePickedUp(itemName, extra), {GameEvent::itemPicked(itemId)});
}

// Puts one unit down in the current room. The worn bag cannot be dropped, and neither can anything
// during a fight.
CommandResult GameSession::doDrop(const std::vector<std::string>& words) {
    const GameMessages& m = messages();
    if (words.empty()) return CommandResult::ok(m.dropWhat());
    if (inCombat) return CommandResult::ok(m.combatCannotDrop());
    const std::string ref = joinWords(words);
    const auto id = resolveItemRef(ref, inventory.keys());
    if (!id) return CommandResult::ok(m.dropNotFound(ref));
    if (*id == equippedBag) return CommandResult::ok(m.dropCannotDropBag());
    const ItemDefinition* it = item(*id);
    // An inventory entry the world does not define can still be dropped; it is then shown under
    // its id.
    const std::string itemName = it ? it->name : *id;
    invRemove(*id);
    RoomState& here = room(currentRoomId);
    here.items.push_back(*id);
    // The counterpart to takeOne: this count is what keeps a later pickup of the same unit from
    // earning points.
    ++here.dropped[*id];
    return CommandResult::ok(m.dropDropped(itemName));
}

// ---------------------------------------------------------------------------------------
// Use

std::vector<GameEvent> GameSession::goldEvents(int change) const {
    // No change gives no event, so a refused purchase at the machine does not report one.
    if (change == 0) return {};
    return {GameEvent::goldChanged(change)};
}

// Tries the machines first, then an item from the inventory. The scroll and bags have their own
// paths; other items must pass the checks before their hook or default effect runs. The refusals
// return before anything is consumed or scored.
CommandResult GameSession::doUse(const std::vector<std::string>& words) {
    const GameMessages& m = messages();
    if (words.empty()) return CommandResult::ok(m.useWhat());
    const std::string text = unicode::toLower(joinWords(words));
    if (isDeviceWord(k914Words, text)) return CommandResult::ok(doScp914());
    if (isDeviceWord(k294Words, text)) return CommandResult::ok(doScp294());
    if (isDeviceWord(k261Words, text)) {
        // The machine returns only text, so the payment is read from the difference: gold going
        // from 20 to 15 yields an event of -5.
        const int before = gold;
        std::string message = doScp261();
        return CommandResult::ok(std::move(message), goldEvents(gold - before));
    }

    auto target = resolveUseTarget(words);
    if (!target) return CommandResult::ok(m.useNotFound(text));
    // The scroll is the one item that uses the words left over, as its destination.
    if (target->itemId == "magic_scroll") return useTeleportScroll(target->rest);
    const ItemDefinition* it = item(target->itemId);
    if (!it) return CommandResult::ok(m.useNotFound(text));
    if (it->type == ItemType::bag) return CommandResult::ok(equipBag(target->itemId));
    if (!it->usable) return CommandResult::ok(m.useCannotUse(it->name));
    if (it->blockedOutsideCombat() && !inCombat) return CommandResult::ok(m.useSkillRestoreCombatOnly(it->name));
    // Refused at full charges, so that the item is not used up for nothing.
    if (it->skillCharges > 0 && playerSkillCharges >= playerSkillChargeMax) {
        return CommandResult::ok(m.useSkillRestoreFull(it->name));
    }

    // Hooks change the session but never the item table, so `it` stays valid.
    const bool fightingBefore = fightInProgress();
    std::optional<std::string> message;
    // A hook that returns text takes the place of the default effect. If it returns none, the
    // healing, charges or plain message below apply.
    if (SessionHook hook = it->onUse) message = hook(*this);
    // A hook that ended the fight (the amnesia pill) says so as a flight does.
    std::vector<GameEvent> events;
    if (fightingBefore && !fightInProgress()) events.push_back(GameEvent::battleEnded());
    if (!message) {
        message = it->heal > 0 || it->skillCharges > 0 || it->skillMaxBonus > 0 ? defaultHeal(*it) : it->useMsg;
    }
    // Potions, food and items that change skill charges lose one unit, whether a hook or the
    // default effect ran. Other usable items stay in the bag.
    const bool consumed = it->type == ItemType::potion || it->type == ItemType::food || it->skillCharges > 0 ||
                          it->skillMaxBonus > 0;
    if (consumed) invRemove(target->itemId);
    addScore(2);
    // Text that is present but empty, from a hook or from an item without a use message, is
    // replaced by the general one.
    if (message->empty()) return CommandResult::ok(m.useDefault(it->name), std::move(events));
    return CommandResult::ok(std::move(*message), std::move(events));
}

// Applies healing, then a higher skill maximum, then charges, and collects a line for each part
// that has something to report.
std::string GameSession::defaultHeal(const ItemDefinition& it) {
    const GameMessages& m = messages();
    std::vector<std::string> lines;
    if (it.heal > 0) {
        // Added in a wide type and capped at the maximum: 90 of 100 hp plus 25 ends at 100.
        playerHp = static_cast<int>(std::min<long long>(playerMaxHp, static_cast<long long>(playerHp) + it.heal));
        lines.push_back(it.useMsg.empty() ? m.useHealDefault(it.heal) : it.useMsg);
    }
    if (it.skillMaxBonus > 0) {
        const int oldMax = playerSkillChargeMax;
        // The maximum is raised before the charges are added, so one item can fill the room it has
        // just made. From 2 of 3, a bonus of 1 and 2 charges lead to 4 of 4; in the other order
        // the result would be 3 of 4.
        playerSkillChargeMax = clampInt(static_cast<long long>(oldMax) + it.skillMaxBonus, 1, 99);
        playerSkillCharges = clampInt(playerSkillCharges, 0, playerSkillChargeMax);
        // Reports the real gain. At the ceiling of 99 nothing rises and no line is added.
        if (playerSkillChargeMax > oldMax) {
            lines.push_back(m.msg("item_skill_max_up",
                                  {{"amount", playerSkillChargeMax - oldMax}, {"max", playerSkillChargeMax}}));
        }
    }
    if (it.skillCharges > 0) {
        const int old = playerSkillCharges;
        playerSkillCharges = clampInt(static_cast<long long>(old) + it.skillCharges, 0, playerSkillChargeMax);
        if (playerSkillCharges > old) {
            lines.push_back(m.msg("item_skill_restore", {{"amount", playerSkillCharges - old},
                                                         {"current", playerSkillCharges},
                                                         {"max", playerSkillChargeMax}}));
        }
    }
    return lines.empty() ? it.useMsg : joinLines(lines);
}

// Without a destination the scroll only lists the visited rooms and is not spent. With one, it
// moves the player and then runs the arrival: the room's hook, a possible fight, the points and
// the description.
CommandResult GameSession::useTeleportScroll(const std::vector<std::string>& rest) {
    const GameMessages& m = messages();
    if (inCombat) return CommandResult::ok(m.scrollCombatBlocked());
    if (!hasItem("magic_scroll")) return CommandResult::ok(m.scrollNotOwned());
    const std::vector<std::string> destinations = visitedRoomIds();

    if (rest.empty()) {
        std::vector<std::string> lines{m.scrollPickDestination(), m.scrollUsageHint()};
        const std::string here = m["scroll_destination_current"];
        // The printed numbers follow the same list that resolveRoomRef receives below, so a number
        // typed by the player refers to the room shown beside it.
        for (std::size_t i = 0; i < destinations.size(); ++i) {
            const std::string& id = destinations[i];
            const RoomState* r = rooms.find(id);
            std::string line = "  " + std::to_string(i + 1) + ". " + (r ? r->name : id) + " (" + id + ")";
            if (id == currentRoomId) line += here;
            lines.push_back(std::move(line));
        }
        return CommandResult::ok(joinLines(lines));
    }

    const auto dest = resolveRoomRef(joinWords(rest), destinations);
    // Both refusals come before the scroll is removed, so a wrong or pointless destination does
    // not cost it.
    if (!dest || !rooms.contains(*dest)) return CommandResult::ok(m.scrollDestinationInvalid());
    if (*dest == currentRoomId) return CommandResult::ok(m.scrollAlreadyHere(room(*dest).name));

    const std::string target = *dest;
    invRemove("magic_scroll");
    // Called while currentRoomId still names the room being left.
    recordRoomChange(target);
    currentRoomId = target;
    RoomState& arrived = room(target);
    if (!arrived.visited) {
        arrived.visited = true;
        visitOrder.push_back(target);
    }
    std::string tail;
    // A copy: the hook may replace itself while it runs.
    if (SessionHook hook = arrived.onEnter) {
        if (auto text = hook(*this); text && !text->empty()) tail += "\n\n" + *text;
    }
    std::vector<GameEvent> events;
    // The fight check follows the hook, so it sees monsters as the hook left them.
    if (auto fight = checkCombat()) tail += "\n\n" + *fight;
    // Asks the flag and not the result of checkCombat, which is also empty when a fight is already
    // running, for instance one begun by the hook.
    if (inCombat) events.push_back(GameEvent::battleRequested(combatMonsterId, target));
    addScore(5);
    // The description is built last and so shows the room after the hook has run.
    std::string message = m.scrollTeleportSuccess(room(target).name) + "\n" + roomDescription(target) + tail;
    return CommandResult::ok(std::move(message), std::move(events));
}

// ---------------------------------------------------------------------------------------
// The machines

std::string GameSession::doScp914() {
    // Turns one randomly chosen item into something else, back into itself or into nothing. In the
    // wrong room, or with no item that may go in, it changes nothing.
    const GameMessages& m = messages();
    if (currentRoomId != "scp_914_chamber") return m["scp_914_wrong_room"];
    // Keys and quest items never go in: the machine may turn its input to dust, and the
    // only keycard to a sealed door or an item a last boss needs must not be lost that
    // way. The items a monster's combat rules name as its counter (the containment box,
    // the goggles: tools in the world files) are kept out for the same reason.
    std::unordered_set<std::string> counters;
    for (const auto& [mid, mon] : monsters) {
        if (!mon.combatRules) continue;
        counters.insert(mon.combatRules->counterAny.begin(), mon.combatRules->counterAny.end());
        counters.insert(mon.combatRules->counterAll.begin(), mon.combatRules->counterAll.end());
    }
    std::vector<std::string> candidates;
    for (const auto& [id, count] : inventory) {
        // The worn bag, undefined entries and the protected kinds are passed over. What remains is
        // listed once per id, so a large stack is no more likely to be chosen than a single piece.
        const ItemDefinition* it = item(id);
        if (id == equippedBag || !it) continue;
        if (it->type == ItemType::bag || it->type == ItemType::key || it->type == ItemType::quest) continue;
        if (counters.count(id)) continue;
        candidates.push_back(id);
    }
    if (candidates.empty()) return m["scp_914_empty"];

    RandomSource& random = *randomness.machines;
    // The clamp keeps the index inside the list whatever the random source returns. The list is
    // not empty at this point, so its upper bound is at least 0.
    const std::string input = candidates[static_cast<std::size_t>(
        std::clamp(random.nextInt(static_cast<int>(candidates.size())), 0, static_cast<int>(candidates.size()) - 1))];
    const std::string inputName = item(input)->name;
    // Taken out before the result is drawn. The branches that return the item do so through
    // giveBack.
    invRemove(input);
    // One draw picks the band: below 0.25 the item is lost, below 0.5 it comes back, below 0.8 it
    // becomes a potion, and from there on it becomes something rarer. So 0.6 gives a potion.
    const double r = random.nextDouble();

    // Returns the first id in the chain that the world defines, which makes the order of a chain
    // its order of preference.
    auto firstDefined = [this](std::initializer_list<const char*> chain) -> const ItemDefinition* {
        for (const char* id : chain) {
            if (const ItemDefinition* it = item(id)) return it;
        }
        return nullptr;
    };
    // When the world defines none of an output chain, the machine hands the input back
    // rather than putting an unknown item in the bag.
    auto giveBack = [&] {
        invAdd(input);
        return m.msg("scp_914_one_to_one", {{"name", inputName}});
    };

    if (r < 0.25) return m.msg("scp_914_rough", {{"name", inputName}});
    if (r < 0.5) return giveBack();
    if (r < 0.8) {
        const ItemDefinition* out = firstDefined({"greater_potion", "lesser_potion"});
        if (!out) return giveBack();
        invAdd(out->id);
        addScore(5);
        return m.msg("scp_914_fine", {{"name", inputName}, {"out", out->name}});
    }
    // A second draw is taken only in the top band. A first draw of 0.9 and a second of 0.2 ask for
    // the pill, with the core and the diamond as substitutes; a second of 0.35 or more starts at
    // the core.
    const double s = random.nextDouble();
    const ItemDefinition* out =
        s < 0.35 ? firstDefined({"scp_500_pill", "anomaly_core", "diamond"}) : firstDefined({"anomaly_core", "diamond"});
    if (!out) return giveBack();
    invAdd(out->id);
    addScore(15);
    return m.msg("scp_914_very_fine", {{"name", inputName}, {"out", out->name}});
}

std::string GameSession::doScp294() {
    const GameMessages& m = messages();
    if (currentRoomId != "scp_294_lounge") return m["scp_294_wrong_room"];
    // Healing stops at the maximum: 90 of 100 hp ends at 100, not 108. The wide sum keeps the
    // addition from overflowing.
    playerHp = static_cast<int>(std::min<long long>(playerMaxHp, static_cast<long long>(playerHp) + kMachine294Heal));
    addScore(2);
    return m.msg("scp_294_heal", {{"amount", kMachine294Heal}});
}

std::string GameSession::doScp261() {
    const GameMessages& m = messages();
    if (currentRoomId != "scp_261_canteen") return m["scp_261_wrong_room"];
    if (gold < kMachine261Cost) return m.msg("scp_261_need_gold", {{"cost", kMachine261Cost}, {"gold", gold}});
    // Paid before the choice of snacks is known, so a jammed machine keeps the money too; its
    // message names the cost.
    addGold(-kMachine261Cost);
    std::vector<const ItemDefinition*> snacks;
    // Only the snacks this world defines are drawn from. If three of the five exist, the draw is
    // over the indexes 0 to 2, and the missing ones leave no empty result.
    for (const char* id : {"scp_261_snack", "bread", "lesser_potion", "old_coin", "scp_447_slime"}) {
        if (const ItemDefinition* it = item(id)) snacks.push_back(it);
    }
    if (snacks.empty()) return m.msg("scp_261_jammed", {{"cost", kMachine261Cost}});
    const int pick = std::clamp(randomness.machines->nextInt(static_cast<int>(snacks.size())), 0,
                                static_cast<int>(snacks.size()) - 1);
    const ItemDefinition* snack = snacks[static_cast<std::size_t>(pick)];
    invAdd(snack->id);
    return m.msg("scp_261_success", {{"item", snack->name}, {"cost", kMachine261Cost}});
}

}  // namespace vorn
