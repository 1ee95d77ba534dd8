// Every translated language against the English base: the world loads, the catalogue
// has exactly the English keys with no placeholder the code would not fill, and the
// overlays translate texts without changing which records exist, their order or
// any rule the game plays by.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "domain/game_session.h"
#include "l10n/app_localizations.h"
#include "shipped_assets.h"
#include "support/unicode.h"

using namespace vorn;
using namespace vorn::content;

namespace {

// The capture group leaves the braces out and the set folds repeats, so "{name} hits {name} for
// {dmg2}" gives {"dmg2", "name"}. A brace pair whose content is empty or starts with a digit, like
// "{2x}", is not a placeholder here.
std::set<std::string> placeholdersOf(const std::string& templ) {
    static const std::regex kPlaceholder(R"re(\{([A-Za-z_][A-Za-z0-9_]*)\})re");
    std::set<std::string> out;
    for (std::sregex_iterator it(templ.begin(), templ.end(), kPlaceholder), end; it != end; ++it) {
        out.insert((*it)[1].str());
    }
    return out;
}

// Placeholders the engine fills beyond those English uses: a new cycle is also
// given as the playthrough it makes (cycle 1 is the second playthrough), for the
// languages that count those (周目, 회차).
const std::map<std::string, std::set<std::string>> kEngineFillsToo = {
    {"score_ng_cycle", {"playthrough"}},
    {"ng_plus_started", {"playthrough"}},
};

// Keeps one entry per record, with "?" for a record without an id, so positions still line up when
// two lists are compared. Anything but an array gives an empty list, which then differs from a
// base that has records.
std::vector<std::string> idsOf(const Json& records) {
    std::vector<std::string> out;
    if (!records.is_array()) return out;
    for (const auto& r : records) out.push_back(r.is_object() && r.contains("id") ? jsonTextForm(r["id"]) : "?");
    return out;
}

// The pointer leads into the caller's records, so those must outlive it. The first record with the
// id wins, and null means that none has it.
const Json* recordById(const Json& records, const std::string& id) {
    for (const auto& r : records) {
        if (r.is_object() && r.contains("id") && r["id"] == id) return &r;
    }
    return nullptr;
}

// Keys whose values are the translator's; any other key must repeat the base value.
const std::set<std::string> kTextKeys = {"name", "desc", "use_msg", "dialog", "title", "dialogs",
                                         "ability_desc", "recruit_msg", "desc_parts", "role_name"};

// Only the keys count, sorted and without their values. A value that is not an object gives the
// empty set instead of an error, so a malformed "dialogs" shows up as a difference in keys.
std::set<std::string> keysOf(const Json& object) {
    std::set<std::string> out;
    if (object.is_object()) {
        for (const auto& [k, v] : object.items()) out.insert(k);
    }
    return out;
}

// Differences that would make this language play differently from English.
void compareRecord(const std::string& file, const Json& base, const Json& over, std::vector<std::string>& problems) {
    // The overlay record must have an id: callers check that before they come here.
    const std::string what = file + " " + jsonTextForm(over["id"]);
    for (const auto& [key, value] : over.items()) {
        if (kTextKeys.count(key)) continue;
        // A rule field may be left out of the overlay or repeated exactly. One that the base lacks
        // counts as a change too, and testing for the key first keeps the lookup on the const base
        // from touching an absent key.
        if (!base.contains(key) || base[key] != value) problems.push_back(what + " changes the rule field \"" + key + "\"");
    }
    if (over.contains("dialogs") && base.contains("dialogs") && keysOf(over["dialogs"]) != keysOf(base["dialogs"])) {
        problems.push_back(what + " has other dialog lines than English (talks pick lines by key)");
    }
    // Only the JSON type is compared, since the wording is the translator's: a text must stay a
    // text and a list a list.
    if (over.contains("dialog") && base.contains("dialog") && over["dialog"].type() != base["dialog"].type()) {
        problems.push_back(what + " changes the shape of \"dialog\"");
    }
    if (over.contains("desc_parts")) {
        const Json& parts = over["desc_parts"];
        const Json empty = Json::array();
        // Both arms are const Json lvalues, so the reference binds to one of them without a copy.
        // That is why the empty array is a named local and not a temporary. A base without parts
        // then counts as having none.
        const Json& baseParts = base.contains("desc_parts") ? base["desc_parts"] : empty;
        bool same = parts.is_array() && parts.size() == baseParts.size();
        // Equal sizes are a precondition of the loop, which indexes both lists with the same i,
        // and the first mismatch ends it.
        for (std::size_t i = 0; same && i < parts.size(); ++i) {
            const Json none;
            // A part without "when" is compared as null. A translated part that drops the English
            // condition therefore differs from it, while two unconditional parts agree whatever
            // their texts say.
            const Json& a = parts[i].is_object() && parts[i].contains("when") ? parts[i]["when"] : none;
            const Json& b = baseParts[i].is_object() && baseParts[i].contains("when") ? baseParts[i]["when"] : none;
            same = a == b;
        }
        if (!same) problems.push_back(what + " has description parts whose conditions differ from English");
    }
}

std::string listed(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& p : problems) out += "  - " + p + "\n";
    return out;
}

