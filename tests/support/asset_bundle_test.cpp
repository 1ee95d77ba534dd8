/*
 * Checks that both asset bundles return stored text and throw AssetNotFound for an absent name,
 * one reading a real folder tree, the other holding its entries in memory.
 */
#include "support/asset_bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace vorn;

TEST(AssetBundle, DirectoryBundleReadsBelowRootAndTellsMissingApart) {
    // The process id keeps test processes running side by side out of each other's folder.
    auto root = std::filesystem::temp_directory_path() / ("vorn_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "assets/data");
    std::ofstream(root / "assets/data/x.json") << "[1]";
    std::ofstream(root / "secret.txt") << "no";
    DirectoryAssetBundle bundle(root);
    EXPECT_EQ(bundle.loadString("assets/data/x.json"), "[1]");
    EXPECT_TRUE(bundle.exists("assets/data/x.json"));
    EXPECT_THROW(bundle.loadString("assets/data/missing.json"), AssetNotFound);
    EXPECT_THROW(bundle.loadString("assets/data"), AssetNotFound);  // a folder is not an asset
    // Paths from data files stay inside the bundle.
    EXPECT_THROW(bundle.loadString("assets/../secret.txt"), AssetNotFound);
    // Joining an absolute path to the root with the / operator discards the root.
    EXPECT_THROW(bundle.loadString((root / "secret.txt").string()), AssetNotFound);
    std::filesystem::remove_all(root);
}

TEST(AssetBundle, MemoryBundle) {
    MemoryAssetBundle b;
    b.put("a", "1");
    EXPECT_EQ(b.loadString("a"), "1");
    b.remove("a");
    EXPECT_THROW(b.loadString("a"), AssetNotFound);
}
