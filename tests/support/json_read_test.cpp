#include "support/json_read.h"

#include <gtest/gtest.h>

using vorn::Json;
using vorn::JsonReader;
using vorn::TypeError;

TEST(JsonReader, WholeNumbersCutTowardZeroAndRejectOtherKinds) {
    const Json j = Json::parse(R"({"a": 2.9, "b": -1.5, "c": 7, "s": "7", "n": null, "big": 1e12, "huge": 99999999999})");
    JsonReader r(j, "Item x");
    EXPECT_EQ(r.whole("a"), 2);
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
    EXPECT_EQ(r.textList("l"), (std::vector<std::string>{"a", "5", "null", "true", "2.5"}));
    EXPECT_TRUE(r.textList("absent").empty());
    EXPECT_THROW(r.textList("bad"), TypeError);
}

TEST(JsonReader, IntegersOnlyAcceptJsonIntegers) {
    const Json j = Json::parse(R"({"i": 64, "f": 64.0, "e": 6e1})");
    JsonReader r(j, "Sprite s");
    EXPECT_EQ(r.integerOr("i", 0), 64);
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
    EXPECT_THROW(JsonReader(Json::array(), "Rec"), TypeError);
}
