// Damaged saves and a broken install as the title shows them: damaged slots in
// the picker, what picking one says, the question before a new journey
// replaces one and the copy kept of it; the notice of a preference file set
// aside or one this user may not read; the page that asks for a reinstall.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <sstream>

#include <sys/stat.h>

#include "../services/temp_folder.h"
#include "../services/kept_copies.h"
#include "l10n/app_localizations.h"
#include "title_fixture.h"
#include "ui/components/game_panel.h"
#include "ui/home/broken_install_page.h"
#include "ui/home/save_slot_picker.h"
#include "ui/home/save_slot_tile.h"

using namespace vorn;
using vorn::testing::findNamed;
using vorn::testing::spin;
using vorn::testing::TitleStage;
using vorn::testing::waitUntil;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Every text the overlay on top shows, its title first.
QStringList overlayTexts(TitleStage& st) {
    QStringList out;
    auto* route = st.overlay();
    if (!route) return out;
    out << route->title();
    for (auto* t : route->findChildren<GameOutlinedText*>()) out << t->text();
    return out;
}

bool anyContains(const QStringList& texts, const QString& part) {
    for (const auto& t : texts) {
        if (t.contains(part)) return true;
    }
    return false;
}

// Slot 1 (the first tile) holds a good save; the next three are damaged as a
// crash, a hand edit and another program would leave them.
struct DamagedSlots {
    std::string cutShort = R"({"version": 1, "score": 12, "currentRoomId": "clea)";
    std::string wrongShape = R"([{"version": 1}])";
    std::string wrongType = R"({"version": 1, "currentRoomId": "clearing", "score": "lots"})";
    std::optional<std::string> good;

    void storeIn(TitleStage& st) {
        st.occupy({0});
        good = st.saves->getString(SaveRepository::slotKey(0));
        st.saves->setString(SaveRepository::slotKey(1), cutShort);
        st.saves->setString(SaveRepository::slotKey(2), wrongShape);
        st.saves->setString(SaveRepository::slotKey(3), wrongType);
    }
    const std::string& text(int slot) const { return slot == 1 ? cutShort : slot == 2 ? wrongShape : wrongType; }
};

// The title alone in a window, as the game starts it, over the store the test made.
struct TitleWindow {
    TitleWindow() {
        window.resize(1280, 720);
        nav = new Navigator(&window);
        nav->setGeometry(0, 0, 1280, 720);
        nav->push(new HomeScreen(), PageTransition{});
        window.show();
        home = qobject_cast<HomeScreen*>(nav->routes().front());
    }
    // The journeys read, and what the title tells of them up.
    bool loaded() {
        if (!waitUntil([&] { return !home->controller().isLoading; }, 10000)) return false;
        spin(8);
        return true;
    }
    QWidget window;
    Navigator* nav = nullptr;
    HomeScreen* home = nullptr;
};

}  // namespace

TEST(DamagedSlots, ShowAsDamagedWithTheirNumberNeitherEmptyNorAsASave) {
    TitleStage st;
    DamagedSlots d;
    d.storeIn(st);
    HomeScreen* home = st.open();
    EXPECT_TRUE(home->continueShown());
    for (auto mode : {SaveSlotPickerMode::read, SaveSlotPickerMode::write}) {
        SaveSlotPicker::show(home, home->controller(), mode, {});
        spin();
        auto* grid = st.pickerGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_FALSE(grid->tile(0)->damaged());
        EXPECT_TRUE(grid->tile(0)->filledLines().value(1).startsWith(QStringLiteral("\u2B50")));
        for (int slot : {1, 2, 3}) {
            SaveSlotTile* tile = grid->tile(slot);
            EXPECT_TRUE(tile->filled()) << slot;
            EXPECT_TRUE(tile->damaged()) << slot;
            EXPECT_TRUE(tile->selectable()) << slot;
            EXPECT_NE(tile->deleteButton(), nullptr) << slot;
            EXPECT_EQ(tile->filledLines(), (QStringList{SaveSlotTile::badge(slot), QStringLiteral("\u26A0\uFE0F"),
                                                        qs(AppLocalizations::of().damagedSlotLabel())}))
                << slot;
        }
        st.nav->pop();
        spin();
    }
    // Nothing of the reader's own words reaches the screen.
    EXPECT_FALSE(home->hintText().contains(QStringLiteral("Save document")));
    EXPECT_FALSE(home->controller().error.has_value());
}

