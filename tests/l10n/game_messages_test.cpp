/*
 * Checks how message catalogues are loaded from an asset bundle, how their templates are filled,
 * and how a platform locale becomes a language tag. The fixture tests put JSON text into an
 * in-memory bundle, load a tag and look at the table that comes back; the format tests build a
 * GameMessages straight from a table and need no bundle. Loaded catalogues sit in a cache shared
 * by the whole process, so tests that load clear it before and after. One test reads the real
 * catalogues from the source tree, so editing those files can make it fail.
 */
#include "l10n/game_messages.h"

#include <gtest/gtest.h>

#include "l10n/locale_tag.h"
#include "support/diagnostics.h"

using namespace vorn;

class GameMessagesLoad : public ::testing::Test {
protected:
    // The cache outlives a test, so a catalogue loaded earlier could hide what this test puts into
    // its bundle. Clearing on both sides also keeps this test's entries away from tests outside
    // the fixture.
    void SetUp() override { GameMessages::clearCache(); }
    void TearDown() override { GameMessages::clearCache(); }
    MemoryAssetBundle bundle;
};

TEST_F(GameMessagesLoad, FallsBackToEnglishAndCachesOnlyOwnFiles) {
    bundle.put(GameMessages::assetPath("en_US"), R"({"hello": "Hello"})");
    auto de = GameMessages::load("de", bundle);
    EXPECT_EQ((*de)["hello"], "Hello");
    // de fell back, so it is not cached: a later de file is seen at once.
    bundle.put(GameMessages::assetPath("de"), R"({"hello": "Hallo"})");
    auto de2 = GameMessages::load("de", bundle);
    EXPECT_EQ((*de2)["hello"], "Hallo");
    // Now de came from its own file and is cached.
    bundle.put(GameMessages::assetPath("de"), R"({"hello": "Servus"})");
    // Comparing pointers shows that the very same object is handed out: the bundle already says
    // "Servus", yet load returns what de2 holds.
    EXPECT_EQ(GameMessages::load("de", bundle).get(), de2.get());
    // Another language replaces the cache entry.
    auto en = GameMessages::load("en_US", bundle);
    // Loading en_US pushed de out, so this load reads the bundle again. With room for two
    // languages in the cache, "Hallo" would still come back.
    EXPECT_EQ((*GameMessages::load("de", bundle))["hello"], "Servus");
    (void)en;
}

TEST_F(GameMessagesLoad, RejectsWholeFilesWithNonTextValuesOrWrongShape) {
    bundle.put(GameMessages::assetPath("en_US"), R"({"a": "English"})");
    // A number among strings, a null, an array in place of an object, and broken JSON. The first
    // text also has a good "a": "Fr", so getting "English" shows that one bad value drops the
    // whole file and not just its own entry.
    for (const char* bad : {R"({"a": "Fr", "b": 3})", R"({"a": null})", R"(["a"])", "{broken"}) {
        bundle.put(GameMessages::assetPath("fr"), bad);
        // No clearCache is needed between rounds: a fallback is not cached, so the next bad text
        // is read afresh.
        EXPECT_EQ((*GameMessages::load("fr", bundle))["a"], "English") << bad;
    }
    // The fr file still holds the last broken text and now English is gone too. load must still
    // return an object, with an empty table, on which msg answers with the key itself.
    bundle.remove(GameMessages::assetPath("en_US"));
    auto empty = GameMessages::load("fr", bundle);
    EXPECT_TRUE(empty->table().empty());
    EXPECT_EQ(empty->msg("take_what", {{"x", 1}}), "take_what");
}

TEST_F(GameMessagesLoad, ALanguageFileLackingKeysSaysThoseInEnglishAndOnlyAMissingFileIsTold) {
    bundle.put(GameMessages::assetPath("en_US"),
               R"({"room_exits": "Exits: {dirs}", "map_layer_surface": "Hollowmere", "take_what": "Take what?"})");
    bundle.put(GameMessages::assetPath("fr"), R"({"take_what": "Prendre quoi ?"})");
    std::vector<std::string> told;
    auto old = diagnostics::installSink([&](diagnostics::Area, std::string_view text) { told.emplace_back(text); });
    auto fr = GameMessages::load("fr", bundle);
    // The template comes from English but is filled with the caller's values as usual.
    EXPECT_EQ(fr->msg("room_exits", {{"dirs", "nord"}}), "Exits: nord");
    EXPECT_EQ(fr->mapLayerName("surface"), "Hollowmere");
    EXPECT_EQ(fr->msg("take_what"), "Prendre quoi ?");
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(told.empty()) << told.front();
    GameMessages::clearCache();
    // A missing language file: English throughout, and one line however often it is loaded.
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*GameMessages::load("ko", bundle))["take_what"], "Take what?");
    // ASSERT and not EXPECT, because the next check indexes told[0].
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("assets/l10n/messages/ko.json: missing"), std::string::npos) << told[0];
    // A value here means that the English file cannot be used; the good file gives none, the
    // cut-off text below gives one.
    EXPECT_FALSE(GameMessages::englishProblem(bundle).has_value());
    bundle.put(GameMessages::assetPath("en_US"), "{cut");
    EXPECT_TRUE(GameMessages::englishProblem(bundle).has_value());
    diagnostics::installSink(old);
}

