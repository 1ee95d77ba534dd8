/*
 * Feeds small JSON records to the fromJson readers of the domain models and checks what comes out:
 * defaults, tolerance for odd spellings, rounding, and entries that are dropped. Later checks in
 * most tests use the parsed object, for example to build a label, pick banter lines, compose a
 * room description or look up a map layer. The tests share no state beyond the parsing helper, so
 * they can run in any order. Expected values are written out by hand, so a changed default or
 * fallback in a reader shows up here as a failed comparison.
 */
#include <gtest/gtest.h>

#include "domain/combat/status_effect.h"
#include "domain/models/entities.h"
#include "l10n/game_messages.h"

using namespace vorn;

namespace {
Json j(const char* text) { return Json::parse(text); }
}  // namespace

// A fractional weight is cut, not rounded, so 2.7 becomes 2. An explicit empty icon is kept as it
// is, and iconAsset() then builds the path from the id. An absent icon, as in the potion record,
// is filled with that same kind of path while reading.
TEST(ItemRecord, DefaultsAndNumberRules) {
    auto it = ItemDefinition::fromJson(j(R"({"id": "anvil", "name": "Anvil", "weight": 2.7, "icon": ""})"));
    EXPECT_EQ(it.weight, 2);
    EXPECT_EQ(it.type, ItemType::treasure);
    EXPECT_TRUE(it.stackable());
    EXPECT_EQ(it.icon, "");
    EXPECT_EQ(it.iconAsset(), "assets/images/items/anvil.png");
    EXPECT_EQ(it.label(), "Anvil");
    // The type word is matched without regard to case, and an emoji, when there is one, goes in
    // front of the name in the label.
    auto potion = ItemDefinition::fromJson(j(R"({"id": "p", "name": "P", "type": "Potion", "emoji": "🧪"})"));
    EXPECT_EQ(potion.type, ItemType::potion);
    EXPECT_EQ(potion.label(), "🧪 P");
    EXPECT_EQ(potion.icon, "assets/images/items/p.png");
    // With skill charges as its only effect, the item counts as a pure skill restorer, and such an
    // item is refused outside combat.
    auto tonic = ItemDefinition::fromJson(j(R"({"id": "t", "name": "T", "skill_charges": 1})"));
    EXPECT_TRUE(tonic.isSkillRestoreOnly());
    EXPECT_TRUE(tonic.blockedOutsideCombat());
}

TEST(MonsterRecord, RankSpeedAiAndDialog) {
    struct Case {
        const char* json;
        MonsterRank rank;
        int speed;
        EnemyAiType ai;
    };
    // Rank sets the default speed: normal 5, elite 6, boss 7. An explicit speed beats it, so the
    // boss with speed 2 stays at 2. Rank and AI words ignore case, and both "LowHP" and "low_hp"
    // are understood, but "low-hp" is not. An unknown word such as "legend" falls back to normal
    // instead of failing.
    const Case cases[] = {
        {R"({"rank": "elite"})", MonsterRank::elite, 6, EnemyAiType::normal},
        {R"({"rank": "Boss", "ai": "LowHP"})", MonsterRank::boss, 7, EnemyAiType::lowHpTarget},
        {R"({"rank": "legend", "ai": "low-hp"})", MonsterRank::normal, 5, EnemyAiType::normal},
        {R"({"rank": "boss", "speed": 2, "ai": "BOSS"})", MonsterRank::boss, 2, EnemyAiType::boss},
        {R"({"ai": "low_hp"})", MonsterRank::normal, 5, EnemyAiType::lowHpTarget},
    };
    for (const auto& c : cases) {
        // The table holds only the fields under test, so the remaining ones are added here before
        // reading. No exp is given, which makes the 10 checked below a default.
        Json rec = j(c.json);
        rec["id"] = "m";
        rec["name"] = "M";
        rec["hp"] = 10;
        rec["atk"] = 3;
        auto m = MonsterState::fromJson(rec);
        EXPECT_EQ(m.rank, c.rank) << c.json;
        EXPECT_EQ(m.speed, c.speed) << c.json;
        EXPECT_EQ(m.aiType, c.ai) << c.json;
        EXPECT_EQ(m.hp, 10);
        EXPECT_EQ(m.exp, 10);
    }
    // A plain string is shorthand for a dialog with one entry, stored under "taunt". A value of an
    // unusable kind, here the number 5, still gives a non-null but empty dialog, so the pointer
    // can be followed without a check.
    auto taunt = MonsterState::fromJson(j(R"({"id":"m","name":"M","hp":1,"atk":1,"dialog":"Grr"})"));
    EXPECT_EQ(taunt.dialog->at("taunt"), "Grr");
    auto none = MonsterState::fromJson(j(R"({"id":"m","name":"M","hp":1,"atk":1,"dialog":5})"));
    EXPECT_TRUE(none.dialog->empty());
    // A copy for a fight shares the never-changed parts and owns its live values.
    auto copy = taunt.clone();
    // Changing the copy's hit points must leave the source alone, while the equal dialog pointers
    // show that the dialog itself was not duplicated. Writing to the dialog through one monster
    // would therefore change it for the other.
    copy.hp = 0;
    EXPECT_EQ(taunt.hp, 1);
    EXPECT_EQ(copy.dialog.get(), taunt.dialog.get());
}