// Runs once for each language other than English. The two flags let a half-finished translation be
// tested for the half it has: with an overlay but no catalogue, the overlay tests run and the
// catalogue test skips itself.
class Translation : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        tag = GetParam();
        hasCatalogue = std::filesystem::exists(catalogueFile(tag));
        hasOverlay = std::filesystem::is_directory(overlayFolder(tag));
        // A skip raised in SetUp keeps the test body from running, so the bodies can rely on at
        // least one of the two being present.
        if (!hasCatalogue && !hasOverlay) GTEST_SKIP() << "no translation for " << tag << " yet (no catalogue, no overlay)";
    }
    std::string tag;
    bool hasCatalogue = false;
    bool hasOverlay = false;
};

}  // namespace

TEST_P(Translation, WorldLoads) {
    if (!hasOverlay) GTEST_SKIP() << "no world overlay assets/data/l10n/" << tag << "/ yet";
    // Declared outside the try block because the name checks below need it. FAIL leaves the test
    // at once, so they run only on a world that did load.
    std::shared_ptr<const WorldDefinition> world;
    try {
        world = loadWorld(tag);
    } catch (const std::exception& e) {
        FAIL() << "the " << tag << " world does not load: " << e.what();
    }
    // Names are gathered before anything is reported, so one run lists every empty item and room
    // name of the language.
    std::vector<std::string> unnamed;
    for (const auto& [id, it] : world->items) {
        if (it.name.empty()) unnamed.push_back("item " + id);
    }
    for (const auto& [id, r] : world->rooms) {
        if (r.name.empty()) unnamed.push_back("room " + id);
    }
    EXPECT_TRUE(unnamed.empty()) << tag << " leaves names empty:\n" << listed(unnamed);
}

