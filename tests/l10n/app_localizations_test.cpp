/*
 * Checks the game's interface texts from two sides: the embedded JSON tables as data, and the
 * answers AppLocalizations gives at run time. The table tests first hold each supported table
 * against the member and argument names the program declares, with en_US as the yardstick for
 * placeholders, and then compare the program's output with the parsed JSON for a choice of
 * variants. The later tests pin exact wording, the lookup from a platform locale to a variant, the
 * error for an unsupported one, and the insertion of arguments. The current language is shared
 * state: the test that calls setCurrent puts en_US back before it ends.
 */
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "l10n/locale_tag.h"

using namespace vorn;
using Fmt = AppLocalizations::Format;
using Txt = AppLocalizations::Text;

namespace {

const AppLocalizations& byTag(std::string_view tag) { return AppLocalizations::forLanguageTag(tag); }

// Maps each placeholder name to how often it occurs: "{a} or {a}, {b}" gives a=2, b=1, and a text
// without placeholders gives an empty map. Braces around anything but word characters, such as "{a
// b}", are not counted here; withoutPlaceholders leaves them standing, so the brace check finds
// them.
std::map<std::string, int> placeholderCounts(const std::string& templ) {
    static const std::regex placeholder(R"(\{(\w+)\})");
    std::map<std::string, int> counts;
    for (auto it = std::sregex_iterator(templ.begin(), templ.end(), placeholder); it != std::sregex_iterator(); ++it)
        ++counts[(*it)[1].str()];
    return counts;
}

// Removes the well-formed placeholders only, so a brace that remains belongs to a broken one: "{a}
// and {b" becomes " and {b".
std::string withoutPlaceholders(const std::string& templ) {
    static const std::regex placeholder(R"(\{\w+\})");
    return std::regex_replace(templ, placeholder, "");
}

// Parses the table anew on each call and returns an independent value. Malformed JSON makes parse
// throw, which fails the calling test.
nlohmann::json tableJson(std::string_view tag) {
    return nlohmann::json::parse(AppLocalizations::embeddedTable(tag));
}

// The fifteen variants, reached the way the shell reaches them.
const std::vector<std::string> kVariantNames = {"en", "en_US", "es", "es_ES", "pt", "pt_BR", "zh", "zh_Hans",
                                                "zh_Hant", "de", "fr", "it", "ja", "ko", "ru"};

}  // namespace

// ---- The tables as a translator edits them ---------------------------------------