TEST(CombatEffects, EntriesAndCounterRules) {
    // The cast lets the address of a temporary be taken. The temporary lives until the end of this
    // full expression, so the pointer is good for the call and no longer.
    auto list = CombatEffectApplication::listFromJson(
        &static_cast<const Json&>(j(R"([
            {"effect": "poison", "effect_id": "regen", "potency": 2.5, "chance": 1},
            {"effect_id": "regen"},
            {"cleanse": "poison"},
            {"cleanse": []},
            {"cleanse": ["poison"]}
        ])")),
        "Item x");
    // Five entries give three results: the two that name an effect and a single cleanse. The empty
    // cleanse list is among those dropped, because it would do nothing. When both keys are
    // present, "effect" wins over "effect_id", and a potency of 2.5 is cut to 2.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].effectId, "poison");
    EXPECT_EQ(list[0].potency, 2);
    EXPECT_DOUBLE_EQ(list[0].chance, 1.0);
    EXPECT_EQ(list[1].effectId, "regen");
    EXPECT_EQ(list[2].effectId, "");
    EXPECT_EQ(list[2].cleanse, std::vector<std::string>{"poison"});
    // A value that is not an array reads as no effects at all, without an exception.
    const Json notArray = "x";
    EXPECT_TRUE(CombatEffectApplication::listFromJson(&notArray, "x").empty());

    // The set {a, c} satisfies counter_any through c but lacks b from counter_all, so it is no
    // counter. The set {a, b} has no c and still counts, so counter_any is not required once
    // counter_all is met. Only then does the with_counter multiplier of 2 apply.
    auto rules = CombatRules::fromJson(j(R"({"counter_all": ["a", "b"], "counter_any": ["c"],
        "with_counter": {"player_damage_mult": 2}})"), "Monster m");
    EXPECT_FALSE(rules.hasCounter({"a", "c"}));  // all-list wins over any-list
    EXPECT_TRUE(rules.hasCounter({"a", "b"}));
    EXPECT_DOUBLE_EQ(rules.modifiersFor({"a", "b"}).playerDamageMult, 2.0);
    // Rules read from an empty object must be neutral: every set counters them, and the multiplier
    // stays at 1.0 so damage is unchanged.
    auto bare = CombatRules::fromJson(Json::object(), "Monster m");
    EXPECT_TRUE(bare.hasCounter({}));  // nothing to counter: always countered
    EXPECT_DOUBLE_EQ(bare.modifiersFor({}).enemyIncomingMult, 1.0);
}

