// Start-up, the window title, the settings panel and the relaunch after a
// language change, on the real window over a memory store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <QComboBox>
#include <QMessageBox>
#include <QTest>

#include "../services/fake_audio_backend.h"
#include "l10n/app_localizations.h"
#include "l10n/game_messages.h"
#include "qt_app.h"
#include "screens/exploration_screen.h"
#include "screens/home_screen.h"
#include "services/audio/audio_preferences.h"
#include "services/audio/game_audio_service.h"
#include "services/locale_preferences.h"
#include "services/preference_store.h"
#include "services/tutorial_preferences.h"
#include "services/ui_preferences.h"
#include "shown_whole.h"
#include "state/game_controller.h"
#include "ui/app_startup.h"
#include "ui/components/game_panel.h"
#include "ui/components/landscape_overlay.h"
#include "ui/ending/ending_flow.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/home/broken_install_page.h"
#include "ui/settings/settings_overlay.h"
#include "ui/vorn_app.h"
#include "widgets/status_bar.h"

using namespace vorn;
using vorn::testing::findNamed;
using vorn::testing::shownWhole;
using vorn::testing::spin;
using vorn::testing::waitUntil;

namespace {

// Each test gets its own memory store and fake audio backend, then opens the window itself, so it
// can fill the store beforehand. The helpers return null or false when what they look for is not
// there.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_shared<MemoryPreferenceStore>();
        backend = std::make_shared<vorn::testing::FakeAudioBackend>();
        // Count the controllers the title screens make and let go of.
        HomeScreen::setControllerFactory([this] {
            ++made;
            // The destructor adds to the fixture's counter through a pointer, so a controller of
            // this kind must be gone before the fixture is.
            struct Counted : GameController {
                explicit Counted(int* gone) : _gone(gone) {}
                ~Counted() override { ++*_gone; }
                int* _gone;
            };
            return std::unique_ptr<GameController>(new Counted(&disposed));
        });
    }
    // The window goes first and spin() delivers the deferred deletes it leaves behind, while the
    // counters are still there. The factory must then be cleared, because its lambda holds this
    // fixture's address and would dangle in the next test.
    void TearDown() override {
        app.reset();
        spin();
        HomeScreen::setControllerFactory(nullptr);
    }
    // The system language is French here, so a test without a stored tag runs in "fr". Called
    // again, it builds the new window before the assignment destroys the old one. The 10000 ms are
    // stretched by kSlowBuildFactor, to 100000 in a sanitized build.
    void start(std::vector<std::string>* trace = nullptr) {
        app = startApplication({store, backend, std::vector<PlatformLocale>{{"fr", "", "FR"}}, {}}, trace);
        app->show();
        ASSERT_TRUE(waitUntil([&] { return home() && !home()->controller().isLoading; }, 10000));
    }
    // Null whenever another page lies on top of the title, so tests also use it to ask whether the
    // title is showing.
    HomeScreen* home() const { return app ? qobject_cast<HomeScreen*>(app->navigator()->topPage()) : nullptr; }
    LandscapeOverlayRoute* topOverlay() const {
        return qobject_cast<LandscapeOverlayRoute*>(app->navigator()->topRoute());
    }
    // Needs the title as the top page, since the gear is looked up inside home(). Returns null if
    // the gear is missing or the click opened something other than the settings panel, so callers
    // check it before use.
    SettingsPanel* openSettings() {
        auto* gear = findNamed<SettingsGearButton>(home(), "settings-gear");
        if (!gear) return nullptr;
        QTest::mouseClick(gear, Qt::LeftButton);
        spin();
        auto* route = topOverlay();
        return route ? qobject_cast<SettingsPanel*>(route->body()) : nullptr;
    }
    // The button names stay the same whatever the question says: in the unsaved-journey question
    // "confirm-cancel" is Try again and "confirm-ok" is quit anyway.
    bool answerTopDialog(bool yes) {
        auto* route = topOverlay();
        auto* b = route ? findNamed<GameButton>(route, yes ? "confirm-ok" : "confirm-cancel") : nullptr;
        if (!b) return false;
        QTest::mouseClick(b, Qt::LeftButton);
        spin();
        return true;
    }

    std::shared_ptr<MemoryPreferenceStore> store;
    std::shared_ptr<vorn::testing::FakeAudioBackend> backend;
    std::unique_ptr<VornApp> app;
    int made = 0;
    int disposed = 0;
};

}  // namespace

