/*
 * Tests the settings objects for language, tutorials, interface and sound, the listener list
 * behind them, and the check that external links pass before they open. The settings tests mostly
 * build an object over a MemoryPreferenceStore, drive it through load and its setters, then
 * compare its getters with the raw keys in the store. A Counter added as a listener shows whether
 * a change was announced. Write failures are switched on and off in the store between calls, so
 * the order of steps inside a test matters. The message cache and the installed launcher are
 * reached through static functions, so what one test leaves there can reach a later one.
 */
#include <gtest/gtest.h>

#include "l10n/game_messages.h"
#include "services/audio/audio_preferences.h"
#include "services/external_url_launcher.h"
#include "services/locale_preferences.h"
#include "services/observable.h"
#include "services/tutorial_preferences.h"
#include "services/ui_preferences.h"

using namespace vorn;

namespace {

// The callback from fn() points back at this object, so a Counter must stay where it is and
// outlive the last notification sent to it.
struct Counter {
    int count = 0;
    std::function<void()> fn() {
        return [this] { ++count; };
    }
};

// Makes notifyListeners callable from a test, so a round can be started without a setting to
// change.
class Notifier : public Observable {
public:
    using Observable::notifyListeners;
};

}  // namespace

TEST(Observable, AListenerMayRemoveItselfOrAnotherDuringNotification) {
    Notifier n;
    std::vector<std::string> heard;
    // Declared before the listeners because the first one captures both ids by reference: they get
    // their real values only once addListener has returned, and the callback reads them when it
    // runs.
    Observable::ListenerId self = 0, later = 0;
    self = n.addListener([&] {
        heard.push_back("self");
        // The callback goes on using its captures after taking itself off the list, so the
        // notifier has to keep a running callback alive until it returns.
        n.removeListener(self);
        n.removeListener(later);
    });
    later = n.addListener([&] { heard.push_back("later"); });
    n.addListener([&] { n.addListener([&] { heard.push_back("added"); }); });
    n.notifyListeners();
    EXPECT_EQ(heard, std::vector<std::string>{"self"});  // the added one waits for the next round
    // Only the adding listener and the one it added in the first round are left now. It adds
    // another, which waits in turn, so "added" is heard once here, not twice.
    n.notifyListeners();
    EXPECT_EQ(heard, (std::vector<std::string>{"self", "added"}));
}

TEST(LocalePreferences, LoadPrefersAValidStoredTagThenTheSystemThenEnglish) {
    struct Case {
        const char* name;
        std::function<void(PreferenceStore&)> fill;
        std::optional<std::vector<PlatformLocale>> system;
        // What savedTag() must report: empty when the store held nothing usable, even though
        // effectiveTag() still has an answer.
        std::optional<std::string> saved;
        std::string effective;
    };
    const std::vector<PlatformLocale> taiwan = {{"zh", "", "TW"}, {"fr", "", ""}};
    // Swahili is not supported but German is, so the expected en_US shows that the list is not
    // searched past its first entry.
    const std::vector<PlatformLocale> swahiliFirst = {{"sw", "", ""}, {"de", "", ""}};
    // The two kinds of bad stored value end differently. The unsupported text "en" counts as
    // nothing stored, so the Taiwan list gives zh_Hant; the number 3 leads to en_US although the
    // same list is passed.
    const Case cases[] = {
        {"stored", [](PreferenceStore& s) { s.setString("app.locale_tag", "ja"); }, taiwan, "ja", "ja"},
        {"not one of eleven", [](PreferenceStore& s) { s.setString("app.locale_tag", "en"); }, taiwan, std::nullopt,
         "zh_Hant"},
        {"nothing stored", [](PreferenceStore&) {}, taiwan, std::nullopt, "zh_Hant"},
        {"only the first system language counts", [](PreferenceStore&) {}, swahiliFirst, std::nullopt, "en_US"},
        {"no system languages", [](PreferenceStore&) {}, std::nullopt, std::nullopt, "en_US"},
        {"stored value not text", [](PreferenceStore& s) { s.setInt("app.locale_tag", 3); }, taiwan, std::nullopt,
         "en_US"},
    };
    for (const auto& c : cases) {
        auto store = std::make_shared<MemoryPreferenceStore>();
        c.fill(*store);
        LocalePreferences prefs(store);
        Counter heard;
        prefs.addListener(heard.fn());
        prefs.load(c.system);
        prefs.load({{{"ko", "", ""}}});  // once only
        EXPECT_EQ(prefs.savedTag(), c.saved) << c.name;
        EXPECT_EQ(prefs.effectiveTag(), c.effective) << c.name;
        // Two load calls give one notification, and it is sent even when load ends on the English
        // default.
        EXPECT_EQ(heard.count, 1) << c.name;
    }
}

