#include "services/preference_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include "support/diagnostics.h"
#include "bounded_run.h"
#include "breakable_folder.h"
#include "killed_writer.h"
#include "temp_folder.h"

using namespace vorn;
using vorn::testing::BreakableFolder;
using vorn::testing::runBounded;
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

namespace {

// What a store makes of the file it opens with: used as it is, kept aside as
// damaged, or left where it is because it could not be read.
enum class AtStart { loads, keptAside, leftUnread };

struct StartCase {
    const char* name;
    std::string text;
    AtStart outcome;
    FilePreferenceStore::FileReader read = FilePreferenceStore::readWholeFile;
    ReadFailure why = ReadFailure::none;  // for leftUnread
    bool mode000 = false;                 // the file's own mode refuses the read
};

std::string nestedEntry(int levels) {
    return "{\"flutter.x\": " + std::string(levels, '[') + std::string(levels, ']') + "}";
}

FilePreferenceStore::FileReader failingRead(int error) {
    return [error](const std::filesystem::path&) { return FilePreferenceStore::FileRead{{}, error}; };
}

// The store starts whatever the file holds, tells the player once, and never
// writes over a file it could not read; the line on standard error names the file.
void expectStart(const StartCase& c) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    auto previous = diagnostics::installSink([&](diagnostics::Area area, std::string_view text) {
        if (area == diagnostics::Area::save) lines.emplace_back(text);
    });
    TempFolder dir;
    const auto file = dir.path() / "shared_preferences.json";
    writeFile(file, c.text);
    namespace fs = std::filesystem;
    if (c.mode000) fs::permissions(file, fs::perms::none);
    {
        FilePreferenceStore store(dir.path(), /*syncToDisk=*/false, c.read);
        const auto notice = store.takeStartNotice();
        EXPECT_FALSE(store.takeStartNotice().has_value()) << "told once";
        switch (c.outcome) {
            case AtStart::loads:
                EXPECT_FALSE(notice.has_value());
                EXPECT_TRUE(store.contains("x"));
                EXPECT_TRUE(lines.empty()) << lines.front();
                store.setString("k", "v");
                break;
            case AtStart::keptAside:
                ASSERT_TRUE(store.keptAside().has_value());
                ASSERT_TRUE(notice.has_value());
                EXPECT_EQ(notice->file, store.keptAside()->filename().string());
                EXPECT_EQ(notice->unreadable, ReadFailure::none);
                EXPECT_EQ(readFile(*store.keptAside()), c.text) << "kept byte for byte";
                EXPECT_TRUE(store.keys().empty());
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_NE(lines[0].find("nested deeper than 512 levels"), std::string::npos) << lines[0];
                // A fresh file takes its place; the copy stays as it was.
                store.setString("k", "v");
                EXPECT_EQ(Json::parse(readFile(file)), Json::parse(R"({"flutter.k":"v"})"));
                EXPECT_EQ(readFile(*store.keptAside()), c.text);
                break;
            case AtStart::leftUnread:
                EXPECT_FALSE(store.keptAside().has_value());
                ASSERT_TRUE(notice.has_value());
                EXPECT_EQ(notice->file, "shared_preferences.json");
                EXPECT_EQ(notice->unreadable, c.why);
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
                EXPECT_EQ(store.keys(), std::vector<std::string>{});
                for (auto when : {WriteWhen::now, WriteWhen::soon}) {
                    try {
                        store.setEntries({{"vorn_vezaz_save_slot_0", std::string("{\"version\": 1}")}}, when);
                        ADD_FAILURE() << "a save was written over the file it could not read";
                    } catch (const PreferenceWriteError& e) {
                        EXPECT_EQ(e.reason(), WriteFailure::fileProtected);
                    }
                }
                EXPECT_EQ(store.filesWritten(), 0);
                if (c.mode000) {
                    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::none);
                }
                break;
        }
    }
    if (c.mode000) fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    if (c.outcome == AtStart::leftUnread) {
        EXPECT_EQ(readFile(file), c.text) << "never written over";
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"shared_preferences.json"}) << "never moved";
    }
    diagnostics::installSink(std::move(previous));
}

}  // namespace