TEST(CompanionRecord, DefaultsAndNpcAppearance) {
    auto c = CompanionState::fromJson(j(R"({"id": "c", "name": "C", "desc": "own", "emoji": "🙂"})"));
    EXPECT_EQ(c.hp, 50);
    EXPECT_EQ(c.maxHp, 50);
    EXPECT_EQ(c.skillCharges, 2);
    EXPECT_EQ(c.skillChargeMax, 2);
    auto npc = NpcState::fromJson(j(R"({"id": "n", "name": "N", "emoji": "🧙"})"));
    // The result takes the NPC's emoji and id, and a portrait path built from that id. The
    // companion keeps its own name, and also its own description, since the NPC record has none.
    auto looks = c.withNpcAppearance(npc);
    EXPECT_EQ(looks.emoji, "🧙");
    EXPECT_EQ(looks.desc, "own");
    EXPECT_EQ(looks.portrait, "assets/images/portraits/n.png");
    EXPECT_EQ(looks.npcId, "n");
    EXPECT_EQ(looks.name, "C");
    // A negative maximum of charges is raised to 0, not replaced by the default of 2.
    auto negative = CompanionState::fromJson(j(R"({"id": "c", "name": "C", "skill_charges_max": -3})"));
    EXPECT_EQ(negative.skillChargeMax, 0);

    // The table holds one line only. The banter key is built from the role, read here from "MAGE"
    // without regard to case. The recruit text has no entry, so its key comes back in place of a
    // message.
    GameMessages m(GameMessages::Table{{"companion_banter_mage", "Sparks!"}});
    auto mage = CompanionState::fromJson(j(R"({"id": "c", "name": "Ivo", "role": "MAGE", "emoji": "🔮"})"));
    EXPECT_EQ(mage.banter(m), "[🔮 Ivo] Sparks!");
    EXPECT_EQ(mage.getBonus().dmg, 5);
    EXPECT_EQ(mage.getBonus().def, -1);
    EXPECT_EQ(mage.recruitDisplay(m), "companion_recruit_default");
}