// Stores a German tag while the system language is French. A single built frame shows that the
// language was in place from the outset and not put in by a rebuild.
TEST_F(ShellTest, StartUpRunsInOrderAndTheFirstFrameAlreadyHasTheLanguage) {
    store->setString(LocalePreferences::tagKey, "de");
    std::vector<std::string> trace;
    start(&trace);
    EXPECT_EQ(trace, (std::vector<std::string>{"audio", "language", "orientation", "immersive", "game-services",
                                               "window"}));
    EXPECT_TRUE(GameAudioService::instance().initialized());
    // The stored language wins over the system's French, before the window exists.
    EXPECT_EQ(app->windowTitle().toStdString(), AppLocalizations::forLanguageTag("de").appTitle());
    EXPECT_EQ(home()->controller().localeTag, "de");
    EXPECT_EQ(app->framesBuilt(), 1);
    EXPECT_EQ(app->size(), VornApp::initialSize);
}

TEST_F(ShellTest, WithoutAStoredLanguageTheSystemLanguageDecides) {
    start();
    EXPECT_EQ(LocalePreferences::instance().tagInForce(), "fr");
    EXPECT_EQ(app->windowTitle().toStdString(), AppLocalizations::forLanguageTag("fr").appTitle());
}

// Each result is looked for on the switch or under its key in the store. The move pad is on after
// a single click, so it starts off.
TEST_F(ShellTest, SwitchesShowAndStoreThePreferences) {
    start();
    auto* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    // From the title there is no way back to the title.
    EXPECT_EQ(panel->returnButton(), nullptr);
    EXPECT_TRUE(panel->musicSwitch()->isOn());
    QTest::mouseClick(panel->musicSwitch(), Qt::LeftButton);
    QTest::mouseClick(panel->movePadSwitch(), Qt::LeftButton);
    QTest::mouseClick(panel->effectsSwitch(), Qt::LeftButton);
    EXPECT_FALSE(panel->musicSwitch()->isOn());
    EXPECT_TRUE(panel->movePadSwitch()->isOn());
    EXPECT_EQ(store->getBool("audio.bgm_enabled"), false);
    EXPECT_EQ(store->getBool("audio.sfx_enabled"), false);
    EXPECT_EQ(store->getBool("ui.floating_move_pad"), true);
    // The About section starts closed and the version arrives after opening.
    EXPECT_FALSE(panel->aboutBody()->isVisibleTo(panel));
    // The version is filled in later than the panel, so the test polls until the label differs
    // from its initial text. No version number is compared, so a new one does not break the test.
    EXPECT_TRUE(waitUntil([&] { return panel->versionLabel() != SettingsPanel::initialVersionLabel(); }));
}

// The About section shows only what is the game's own: the privacy row opens
// the statement that ships with the game, and no made-up address or number.
TEST_F(ShellTest, AboutShowsThePrivacyStatementAndNoPlaceholderContacts) {
    start();
    auto* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    // isVisibleTo(panel) also counts hidden parents between the widget and the panel, so with the
    // section closed anything inside it would read as hidden.
    QTest::mouseClick(panel->aboutHeader(), Qt::LeftButton);
    spin();
    ASSERT_TRUE(panel->aboutBody()->isVisibleTo(panel));
    auto* statement = findNamed<GameOutlinedText>(panel, "settings-privacy-statement");
    auto* privacy = findNamed<QAbstractButton>(panel, "settings-privacy");
    ASSERT_NE(statement, nullptr);
    ASSERT_NE(privacy, nullptr);
    EXPECT_FALSE(statement->isVisibleTo(panel));
    QTest::mouseClick(privacy, Qt::LeftButton);
    spin();
    EXPECT_TRUE(statement->isVisibleTo(panel));
    EXPECT_EQ(statement->text().toStdString(), AppLocalizations::forLanguageTag("fr").settingsPrivacyStatement());
    // findChildren() searches the whole subtree and returns hidden labels too, so text that is not
    // showing is checked as well.
    for (auto* text : panel->aboutBody()->findChildren<GameOutlinedText*>()) {
        EXPECT_FALSE(text->text().contains(QStringLiteral("example"))) << text->text().toStdString();
        EXPECT_FALSE(text->text().contains(QStringLiteral("555"))) << text->text().toStdString();
    }
    QTest::mouseClick(privacy, Qt::LeftButton);
    spin();
    EXPECT_FALSE(statement->isVisibleTo(panel));
}

