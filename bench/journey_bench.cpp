// A long evening in the real window (offscreen), over the file store on a disk
// folder, as a player spends it: one tour is typed commands into the command
// field, the map on every layer, a fight against every monster kind of the
// world (four at a time, won by keys), a talk with every character, the three
// endings with the credits, and a return to the title and back by continuing.
// The tour is repeated to stand for an hour.
//
//   vorn_journey_bench [tours=6] [folder=./journey-data] [size=1280x720|all]
//
// With VORN_JOURNEY_TRACE set, every rise of the peak by half a megabyte or more
// is told on stderr with the step then played and the pages on the stack, which
// is how a transient peak inside a fade or a fight is found.
//
// Prints one line per tour (resident memory then, with what the picture cache
// holds) and a closing line with the peak (the most the system ever held for
// the process, and the most of the samples taken after every step), the first
// and the last tour's figure. "all" runs the tour at 1280x720, 1920x1080 and
// 2560x1440, each in a process of its own so each peak is its own. Not a timed
// test: run it by hand.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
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
#include "ui/ending/credits_roll.h"
#include "ui/ending/ending_flow.h"
#include "ui/ending/ending_overlay.h"
#include "ui/navigation/navigator.h"
#include "ui/prologue/prologue_crawl.h"
#include "ui/ui_timing.h"
#include "ui/vorn_app.h"
#include "widgets/command_input_row.h"
#include "widgets/npc_dialogue_overlay.h"

using namespace vorn;

namespace {

// Called after every turn of the event loop, when the peak is traced.
std::function<void()> gAfterEvents;

void spin(int turns = 3) {
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents();
        if (gAfterEvents) gAfterEvents();
    }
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
std::vector<CombatActor> foes(const std::vector<std::string>& ids) {
    std::vector<CombatActor> out;
    for (const auto& id : ids)
        out.emplace_back(id + "#0", id, CombatSide::enemy, id, 1, 1, 1, CombatActorOptions{.emoji = "🐺", .speed = 1});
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

    void fight(const std::vector<std::string>& monsters) {
        GameController& c = controller();
        auto& s = *c.session;
        s.encounter = std::make_shared<CombatEncounter>(party(), foes(monsters), HeldItemIds{});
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
            // A boss's fall opens its ending: the player keeps exploring.
            if (answerEnding(top)) continue;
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
            if (t.elapsed() > 60000)
                fail(std::string("a fight that did not end under ") + (top ? top->metaObject()->className() : "nothing"));
        }
        ++fights;
    }

    // A talk as the character's room opens it: its portrait over the page, read
    // through to the end by keys.
    void talk(const NpcState& npc) {
        GameController& c = controller();
        DialogueResult d;
        d.npcId = npc.id;
        d.emoji = npc.emoji;
        d.beats.push_back(DialogueBeat{npc.name, npc.desc.empty() ? npc.name : npc.desc, npc.portrait, npc.emoji, {}, true});
        d.beats.push_back(DialogueBeat{npc.name, npc.name, npc.portrait, npc.emoji, {}, false});
        c.activeDialogue = DialoguePlayback{std::move(d)};
        c.consumePendingEnding();  // a notification: the screen opens the talk
        until([&] { return app->findChild<NpcDialogueOverlay*>() != nullptr; }, "the talk");
        spin(10);  // read a moment before going on
        QElapsedTimer t;
        t.start();
        while (c.activeDialogue) {
            if (auto* overlay = app->findChild<NpcDialogueOverlay*>(); overlay && overlay->isVisible())
                QTest::keyClick(overlay, Qt::Key_Return);
            spin();
            if (t.elapsed() > 20000) fail("a talk that did not end");
        }
        until([&] { return exploring() != nullptr; }, "the page after the talk");
        ++talks;
    }

    // Presses an ending page's first button once its fade has ended; the credits
    // are skipped and left for the game. False when `top` is neither.
    bool answerEnding(QWidget* top) {
        if (nav().animating()) return false;
        if (auto* page = qobject_cast<EndingOverlay*>(top)) {
            if (page->contentOpacity() >= 1.0) QTest::mouseClick(page->primaryButton(), Qt::LeftButton);
            return true;
        }
        auto* roll = qobject_cast<CreditsRoll*>(top);
        if (!roll) return false;
        if (!roll->finished()) {
            // The credits rise a while before the player skips them.
            spin(30);
            roll->skip();
        } else if (roll->keepExploringButton()->isVisible()) {
            QTest::mouseClick(roll->keepExploringButton(), Qt::LeftButton);
        }
        return true;
    }

    void ending(EndingKind kind) {
        ExplorationScreen* e = exploring();
        if (!e) fail("no exploration screen to end on");
        GameController& c = controller();
        c.pendingEnding = kind;
        EndingFlow::presentIfNeeded(e, c);
        QElapsedTimer t;
        t.start();
        while (!exploring()) {
            spin();
            QWidget* top = nav().topRoute();
            (void)answerEnding(top);
            if (t.elapsed() > 30000) fail("an ending that did not close");
        }
        ++endings;
    }

    // The map shown on `layer`, looked at for a few commands.
    void mapOn(MapLayer layer, const std::vector<std::string>& cycle) {
        GameController& c = controller();
        if (!c.mapVisible) c.toggleMap();
        c.setMapLayer(layer);
        for (const auto& command : cycle) {
            if (command == "map") continue;  // the map stays open on this layer
            type(command);
            until([&] { return exploring() != nullptr; }, "the answer");
        }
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
        spin(10);
        title()->continueGame();
        until([&] { return exploring() != nullptr; }, "the continued game");
        ++titles;
    }

