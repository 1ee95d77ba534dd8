/*
 * Checks the way from JSON text to typed values. parseJson throws JsonParseError where
 * tryParseJson returns nothing and fills in a reason, while salvageJson returns what could be kept
 * and whether the text was whole. JsonReader then wraps one parsed object with a label for its
 * errors, and its getters throw TypeError when a value has the wrong kind.
 */
#include "support/json_read.h"

#include <gtest/gtest.h>

using vorn::Json;
using vorn::JsonReader;
using vorn::TypeError;

TEST(JsonReader, WholeNumbersCutTowardZeroAndRejectOtherKinds) {
    // Both big and huge exceed 2147483647, the top of a 32-bit int, one written with an exponent
    // and one in plain digits, so the range check meets both forms.
    const Json j = Json::parse(R"({"a": 2.9, "b": -1.5, "c": 7, "s": "7", "n": null, "big": 1e12, "huge": 99999999999})");
    JsonReader r(j, "Item x");
    EXPECT_EQ(r.whole("a"), 2);
    // Rounding down would give -2; cutting toward zero leaves -1.
    EXPECT_EQ(r.whole("b"), -1);
    EXPECT_EQ(r.wholeOr("c", 0), 7);
    EXPECT_EQ(r.wholeOr("n", 42), 42);        // null takes the default
    EXPECT_EQ(r.wholeOr("absent", 42), 42);
    EXPECT_THROW(r.wholeOr("s", 0), TypeError);  // a text where a number is expected
    EXPECT_THROW(r.whole("n"), TypeError);       // required and null
    EXPECT_THROW(r.wholeOr("big", 0), TypeError);  // does not fit the field
    EXPECT_THROW(r.wholeOr("huge", 0), TypeError);
}