TEST(GameMessagesFormat, OnePassPlaceholders) {
    GameMessages m(GameMessages::Table{{"greet", "{a} and {b}"}, {"self", "<{a}>"}, {"unknown_command", "No '{cmd}'."}});
    EXPECT_EQ(m.msg("greet", {{"a", "{b}"}, {"b", "B"}}), "{b} and B");  // values are never rescanned
    // The value equals its own placeholder. A formatter that repeated until no placeholder was
    // left would never finish here.
    EXPECT_EQ(m.msg("self", {{"a", "{a}"}}), "<{a}>");
    EXPECT_EQ(m.msg("greet", {{"a", 7}}), "7 and {b}");  // missing entry stays as written
    EXPECT_EQ(m.msg("missing_key", {{"a", 1}}), "missing_key");
    EXPECT_EQ(m.unknownCommand("{cmd}{cmd}"), "No '{cmd}{cmd}'.");
    // Doubled braces are no escape: in "{{a}}" the inner {a} is replaced and the outer pair stays.
    // The last brace is never closed and is kept as text.
    EXPECT_EQ(GameMessages::format("{{a}} {", {{"a", "x"}}), "{x} {");
    // The key is "map_layer_" plus the layer's name; with no entry, that key is the answer, as for
    // missing_key above.
    EXPECT_EQ(m.mapLayerName("cave"), "map_layer_cave");
}

// Issue 12: lists and dialogue lines take their punctuation from the catalogue.
TEST(GameMessagesFormat, ListSeparatorAndDialogueLine) {
    GameMessages ja(GameMessages::Table{{"list_separator", "、"}, {"talk_dialogue_line", "{name}：「{text}」"}});
    // Equal names are neither merged nor counted, and the separator goes between entries: three
    // names take two, one name or an empty list takes none.
    EXPECT_EQ(ja.joinList({"狼", "狼", "熊"}), "狼、狼、熊");
    EXPECT_EQ(ja.joinList({"狼"}), "狼");
    EXPECT_EQ(ja.joinList({}), "");
    EXPECT_EQ(ja.talkDialogueLine("タムシン", "{text}"), "タムシン：「{text}」") << "one pass: the text is not rescanned";
    GameMessages en(GameMessages::Table{{"list_separator", ", "}, {"talk_dialogue_line", "{name}: “{text}”"}});
    EXPECT_EQ(en.joinList({"Grey Wolf", "Grey Wolf"}), "Grey Wolf, Grey Wolf");
    EXPECT_EQ(en.talkDialogueLine("Tamsin", "Easy…"), "Tamsin: “Easy…”");
}

