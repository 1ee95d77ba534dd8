/*
 * Plays a scripted journey by typing commands into one game session and checks after the steps
 * that the world answered as the route needs. The script is parsed into steps, play hands them in
 * order to runStep, and runStep picks the helper for the verb. Commands go through type, which
 * also fights and settles any battle they start; the fight meant to be lost enters by its own
 * path. Helpers report trouble by throwing, and play turns the first exception into a text with
 * the recent commands and answers. Bag, gold, health and flags carry over from step to step, so
 * moving a line can break later ones.
 */
#include "world_route.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "domain/combat/combat_action_step.h"
#include "domain/combat/combat_command.h"
#include "domain/combat/combat_encounter.h"
#include "shipped_assets.h"
#include "support/unicode.h"

namespace vorn::content {

// ---------------------------------------------------------------------------------------
// The route. One step a line: a direction word, "take all", "take/use/drop/buy/sell
// <item id>", "talk", "recruit", "use 294|261" (the machines), "teleport <room id>",
// "fish <n>", "rest", "rest full", "heal full", "heal 294", "lose <direction>" (walk
// into a fight the hero must lose), "boss <monster id>" (the next step starts that
// fight), "ng+", "type <text>" and "expect ..." checks. "==" starts a section.

namespace {

constexpr std::string_view kMainRoute = R"route(
== the grey wood and Hollowmere
take all
n
expect dead mist_wisp
e
e
e
lose n
w
w
talk
recruit
expect party 1
e
talk
e
talk
take grave_lily
s
talk
w
talk
take elder_chronicle
use elder_chronicle
n
recruit
n
talk
recruit
expect party 3
n
take all
s
s
w
w
w
take all
talk
s
take carved_whistle
talk
n
recruit
n
n
talk
recruit
expect party 5
expect item frost_charm
s
e
s
s
e
take all
w
w
talk
expect item fishing_rod
s
n
n
n
fish 3
s
s
e
s
take all
e
s
s
expect flag bandit_cleared
take all
expect item rusty_key
n
n
e
buy iron_sword
buy leather_jerkin
n
talk
use health_ring
expect item health_ring
e
s
talk
sell old_coin
sell old_coin
sell old_coin
sell old_coin
sell old_coin
sell old_coin
sell gilded_tooth
buy lantern
buy traveler_pack
use traveler_pack
n
n
heal full
w
w
n
w
expect flag ruins_open
n
take all
expect item silver_key
s
e
n
expect flag vezaz_unlocked

== the caves
s
s
e
e
heal full
s
s
s
take all
d
s
talk
sell moonstone
buy acid_vial
buy antidote
w
fish 4
rest
n
take all
w
take all
expect item lost_pickaxe
s
talk
recruit
s
take all
rest
e
drop woodcutter_axe
take all
expect item crystal_blade
n
fish 4
rest
e
n
e
s
e
talk
recruit
w
rest full
boss goblin_king
s
expect dead goblin_king
expect item crystal_key
e
take all
use goblin_sack
expect party 7

== the tower
w
n
n
w
s
w
fish 3
e
n
u
n
n
n
heal full
w
w
n
n
u
u
w
talk
n
take all
use bag_of_holding
s
e
e
take all
n
take all
expect item knights_crest
s
w
d
w
take all
recruit
expect party 8
e
e
take all
w
u
u
expect flag ritual_unlocked
rest full
boss dragon_whelp
u
expect dead dragon_whelp
expect item magic_gem
use magic_gem
expect won

== the Site
teleport graveyard_path
s
e
heal full
n
expect flag grave_site_open
e
expect room scp_site_gate
e
n
heal 294
talk
s
e
take all
use scp_513_bell
s
use 261
use 261
w
take all
e
n
e
n
talk
n
take all
s
talk
expect item scp_goggles
expect item keycard_lvl3
s
w
w
n
heal 294
s
e
e
s
expect item keycard_lvl2
e
talk
w
s
take all
use scp_113_rock
d
take all
e
talk
buy site_flashlight
buy stun_baton
buy greater_potion
take all
expect item containment_box
w
u
n
n
w
w
n
recruit
heal 294
s
e
e
e
n
take all
use scp_012_score
s
e
n
take all
use scp_035_mask
n
take all
expect item data_drive
s
s
w
w
s
e
talk
expect flag scp_079_unlocked
w
n
w
w
n
heal 294
s
e
e
e
e
e
expect dead scp_breach_core
w
w
w
w
w
n
heal 294
s
e
e
e
e
e
rest full
boss scp_682
s
expect dead scp_682
n
w
w
w
w
w
n
heal 294
s
e
e
e
e
e
s
rest full
boss scp_001
e
expect dead scp_001
expect site won
type score

== a new cycle
ng+
expect cycle 1
n
expect dead mist_wisp
)route";

// Food the party may eat between fights; the quest and recruit items are not on it.
const std::vector<std::string> kRestFood = {"fish", "bread", "honey_mead", "glow_mushroom", "scp_261_snack"};
// Tried from left to right. Potions stand last so that plain food is eaten first and the potions
// are left for fights where possible.
const std::vector<std::string> kRestFullFood = {"fish", "glow_mushroom", "bread", "lesser_potion", "greater_potion"};
// What the hero drinks in a fight, best first ("site_ration" is kept for dr_ellis).
const std::vector<std::string> kFightPotions = {"greater_potion", "lesser_potion", "fish", "honey_cake", "bread"};

// Only the single lower-case letters count. A line such as "north" is not taken as a walk and ends
// as an unknown step in runStep.
bool isDirectionWord(const std::string& w) {
    static const std::vector<std::string> words = {"n", "s", "e", "w", "u", "d"};
    return std::find(words.begin(), words.end(), w) != words.end();
}

// Joins from the given index onward with single spaces: {"a", "b", "c"} from 1 gives "b c". A
// start at or past the end gives an empty string.
std::string join(const std::vector<std::string>& words, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
    return out;
}

// The text the session sees after it splits a typed line into words and joins them.
std::string asTyped(const std::string& text) { return join(unicode::splitWhitespace(text)); }

bool hasEvent(const CommandResult& r, GameEventType type) {
    return std::any_of(r.events.begin(), r.events.end(), [&](const GameEvent& e) { return e.type == type; });
}

// Compares hit points as plain numbers, not as a share of the maximum. On a tie the earlier enemy
// stays chosen, and the result is null when no enemy is alive, which callers must check.
const CombatActor* weakestEnemy(const CombatEncounter& e) {
    const CombatActor* best = nullptr;
    for (const CombatActor* a : e.livingEnemies()) {
        if (!best || a->hp < best->hp) best = a;
    }
    return best;
}

// Lists the enemies in the encounter whether alive or not, and gives an empty string when there is
// no encounter. type calls it before the fight, while the encounter still exists.
std::string enemyNames(const GameSession& s) {
    std::string out;
    if (!s.encounter) return out;
    for (const CombatActor& a : s.encounter->enemies) out += (out.empty() ? "" : ", ") + a.baseId;
    return out;
}

}  // namespace