TEST(AppTextTables, EveryLanguageDefinesEveryMemberWithItsArguments) {
    const nlohmann::json english = tableJson("en_US");
    // Texts and formats go into one set, so a name used by both would collapse into one entry and
    // lower the count checked below.
    std::set<std::string> members;
    for (std::size_t i = 0; i < AppLocalizations::textCount; ++i)
        members.emplace(AppLocalizations::memberName(static_cast<Txt>(i)));
    for (std::size_t i = 0; i < AppLocalizations::formatCount; ++i)
        members.emplace(AppLocalizations::memberName(static_cast<Fmt>(i)));
    // Adding or removing a member means changing this number. It is an ASSERT because the
    // comparisons below are of little use with a wrong list of names.
    ASSERT_EQ(members.size(), 239u);

    for (std::string_view tag : LocaleTag::supportedTags) {
        SCOPED_TRACE(std::string(tag));
        const nlohmann::json table = tableJson(tag);
        // The default "" turns a missing "@@locale" into an ordinary mismatch instead of an
        // exception.
        EXPECT_EQ(table.value("@@locale", ""), tag);
        for (const auto& [key, value] : table.items()) {
            // rfind with position 0 tests for a prefix, so metadata such as "@@locale" and
            // "@@variants" is not taken for a member. A misspelt key is reported twice: as unknown
            // here and, under its proper name, as missing below.
            if (key.rfind("@", 0) == 0) continue;
            EXPECT_TRUE(members.count(key)) << "unknown member " << key;
        }
        for (std::size_t i = 0; i < AppLocalizations::textCount; ++i) {
            const std::string name(AppLocalizations::memberName(static_cast<Txt>(i)));
            // This check has to come before table[name]: on a const json, operator[] requires the
            // key to exist. The failure is not fatal, so one run lists all the missing members.
            if (!table.contains(name) || !table[name].is_string()) {
                ADD_FAILURE() << "missing " << name;
                continue;
            }
            const std::string text = table[name];
            EXPECT_FALSE(text.empty()) << name;
            // Plain texts take no arguments, so a brace in one would reach the screen as it
            // stands.
            EXPECT_EQ(text.find_first_of("{}"), std::string::npos) << name;
        }
        for (std::size_t i = 0; i < AppLocalizations::formatCount; ++i) {
            const auto id = static_cast<Fmt>(i);
            const std::string name(AppLocalizations::memberName(id));
            if (!table.contains(name) || !table[name].is_string()) {
                ADD_FAILURE() << "missing " << name;
                continue;
            }
            const std::string templ = table[name];
            // Same arguments, as often as English uses them; a misspelt
            // placeholder would print as text and leave a brace behind.
            auto expected = placeholderCounts(english[name]);
            // English names the skill label twice, once in the list of keys and once in "For S,
            // …". Japanese and Korean name it only in the list, so their expected count drops from
            // 2 to 1, while the other arguments keep the English counts.
            if (name == "tutorialCombatStepCommands" && (tag == "ja" || tag == "ko")) expected["skillLabel"] = 1;
            // Comparing whole maps catches a missing name, an extra name and a wrong count at
            // once.
            EXPECT_EQ(placeholderCounts(templ), expected) << name << ": " << templ;
            EXPECT_EQ(withoutPlaceholders(templ).find_first_of("{}"), std::string::npos) << name;
        }
    }
    // English itself names exactly the declared arguments.
    for (std::size_t i = 0; i < AppLocalizations::formatCount; ++i) {
        const auto id = static_cast<Fmt>(i);
        // Both calls must refer to the same sequence, since the begin of one and the end of the
        // other form a single range.
        std::set<std::string> declared(AppLocalizations::argumentNames(id).begin(),
                                       AppLocalizations::argumentNames(id).end());
        // A set, because repetition does not matter here: skillLabel occurs twice in English but
        // is declared as one argument.
        std::set<std::string> used;
        for (const auto& [arg, n] : placeholderCounts(english[std::string(AppLocalizations::memberName(id))]))
            used.insert(arg);
        // Fails for a placeholder nobody declared as well as for a declared argument the text
        // leaves out. As the loop above ties the other tables to English, this ties them to the
        // declarations too.
        EXPECT_EQ(used, declared) << AppLocalizations::memberName(id);
    }
}

// In the source pairs, the first name is the table to read and the second the entry under
// "@@variants" that overrides it; an empty second name means no overrides.
TEST(AppTextTables, TheProgramAnswersWhatTheTablesSay) {
    // Each variant against its file (Portuguese outside Brazil with its overrides);
    // formats are called with the argument names as values to expose the pieces.
    const std::map<std::string, std::pair<std::string, std::string>> sources = {
        {"en_US", {"en_US", ""}}, {"en", {"en_US", ""}},     {"pt_BR", {"pt_BR", ""}}, {"pt", {"pt_BR", "pt"}},
        {"zh", {"zh_Hans", ""}},  {"zh_Hant", {"zh_Hant", ""}}, {"ja", {"ja", ""}},   {"ru", {"ru", ""}}};
    for (const auto& entry : sources) {
        // Named references, not a structured binding: clang 14 cannot capture one in a lambda.
        const std::string& variant = entry.first;
        const std::pair<std::string, std::string>& source = entry.second;
        SCOPED_TRACE(variant);
        const auto& texts = byTag(variant);
        // Stops here on a wrong variant, which would otherwise bring a mismatch for member after
        // member.
        ASSERT_EQ(texts.localeName(), variant);
        const nlohmann::json file = tableJson(source.first);
        // An override wins and anything it does not list falls back to the top level of the table.
        // The empty() test comes first so that "@@variants" is not looked up in tables used
        // without overrides. The declared return type converts the json value to a string.
        auto expected = [&](const std::string& name) -> std::string {
            if (!source.second.empty() && file["@@variants"][source.second].contains(name))
                return file["@@variants"][source.second][name];
            return file[name];
        };
        for (std::size_t i = 0; i < AppLocalizations::textCount; ++i) {
            const auto id = static_cast<Txt>(i);
            EXPECT_EQ(texts.text(id), expected(std::string(AppLocalizations::memberName(id))));
        }
        for (std::size_t i = 0; i < AppLocalizations::formatCount; ++i) {
            const auto id = static_cast<Fmt>(i);
            std::vector<std::string> args;
            // With "{skillLabel}" passed as the value of skillLabel, the formatted result must
            // equal the raw template. A value put in the wrong place would show up as a different
            // name there.
            for (auto n : AppLocalizations::argumentNames(id)) args.push_back("{" + std::string(n) + "}");
            // The views point into args, so they are made only after the last push_back, which
            // could otherwise move the strings, and args has to outlive the format call.
            const std::vector<std::string_view> views(args.begin(), args.end());
            EXPECT_EQ(texts.format(id, views), expected(std::string(AppLocalizations::memberName(id))));
        }
    }
}

