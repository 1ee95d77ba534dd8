/*
 * Loads a whole game world from in-memory JSON files and checks the good case, the ways a load can
 * fail, and how language overlays are chosen and merged. Each test builds a MiniWorldFiles, may
 * edit its records, turns it into a bundle, may then replace or remove single files there, and
 * loads it with a language tag. The outcome is read from the returned world, from the type and
 * text of the exception, or, for an unreadable file, from lines caught by a diagnostics sink. The
 * tag's own overlay is tried first, then the one for en_US, over the base files.
 */
#include "data/world_repository.h"

#include <gtest/gtest.h>

#include "fixtures/mini_world.h"
#include "support/diagnostics.h"

using namespace vorn;
using vorn::testing::MiniWorldFiles;

namespace {

// A new repository is made for each call, so nothing kept in the object passes from one load to
// the next. The default tag still picks up files under l10n/en_US, as the empty monsters overlay
// further down shows.
WorldDefinition load(const MemoryAssetBundle& b, const std::string& tag = "en_US") {
    return WorldRepository(tag, b).loadFromAssets();
}

// Turns a failed load into its message so that tables can compare text. Only LoadError is caught;
// an exception outside that family leaves the helper and fails the test. A load that succeeds
// gives a marker that matches no expected text, so a check that did not fire shows up as a
// readable mismatch.
std::string loadError(const MemoryAssetBundle& b) {
    try {
        load(b);
    } catch (const LoadError& e) {
        return e.what();
    }
    return "<loaded>";
}

}  // namespace

TEST(WorldRepository, LoadsTheMiniWorld) {
    MiniWorldFiles f;
    auto w = load(f.bundle());
    // Comparing the keys as a vector checks the order of the rooms as well as their names.
    EXPECT_EQ(w.rooms.keys(), (std::vector<std::string>{"forest_entrance", "cave_a"}));
    EXPECT_EQ(w.items.size(), 3u);
    // A companion tied to an NPC takes the NPC's looks.
    const auto& mira = w.companions.at("mira");
    EXPECT_EQ(mira.emoji, "👴");
    EXPECT_EQ(mira.portrait, "assets/images/portraits/elder.png");
    EXPECT_EQ(mira.recruitItem, "key");
    EXPECT_EQ(w.mapMeta.size(), 2u);
    EXPECT_EQ(mapLayerOfRoom("cave_a", w.mapMeta), MapLayer::cave);
    // ASSERT ends the test when the effect is absent, because the next line dereferences the
    // pointer.
    ASSERT_NE(w.statusEffects.spec("poison"), nullptr);
    EXPECT_EQ(w.statusEffects.spec("poison")->stackPolicy, StatusStackPolicy::stackIntensity);
}