TEST_F(ShellTest, TheReplayButtonAsksForItsGuideAndCloses) {
    start();
    // Both rounds share one window and the two flags are read only after the loop, so the combat
    // request must not wipe the explore one.
    for (TutorialScope scope : {TutorialScope::explore, TutorialScope::combat}) {
        auto* route = SettingsEntry::open(home(), GameUiSkin::fantasy, scope, [] {});
        spin();
        auto* panel = qobject_cast<SettingsPanel*>(route->body());
        ASSERT_NE(panel->returnButton(), nullptr);
        QTest::mouseClick(panel->replayButton(), Qt::LeftButton);
        spin();
        EXPECT_EQ(app->navigator()->routeCount(), 1);
    }
    EXPECT_TRUE(TutorialPreferences::instance().exploreReplayRequested());
    EXPECT_TRUE(TutorialPreferences::instance().combatReplayRequested());
}

TEST_F(ShellTest, CancellingALanguageChangeShowsTheOldLanguageAgain) {
    start();
    auto* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    panel->chooseLanguage("ja");
    EXPECT_EQ(panel->selectedLocaleTag(), "ja");  // shown while the question is open
    ASSERT_TRUE(answerTopDialog(false));
    ASSERT_TRUE(waitUntil([&] { return panel->selectedLocaleTag() == "fr"; }));
    EXPECT_EQ(panel->languageList()->currentData().toString(), "fr");
    // French was only the system's choice, so cancelling must leave the tag absent and not write
    // "fr" in its place.
    EXPECT_FALSE(store->contains(LocalePreferences::tagKey));
    EXPECT_EQ(app->framesBuilt(), 1);
    // Choosing the language in force asks nothing.
    panel->chooseLanguage("fr");
    // Two routes are the title and the settings panel; a question would make three.
    EXPECT_EQ(app->navigator()->routeCount(), 2);
}

TEST_F(ShellTest, ALanguageThatCannotBeStoredIsTreatedAsCancelled) {
    start();
    auto* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    store->setFailWrites(true);
    panel->chooseLanguage("ko");
    ASSERT_TRUE(answerTopDialog(true));
    ASSERT_TRUE(waitUntil([&] { return panel->selectedLocaleTag() == "fr"; }));
    spin();
    // The answer was yes, yet nothing is rebuilt: without the stored tag a restart would only come
    // up in French again.
    EXPECT_EQ(app->framesBuilt(), 1);
    EXPECT_EQ(LocalePreferences::instance().tagInForce(), "fr");
    // The panel stays and says why nothing changed.
    ASSERT_TRUE(panel->notKeptNotice()->isVisible());
    EXPECT_TRUE(panel->notKeptNotice()->text().contains(
        QString::fromStdString(AppLocalizations::forLanguageTag("fr").saveFailedOther())));
}

// A switch that cannot be stored still works for the run, and the panel says
// once that it will not outlast the game, with the reason a failed save gives:
// one notice however often the player switches, no question popping up per
// switch, whole in the smallest window, and again in the next panel of the run.
// A store that works shows none.
TEST_F(ShellTest, ASwitchThatCannotBeStoredIsToldOnceWithItsReason) {
    const auto& fr = AppLocalizations::forLanguageTag("fr");
    const struct {
        WriteFailure failure;
        QSize size;
    } cases[] = {
        {WriteFailure::none, {1280, 720}},
        {WriteFailure::diskFull, {1280, 720}},
        {WriteFailure::folderNotWritable, {480, 270}},
        {WriteFailure::permissionDenied, {800, 450}},
        {WriteFailure::fileProtected, {480, 270}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.failure)) + " at " + std::to_string(c.size.width()));
        // A new store for each round drops the failure set in the last one. It must be replaced
        // before start(), which hands the current store to the application.
        store = std::make_shared<MemoryPreferenceStore>();
        start();
        app->resize(c.size);
        spin();
        auto* panel = openSettings();
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->notKeptNotice()->isVisible());
        // Set only once the panel is open, so the notice checked just above is hidden because
        // nothing has failed yet.
        store->setFailWrites(c.failure);
        QTest::mouseClick(panel->musicSwitch(), Qt::LeftButton);
        spin();
        EXPECT_FALSE(panel->musicSwitch()->isOn());
        QTest::mouseClick(panel->musicSwitch(), Qt::LeftButton);
        spin();
        EXPECT_TRUE(panel->musicSwitch()->isOn());
        EXPECT_EQ(app->navigator()->routeCount(), 2);  // the title and the panel, nothing over it
        EXPECT_EQ(panel->findChildren<GameOutlinedText*>(QStringLiteral("settings-not-kept")).size(), 1);
        if (c.failure == WriteFailure::none) {
            EXPECT_FALSE(panel->notKeptNotice()->isVisible());
            continue;
        }
        const QString told = QString::fromStdString(fr.settingsNotKept(saveFailureReason(fr, c.failure)));
        EXPECT_TRUE(panel->notKeptNotice()->text().endsWith(told)) << panel->notKeptNotice()->text().toStdString();
        EXPECT_TRUE(shownWhole(topOverlay(), panel->notKeptNotice(), "the notice"));

        // The panel is opened again in the same run with no further click on a switch, so its
        // notice has to come from a failure remembered beyond the first panel.
        topOverlay()->closeButton()->click();
        spin();
        ASSERT_EQ(app->navigator()->routeCount(), 1);
        auto* again = openSettings();
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->notKeptNotice()->isVisible());
        EXPECT_TRUE(again->notKeptNotice()->text().endsWith(told));
    }
}