TEST(JsonReader, ErrorNamesTheRecordAndKey) {
    const Json j = Json::parse(R"({"weight": "heavy"})");
    JsonReader r(j, "Item anvil");
    try {
        r.wholeOr("weight", 1);
        FAIL();
    } catch (const TypeError& e) {
        EXPECT_NE(std::string(e.what()).find("Item anvil"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("weight"), std::string::npos);
    }
}

TEST(JsonReader, TextListsTakeEachElementsTextForm) {
    const Json j = Json::parse(R"({"l": ["a", 5, null, true, 2.5], "bad": "x"})");
    JsonReader r(j, "Room r");
    // A text element loses its quotes and the others take their JSON spelling, so null is kept as
    // a word, not skipped.
    EXPECT_EQ(r.textList("l"), (std::vector<std::string>{"a", "5", "null", "true", "2.5"}));
    EXPECT_TRUE(r.textList("absent").empty());
    EXPECT_THROW(r.textList("bad"), TypeError);
}

TEST(JsonReader, IntegersOnlyAcceptJsonIntegers) {
    const Json j = Json::parse(R"({"i": 64, "f": 64.0, "e": 6e1})");
    JsonReader r(j, "Sprite s");
    EXPECT_EQ(r.integerOr("i", 0), 64);
    // The value is whole, but integerOr goes by how the number was written; whole would cut it
    // instead.
    EXPECT_THROW(r.integerOr("f", 0), TypeError);
    EXPECT_THROW(r.integerOr("e", 0), TypeError);
    EXPECT_EQ(r.integerOr("absent", 9), 9);
}

TEST(JsonReader, KindChecksForObjectsBoolsAndTexts) {
    const Json j = Json::parse(R"({"o": {}, "a": [], "b": true, "t": "x", "num": 1})");
    JsonReader r(j, "Rec");
    EXPECT_NE(r.object("o"), nullptr);
    EXPECT_THROW(r.object("a"), TypeError);
    EXPECT_THROW(r.array("o"), TypeError);
    EXPECT_TRUE(r.boolOr("b", false));
    EXPECT_THROW(r.boolOr("num", false), TypeError);
    EXPECT_THROW(r.textOr("num", ""), TypeError);
    EXPECT_EQ(r.textOr("absent", "d"), "d");
    // The constructor itself demands an object, so a list fails before any getter is called.
    EXPECT_THROW(JsonReader(Json::array(), "Rec"), TypeError);
}

// ---- Text from outside: how deep it may nest -------------------------------------------

namespace {

std::string nestedArrays(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

}  // namespace

// Deep text is refused before anything is built from it, so it never reaches the
// library's recursive copies and dumps; brackets in strings are no levels, and a
// level closed is a level given back.
TEST(ParseJson, RefusesNestingPastTheLimitAndOnlyThat) {
    const std::string many(100000, '[');
    struct Case {
        const char* name;
        std::string text;
        bool parses;
    };
    // The sibling row tells open depth from a total of brackets: at a limit of 512, the outer list
    // plus 511 levels just reaches it twice, while a count never lowered on closing would get to 1
    // + 511 + 511 = 1023 and refuse.
    const Case cases[] = {
        {"10 levels", nestedArrays(10), true},
        {"at the limit", nestedArrays(vorn::kMaxJsonDepth), true},
        {"one past it", nestedArrays(vorn::kMaxJsonDepth + 1), false},
        {"1,000 levels", nestedArrays(1000), false},
        {"100,000 levels", nestedArrays(100000), false},
        {"100,000 objects", [] {
             std::string t;
             for (int i = 0; i < 100000; ++i) t += "{\"a\":";
             return t + "1" + std::string(100000, '}');
         }(), false},
        {"100,000 levels left open", many, false},
        {"brackets inside a text", "[\"" + many + "\"]", true},
        {"behind an escaped quote", "[\"\\\"" + many + "\"]", true},
        {"two siblings at the limit", "[" + nestedArrays(vorn::kMaxJsonDepth - 1) + "," +
                                          nestedArrays(vorn::kMaxJsonDepth - 1) + "]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        const auto doc = vorn::tryParseJson(c.text, &why);
        EXPECT_EQ(doc.has_value(), c.parses) << why;
        if (c.parses) {
            EXPECT_NO_THROW(vorn::parseJson(c.text));
            continue;
        }
        // The 512 is spelled out here while the cases follow kMaxJsonDepth, so the two must be
        // kept in step.
        EXPECT_NE(why.find("nested deeper than 512 levels"), std::string::npos) << why;
        EXPECT_THROW(vorn::parseJson(c.text), vorn::JsonParseError);
    }
}

// Every way a text fails to be JSON is the one error, so a caller catches one kind.
TEST(ParseJson, SyntaxErrorsAndNumbersNoTypeHoldsAreTheSameError) {
    // 1e999 is well-formed but lies beyond the largest double, about 1.8e308.
    for (const char* text : {"{\"a\": tru", "", "[1,]", "1e999", "[1] x"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(vorn::parseJson(text), vorn::JsonParseError);
        std::string why;
        EXPECT_FALSE(vorn::tryParseJson(text, &why).has_value());
        EXPECT_FALSE(why.empty());
    }
    // Keys come back in the order written, b before a, not sorted.
    EXPECT_EQ(vorn::parseJson(R"({"b": [1, {"c": "]"}], "a": 2})").dump(), R"({"b":[1,{"c":"]"}],"a":2})");
}

// What a cut-short, broken or too deeply nested record still holds: every value
// that ended before the fault, and nothing of a container whose end is unknown.
TEST(SalvageJson, KeepsWhatEndedBeforeTheFault) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The outermost container is kept even if never closed: [1,[2,3 gives [1], since the 1 had
    // ended but the inner list had not and takes its 2 and 3 with it. A number at the very end of
    // the text counts as ended.
    const struct {
        const char* name;
        std::string text;
        bool whole;
        const char* kept;
    } cases[] = {
        {"whole", R"({"a":{"t":1},"b":2})", true, R"({"a":{"t":1},"b":2})"},
        {"cut inside an entry", R"({"a":{"t":1},"b":{"t":2)", false, R"({"a":{"t":1}})"},
        {"cut after a number", R"({"best":14)", false, R"({"best":14})"},
        {"cut in a key", R"({"a":1,"b)", false, R"({"a":1})"},
        {"broken further on", R"({"a":1,"b":tru})", false, R"({"a":1})"},
        {"trailing bytes", R"({"a":1} x)", false, R"({"a":1})"},
        {"a list cut short", R"([1,[2,3)", false, "[1]"},
        {"nothing", "", false, "null"},
        {"deep", deep, false, "[]"},
        {"deep after a good entry", R"({"a":{"t":1},"b":)" + std::string(100000, '['), false, R"({"a":{"t":1}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = vorn::salvageJson(c.text);
        EXPECT_EQ(got.whole, c.whole);
        EXPECT_EQ(got.value.dump(), c.kept);
    }
}