// ---- Rules the languages share, and where they part ------------------------------

TEST(AppTextRules, HoldInEveryLanguage) {
    for (const auto& variant : kVariantNames) {
        SCOPED_TRACE(variant);
        const auto& t = byTag(variant);
        // The title, the gear label and the menu label must share one wording, so a translator who
        // changes one has to change all three.
        EXPECT_EQ(t.settingsTitle(), t.settingsGearLabel());
        EXPECT_EQ(t.settingsTitle(), t.settingsMenuLabel());
        EXPECT_EQ(t.languageRestartConfirm(), t.updateReadyConfirm());
        EXPECT_NE(t.appTitle().find("Vorn Vovaz"), std::string::npos);
        EXPECT_NE(t.quitAppMessage().find("Vorn Vovaz"), std::string::npos);
        EXPECT_NE(t.cmdHint().find("cmd:"), std::string::npos);
        // U+2212 is the true minus sign; a table that writes "-100" with a hyphen fails.
        EXPECT_NE(t.endingGameOverSubtitle().find("\u2212" "100"), std::string::npos);
        // rfind(…, 0) == 0 demands that the text starts with the emoji and a space, not merely
        // that it contains them.
        EXPECT_EQ(t.combatExpGain(5).rfind("\u2b50 ", 0), 0u);
        EXPECT_EQ(t.combatGoldGain(5).rfind("\U0001F4B0 ", 0), 0u);
        EXPECT_NE(t.endingMainSubtitle().find("Site"), std::string::npos);
        EXPECT_NE(t.endingSiteTitle().find("Site"), std::string::npos);
        // The English pairs are not compared and may coincide; in the other variants each
        // command's two texts must differ.
        if (variant != "en" && variant != "en_US") {
            EXPECT_NE(t.cmdTake(), t.cmdTakeTitle());
            EXPECT_NE(t.cmdBuy(), t.cmdBuyTitle());
            EXPECT_NE(t.cmdSell(), t.cmdSellTitle());
            EXPECT_NE(t.cmdMoreSemantics(), t.cmdMoreTitle());
        }
    }
}