// Gives one point below the highest possible total but never less than one a die. Two six-sided
// dice give max(2, 11) = 11, while three one-sided dice give max(3, 2) = 3. Without the lower
// bound the one-sided case would fall under what real dice can show.
int HeroFavouredRandom::rollDice(int sides, int count) {
    if (sides < 1 || count < 1) return 0;
    return std::max(count, sides * count - 1);
}

// Keeps the current section title in a variable and copies it into the steps that follow, until
// the next "==" line replaces it. Steps before any title have an empty section.
std::vector<RouteStep> parseRoute(std::string_view script) {
    std::vector<RouteStep> steps;
    std::string section;
    std::istringstream in{std::string(script)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines, notes and titles are skipped, so a step's number matches its
        // place in the script and not its index in the result.
        ++number;
        const std::string text = unicode::trim(line);
        if (text.empty() || text.starts_with("#")) continue;
        if (text.starts_with("==")) {
            section = unicode::trim(text.substr(2));
            continue;
        }
        auto words = unicode::splitWhitespace(text);
        // The text is not empty here, so there is at least one word and front() is valid. "drop
        // woodcutter_axe" becomes the verb "drop" with one argument, while a bare "n" has an empty
        // argument list.
        RouteStep step{number, section, text, words.front(), {words.begin() + 1, words.end()}};
        steps.push_back(std::move(step));
    }
    return steps;
}

const std::vector<RouteStep>& mainRoute() {
    // Parsed on the first call and kept for the life of the program, so the returned reference
    // stays valid for the callers.
    static const std::vector<RouteStep> steps = parseRoute(kMainRoute);
    return steps;
}

