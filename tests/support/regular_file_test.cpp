// Files from outside the program: only a regular file is read, and never past
// its bound; a pipe, a device or a folder at the path is refused at once.
#include "support/regular_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "../services/bounded_run.h"
#include "../services/temp_folder.h"
#include "support/asset_bundle.h"

using namespace vorn;
using vorn::testing::runBounded;
using vorn::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// What a read of the file at `name` gave, as "error:bytes", from a child that
// must answer within the bound.
std::optional<std::string> readInChild(const fs::path& file, std::size_t bound, bool head = false) {
    return runBounded([&] {
        const auto got = head ? readRegularFileHead(file, bound) : readRegularFile(file, bound);
        return std::to_string(got.error) + ":" + got.bytes;
    });
}

}  // namespace

TEST(RegularFile, OnlyARegularFileWithinItsBoundIsRead) {
    TempFolder dir;
    const auto& d = dir.path();
    std::ofstream(d / "plain.json") << "{\"a\":1}";
    std::ofstream(d / "large.bin") << std::string(100, 'x');
    fs::create_directory(d / "folder");
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", d / "zero");
    fs::create_symlink("/dev/urandom", d / "random");
    fs::create_symlink(d / "plain.json", d / "link");

    struct Case {
        const char* name;
        std::size_t bound;
        bool head;
        std::string told;
    };
    const Case cases[] = {
        {"plain.json", 1 << 20, false, "0:{\"a\":1}"},
        {"link", 1 << 20, false, "0:{\"a\":1}"},  // a link to a regular file is followed
        {"missing", 1 << 20, false, std::to_string(ENOENT) + ":"},
        {"folder", 1 << 20, false, std::to_string(EISDIR) + ":"},
        {"pipe", 1 << 20, false, std::to_string(ENODEV) + ":"},  // never waits for a writer
        {"zero", 1 << 20, false, std::to_string(ENODEV) + ":"},  // never read to its end
        {"random", 1 << 20, false, std::to_string(ENODEV) + ":"},
        {"large.bin", 99, false, std::to_string(EFBIG) + ":"},
        {"large.bin", 100, false, "0:" + std::string(100, 'x')},
        {"large.bin", 4, true, "0:xxxx"},  // a header only
        {"pipe", 4, true, std::to_string(ENODEV) + ":"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readInChild(d / c.name, c.bound, c.head), c.told) << c.name << " bound " << c.bound;
    }
    EXPECT_TRUE(isReadableRegularFile(d / "link"));
    for (const char* name : {"folder", "pipe", "zero", "missing"}) EXPECT_FALSE(isReadableRegularFile(d / name)) << name;
}

// A pipe where a world file belongs is refused as unreadable, which a loader
// falling back on a missing asset falls back on too, and names the reason.
TEST(RegularFile, TheBundleRefusesAPipeAsAnUnreadableAsset) {
    TempFolder dir;
    fs::create_directories(dir.path() / "assets/data");
    ASSERT_EQ(::mkfifo((dir.path() / "assets/data/rooms.json").c_str(), 0600), 0);
    const auto told = runBounded([&] {
        DirectoryAssetBundle bundle(dir.path());
        if (bundle.exists("assets/data/rooms.json")) return std::string("exists");
        try {
            bundle.loadString("assets/data/rooms.json");
        } catch (const AssetUnreadable& e) {
            return "unreadable: " + e.reason();
        } catch (const AssetNotFound&) {
            return std::string("missing");
        }
        return std::string("read");
    });
    EXPECT_EQ(told, "unreadable: not a regular file");
}