// A file nested past any real one is damaged like any other, never a crash: the
// 100,000-level one overflowed the stack before any window showed. One the
// system will not let this user read is left untouched and told with its cause.
TEST(FilePreferenceStore, AFileTooDeepOrUnreadableStartsAnEmptyStoreAndIsToldOnce) {
    const std::string journeys = R"({"flutter.vorn_vezaz_save_slot_0": "{\"version\": 1}"})";
    const StartCase cases[] = {
        {"10 levels", nestedEntry(10), AtStart::loads},
        {"1,000 levels", nestedEntry(1000), AtStart::keptAside},
        {"100,000 levels", nestedEntry(100000), AtStart::keptAside},
        {"the system denies the read", journeys, AtStart::leftUnread, failingRead(EACCES),
         ReadFailure::permissionDenied},
        {"the disk fails the read", journeys, AtStart::leftUnread, failingRead(EIO), ReadFailure::other},
    };
    for (const auto& c : cases) expectStart(c);
}

// As a profile copied as root leaves it for the player. Root reads any file, so
// there only the stand-in refusal above runs.
TEST(FilePreferenceStore, AFileOfMode000IsLeftUntouchedAndToldAsPermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may read a file of mode 000";
    expectStart({"mode 000", R"({"flutter.vorn_vezaz_save_slot_0": "{\"version\": 1}"})", AtStart::leftUnread,
                 FilePreferenceStore::readWholeFile, ReadFailure::permissionDenied, /*mode000=*/true});
}

TEST(FilePreferenceStore, AnEmptyFileIsSimplyAnEmptyStore) {
    TempFolder dir;
    writeFile(dir.path() / "shared_preferences.json", "  \n");
    FilePreferenceStore store(dir.path());
    EXPECT_FALSE(store.keptAside().has_value());
    EXPECT_TRUE(store.writable());
}

TEST(FilePreferenceStore, AFailedWriteThrowsAndChangesNothing) {
    BreakableFolder dir;
    FilePreferenceStore store(dir.link());
    store.setString("k", "old");
    dir.breakWrites();
    EXPECT_THROW(store.setString("k", "new"), PreferenceWriteError);
    EXPECT_THROW(store.setBool("fresh", true), PreferenceWriteError);
    EXPECT_THROW(store.remove("k"), PreferenceWriteError);
    EXPECT_EQ(store.getString("k"), "old");
    EXPECT_FALSE(store.contains("fresh"));
    EXPECT_TRUE(store.writeStatus().failing());
    EXPECT_EQ(Json::parse(readFile(dir.file())), Json::parse(R"({"flutter.k":"old"})"));

    // Once writes work again, the next file holds the old value, not the one that failed.
    dir.fixWrites();
    store.setBool("later", true);
    EXPECT_FALSE(store.writeStatus().failing());
    EXPECT_EQ(Json::parse(readFile(dir.file())), Json::parse(R"({"flutter.k":"old","flutter.later":true})"));
}

TEST(FilePreferenceStore, SeveralEntriesGoToTheDiskInOneWriteOrNotAtAll) {
    BreakableFolder dir;
    const auto file = dir.file();
    FilePreferenceStore store(dir.link());
    store.setString("k", "old");
    const int before = store.filesWritten();
    store.setEntries({{"slot", std::string("game")}, {"active", std::int64_t{3}}, {"seen", true}});
    EXPECT_EQ(store.filesWritten(), before + 1);
    EXPECT_EQ(Json::parse(readFile(file)),
              Json::parse(R"({"flutter.k":"old","flutter.slot":"game","flutter.active":3,"flutter.seen":true})"));

    dir.breakWrites();
    EXPECT_THROW(store.setEntries({{"k", std::string("new")}, {"active", std::int64_t{4}}, {"fresh", true}}),
                 PreferenceWriteError);
    EXPECT_EQ(store.getString("k"), "old");
    EXPECT_EQ(store.getInt("active"), 3);
    EXPECT_FALSE(store.contains("fresh"));
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"k", "slot", "active", "seen"}));
    EXPECT_EQ(Json::parse(readFile(file))["flutter.active"], 3);
}