// ---------------------------------------------------------------------------------------
// Fighting

FightResult fightEncounter(GameSession& s, bool useItems, int maxRounds) {
    // Sets only the item switch; the other fields of the tactic keep their default values.
    return fightEncounter(s, FightTactic{.useItems = useItems}, maxRounds);
}

// Gives orders to the allies that need one, resolves the round, and repeats until there is an
// outcome or the rounds run out. It does not settle the fight: the caller must pass the outcome to
// finishEncounter.
FightResult fightEncounter(GameSession& s, const FightTactic& tactic, int maxRounds) {
    const bool useItems = tactic.useItems;
    // Returns the first id on the list that is in the bag, so the order of the list is the order
    // of preference. An empty string means that none is carried.
    auto pick = [&](const std::vector<std::string>& ids) -> std::string {
        for (const auto& id : ids) {
            if (s.hasItem(id)) return id;
        }
        return {};
    };
    for (int round = 0; round < maxRounds && s.encounter; ++round) {
        CombatEncounter& enc = *s.encounter;
        // The encounter is asked afresh after each order, so the target and the wounded are chosen
        // from the current state. An accepted order is what moves this loop on to the next ally.
        while (const CombatActor* next = enc.nextAllyNeedingCommand()) {
            const CombatActor* target = weakestEnemy(enc);
            // With no living enemy there is nothing to aim at, so ordering stops and the round is
            // resolved with the orders already given.
            if (!target) break;
            const std::string actorId = next->instanceId;
            const CombatCommand attack = CombatCommand::attack(target->instanceId);
            CombatCommand order = attack;
            std::string itemId;
            if (next->isHero) {
                const CombatActor* hurt = nullptr;
                for (const CombatActor* a : enc.livingAllies()) {
                    // Looks for the companion with the fewest hit points among those under 35
                    // percent. Multiplying avoids the rounding of integer division: with a maximum
                    // of 50, 17 counts as hurt (1700 < 1750) and 18 does not (1800).
                    if (!a->isHero && a->hp * 100 < a->maxHp * 35 && (!hurt || a->hp < hurt->hp)) hurt = a;
                }
                const std::string small = useItems ? pick({"honey_cake", "lesser_potion"}) : "";
                const std::string potion = useItems ? pick(kFightPotions) : "";
                // The hero helps a companion only while above 60 percent health. Below 45 percent
                // the next branch makes the hero drink instead, and in between, or without a
                // potion, the turn goes to a skill or an attack.
                if (hurt && !small.empty() && next->hp * 100 > next->maxHp * 60) {
                    itemId = small;
                    order = CombatCommand::item(small, hurt->instanceId);
                } else if (next->hp * 100 < next->maxHp * 45 && !potion.empty()) {
                    itemId = potion;
                    order = CombatCommand::item(potion, next->instanceId);
                } else if (next->skillCharges > 0) {
                    // Round counting starts at 0, so a value of 3 gives a perfect stop in rounds
                    // 0, 3, 6 and so on. The test for a value above zero comes first because a
                    // remainder by zero is undefined.
                    const bool perfect = tactic.perfectEvery > 0 && round % tactic.perfectEvery == 0;
                    order = CombatCommand::skill(target->instanceId, perfect ? 0.95 : tactic.meterStop);
                }
            } else if (next->role == CompanionRole::healer && next->skillCharges > 0) {
                const CombatActor* low = nullptr;
                for (const CombatActor* a : enc.livingAllies()) {
                    // Finds the lowest share of health without dividing. For 30 of 100 against 20
                    // of 40 it compares 30 * 40 = 1200 with 20 * 100 = 2000, so the first is worse
                    // off although it has more points. The hero is included here, unlike in the
                    // search for a hurt companion.
                    if (!low || a->hp * low->maxHp < low->hp * a->maxHp) low = a;
                }
                if (low && low->hp * 100 < low->maxHp * 60) order = CombatCommand::skill(low->instanceId);
            } else if (next->skillCharges > 0) {
                order = CombatCommand::skill(target->instanceId);
            }
            // The combat screen takes an item out of the bag before it submits the order.
            if (!itemId.empty()) s.consumeCombatItem(itemId);
            // A refused order falls back to a plain attack. If that is refused too, the throw is
            // needed, because the same ally would still lack an order and the loop would not end.
            if (!s.submitCombatCommand(actorId, order) && !s.submitCombatCommand(actorId, attack)) {
                throw RouteFailure("the fight refused every order for " + actorId);
            }
        }
        auto result = s.resolveCombatRound();
        if (!result) throw RouteFailure("a combat round could not be resolved although every ally had an order");
        // The index starts at 0, so a fight that ends in the first pass reports one round.
        if (result->outcome) return {result->outcome, round + 1};
    }
    // An empty outcome means that the fight was not decided. Callers treat it as a failure and not
    // as a defeat.
    return {std::nullopt, maxRounds};
}