TEST(LocalePreferences, EffectiveLocaleIsOneOfTheSupportedLocales) {
    auto store = std::make_shared<MemoryPreferenceStore>();
    LocalePreferences prefs(store);
    const auto en = prefs.effectiveLocale();  // nothing loaded yet
    EXPECT_EQ(en.language, "en");
    EXPECT_EQ(en.region, "US");
    // Reading the effective locale beforehand does not use up the single load, so this call still
    // takes effect.
    prefs.load({{{"zh", "", "TW"}}});
    const auto zh = prefs.effectiveLocale();
    EXPECT_EQ(zh.language, "zh");
    // The system locale came with an empty script and region TW; the script here shows that the
    // matching supported locale is returned, not the system's own.
    EXPECT_EQ(zh.script, "Hant");
    EXPECT_EQ(prefs.tagInForce(), "zh_Hant");
    for (const auto& locale : LocalePreferences::supportedLocales()) {
        EXPECT_TRUE(LocaleTag::isSupported(LocaleTag::fromLocale(locale)));
    }
}

TEST(LocalePreferences, SetTagWritesOnlyElevenTagsAndLetsAStoreErrorThrough) {
    auto store = std::make_shared<MemoryPreferenceStore>();
    LocalePreferences prefs(store);
    Counter heard;
    prefs.addListener(heard.fn());
    // "pt" without its region is not a supported tag, so it is dropped quietly: no write, no
    // notification, no exception.
    prefs.setTag("pt");
    EXPECT_FALSE(store->contains("app.locale_tag"));
    EXPECT_EQ(heard.count, 0);
    prefs.setTag("pt_BR");
    EXPECT_EQ(store->getString("app.locale_tag"), "pt_BR");
    EXPECT_EQ(prefs.savedTag(), "pt_BR");
    EXPECT_EQ(prefs.effectiveTag(), "pt_BR");
    EXPECT_EQ(heard.count, 1);

    store->setFailWrites(true);
    // The failed write leaves the saved tag at pt_BR and tells no listener, so a caller that
    // catches the error still sees the earlier choice.
    EXPECT_THROW(prefs.setTag("de"), PreferenceWriteError);
    EXPECT_EQ(prefs.savedTag(), "pt_BR");
    EXPECT_EQ(heard.count, 1);
}

TEST(LocalePreferences, SoftRelaunchGivesAFreshKeyAndDropsTheMessageCache) {
    LocalePreferences prefs(std::make_shared<MemoryPreferenceStore>());
    MemoryAssetBundle bundle;
    bundle.put(GameMessages::assetPath("de"), R"({"k":"alt"})");
    EXPECT_EQ((*GameMessages::load("de", bundle))["k"], "alt");
    // New text under the same path: what the next load returns tells whether it read the bundle
    // again or answered from the cache.
    bundle.put(GameMessages::assetPath("de"), R"({"k":"neu"})");
    EXPECT_EQ((*GameMessages::load("de", bundle))["k"], "alt");  // cached

    Counter heard;
    prefs.addListener(heard.fn());
    const auto before = prefs.appKey();
    prefs.softRelaunch();
    EXPECT_NE(prefs.appKey(), before);
    EXPECT_EQ(heard.count, 1);
    EXPECT_EQ((*GameMessages::load("de", bundle))["k"], "neu");
    // The cache outlives this test, so without this a later load of "de" could get "neu" instead
    // of its own bundle's text.
    GameMessages::clearCache();
}

TEST(TutorialPreferences, TheOlderFlagCountsUntilTheNewOneIsWritten) {
    auto store = std::make_shared<MemoryPreferenceStore>();
    store->setBool("tutorial.ui_seen", true);
    TutorialPreferences prefs(store);
    prefs.load();
    EXPECT_TRUE(prefs.exploreSeen());
    EXPECT_FALSE(prefs.combatSeen());

    // A replay request outranks the seen flag until the guide is marked seen again, which also
    // moves the record from the old key to the new one.
    prefs.requestExploreReplay();
    EXPECT_TRUE(prefs.shouldShow(TutorialScope::explore));
    prefs.markExploreSeen();
    EXPECT_FALSE(prefs.exploreReplayRequested());
    EXPECT_FALSE(prefs.shouldShow(TutorialScope::explore));
    EXPECT_EQ(store->getBool("tutorial.explore_seen"), true);
    EXPECT_FALSE(store->contains("tutorial.ui_seen"));

    EXPECT_TRUE(prefs.shouldShow(TutorialScope::combat));
    prefs.markCombatSeen();
    EXPECT_EQ(store->getBool("tutorial.combat_seen"), true);
    EXPECT_FALSE(prefs.shouldShow(TutorialScope::combat));
    prefs.requestReplay(TutorialScope::combat);
    EXPECT_TRUE(prefs.shouldShow(TutorialScope::combat));
    EXPECT_FALSE(store->contains("tutorial.combat_replay"));
}