TEST(FilePreferenceStore, WritesAskedForSoonAreOnDiskAfterFlushNewestLast) {
    BreakableFolder dir;
    const auto file = dir.file();
    {
        FilePreferenceStore store(dir.link());
        for (int i = 0; i < 200; ++i) {
            store.setEntries({{"n", std::int64_t{i}}}, WriteWhen::soon);
            EXPECT_EQ(store.getInt("n"), i);  // memory follows at once
            if (i == 100) store.setString("now", "written");
        }
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(Json::parse(readFile(file)), Json::parse(R"({"flutter.n":199,"flutter.now":"written"})"));
        EXPECT_LE(store.filesWritten(), 201);  // a document already overtaken is skipped
        EXPECT_EQ(folderEntries(dir.real()), std::vector<std::string>{"shared_preferences.json"});

        // A write that fails in the background keeps memory and is retried by the next.
        dir.breakWrites();
        store.setEntries({{"n", std::int64_t{500}}}, WriteWhen::soon);
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(store.getInt("n"), 500);
        EXPECT_EQ(Json::parse(readFile(file))["flutter.n"], 199);
        dir.fixWrites();
        store.setEntries({{"m", std::int64_t{1}}}, WriteWhen::soon);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(Json::parse(readFile(file))["flutter.n"], 500);

        // Closing the store waits for what it was asked.
        store.setEntries({{"n", std::int64_t{777}}}, WriteWhen::soon);
    }
    EXPECT_EQ(FilePreferenceStore(dir.link()).getInt("n"), 777);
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

TEST(PreferenceWriteFailure, SystemErrorsMapToWhatThePlayerIsTold) {
    const std::vector<std::pair<int, WriteFailure>> cases = {
        {ENOSPC, WriteFailure::diskFull},          {EDQUOT, WriteFailure::diskFull},
        {EROFS, WriteFailure::folderNotWritable},  {ENOTDIR, WriteFailure::folderNotWritable},
        {ENOENT, WriteFailure::folderNotWritable}, {EACCES, WriteFailure::permissionDenied},
        {EPERM, WriteFailure::permissionDenied},   {EIO, WriteFailure::other},
    };
    for (const auto& [error, reason] : cases) {
        SCOPED_TRACE(error);
        EXPECT_EQ(writeFailureOfErrno(error), reason);
    }
}

// How each failing disk shows up in the status a caller reads, with the path
// and the system's reason on standard error once, not at every retry.
TEST(FilePreferenceStore, AFailedWriteSaysWhyOnceAndRecovers) {
    std::vector<std::string> lines;
    auto previous = diagnostics::installSink([&](diagnostics::Area area, std::string_view text) {
        if (area == diagnostics::Area::save) lines.emplace_back(text);
    });
    TempFolder dir;
    writeFile(dir.path() / "blocker", "a file, not a folder");
    {
        // A data folder below a regular file can never be made.
        FilePreferenceStore store(dir.path() / "blocker" / "vorn_vovaz");
        for (int i = 0; i < 3; ++i) {
            try {
                store.setInt("n", i);
                ADD_FAILURE() << "the write succeeded";
            } catch (const PreferenceWriteError& e) {
                EXPECT_EQ(e.reason(), WriteFailure::folderNotWritable);
            }
        }
        EXPECT_EQ(store.writeStatus().failure, WriteFailure::folderNotWritable);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find((dir.path() / "blocker").string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(std::strerror(ENOTDIR)), std::string::npos) << lines[0];
    }
    if (::geteuid() != 0) {
        // A folder this user may not write.
        const auto locked = dir.path() / "locked";
        std::filesystem::create_directory(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        FilePreferenceStore store(locked);
        store.setEntries({{"n", std::int64_t{1}}}, WriteWhen::soon);
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(store.writeStatus().failure, WriteFailure::permissionDenied);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
        store.setEntries({{"n", std::int64_t{2}}}, WriteWhen::soon);
        EXPECT_TRUE(store.flush());
        EXPECT_FALSE(store.writeStatus().failing());
    }
    // Writing well says nothing.
    const std::size_t before = lines.size();
    FilePreferenceStore good(dir.path() / "good");
    good.setInt("n", 1);
    EXPECT_EQ(lines.size(), before);
    diagnostics::installSink(std::move(previous));
}

// While a newer value has not reached the disk, the durable view gives the
// one the disk still holds; an observer hears of every settled write.
TEST(FilePreferenceStore, TheDurableViewIsWhatIsOnDisk) {
    BreakableFolder dir;
    FilePreferenceStore store(dir.link());
    std::atomic<int> settled{0};
    const int id = store.addWriteObserver([&] { ++settled; });
    store.setString("slot", "first");
    EXPECT_EQ(settled.load(), 1);

    dir.breakWrites();
    store.setEntries({{"slot", std::string("second")}}, WriteWhen::soon);
    store.setEntries({{"slot", std::string("third")}, {"fresh", std::string("x")}}, WriteWhen::soon);
    EXPECT_FALSE(store.flush());
    // The writer tells its observers just after the flush is released.
    for (int i = 0; i < 5000 && settled.load() < 2; ++i) ::usleep(1000);
    EXPECT_GE(settled.load(), 2);
    EXPECT_FALSE(store.writeStatus().pending);
    EXPECT_EQ(store.getString("slot"), "third");
    EXPECT_EQ(store.getDurableString("slot"), "first");
    EXPECT_EQ(store.getDurableString("fresh"), std::nullopt);
    EXPECT_EQ(Json::parse(readFile(dir.file()))["flutter.slot"], "first");

    dir.fixWrites();
    store.setEntries({{"other", std::string("y")}}, WriteWhen::soon);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.getDurableString("slot"), "third");
    EXPECT_EQ(store.getDurableString("fresh"), "x");

    store.removeWriteObserver(id);
    const int heard = settled.load();
    store.setString("slot", "fourth");
    EXPECT_EQ(settled.load(), heard);
}

// Temporary files carry their writer's pid: a second game's, or one of a
// process that died mid-write, is never taken for the real file nor written
// over, and a dead writer's is cleared away at the next start.
TEST(FilePreferenceStore, TemporaryFilesBelongToOneWriter) {
    TempFolder dir;
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string deadTemp = "shared_preferences.json.tmp-" + std::to_string(dead) + "-0";
    const std::string liveTemp = "shared_preferences.json.tmp-" + std::to_string(::getppid()) + "-0";
    writeFile(dir.path() / deadTemp, "{\"flutter.torn\":");
    writeFile(dir.path() / liveTemp, "{\"flutter.other\":1}");
    writeFile(dir.path() / "shared_preferences.json", "{\"flutter.k\":\"v\"}");

    FilePreferenceStore store(dir.path());
    EXPECT_FALSE(store.contains("torn"));
    EXPECT_FALSE(store.contains("other"));
    for (int i = 0; i < 3; ++i) store.setEntries({{"n", std::int64_t{i}}}, i % 2 ? WriteWhen::soon : WriteWhen::now);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"shared_preferences.json", liveTemp}));
    EXPECT_EQ(readFile(dir.path() / liveTemp), "{\"flutter.other\":1}");
    EXPECT_EQ(Json::parse(readFile(dir.path() / "shared_preferences.json")),
              Json::parse(R"({"flutter.k":"v","flutter.n":2})"));
}