TEST(WorldRepository, BrokenWorldsFailWithTheirExactText) {
    struct Case {
        const char* label;
        // Changes the fixture's JSON in place, so a case can assign, erase or append one thing
        // without writing out a whole file.
        std::function<void(MiniWorldFiles&)> breakIt;
        std::string expected;  // exact text for reference checks, else a fragment
        bool exact;
    };
    // The exact cases are broken references, where the text gives the owner and the bad id. A null
    // exit is printed as null, and an effect entry that has only a cleanse list gives an empty id,
    // which is why that expected text ends in a blank. The other cases are values of the wrong
    // shape, kind or range, and match only a fragment, so the rest of their wording may change.
    const Case cases[] = {
        {"exit to unknown", [](auto& f) { f.rooms[0]["exits"]["east"] = "nowhere"; },
         "Room forest_entrance exit to unknown nowhere", true},
        {"null exit", [](auto& f) { f.rooms[1]["exits"]["up"] = nullptr; }, "Room cave_a exit to unknown null", true},
        {"exit checked before items", [](auto& f) {
             // The two faults sit in different rooms. The first room's items are reported before
             // the second room's exits, so references are checked one room at a time, not all
             // exits first.
             f.rooms[0]["items"].push_back("ghost");
             f.rooms[1]["exits"]["down"] = "void";
         }, "Room forest_entrance references unknown item ghost", true},
        {"unknown monster", [](auto& f) { f.rooms[1]["monster_id"] = "bat"; },
         "Room cave_a references unknown monster bat", true},
        {"unknown monster in list", [](auto& f) { f.rooms[1]["monster_ids"] = {"rat", "bat"}; },
         "Room cave_a references unknown monster bat in monster_ids", true},
        {"unknown npc", [](auto& f) { f.rooms[1]["npc_id"] = "ghost"; }, "Room cave_a references unknown npc ghost",
         true},
        {"loot", [](auto& f) { f.monsters[0]["loot"] = {"gold_bar"}; }, "Monster rat loot references unknown gold_bar",
         true},
        {"npc companion unknown", [](auto& f) { f.npcs[0]["companion_id"] = "bob"; },
         "NPC elder companion_id unknown bob", true},
        {"npc companion mismatch", [](auto& f) { f.companions[0].erase("npc_id"); },
         "NPC elder \u2194 companion mira npc_id mismatch (null)", true},
        {"npc recruit item", [](auto& f) { f.npcs[0]["recruit_item"] = "gem"; }, "NPC elder recruit_item unknown gem",
         true},
        {"companion npc unknown", [](auto& f) {
             // The elder's link to mira is removed first. With it left in place, an npc_id that
             // points elsewhere would also trip the NPC's mismatch check, and that text could come
             // up instead.
             f.npcs[0].erase("companion_id");
             f.companions[0]["npc_id"] = "hermit";
         }, "Companion mira npc_id unknown hermit", true},
        {"companion recruit item", [](auto& f) {
             // Both ends of the link are cut, and the elder's recruit item with them, so that no
             // check on the NPC side can answer first. What remains to be found is the companion's
             // own recruit_item.
             f.npcs[0].erase("companion_id");
             f.npcs[0].erase("recruit_item");
             f.companions[0].erase("npc_id");
             f.companions[0]["recruit_item"] = "gem";
         }, "Companion mira recruit_item unknown gem", true},
        {"item effect", [](auto& f) { f.items[2]["combat_effects"][0]["effect"] = "burn"; },
         "Item salve references unknown effect burn", true},
        {"monster cleanse-only entry", [](auto& f) { f.monsters[0]["on_hit_effects"] = Json::parse(R"([{"cleanse":["x"]}])"); },
         "Monster rat references unknown effect ", true},
        {"monster skill effect", [](auto& f) { f.monsters[0]["combat_skill"] = Json::parse(R"({"effects":[{"effect_id":"stun"}]})"); },
         "Monster rat references unknown effect stun", true},
        {"wrong kind", [](auto& f) { f.items[0]["weight"] = "heavy"; }, "Item torch: \"weight\"", false},
        {"missing name", [](auto& f) { f.monsters[0].erase("name"); }, "Monster rat: \"name\"", false},
        {"monster hp null", [](auto& f) { f.monsters[0]["hp"] = nullptr; }, "Monster rat: \"hp\"", false},
        {"unknown item type", [](auto& f) { f.items[0]["type"] = "gadget"; }, "Item torch: unknown item type", false},
        {"type with blank", [](auto& f) { f.items[0]["type"] = " light"; }, "Item torch: unknown item type", false},
        {"unknown role", [](auto& f) { f.companions[0]["role"] = "bard"; }, "Companion mira: unknown companion role", false},
        {"unknown buys type", [](auto& f) { f.npcs[0]["buys_types"] = {"potion", "junk"}; }, "NPC elder: unknown item type", false},
        {"bad trade entry", [](auto& f) { f.npcs[0]["trade_items"] = {"torch"}; }, "NPC elder: \"trade_items\"", false},
        {"record without id", [](auto& f) { f.items.push_back(Json::parse(R"({"name":"x"})")); }, "items.json: record 3", false},
        {"exits not an object", [](auto& f) { f.rooms[0]["exits"] = Json::array(); }, "Room forest_entrance: \"exits\"", false},
        {"when not an object", [](auto& f) { f.rooms[0]["desc_parts"] = Json::parse(R"([{"when": 1}])"); },
         "\"when\"", false},
        {"layers entry without x", [](auto& f) { f.rooms[0]["map"] = Json::parse(R"({"layers":{"cave":{"y":1}}})"); },
         "\"x\"", false},
        {"number too large", [](auto& f) { f.items[0]["value"] = 1e10; }, "Item torch: \"value\"", false},
        {"sprite 64.0", [](auto& f) { f.sprites = Json::parse(R"({"rat":{"frame_size":64.0}})"); }, "frame_size", false},
        {"sprite clips not object", [](auto& f) { f.sprites = Json::parse(R"({"rat":{"clips":[]}})"); }, "clips", false},
        {"status effect wrong kind", [](auto& f) { f.statusEffects[0]["duration"] = "long"; }, "Status effect poison", false},
        {"effect chance text", [](auto& f) { f.monsters[0]["on_hit_effects"][0]["chance"] = "half"; }, "chance", false},
        {"rules not object", [](auto& f) { f.monsters[0]["combat_rules"] = "x"; }, "combat_rules", false},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case keeps one edit from leaking into the next. The bundle is
        // made after breakIt has run, so it holds the broken records.
        MiniWorldFiles f;
        c.breakIt(f);
        const std::string err = loadError(f.bundle());
        if (c.exact) {
            EXPECT_EQ(err, c.expected) << c.label;
        } else {
            EXPECT_NE(err.find(c.expected), std::string::npos) << c.label << ": " << err;
        }
    }
}