// ---------------------------------------------------------------------------------------
// The runner

RouteRunner::RouteRunner(const std::string& tag) : _tag(tag), _favoured(std::make_shared<HeroFavouredRandom>()) {
    _session = GameSession::fromDefinition(loadWorld(tag), loadMessages(tag));
    auto steady = std::make_shared<SteadyRandomSource>();
    _session->randomness = {steady, steady, steady};
    _session->useCombatRandom(_favoured);
}

// Keeps the last 14 entries for the failure report. A command and its answer are separate entries,
// so this covers about seven commands. Line breaks become spaces so that an entry stays on one
// line of the report.
void RouteRunner::note(const std::string& line) {
    std::string flat = line;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    if (flat.size() > 200) {
        // Cut on a character boundary, so a failure report stays valid UTF-8.
        std::size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(flat[cut]) & 0xC0) == 0x80) --cut;
        flat = flat.substr(0, cut) + "...";
    }
    _recent.push_back(flat);
    while (_recent.size() > 14) _recent.pop_front();
}

std::string RouteRunner::itemName(const std::string& itemId) const {
    const ItemDefinition* it = _session->item(itemId);
    if (!it) throw RouteFailure("the world has no item \"" + itemId + "\"");
    if (unicode::trim(it->name).empty()) throw RouteFailure("item " + itemId + " has no name to type");
    return it->name;
}

// Sends the text to the session and, if that started a battle, fights it and settles it before
// returning. The helpers can therefore check room, bag and gold straight afterwards. The result is
// the answer to the typed command, not the settlement text, which goes only into the notes.
CommandResult RouteRunner::type(const std::string& text) {
    GameSession& s = *_session;
    CommandResult r = s.processCommand(text);
    note("> " + text);
    note(r.message);
    if (!hasEvent(r, GameEventType::battleRequested)) return r;
    // The hook runs after the battle has begun but before the first order, so it sees the
    // encounter untouched.
    if (_atFight && s.encounter) _atFight(*this);
    // Room and enemy names are read before the fight so that the failure messages describe where
    // it began.
    const std::string room = s.currentRoomId;
    const std::string enemies = enemyNames(s);
    const FightResult fight = fightEncounter(s);
    if (!fight.outcome) {
        throw RouteFailure("the fight in " + room + " against " + enemies + " did not end within " +
                           std::to_string(fight.rounds) + " rounds");
    }
    if (*fight.outcome != CombatOutcome::victory) {
        throw RouteFailure("the party lost the fight in " + room + " against " + enemies +
                           " although every draw went its way");
    }
    const CommandResult settled = s.finishEncounter(*fight.outcome);
    note(settled.message);
    if (s.fightInProgress()) throw RouteFailure("the won fight in " + room + " was not settled");
    ++_fightsWon;
    return r;
}

void RouteRunner::go(const std::string& word) {
    GameSession& s = *_session;
    const auto dir = directionFromString(word);
    if (!dir) throw RouteFailure("\"" + word + "\" is no direction");
    const std::string from = s.currentRoomId;
    const std::string* exit = s.room(from).exits.find(*dir);
    if (!exit) throw RouteFailure("room " + from + " has no exit " + std::string(name(*dir)));
    // Copied before walking, because the pointer leads into the session's own room data. The check
    // afterwards also covers walks that start a fight, since type has settled it by then.
    const std::string target = *exit;
    const CommandResult r = type(word);
    if (s.currentRoomId != target) {
        throw RouteFailure("going " + std::string(name(*dir)) + " from " + from + " did not reach " + target +
                           "; the game answered: " + r.message);
    }
}