// Korean tables write both forms of a particle after a name, "이(가)"; the name
// put in decides, by whether its last syllable ends in a consonant.
TEST(GameMessagesFormat, KoreanParticlesFollowTheNameTheyJoin) {
    // In the first four pairs the form before the bracket follows a consonant and the one inside
    // follows a vowel: 탐신이, 박쥐가. In "(으)로" the bracketed syllable is kept or dropped instead: 숲으로,
    // 바다로. A final ㄹ counts as a vowel there, so 동굴 gives 동굴로, though it is a consonant for the
    // other pairs.
    const GameMessages::Table table{{"is", "{name}이(가) 있다."},   {"topic", "{name}은(는) 동료다."},
                                    {"object", "{name}을(를) 주웠다."}, {"with", "{name}과(와) 함께"},
                                    {"toward", "{name}(으)로 간다."}};
    const GameMessages m(table);
    const struct {
        const char* key;
        const char* name;
        const char* shown;
    } cases[] = {
        {"is", "탐신", "탐신이 있다."},        {"is", "고블린", "고블린이 있다."},  {"is", "박쥐", "박쥐가 있다."},
        {"topic", "탐신", "탐신은 동료다."},   {"topic", "레오", "레오는 동료다."},
        {"object", "빵", "빵을 주웠다."},      {"object", "포션", "포션을 주웠다."},
        {"with", "탐신", "탐신과 함께"},       {"with", "레오", "레오와 함께"},
        {"toward", "동굴", "동굴로 간다."},    {"toward", "숲", "숲으로 간다."},   {"toward", "바다", "바다로 간다."},
        // Digits read as numerals (삼 ends in a consonant, 이 does not).
        {"object", "3", "3을 주웠다."},        {"object", "2", "2를 주웠다."},
        // A name that does not say keeps both forms.
        {"is", "Tom", "Tom이(가) 있다."},
    };
    for (const auto& c : cases) EXPECT_EQ(m.msg(c.key, {{"name", c.name}}), c.shown) << c.key << " " << c.name;
    // "에게" is for beings; a thing named by the log takes "에", whatever follows.
    const GameMessages hit(GameMessages::Table{{"hit", "{target}에게 {damage}의 피해."},
                                               {"resist", "{target}에게는 통하지 않았다."},
                                               {"thing_is", "{target}이(가) 흔들린다."}});
    // Whether the target is a being or a thing travels in the MsgArg, not in its text. The mark
    // changes 에게 alone; 이(가) still goes by the last syllable, as 문이 shows.
    const struct {
        const char* key;
        MsgArg target;
        const char* shown;
    } targets[] = {
        {"hit", MsgArg("회색 늑대"), "회색 늑대에게 1의 피해."},
        {"hit", MsgArg::thing("지하의 문"), "지하의 문에 1의 피해."},
        {"resist", MsgArg("박쥐"), "박쥐에게는 통하지 않았다."},
        {"resist", MsgArg::thing("균열 코어"), "균열 코어에는 통하지 않았다."},
        {"thing_is", MsgArg::thing("지하의 문"), "지하의 문이 흔들린다."},
    };
    // The damage argument is also passed to templates without {damage}, where it has no effect.
    for (const auto& c : targets)
        EXPECT_EQ(hit.msg(c.key, {{"target", c.target}, {"damage", 1}}), c.shown) << c.key << " " << c.target.text();
    // Outside a placeholder the text stays as written.
    EXPECT_EQ(GameMessages(GameMessages::Table{{"k", "이(가) {name}"}}).msg("k", {{"name", "빵"}}), "이(가) 빵");
}

TEST(GameMessagesFormat, OneEnemyIsAnnouncedInTheSingularWhereTheLanguageHasALineForIt) {
    const GameMessages ru(GameMessages::Table{{"list_separator", ", "},
                                              {"combat_enemies_appeared", "Враги наступают: {names}!"},
                                              {"combat_enemy_appeared", "Враг наступает: {names}!"}});
    EXPECT_EQ(ru.combatEnemiesAppeared(std::vector<std::string>{"Волк"}), "Враг наступает: Волк!");
    // The number of entries decides, not the number of different names: two equal wolves take the
    // plural line.
    EXPECT_EQ(ru.combatEnemiesAppeared(std::vector<std::string>{"Волк", "Волк"}), "Враги наступают: Волк, Волк!");
    // Without the singular key the plural line serves one enemy too, so no raw key reaches the
    // player.
    const GameMessages old(GameMessages::Table{{"combat_enemies_appeared", "Enemies: {names}!"}});
    EXPECT_EQ(old.combatEnemiesAppeared(std::vector<std::string>{"Wolf"}), "Enemies: Wolf!");
}

// The first new game plus is cycle 1 and the second playthrough: "Cycle 1" where
// a language counts cycles, "2周目" where it counts playthroughs.
TEST(GameMessagesFormat, ANewCycleIsGivenAsACycleAndAsThePlaythroughItMakes) {
    // The methods offer both numbers, and the template picks one by its placeholder: cycle 1 is
    // {cycle} 1 and {playthrough} 2.
    const GameMessages counted(GameMessages::Table{{"score_ng_cycle", " · {playthrough}周目"},
                                                   {"ng_plus_started", "{playthrough}周目の始まりだ。"}});
    EXPECT_EQ(counted.scoreNgCycle(1), " · 2周目");
    EXPECT_EQ(counted.ngPlusStarted(1), "2周目の始まりだ。");
    // The argument is the largest 32-bit int, so the one has to be added in a wider type; signed
    // overflow would be undefined.
    EXPECT_EQ(counted.scoreNgCycle(2147483647), " · 2147483648周目") << "one more than the largest cycle";
    const GameMessages cycles(GameMessages::Table{{"score_ng_cycle", " · Cycle {cycle}"}});
    EXPECT_EQ(cycles.scoreNgCycle(1), " · Cycle 1");
}