TEST_F(ShellTest, ConfirmingALanguageRebuildsEverythingAndKeepsTheSaves) {
    start();
    home()->controller().startNewGame(1);
    ASSERT_TRUE(store->contains("vorn_vezaz_save_slot_1"));
    const std::string saved = *store->getString("vorn_vezaz_save_slot_1");
    // A QPointer turns null when the screen is destroyed, which lets the wait below ask for both
    // halves of the rebuild: the second frame built and the first title really gone.
    QPointer<HomeScreen> oldHome = home();
    auto* panel = openSettings();
    ASSERT_NE(panel, nullptr);
    panel->chooseLanguage("ru");
    ASSERT_TRUE(answerTopDialog(true));
    ASSERT_TRUE(waitUntil([&] { return app->framesBuilt() == 2 && oldHome.isNull(); }));
    EXPECT_EQ(store->getString(LocalePreferences::tagKey), "ru");
    // One controller for each title, the first one released with its screen.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(disposed, 1);
    EXPECT_EQ(app->windowTitle().toStdString(), AppLocalizations::forLanguageTag("ru").appTitle());
    ASSERT_TRUE(waitUntil([&] { return home() && !home()->controller().isLoading; }, 10000));
    EXPECT_EQ(home()->controller().localeTag, "ru");
    EXPECT_EQ(app->navigator()->routeCount(), 1);
    EXPECT_EQ(store->getString("vorn_vezaz_save_slot_1"), saved);
    EXPECT_TRUE(home()->controller().slots[1].has_value());
}

// The question a language change asks shows its message and both answers
// whole over the settings panel; the English message fills its line at the
// panel's full width, where a scroll bar's narrowing wraps it once more.
TEST_F(ShellTest, TheRestartQuestionShowsItsMessageAndBothAnswersWhole) {
    struct Case {
        const char* tag;
        QSize size;
    };
    // None of the starting languages is French, so choosing "fr" below is a real change in every
    // round. The stored tag picks the language the question is shown in.
    for (const Case& c : {Case{"de", {1280, 720}}, Case{"de", {800, 450}}, Case{"ru", {1280, 720}},
                          Case{"ru", {800, 450}}, Case{"en_US", {1280, 720}}}) {
        const std::string where = std::string(c.tag) + " at " + std::to_string(c.size.width()) + "x" +
                                  std::to_string(c.size.height());
        store->setString(LocalePreferences::tagKey, c.tag);
        start();
        app->resize(c.size);
        spin();
        auto* panel = openSettings();
        ASSERT_NE(panel, nullptr) << where;
        panel->chooseLanguage("fr");
        spin();
        auto* route = topOverlay();
        // The settings panel is an overlay route too; the property tells the question from it, so
        // a question that never opened ends the test here.
        ASSERT_TRUE(route && route->property("vornConfirmDialog").toBool()) << where;
        EXPECT_TRUE(shownWhole(route, route->body()->findChild<GameOutlinedText*>(), "the message")) << where;
        EXPECT_TRUE(shownWhole(route, findNamed<GameButton>(route, "confirm-cancel"), "the cancel button")) << where;
        EXPECT_TRUE(shownWhole(route, findNamed<GameButton>(route, "confirm-ok"), "the restart button")) << where;
        // The old window is let go and its deferred deletes are run before the next start(), so no
        // two windows are alive at once.
        app.reset();
        spin();
    }
}