void RouteRunner::take(const std::string& itemId) {
    GameSession& s = *_session;
    const std::string typed = asTyped(itemName(itemId));
    const auto& here = s.room(s.currentRoomId).items;
    if (std::find(here.begin(), here.end(), itemId) == here.end()) {
        throw RouteFailure("item " + itemId + " does not lie in " + s.currentRoomId);
    }
    // Checks how the session reads the typed name among the items lying here before anything is
    // taken. Two items with similar names would otherwise let the route pick up the wrong one and
    // fail much later.
    if (auto picked = s.resolveItemRef(typed, here); picked != itemId) {
        throw RouteFailure("typing \"" + typed + "\" in " + s.currentRoomId + " names " + picked.value_or("nothing") +
                           ", not " + itemId);
    }
    const CommandResult r = type("take " + typed);
    if (!s.hasItem(itemId)) throw RouteFailure("could not take " + itemId + ": " + r.message);
}

// Checks that the item is carried and that its name resolves to it, but not what using it does.
// Callers that depend on an effect, such as eating and fishing, compare the state before and after
// themselves.
void RouteRunner::use(const std::string& itemId) {
    GameSession& s = *_session;
    if (!s.hasItem(itemId)) throw RouteFailure("the hero does not carry " + itemId);
    const std::string typed = asTyped(itemName(itemId));
    const auto target = s.resolveUseTarget(unicode::splitWhitespace(typed));
    // Leftover words would mean that only part of the name was recognised, so the match must use
    // up the whole typed text.
    if (!target || target->itemId != itemId || !target->rest.empty()) {
        throw RouteFailure("typing \"use " + typed + "\" does not name " + itemId + " (it names " +
                           (target ? target->itemId : std::string("nothing")) + ")");
    }
    type("use " + typed);
}

void RouteRunner::drop(const std::string& itemId) {
    GameSession& s = *_session;
    if (!s.hasItem(itemId)) throw RouteFailure("the hero does not carry " + itemId);
    const std::string typed = asTyped(itemName(itemId));
    if (auto picked = s.resolveItemRef(typed, s.inventory.keys()); picked != itemId) {
        throw RouteFailure("typing \"drop " + typed + "\" names " + picked.value_or("nothing") + ", not " + itemId);
    }
    type("drop " + typed);
    // Passes only when no copy is left, so a stack must leave the bag completely for this step to
    // succeed.
    if (s.hasItem(itemId)) throw RouteFailure("could not drop " + itemId);
}

void RouteRunner::buy(const std::string& itemId) {
    GameSession& s = *_session;
    const std::string name = itemName(itemId);
    // A shop wants the exact name, so a name that typing cannot reproduce cannot be bought.
    if (asTyped(name) != name) throw RouteFailure("the name of " + itemId + " (\"" + name + "\") cannot be typed as it stands");
    const int goldBefore = s.gold;
    const CommandResult r = type("buy " + name);
    // Holding the item is not proof enough, as the hero may have owned one before. Gold must also
    // have gone down, so an item that costs nothing would count as a failure.
    if (!s.hasItem(itemId) || s.gold >= goldBefore) {
        throw RouteFailure("could not buy " + itemId + " with " + std::to_string(goldBefore) + " gold: " + r.message);
    }
}

void RouteRunner::sell(const std::string& itemId) {
    GameSession& s = *_session;
    const int* held = s.inventory.find(itemId);
    if (!held) throw RouteFailure("the hero has no " + itemId + " to sell");
    // The count is copied because the pointer leads into the inventory, which the sale changes.
    // With 3 held, 2 or fewer must remain, or no entry at all, and gold must have risen.
    const int before = *held;
    const std::string name = itemName(itemId);
    if (asTyped(name) != name) throw RouteFailure("the name of " + itemId + " (\"" + name + "\") cannot be typed as it stands");
    const int goldBefore = s.gold;
    const CommandResult r = type("sell " + name);
    const int* after = s.inventory.find(itemId);
    if ((after && *after >= before) || s.gold <= goldBefore) {
        throw RouteFailure("could not sell " + itemId + ": " + r.message);
    }
}