// Two processes writing one folder at once (a second game started by hand)
// never leave a file that is two documents or a torn one.
TEST(FilePreferenceStore, TwoWritersOnOneFolderLeaveAWholeFile) {
    TempFolder dir;
    const std::string big(200000, 'b');
    std::vector<pid_t> children;
    for (int w = 0; w < 2; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                FilePreferenceStore store(dir.path(), /*syncToDisk=*/false);
                for (int i = 0; i < 40; ++i) store.setEntries({{"slot", big + std::to_string(w)}, {"w", std::int64_t{w}}});
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    FilePreferenceStore after(dir.path());
    EXPECT_FALSE(after.keptAside().has_value());
    const auto w = after.getInt("w");
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(after.getString("slot"), big + std::to_string(*w));
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"shared_preferences.json"});
}

// Something other than a file where the preference file belongs: the store
// neither waits on it nor reads it to its end, says why in the player's terms,
// and leaves it as it was.
TEST(FilePreferenceStore, APathThatIsNoFileIsLeftAloneAndToldWhy) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        ReadFailure why;
        fs::file_type stays;
    } cases[] = {
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, ReadFailure::notAFile,
         fs::file_type::fifo},
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, ReadFailure::notAFile,
         fs::file_type::symlink},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, ReadFailure::isDirectory,
         fs::file_type::directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const auto file = dir.path() / "shared_preferences.json";
        c.make(file);
        const auto told = runBounded([&] {
            FilePreferenceStore store(dir.path(), /*syncToDisk=*/false);
            const auto notice = store.takeStartNotice();
            const auto failure = failureOfWrite([&] { store.setString("k", "v"); });
            return std::to_string(notice ? static_cast<int>(notice->unreadable) : -1) + " " +
                   std::to_string(static_cast<int>(failure));
        });
        EXPECT_EQ(told, std::to_string(static_cast<int>(c.why)) + " " +
                            std::to_string(static_cast<int>(WriteFailure::fileProtected)));
        EXPECT_EQ(fs::symlink_status(file).type(), c.stays);
    }
}