TEST_F(ShellTest, LongGuideLabelsWidenTheButtonsInsteadOfShrinkingToSpecks) {
    for (const char* tag : {"en_US", "de", "ru"}) {
        store->setString(LocalePreferences::tagKey, tag);
        start();
        auto* route = SettingsEntry::open(home(), GameUiSkin::fantasy, TutorialScope::explore, [] {});
        spin();
        auto* panel = qobject_cast<SettingsPanel*>(route->body());
        ASSERT_NE(panel, nullptr);
        GameButton* replay = panel->replayButton();
        GameButton* back = panel->returnButton();
        ASSERT_NE(back, nullptr);
        // The metrics come from the replay button's height and serve as the yardstick for both
        // buttons. With a largest label of 20, for instance, 17 would be the smallest size
        // accepted, as 0.85 * 20 = 17.
        const auto m = GameButtonMetrics::forHeight(replay->height(), false);
        for (GameButton* b : {replay, back}) {
            EXPECT_GE(b->currentSizes().labelSize, 0.85 * m.maxLabel) << tag << " " << b->label().toStdString();
            EXPECT_LE(b->geometry().right(), panel->width()) << tag;
        }
        EXPECT_EQ(replay->width(), back->width()) << tag;
        if (std::string(tag) == "en_US") {
            EXPECT_EQ(replay->width(), 200);  // short labels keep the plain width
        }
        app.reset();
        spin();
    }
}

// --- leaving a journey whose save failed -----------------------------------------------------

namespace {

// Adds a running journey to ShellTest. While it is played the exploration screen covers the title,
// so home() is null and title() is the way to the controller, which both screens share.
class UnsavedExitTest : public ShellTest {
protected:
    // A journey on the exploration screen over the title, as the title's
    // buttons would start it.
    ExplorationScreen* play() {
        TutorialPreferences::instance().markExploreSeen();
        start();
        GameController& c = title()->controller();
        c.startNewGame(0);
        // The screen works on the title's own controller, so the title has to stay below it on the
        // stack.
        auto* screen = new ExplorationScreen(c);
        app->navigator()->push(screen, LandscapePageRoute::plain());
        spin(10);
        return screen;
    }
    // The title screen at the bottom of the stack, whatever lies above it.
    HomeScreen* title() const {
        const auto routes = app->navigator()->routes();
        return routes.empty() ? nullptr : qobject_cast<HomeScreen*>(routes.front());
    }
    // The question's text, when one is open.
    QString question() const {
        // Title and message are joined by a line break, so startsWith() tests the title and
        // contains() can look for the reason. An empty result means that no question is open,
        // which the tests wait on.
        auto* route = topOverlay();
        if (!route || !route->property("vornConfirmDialog").toBool()) return {};
        auto* text = route->body()->findChild<GameOutlinedText*>();
        return route->title() + "\n" + (text ? text->text() : QString());
    }
    const AppLocalizations& fr() const { return AppLocalizations::forLanguageTag("fr"); }
    QString fr(const std::string& s) const { return QString::fromStdString(s); }
};

}  // namespace

namespace {

// The lines of the game's own logging categories while it lives; Qt's other
// messages go on as before.
class GameLogLines {
public:
    GameLogLines() {
        // Set before the handler goes in: the lambda must capture nothing to pass as Qt's plain
        // function pointer, so it finds this object through the static pointer.
        current() = this;
        _previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // A message can come without a category, and a null pointer is read as an empty one
            // here.
            const QString category = QString::fromLatin1(context.category ? context.category : "");
            if (current() && category.startsWith(QStringLiteral("vorn."))) {
                current()->lines << category + QStringLiteral(": ") + text;
            } else if (current() && current()->_previous) {
                // Until qInstallMessageHandler() has returned, _previous is still null; the check
                // above drops such a message instead of calling through null.
                current()->_previous(type, context, text);
            }
        });
    }
    // The old handler comes back first and the pointer is cleared after it. Only one of these
    // objects may live at a time, as a second would take over the pointer and clear it when it
    // goes.
    ~GameLogLines() {
        qInstallMessageHandler(_previous);
        current() = nullptr;
    }
    GameLogLines(const GameLogLines&) = delete;
    GameLogLines& operator=(const GameLogLines&) = delete;
    bool anyContains(const QString& part) const {
        for (const auto& l : lines) {
            if (l.contains(part)) return true;
        }
        return false;
    }
    QStringList lines;