TEST_P(Translation, CatalogueHasTheEnglishKeysAndPlaceholders) {
    if (!hasCatalogue) GTEST_SKIP() << "no catalogue " << GameMessages::assetPath(tag) << " yet";
    // Read outside the try block, so a broken English file is not reported as a fault of the
    // language under test.
    const Json en = readJsonFile(catalogueFile("en_US"));
    Json doc;
    try {
        doc = readJsonFile(catalogueFile(tag));
    } catch (const std::exception& e) {
        FAIL() << GameMessages::assetPath(tag) << " is not valid JSON: " << e.what();
    }
    ASSERT_TRUE(doc.is_object()) << GameMessages::assetPath(tag) << " must be an object of texts";
    std::vector<std::string> problems;
    // Two passes make the key sets equal: this one finds values that are not texts and keys
    // English does not have, the next one walks the English keys to find those that are missing.
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string()) problems.push_back("\"" + key + "\" is not a text (the game would ignore the whole file)");
        else if (!en.contains(key)) problems.push_back("\"" + key + "\" is not an English key");
    }
    for (const auto& [key, value] : en.items()) {
        if (!doc.contains(key)) {
            problems.push_back("\"" + key + "\" is missing");
            continue;
        }
        // The first pass has already reported a value that is not a text, and asking for it as a
        // string below would throw and hide the remaining problems.
        if (!doc[key].is_string()) continue;
        // A fresh set for each key, so the extras added for one key never widen another. The check
        // runs one way: if English uses {name}, a translation with {name} and {count} is reported
        // for {count}, while one that leaves {name} out is not.
        auto allowed = placeholdersOf(value.get<std::string>());
        if (const auto more = kEngineFillsToo.find(key); more != kEngineFillsToo.end())
            allowed.insert(more->second.begin(), more->second.end());
        for (const auto& p : placeholdersOf(doc[key].get<std::string>())) {
            if (!allowed.count(p)) problems.push_back("\"" + key + "\" uses {" + p + "}, which English does not");
        }
    }
    EXPECT_TRUE(problems.empty()) << tag << " catalogue:\n" << listed(problems);
}