// Types the scroll's name followed by the room's name, both in the tested language. The reading is
// checked in two stages, first the scroll and then the leftover words as a room already visited,
// so a failure tells which name was misread.
void RouteRunner::teleport(const std::string& roomId) {
    GameSession& s = *_session;
    if (!s.rooms.contains(roomId)) throw RouteFailure("the world has no room " + roomId);
    const std::string scroll = asTyped(itemName("magic_scroll"));
    const std::string place = asTyped(s.room(roomId).name);
    const auto words = unicode::splitWhitespace(scroll + " " + place);
    const auto target = s.resolveUseTarget(words);
    if (!target || target->itemId != "magic_scroll") {
        throw RouteFailure("typing \"use " + scroll + " " + place + "\" does not name the scroll");
    }
    if (auto dest = s.resolveRoomRef(join(target->rest), s.visitedRoomIds()); dest != roomId) {
        throw RouteFailure("the scroll reads \"" + join(target->rest) + "\" as " + dest.value_or("no room") + ", not " +
                           roomId);
    }
    const CommandResult r = type("use " + scroll + " " + place);
    if (s.currentRoomId != roomId) throw RouteFailure("the scroll did not carry the party to " + roomId + ": " + r.message);
}

// Proves that a defeat can be recovered from: the hero wakes in the room before the fight with
// full health, a lower score and the enemies still alive. The win counter is left alone.
void RouteRunner::loseFightGoing(const std::string& word) {
    GameSession& s = *_session;
    const auto dir = directionFromString(word);
    const std::string from = s.currentRoomId;
    const std::string* exit = dir ? s.room(from).exits.find(*dir) : nullptr;
    if (!exit) throw RouteFailure("room " + from + " has no exit " + word);
    const std::string target = *exit;

    s.useCombatRandom(std::make_shared<HeroDoomedRandom>());
    // Goes straight to the session because type would fight the battle at once and treat a defeat
    // as a failure.
    const CommandResult entered = s.processCommand(word);
    note("> " + word);
    note(entered.message);
    if (s.currentRoomId != target || !hasEvent(entered, GameEventType::battleRequested)) {
        throw RouteFailure("walking into " + target + " started no fight: " + entered.message);
    }
    const int scoreAtEntry = s.score;
    std::vector<std::string> foes;
    // The ids are copied now because they are checked after the fight has been settled, when the
    // encounter may no longer be there.
    for (const CombatActor& a : s.encounter->enemies) foes.push_back(a.baseId);
    // Attacks only: nothing the route needs later is spent on a fight meant to be lost.
    const FightResult fight = fightEncounter(s, false);
    if (fight.outcome != CombatOutcome::defeat) {
        throw RouteFailure("the hero did not lose in " + target + " with every draw against it");
    }
    const CommandResult settled = s.finishEncounter(CombatOutcome::defeat);
    note(settled.message);
    // Must come before the "look" below and all later steps, since fights started through type are
    // expected to be won.
    s.useCombatRandom(_favoured);

    if (!hasEvent(settled, GameEventType::gameOver)) throw RouteFailure("a lost fight reported no game over");
    if (s.currentRoomId != from) {
        throw RouteFailure("after the lost fight the hero woke in " + s.currentRoomId + ", not in " + from);
    }
    if (s.playerHp != s.playerMaxHp || s.gameOver || s.fightInProgress()) {
        throw RouteFailure("the revived hero has " + std::to_string(s.playerHp) + "/" + std::to_string(s.playerMaxHp) +
                           " hp, game over " + (s.gameOver ? "set" : "clear") + ", fight " +
                           (s.fightInProgress() ? "still running" : "over"));
    }
    // The penalty is 100 points but the score stops at zero: 250 becomes 150, and 60 becomes 0.
    if (s.score != std::max(0, scoreAtEntry - 100)) {
        throw RouteFailure("the lost fight took the score from " + std::to_string(scoreAtEntry) + " to " +
                           std::to_string(s.score) + ", not 100 points off");
    }
    for (const auto& id : foes) {
        if (const MonsterState* m = s.monster(id); !m || !m->alive) throw RouteFailure(id + " died in a fight it won");
    }
    if (type("look").message == s.messages().gameOver()) throw RouteFailure("the revived game still answers game over");
}

// Eats one item at a time, at most six, until health reaches the given percent. With a maximum of
// 50 and 90 percent it goes on while health is under 45. Running out of food is not an error, but
// food that heals nothing is.
void RouteRunner::eatUntil(int percent, const std::vector<std::string>& foods) {
    GameSession& s = *_session;
    for (int i = 0; i < 6 && s.playerHp * 100 < s.playerMaxHp * percent; ++i) {
        const auto food = std::find_if(foods.begin(), foods.end(), [&](const std::string& id) { return s.hasItem(id); });
        if (food == foods.end()) return;
        const int before = s.playerHp;
        use(*food);
        if (s.playerHp <= before) throw RouteFailure("eating " + *food + " healed nothing");
    }
}

