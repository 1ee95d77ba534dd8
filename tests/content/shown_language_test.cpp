// What a player of each language reads on screen: the interface tables and the
// in-game catalogue say things in that language. A text the same as its English
// one is a leftover unless it is a fixed word the game keeps everywhere, or the
// language's own word happens to be spelt the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "domain/game_session.h"
#include "l10n/app_localizations.h"
#include "shipped_assets.h"

using namespace vorn;
using namespace vorn::content;

namespace {

// Latin-script words every language shows as they are.
const std::set<std::string> kFixedWords = {
    "Vorn", "Vovaz", "VORN", "VOVAZ",  // the game's name
    "Tallowick",                       // the studio's name
    "Site",                            // the story's facility, a name kept in Latin letters
    "NG",                              // the "ng+" command's own name
    "cmd", "look", "take", "n",        // commands are typed in English in every language
    "Enter", "Esc",                    // the keys' labels on the keyboard
    "W", "A", "S", "D", "Q", "E",      // the walking keys, named by their keycaps
    "x",                               // the count sign, "x3"
};

// Abbreviations a language's players read as their own.
const std::set<std::pair<std::string, std::string>> kLoanWords = {
    {"ja", "HP"}, {"ko", "HP"}, {"zh_Hans", "HP"}, {"zh_Hant", "HP"}, {"ja", "BGM"},
    {"ko", "UI"}, {"ru", "QA"},
};

// Texts the same as English because the language writes the word the same way.
const std::set<std::pair<std::string, std::string>> kSameSpelling = {
    {"de", "combatInitiative"},  {"fr", "combatInitiative"},  {"de", "settingsVersion"},
    {"fr", "settingsVersion"},   {"fr", "menu"},              {"it", "menu"},
    {"pt_BR", "menu"},           {"fr", "cmdScore"},          {"it", "settingsContactEmail"},
    {"pt_BR", "combatItem"},     {"pt_BR", "combatItemShort"},   {"de", "combatGoldGain"},
    {"es_ES", "combatDefendShort"}, {"pt_BR", "combatDefendShort"},
    {"es_ES", "statDefShort"},   {"pt_BR", "statDefShort"},
    {"de", "dirNorth"},          {"de", "dirSouth"},          {"de", "dirWest"},
    {"es_ES", "dirNorth"},       {"es_ES", "dirSouth"},       {"es_ES", "dirEast"},
    {"fr", "dirNorth"},          {"fr", "dirSouth"},          {"fr", "dirEast"},
    {"it", "dirNorth"},          {"it", "dirSouth"},          {"it", "dirEast"},
    {"pt_BR", "dirNorth"},       {"pt_BR", "dirSouth"},
    {"de", "player_name"},       {"de", "item_type_mineral"}, {"es_ES", "item_type_material"},
    {"es_ES", "item_type_mineral"}, {"pt_BR", "item_type_material"}, {"pt_BR", "item_type_mineral"},
    {"de", "item_type_ring"},    {"de", "monster_rank_boss"}, {"fr", "monster_rank_boss"},
    {"it", "monster_rank_boss"}, {"de", "monster_rank_elite"}, {"pt_BR", "monster_rank_elite"},
    {"de", "monster_rank_normal"}, {"es_ES", "monster_rank_normal"}, {"fr", "monster_rank_normal"},
    {"pt_BR", "monster_rank_normal"}, {"es_ES", "inventory_item_def_bonus"},
    {"pt_BR", "inventory_item_def_bonus"}, {"fr", "score_ng_cycle"},
    {"it", "combat_round_start"},  // "round" is the word Italian players use for a turn of a fight
    {"de", "map_layer_surface"},   // the town's name
};

const std::vector<std::string>& otherLanguages() {
    static const std::vector<std::string> tags = [] {
        std::vector<std::string> out;
        for (auto tag : LocaleTag::supportedTags)
            if (tag != "en_US") out.emplace_back(tag);
        return out;
    }();
    return tags;
}

// The Latin-letter words of a text outside its placeholders.
std::vector<std::string> latinWords(const std::string& text) {
    static const std::regex kPlaceholder(R"(\{\w+\})");
    static const std::regex kWord("[A-Za-z]+");
    const std::string bare = std::regex_replace(text, kPlaceholder, " ");
    std::vector<std::string> out;
    for (std::sregex_iterator it(bare.begin(), bare.end(), kWord), end; it != end; ++it) out.push_back(it->str());
    return out;
}

bool isLowerCase(const std::string& word) {
    return std::all_of(word.begin(), word.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
}

bool onlyFixedWords(const std::string& tag, const std::string& text, bool commandsAllowed = false) {
    for (const auto& w : latinWords(text)) {
        if (commandsAllowed && isLowerCase(w)) continue;
        if (!kFixedWords.count(w) && !kLoanWords.count({tag, w})) return false;
    }
    return true;
}

struct Catalogue {
    const char* what;
    Json english;
    std::function<Json(const std::string&)> of;
};

std::vector<Catalogue> catalogues() {
    auto app = [](const std::string& tag) { return Json::parse(AppLocalizations::embeddedTable(tag)); };
    auto messages = [](const std::string& tag) {
        return readJsonFile(sourceRoot() / GameMessages::assetPath(tag));
    };
    return {{"interface table", app("en_US"), app}, {"message catalogue", messages("en_US"), messages}};
}

}  // namespace

TEST(ShownTexts, NoLanguageLeavesAnEnglishTextBehind) {
    for (const auto& c : catalogues()) {
        for (const auto& tag : otherLanguages()) {
            const Json table = c.of(tag);
            std::vector<std::string> leftovers;
            for (const auto& [key, value] : c.english.items()) {
                if (key.starts_with("@") || !value.is_string() || !table.contains(key)) continue;
                const std::string english = value.get<std::string>();
                if (table[key] != english) continue;
                if (onlyFixedWords(tag, english) || kSameSpelling.count({tag, key})) continue;
                leftovers.push_back(key + ": " + english);
            }
            EXPECT_TRUE(leftovers.empty()) << tag << " " << c.what << " repeats English:\n"
                                           << ::testing::PrintToString(leftovers);
        }
    }
}

// Languages that do not write in Latin letters show none beyond the fixed words
// and the typed commands (lower-case, as the player types them): a half-translated
// title such as "가방 · Inventory" or a reward's "EXP" is caught here.
TEST(ShownTexts, OtherScriptsCarryNoEnglishWords) {
    for (const auto& c : catalogues()) {
        for (const char* tag : {"ja", "ko", "zh_Hans", "zh_Hant", "ru"}) {
            const Json table = c.of(tag);
            std::vector<std::string> english;
            for (const auto& [key, value] : table.items()) {
                if (key.starts_with("@") || !value.is_string()) continue;
                if (!onlyFixedWords(tag, value.get<std::string>(), true))
                    english.push_back(key + ": " + value.get<std::string>());
            }
            EXPECT_TRUE(english.empty()) << tag << " " << c.what << " shows English:\n"
                                         << ::testing::PrintToString(english);
        }
    }
}

// The bag's kinds and the companions' roles stay English words in the data and
// the saves; `inv` and `party` show them in the player's language.
TEST(ShownTexts, InventoryAndPartyNameKindsAndRolesInTheLanguage) {
    struct Case {
        const char* tag;
        const char* weapon;
        const char* warrior;
    };
    const Case cases[] = {{"en_US", "(Weapon)", "(warrior)"}, {"ru", "(Оружие)", "(воин)"}, {"ko", "(무기)", "(전사)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        auto s = GameSession::fromDefinition(loadWorld(c.tag), loadMessages(c.tag), false);
        std::string weapon;
        for (const auto& [id, it] : s->items)
            if (it.type == ItemType::weapon && weapon.empty()) weapon = id;
        ASSERT_FALSE(weapon.empty());
        s->invAdd(weapon);
        CompanionState* bram = s->companions.find("bram");
        ASSERT_NE(bram, nullptr);
        ASSERT_EQ(bram->role, CompanionRole::warrior);
        bram->recruited = true;
        s->companionList.push_back("bram");

        const std::string inv = s->processCommand("inv").message;
        const std::string party = s->processCommand("party").message;
        EXPECT_NE(inv.find(c.weapon), std::string::npos) << inv;
        EXPECT_NE(inv.find(c.warrior), std::string::npos) << inv;
        EXPECT_NE(party.find(c.warrior), std::string::npos) << party;
        if (std::string(c.tag) != "en_US") {
            for (const char* english : {"WEAPON", "Weapon", "warrior"}) {
                EXPECT_EQ(inv.find(english), std::string::npos) << inv;
                EXPECT_EQ(party.find(english), std::string::npos) << party;
            }
        }
    }
}