private:
    static GameLogLines*& current() {
        static GameLogLines* c = nullptr;
        return c;
    }
    QtMessageHandler _previous = nullptr;
};

// A copy of the shipped world and catalogues to break by hand, as a player's
// half-deleted install would be.
class InstallCopy {
public:
    InstallCopy() {
        namespace fs = std::filesystem;
        // The shipped bundle, not one an earlier start chose; and no catalogue read from it before.
        DirectoryAssetBundle::setDefaultRoot({});
        GameMessages::clearCache();
        // fs::copy throws on files that already exist, so leftovers under the same name, say from
        // a run that had this process id and broke off, are removed first.
        fs::remove_all(root);
        const fs::path shipped = DirectoryAssetBundle::defaultRoot() / "assets";
        for (const char* part : {"data", "l10n"}) {
            fs::create_directories(root / "assets" / part);
            fs::copy(shipped / part, root / "assets" / part, fs::copy_options::recursive);
        }
    }
    ~InstallCopy() {
        // Later tests must find the shipped root and none of the catalogues read from the copy.
        // The error_code overload keeps a failed removal from throwing, which inside a destructor
        // would end the program.
        DirectoryAssetBundle::setDefaultRoot({});
        GameMessages::clearCache();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    InstallCopy(const InstallCopy&) = delete;
    InstallCopy& operator=(const InstallCopy&) = delete;

    // Drops keys from a catalogue, keeping the rest of it as shipped.
    void dropKeys(const std::string& tag, std::initializer_list<const char*> keys) {
        const auto file = root / GameMessages::assetPath(tag);
        std::ifstream in(file);
        // The whole document is parsed before the same file is opened again and truncated below.
        // ordered_json keeps the order of the remaining keys, and erase() of a key that is absent
        // does nothing.
        auto doc = nlohmann::ordered_json::parse(in);
        for (const char* k : keys) doc.erase(k);
        std::ofstream(file, std::ios::trunc) << doc.dump(2);
    }
    void remove(const std::string& path) { std::filesystem::remove(root / path); }

    // Though declared last, root is set before the constructor's body runs. The process id keeps
    // test programs running side by side out of each other's copies.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vorn_install_copy_" + std::to_string(::getpid()));
};

}  // namespace