void RouteRunner::newGamePlus() {
    GameSession& s = *_session;
    const int cycle = s.ngCycle;
    // Bag and party are copied by value, since the command changes the session they are compared
    // with.
    const auto inventory = s.inventory;
    const auto party = s.companionList;
    const CommandResult r = type("ng+");
    if (s.ngCycle != cycle + 1) throw RouteFailure("\"ng+\" after a win started no new cycle: " + r.message);
    if (s.currentRoomId != GameSession::kStartRoom || s.won || s.siteWon || s.fightInProgress()) {
        throw RouteFailure("the new cycle did not start afresh at " + std::string(GameSession::kStartRoom));
    }
    // Only the kinds of item are compared, so their counts may differ. The party must hold the
    // same companions in the same order.
    if (s.inventory.keys() != inventory.keys() || s.companionList != party) {
        throw RouteFailure("the new cycle did not keep the bag and the party");
    }
    long long defHp = 0, liveHp = 0;
    for (const auto& [id, def] : s.definition->monsters) {
        const MonsterState* m = s.monster(id);
        // Compares with the definition, which holds the strength before any cycle. An ordinary
        // monster may equal it but not fall below; a boss must exceed it in both health and
        // attack.
        if (!m || !m->alive || m->maxHp < def.maxHp || m->attack < def.attack || m->hp != m->maxHp) {
            throw RouteFailure("monster " + id + " did not come back at full, stronger strength in the new cycle");
        }
        if (def.rank == MonsterRank::boss && (m->maxHp <= def.maxHp || m->attack <= def.attack)) {
            throw RouteFailure("boss " + id + " is no stronger in the new cycle");
        }
        defHp += def.maxHp;
        liveHp += m->maxHp;
    }
    // The single checks let ordinary monsters stay equal, so the total must also grow by at least
    // a tenth: 1000 defined hit points need 1100 or more in the new cycle.
    if (liveHp * 100 < defHp * 110) throw RouteFailure("the new cycle's monsters are not clearly stronger");
}

// Reads the state without typing anything. A party count is a minimum, while a cycle number must
// match exactly. For "won" and "site" the first word decides and anything after it is ignored.
void RouteRunner::expect(const RouteStep& step) {
    GameSession& s = *_session;
    const std::string kind = step.args.empty() ? "" : step.args[0];
    const std::string arg = step.args.size() > 1 ? step.args[1] : "";
    if (kind == "item") {
        if (!s.hasItem(arg)) throw RouteFailure("the hero should now carry " + arg);
    } else if (kind == "flag") {
        if (!s.hasFlag(arg)) throw RouteFailure("the story flag " + arg + " should now be set");
    } else if (kind == "dead") {
        const MonsterState* m = s.monster(arg);
        if (!m) throw RouteFailure("the world has no monster " + arg);
        if (m->alive) throw RouteFailure(arg + " should be defeated by now");
    } else if (kind == "party") {
        if (static_cast<int>(s.companionList.size()) < std::stoi(arg)) {
            throw RouteFailure("the party should have at least " + arg + " companions, it has " +
                               std::to_string(s.companionList.size()));
        }
    } else if (kind == "room") {
        if (s.currentRoomId != arg) throw RouteFailure("the party should stand in " + arg);
    } else if (kind == "won") {
        if (!s.won) throw RouteFailure("the main journey should be won");
    } else if (kind == "site") {
        if (!s.siteWon) throw RouteFailure("the Site should be cleared (siteWon)");
    } else if (kind == "cycle") {
        if (s.ngCycle != std::stoi(arg)) throw RouteFailure("the game should be in cycle " + arg);
    } else {
        throw RouteFailure("unknown check \"" + step.text + "\"");
    }
}