TEST_P(Translation, OverlaysMirrorTheBaseRecords) {
    if (!hasOverlay) GTEST_SKIP() << "no world overlay assets/data/l10n/" << tag << "/ yet";
    std::vector<std::string> problems;
    for (std::string_view file : kRecordFiles) {
        const auto path = overlayFolder(tag) / std::string(file);
        // A missing or unparsable file is recorded and the loop moves on, so one run covers the
        // remaining record files as well.
        if (!std::filesystem::exists(path)) {
            problems.push_back(std::string(file) + " is missing (the game would show English)");
            continue;
        }
        const Json base = readJsonFile(sourceRoot() / "assets/data" / std::string(file));
        Json over;
        try {
            over = readJsonFile(path);
        } catch (const std::exception& e) {
            problems.push_back(std::string(file) + " is not valid JSON: " + e.what());
            continue;
        }
        // The vectors are compared whole, so order and duplicates count: [b, a] against [a, b] is
        // reported even though both hold the same ids.
        if (idsOf(over) != idsOf(base)) {
            problems.push_back(std::string(file) + " does not list the base's record ids in the base's order");
        }
        for (const auto& record : over) {
            if (!record.is_object() || !record.contains("id")) continue;
            // Records are paired by id and not by position, so a file in the wrong order is
            // reported once for its order and not again as a rule change in each shifted record.
            // An id unknown to the base gives null and has already shown up in the list
            // comparison.
            if (const Json* b = recordById(base, jsonTextForm(record["id"]))) {
                compareRecord(std::string(file), *b, record, problems);
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << tag << " overlays:\n" << listed(problems);
}

TEST_P(Translation, StatusEffectsKeepTheBaseNumbers) {
    if (!hasOverlay) GTEST_SKIP() << "no world overlay assets/data/l10n/" << tag << "/ yet";
    const auto path = overlayFolder(tag) / "status_effects.json";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << tag << " has no status_effects.json; the base file serves";
    const Json base = readJsonFile(sourceRoot() / "assets/data/status_effects.json");
    const Json over = readJsonFile(path);
    // This has to be an ASSERT: the loop below pairs the two files by index, which holds only when
    // both list the same ids in the same order.
    ASSERT_EQ(idsOf(over), idsOf(base)) << tag << " status effects must list the base ids in the base order";
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < base.size(); ++i) {
        // The whole file replaces the base, so every value but the name and emoji must repeat it.
        Json a = base[i], b = over[i];
        // The translatable fields are erased from the copies a and b, so the id can still be read
        // from base for the message. Erasing a key that a record does not have does nothing.
        for (const char* text : {"name", "emoji"}) {
            a.erase(text);
            b.erase(text);
        }
        if (a != b) problems.push_back(jsonTextForm(base[i]["id"]) + ": " + b.dump() + " instead of " + a.dump());
    }
    EXPECT_TRUE(problems.empty()) << tag << " status_effects.json:\n" << listed(problems);
}

// English is left out because it is the base the others are measured against. The lambda uses the
// tag itself as the test name, which works while tags consist of letters, digits and underscores,
// as in zh_Hans.
INSTANTIATE_TEST_SUITE_P(Languages, Translation, ::testing::ValuesIn(otherLanguageTags()),
                         [](const auto& info) { return info.param; });

// Issue 12: the engine joined enemy names and item lists with "、" and wrote dialogue
// lines as "Name：「text」" in every language ("Grey Wolf、Grey Wolf" in English), while
// the Chinese and Japanese exit lists used an ASCII comma. The list separator and the
// dialogue line now come from each language's catalogue.
namespace {

// Korean is not among these, so it is held to the comma and space like the remaining languages.
bool usesCjkPunctuation(const std::string& tag) { return tag == "ja" || tag == "zh_Hans" || tag == "zh_Hant"; }
// Mainland Chinese quotes speech in “”; Japanese and Traditional Chinese in 「」.
std::string cjkSpeech(const std::string& tag) { return tag == "zh_Hans" ? "：“" : "：「"; }

class EnginePunctuation : public ::testing::TestWithParam<std::string> {};

}  // namespace

// Checks the two catalogue texts first, then plays one session through the places where the engine
// uses them: exits, enemies, items picked up and talk. The steps share that session and change its
// current room, so their order matters.
TEST_P(EnginePunctuation, ListsAndDialogueLinesFollowTheLanguage) {
    const std::string tag = GetParam();
    const MessagesPtr m = loadMessages(tag);
    ASSERT_TRUE(m->has("list_separator")) << tag;
    ASSERT_TRUE(m->has("talk_dialogue_line")) << tag;
    const std::string sep = m->listSeparator();
    const std::string templ = (*m)["talk_dialogue_line"];
    if (usesCjkPunctuation(tag)) {
        EXPECT_EQ(sep, "、");
        EXPECT_EQ(templ, tag == "zh_Hans" ? "{name}：“{text}”" : "{name}：「{text}」");
    } else {
        EXPECT_EQ(sep, ", ");
        EXPECT_EQ(templ.find("「"), std::string::npos) << templ;
        EXPECT_EQ(templ.find("："), std::string::npos) << templ;
        // An exact match of the sets: a template that loses the speaker or the text fails, and so
        // does one that adds a placeholder.
        EXPECT_EQ(placeholdersOf(templ), (std::set<std::string>{"name", "text"})) << templ;
    }
    if (tag == "en_US") {
        EXPECT_EQ(m->talkDialogueLine("Tamsin", "Easy…"), "Tamsin: “Easy…”");
    }

    auto s = GameSession::fromDefinition(loadWorld(tag), m, false);
    // The separator of the opposite group, which must not turn up in the exits line.
    const std::string other = usesCjkPunctuation(tag) ? ", " : "、";

    // The exits of the start room.
    const std::string description = s->roomDescription(s->currentRoomId);
    // The exits are expected on the last line. If the text has no line break, rfind gives npos,
    // and adding 1 wraps to 0, so the whole description is taken.
    const std::string exitsLine = description.substr(description.rfind('\n') + 1);
    std::vector<std::string> dirs;
    for (const auto& [dir, target] : s->room(s->currentRoomId).exits) dirs.push_back(m->mapDirName(name(dir)));
    // A separator appears only between two names, so a start room with a single exit would prove
    // nothing, and dirs[1] would not exist.
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_NE(exitsLine.find(dirs[0] + sep + dirs[1]), std::string::npos) << exitsLine;
    EXPECT_EQ(exitsLine.find(other), std::string::npos) << exitsLine;

    // The enemies of a fight: one monster twice.
    const MonsterState* foe = nullptr;
    for (const auto& [id, mon] : s->monsters) {
        if (mon.alive && mon.hostile) {
            foe = &mon;
            break;
        }
    }
    ASSERT_NE(foe, nullptr);
    const std::string foeName = foe->name;
    RoomState& here = s->room(s->currentRoomId);
    // The same id twice gives a list of two whose expected text is known in advance: the name, the
    // separator and the name again.
    here.monsterIds = {foe->id, foe->id};
    const auto appeared = s->checkCombat();
    ASSERT_TRUE(appeared);
    // Only the first line announces the enemies. Without a line break find gives npos, and substr
    // then returns the whole text.
    EXPECT_EQ(appeared->substr(0, appeared->find('\n')), m->combatEnemiesAppeared(foeName + sep + foeName));
    // The fight is closed and the room emptied before the session goes on to the take and talk
    // commands.
    s->endFight();
    here.monsterIds.clear();

    // Everything picked up at once.
    std::vector<std::string> takeable;
    for (const auto& [id, it] : s->items) {
        if (it.takeable && it.type != ItemType::weapon && it.type != ItemType::armor) takeable.push_back(id);
        if (takeable.size() == 2) break;
    }
    // Exactly two items, so that the expected message is one name, one separator and the other
    // name, in the order in which they are put in the room.
    ASSERT_EQ(takeable.size(), 2u);
    here.items = takeable;
    const auto took = s->processCommand("take all");
    EXPECT_EQ(took.message, m->takeMultiple(s->item(takeable[0])->name + sep + s->item(takeable[1])->name));

    // A talk's story-log lines.
    for (const auto& [id, room] : s->rooms) {
        if (!room.npcId || !s->npcs.contains(*room.npcId)) continue;
        s->currentRoomId = id;
        break;
    }
    const auto talk = s->processCommand("talk");
    ASSERT_TRUE(talk.dialogue) << tag;
    // Counts the beats really compared. Narration and blank beats are passed over, so without the
    // final check a talk made up of nothing else would pass untested.
    int spoken = 0;
    for (const auto& beat : talk.dialogue->beats) {
        const std::string text = unicode::trim(beat.text);
        if (beat.isNarration || text.empty()) continue;
        ++spoken;
        const std::string line = m->talkDialogueLine(beat.speaker, text);
        EXPECT_NE(talk.message.find(line), std::string::npos) << line << "\nin\n" << talk.message;
        // Compares two truths: a CJK language must have the full-width colon and quote in the
        // line, another must not. For English both sides are false.
        EXPECT_EQ(usesCjkPunctuation(tag), line.find(cjkSpeech(tag)) != std::string::npos) << line;
    }
    EXPECT_GE(spoken, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, EnginePunctuation, ::testing::ValuesIn(allLanguageTags()),
                         [](const auto& info) { return info.param; });

// Issue 12: the refining machine's answer names the item that went in, in every
// outcome and every language.
TEST(EngineTexts, EveryMachine914OutcomeNamesItsInput) {
    std::vector<std::string> problems;
    for (const auto& tag : allLanguageTags()) {
        const Json doc = readJsonFile(catalogueFile(tag));
        for (const char* key : {"scp_914_rough", "scp_914_one_to_one", "scp_914_fine", "scp_914_very_fine"}) {
            // A missing key is reported like a text without the placeholder. It is tested first,
            // so the lookup never reaches for a key that is not there.
            if (!doc.contains(key) || !placeholdersOf(doc[key].get<std::string>()).count("name")) {
                problems.push_back(tag + " " + key);
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << "without {name}:\n" << listed(problems);
}

// A fight's hint names, in the player's language, what turns it: each item that must
// be carried together, or at least one of the items of which any will do. "Something
// corrosive" sends a player to the shops with nothing to ask for.
TEST(LanguageTexts, EveryCounterHintNamesAnItemThatWorks) {
    std::vector<std::string> problems;
    for (const auto& tag : allLanguageTags()) {
        const auto world = loadWorld(tag);
        const MessagesPtr m = loadMessages(tag);
        for (const auto& [id, mon] : world->monsters) {
            // Only monsters whose rules carry a hint key are judged; the rest have no text to
            // check.
            if (!mon.combatRules || !mon.combatRules->missingHintKey) continue;
            const CombatRules& rules = *mon.combatRules;
            const std::string hint = (*m)[*rules.missingHintKey];
            // An id that is not in the world's items counts as not named, so a rule that points at
            // an unknown item is reported instead of dereferencing null.
            auto named = [&](const std::string& itemId) {
                const ItemDefinition* it = world->items.find(itemId);
                return it && unicode::containsIgnoreCase(hint, it->name);
            };
            const bool allNamed = std::all_of(rules.counterAll.begin(), rules.counterAll.end(), named);
            // all_of is true for an empty list but any_of is false, hence the extra test for
            // empty. With counterAll {a, b} and no counterAny, the hint must name both; with only
            // counterAny {c, d}, naming d is enough.
            const bool anyNamed = rules.counterAny.empty() || std::any_of(rules.counterAny.begin(), rules.counterAny.end(), named);
            if (!allNamed || !anyNamed) problems.push_back(tag + " " + *rules.missingHintKey + ": " + hint);
        }
    }
    EXPECT_TRUE(problems.empty()) << "hints that name no counter item by its name:\n" << listed(problems);
}

// A gift handed over in a first talk is named in the line that hands it over, so the
// story log says what arrived, not just "take this".
TEST(LanguageTexts, EveryGiftIsNamedWhenItIsGiven) {
    std::vector<std::string> problems;
    for (const auto& tag : allLanguageTags()) {
        // One session serves all the rooms of a language, so what earlier talks handed over is
        // still in the bag. That is why copies of the gift are removed before the next talk.
        auto s = GameSession::fromDefinition(loadWorld(tag), loadMessages(tag), false);
        for (const auto& [roomId, room] : s->rooms) {
            const NpcState* npc = room.npcId ? s->npcs.find(*room.npcId) : nullptr;
            if (!npc || !npc->giveItem) continue;
            const ItemDefinition* gift = s->item(*npc->giveItem);
            ASSERT_NE(gift, nullptr) << tag << " " << npc->id;
            while (s->hasItem(gift->id)) s->invRemove(gift->id);
            s->currentRoomId = roomId;
            const auto talk = s->processCommand("talk");
            ASSERT_TRUE(talk.dialogue) << tag << " " << npc->id;
            // Stays false when no beat carries a reward, so a character who should give something
            // and does not is reported too.
            bool announced = false;
            for (const auto& beat : talk.dialogue->beats) {
                if (beat.rewards.empty()) continue;
                announced = unicode::containsIgnoreCase(beat.text, gift->name);
            }
            if (!announced) problems.push_back(tag + " " + npc->id + " gives " + gift->name + " unnamed");
        }
    }
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

namespace {

std::string trimmed(std::string s) {
    // Only spaces and tabs are cut. For "\t map " first is 2 and last is 4, so three characters
    // remain: "map". A blank text has no such position and gives an empty one.
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// The commands a language's texts teach: the command row's hint (also the
// fifth guide's example), each help line's commands and their short forms, and
// every quoted lower-case Latin word of the catalogue ("map", "ng+", "take all").
std::vector<std::string> taughtCommands(const std::string& tag, const GameMessages& m) {
    // Commands are gathered in the order found and duplicates are kept, so the caller's minimum
    // count is one of mentions, not of distinct commands.
    std::vector<std::string> out;
    const std::string hint = AppLocalizations::forLanguageTag(tag).cmdHint();
    const auto cmd = hint.find("cmd:");
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The if below then skips the hint while the other sources are
    // still read.
    EXPECT_NE(cmd, std::string::npos) << tag << " " << hint;
    if (cmd != std::string::npos) {
        // Starts just past the four characters of "cmd:". A hint such as "cmd: look / take …"
        // would split at the slash and yield "look" and "take".
        std::stringstream parts(hint.substr(cmd + 4));
        for (std::string part; std::getline(parts, part, '/');) {
            part = trimmed(part);
            // The ellipsis takes several bytes in UTF-8, so its length comes from the string
            // itself. The second trim removes the space that stood before it.
            if (part.ends_with("…")) part = trimmed(part.substr(0, part.size() - std::string("…").size()));
            if (!part.empty()) out.push_back(part);
        }
    }
    // The dashes are alternatives and not a character class, because std::regex works on single
    // chars and the longer dashes are several bytes each. The spaces around them keep a hyphen
    // inside a word from ending the command part.
    static const std::regex kDash(" (?:-|–|—) ");
    static const std::regex kArgument("<[^>]*>");
    std::stringstream help(m.helpText());
    std::string line;
    std::getline(help, line);  // the heading
    while (std::getline(help, line)) {
        // The match holds iterators into line, so its prefix must be used before the next getline
        // overwrites that string.
        std::smatch dash;
        // Command lines start with the command; a closing note ("Short forms work too") does not.
        if (line.empty() || line[0] < 'a' || line[0] > 'z' || !std::regex_search(line, dash, kDash)) continue;
        // Takes what stands before the first dash. "take <item> (t) - pick up" loses its argument,
        // the brackets become commas, and the split gives "take" and "t"; the empty pieces between
        // commas are dropped.
        std::string words = std::regex_replace(dash.prefix().str(), kArgument, "");
        for (char& c : words)
            if (c == '(' || c == ')') c = ',';
        std::stringstream list(words);
        for (std::string w; std::getline(list, w, ',');)
            if (!trimmed(w).empty()) out.push_back(trimmed(w));
    }
    const auto quoted = [&out](const std::string& text) {
        // The mark “ opens one pair and closes another, so each pair makes its own pass over the
        // text.
        static const std::pair<std::string, std::string> kQuotes[] = {
            {"“", "”"}, {"«", "»"}, {"„", "“"}, {"「", "」"}, {"‘", "’"}};
        // One plain or no-break space is allowed inside each quote mark, as in « ng+ ». The
        // capture is lazy, so a closing space stays out of it. A capital, an accented letter or
        // punctuation makes the quotation no command.
        static const std::regex kCommand("(?:\u00a0| )?([a-z][a-z0-9+ ]*?)(?:\u00a0| )?");
        for (const auto& [open, close] : kQuotes) {
            // The search resumes right after the opening mark and not after the closing one, so a
            // quotation that begins inside another is looked at as well.
            for (auto at = text.find(open); at != std::string::npos; at = text.find(open, at + open.size())) {
                const auto from = at + open.size();
                const auto to = text.find(close, from);
                std::smatch word;
                // An unclosed quotation becomes an empty text, which the pattern rejects because
                // it needs at least one letter. The text is a named variable since the match keeps
                // iterators into it.
                const std::string inside = to == std::string::npos ? std::string() : text.substr(from, to - from);
                if (std::regex_match(inside, word, kCommand)) out.push_back(word[1].str());
            }
        }
    };
    for (const auto& [key, text] : m.table()) quoted(text);
    // What the characters say too.
    quoted(readFile(tag == "en_US" ? sourceRoot() / "assets/data/npcs.json" : overlayFolder(tag) / "npcs.json"));
    return out;
}

}  // namespace

// A newcomer types what the hint, the guides and the help show: each of those
// commands is one the game knows, in every language.
TEST(LanguageTexts, EveryTaughtCommandIsOneTheGameKnows) {
    std::vector<std::string> problems;
    for (const auto& tag : allLanguageTags()) {
        const MessagesPtr m = loadMessages(tag);
        const auto commands = taughtCommands(tag, *m);
        // Guards the extraction itself: if the hint or help changed its layout and little was
        // recognised, the loop below would pass with almost nothing to test.
        EXPECT_GE(commands.size(), 20u) << tag;
        // The commands run one after another in the same session, so each meets the state the
        // earlier ones left.
        auto s = GameSession::fromDefinition(loadWorld(tag), m, false);
        for (const auto& command : commands) {
            // The refusal quotes the first word in lower case, so "take all" is compared with the
            // refusal of "take". An answer that turns the command down for another reason still
            // shows that the game knows it.
            const std::string verb = unicode::toLower(unicode::splitWhitespace(command).front());
            if (s->processCommand(command).message == m->unknownCommand(verb))
                problems.push_back(tag + ": \"" + command + "\" is refused");
        }
    }
    EXPECT_TRUE(problems.empty()) << listed(problems);
}

// The first "ng+" after a win starts cycle 1, the second playthrough: Japanese,
// Korean and Chinese count playthroughs and said "1周目", "第 1 周目", "1회차".
TEST(LanguageTexts, TheFirstNewCycleIsCalledTheSecondPlaythroughWhereTheLanguageCountsThem) {
    // Cycle 1 is the second playthrough, so these texts carry a 2. Only languages that count
    // playthroughs are listed; the others take the else branch below.
    const std::map<std::string, std::string> playthroughs = {
        {"ja", "2周目"}, {"ko", "2회차"}, {"zh_Hans", "第 2 周目"}, {"zh_Hant", "第 2 周目"}};
    for (const auto& tag : allLanguageTags()) {
        SCOPED_TRACE(tag);
        const MessagesPtr m = loadMessages(tag);
        auto s = GameSession::fromDefinition(loadWorld(tag), m, false);
        // The win is set directly, without playing to it, so that "ng+" starts from a won game.
        // The score is asked for afterwards because it must show the new cycle.
        s->won = true;
        const std::string started = s->processCommand("ng+").message;
        const std::string score = s->processCommand("score").message;
        ASSERT_EQ(s->ngCycle, 1);
        EXPECT_EQ(started, m->ngPlusStarted(1));
        EXPECT_NE(score.find(m->scoreNgCycle(1)), std::string::npos) << score;
        if (const auto it = playthroughs.find(tag); it != playthroughs.end()) {
            EXPECT_NE(started.find(it->second), std::string::npos) << started;
            EXPECT_NE(score.find(it->second), std::string::npos) << score;
        } else {
            // A language that counts cycles must not use the extra placeholder, or its text would
            // say 2 where the cycle is 1.
            EXPECT_EQ(placeholdersOf((*m)["ng_plus_started"]).count("playthrough"), 0u)
                << tag << " counts cycles: the first new one is cycle 1";
        }
    }
}

// One quote style a language: Simplified Chinese quotes in “” (‘’ inside a
// quotation), Japanese and Traditional Chinese in 「」 (『』 inside). A line of
// the story log once read “…「退款」…”.
TEST(LanguageTexts, ChineseAndJapaneseKeepToOneQuoteStyle) {
    // The marks each language must not use. For Japanese and Traditional Chinese only the double
    // curly quotes are listed, so single curly ones are not reported.
    const std::map<std::string, std::vector<std::string>> foreign = {
        {"zh_Hans", {"「", "」", "『", "』"}}, {"zh_Hant", {"“", "”"}}, {"ja", {"“", "”"}}};
    std::vector<std::string> problems;
    for (const auto& [tag, marks] : foreign) {
        std::vector<std::pair<std::string, std::string>> texts;
        const Json messages = readJsonFile(catalogueFile(tag));
        const Json interface = Json::parse(AppLocalizations::embeddedTable(tag));
        // Catalogue and interface texts are added one by one, so a problem names its key. The
        // record files below go in whole, and a problem there names only the file.
        for (const auto& [key, value] : messages.items())
            if (value.is_string()) texts.emplace_back("messages " + key, value.get<std::string>());
        for (const auto& [key, value] : interface.items())
            if (value.is_string()) texts.emplace_back("interface " + key, value.get<std::string>());
        for (std::string_view file : kRecordFiles) {
            const std::string all = readFile(overlayFolder(tag) / std::string(file));
            texts.emplace_back(std::string(file), all);
        }
        for (const auto& [where, text] : texts) {
            for (const auto& mark : marks) {
                // A mark is reported once per text, however often it occurs there.
                if (text.find(mark) != std::string::npos) problems.push_back(tag + " " + where + " uses " + mark);
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << listed(problems);
}
