/*
 * Parses small JSON catalogs to pin what loading forgives: missing fields get defaults, extreme
 * step times are clamped and malformed entries dropped, but a wrongly typed field throws.
 */
#include "ui/sprites/entity_sprite_catalog.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(SpriteCatalog, DefaultsClipsAndDurations) {
    auto cat = SpriteCatalog::fromJson(Json::parse(R"({
        "plain": {},
        "fast": {"sheet": "a.png", "step_ms": 5, "columns": 4, "clips": {"attack": {"frames": 6}, "walk": {}}},
        "slow": {"sheet": "   ", "step_ms": 5000, "clips": {"attack": {"frames": 6, "loop": true}, "idle": 3}},
        "text": "nope"
    })"));
    const auto* plain = cat.defFor("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->frameSize, 64);
    EXPECT_FALSE(plain->hasSheet());
    EXPECT_EQ(plain->clipDurationMs(), 960);
    const auto* fast = cat.defFor("fast");
    EXPECT_TRUE(fast->hasSheet());
    EXPECT_EQ(fast->clips.size(), 1u);
    // Six frames at 5 ms would give 30; 96 means each step was raised to 16 ms.
    EXPECT_EQ(fast->clipDurationMs(), 96);
    const auto* slow = cat.defFor("slow");
    EXPECT_FALSE(slow->hasSheet());
    // The upper limit: 5000 becomes 1000 a step, times 6 frames.
    EXPECT_EQ(slow->clipDurationMs(), 6000);
    EXPECT_EQ(slow->clipDef(EntitySpriteClip::idle), nullptr);
    EXPECT_TRUE(slow->clipDef(EntitySpriteClip::attack)->loop);
    EXPECT_EQ(cat.defFor("text"), nullptr);
    // Keys follow the JSON's order, not the alphabet.
    EXPECT_EQ(cat.sheets.keys(), (std::vector<std::string>{"plain", "fast", "slow"}));
    // A whole-valued 2.0 is still refused.
    EXPECT_THROW(SpriteCatalog::fromJson(Json::parse(R"({"x": {"rows": 2.0}})")), TypeError);
    EXPECT_THROW(SpriteCatalog::fromJson(Json::parse(R"({"x": {"sheet": 1}})")), TypeError);
}