TEST_F(UnsavedExitTest, TheQuitCommandAsksThenTryAgainSavesAndLeaves) {
    auto* screen = play();
    GameController& c = title()->controller();
    store->setFailWrites(WriteFailure::diskFull);
    c.executeCommand("look");
    spin();
    EXPECT_EQ(c.saveFailure, WriteFailure::diskFull);
    EXPECT_TRUE(screen->statusBar()->statTexts().contains(QStringLiteral("⚠️ ") + fr(fr().saveFailedMark())));
    // The write for "look" has already failed by now, so this is the save from the start of the
    // journey.
    const Json lastGood = Json::parse(*store->getString(SaveRepository::slotKey(0)));

    QPointer<HomeScreen> oldTitle = title();
    c.lastCommandAt.reset();
    c.executeCommand("quit");
    // Not "progress is auto-saved": the question is about the unsaved journey.
    ASSERT_TRUE(waitUntil([&] { return topOverlay() != nullptr; }));
    ASSERT_TRUE(question().startsWith(fr(fr().saveUnsavedTitle()))) << question().toStdString();
    EXPECT_TRUE(question().contains(fr(fr().saveFailedDiskFull()))) << question().toStdString();

    // Try again while the disk is still full: asked again, and nothing is lost.
    ASSERT_TRUE(answerTopDialog(false));
    // An overlay was already open before the answer, so the wait is for the new wording and not
    // merely for an overlay.
    ASSERT_TRUE(waitUntil([&] { return question().contains(fr(fr().saveStillFailing())); }));
    EXPECT_EQ(Json::parse(*store->getString(SaveRepository::slotKey(0))), lastGood);
    EXPECT_EQ(home(), nullptr);  // still playing: the title is not on top

    // Space freed: Enter on the focused "Try again" saves and goes to the title.
    store->setFailWrites(WriteFailure::none);
    auto* route = topOverlay();
    // Try again carries the focus, and it is the dialog's cancel button: a stray Enter does not
    // throw the journey away.
    EXPECT_EQ(QApplication::focusWidget(), findNamed<GameButton>(route, "confirm-cancel"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Leaving replaces the title with a new one that has its own controller, so a filled slot 0
    // comes from what was stored and not from the old controller's memory.
    ASSERT_TRUE(waitUntil([&] { return oldTitle.isNull() && home() && !home()->controller().isLoading; }));
    ASSERT_TRUE(home()->controller().slots[0]);
}

// The window stays visible while the question is open and goes only once the player chooses to
// quit. Dismissing the question with Escape settles nothing: the second close asks afresh.
TEST_F(UnsavedExitTest, ClosingTheWindowAsksAndQuitAnywayLeavesTheLastGoodSave) {
    play();
    GameController& c = title()->controller();
    const std::string lastGood = *store->getString(SaveRepository::slotKey(0));
    store->setFailWrites(WriteFailure::permissionDenied);
    c.executeCommand("look");
    ASSERT_TRUE(c.saveFailure);

    app->close();
    ASSERT_TRUE(waitUntil([&] { return !question().isEmpty(); }));
    EXPECT_TRUE(question().contains(fr(fr().saveFailedPermissionDenied())));
    EXPECT_TRUE(app->isVisible());
    // Escape only closes the question: the game goes on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return topOverlay() == nullptr; }));
    EXPECT_TRUE(app->isVisible());

    app->close();
    ASSERT_TRUE(waitUntil([&] { return !question().isEmpty(); }));
    ASSERT_TRUE(answerTopDialog(true));  // quit anyway
    ASSERT_TRUE(waitUntil([&] { return !app->isVisible(); }));
    EXPECT_EQ(*store->getString(SaveRepository::slotKey(0)), lastGood);
}

TEST_F(UnsavedExitTest, AnEndingPagesWayToTheTitleAsksAndTheTitleShowsTheLastGoodSave) {
    play();
    GameController& c = title()->controller();
    ASSERT_TRUE(c.slots[0]);
    const int savedScore = c.slots[0]->score;
    store->setFailWrites(WriteFailure::diskFull);
    // The 40 points exist only in the session, as the write in persist() is refused. With a saved
    // score of 10, the session would stand at 50 and the title must show 10 after quitting anyway.
    c.session->score += 40;
    c.persist();
    ASSERT_TRUE(c.saveFailure);

    c.pendingEnding = EndingKind::gameOver;
    EndingFlow::presentIfNeeded(app->navigator()->topPage(), c);
    GameButton* toTitle = nullptr;
    // The top page is asked for anew in each round of the wait, since the ending may not be there
    // yet; the lambda leaves the button it finds in toTitle for the click.
    ASSERT_TRUE(waitUntil([&] {
        toTitle = findNamed<GameButton>(app->navigator()->topPage(), "ending-secondary");
        return toTitle != nullptr;
    }));
    QPointer<HomeScreen> oldTitle = title();
    toTitle->click();
    ASSERT_TRUE(waitUntil([&] { return question().startsWith(fr(fr().saveUnsavedTitle())); }));
    ASSERT_TRUE(answerTopDialog(true));  // quit anyway
    ASSERT_TRUE(waitUntil([&] { return oldTitle.isNull() && home() && !home()->controller().isLoading; }));
    ASSERT_TRUE(home()->controller().slots[0]);
    EXPECT_EQ(home()->controller().slots[0]->score, savedScore);
}

// The counterpart to the tests above: a good save leaves saveFailure empty, and close() then goes
// through with no question.
TEST_F(UnsavedExitTest, WithSavingWellNothingMoreIsAsked) {
    play();
    GameController& c = title()->controller();
    c.executeCommand("look");
    EXPECT_FALSE(c.saveFailure);
    app->close();
    ASSERT_TRUE(waitUntil([&] { return !app->isVisible(); }));
    EXPECT_EQ(topOverlay(), nullptr);
}

// A second start reads the language from the profile without touching it,
// and says in that language that the game already runs.
TEST(SecondStart, TellsInTheProfilesLanguageAndLeavesItsFilesAlone) {
    const auto folder = std::filesystem::temp_directory_path() / ("vorn_second_start_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / FilePreferenceStore::fileName;
    const std::vector<PlatformLocale> system = {{"de", "", "DE"}};
    // A stored tag the game knows wins over the system's German. An unknown tag, a document cut
    // short and one that is no object each fall back to it: "xx" gives "de".
    const struct {
        const char* text;
        const char* language;
    } cases[] = {
        {R"({"flutter.app.locale_tag":"ja","flutter.x":1})", "ja"},
        {R"({"flutter.app.locale_tag":"xx"})", "de"},
        {R"({"flutter.app.locale_tag":)", "de"},  // cut short: never set aside by this start
        {"[1,2,3]", "de"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.text);
        // The unnamed stream is closed at the end of the statement, so the text is written out
        // before profileLanguage() reads it. Binary mode keeps the later comparison exact, with no
        // line-end translation.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << tc.text;
        EXPECT_EQ(profileLanguage(folder, system), tc.language);
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), tc.text);
    }
    // A default-made directory_iterator is the end, so this counts the entries: only the profile
    // itself may be there, with no backup or temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    std::filesystem::remove(file);
    EXPECT_EQ(profileLanguage(folder, system), "de");
    std::filesystem::remove_all(folder);

    auto notice = alreadyRunningNotice("ja");
    auto* box = qobject_cast<QMessageBox*>(notice.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), AppLocalizations::forLanguageTag("ja").alreadyRunningMessage());
    EXPECT_EQ(box->windowTitle().toStdString(), AppLocalizations::forLanguageTag("ja").alreadyRunningTitle());
}

