/*
 * Builds a playable session from a world definition, keeps the inventory with its derived totals,
 * and routes typed commands. fromDefinition copies the shared tables first, then attaches the
 * engine and special behaviours, and then enters the start room, so play changes just the
 * session's own records. Totals are computed from the inventory and companions on each call, so
 * nothing has to be refreshed after a change. A command line is split into words, its first word
 * is resolved to a verb by alias or unique prefix, and the verb's handler gets the rest.
 */
#include "domain/game_session.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "domain/world/special_behavior_registry.h"
#include "support/unicode.h"

namespace vorn {

GameSession::GameSession(MessagesPtr messages)
    : messagesPtr(messages ? std::move(messages) : std::make_shared<const GameMessages>()) {
    // The generator is a static object, so the shared pointer gets an empty deleter; the default
    // one would try to delete it. Dice thus share one generator across sessions, while machines
    // and flee get their own.
    auto shared = std::shared_ptr<RandomSource>(&libraryRandom(), [](RandomSource*) {});
    randomness = {shared, std::make_shared<DefaultRandomSource>(), std::make_shared<DefaultRandomSource>()};
}

GameSession::~GameSession() = default;

std::unique_ptr<GameSession> GameSession::create(const WorldRepository& repository, const AssetBundle& assets,
                                                 bool starterItems) {
    auto messages = GameMessages::load(repository.localeTag, assets);
    auto world = std::make_shared<const WorldDefinition>(repository.loadFromAssets());
    return fromDefinition(std::move(world), std::move(messages), starterItems);
}

ItemDefinition GameSession::cloneItem(const ItemDefinition& item) {
    ItemDefinition copy = item;
    copy.onUse = nullptr;  // each session installs its own hooks
    return copy;
}

// Needs definition to be set, and clears each table first so that it can run again. Progress marks
// and room hooks are reset rather than copied, so the world starts unplayed. Items are not handled
// here; fromDefinition copies them.
void GameSession::copyWorldTables() {
    const WorldDefinition& def = *definition;
    monsters.clear();
    for (const auto& [id, m] : def.monsters) monsters.set(id, m.clone());
    npcs.clear();
    for (const auto& [id, n] : def.npcs) {
        NpcState copy = n;
        copy.questDone = false;
        copy.metBefore = false;
        npcs.set(id, std::move(copy));
    }
    companions.clear();
    for (const auto& [id, c] : def.companions) {
        CompanionState copy = c;
        copy.recruited = false;
        companions.set(id, std::move(copy));
    }
    rooms.clear();
    for (const auto& [id, r] : def.rooms) {
        RoomState copy = r;
        copy.visited = false;
        copy.onEnter = nullptr;
        rooms.set(id, std::move(copy));
    }
}

// Must run after the room table is filled. A missing start room throws before any state changes;
// the room's onEnter hook is not called.
void GameSession::enterStartRoom() {
    RoomState* start = rooms.find(kStartRoom);
    if (!start) throw StateError(std::string("The world has no room ") + kStartRoom);
    currentRoomId = kStartRoom;
    start->visited = true;
    visitOrder.push_back(kStartRoom);
}

// The definition must not be null, and the order counts: items come before the starter kit because
// invAdd looks each one up to see whether it stacks.
std::unique_ptr<GameSession> GameSession::fromDefinition(std::shared_ptr<const WorldDefinition> def,
                                                         MessagesPtr messages, bool starterItems) {
    auto s = std::make_unique<GameSession>(std::move(messages));
    s->definition = std::move(def);
    for (const auto& [id, it] : s->definition->items) s->items.set(id, cloneItem(it));
    s->copyWorldTables();
    s->mapMeta = s->definition->mapMeta;
    s->attachCombatEngine();
    SpecialBehaviorRegistry::apply(*s);
    s->enterStartRoom();
    if (starterItems) {
        for (const char* id : {"traveler_knife", "patched_cloak", "lesser_potion", "bread", "focus_draught"}) {
            s->invAdd(id);
        }
    }
    return s;
}

void GameSession::invAdd(const std::string& id) {
    const ItemDefinition* it = item(id);
    if (it && it->stackable()) {
        int& count = inventory[id];
        count = std::max(0, std::min(count + 1, kStackLimit));
        return;
    }
    // Unstackable and unknown ids are held once, with count 1; adding them again changes nothing.
    if (!inventory.contains(id)) inventory.set(id, 1);
}

void GameSession::invRemove(const std::string& id) {
    int* count = inventory.find(id);
    if (!count) return;
    if (*count <= 0) {
        inventory.erase(id);
        return;
    }
    // A stack of 3 becomes 2, but the last piece takes the entry with it, because hasItem tests
    // just for the key and would find a count of 0.
    const ItemDefinition* it = item(id);
    if (it && it->stackable() && *count > 1) {
        --*count;
        return;
    }
    inventory.erase(id);
}

int GameSession::bagCapacity() const {
    const ItemDefinition* bag = item(equippedBag);
    if (bag && bag->type == ItemType::bag && bag->capacity > 0) return bag->capacity;
    return 15;
}

int GameSession::itemEncumbrance(const ItemDefinition& it) const { return it.carriedWeight(); }

// The bag in use does not weigh on itself. The sum is kept wide and narrowed once, at the end.
int GameSession::totalWeight() const {
    long long sum = 0;
    for (const auto& [id, count] : inventory) {
        if (id == equippedBag) continue;
        if (const ItemDefinition* it = item(id)) sum += itemEncumbrance(*it);
    }
    return saturateToInt(sum);
}

// Carrying an item is enough for its bonus, as no equipped state is checked; companion ids without
// a record add nothing.
int GameSession::totalAtk() const {
    long long sum = playerAtkBonus;
    for (const auto& [id, count] : inventory) {
        if (const ItemDefinition* it = item(id)) sum += it->dmgBonus;
    }
    for (const auto& cid : companionList) {
        if (const CompanionState* c = companions.find(cid)) sum += c->getBonus().dmg;
    }
    return saturateToInt(sum);
}

int GameSession::totalDef() const {
    long long sum = playerDefBonus;
    for (const auto& [id, count] : inventory) {
        if (const ItemDefinition* it = item(id)) sum += it->defBonus;
    }
    for (const auto& cid : companionList) {
        if (const CompanionState* c = companions.find(cid)) sum += c->getBonus().def;
    }
    return saturateToInt(sum);
}

int GameSession::visitedCount() const {
    int n = 0;
    for (const auto& [id, r] : rooms) n += r.visited ? 1 : 0;
    return n;
}

std::vector<std::string> GameSession::visitedRoomIds() const {
    std::vector<std::string> out;
    for (const auto& [id, r] : rooms) {
        if (r.visited) out.push_back(id);
    }
    return out;
}

// A session made by the constructor alone has no definition yet; the static registry outlives the
// call, so the returned reference stays valid.
const StatusEffectRegistry& GameSession::statusEffects() const {
    static const StatusEffectRegistry empty;
    return definition ? definition->statusEffects : empty;
}

// ---------------------------------------------------------------------------------------
// Command road

namespace {

struct Alias {
    const char* word;
    const char* verb;
};

// Order matters: an abbreviation resolves only when exactly one word begins with it.
constexpr std::array<Alias, 44> kAliases = {{
    {"look", "look"},   {"l", "look"},        {"north", "north"},     {"n", "north"},       {"south", "south"},
    {"s", "south"},     {"east", "east"},     {"e", "east"},          {"west", "west"},     {"w", "west"},
    {"up", "up"},       {"u", "up"},          {"down", "down"},       {"d", "down"},        {"take", "take"},
    {"get", "take"},    {"drop", "drop"},     {"inventory", "inventory"}, {"i", "inventory"}, {"inv", "inventory"},
    {"use", "use"},     {"attack", "attack"}, {"fight", "attack"},    {"flee", "flee"},     {"talk", "talk"},
    {"say", "talk"},    {"trade", "trade"},   {"buy", "buy"},         {"sell", "sell"},     {"heal", "heal"},
    {"recruit", "recruit"}, {"party", "party"}, {"companions", "party"}, {"help", "help"},  {"h", "help"},
    {"score", "score"}, {"status", "score"},  {"ng+", "ng+"},         {"newgame+", "ng+"},  {"ngplus", "ng+"},
    {"map", "map"},     {"m", "map"},         {"quit", "quit"},       {"exit", "quit"},
}};

}  // namespace

// The handlers capture this, which holds because a session cannot be copied or moved. Each key
// must be a verb of kAliases, or no input would reach it.
void GameSession::buildHandlers() {
    using Words = std::vector<std::string>;
    auto text = [](std::string s) { return CommandResult::ok(std::move(s)); };
    _handlers.set("look", [this, text](const Words&) { return text(roomDescription(currentRoomId)); });
    for (Direction d : kAllDirections) {
        _handlers.set(std::string(name(d)), [this, d](const Words&) { return doGo(d); });
    }
    _handlers.set("take", [this](const Words& w) { return doTake(w); });
    _handlers.set("drop", [this](const Words& w) { return doDrop(w); });
    _handlers.set("inventory", [this, text](const Words&) { return text(doInventory()); });
    _handlers.set("use", [this](const Words& w) { return doUse(w); });
    _handlers.set("attack", [this, text](const Words&) { return text(doAttackText()); });
    _handlers.set("flee", [this](const Words& w) { return doFlee(w); });
    _handlers.set("talk", [this](const Words&) {
        auto dialogue = buildTalkDialogue();
        if (!dialogue) return CommandResult::ok(messages().talkNoNpc());
        // The log is made before the dialogue is moved from; in one call the order of the
        // arguments would not be fixed.
        std::string log = formatDialogueLog(*dialogue);
        return CommandResult::ok(std::move(log), {}, std::move(dialogue));
    });
    _handlers.set("trade", [this, text](const Words&) { return text(doTrade()); });
    _handlers.set("buy", [this](const Words& w) { return doBuy(w); });
    _handlers.set("sell", [this](const Words& w) { return doSell(w); });
    _handlers.set("heal", [this](const Words&) {
        // doHeal returns just text, so the gold is compared around it: 30 falling to 20 passes -10
        // on as the change.
        const int before = gold;
        std::string message = doHeal();
        return CommandResult::ok(std::move(message), goldEvents(gold - before));
    });
    _handlers.set("recruit", [this, text](const Words&) { return text(doRecruit()); });
    _handlers.set("party", [this, text](const Words&) { return text(doParty()); });
    _handlers.set("help", [this, text](const Words&) { return text(messages().helpText()); });
    _handlers.set("score", [this, text](const Words&) { return text(doScore()); });
    _handlers.set("ng+", [this, text](const Words&) { return text(doNewGamePlus()); });
    _handlers.set("map", [this, text](const Words&) { return text(messages().mapToggleHint()); });
    _handlers.set("quit", [](const Words&) { return CommandResult::ok("", {GameEvent::returnToTitle()}); });
}

const GameSession::Handler* GameSession::resolveHandler(const std::string& word) {
    if (_handlers.empty()) buildHandlers();
    // Exact words win first; otherwise "n" would clash among north, ng+ and newgame+ in the prefix
    // search below.
    for (const auto& a : kAliases) {
        if (word == a.word) return _handlers.find(a.verb);
    }
    const char* verb = nullptr;
    // Here "att" finds attack, "he" fails on heal and help, and "ng" fails though ng+ and ngplus
    // share a verb.
    for (const auto& a : kAliases) {
        if (std::string_view(a.word).starts_with(word)) {
            if (verb) return nullptr;  // a second hit: ambiguous, even when it leads to the same verb
            verb = a.verb;
        }
    }
    return verb ? _handlers.find(verb) : nullptr;
}

CommandResult GameSession::processCommand(const std::string& text) {
    if (gameOver) return CommandResult::ok(messages().gameOver());
    // Counted before the text is looked at, so blank and unknown input also costs a turn; after
    // the game is over none is counted.
    turns = counters::addNonNegative(turns, 1);
    const std::vector<std::string> words = unicode::splitWhitespace(text);
    if (words.empty()) return CommandResult::ok(messages().emptyInputHint());
    // Just the verb is lowered; the words after it reach the handler as typed.
    const std::string verb = unicode::toLower(words.front());
    const Handler* handler = resolveHandler(verb);
    if (!handler) return CommandResult::ok(messages().unknownCommand(verb));
    return (*handler)(std::vector<std::string>(words.begin() + 1, words.end()));
}

// This verb never strikes: it just picks one of two texts, by whether a fight is on.
std::string GameSession::doAttackText() const {
    return inCombat ? messages().combatTurnModeHint() : messages().combatNoEnemy();
}

}  // namespace vorn