TEST(TutorialPreferences, LoadStopsAtAValueOfTheWrongKindAndWritesSwallowErrors) {
    auto store = std::make_shared<MemoryPreferenceStore>();
    store->setString("tutorial.explore_seen", "yes");
    store->setBool("tutorial.ui_seen", true);  // ignored: the new key is present
    store->setBool("tutorial.combat_seen", true);
    TutorialPreferences prefs(store);
    prefs.load();
    EXPECT_FALSE(prefs.exploreSeen());
    // The store holds a proper true for combat, but load gave up at the exploration key before it,
    // so the flag keeps its default.
    EXPECT_FALSE(prefs.combatSeen());
    EXPECT_TRUE(prefs.loaded());

    store->setFailWrites(true);
    Counter heard;
    prefs.addListener(heard.fn());
    // Unlike setTag, a failed write does not throw here: the flag changes in memory and listeners
    // are told.
    prefs.markExploreSeen();
    EXPECT_TRUE(prefs.exploreSeen());
    EXPECT_EQ(heard.count, 1);
}

TEST(UiPreferences, SettingTheCurrentValueWritesAndNotifiesNothing) {
    auto store = std::make_shared<MemoryPreferenceStore>();
    UiPreferences prefs(store);
    Counter heard;
    prefs.addListener(heard.fn());
    // False is already the value before any load, so the setter returns before it touches the
    // store.
    prefs.setShowFloatingMovePad(false);
    EXPECT_EQ(store->writeCount(), 0);
    EXPECT_EQ(heard.count, 0);
    prefs.setShowFloatingMovePad(true);
    EXPECT_EQ(store->getBool("ui.floating_move_pad"), true);
    EXPECT_EQ(heard.count, 1);

    // A second object over the same store shows that the value was stored and not just remembered
    // by the first.
    UiPreferences reread(store);
    reread.load();
    EXPECT_TRUE(reread.showFloatingMovePad());
    store->setString("ui.floating_move_pad", "true");
    UiPreferences wrongKind(store);
    wrongKind.load();
    EXPECT_FALSE(wrongKind.showFloatingMovePad());
}

// Each setting that cannot be stored still works for the run and keeps why, for
// the settings panel to tell; the reason follows the newest failure, and the
// next write that is stored clears it.
TEST(PreferenceWrites, EverySettingKeepsWhyItsNewestWriteWasNotStored) {
    struct Subject {
        // Keeps the settings object alive whatever its class; the shared pointer remembers how to
        // delete it.
        std::shared_ptr<void> object;
        std::function<void(int)> change;  // the n-th change, each to the other value
        std::function<WriteFailure()> failure;
    };
    using Make = std::function<Subject(std::shared_ptr<PreferenceStore>)>;
    const std::pair<const char*, Make> settings[] = {
        {"music",
         [](auto store) {
             auto p = std::make_shared<AudioPreferences>(store);
             return Subject{p, [p](int n) { p->setBgmEnabled(n % 2 == 1); }, [p] { return p->lastWriteFailure(); }};
         }},
        {"effects",
         [](auto store) {
             auto p = std::make_shared<AudioPreferences>(store);
             return Subject{p, [p](int n) { p->setSfxEnabled(n % 2 == 1); }, [p] { return p->lastWriteFailure(); }};
         }},
        {"move pad",
         [](auto store) {
             auto p = std::make_shared<UiPreferences>(store);
             // Even numbers turn the pad on, the reverse of the sound rows: it starts off, so
             // change(0) would otherwise write nothing.
             return Subject{p, [p](int n) { p->setShowFloatingMovePad(n % 2 == 0); },
                            [p] { return p->lastWriteFailure(); }};
         }},
        {"exploration guide",
         [](auto store) {
             auto p = std::make_shared<TutorialPreferences>(store);
             // The number is ignored because marking a guide that is already seen still writes, so
             // every step reaches the store.
             return Subject{p, [p](int) { p->markExploreSeen(); }, [p] { return p->lastWriteFailure(); }};
         }},
        {"combat guide",
         [](auto store) {
             auto p = std::make_shared<TutorialPreferences>(store);
             return Subject{p, [p](int) { p->markCombatSeen(); }, [p] { return p->lastWriteFailure(); }};
         }},
        {"language",
         [](auto store) {
             auto p = std::make_shared<LocalePreferences>(store);
             return Subject{p,
                            [p](int n) {
                                try {
                                    // Step 0 stores "ja" and step 1 fails on "de", leaving "ja"
                                    // saved. Step 2 sets "ja" again and must still try the write,
                                    // or the newer failure would not be reported.
                                    p->setTag(n % 2 == 0 ? "ja" : "de");
                                } catch (const PreferenceWriteError&) {
                                }
                            },
                            [p] { return p->lastWriteFailure(); }};
         }},
    };
    for (const auto& [name, make] : settings) {
        SCOPED_TRACE(name);
        auto store = std::make_shared<MemoryPreferenceStore>();
        Subject s = make(store);
        s.change(0);
        EXPECT_EQ(s.failure(), WriteFailure::none);
        store->setFailWrites(WriteFailure::diskFull);
        s.change(1);
        EXPECT_EQ(s.failure(), WriteFailure::diskFull);
        store->setFailWrites(WriteFailure::folderNotWritable);
        s.change(2);
        EXPECT_EQ(s.failure(), WriteFailure::folderNotWritable);
        store->setFailWrites(WriteFailure::none);
        s.change(3);
        EXPECT_EQ(s.failure(), WriteFailure::none);
    }
}

