// A long evening in the real window (offscreen), over the file store on a disk
// folder: typed commands into the command field, fights handed over from the
// exploration screen and won by keys, and returns to the title with "quit" and
// back by continuing. Resident memory is sampled every 100 commands.
//
//   vorn_journey_bench [commands=2000] [fights=20] [titles=5] [folder=./journey-data] [size=1280x720]
//
// Prints one line per sample, one at each return to the title (what the title
// holds then, with the kept text layouts and scaled pictures), and a closing line
// with the peak, the sample after 200 commands and the last one. Not a timed
// test: run it by hand.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include "domain/combat/combat_encounter.h"
#include "screens/exploration_screen.h"
#include "screens/home_screen.h"
#include "screens/turn_combat_screen.h"
#include "services/fake_audio_backend.h"
#include "services/preference_store.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "support/resident_memory.h"
#include "ui/app_startup.h"
#include "ui/combat/combat_victory_overlay.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/components/game_button.h"
#include "ui/components/game_text.h"
#include "ui/components/picture_cache.h"
#include "ui/navigation/navigator.h"
#include "ui/prologue/prologue_crawl.h"
#include "ui/vorn_app.h"
#include "widgets/command_input_row.h"

using namespace vorn;

namespace {

void spin(int turns = 3) {
    for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "journey stopped: %s\n", why.c_str());
    std::exit(2);
}

// Four strong allies against four foes of one hit point: one round by keys.
std::vector<CombatActor> party() {
    std::vector<CombatActor> out;
    const char* ids[] = {"player", "bram", "seren", "pip"};
    for (int i = 0; i < 4; ++i)
        out.emplace_back(std::string(ids[i]) + "#0", ids[i], CombatSide::ally, ids[i], 500, 500, 90,
                         CombatActorOptions{.emoji = "🧑", .defense = 3, .speed = 20 + i, .isHero = i == 0,
                                            .commandOrder = i, .skillChargeMax = 2});
    return out;
}
std::vector<CombatActor> foes() {
    std::vector<CombatActor> out;
    const char* ids[] = {"forest_wolf", "cave_bat", "goblin_scout", "giant_spider"};
    for (int i = 0; i < 4; ++i)
        out.emplace_back(std::string(ids[i]) + "#0", ids[i], CombatSide::enemy, ids[i], 1, 1, 1,
                         CombatActorOptions{.emoji = "🐺", .speed = 1});
    return out;
}

class Journey {
public:
    Journey(std::filesystem::path folder, QSize size) {
        std::filesystem::remove_all(folder);
        store = std::make_shared<FilePreferenceStore>(folder);
        store->setString("app.locale_tag", "en_US");
        HomeScreen::setControllerFactory([this] {
            GameController::Services services;
            services.store = store;
            auto clock = commandClock;
            services.monotonic = [clock] { return *clock += std::chrono::seconds(1); };
            return std::make_unique<GameController>(std::move(services));
        });
        app = startApplication({store, std::make_shared<vorn::testing::FakeAudioBackend>(),
                                std::vector<PlatformLocale>{{"en", "", "US"}}, {}});
        TutorialPreferences::instance().markExploreSeen();
        TutorialPreferences::instance().markCombatSeen();
        app->resize(size);
        app->show();
        (void)QTest::qWaitForWindowExposed(app.get());
    }
    ~Journey() {
        app.reset();
        spin();
        HomeScreen::setControllerFactory(nullptr);
    }

    Navigator& nav() { return *app->navigator(); }
    HomeScreen* title() { return qobject_cast<HomeScreen*>(nav().routes().front()); }
    GameController& controller() { return title()->controller(); }