// The shipped catalogues: the languages that count playthroughs call the first
// new cycle the second one; the others name it cycle 1.
TEST(GameMessagesShipped, TheFirstNewCycleIsTheSecondPlaythroughWhereALanguageCountsThem) {
    // This test has no fixture to empty the cache for it.
    GameMessages::clearCache();
    const DirectoryAssetBundle shipped(VORN_SOURCE_ROOT);
    const struct {
        const char* tag;
        const char* cycle;  // how the score line names cycle 1
        const char* wrong;  // what it must not say
    } cases[] = {
        {"ja", "2周目", "1周目"},     {"zh_Hans", "第 2 周目", "第 1 周目"}, {"zh_Hant", "第 2 周目", "第 1 周目"},
        {"ko", "2회차", "1회차"},     {"en_US", "Cycle 1", "Cycle 2"},      {"de", "Zyklus 1", "Zyklus 2"},
        {"fr", "Cycle 1", "Cycle 2"}, {"es_ES", "Ciclo 1", "Ciclo 2"},      {"it", "Ciclo 1", "Ciclo 2"},
        {"pt_BR", "Ciclo 1", "Ciclo 2"}, {"ru", "Цикл 1", "Цикл 2"},
    };
    for (const auto& c : cases) {
        const auto m = GameMessages::load(c.tag, shipped);
        const std::string score = m->scoreNgCycle(1);
        const std::string started = m->ngPlusStarted(1);
        EXPECT_NE(score.find(c.cycle), std::string::npos) << c.tag << ": " << score;
        EXPECT_EQ(score.find(c.wrong), std::string::npos) << c.tag << ": " << score;
        // The start line is not required to contain c.cycle; it just must not give the wrong
        // number.
        EXPECT_EQ(started.find(c.wrong), std::string::npos) << c.tag << ": " << started;
        // Unfilled placeholders stay as written, so a leftover brace points to a name in the
        // catalogue that the method does not supply.
        for (const std::string& text : {score, started})
            EXPECT_EQ(text.find('{'), std::string::npos) << c.tag << " leaves a placeholder: " << text;
    }
    GameMessages::clearCache();
}

TEST(LocaleTagTest, FromLocaleAndResolve) {
    struct Case {
        PlatformLocale locale;
        const char* tag;
    };
    // For Chinese the region outranks the script: Hans with TW gives zh_Hant. Without a region the
    // script decides, and with neither it is zh_Hans. Case does not matter. For the other
    // languages the region is ignored, so pt with PT gives pt_BR, and an unsupported language such
    // as nl gives en_US.
    const Case cases[] = {
        {{"zh", "Hans", "TW"}, "zh_Hant"}, {{"zh", "", "SG"}, "zh_Hans"}, {{"ZH", "HANT", ""}, "zh_Hant"},
        {{"zh", "", "hk"}, "zh_Hant"},     {{"zh", "", ""}, "zh_Hans"},   {{"en", "", "GB"}, "en_US"},
        {{"pt", "", "PT"}, "pt_BR"},       {{"es", "", "MX"}, "es_ES"},   {{"DE", "", ""}, "de"},
        {{"nl", "", ""}, "en_US"},         {{"ru", "", "RU"}, "ru"},
    };
    for (const auto& c : cases) EXPECT_EQ(LocaleTag::fromLocale(c.locale), c.tag) << c.locale.language;
    EXPECT_EQ(LocaleTag::resolve(std::vector<PlatformLocale>{{"fr", "", ""}, {"de", "", ""}}), "fr");
    // The first locale alone counts: nl is unsupported, and the supported fr behind it is not
    // tried.
    EXPECT_EQ(LocaleTag::resolve(std::vector<PlatformLocale>{{"nl", "", ""}, {"fr", "", ""}}), "en_US");
    EXPECT_EQ(LocaleTag::resolve(std::nullopt), "en_US");
    EXPECT_EQ(LocaleTag::resolve(std::vector<PlatformLocale>{}), "en_US");
    auto parsed = LocaleTag::parseLocaleName("zh-Hant-TW");
    EXPECT_EQ(parsed.script, "Hant");
    EXPECT_EQ(parsed.region, "TW");
    EXPECT_EQ(LocaleTag::fromLocale(LocaleTag::parseLocaleName("pt_BR.UTF-8")), "pt_BR");
}