TEST(AppTextRules, LanguagesDifferWhereTheGameSaysSo) {
    struct Case {
        const char* variant;
        bool englishTitleLine;  // second title line is "VORN VOVAZ"
        const char* deleteWord;
    };
    // The flag works both ways: with true the line must equal the Latin title, which includes
    // Russian and both Chinese variants, and with false it must not.
    const Case cases[] = {
        {"en_US", true, "Delete"},   {"ru", true, "Удалить"},      {"zh_Hans", true, "删除"},
        {"zh_Hant", true, "刪除"},   {"ja", false, "削除"},        {"ko", false, "삭제"},
        {"de", true, "Löschen"},     {"fr", true, "Supprimer"},    {"it", true, "Elimina"},
        {"es_ES", true, "Eliminar"}, {"pt_BR", true, "Apagar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        const auto& t = byTag(c.variant);
        // Latin scripts give the capitalised title; Japanese and Korean their own script.
        EXPECT_EQ(t.appTitleEn() == "VORN VOVAZ", c.englishTitleLine) << t.appTitleEn();
        // The commands are typed in English in every language, so the hint shows them so.
        EXPECT_NE(t.cmdHint().find("cmd: look / take 1 / n"), std::string::npos) << t.cmdHint();
        EXPECT_EQ(t.deleteSaveConfirm(), c.deleteWord);
    }
    EXPECT_EQ(byTag("zh_Hans").cmdHint(), "命令 cmd: look / take 1 / n …");

    // Eight different letters make it visible which argument lands where: S is the skill label, X
    // the button clicked after choosing, and K the one clicked while the needle is in the bright
    // zone.
    const char* labels[] = {"A", "S", "I", "D", "M", "F", "X", "K"};
    auto commands = [&](const AppLocalizations& t) {
        return t.tutorialCombatStepCommands(labels[0], labels[1], labels[2], labels[3], labels[4], labels[5],
                                            labels[6], labels[7]);
    };
    EXPECT_EQ(commands(byTag("en_US")),
              "Choose A, S, I, D, M, or F; then click X or press Enter. For S, a charge meter appears—click K or press "
              "Enter while the needle is in the bright zone.");
    EXPECT_EQ(commands(byTag("ja")),
              "「A」「S」「I」「D」「M」「F」を選び、完了後に「X」をクリックするかEnterキー。スキル時は蓄力ゲージが出るので、"
              "針が明るい区間にあるうちに「K」をクリックするかEnterキー。");
    EXPECT_EQ(commands(byTag("ko")),
              "「A」「S」「I」「D」「M」「F」를 고른 뒤 「X」 클릭 또는 Enter 키. 스킬은 충전 게이지가 뜨며, 바늘이 밝은 구간에 "
              "있을 때 「K」 클릭 또는 Enter 키.");

    // Portugal and Brazil part in the combat log only: its title, and the guide that names it so.
    const auto& pt = byTag("pt");
    const auto& br = byTag("pt_BR");
    EXPECT_EQ(pt.combatLogTitle(), "Registo de combate");
    EXPECT_EQ(br.combatLogTitle(), "Registro de combate");
    EXPECT_EQ(pt.tutorialCombatStepLog(), "O registo de combate mostra as ações e resultados do turno atual.");
    EXPECT_EQ(br.tutorialCombatStepLog(), "O registro de combate mostra as ações e resultados do turno atual.");
    // Proves that no other plain text differs between the two. The loop runs over Text members, so
    // format templates are not compared here.
    for (std::size_t i = 0; i < AppLocalizations::textCount; ++i) {
        const auto id = static_cast<Txt>(i);
        if (id != Txt::tutorialCombatStepLog && id != Txt::combatLogTitle) {
            EXPECT_EQ(pt.text(id), br.text(id)) << AppLocalizations::memberName(id);
        }
    }
}

// ---- Locale lookup ------------------------------------------------------------------

TEST(AppLocalizationsLookup, PicksTheVariantByLanguageScriptAndCountry) {
    struct Case {
        PlatformLocale locale;
        const char* expected;
    };
    // Script alone decides for Chinese: Hant with CN stays zh_Hant, while TW without a script, or
    // with Latn, gives plain zh. For English, Spanish and Portuguese the region decides between
    // two variants: US gives en_US and GB gives en, with Latn making no difference. The remaining
    // languages have one variant, whatever the region.
    const Case cases[] = {
        {{"zh", "Hans", ""}, "zh_Hans"},   {{"zh", "Hant", ""}, "zh_Hant"},  {{"zh", "Hant", "CN"}, "zh_Hant"},
        {{"zh", "Hans", "TW"}, "zh_Hans"}, {{"zh", "", ""}, "zh"},           {{"zh", "", "TW"}, "zh"},
        {{"zh", "", "HK"}, "zh"},          {{"zh", "Latn", "TW"}, "zh"},     {{"en", "", "US"}, "en_US"},
        {{"en", "", "GB"}, "en"},          {{"en", "", ""}, "en"},           {{"en", "Latn", "US"}, "en_US"},
        {{"es", "", "ES"}, "es_ES"},       {{"es", "", "MX"}, "es"},         {{"pt", "", "BR"}, "pt_BR"},
        {{"pt", "", "PT"}, "pt"},          {{"de", "", "AT"}, "de"},         {{"fr", "", "CA"}, "fr"},
        {{"it", "", ""}, "it"},            {{"ja", "", "JP"}, "ja"},         {{"ko", "", "KR"}, "ko"},
        {{"ru", "", "UA"}, "ru"},          {{"de", "", "DD"}, "de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.language + "/" + c.locale.script + "/" + c.locale.region);
        EXPECT_TRUE(AppLocalizations::isSupported(c.locale));
        EXPECT_EQ(lookupAppLocalizations(c.locale).localeName(), c.expected);
    }
    // The shell's eleven tags each reach their own variant.
    for (std::string_view tag : LocaleTag::supportedTags) EXPECT_EQ(byTag(tag).localeName(), tag);
    // Variants that share a table answer alike.
    EXPECT_EQ(byTag("en").prologueCrawl(), byTag("en_US").prologueCrawl());
    // Plain zh answers from the Simplified table, which is why the next check expects its settings
    // title to differ from the Traditional one.
    EXPECT_EQ(byTag("zh").cmdHint(), byTag("zh_Hans").cmdHint());
    EXPECT_NE(byTag("zh_Hant").settingsTitle(), byTag("zh").settingsTitle());
}

TEST(AppLocalizationsLookup, RefusesLanguagesTheGameDoesNotHave) {
    struct Case {
        PlatformLocale locale;
        const char* shownAs;
    };
    // The expected name joins the non-empty parts with underscores: nl without a script but with
    // BE is "nl_BE", with no doubled underscore, and an entirely empty locale is shown as "".
    const Case cases[] = {
        {{"nl", "", ""}, "nl"},
        {{"nl", "", "BE"}, "nl_BE"},
        {{"EN", "", "US"}, "EN_US"},  // codes are compared as the platform reports them
        {{"iw", "", "IL"}, "he_IL"},  // a retired code is reported in its current form
        {{"sr", "Latn", "RS"}, "sr_Latn_RS"},
        {{"", "", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownAs);
        EXPECT_FALSE(AppLocalizations::isSupported(c.locale));
        // A try block rather than EXPECT_THROW, because the message is examined too. ADD_FAILURE
        // is reached only if the lookup returns normally.
        try {
            lookupAppLocalizations(c.locale);
            ADD_FAILURE() << "no error";
        } catch (const UnsupportedLocaleError& e) {
            const std::string expected = std::string("AppLocalizations.delegate failed to load unsupported locale \"") +
                                         c.shownAs +
                                         "\". This is likely an issue with the localizations generation tool. ";
            // Only the opening of the message is fixed, and the next check asks for some further
            // text without pinning it. substr accepts a message shorter than expected, so that
            // case is a mismatch and not an exception.
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
            EXPECT_GT(std::string(e.what()).size(), expected.size());
        }
    }
}

TEST(AppLocalizationsLookup, ScreensGetEnglishUntilTheShellChoosesAndThenTheChoice) {
    // Holds only while nothing earlier in the same process has chosen another language.
    EXPECT_EQ(AppLocalizations::of().localeName(), "en_US");
    AppLocalizations::setCurrent(byTag("ja"));
    EXPECT_EQ(AppLocalizations::of().localeName(), "ja");
    EXPECT_EQ(AppLocalizations::of().settingsTitle(), "設定");
    // Restores English for later callers of of(). The checks above are EXPECTs, so this line is
    // reached even when one of them fails.
    AppLocalizations::setCurrent(byTag("en_US"));
}

// ---- Formatting -----------------------------------------------------------------

TEST(AppTextFormatting, FixedPiecesAndPlainDigits) {
    const auto& en = byTag("en_US");
    EXPECT_EQ(en.inventoryHeader("Bag", 12, 30, 4, 55), "Bag · weight 12/30 · 4 items · 💰55");
    // The plus sign is part of the template, so it stays in front of zero.
    EXPECT_EQ(en.combatExpGain(0), "⭐ EXP +0");
    EXPECT_EQ(en.itemWeight(-3), "Weight -3");
    EXPECT_EQ(en.itemValue(12000), "Value 12000");
    // The lowest value has no positive counterpart in long long, so a formatter that negated it
    // before printing its digits would overflow.
    EXPECT_EQ(en.itemValue(LLONG_MIN), "Value -9223372036854775808");
    EXPECT_EQ(en.combatGoldGain(1234567), "💰 Gold +1234567");
    EXPECT_EQ(en.combatUnitSemantics("Slime", 7, 20, 5, 3, 11), "Slime HP 7/20 ATK 5 DEF 3 SPD 11");
    EXPECT_EQ(en.combatTurnOrderSemantics(2, "Hero", 9), "Slot 2: Hero, speed 9");
    EXPECT_EQ(en.itemCount(3), "Qty x3");
    // A count may be an int, a std::size_t or ready-made text; the two numeric types must print
    // alike.
    EXPECT_EQ(en.itemCount(std::size_t{3}), "Qty x3");
    EXPECT_EQ(en.itemCount("many"), "Qty xmany");
    EXPECT_EQ(en.inventoryRoomHere(std::string("Old Well")), "Old Well (here)");
    // The guide names the button as it reads; the hint's own "…" ends the sentence.
    EXPECT_EQ(en.tutorialStepMap(en.cmdMapOn(), en.cmdMapOn()),
              "Map shows your position and explored areas. The Map button in the status bar shows or hides it.");
    // The hint is itself a localized text passed in as an argument, so a change to cmdHint changes
    // this expected string too.
    EXPECT_EQ(en.tutorialStepMoveInput(en.cmdHint()),
              "Enter commands in the bar below, e.g. cmd: look / take 1 / n …\nThe cursor stays in the bar from one "
              "command to the next, and while the bar is empty the arrows walk. Esc leaves it so that W A S D and Q E "
              "walk; Enter takes you back. Commands typed ahead go whole into the bar, never into a talk or a fight "
              "that opens; they do not run under it: the story names them and the bar offers the first. What you are "
              "looking at keeps its own keys.");
    EXPECT_EQ(en.endingGameOverSubtitle(),
              "The fog swallows you.\nYou wake at your last explored place. Score \u2212100 (not below 0).");
    // Other languages insert the same plain digits.
    EXPECT_EQ(byTag("de").itemValue(12000), "Wert 12000");
    EXPECT_EQ(byTag("ja").itemWeight(-3), "重さ -3");
}

TEST(AppTextFormatting, ArgumentsAreNeverReadAsPlaceholders) {
    for (const auto& variant : kVariantNames) {
        SCOPED_TRACE(variant);
        const auto& t = byTag(variant);
        // The first label looks like the second's placeholder; it must stay as typed.
        const std::string out = t.tutorialCombatStepCommands("{skillLabel}", "SKILL", "I", "D", "M", "F", "X", "K");
        // Replacing the arguments one after another would turn the inserted "{skillLabel}" into
        // "SKILL" and lose it, so templates must be filled in a single pass that does not look at
        // inserted values again.
        EXPECT_NE(out.find("{skillLabel}"), std::string::npos) << out;
        // The value contains the placeholder it replaces, twice over; a search that went back over
        // its own output would keep finding it.
        EXPECT_EQ(t.itemType("{typeName}{typeName}").find("{typeName}{typeName}") != std::string::npos, true);
        EXPECT_NE(t.inventoryHeader("{gold}", 1, 2, 3, 4).find("{gold}"), std::string::npos);
    }
    // Covers both a name the template uses and one it does not, "{x}": both come through
    // unchanged.
    EXPECT_EQ(byTag("en_US").dialogueItemReceived("{itemName} {x}"), "Received {itemName} {x}");
}
