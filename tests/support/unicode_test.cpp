/*
 * Pins the text helpers behind name matching and command input with literal UTF-8 strings: case
 * mapping, white-space splitting and trimming, caseless comparison, and the folded form used for
 * matching. Each check stands alone and shares no state.
 */
#include "support/unicode.h"

#include <gtest/gtest.h>

namespace u = vorn::unicode;

TEST(Unicode, LowerAndUpperCaseBeyondAscii) {
    EXPECT_EQ(u::toLower("ÉPÉE Lourde"), "épée lourde");
    EXPECT_EQ(u::toLower("МЕЧ"), "меч");
    EXPECT_EQ(u::toLower("ΣΟΦΙΑ"), "σοφια");
    // The result can outgrow its input: the two-byte capital becomes a plain i plus the combining
    // dot U+0307, three bytes in all.
    EXPECT_EQ(u::toLower("İ"), "i\xCC\x87");
    // One letter may become two, so upper-casing cannot work in place, character by character.
    EXPECT_EQ(u::toUpper("straße"), "STRASSE");
    EXPECT_EQ(u::toUpper("elite"), "ELITE");
    EXPECT_EQ(u::toLower("剣"), "剣");
    // Broken UTF-8 passes through instead of being lost.
    EXPECT_EQ(u::toLower("A\xFF" "B"), "a\xFF" "b");
}

TEST(Unicode, TrimAndSplitOnUnicodeWhiteSpace) {
    struct Case {
        const char* in;
        std::vector<std::string> words;
        const char* trimmed;
    };
    const Case cases[] = {
        {"", {}, ""},
        {"   ", {}, ""},
        {"take sword", {"take", "sword"}, "take sword"},
        {"\t take \n  old  sword ", {"take", "old", "sword"}, "take \n  old  sword"},
        {"\u3000取る\u3000剣\u3000", {"取る", "剣"}, "取る\u3000剣"},
        {"go\u00A0north", {"go", "north"}, "go\u00A0north"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(u::splitWhitespace(c.in), c.words) << c.in;
        // Only the ends are cut; inner runs of white space stay as they were, unlike in the split.
        EXPECT_EQ(u::trim(c.in), c.trimmed) << c.in;
    }
}

TEST(Unicode, CaselessComparisons) {
    EXPECT_TRUE(u::equalsIgnoreCase("Épée", "éPÉE"));
    EXPECT_TRUE(u::containsIgnoreCase("Старый Ключ", "ключ"));
    EXPECT_FALSE(u::containsIgnoreCase("key", "keys"));
}

// Names are written with typographic apostrophes, players type the keyboard's.
TEST(Unicode, MatchFormReadsTypographicApostrophesAsTheTypedOne) {
    EXPECT_EQ(u::matchForm("Fiole d’acide"), "fiole d'acide");
    EXPECT_EQ(u::matchForm("Pillola dell‘oblio"), "pillola dell'oblio");
    EXPECT_EQ(u::matchForm("D'ACCÈS"), "d'accès");
    // Each apostrophe is replaced on its own, so a doubled one stays doubled.
    EXPECT_EQ(u::matchForm("l’’a"), "l''a");
}
