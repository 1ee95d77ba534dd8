#include "support/ordered_map.h"

#include <gtest/gtest.h>

#include <string>

using vorn::OrderedMap;

TEST(OrderedMap, ReplacingKeepsPlaceErasingMovesToEnd) {
    OrderedMap<std::string, int> m;
    m.set("a", 1);
    m.set("b", 2);
    m.set("c", 3);
    m.set("a", 10);  // later duplicate: new content, old place
    EXPECT_EQ(m.keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(m.at("a"), 10);

    EXPECT_TRUE(m.erase("a"));
    EXPECT_FALSE(m.erase("a"));
    m["a"] = 5;  // re-added: goes to the end
    EXPECT_EQ(m.keys(), (std::vector<std::string>{"b", "c", "a"}));
    // The index still finds every key after the shift.
    EXPECT_EQ(*m.find("b"), 2);
    EXPECT_EQ(*m.find("c"), 3);
    EXPECT_EQ(*m.find("a"), 5);
    EXPECT_EQ(m.find("zz"), nullptr);
}