// The order of the branches matters: "take all" and the two machine numbers are tested before the
// general "take" and "use", which would look them up as item ids and throw.
void RouteRunner::runStep(const RouteStep& step, const BossCheckpoint& atBoss) {
    GameSession& s = *_session;
    const std::string& v = step.verb;
    const std::string arg = step.args.empty() ? "" : step.args[0];
    if (isDirectionWord(v) && step.args.empty()) {
        go(v);
    } else if (v == "take" && arg == "all") {
        type("take all");
    } else if (v == "take") {
        take(arg);
    } else if (v == "use" && (arg == "294" || arg == "261")) {
        const int gold = s.gold;
        const int hp = s.playerHp;
        const CommandResult r = type("use " + arg);
        // The first machine must cost exactly 5 gold. The other must raise health, but only if the
        // hero was hurt, because at full health there is nothing to gain.
        if ((arg == "261" && s.gold != gold - 5) || (arg == "294" && hp < s.playerMaxHp && s.playerHp <= hp)) {
            throw RouteFailure("machine " + arg + " did not work in " + s.currentRoomId + ": " + r.message);
        }
    } else if (v == "use") {
        use(arg);
    } else if (v == "drop") {
        drop(arg);
    } else if (v == "buy") {
        buy(arg);
    } else if (v == "sell") {
        sell(arg);
    } else if (v == "talk") {
        if (!type("talk").dialogue) throw RouteFailure("nobody to talk to in " + s.currentRoomId);
    } else if (v == "recruit") {
        const std::size_t before = s.companionList.size();
        const CommandResult r = type("recruit");
        if (s.companionList.size() != before + 1) throw RouteFailure("nobody joined in " + s.currentRoomId + ": " + r.message);
    } else if (v == "teleport") {
        teleport(arg);
    } else if (v == "fish") {
        // Each cast must add at least one fish. The count is read anew every time, so one lucky
        // cast cannot hide an empty one.
        for (int i = 0; i < std::stoi(arg); ++i) {
            const int* before = s.inventory.find("fish");
            const int count = before ? *before : 0;
            use("fishing_rod");
            const int* after = s.inventory.find("fish");
            if (!after || *after <= count) throw RouteFailure("no fish bit in " + s.currentRoomId);
        }
    } else if (v == "rest") {
        if (arg == "full") eatUntil(90, kRestFullFood);
        else eatUntil(70, kRestFood);
    } else if (v == "heal" && arg == "full") {
        const RoomState& here = s.room(s.currentRoomId);
        const NpcState* npc = here.npcId ? s.npcs.find(*here.npcId) : nullptr;
        if (!npc || npc->type != NpcType::healer) throw RouteFailure("no healer in " + s.currentRoomId);
        // Stops within 4 points of the maximum, below 10 gold, or after eight tries. With a
        // maximum of 50 it is content at 46. Falling short is not reported here.
        for (int i = 0; i < 8 && s.playerHp < s.playerMaxHp - 4 && s.gold >= 10; ++i) type("heal");
    } else if (v == "heal" && arg == "294") {
        // Unlike the healer, this aims for full health and fails at once if a drink does not help.
        // The limit of six keeps the loop finite.
        for (int i = 0; i < 6 && s.playerHp < s.playerMaxHp; ++i) {
            const int hp = s.playerHp;
            type("use 294");
            if (s.playerHp <= hp) throw RouteFailure("the drink machine healed nothing in " + s.currentRoomId);
        }
    } else if (v == "lose") {
        loseFightGoing(arg);
    } else if (v == "boss") {
        // Starts no fight: it checks the id and gives the caller a chance to inspect the session.
        // The step after it in the route walks into the battle.
        if (!s.monster(arg)) throw RouteFailure("the world has no monster " + arg);
        if (atBoss) atBoss(*this, arg);
    } else if (v == "ng+") {
        newGamePlus();
    } else if (v == "type") {
        type(join(step.args));
    } else if (v == "expect") {
        expect(step);
    } else {
        throw RouteFailure("the route has an unknown step \"" + step.text + "\"");
    }
}

// Stops at the first failing step, since later ones rely on its result. An empty return value
// means that the whole route was played.
std::optional<std::string> RouteRunner::play(const std::vector<RouteStep>& steps, const BossCheckpoint& atBoss) {
    for (const RouteStep& step : steps) {
        try {
            runStep(step, atBoss);
        } catch (const std::exception& e) {
            const GameSession& s = *_session;
            std::ostringstream out;
            out << "[" << _tag << "] the world no longer allows route line " << step.line << " (" << step.section
                << ": \"" << step.text << "\") in room " << s.currentRoomId << ", hero " << s.playerHp << "/"
                << s.playerMaxHp << " hp, party " << s.companionList.size() << ":\n  " << e.what()
                << "\nlast commands and answers:\n";
            for (const auto& line : _recent) out << "  | " << line << "\n";
            return out.str();
        }
    }
    return std::nullopt;
}

}  // namespace vorn::content