    // Runs the event loop until `done`, answering the pages a journey passes.
    template <class F>
    void until(F done, const char* what, int limitMs = 30000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            spin();
            QWidget* top = nav().topRoute();
            if (qobject_cast<PrologueCrawl*>(top)) QTest::keyClick(app->windowHandle(), Qt::Key_Escape);
            if (t.elapsed() > limitMs) fail(std::string("waiting for ") + what);
        }
    }

    ExplorationScreen* exploring() {
        auto* e = qobject_cast<ExplorationScreen*>(nav().topRoute());
        if (!e || nav().animating() || e->view() != ExplorationScreen::View::game) return nullptr;
        const GameController& c = controller();
        if (c.isLoading || c.busy || c.encounterPending || c.activeDialogue || c.pendingEnding != EndingKind::none)
            return nullptr;
        return e;
    }

    void enter() {
        until([&] { return !controller().isLoading; }, "the world to load");
        title()->enterGame();
        until([&] { return exploring() != nullptr; }, "the exploration screen");
    }

    void type(const std::string& text) {
        ExplorationScreen* e = exploring();
        if (!e) fail("no exploration screen to type \"" + text + "\" into");
        QLineEdit* field = e->commandRow()->field();
        field->setFocus();
        QTest::keyClicks(field, QString::fromStdString(text));
        QTest::keyClick(field, Qt::Key_Return);
        ++typed;
        spin();
    }

    void fight() {
        GameController& c = controller();
        auto& s = *c.session;
        s.encounter = std::make_shared<CombatEncounter>(party(), foes(), HeldItemIds{});
        s.inCombat = true;
        c.encounterPending = true;
        c.consumePendingEnding();  // a notification: the screen hands over to the fight
        until([&] { return qobject_cast<TurnCombatScreen*>(nav().topRoute()) != nullptr && !nav().animating(); },
              "the combat screen");
        QElapsedTimer t;
        t.start();
        while (true) {
            spin();
            QWidget* top = nav().topRoute();
            if (auto* v = qobject_cast<CombatVictoryOverlay*>(top)) {
                QTest::mouseClick(v, Qt::LeftButton);
                continue;
            }
            if (auto* screen = qobject_cast<TurnCombatScreen*>(top)) {
                TurnCombatState& st = screen->state();
                if (screen->keysEnabled() && !st.animating && !st.ended &&
                    (st.phase == CombatUiPhase::pickingCommand || st.phase == CombatUiPhase::pickingTarget ||
                     st.phase == CombatUiPhase::readyToExecute)) {
                    QTest::keyClick(app->windowHandle(), Qt::Key_Return);
                }
            } else if (exploring()) {
                break;
            }
            if (t.elapsed() > 60000) fail("a fight that did not end");
        }
        ++fights;
    }

    void backToTitleAndContinue() {
        type("quit");
        // The question whether to leave for the title: yes.
        until([&] {
            if (auto* ok = app->findChild<GameButton*>(QStringLiteral("confirm-ok")); ok && ok->isVisible()) {
                QTest::mouseClick(ok, Qt::LeftButton);
            }
            return qobject_cast<HomeScreen*>(nav().topRoute()) != nullptr && !nav().animating();
        }, "the title");
        until([&] { return !controller().isLoading; }, "the slots");
        // What the title holds once the journey's pages are gone: it should not
        // climb from one return to the next.
        spin(10);
        titleKb.push_back(residentKb());
        std::printf("title=%zu rss-mb=%.1f text-layouts=%d scaled-pictures-mb=%.1f\n", titleKb.size(),
                    titleKb.back() / 1024.0, keptTextLayouts(), PictureCache::instance().derivedBytes() / 1048576.0);
        std::fflush(stdout);
        title()->continueGame();
        until([&] { return exploring() != nullptr; }, "the continued game");
        ++titles;
    }

    std::shared_ptr<FilePreferenceStore> store;
    std::unique_ptr<VornApp> app;
    std::shared_ptr<std::chrono::steady_clock::time_point> commandClock =
        std::make_shared<std::chrono::steady_clock::time_point>();
    int typed = 0, fights = 0, titles = 0;
    std::vector<long> titleKb;
};

// A safe pair of rooms next to the start, so the walk can go on forever.
std::pair<std::string, std::string> shuttle(const GameSession& s) {
    for (const auto& [dir, target] : s.room(s.currentRoomId).exits) {
        const auto& far = s.room(target);
        if (far.dark || far.monsterId || !far.monsterIds.empty()) continue;
        for (const auto& [back, home] : far.exits) {
            if (home == s.currentRoomId) return {std::string(name(dir)), std::string(name(back))};
        }
    }
    return {"look", "look"};
}

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int commands = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int fightCount = argc > 2 ? std::atoi(argv[2]) : 20;
    const int titleCount = argc > 3 ? std::atoi(argv[3]) : 5;
    const std::filesystem::path folder = argc > 4 ? argv[4] : "journey-data";
    // The window opens at 1280x720; a player may make it larger, and every kept picture grows with it.
    int width = 1280, height = 720;
    if (argc > 5 && std::sscanf(argv[5], "%dx%d", &width, &height) != 2) return 2;
    QApplication qapp(argc, argv);
    QElapsedTimer wall;
    wall.start();
    long peak = 0, at200 = -1, last = -1;
    {
        Journey j(folder, QSize(width, height));
        j.enter();
        const auto [there, back] = shuttle(*j.controller().session);
        const std::vector<std::string> cycle = {"look", there, "inventory", back, "map", "map", "score", "help"};
        const int fightEvery = fightCount > 0 ? std::max(1, commands / fightCount) : commands + 1;
        const int titleEvery = titleCount > 0 ? std::max(1, commands / titleCount) : commands + 1;
        for (int i = 1; i <= commands; ++i) {
            j.type(cycle[static_cast<std::size_t>(i) % cycle.size()]);
            j.until([&] { return j.exploring() != nullptr; }, "the answer");
            if (i % fightEvery == fightEvery / 2 && j.fights < fightCount) j.fight();
            if (i % titleEvery == 0 && j.titles < titleCount) j.backToTitleAndContinue();
            if (i % 100 == 0) {
                spin(10);
                last = residentKb();
                peak = std::max(peak, last);
                if (i == 200) at200 = last;
                std::printf("commands=%d fights=%d titles=%d log=%zu rss-mb=%.1f\n", i, j.fights, j.titles,
                            j.controller().log.size(), last / 1024.0);
                std::fflush(stdout);
            }
        }
        j.store->flush();
    }
    std::printf("journey peak-mb=%.1f at200-mb=%.1f last-mb=%.1f last/at200=%.3f wall-s=%.1f\n", peak / 1024.0,
                at200 / 1024.0, last / 1024.0, at200 > 0 ? static_cast<double>(last) / at200 : 0.0,
                wall.elapsed() / 1000.0);
    std::fflush(stdout);
    std::_Exit(0);
}
