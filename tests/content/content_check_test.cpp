// The shipped world against every id, field and message key that the rules name.
// One check gathers every broken constraint into one failure message, so a content
// author sees the whole list at once instead of fixing one line per run.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "domain/models/enums.h"
#include "domain/models/map_meta.h"
#include "shipped_assets.h"
#include "support/unicode.h"

using namespace vorn;
using namespace vorn::content;

namespace {

// Collects failure texts in the order they are found. The check functions below share one instance
// by reference, and the test looks at it once, after the last check has run.
class Problems {
public:
    void add(std::string text) { _list.push_back(std::move(text)); }
    // The caller builds the text before the call even when ok is true, so the expression for the
    // message must be valid to evaluate in the passing case too.
    void require(bool ok, const std::string& text) {
        if (!ok) add(text);
    }
    bool empty() const { return _list.empty(); }
    std::size_t size() const { return _list.size(); }
    std::string report() const {
        std::string out;
        for (const auto& p : _list) out += "  - " + p + "\n";
        return out;
    }

private:
    std::vector<std::string> _list;
};

// A std::set iterates in sorted order, so the text is the same on each run: {"b", "a"} gives "a,
// b". An empty set gives "(none)", which keeps the failure message readable when a call passes no
// names.
std::string joined(const std::set<std::string>& values) {
    std::string out;
    for (const auto& v : values) out += (out.empty() ? "" : ", ") + v;
    return out.empty() ? "(none)" : out;
}

// Returns the distinct names inside braces, so "{name} hits {name} for {dmg}" gives dmg and name.
// A name must start with a letter or underscore and fill the braces entirely: "{0}" and "{ name }"
// are not counted as placeholders.
std::set<std::string> placeholdersOf(const std::string& templ) {
    static const std::regex kPlaceholder(R"re(\{([A-Za-z_][A-Za-z0-9_]*)\})re");
    std::set<std::string> out;
    for (std::sregex_iterator it(templ.begin(), templ.end(), kPlaceholder), end; it != end; ++it) {
        out.insert((*it)[1].str());
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Message keys named by the code

struct KeyUse {
    std::string key;
    std::string where;                           // "file:line"
    // An empty set and nullopt mean different things to checkMessageKeys. An empty set says the
    // use passes nothing, so any placeholder in the template is a problem; nullopt says the scan
    // could not tell, so the placeholder comparison is skipped.
    std::optional<std::set<std::string>> fills;  // the placeholder names passed; none when not visible
};

// Lines count from 1, as editors show them: with two newlines before pos the result is 3. A pos on
// the newline itself still belongs to the line it ends. pos must not exceed text.size().
int lineAt(const std::string& text, std::size_t pos) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// The text of a braced list starting at `open` (which holds '{'), strings skipped.
std::string bracedList(const std::string& text, std::size_t open) {
    // Depth rises on each '{' and falls on each '}'; the list ends where it returns to 0. For
    // {{"a", x}, {"b", y}} it runs 1, 2, 1, 2, 1, 0, so the inner pairs do not end the list early.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string
            // and expose later braces to the count.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{') ++depth;
        else if (c == '}' && --depth == 0) return text.substr(open, i - open + 1);
    }
    // With no matching close, the rest of the text is returned, so the caller still gets something
    // to search.
    return text.substr(open);
}

// What a msg("key" ...) call passes after the key: nothing, a literal list of
// {"name", value} pairs, or something the scan cannot see (a variable).
std::optional<std::set<std::string>> msgCallFills(const std::string& text, std::size_t afterKey) {
    // afterKey must point just past the key's closing quote. The next character that is not
    // whitespace decides the case: ')' means no arguments, ',' means something follows, and
    // anything else, such as a '+' that extends the key, cannot be read.
    std::size_t i = text.find_first_not_of(" \t\r\n", afterKey);
    if (i == std::string::npos) return std::nullopt;
    if (text[i] == ')') return std::set<std::string>{};
    if (text[i] != ',') return std::nullopt;
    i = text.find_first_not_of(" \t\r\n", i + 1);
    // A second argument that does not open with a brace, such as a variable holding the pairs, has
    // names that are not visible here, so the answer is nullopt and not an empty set.
    if (i == std::string::npos || text[i] != '{') return std::nullopt;
    // The outer brace of {{"name", v}} does not match, because a quote must follow the brace; the
    // inner one does and yields name. The re delimiter is needed since the pattern itself contains
    // a parenthesis followed by a quote, which would end a plain raw string.
    static const std::regex kPair(R"re(\{\s*"([A-Za-z_][A-Za-z0-9_]*)"\s*,)re");
    // The list needs a name of its own: sregex_iterator keeps iterators into the string, and a
    // temporary would be gone before the loop reads it.
    const std::string list = bracedList(text, i);
    std::set<std::string> names;
    for (std::sregex_iterator it(list.begin(), list.end(), kPair), end; it != end; ++it) names.insert((*it)[1].str());
    return names;
}

// Appends one KeyUse per match to out, leaving earlier entries in place. The patterns run one
// after another, so uses within a file are grouped by the form of access and not by line.
void scanSource(const std::string& label, const std::string& text, std::vector<KeyUse>& out) {
    // msg("key", {{"name", v}, ...}) on any catalogue.
    static const std::regex kMsgCall(R"re(\bmsg\(\s*"([^"\\]+)")re");
    // The catalogue's operator[] under the names the code gives it.
    static const std::regex kIndex(
        R"re((?:\bm|\bmsgs|\bmessages|messages\(\)|\(\*_messages\)|\(\*messages\)|\(\*this\))\s*\[\s*"([^"\\]+)"\s*\])re");
    // Helpers that take the catalogue first and a key second, like dmgText(m, "key", 5).
    static const std::regex kKeyHelper(R"re(\b[A-Za-z_]\w*\(\s*m\s*,\s*"([a-z0-9_]+)")re");
    // The named getters of the catalogue.
    static const std::regex kNamedGetter(R"re(VORN_MSG\(\s*\w+\s*,\s*"([^"\\]+)"\s*\))re");

    auto where = [&](std::size_t pos) { return label + ":" + std::to_string(lineAt(text, pos)); };
    for (std::sregex_iterator it(text.begin(), text.end(), kMsgCall), end; it != end; ++it) {
        const auto& m = *it;
        // The match ends with the key's closing quote, so its start plus its length is exactly the
        // position msgCallFills expects.
        const std::size_t afterKey = static_cast<std::size_t>(m.position(0) + m.length(0));
        out.push_back({m[1].str(), where(static_cast<std::size_t>(m.position(0))), msgCallFills(text, afterKey)});
    }
    // Neither an index nor a named getter can pass values, so both record an empty set. A template
    // with placeholders that is read this way will be reported as unfilled.
    for (const auto* pattern : {&kIndex, &kNamedGetter}) {
        for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it) {
            out.push_back({(*it)[1].str(), where(static_cast<std::size_t>(it->position(0))), std::set<std::string>{}});
        }
    }
    // What a helper fills in depends on its own body, so only the existence of the key is checked
    // for these uses.
    for (std::sregex_iterator it(text.begin(), text.end(), kKeyHelper), end; it != end; ++it) {
        out.push_back({(*it)[1].str(), where(static_cast<std::size_t>(it->position(0))), std::nullopt});
    }
}

// Reads the C++ sources from disk while the test runs, so the result follows the tree under
// sourceRoot(). The catalogue header is scanned by itself because it lies outside the two folders
// walked below.
std::vector<KeyUse> keysUsedByCode() {
    std::vector<KeyUse> uses;
    const std::filesystem::path root = sourceRoot() / "src";
    scanSource("src/l10n/game_messages.h", readFile(root / "l10n/game_messages.h"), uses);
    // The rules engine, and the controller that stands between it and the screens.
    for (const char* folder : {"domain", "state"}) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
        }
        // Directory iteration has no specified order. Sorting fixes which use of a key comes
        // first, and that is the place checkMessageKeys prints for a missing key.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            scanSource(std::filesystem::relative(f, sourceRoot()).string(), readFile(f), uses);
        }
    }
    return uses;
}

// Works in two halves. The first takes the keys written as literals in the sources; the second
// takes keys a literal scan cannot find, because they are joined from a prefix and an enum name or
// stored in the monster data.
void checkMessageKeys(const WorldDefinition& world, const GameMessages& en, Problems& problems) {
    const std::vector<KeyUse> uses = keysUsedByCode();
    // A scan that finds next to nothing means the source tree moved, not that all is well.
    problems.require(uses.size() >= 150, "the source scan found only " + std::to_string(uses.size()) +
                                             " message key uses under src/ (is VORN_SOURCE_ROOT right?)");
    // A missing key is listed once, at its first use, however many places name it. Unfilled
    // placeholders are reported for each use, since one call may pass a name that another leaves
    // out.
    std::set<std::string> reported;
    for (const auto& use : uses) {
        if (!en.has(use.key)) {
            if (reported.insert(use.key).second) {
                problems.add("message key \"" + use.key + "\" (" + use.where + ") is missing from en_US");
            }
            continue;
        }
        if (!use.fills) continue;
        std::set<std::string> unfilled;
        for (const auto& p : placeholdersOf(en[use.key])) {
            // The comparison runs one way. With the template "{name} takes {dmg}", a call passing
            // only name leaves dmg unfilled and is reported; a call that passes an extra name the
            // template does not use is accepted.
            if (!use.fills->count(p)) unfilled.insert(p);
        }
        if (!unfilled.empty()) {
            problems.add("en_US \"" + use.key + "\" has {" + joined(unfilled) + "} that " + use.where +
                         " never fills (it passes: " + joined(*use.fills) + ")");
        }
    }

    std::vector<std::pair<std::string, std::string>> named;  // key, who names it
    for (Direction d : kAllDirections) named.emplace_back("map_dir_" + std::string(name(d)), "direction names");
    for (MapLayer l : kAllMapLayers) named.emplace_back("map_layer_" + std::string(name(l)), "map layer names");
    // The ranks are listed by hand here and again in checkCoverage, so a new rank has to be added
    // in both places to be checked.
    for (MonsterRank r : {MonsterRank::normal, MonsterRank::elite, MonsterRank::boss}) {
        named.emplace_back("monster_rank_" + std::string(name(r)), "monster rank names");
    }
    for (CompanionRole r : kAllCompanionRoles) {
        named.emplace_back("companion_banter_" + std::string(name(r)), "companion banter");
    }
    for (const auto& [id, m] : world.monsters) {
        if (!m.combatRules) continue;
        // Both hint keys are optional, and so are the combat rules that hold them. A monster that
        // sets neither adds nothing to the list.
        if (m.combatRules->openHintKey) named.emplace_back(*m.combatRules->openHintKey, "monster " + id);
        if (m.combatRules->missingHintKey) named.emplace_back(*m.combatRules->missingHintKey, "monster " + id);
    }
    for (const auto& [key, who] : named) {
        problems.require(en.has(key), "message key \"" + key + "\" (" + who + ") is missing from en_US");
    }
}

// ---------------------------------------------------------------------------------------
// The world

// The layer the save-slot summary guesses from a room id alone.
MapLayer layerFromIdPrefix(const std::string& id) {
    // The first matching test wins. "scp_012_cell" gives site by its prefix, and "vezaz_base"
    // gives tower although its home is the surface, which is why checkRoomsAndMap leaves that one
    // room out of the comparison.
    if (id.starts_with("scp_") || id.starts_with("site_")) return MapLayer::site;
    if (id.starts_with("vezaz_")) return MapLayer::tower;
    // The two find calls accept the word anywhere in the id, so "goblin_throne" is a cave room
    // without the cave_ prefix. A cave room whose id passes none of these tests falls through to
    // surface and is reported.
    if (id.starts_with("cave_") || id.find("goblin") != std::string::npos ||
        id.find("alchemist") != std::string::npos || id == "underground_river") {
        return MapLayer::cave;
    }
    return MapLayer::surface;
}

// One directed passage. The way back, if there is one, is a separate Exit.
struct Exit {
    std::string from;
    Direction dir;
    std::string to;
};

// Passages that scripted behaviours open during play; the world files never hold them.
const std::vector<Exit>& hookExits() {
    // Three checks rely on this list: the map drawing, the words of the descriptions and the
    // reachability test. A scripted passage left out of it would make a description that names its
    // direction count as wrong.
    static const std::vector<Exit> exits = {{"ancient_ruins", Direction::north, "hidden_passage"},
                                            {"vezaz_base", Direction::up, "vezaz_foyer"},
                                            {"vezaz_ritual", Direction::up, "vezaz_top"},
                                            {"haunted_graveyard", Direction::east, "scp_site_gate"},
                                            {"scp_682_pit", Direction::east, "scp_001_vault"}};
    return exits;
}

// The map's y grows towards the south, so north is -1. Directions without a place on the flat
// grid, such as up, return nullopt and are not held to any offset.
std::optional<std::pair<int, int>> gridStep(Direction d) {
    switch (d) {
        case Direction::north: return std::pair{0, -1};
        case Direction::south: return std::pair{0, 1};
        case Direction::east: return std::pair{1, 0};
        case Direction::west: return std::pair{-1, 0};
        default: return std::nullopt;
    }
}

// Breadth-first walk from the starting room over the world's exits plus the passages in extra. The
// result may contain ids that have no room record, because an exit's target is added before
// anything looks it up.
std::set<std::string> reachableFromStart(const WorldDefinition& world, const std::vector<Exit>& extra) {
    std::set<std::string> seen;
    std::deque<std::string> queue{"forest_entrance"};
    while (!queue.empty()) {
        // Must be a copy: pop_front destroys the element, and a reference to it would dangle for
        // the rest of the loop.
        const std::string id = queue.front();
        queue.pop_front();
        // Rooms are marked when taken from the queue, so an id can be queued several times but is
        // expanded once. This is what ends the walk when exits lead in circles.
        if (!seen.insert(id).second) continue;
        if (const RoomState* r = world.rooms.find(id)) {
            for (const auto& [dir, target] : r->exits) queue.push_back(target);
        }
        for (const auto& e : extra) {
            if (e.from == id) queue.push_back(e.to);
        }
    }
    return seen;
}

// Places the rooms first, then compares the exits with those places, and last tests the required
// rooms and scripted passages. Broken data does not stop it; each problem is added and the walk
// goes on.
void checkRoomsAndMap(const WorldDefinition& world, Problems& problems) {
    problems.require(world.rooms.size() >= 48,
                     "the world has " + std::to_string(world.rooms.size()) + " rooms; it needs at least 48");
    auto home = [&](const std::string& id) { return mapLayerOfRoom(id, world.mapMeta); };

    // For each layer, maps an (x, y) cell to the first room found there. The same coordinates on
    // two different layers do not clash.
    std::map<MapLayer, std::map<std::pair<int, int>, std::string>> cells;
    std::set<MapLayer> homeLayers;
    bool twoLayerRoom = false;
    for (const auto& [id, room] : world.rooms) {
        const RoomMapMeta* meta = world.mapMeta.find(id);
        // A layers table takes precedence over the single layer, x and y fields. The single form
        // counts only when all three are present; a room with just a layer and x ends up with no
        // placement.
        std::vector<std::pair<MapLayer, MapPosition>> placed;
        if (meta && meta->layers) {
            for (const auto& [layer, pos] : *meta->layers) placed.emplace_back(layer, pos);
            twoLayerRoom = twoLayerRoom || meta->layers->size() >= 2;
        } else if (meta && meta->layer && meta->x && meta->y) {
            placed.emplace_back(*meta->layer, MapPosition{*meta->x, *meta->y, meta->emoji});
        }
        if (placed.empty()) problems.add("room " + id + " has no map placement");
        for (const auto& [layer, pos] : placed) {
            // emplace leaves an existing entry alone, so it->second is the room that took the cell
            // first. A third room in the same cell is reported against that first one too.
            auto [it, fresh] = cells[layer].emplace(std::pair{pos.x, pos.y}, id);
            if (!fresh) {
                problems.add("rooms " + it->second + " and " + id + " share cell (" + std::to_string(pos.x) + "," +
                             std::to_string(pos.y) + ") of the " + std::string(name(layer)) + " map");
            }
        }
        homeLayers.insert(home(id));
        if (id != "vezaz_base" && layerFromIdPrefix(id) != home(id)) {
            problems.add("room " + id + " sits on the " + std::string(name(home(id))) +
                         " map, but save summaries read its id as " + std::string(name(layerFromIdPrefix(id))));
        }
    }
    if (world.rooms.contains("vezaz_base")) {
        problems.require(home("vezaz_base") == MapLayer::surface, "vezaz_base must have the surface as its home layer");
    }
    problems.require(twoLayerRoom, "no room is placed on two map layers");
    for (MapLayer l : kAllMapLayers) {
        problems.require(homeLayers.count(l) != 0, "no room has the " + std::string(name(l)) + " layer as its home");
    }

    std::vector<Exit> exits;
    for (const auto& [id, room] : world.rooms) {
        for (const auto& [dir, target] : room.exits) exits.push_back({id, dir, target});
    }
    for (const auto& e : hookExits()) {
        // A passage with a missing end has no position to compare, so it stays out here; the loop
        // over hookExits() below reports a missing destination.
        if (world.rooms.contains(e.from) && world.rooms.contains(e.to)) exits.push_back(e);
    }
    std::set<MapLayer> enteredByPortal;
    for (const auto& e : exits) {
        if (!world.rooms.contains(e.to)) continue;
        // A portal is an exit whose two rooms have different home layers. This must come before
        // the grid step test, because a stair going up has no step on the grid yet may well lead
        // into another layer.
        if (home(e.from) != home(e.to)) enteredByPortal.insert(home(e.to));
        const auto step = gridStep(e.dir);
        if (!step) continue;
        for (MapLayer l : kAllMapLayers) {
            // The exit is compared on each layer that holds both rooms, so a room with two
            // placements can be checked twice. Where either room is not drawn on the layer, there
            // is nothing to compare.
            const auto a = mapPos(e.from, l, world.mapMeta);
            const auto b = mapPos(e.to, l, world.mapMeta);
            if (!a || !b) continue;
            // Neighbours must be exactly one cell apart in the exit's direction. Going north from
            // (3,4) must arrive at (3,3), a difference of (0,-1); (3,2) or (4,3) is reported.
            if (b->x - a->x != step->first || b->y - a->y != step->second) {
                problems.add("exit " + e.from + " " + std::string(name(e.dir)) + " -> " + e.to + " is drawn from (" +
                             std::to_string(a->x) + "," + std::to_string(a->y) + ") to (" + std::to_string(b->x) +
                             "," + std::to_string(b->y) + ") on the " + std::string(name(l)) + " map");
            }
        }
    }
    problems.require(!enteredByPortal.empty(), "no exit leads from one map layer to another");
    for (MapLayer l : {MapLayer::cave, MapLayer::tower, MapLayer::site}) {
        problems.require(enteredByPortal.count(l) != 0,
                         "no portal leads into the " + std::string(name(l)) + " layer from another layer");
    }

    for (const char* id : {"forest_entrance", "ancient_ruins", "vezaz_base", "vezaz_top", "goblin_throne",
                           "haunted_graveyard", "scp_breach_chamber", "vezaz_ritual", "scp_012_cell",
                           "scp_096_cell", "scp_173_cell", "scp_002_room", "scp_087_depth", "scp_895_cctv",
                           "scp_682_pit", "bandit_hideout", "scp_001_vault", "scp_cell_block", "scp_914_chamber",
                           "scp_294_lounge", "scp_261_canteen", "lake_shore", "lake_island", "underground_river"}) {
        problems.require(world.rooms.contains(id), std::string("the rules need a room \"") + id + "\"");
    }
    for (const auto& hook : hookExits()) {
        if (!world.rooms.contains(hook.to)) {
            problems.add("the passage " + hook.from + " " + std::string(name(hook.dir)) + " opens into a room \"" +
                         hook.to + "\" that the world lacks");
            continue;
        }
        // The world's own exit in that direction has to be absent. The message for a clash names
        // the direction, so the author can move the ordinary exit.
        if (const RoomState* from = world.rooms.find(hook.from); from && from->exits.contains(hook.dir)) {
            problems.add("room " + hook.from + " already has an exit " + std::string(name(hook.dir)) +
                         ", which its scripted passage to " + hook.to + " would replace");
        }
        std::vector<Exit> others;
        // Leaves out the passages that start in the tested room and keeps the other scripted ones
        // open. If the walk still arrives at the destination, the script is not what guards it.
        for (const auto& e : hookExits()) {
            if (e.from != hook.from) others.push_back(e);
        }
        if (reachableFromStart(world, others).count(hook.to)) {
            problems.add("room " + hook.to + " can be reached without the scripted passage from " + hook.from);
        }
    }
}

// A description that points a way out must point where the room has one: "to the
// north", "a north door", "the stair leads up", "climbs back down". Passages a script
// opens count, so a sealed door may be named before it opens. Sights and sounds are
// let alone unless they name a way ("a bell tolls" is not one, "from the east" is).
// English only: the other languages translate the same rooms.
void checkDirectionWords(const WorldDefinition& world, Problems& problems) {
    // Each pattern below must keep the direction as its first capture group, since the loop reads
    // group 1. Other groups are written as non-capturing for that reason.
    static const std::string kDir = "(north|south|east|west|up|down)";
    static const std::string kFlatDir = "(north|south|east|west)";
    static const std::vector<std::regex> kPatterns = {
        std::regex("\\b(?:to|from) the " + kFlatDir + "\\b"),
        std::regex("\\b" + kFlatDir +
                   " (?:door|doors|wall|gate|passage|stair|stairs|trail|path|road|track|lane|exit|arch|tunnel|corridor)\\b"),
        std::regex("\\b(?:lead|leads|climb|climbs|run|runs|drop|drops|wind|winds|spiral|spirals|descend|descends|back) " +
                   kDir + "\\b"),
        std::regex("\\b(?:point|points) " + kFlatDir + "\\b"),
    };
    for (const auto& [id, room] : world.rooms) {
        std::set<Direction> ways;
        for (const auto& [dir, target] : room.exits) ways.insert(dir);
        for (const auto& e : hookExits()) {
            if (e.from == id) ways.insert(e.dir);
        }
        // The base text and each part are searched separately, so a phrase split between two of
        // them is not seen.
        std::vector<std::string> texts{room.desc};
        if (room.descParts) {
            for (const auto& part : *room.descParts) texts.push_back(part.text);
        }
        for (const auto& text : texts) {
            // The patterns are lower case, so the text is lowered first and the message quotes it
            // that way. The copy must outlive the iterators that run over it.
            const std::string lower = unicode::toLower(text);
            for (const auto& pattern : kPatterns) {
                for (std::sregex_iterator it(lower.begin(), lower.end(), pattern), end; it != end; ++it) {
                    const auto dir = directionFromString((*it)[1].str());
                    // In a room whose only exit is north, "the stair leads down" matches as "leads
                    // down" and is reported. A phrase like "to the north door" fits two patterns,
                    // so one mistake can produce two lines.
                    if (dir && !ways.count(*dir)) {
                        problems.add("room " + id + " says \"" + (*it)[0].str() + "\" but has no exit " +
                                     (*it)[1].str());
                    }
                }
            }
        }
    }
}

template <class Table>
bool has(const Table& table, const std::string& id) {
    return table.contains(id);
}

void checkNamedRecords(const WorldDefinition& world, Problems& problems) {
    // Reports a missing item and returns null, so a caller that goes on to read the item's fields
    // has to test the pointer first.
    auto needItem = [&](const std::string& id, const std::string& why) -> const ItemDefinition* {
        const ItemDefinition* it = world.items.find(id);
        if (!it) problems.add("item \"" + id + "\" (" + why + ") is missing");
        return it;
    };
    for (const char* id : {"traveler_knife", "patched_cloak", "lesser_potion", "bread", "focus_draught"}) {
        needItem(id, "starter item");
    }
    if (const ItemDefinition* bag = needItem("bag_starter", "the bag every game starts with")) {
        problems.require(bag->type == ItemType::bag && bag->capacity > 0, "bag_starter must be a bag with a capacity");
    }
    for (const char* id : {"keycard_lvl2", "keycard_lvl3"}) needItem(id, "Site gate");
    needItem("diamond", "the refinery machine's last output");
    needItem("containment_box", "the breach core bonus");
    needItem("scp_goggles", "the Site's cognitive hazards");
    needItem("fish", "the fishing rod's catch");
    needItem("magic_scroll", "the teleport scroll");
    needItem("site_ration", "dr_ellis's keycard trade");
    for (const char* id : {"magic_gem", "rusty_key", "silver_key", "crystal_key", "health_ring", "scp_012_score",
                           "scp_035_mask", "scp_113_rock", "scp_513_bell", "scp_701_script", "scp_1981_tape",
                           "amnesia_pill", "fishing_rod"}) {
        const ItemDefinition* it = needItem(id, "scripted item");
        if (!it) continue;
        // A potion or food would be eaten by its own use; a skill field would block it outside fights.
        problems.require(it->type != ItemType::potion && it->type != ItemType::food,
                         std::string("scripted item ") + id + " must be neither potion nor food");
        problems.require(!it->combatOnly && it->skillCharges == 0 && it->skillMaxBonus == 0,
                         std::string("scripted item ") + id + " must not be combat-only or carry skill fields");
    }
    // Looked up directly and not through needItem, because a missing gem was already reported by
    // the loop above.
    if (const ItemDefinition* gem = world.items.find("magic_gem")) {
        problems.require(gem->usable, "magic_gem must be usable (\"usable\": true)");
    }

    // Returns every room that holds the monster: an empty list means it is placed nowhere, and
    // more than one entry breaks the one-record rule tested further down.
    auto roomOf = [&](const std::string& monsterId) {
        std::vector<std::string> out;
        for (const auto& [rid, room] : world.rooms) {
            const auto ids = room.resolveMonsterIds();
            if (std::find(ids.begin(), ids.end(), monsterId) != ids.end()) out.push_back(rid);
        }
        return out;
    };
    const std::vector<std::pair<const char*, const char*>> placedMonsters = {
        {"dragon_whelp", "vezaz_top"},  {"scp_breach_core", "scp_breach_chamber"}, {"scp_096", "scp_096_cell"},
        {"scp_173", "scp_173_cell"},    {"scp_682", "scp_682_pit"},                {"scp_001", "scp_001_vault"}};
    for (const auto& [mid, rid] : placedMonsters) {
        if (!has(world.monsters, mid)) {
            problems.add(std::string("monster \"") + mid + "\" is missing");
            continue;
        }
        const auto rooms = roomOf(mid);
        // The required room has to be among those found. A monster that also stands elsewhere
        // passes this test and is caught by the shared-life check.
        problems.require(std::find(rooms.begin(), rooms.end(), rid) != rooms.end(),
                         std::string("monster ") + mid + " must be placed in " + rid + ", whose behaviour depends on it");
    }
    if (const MonsterState* core = world.monsters.find("scp_001")) {
        problems.require(core->rank == MonsterRank::boss, "scp_001 must have rank boss");
    }
    if (const MonsterState* mimic = world.monsters.find("mimic")) {
        problems.require(!roomOf("mimic").empty(), "the mimic must be placed in a room");
        problems.require(mimic->hostile, "the mimic must be hostile, or it can never be beaten");
    } else {
        problems.add("monster \"mimic\" is missing");
    }
    // One record per id: the same id in two rooms would share one alive flag.
    for (const auto& [mid, m] : world.monsters) {
        const auto rooms = roomOf(mid);
        if (rooms.size() > 1) {
            problems.add("monster " + mid + " is placed in " + std::to_string(rooms.size()) + " rooms (" + rooms[0] +
                         ", " + rooms[1] + "...): they would share one life");
        }
    }

    auto npcRoom = [&](const std::string& npcId) {
        for (const auto& [rid, room] : world.rooms) {
            if (room.npcId == npcId) return true;
        }
        return false;
    };
    for (const char* id : {"scp_079", "dr_ellis", "wandering_merchant", "village_elder", "hunter"}) {
        const NpcState* npc = world.npcs.find(id);
        if (!npc) {
            problems.add(std::string("character \"") + id + "\" is missing");
            continue;
        }
        problems.require(npcRoom(id), std::string("character ") + id + " stands in no room");
    }
    for (const char* id : {"scp_079", "dr_ellis"}) {
        const NpcState* npc = world.npcs.find(id);
        if (!npc) continue;
        problems.require(npc->questItem && has(world.items, *npc->questItem),
                         std::string("character ") + id + " needs a quest item that exists");
    }
    for (const auto& [nid, npc] : world.npcs) {
        // Pointers to the three optional fields let one loop apply the same rule: an unset field
        // is fine, a set one must name an existing item.
        for (const auto* ref : {&npc.questItem, &npc.questReward, &npc.giveItem}) {
            if (*ref && !has(world.items, **ref)) problems.add("character " + nid + " names an unknown item " + **ref);
        }
        for (const auto& [itemId, price] : npc.tradeItems) {
            if (!has(world.items, itemId)) problems.add("character " + nid + " sells an unknown item " + itemId);
        }
    }
    for (const char* id : {"regen", "attackUp", "poison"}) {
        problems.require(world.statusEffects.spec(id) != nullptr,
                         std::string("status effect \"") + id + "\" (given by companion skills) is missing");
    }
}

// Gathers the kinds that occur in the world's records into sets, then demands each kind the rules
// know. Items, characters and companions are held against the full enum lists, monster ranks and
// AI types against lists written out here.
void checkCoverage(const WorldDefinition& world, Problems& problems) {
    std::set<ItemType> itemTypes;
    for (const auto& [id, it] : world.items) itemTypes.insert(it.type);
    for (ItemType t : kAllItemTypes) {
        problems.require(itemTypes.count(t) != 0, "no item of type " + std::string(name(t)));
    }
    std::set<NpcType> npcTypes;
    for (const auto& [id, npc] : world.npcs) npcTypes.insert(npc.type);
    for (NpcType t : kAllNpcTypes) {
        problems.require(npcTypes.count(t) != 0, "no character of type " + std::string(name(t)));
    }
    std::set<CompanionRole> roles;
    for (const auto& [id, c] : world.companions) roles.insert(c.role);
    for (CompanionRole r : kAllCompanionRoles) {
        problems.require(roles.count(r) != 0, "no companion with the role " + std::string(name(r)));
    }

    int recruitable = 0;
    for (const auto& [id, c] : world.companions) {
        if (!c.npcId) continue;
        // A named copy: clang 14 cannot capture a structured binding in a lambda.
        const std::optional<std::string> npcId = c.npcId;
        const bool standing = std::any_of(world.rooms.begin(), world.rooms.end(),
                                          [&](const auto& entry) { return entry.second.npcId == npcId; });
        // A companion counts when its character stands in some room and its recruit item, if it
        // names one, exists. One asking for an unknown item is simply not counted, and shows up
        // only through a total below 7.
        if (standing && (!c.recruitItem || has(world.items, *c.recruitItem))) ++recruitable;
    }
    problems.require(recruitable >= 7, "only " + std::to_string(recruitable) +
                                           " companions can be recruited from a character in a room; a full party needs 7");

    std::set<MonsterRank> ranks;
    std::set<EnemyAiType> ais;
    for (const auto& [id, m] : world.monsters) {
        ranks.insert(m.rank);
        ais.insert(m.aiType);
    }
    for (MonsterRank r : {MonsterRank::normal, MonsterRank::elite, MonsterRank::boss}) {
        problems.require(ranks.count(r) != 0, "no monster of rank " + std::string(name(r)));
    }
    for (EnemyAiType a : {EnemyAiType::normal, EnemyAiType::lowHpTarget, EnemyAiType::boss}) {
        problems.require(ais.count(a) != 0, "no monster with the AI " + std::string(name(a)));
    }
}

}  // namespace

// Loads the world and the English catalogue, then lets five checks add to one Problems. They read
// the same constant world and do not depend on each other, so their order affects only the order
// of the report.
TEST(ShippedContent, HoldsEveryRuleTheGameNames) {
    std::shared_ptr<const WorldDefinition> world;
    try {
        world = loadWorld("en_US");
    } catch (const std::exception& e) {
        // FAIL leaves the test at once, so the null world pointer is not dereferenced by the
        // checks below.
        FAIL() << "the shipped world does not load: " << e.what();
    }
    const MessagesPtr en = loadMessages("en_US");
    // An ASSERT, so without the catalogue file the test stops here with one clear message and the
    // key check does not run.
    ASSERT_TRUE(std::filesystem::exists(catalogueFile("en_US"))) << "no English catalogue";

    Problems problems;
    checkRoomsAndMap(*world, problems);
    checkDirectionWords(*world, problems);
    checkNamedRecords(*world, problems);
    checkCoverage(*world, problems);
    checkMessageKeys(*world, *en, problems);
    EXPECT_TRUE(problems.empty()) << problems.size() << " broken content constraint(s):\n" << problems.report();
}