TEST_F(ShellTest, ANormalStartSaysNothingOnStandardError) {
    // Listening starts before the application does, so messages from the start-up itself are
    // caught. The object goes at the end of the body, before TearDown(), so what the closing
    // window logs is not looked at.
    GameLogLines log;
    start();
    spin(8);
    home()->controller().startNewGame(0);
    spin(8);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

TEST_F(ShellTest, ACatalogueLackingKeysSaysThemInEnglishInsteadOfShowingTheKeys) {
    InstallCopy install;
    install.dropKeys("fr", {"room_exits", "map_layer_surface"});
    app = startApplication({store, backend, std::vector<PlatformLocale>{{"fr", "", "FR"}}, install.root});
    app->show();
    ASSERT_TRUE(waitUntil([&] { return home() && !home()->controller().isLoading; }, 10000));
    auto& controller = home()->controller();
    EXPECT_FALSE(controller.installProblem.has_value());
    controller.startNewGame(0);
    ASSERT_TRUE(controller.session);
    const std::string room = controller.session->roomDescription(controller.session->currentRoomId);
    // A key left unresolved would appear under its own name in the text; the English wording must
    // stand in its place, for the missing keys alone.
    EXPECT_EQ(room.find("room_exits"), std::string::npos) << room;
    EXPECT_NE(room.find("Exits: "), std::string::npos) << room;
    EXPECT_EQ(controller.session->messages().mapLayerName("surface"), "Hollowmere");
    // The rest is still French.
    EXPECT_EQ(controller.session->messages().mapLayerName("cave"),
              GameMessages::load("fr", DirectoryAssetBundle(install.root))->mapLayerName("cave"));
    // The copy is a local and is deleted when the body ends, before TearDown() runs, so the window
    // started on it is closed here first.
    app.reset();
}

TEST_F(ShellTest, AMissingWorldFileOrEnglishCatalogueAsksForAReinstallInThePlayersLanguage) {
    // One file of the world data and one catalogue are taken away in turn. Both lead to the
    // broken-install page, so start(), which waits for the title, cannot be used.
    for (const char* file : {"assets/data/rooms.json", "assets/l10n/messages/en_US.json"}) {
        InstallCopy install;
        install.remove(file);
        GameLogLines log;
        app = startApplication({store, backend, std::vector<PlatformLocale>{{"fr", "", "FR"}}, install.root});
        app->show();
        ASSERT_TRUE(waitUntil([&] { return qobject_cast<BrokenInstallPage*>(app->navigator()->topPage()); }, 10000))
            << file;
        auto* page = qobject_cast<BrokenInstallPage*>(app->navigator()->topPage());
        const auto& fr = AppLocalizations::forLanguageTag("fr");
        EXPECT_EQ(page->titleText().toStdString(), fr.brokenInstallTitle());
        EXPECT_EQ(page->messageText().toStdString(), fr.brokenInstallMessage(file));
        // GameLogLines joins category and text, so the first round looks for "vorn.assets:
        // assets/data/rooms.json".
        EXPECT_TRUE(log.anyContains(QStringLiteral("vorn.assets: ") + QString::fromLatin1(file))) << file << "\n"
            << log.lines.join('\n').toStdString();
        // The window closes while the copy and the log are still there; both go at the end of the
        // round, and the next copy is made under the same folder name.
        app.reset();
        spin();
    }
}