TEST(WorldRepository, MissingAndMalformedFiles) {
    {
        MiniWorldFiles f;
        auto b = f.bundle();
        // A missing base file gives AssetNotFound, while bad content gives TypeError as in the
        // last two blocks. The sprites file is as much required as the NPC file.
        b.remove("assets/data/npcs.json");
        EXPECT_THROW(load(b), AssetNotFound);
    }
    {
        MiniWorldFiles f;
        auto b = f.bundle();
        b.remove("assets/data/sprites.json");
        EXPECT_THROW(load(b), AssetNotFound);
    }
    {
        MiniWorldFiles f;
        auto b = f.bundle();
        // The text stops in the middle of a record, so it fails in parsing, before any field is
        // looked at.
        b.put("assets/data/rooms.json", "[{\"id\": ");
        EXPECT_THROW(load(b), TypeError);
    }
    {
        MiniWorldFiles f;
        auto b = f.bundle();
        // This is valid JSON, but a list where sprites are an object keyed by name. The wrong
        // outer shape fails with the same type as broken syntax.
        b.put("assets/data/sprites.json", "[]");
        EXPECT_THROW(load(b), TypeError);
    }
}

TEST(WorldRepository, OverlayDecidesRecordsOrderAndRestoresNumbers) {
    MiniWorldFiles f;
    // The base now holds torch twice, and the later record stands in for the whole of the first.
    // The overlay's torch is merged over this one: its empty type becomes light and its absent
    // value becomes 3, while its empty emoji stays empty because this record has none.
    f.items.push_back(Json::parse(R"({"id": "torch", "name": "Torch v2", "type": "light", "value": 3})"));  // later duplicate
    auto b = f.bundle();
    b.put("assets/data/l10n/fr/items.json", R"([
        {"id": "salve", "name": "Baume", "heal": null, "combat_effects": []},
        {"id": "torch", "name": "", "emoji": "", "icon": null, "type": ""},
        {"id": "key", "name": "Clé"},
        {"id": "charm", "name": "Amulette", "type": "amulet"}
    ])");
    auto w = load(b, "fr");
    // The overlay fixes both which records exist and their order. Salve comes first here although
    // torch is the first item of the base file.
    EXPECT_EQ(w.items.keys(), (std::vector<std::string>{"salve", "torch", "key", "charm"}));
    const auto& salve = w.items.at("salve");
    EXPECT_EQ(salve.name, "Baume");
    EXPECT_EQ(salve.heal, 10);               // null restored from base
    EXPECT_TRUE(salve.combatEffects.empty());  // an empty list is a value, not restored
    const auto& torch = w.items.at("torch");
    EXPECT_EQ(torch.name, "");             // names are never restored
    EXPECT_EQ(torch.emoji, "");            // the later base duplicate has no emoji to restore
    EXPECT_EQ(torch.value, 3);             // base duplicate content replaced the first one
    EXPECT_EQ(torch.type, ItemType::light);  // empty text restored
    EXPECT_EQ(w.items.at("charm").type, ItemType::amulet);  // overlay-only record
}