// A data folder this user may not open: the preference file it may hold is
// told as unreadable because of the folder, and nothing is written. Root opens
// any folder, so the system's refusal comes through the reading seam.
TEST(FilePreferenceStore, AFolderThatMayNotBeOpenedIsToldAsTheFoldersRefusal) {
    TempFolder dir;
    std::vector<std::string> lines;
    auto previous = diagnostics::installSink([&](diagnostics::Area, std::string_view text) { lines.emplace_back(text); });
    FilePreferenceStore store(dir.path(), false, [](const std::filesystem::path&) {
        return FilePreferenceStore::FileRead{{}, EACCES, /*folderRefused=*/true};
    });
    diagnostics::installSink(std::move(previous));
    const auto notice = store.takeStartNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->unreadable, ReadFailure::folderPermissionDenied);
    EXPECT_EQ(failureOfWrite([&] { store.setString("k", "v"); }), WriteFailure::fileProtected);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(dir.path().string() + " cannot be read (Permission denied)"), std::string::npos) << lines[0];
    if (::geteuid() == 0) return;
    // And the system's own refusal, for a user it refuses.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::none);
    FilePreferenceStore real(dir.path(), false);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    const auto told = real.takeStartNotice();
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->unreadable, ReadFailure::folderPermissionDenied);
}

// A damaged file in a folder the player may not write cannot be kept aside: it
// stays as it is, and the title hears why rather than nothing.
TEST(FilePreferenceStore, ADamagedFileThatCannotBeKeptAsideIsToldAndLeftAsItIs) {
    if (::geteuid() == 0) GTEST_SKIP() << "as root every folder is writable";
    namespace fs = std::filesystem;
    TempFolder dir;
    const auto file = dir.path() / "shared_preferences.json";
    writeFile(file, "{\"flutter.a\": tru");
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        FilePreferenceStore store(dir.path(), false);
        const auto notice = store.takeStartNotice();
        ASSERT_TRUE(notice.has_value());
        EXPECT_EQ(notice->notKeptAside, WriteFailure::permissionDenied);
        EXPECT_EQ(notice->file, "shared_preferences.json");
        EXPECT_EQ(failureOfWrite([&] { store.setString("k", "v"); }), WriteFailure::fileProtected);
    }
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(readFile(file), "{\"flutter.a\": tru");
}

// A preference file the player linked into another folder stays a link: the
// file it points at takes the new contents, whole, and nothing is left beside it.
TEST(FilePreferenceStore, WritesGoThroughALinkAndKeepIt) {
    namespace fs = std::filesystem;
    TempFolder dir;
    fs::create_directories(dir.path() / "profile");
    fs::create_directories(dir.path() / "synced");
    const auto target = dir.path() / "synced" / "prefs.json";
    writeFile(target, R"({"flutter.k":"old"})");
    fs::create_symlink("../synced/prefs.json", dir.path() / "profile" / "shared_preferences.json");
    {
        FilePreferenceStore store(dir.path() / "profile", false);
        EXPECT_EQ(store.getString("k"), "old");
        store.setString("k", "new");
    }
    EXPECT_TRUE(fs::is_symlink(dir.path() / "profile" / "shared_preferences.json"));
    EXPECT_EQ(Json::parse(readFile(target)), Json::parse(R"({"flutter.k":"new"})"));
    EXPECT_EQ(folderEntries(dir.path() / "synced"), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(folderEntries(dir.path() / "profile"), std::vector<std::string>{"shared_preferences.json"});
}
