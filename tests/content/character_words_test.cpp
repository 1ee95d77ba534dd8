// The words the translations use for the world's named characters agree with who
// they are: Tamsin, the hunter, is a woman, and so are Seren, Hilde and Nyx among
// the companions. Four languages once sent "the hunter" (a man) down to the wolves
// in her own camp's text.
#include <gtest/gtest.h>

#include "domain/game_session.h"
#include "shipped_assets.h"

using namespace vorn;
using namespace vorn::content;

namespace {

const Json* recordWithId(const Json& records, const std::string& id) {
    for (const auto& r : records)
        if (r.is_object() && r.value("id", "") == id) return &r;
    return nullptr;
}

}  // namespace

TEST(CharacterWords, TextsAboutANamedWomanCallHerSo) {
    const struct {
        const char* tag;
        const char* file;
        const char* id;
        const char* pointer;  // the text within the record
        const char* says;
        const char* never;
    } cases[] = {
        {"fr", "rooms.json", "hunter_camp", "/desc_parts/0/text", "la chasseuse", "le chasseur"},
        {"es_ES", "rooms.json", "hunter_camp", "/desc_parts/0/text", "la cazadora", "el cazador"},
        {"pt_BR", "rooms.json", "hunter_camp", "/desc_parts/0/text", "a caçadora", "o caçador"},
        {"it", "rooms.json", "hunter_camp", "/desc_parts/0/text", "la cacciatrice", "il cacciatore"},
        {"de", "rooms.json", "hunter_camp", "/desc_parts/0/text", "die Jägerin", "der Jäger "},
        {"ru", "rooms.json", "hunter_camp", "/desc_parts/0/text", "охотница", "охотник"},
        // Her camp is hers in its name and wherever it is named.
        {"de", "rooms.json", "hunter_camp", "/name", "Jägerin", "Jägerlager"},
        {"de", "rooms.json", "wolf_den", "/desc", "Lager der Jägerin", "Jägerlager"},
        {"de", "npcs.json", "village_elder", "/dialogs/greet", "Lager der Jägerin", "Jägerlager"},
        // The field agent's rank, where the language has one for a woman.
        {"fr", "npcs.json", "agent_nyx", "/name", "Agente Nyx", "Agent Nyx"},
        {"fr", "companions.json", "nyx", "/name", "Agente Nyx", "Agent Nyx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.file + " " + c.id + c.pointer);
        const Json records = readJsonFile(overlayFolder(c.tag) / c.file);
        const Json* record = recordWithId(records, c.id);
        ASSERT_NE(record, nullptr);
        const Json::json_pointer at(c.pointer);
        ASSERT_TRUE(record->contains(at) && record->at(at).is_string());
        const std::string text = record->at(at).get<std::string>();
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find(c.never), std::string::npos) << text;
    }
}

// The party listing names each companion's role; where the language gives the
// role a sex, the women companions are named by theirs, the men by the role's word.
TEST(CharacterWords, ThePartyNamesEachCompanionsRoleAsTheyAre) {
    const struct {
        const char* tag;
        const char* healer;   // Seren
        const char* warrior;  // Hilde
        const char* scout;    // Nyx
        const char* man;      // Bram, a warrior too
    } cases[] = {
        {"fr", "soigneuse", "guerrière", "éclaireuse", "guerrier"},
        {"es_ES", "sanadora", "guerrera", "exploradora", "guerrero"},
        {"pt_BR", "curandeira", "guerreira", "batedora", "guerreiro"},
        {"it", "guaritrice", "guerriera", "esploratrice", "guerriero"},
        {"de", "Heilerin", "Kriegerin", "Späherin", "Krieger"},
        {"ru", "целительница", "воительница", "разведчица", "воин"},
        {"en_US", "healer", "warrior", "scout", "warrior"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        auto s = GameSession::fromDefinition(loadWorld(c.tag), loadMessages(c.tag), false);
        const std::pair<const char*, const char*> members[] = {
            {"seren", c.healer}, {"hilde", c.warrior}, {"nyx", c.scout}, {"bram", c.man}};
        for (const auto& [id, role] : members) {
            CompanionState* companion = s->companions.find(id);
            ASSERT_NE(companion, nullptr) << id;
            companion->recruited = true;
            s->companionList.push_back(id);
        }
        const std::string party = s->processCommand("party").message;
        const std::string inv = s->processCommand("inv").message;
        for (const auto& [id, role] : members) {
            const std::string shown = s->companions.find(id)->name + " (" + role + ")";
            EXPECT_NE(party.find(shown), std::string::npos) << shown << "\n" << party;
            EXPECT_NE(inv.find(shown), std::string::npos) << shown << "\n" << inv;
        }
    }
}