// Which victory lines a companion may say after a fight: only those true of it,
// among those the catalogue has.
TEST(CompanionRecord, BanterVariantsAreTheLinesTrueOfTheFight) {
    // Each role gets three lines, and the variant number is one less than the key's suffix: the
    // bare key is variant 0, "_2" is 1 and "_3" is 2.
    GameMessages::Table full;
    for (CompanionRole role : kAllCompanionRoles) {
        const std::string key = "companion_banter_" + std::string(name(role));
        full.set(key, "1");
        full.set(key + "_2", "2");
        full.set(key + "_3", "3");
    }
    // The same catalogue without the mage's variant 2, which is the one line a mage can say
    // without having cast anything.
    GameMessages::Table noMageThird = full;
    noMageThird.erase("companion_banter_mage_3");

    struct Case {
        const char* name;
        CompanionRole role;
        VictoryScene scene;
        // A reference, so both tables must outlive the case list. The copy is made when
        // GameMessages is built in the loop.
        const GameMessages::Table& table;
        std::vector<int> variants;
    };
    // The allies count includes the hero, so 2 means one companion alone with the hero, the only
    // case where the warrior's variant 1 is true. The mage's variants 0 and 1 need a spell that
    // struck, and the healer's variant 0 needs somebody hurt. Rogue and scout lines have no
    // condition. The result may be empty, as for the mage whose only true line is absent from the
    // table.
    const Case cases[] = {
        {"warrior beside the hero alone", CompanionRole::warrior, {.allies = 2}, full, {0, 1, 2}},
        {"warrior in a party of three", CompanionRole::warrior, {.allies = 3}, full, {0, 2}},
        {"warrior in a party of four", CompanionRole::warrior, {.allies = 4, .ownSkillStruck = true}, full, {0, 2}},
        {"mage whose spell struck", CompanionRole::mage, {.allies = 2, .ownSkillStruck = true}, full, {0, 1, 2}},
        {"mage who cast nothing", CompanionRole::mage, {.allies = 2, .anyoneHurt = true}, full, {2}},
        {"mage with nothing true left to say", CompanionRole::mage, {.allies = 2}, noMageThird, {}},
        {"healer with cuts to see to", CompanionRole::healer, {.allies = 3, .anyoneHurt = true}, full, {0, 1, 2}},
        {"healer, nobody hurt", CompanionRole::healer, {.allies = 3}, full, {1, 2}},
        {"rogue says anything", CompanionRole::rogue, {.allies = 4}, full, {0, 1, 2}},
        {"scout says anything", CompanionRole::scout, {.allies = 2}, full, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanionState companion;
        companion.role = c.role;
        EXPECT_EQ(companion.banterVariants(GameMessages(c.table), c.scene), c.variants);
    }
}

TEST(RoomRecord, ExitsPartsAndComposedDescription) {
    auto room = RoomState::fromJson(j(R"({
        "id": "r", "name": "R", "desc": "  A hall.  ",
        "exits": {"North": "x", "up": "attic", "sideways": "y"},
        "monster_id": "solo", "monster_ids": ["a", "b"],
        "desc_parts": [
            "just text",
            {"text": "   "},
            {"text": " Always. "},
            {"text": "Lamp lit.", "when": {"flag": "lamp"}},
            {"text": "Nothing carried.", "when": {"inventory_missing_all": ["k1", "k2"]}},
            {"text": "Key on floor.", "when": {"has_item": "k1"}},
            {"text": "Black ahead.", "when": {"light": false}},
            {"text": "Your light shows the way.", "when": {"light": true}}
        ]})"));
    // Exit keys must match exactly, so "North" with a capital and the unknown "sideways" are both
    // dropped and only "up" remains.
    ASSERT_EQ(room.exits.size(), 1u);
    EXPECT_EQ(room.exits.at(Direction::up), "attic");
    // One of the eight entries does not become a part, and neither the bare string nor the blank
    // text ever reaches the composed description below.
    EXPECT_EQ(room.descParts->size(), 7u);
    // When both fields are given, the monster_ids list replaces the single monster_id; "solo" is
    // not added to it.
    EXPECT_EQ(room.resolveMonsterIds(), (std::vector<std::string>{"a", "b"}));

    // Both variables are captured by reference in the tests below, so changing them later changes
    // the answers without rebuilding the DescTests object.
    std::unordered_set<std::string> held{"k2"};
    bool lit = true;
    DescTests tests{[](const std::string& f) { return f == "lamp"; },
                    [&](const std::string& id) { return held.count(id) > 0; },
                    [](const std::string&) { return true; },
                    [&] { return lit; }};
    // Only k2 is carried, which is enough to make inventory_missing_all fail. The item k1 is not
    // in the room yet, so the key line is missing too. Texts are trimmed and joined with one line
    // break each.
    EXPECT_EQ(room.composedDesc(tests), "A hall.\nAlways.\nLamp lit.\nYour light shows the way.");
    held.clear();
    lit = false;
    // has_item asks about the room's floor, not the inventory: held is empty here and the line
    // still appears once k1 lies in the room.
    room.items = {"k1"};
    EXPECT_EQ(room.composedDesc(tests), "A hall.\nAlways.\nLamp lit.\nNothing carried.\nKey on floor.\nBlack ahead.");
    tests.lit = nullptr;  // nobody to ask: no light
    EXPECT_EQ(room.composedDesc(tests), "A hall.\nAlways.\nLamp lit.\nNothing carried.\nKey on floor.\nBlack ahead.");
    // The light condition must be a real boolean. A string is refused while reading, instead of
    // being taken as true or false.
    EXPECT_THROW(RoomState::fromJson(j(R"({"id": "w", "name": "W",
        "desc_parts": [{"text": "?", "when": {"light": "off"}}]})")), TypeError);

    auto bare = RoomState::fromJson(j(R"({"id": "b", "name": "B", "monster_id": "solo",
        "desc_parts": [{"text": "Only line."}]})"));
    // Without a base description there is no leading line break, and a lone monster_id turns into
    // a list of one.
    EXPECT_EQ(bare.composedDesc(tests), "Only line.");
    EXPECT_EQ(bare.resolveMonsterIds(), std::vector<std::string>{"solo"});
}

TEST(MapPlacement, FormsPositionsAndHomeLayers) {
    // These are named variables because the table builder is given their addresses, so they have
    // to stay alive during the call.
    const Json single = j(R"({"layer": "cave", "x": 2, "y": 1})");
    const Json wrongCase = j(R"({"layer": "Cave", "x": 2, "y": 1})");
    const Json several = j(R"({"layers": {"surface": {"x": 1, "y": 1}, "cave": {"x": 4, "y": 0, "emoji": 7}}})");
    const Json tower = j(R"({"layer": "vezaz", "x": 0, "y": 0})");
    const Json towerWord = j(R"({"layer": "tower", "x": 0, "y": 1})");
    const Json noXY = j(R"({"layer": "site"})");
    // Each row is an emoji, a room id and a pointer to the placement, which may be null for a room
    // that has none.
    auto table = buildMapMetaFromRooms({{"🏠", "a", &single}, {"🏠", "b", &wrongCase}, {"🏠", "c", &several},
                                        {"🏠", "d", nullptr}, {"🏠", "vezaz_base", &single}, {"", "t", &tower},
                                        {"", "t2", &towerWord}, {"", "s", &noXY}});
    EXPECT_EQ(mapPos("a", MapLayer::cave, table), (MapPosition{2, 1, "🏠"}));
    EXPECT_FALSE(mapPos("a", MapLayer::surface, table));
    // Layer names are case-sensitive. "Cave" is not recognised, so the room lands on the surface
    // with its coordinates kept.
    EXPECT_EQ(mapPos("b", MapLayer::surface, table), (MapPosition{2, 1, "🏠"}));
    // A placement's own emoji replaces the room's, and a number given there is turned into text, 7
    // becoming "7".
    EXPECT_EQ(mapPos("c", MapLayer::cave, table), (MapPosition{4, 0, "7"}));
    EXPECT_EQ(mapLayerOfRoom("c", table), MapLayer::surface);
    EXPECT_FALSE(mapPos("d", MapLayer::surface, table));
    EXPECT_EQ(mapLayerOfRoom("d", table), MapLayer::surface);
    // This id has the same cave placement as room a, yet its home is the surface: the id overrides
    // what the placement says.
    EXPECT_EQ(mapLayerOfRoom("vezaz_base", table), MapLayer::surface);
    EXPECT_EQ(mapLayerOfRoom("a", table), MapLayer::cave);
    EXPECT_EQ(mapLayerOfRoom("t", table), MapLayer::tower);
    EXPECT_EQ(mapLayerOfRoom("t2", table), MapLayer::tower);
    // A layer without coordinates still sets the home layer, but gives no position to draw. A room
    // unknown to the table has the surface as its home.
    EXPECT_EQ(mapLayerOfRoom("s", table), MapLayer::site);
    EXPECT_FALSE(mapPos("s", MapLayer::site, table));
    EXPECT_EQ(mapLayerOfRoom("unknown", table), MapLayer::surface);
}

TEST(StatusEffectRecord, DefaultsPolicyAndRegistryOrder) {
    auto s = StatusEffectSpec::fromJson(j(R"({"id": "dazed"})"));
    EXPECT_EQ(s.name, "dazed");
    EXPECT_EQ(s.emoji, "✨");
    EXPECT_EQ(s.duration, 1);
    EXPECT_EQ(s.stackPolicy, StatusStackPolicy::replace);
    EXPECT_EQ(s.maxStacks, 1);
    // The policy word is case-sensitive, so a capital S makes it unknown and it falls back to
    // replace.
    EXPECT_EQ(StatusEffectSpec::fromJson(j(R"({"id": "x", "stack": "StackIntensity"})")).stackPolicy,
              StatusStackPolicy::replace);
    EXPECT_EQ(StatusEffectSpec::fromJson(j(R"({"id": "x", "stack": "refreshDuration", "duration": 2.9})")).duration, 2);
    // At least one stack is always allowed, so 0 is raised to 1.
    EXPECT_EQ(StatusEffectSpec::fromJson(j(R"({"id": "x", "max_stacks": 0})")).maxStacks, 1);
    auto reg = StatusEffectRegistry::fromSpecs({StatusEffectSpec::fromJson(j(R"({"id": "a", "duration": 1})")),
                                                StatusEffectSpec::fromJson(j(R"({"id": "b"})")),
                                                StatusEffectSpec::fromJson(j(R"({"id": "a", "duration": 5})"))});
    // The second "a" replaces the first one's data but keeps its place in the order, so the keys
    // stay a, b while the duration becomes 5. An unknown id gives a null pointer that callers must
    // check.
    EXPECT_EQ(reg.all().keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(reg.spec("a")->duration, 5);
    EXPECT_EQ(reg.spec("zzz"), nullptr);
}

TEST(Directions, SaveSpellingsAndWorldKeys) {
    // The lenient reader trims spaces, ignores case and accepts single letters, but wants a whole
    // word: "northwest" is not taken as north. The world-key reader accepts the exact lower-case
    // word, which is why a room exit written "North" is dropped.
    EXPECT_EQ(directionFromString(" N "), Direction::north);
    EXPECT_EQ(directionFromString("Up"), Direction::up);
    EXPECT_EQ(directionFromString("d"), Direction::down);
    EXPECT_FALSE(directionFromString("northwest"));
    EXPECT_FALSE(directionFromWorldKey("North"));
    EXPECT_EQ(directionFromWorldKey("west"), Direction::west);
}
