#include "services/preference_store.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "killed_writer.h"
#include "temp_folder.h"

using namespace vorn;
using vorn::testing::TempFolder;

namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> folderEntries(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(FilePreferenceStore, RoundTripsEveryKindThroughTheFileWithThePrefix) {
    TempFolder dir;
    const auto folder = dir.path() / "vorn_vovaz";  // created on the first write
    {
        FilePreferenceStore store(folder, /*syncToDisk=*/false);
        store.setString("app.locale_tag", "ja");
        store.setInt("pgs_career_victories_v1", 31);
        store.setInt("big", 9007199254740993LL);
        store.setBool("audio.bgm_enabled", false);
        store.setString("unicode", "Straße ✓ 日本");
        store.setString("gone", "x");
        store.remove("gone");
    }
    const Json onDisk = Json::parse(readFile(folder / "shared_preferences.json"));
    EXPECT_EQ(onDisk, Json::parse(R"({"flutter.app.locale_tag":"ja","flutter.pgs_career_victories_v1":31,
        "flutter.big":9007199254740993,"flutter.audio.bgm_enabled":false,"flutter.unicode":"Straße ✓ 日本"})"));

    FilePreferenceStore again(folder);
    EXPECT_EQ(again.getString("app.locale_tag"), "ja");
    EXPECT_EQ(again.getInt("pgs_career_victories_v1"), 31);
    EXPECT_EQ(again.getInt("big"), 9007199254740993LL);
    EXPECT_EQ(again.getBool("audio.bgm_enabled"), false);
    EXPECT_EQ(again.getString("unicode"), "Straße ✓ 日本");
    EXPECT_FALSE(again.contains("gone"));
    EXPECT_EQ(again.keys(), (std::vector<std::string>{"app.locale_tag", "pgs_career_victories_v1", "big",
                                                      "audio.bgm_enabled", "unicode"}));
}

TEST(FilePreferenceStore, AWrongKindReadsAsNothingAndForeignEntriesSurviveAWrite) {
    TempFolder dir;
    writeFile(dir.path() / "shared_preferences.json",
              R"({"flutter.flag":"yes","flutter.count":2.5,"flutter.text":7,"flutter.list":["a"],"other":1})");
    FilePreferenceStore store(dir.path());
    EXPECT_TRUE(store.contains("flag"));
    EXPECT_EQ(store.getBool("flag"), std::nullopt);
    EXPECT_EQ(store.getInt("count"), std::nullopt);
    EXPECT_EQ(store.getString("text"), std::nullopt);
    EXPECT_EQ(store.getString("list"), std::nullopt);
    EXPECT_FALSE(store.contains("other"));  // not ours: no prefix

    store.setBool("flag", true);
    const Json onDisk = Json::parse(readFile(dir.path() / "shared_preferences.json"));
    EXPECT_EQ(onDisk["other"], 1);
    EXPECT_EQ(onDisk["flutter.list"], Json::parse(R"(["a"])"));
    EXPECT_EQ(onDisk["flutter.flag"], true);
}

TEST(FilePreferenceStore, WritesLeaveNoTemporaryFileBehind) {
    TempFolder dir;
    FilePreferenceStore store(dir.path());
    for (int i = 0; i < 5; ++i) store.setInt("n", i);
    store.remove("n");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"shared_preferences.json"});
}

TEST(FilePreferenceStore, AnUnreadableFileIsKeptAsideAndNeverOverwritten) {
    for (const std::string bad : {"{\"flutter.a\": tru", "[1,2,3]", "\"just text\""}) {
        SCOPED_TRACE(bad);
        TempFolder dir;
        const auto file = dir.path() / "shared_preferences.json";
        writeFile(file, bad);
        FilePreferenceStore store(dir.path());
        ASSERT_TRUE(store.keptAside().has_value());
        EXPECT_EQ(readFile(*store.keptAside()), bad);
        EXPECT_EQ(store.keptAside()->filename().string().rfind("shared_preferences.json.corrupt-", 0), 0u);
        EXPECT_TRUE(store.keys().empty());

        store.setString("k", "v");
        EXPECT_EQ(Json::parse(readFile(file)), Json::parse(R"({"flutter.k":"v"})"));
        EXPECT_EQ(readFile(*store.keptAside()), bad);
    }
}

TEST(FilePreferenceStore, AnEmptyFileIsSimplyAnEmptyStore) {
    TempFolder dir;
    writeFile(dir.path() / "shared_preferences.json", "  \n");
    FilePreferenceStore store(dir.path());
    EXPECT_FALSE(store.keptAside().has_value());
    EXPECT_TRUE(store.writable());
}

TEST(FilePreferenceStore, AFailedWriteThrowsAndChangesNothing) {
    TempFolder dir;
    FilePreferenceStore store(dir.path());
    store.setString("k", "old");
    // A folder where the temporary file must go makes every write fail, even as root.
    std::filesystem::create_directory(dir.path() / "shared_preferences.json.tmp");
    EXPECT_THROW(store.setString("k", "new"), PreferenceWriteError);
    EXPECT_THROW(store.setBool("fresh", true), PreferenceWriteError);
    EXPECT_THROW(store.remove("k"), PreferenceWriteError);
    EXPECT_EQ(store.getString("k"), "old");
    EXPECT_FALSE(store.contains("fresh"));
    EXPECT_EQ(Json::parse(readFile(dir.path() / "shared_preferences.json")), Json::parse(R"({"flutter.k":"old"})"));

    // Once writes work again, the next file holds the old value, not the one that failed.
    std::filesystem::remove(dir.path() / "shared_preferences.json.tmp");
    store.setBool("later", true);
    EXPECT_EQ(Json::parse(readFile(dir.path() / "shared_preferences.json")),
              Json::parse(R"({"flutter.k":"old","flutter.later":true})"));
}