TEST(DamagedSlots, PickingOneToContinueExplainsAndOffersANewJourneyThere) {
    for (int slot : {1, 2, 3}) {
        TitleStage st;
        DamagedSlots d;
        d.storeIn(st);
        HomeScreen* home = st.open();
        const auto& t = AppLocalizations::of();
        home->continueGame();
        spin();
        TitleStage::click(st.pickerGrid()->tile(slot));
        const QStringList texts = overlayTexts(st);
        ASSERT_FALSE(texts.isEmpty()) << slot;
        EXPECT_EQ(texts[0], qs(t.damagedSlotTitle(slot + 1))) << slot;
        EXPECT_TRUE(anyContains(texts, qs(t.damagedSlotMessage()))) << slot;
        // Back: nothing entered, nothing written, no copy needed.
        st.answer(false);
        EXPECT_EQ(st.nav->routeCount(), 1) << slot;
        EXPECT_FALSE(home->entering()) << slot;
        EXPECT_EQ(home->hasSaveSnapshot(), std::nullopt) << slot;
        EXPECT_EQ(st.saves->getString(SaveRepository::slotKey(slot)), d.text(slot)) << slot;
        EXPECT_TRUE(st.saves->keptAside().empty()) << slot;

        // A new journey there: the damaged document is kept, byte for byte, first.
        home->continueGame();
        spin();
        TitleStage::click(st.pickerGrid()->tile(slot));
        st.answer(true);
        EXPECT_TRUE(home->entering()) << slot;
        ASSERT_EQ(st.saves->keptAside().size(), 1u) << slot;
        EXPECT_EQ(st.saves->keptAside()[0].second, d.text(slot)) << slot;
        EXPECT_NE(st.saves->getString(SaveRepository::slotKey(slot)), d.text(slot)) << slot;
        EXPECT_EQ(st.saves->getString(SaveRepository::slotKey(0)), d.good) << slot;
        EXPECT_EQ(home->controller().activeSlot, slot);
    }
}

TEST(DamagedSlots, ANewJourneyOverOneAsksFirstLikeAnyOccupiedSlot) {
    TitleStage st;
    DamagedSlots d;
    d.storeIn(st);
    HomeScreen* home = st.open();
    const auto& t = AppLocalizations::of();
    for (bool yes : {false, true}) {
        home->enterGame();
        spin();
        TitleStage::click(st.pickerGrid()->tile(2));
        const QStringList texts = overlayTexts(st);
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts[0], qs(t.startNewJourneyTitle()));
        st.answer(yes);
        if (!yes) {
            EXPECT_EQ(st.saves->getString(SaveRepository::slotKey(2)), d.wrongShape);
            EXPECT_TRUE(st.saves->keptAside().empty());
        }
    }
    ASSERT_EQ(st.saves->keptAside().size(), 1u);
    EXPECT_EQ(st.saves->keptAside()[0].second, d.wrongShape);
    EXPECT_EQ(home->controller().activeSlot, 2);
    // The other damaged slots and the good one are as they were.
    EXPECT_EQ(st.saves->getString(SaveRepository::slotKey(1)), d.cutShort);
    EXPECT_EQ(st.saves->getString(SaveRepository::slotKey(3)), d.wrongType);
    EXPECT_EQ(st.saves->getString(SaveRepository::slotKey(0)), d.good);
}

TEST(DamagedSlots, TheOnlySaveBeingDamagedStillExplainsRatherThanLookingLikeAFirstStart) {
    TitleStage st;
    st.saves->setString(SaveRepository::slotKey(0), R"({"version": 1, "score": "lots"})");
    HomeScreen* home = st.open();
    ASSERT_TRUE(home->continueShown());
    home->continueGame();
    spin();
    const QStringList texts = overlayTexts(st);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts[0], qs(AppLocalizations::of().damagedSlotTitle(1)));
    st.answer(false);
    // A new journey from the main button goes to an empty slot, not over the damaged one.
    home->controller().refreshSlots();
    EXPECT_EQ(home->controller().firstEmptyIndex(), 1);
}