    std::shared_ptr<FilePreferenceStore> store;
    std::unique_ptr<VornApp> app;
    std::shared_ptr<std::chrono::steady_clock::time_point> commandClock =
        std::make_shared<std::chrono::steady_clock::time_point>();
    int typed = 0, fights = 0, titles = 0, talks = 0, endings = 0;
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

// Each size in a process of its own, so each peak is its own.
int runEverySize(const char* self, const std::string& tours, const std::string& folder) {
    int status = 0;
    for (const char* size : {"1280x720", "1920x1080", "2560x1440"}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QString::fromLocal8Bit(self), {QString::fromStdString(tours),
                                                  QString::fromStdString(folder + "-" + size), QString(size)});
        if (!run.waitForFinished(-1) || run.exitCode() != 0) status = 2;
    }
    return status;
}

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int tours = argc > 1 ? std::atoi(argv[1]) : 6;
    const std::filesystem::path folder = argc > 2 ? argv[2] : "journey-data";
    if (argc > 3 && std::string(argv[3]) == "all") {
        QCoreApplication core(argc, argv);
        return runEverySize(argv[0], std::to_string(tours), folder.string());
    }
    // The window opens at 1280x720; a player may make it larger, and every kept picture grows with it.
    int width = 1280, height = 720;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2) return 2;
    QApplication qapp(argc, argv);
    // The waits and animations run ten times faster: every page still paints
    // its pictures, and an hour's tour takes a few minutes.
    ui::setAnimationScale(0.1);
    QElapsedTimer wall;
    wall.start();
    long sampledPeak = 0;
    std::vector<long> tourKb;
    {
        Journey j(folder, QSize(width, height));
        auto sample = [&] {
            const long now = residentKb();
            sampledPeak = std::max(sampledPeak, now);
            return now;
        };
        const char* step = "start";
        long tracedKb = 0;
        if (std::getenv("VORN_JOURNEY_TRACE")) {
            gAfterEvents = [&] {
                const long peak = peakResidentKb();
                if (peak < tracedKb + 512) return;
                tracedKb = peak;
                std::string pages;
                for (QWidget* w : j.nav().routes())
                    pages += std::string(" ") + w->metaObject()->className() + (w->isVisible() ? "" : "(hidden)");
                std::fprintf(stderr, "peak-mb=%.1f rss-mb=%.1f step=%s%s pages:%s\n", peak / 1024.0, residentKb() / 1024.0,
                             step, j.nav().animating() ? " animating" : "", pages.c_str());
            };
        }
        j.enter();
        // Everywhere seen: the map has a picture on every layer.
        for (auto& [id, room] : j.controller().session->rooms) room.visited = true;
        const auto [there, back] = shuttle(*j.controller().session);
        const std::vector<std::string> cycle = {"look", there, "inventory", back, "map", "map", "score", "help"};
        std::vector<std::string> monsters;
        for (const auto& [id, m] : j.controller().session->monsters) monsters.push_back(id);
        for (int tour = 1; tour <= tours; ++tour) {
            for (MapLayer layer : kAllMapLayers) {
                step = "map";
                j.mapOn(layer, cycle);
                sample();
            }
            for (std::size_t i = 0; i < monsters.size(); i += 4) {
                const auto last = monsters.begin() + static_cast<std::ptrdiff_t>(std::min(monsters.size(), i + 4));
                step = "fight";
                j.fight(std::vector<std::string>(monsters.begin() + static_cast<std::ptrdiff_t>(i), last));
                sample();
            }
            // The session is the one loaded at the last return: its characters.
            std::vector<NpcState> characters;
            for (const auto& [id, npc] : j.controller().session->npcs) characters.push_back(npc);
            for (const auto& npc : characters) {
                step = "talk";
                j.talk(npc);
                sample();
            }
            for (EndingKind kind : {EndingKind::dragonClear, EndingKind::mainClear, EndingKind::siteClear}) {
                step = "ending";
                j.ending(kind);
                sample();
            }
            step = "title";
            j.backToTitleAndContinue();
            sample();
            for (auto& [id, room] : j.controller().session->rooms) room.visited = true;
            spin(10);
            tourKb.push_back(sample());
            std::printf("size=%dx%d tour=%d commands=%d fights=%d talks=%d endings=%d rss-mb=%.1f hwm-mb=%.1f "
                        "originals-mb=%.1f scaled-mb=%.1f text-layouts=%d\n",
                        width, height, tour, j.typed, j.fights, j.talks, j.endings, tourKb.back() / 1024.0,
                        peakResidentKb() / 1024.0, PictureCache::instance().pictureBytes() / 1048576.0,
                        PictureCache::instance().derivedBytes() / 1048576.0, keptTextLayouts());
            std::fflush(stdout);
        }
        j.store->flush();
        gAfterEvents = nullptr;  // the trace reads this journey's pages
    }
    const double first = tourKb.empty() ? 0 : tourKb.front() / 1024.0, last = tourKb.empty() ? 0 : tourKb.back() / 1024.0;
    std::printf("journey size=%dx%d tours=%d hwm-mb=%.1f sampled-peak-mb=%.1f first-tour-mb=%.1f last-tour-mb=%.1f "
                "last/first=%.3f wall-s=%.1f\n",
                width, height, tours, peakResidentKb() / 1024.0, sampledPeak / 1024.0, first, last,
                first > 0 ? last / first : 0.0, wall.elapsed() / 1000.0);
    std::fflush(stdout);
    std::_Exit(0);
}