TEST(WorldRepository, OverlayCandidatesAndStatusChain) {
    MiniWorldFiles f;
    auto b = f.bundle();
    b.put("assets/data/l10n/en_US/rooms.json",
          R"([{"id": "forest_entrance", "name": "Edge"}, {"id": "cave_a", "name": "Cave"}])");
    // Poison has only an id and a name here. The stack limit of 1 checked below is therefore the
    // default for an absent key, not a number taken from the base file.
    b.put("assets/data/l10n/en_US/status_effects.json", R"([{"id": "poison", "name": "Venom"}, {"id": "regen"}])");
    // de has no overlay of its own: en_US's is used, for the world and the statuses.
    auto w = load(b, "de");
    EXPECT_EQ(w.rooms.at("forest_entrance").name, "Edge");
    EXPECT_TRUE(w.rooms.at("forest_entrance").exits.contains(Direction::north));  // merged over base
    EXPECT_EQ(w.statusEffects.spec("poison")->name, "Venom");
    EXPECT_EQ(w.statusEffects.spec("poison")->maxStacks, 1);  // the file is used whole, no merge

    // A malformed overlay of the tag fails even though en_US's is fine.
    b.put("assets/data/l10n/de/rooms.json", "{oops");
    // Falling back to en_US is for a file that is missing or unreadable. One that can be read but
    // not parsed ends the load, so a broken translation is not hidden behind the English one.
    EXPECT_THROW(load(b, "de"), TypeError);

    // An overlay that drops a record still referenced fails the check.
    MiniWorldFiles g;
    auto c = g.bundle();
    // An empty list is still an overlay and decides which monsters exist, so rat is gone although
    // the base file has it. References are checked after the overlay is applied.
    c.put("assets/data/l10n/en_US/monsters.json", "[]");
    EXPECT_EQ(loadError(c), "Room cave_a references unknown monster rat");
}

// Issue 12: a number beyond the range of every type (1e999) made the JSON reader throw
// its own overflow error, which escaped the loader instead of failing the load like
// any other malformed file, with the file named.
TEST(WorldRepository, ANumberTooLargeForAnyTypeFailsTheLoadNamingTheFile) {
    // The record lacks most of a monster's, NPC's or companion's fields, but that does not matter,
    // since the number stops the parse before any field is read. Compare 1e10 in the table of
    // broken worlds: it parses, and is then refused by the field it is meant for.
    const std::string huge = R"([{"id": "x", "hp": 1e999}])";
    struct Case {
        const char* path;
        std::string content;
        const char* tag;
    };
    // The tag decides whether a file is read at all: the fr overlay needs fr, and the en_US rooms
    // are reached from de through the fallback. The number is also tried negative, inside a nested
    // object, and with a capital E and a plus sign.
    const Case cases[] = {
        {"assets/data/items.json", R"([{"id": "torch", "name": "Torch", "type": "light", "value": 1e999}])", "en_US"},
        {"assets/data/monsters.json", huge, "en_US"},
        {"assets/data/npcs.json", huge, "en_US"},
        {"assets/data/companions.json", huge, "en_US"},
        {"assets/data/rooms.json", R"([{"id": "forest_entrance", "map": {"x": -1e999}}])", "en_US"},
        {"assets/data/l10n/fr/items.json", R"([{"id": "torch", "name": "Torche", "weight": 1E+999}])", "fr"},
        {"assets/data/l10n/en_US/rooms.json", R"([{"id": "cave_a", "dark": 1e999}])", "de"},
        {"assets/data/status_effects.json", R"([{"id": "poison", "duration": 1e999}])", "en_US"},
        {"assets/data/l10n/en_US/status_effects.json", R"([{"id": "poison", "duration": 1e999}])", "en_US"},
        {"assets/data/sprites.json", R"({"rat": {"frame_size": 1e999}})", "en_US"},
    };
    for (const auto& c : cases) {
        MiniWorldFiles f;
        auto b = f.bundle();
        b.put(c.path, c.content);
        std::string text = "<loaded>";
        // Within the loop this hides the loadError helper. The load is called directly because the
        // type of the exception matters here, not just its text.
        bool loadError = false;
        try {
            load(b, c.tag);
        } catch (const TypeError& e) {
            text = e.what();
            loadError = true;
        } catch (const std::exception& e) {
            text = std::string("not a load error: ") + e.what();
        }
        EXPECT_TRUE(loadError) << c.path << ": " << text;
        // Keeps what follows the last slash, so assets/data/l10n/fr/items.json becomes items.json.
        // The message has to contain the bare file name; the folder is not checked.
        const std::string file = std::string(c.path).substr(std::string(c.path).find_last_of('/') + 1);
        EXPECT_NE(text.find(file), std::string::npos) << c.path << ": the error names the file: " << text;
        EXPECT_NE(text.find("is not valid JSON"), std::string::npos) << c.path << ": " << text;
    }
}