TEST(UnreadablePreferences, TheTitleNamesTheKeptCopyOnce) {
    vorn::testing::TempFolder folder;
    {
        std::ofstream(folder.path() / "shared_preferences.json") << R"({"flutter.vorn_vezaz_save_slot_0": "{\"vers)";
    }
    auto store = std::make_shared<FilePreferenceStore>(folder.path(), false);
    ASSERT_TRUE(store->keptAside().has_value());
    const QString copy = QString::fromStdString(store->keptAside()->filename().string());
    auto bundle = std::make_shared<MemoryAssetBundle>(vorn::testing::controllerWorldBundle());
    HomeScreen::setControllerFactory([&] {
        return std::make_unique<GameController>(GameController::Services{bundle, store, {}, {}, nullptr, nullptr});
    });
    for (int start = 0; start < 2; ++start) {
        TitleWindow title;
        Navigator* nav = title.nav;
        HomeScreen* home = title.home;
        ASSERT_TRUE(title.loaded());
        auto* notice = qobject_cast<LandscapeOverlayRoute*>(nav->topRoute());
        if (start == 1) {
            EXPECT_EQ(notice, nullptr) << "told once";
            break;
        }
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->title(), qs(AppLocalizations::of().savesUnreadableTitle()));
        bool named = false;
        for (auto* t : notice->findChildren<GameOutlinedText*>()) {
            // Shown with places to wrap after its dots and dashes.
            named = named || QString(t->text()).remove(QChar(0x200B)).contains(copy);
        }
        EXPECT_TRUE(named) << copy.toStdString();
        TitleStage::click(findNamed<GameButton>(notice, "confirm-ok"));
        EXPECT_EQ(nav->routeCount(), 1);
        EXPECT_FALSE(home->continueShown());
    }
    HomeScreen::setControllerFactory(nullptr);
    spin();
}

// A preference file this user may not read (a profile copied as root) is not a
// first start: the title says, in the player's language, that the saved journeys
// cannot be read, names the file and why, and nothing of the journey begun then
// is written over it.
TEST(UnreadablePreferences, TheTitleNamesTheFileAndWhyAndNothingIsSavedOverIt) {
    struct Language {
        Language() { AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("de")); }
        ~Language() { AppLocalizations::setCurrent(AppLocalizations::forLanguageTag("en_US")); }
    } language;
    const auto& t = AppLocalizations::of();
    vorn::testing::TempFolder folder;
    const auto file = folder.path() / "shared_preferences.json";
    const std::string journeys = R"({"flutter.vorn_vezaz_save_slot_0": "{\"version\": 1}"})";
    std::ofstream(file, std::ios::binary) << journeys;
    // The system's refusal as this user meets it; root would read a file of mode 000.
    auto store = std::make_shared<FilePreferenceStore>(folder.path(), false, [](const std::filesystem::path&) {
        return FilePreferenceStore::FileRead{{}, EACCES};
    });
    auto bundle = std::make_shared<MemoryAssetBundle>(vorn::testing::controllerWorldBundle());
    HomeScreen::setControllerFactory([&] {
        return std::make_unique<GameController>(GameController::Services{bundle, store, {}, {}, nullptr, nullptr});
    });
    {
        TitleWindow title;
        Navigator* nav = title.nav;
        HomeScreen* home = title.home;
        ASSERT_TRUE(title.loaded());
        auto* notice = qobject_cast<LandscapeOverlayRoute*>(nav->topRoute());
        ASSERT_NE(notice, nullptr) << "the title says nothing, as if no journey had been saved";
        EXPECT_EQ(notice->title(), qs(t.savesUnreadableTitle()));
        QString told;
        for (auto* text : notice->findChildren<GameOutlinedText*>()) {
            told += QString(text->text()).remove(QChar(0x200B));
        }
        EXPECT_TRUE(told.contains(QStringLiteral("shared_preferences.json"))) << told.toStdString();
        EXPECT_TRUE(told.contains(qs(t.readFailedPermissionDenied()))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("corrupt"))) << "no copy was kept aside";
        TitleStage::click(findNamed<GameButton>(notice, "confirm-ok"));
        EXPECT_EQ(nav->routeCount(), 1);

        // A journey begun anyway is not saved over the file.
        home->enterGame();
        spin(8);
        EXPECT_EQ(store->writeStatus().failure, WriteFailure::fileProtected);
    }
    HomeScreen::setControllerFactory(nullptr);
    spin();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), journeys);
    std::vector<std::string> entries;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
        entries.push_back(e.path().filename().string());
    }
    EXPECT_EQ(entries, std::vector<std::string>{"shared_preferences.json"}) << "nothing moved or kept aside";
}