TEST(FilePreferenceStore, SeveralEntriesGoToTheDiskInOneWriteOrNotAtAll) {
    TempFolder dir;
    const auto file = dir.path() / "shared_preferences.json";
    FilePreferenceStore store(dir.path());
    store.setString("k", "old");
    const int before = store.filesWritten();
    store.setEntries({{"slot", std::string("game")}, {"active", std::int64_t{3}}, {"seen", true}});
    EXPECT_EQ(store.filesWritten(), before + 1);
    EXPECT_EQ(Json::parse(readFile(file)),
              Json::parse(R"({"flutter.k":"old","flutter.slot":"game","flutter.active":3,"flutter.seen":true})"));

    std::filesystem::create_directory(dir.path() / "shared_preferences.json.tmp");
    EXPECT_THROW(store.setEntries({{"k", std::string("new")}, {"active", std::int64_t{4}}, {"fresh", true}}),
                 PreferenceWriteError);
    EXPECT_EQ(store.getString("k"), "old");
    EXPECT_EQ(store.getInt("active"), 3);
    EXPECT_FALSE(store.contains("fresh"));
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"k", "slot", "active", "seen"}));
    EXPECT_EQ(Json::parse(readFile(file))["flutter.active"], 3);
}

TEST(FilePreferenceStore, WritesAskedForSoonAreOnDiskAfterFlushNewestLast) {
    TempFolder dir;
    const auto file = dir.path() / "shared_preferences.json";
    {
        FilePreferenceStore store(dir.path());
        for (int i = 0; i < 200; ++i) {
            store.setEntries({{"n", std::int64_t{i}}}, WriteWhen::soon);
            EXPECT_EQ(store.getInt("n"), i);  // memory follows at once
            if (i == 100) store.setString("now", "written");
        }
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(Json::parse(readFile(file)), Json::parse(R"({"flutter.n":199,"flutter.now":"written"})"));
        EXPECT_LE(store.filesWritten(), 201);  // a document already overtaken is skipped
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"shared_preferences.json"});

        // A write that fails in the background keeps memory and is retried by the next.
        std::filesystem::create_directory(dir.path() / "shared_preferences.json.tmp");
        store.setEntries({{"n", std::int64_t{500}}}, WriteWhen::soon);
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(store.getInt("n"), 500);
        EXPECT_EQ(Json::parse(readFile(file))["flutter.n"], 199);
        std::filesystem::remove(dir.path() / "shared_preferences.json.tmp");
        store.setEntries({{"m", std::int64_t{1}}}, WriteWhen::soon);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(Json::parse(readFile(file))["flutter.n"], 500);

        // Closing the store waits for what it was asked.
        store.setEntries({{"n", std::int64_t{777}}}, WriteWhen::soon);
    }
    EXPECT_EQ(FilePreferenceStore(dir.path()).getInt("n"), 777);
}

// A game killed in the middle of a save (power cut, crash, kill -9) keeps a whole
// file: the save and its active-slot number from one and the same write.
TEST(FilePreferenceStore, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    TempFolder dir;
    const auto file = dir.path() / "shared_preferences.json";
    const std::string save(60000, 's');
    vorn::testing::killWriterAtManyMoments(
        12,
        [&] {
            FilePreferenceStore store(dir.path());
            for (std::int64_t i = 1;; ++i) {
                store.setEntries({{"slot", save + std::to_string(i)}, {"active", i}},
                                 i % 2 ? WriteWhen::soon : WriteWhen::now);
            }
        },
        [&](int) {
            if (!std::filesystem::exists(file)) return;  // killed before its first write
            FilePreferenceStore after(dir.path());
            ASSERT_FALSE(after.keptAside().has_value());
            const auto slot = after.getString("slot");
            const auto active = after.getInt("active");
            ASSERT_TRUE(slot && active);
            EXPECT_EQ(*slot, save + std::to_string(*active));
        });
}

TEST(FilePreferenceStore, DefaultFolderFollowsXdgDataHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string keepXdg = savedXdg ? savedXdg : "";
    const char* savedHome = std::getenv("HOME");
    const std::string keepHome = savedHome ? savedHome : "";

    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(FilePreferenceStore::defaultFolder(), std::filesystem::path("/data/xdg/vorn_vovaz"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(FilePreferenceStore::defaultFolder(), std::filesystem::path("/home/player/.local/share/vorn_vovaz"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FilePreferenceStore::defaultFolder(), std::filesystem::path("/home/player/.local/share/vorn_vovaz"));

    if (savedXdg) ::setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
    if (savedHome) ::setenv("HOME", keepHome.c_str(), 1);
    else ::unsetenv("HOME");
}

TEST(MemoryPreferenceStore, FailingWritesRollBack) {
    MemoryPreferenceStore store;
    store.setInt("n", 1);
    store.setEntries({{"a", std::string("x")}, {"b", true}});
    EXPECT_EQ(store.writeCount(), 2);
    store.setFailWrites(true);
    EXPECT_THROW(store.setInt("n", 2), PreferenceWriteError);
    EXPECT_THROW(store.remove("n"), PreferenceWriteError);
    EXPECT_THROW(store.setEntries({{"a", std::string("y")}, {"c", std::int64_t{1}}}, WriteWhen::soon),
                 PreferenceWriteError);
    EXPECT_EQ(store.getInt("n"), 1);
    EXPECT_EQ(store.getString("a"), "x");
    EXPECT_FALSE(store.contains("c"));
}