// A world file nested past any real one fails the load like any broken file and
// names it; before, copying its records overflowed the stack before any window.
TEST(WorldRepository, AFileNested100000DeepFailsTheLoadNamingTheFile) {
    // As many closing brackets as opening ones keep the text well formed, so depth is the one
    // thing wrong with it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* path;
        std::string content;
        const char* tag;
    };
    const Case cases[] = {
        {"assets/data/rooms.json", R"([{"id": "forest_entrance", "map": )" + deep + "}]", "en_US"},
        {"assets/data/l10n/fr/items.json", R"([{"id": "torch", "name": "Torche", "desc_parts": )" + deep + "}]", "fr"},
        {"assets/data/status_effects.json", R"([{"id": "poison", "x": )" + deep + "}]", "en_US"},
        {"assets/data/sprites.json", R"({"rat": {"clips": )" + deep + "}}", "en_US"},
    };
    for (const auto& c : cases) {
        MiniWorldFiles f;
        auto b = f.bundle();
        b.put(c.path, c.content);
        std::string text = "<loaded>";
        std::string file;
        try {
            load(b, c.tag);
        } catch (const TypeError& e) {
            text = e.what();
            // Filled only for a TypeError. After any other outcome it stays empty, so the
            // comparison below fails and prints the text. Unlike the test above, the whole path
            // has to match.
            file = e.file();
        } catch (const std::exception& e) {
            text = std::string("not a load error: ") + e.what();
        }
        EXPECT_EQ(file, c.path) << text;
        EXPECT_NE(text.find("nested deeper than 512 levels"), std::string::npos) << c.path << ": " << text;
    }
}

namespace {

// A bundle where one file is there but cannot be read (a pipe, mode 000).
class OneUnreadable final : public AssetBundle {
public:
    // The files are held by reference, so the given bundle must outlive this object, and later
    // changes to it show through.
    OneUnreadable(const MemoryAssetBundle& files, std::string path) : _files(files), _path(std::move(path)) {}
    std::string loadString(const std::string& path) const override {
        if (path == _path) throw AssetUnreadable(path, "Permission denied");
        return _files.loadString(path);
    }
    // The unreadable path is denied here as well, so asking whether it exists gives the same
    // answer as for a missing file. Only loadString tells the two apart, by throwing
    // AssetUnreadable.
    bool exists(const std::string& path) const override { return path != _path && _files.exists(path); }

private:
    const MemoryAssetBundle& _files;
    std::string _path;
};

}  // namespace

// A language's room file that cannot be read gives way to English, as a missing
// one does, but it is a fault of the install and says so on standard error.
TEST(WorldRepository, AnUnreadableLanguageFileFallsBackToEnglishAndSaysSo) {
    MiniWorldFiles f;
    auto b = f.bundle();
    b.put("assets/data/l10n/en_US/rooms.json", R"([{"id": "forest_entrance", "name": "Edge"}, {"id": "cave_a"}])");
    b.put("assets/data/l10n/de/rooms.json", R"([{"id": "forest_entrance", "name": "Rand"}, {"id": "cave_a"}])");
    std::vector<std::string> lines;
    auto previous = diagnostics::installSink([&](diagnostics::Area area, std::string_view text) {
        // Lines from other areas are dropped, so the count below covers messages about assets
        // alone.
        if (area == diagnostics::Area::assets) lines.emplace_back(text);
    });
    const OneUnreadable bundle(b, "assets/data/l10n/de/rooms.json");
    EXPECT_EQ(WorldRepository("de", bundle).loadFromAssets().rooms.at("forest_entrance").name, "Edge");
    // The two repositories are separate temporaries and the bundle keeps no record of calls, so
    // the memory of having told must live outside both.
    WorldRepository("de", bundle).loadFromAssets();  // every session loads again: told once
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "assets/data/l10n/de/rooms.json: Permission denied; English is used instead");
    // A language without a file of its own is no fault: nothing is said.
    lines.clear();
    // From here the plain bundle is loaded, so the German file is absent instead of unreadable.
    // The room name is the same English one as before; what differs is the reason for the
    // fallback.
    b.remove("assets/data/l10n/de/rooms.json");
    EXPECT_EQ(load(b, "de").rooms.at("forest_entrance").name, "Edge");
    EXPECT_TRUE(lines.empty());
    diagnostics::installSink(std::move(previous));
}