TEST(BrokenInstall, AWorldFileThatIsMissingOrBrokenGivesWayToTheReinstallPage) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"assets/data/rooms.json", "{ not json"},
        {"assets/data/items.json", std::nullopt},
        {"assets/l10n/messages/en_US.json", std::nullopt},
    };
    for (const auto& [file, content] : cases) {
        TitleStage st;
        if (content) st.bundle->put(file, *content);
        else st.bundle->remove(file);
        HomeScreen* home = st.open();
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<BrokenInstallPage*>(st.top()) != nullptr; })) << file;
        auto* page = qobject_cast<BrokenInstallPage*>(st.top());
        EXPECT_EQ(page->titleText(), qs(AppLocalizations::of().brokenInstallTitle()));
        EXPECT_EQ(page->messageText(), qs(AppLocalizations::of().brokenInstallMessage(file)));
        EXPECT_FALSE(page->messageText().contains(QStringLiteral("exception"))) << file;
        EXPECT_FALSE(home->hintText().contains(QStringLiteral("json"))) << file;
        // Nothing beneath answers: no journey starts from the covered title.
        home->enterGame();
        spin();
        EXPECT_FALSE(home->entering()) << file;
    }
}

namespace {

// A preference file written by hand, opened by a real file store, under a title
// in a window. Opening the store is bounded: a file that would hang it ends the
// run as a failure instead of stalling it.
struct FileTitle {
    vorn::testing::TempFolder folder;
    std::shared_ptr<FilePreferenceStore> store;
    std::shared_ptr<MemoryAssetBundle> bundle = std::make_shared<MemoryAssetBundle>(vorn::testing::controllerWorldBundle());

    std::filesystem::path file() const { return folder.path() / "shared_preferences.json"; }
    void write(const std::string& doc) const { std::ofstream(file(), std::ios::binary) << doc; }
    void open(const FilePreferenceStore::FileReader& read = FilePreferenceStore::readWholeFile) {
        auto opening = std::async(std::launch::async, [&] {
            return std::make_shared<FilePreferenceStore>(folder.path(), false, read);
        });
        if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "opening the preference file hangs";
            std::fflush(nullptr);
            std::_Exit(1);
        }
        store = opening.get();
        HomeScreen::setControllerFactory([this] {
            return std::make_unique<GameController>(GameController::Services{bundle, store, {}, {}, nullptr, nullptr});
        });
    }
    ~FileTitle() {
        HomeScreen::setControllerFactory(nullptr);
        spin();
    }
    std::vector<std::string> copies() const { return vorn::testing::damagedCopies(folder.path()); }
};

// The title's notice as one text, with the places to wrap taken out; empty when none shows.
QString noticeText(Navigator* nav, QString* title = nullptr) {
    auto* notice = qobject_cast<LandscapeOverlayRoute*>(nav->topRoute());
    if (!notice) return {};
    if (title) *title = notice->title();
    QString told;
    for (auto* t : notice->findChildren<GameOutlinedText*>()) told += QString(t->text()).remove(QChar(0x200B)) + "\n";
    return told;
}

// The words of a message up to where its file's name goes.
std::string wordsBefore(const std::string& message) { return message.substr(0, message.find('\x01')); }

std::string goodSave() {
    TitleStage st;
    st.occupy({0});
    return *st.saves->getString(SaveRepository::slotKey(0));
}

}  // namespace