// Both guides share one answer: a mark stored for one does not hide the other's failure.
TEST(PreferenceWrites, AGuideMarkStoredLaterDoesNotHideTheOtherGuidesFailure) {
    auto store = std::make_shared<MemoryPreferenceStore>();
    TutorialPreferences prefs(store);
    store->setFailWrites(WriteFailure::permissionDenied);
    prefs.markExploreSeen();
    store->setFailWrites(WriteFailure::none);
    // This write succeeds, yet the exploration failure is still the one reported; only storing the
    // exploration mark itself clears it.
    prefs.markCombatSeen();
    EXPECT_EQ(prefs.lastWriteFailure(), WriteFailure::permissionDenied);
    prefs.markExploreSeen();
    EXPECT_EQ(prefs.lastWriteFailure(), WriteFailure::none);
}

namespace {
// Accepts whatever reaches it, so a false from open() means the address was refused before launch
// was called.
class RecordingLauncher final : public ExternalUrlLauncher {
public:
    bool launch(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};
}  // namespace

TEST(ExternalUrlLauncher, OpensOnlyWellFormedWebMailAndPhoneLinks) {
    auto launcher = std::make_shared<RecordingLauncher>();
    ExternalUrlLauncher::install(launcher);
    // The refused rows each break one rule: https needs a host after the slashes, mailto needs an
    // address, a percent sign needs two hex digits (%20 passes, %zz does not), and a scheme cannot
    // start with a digit. Scheme case does not matter, as HTTP shows.
    const std::pair<std::string, bool> cases[] = {
        {"https://example.com/privacy", true},
        {"HTTP://example.com", true},
        {"mailto:support@example.com", true},
        {"tel:+15550100", true},
        {"https://example.com/a%20b?q=1#top", true},
        {"not a uri", false},
        {"", false},
        {"https://", false},
        {"http:example.com", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"vorn-game://cheat", false},
        {"https://exa mple.com", false},
        {"https://example.com/%zz", false},
        {"1http://example.com", false},
    };
    for (const auto& [url, opens] : cases) {
        launcher->opened.clear();
        EXPECT_EQ(ExternalUrlLauncher::open(url), opens) << url;
        // Checked apart from the result, so an address that is reported as refused but was still
        // handed to the launcher fails the test.
        EXPECT_EQ(launcher->opened.size(), opens ? 1u : 0u) << url;
    }
}

TEST(ExternalLinks, AreBuildSettingsTheLauncherAccepts) {
    // An empty setting leaves its row out of the settings panel; a set one must open.
    if (!ExternalLinks::privacyUrl().empty()) {
        EXPECT_TRUE(ExternalUrlLauncher::allowedScheme(ExternalLinks::privacyUrl()));
    }
    if (!ExternalLinks::supportEmail().empty()) {
        // The setting decides whether there is anything to check, but the scheme is looked for in
        // the URI form, the one that can be opened.
        EXPECT_EQ(ExternalUrlLauncher::allowedScheme(ExternalLinks::supportEmailUri()), "mailto");
    }
    if (!ExternalLinks::supportPhone().empty()) {
        EXPECT_EQ(ExternalUrlLauncher::allowedScheme(ExternalLinks::supportPhoneUri()), "tel");
    }
    // Has no empty case, unlike the links above: this line must be set in every build.
    EXPECT_FALSE(ExternalLinks::developerLine().empty());
}
