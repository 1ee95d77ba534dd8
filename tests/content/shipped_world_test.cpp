// The game's own world must load in every language it ships.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/world_repository.h"
#include "l10n/game_messages.h"
#include "l10n/locale_tag.h"

using namespace vorn;

namespace {
const std::filesystem::path kRoot = VORN_SOURCE_ROOT;

bool hasBaseWorld() { return std::filesystem::exists(kRoot / "assets/data/rooms.json"); }
}  // namespace

class ShippedWorld : public ::testing::TestWithParam<std::string_view> {};

TEST_P(ShippedWorld, LoadsInLanguage) {
    const std::string tag(GetParam());
    if (!hasBaseWorld()) GTEST_SKIP() << "the world files are not written yet";
    // English is the base world and needs no overlay folder, so this skip can only apply to the
    // other languages.
    if (tag != "en_US" && !std::filesystem::exists(kRoot / "assets/data/l10n" / tag)) {
        GTEST_SKIP() << "no world overlay for " << tag << " yet";
    }
    DirectoryAssetBundle bundle(kRoot);
    WorldDefinition world;
    // The assert ends the test when loading throws, so the room check below never runs on a
    // default-built world.
    ASSERT_NO_THROW(world = WorldRepository(tag, bundle).loadFromAssets());
    EXPECT_TRUE(world.rooms.contains("forest_entrance"));
    // Emptied before loading, so the catalogue checked here is not one that an earlier language's
    // test left in the cache.
    GameMessages::clearCache();
    auto messages = GameMessages::load(tag, bundle);
    EXPECT_FALSE(messages->table().empty());
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, ShippedWorld, ::testing::ValuesIn(LocaleTag::supportedTags),
                         [](const auto& info) { return std::string(info.param); });