// A hand edit that takes the quotes off a slot leaves the document itself, an
// object or a list, where its text belongs. Such a slot is damaged, never an
// empty one: the title offers to continue, and a new journey there keeps it first.
TEST(DamagedSlots, ASlotHeldAsAnObjectOrAListIsDamagedAndKeptBeforeItIsReplaced) {
    const std::string good = goodSave();
    for (const std::string& unquoted : {good, "[" + good + "]"}) {
        SCOPED_TRACE(unquoted.substr(0, 1));
        FileTitle files;
        files.write("{\"flutter.vorn_vezaz_save_slot_0\":" + unquoted + "}");
        files.open();
        TitleWindow title;
        ASSERT_TRUE(title.loaded());
        EXPECT_TRUE(title.home->continueShown()) << "a journey sits on the disk";
        title.home->enterGame();
        spin();
        auto* picker = qobject_cast<LandscapeOverlayRoute*>(title.nav->topRoute());
        ASSERT_NE(picker, nullptr);
        auto* grid = qobject_cast<SaveSlotGrid*>(picker->body());
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(grid->tile(0)->damaged());
        EXPECT_TRUE(files.copies().empty()) << "nothing kept before it is replaced";
        TitleStage::click(grid->tile(0));
        auto* question = qobject_cast<LandscapeOverlayRoute*>(title.nav->topRoute());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->title(), qs(AppLocalizations::of().startNewJourneyTitle()));
        TitleStage::click(findNamed<GameButton>(question, "confirm-ok"));
        EXPECT_TRUE(title.home->entering());
        const auto copies = files.copies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(Json::parse(copies[0]), Json::parse(unquoted)) << "the whole document is in the copy";
        EXPECT_TRUE(files.store->getString(SaveRepository::slotKey(0)).has_value()) << "a new journey, as text";
    }
}

// Saves and records that exist but cannot be used are told on the title as it
// starts, with what became of them and what to do; none looks like a first start.
TEST(TitleNotices, FilesThatCannotBeUsedAreToldAsTheTitleStarts) {
    const auto& t = AppLocalizations::of();
    const std::string victory = R"("first_victory":{"unlockedAt":1765000000000,"pushed":false})";
    const struct {
        const char* name;
        std::function<void(FileTitle&)> make;
        std::string title;
        std::vector<std::string> told;  // parts the notice must hold
    } cases[] = {
        {"the achievements cut short",
         [&](FileTitle& f) {
             f.write(Json{{"flutter.pgs_achievements_v1", "{" + victory + ",\"awa"}}.dump());
             f.open();
         },
         t.recordsDamagedTitle(),
         {wordsBefore(t.achievementsDamagedMessage("\x01")), "shared_preferences.json.achievements-"}},
        {"the achievements of the wrong kind",
         [&](FileTitle& f) {
             f.write(R"({"flutter.pgs_achievements_v1":5})");
             f.open();
         },
         t.recordsDamagedTitle(), {"shared_preferences.json.achievements-"}},
        {"the best score cut short",
         [&](FileTitle& f) {
             f.write(Json{{"flutter.pgs_leaderboard_high_score_v1", R"({"best":14)"}}.dump());
             f.open();
         },
         t.recordsDamagedTitle(), {wordsBefore(t.scoreDamagedMessage("\x01")), "shared_preferences.json.best-score-"}},
        {"a save folder this user may not open",
         [&](FileTitle& f) {
             f.write(Json{{"flutter.vorn_vezaz_save_slot_0", goodSave()}}.dump());
             f.open([](const std::filesystem::path&) { return FilePreferenceStore::FileRead{{}, EACCES, true}; });
         },
         t.savesUnreadableTitle(), {"shared_preferences.json", t.readFailedFolderPermissionDenied()}},
        {"a pipe where the file belongs",
         [&](FileTitle& f) {
             ASSERT_EQ(::mkfifo(f.file().c_str(), 0600), 0);
             f.open();
         },
         t.savesUnreadableTitle(), {"shared_preferences.json", t.readFailedNotAFile()}},
        {"a folder where the file belongs",
         [&](FileTitle& f) {
             std::filesystem::create_directory(f.file());
             f.open();
         },
         t.savesUnreadableTitle(), {t.readFailedIsDirectory()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileTitle files;
        c.make(files);
        TitleWindow title;
        ASSERT_TRUE(title.loaded());
        QString shownTitle;
        const QString told = noticeText(title.nav, &shownTitle);
        EXPECT_EQ(shownTitle, qs(c.title));
        for (const auto& part : c.told) {
            EXPECT_TRUE(told.contains(qs(part))) << part << "\nin\n" << told.toStdString();
        }
        TitleStage::click(findNamed<GameButton>(title.nav->topRoute(), "confirm-ok"));
        EXPECT_EQ(title.nav->routeCount(), 1);
        // A title that comes back over the same files has nothing more to tell.
        TitleWindow again;
        ASSERT_TRUE(again.loaded());
        EXPECT_TRUE(noticeText(again.nav).isEmpty()) << noticeText(again.nav).toStdString();
    }
}
