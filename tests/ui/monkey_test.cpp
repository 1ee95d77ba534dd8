// A seeded monkey on the running window: random key presses, clicks, drags and
// typed lines across every screen it reaches, starting a journey again whenever
// it finds itself on the title. After every step the window must still answer,
// the stack of pages must keep its rules (one question at most among them), no
// key pressed at a panel may have sent the game a command, a page that has left
// the stack must be gone soon after, and the save slots must still read back.
//
// The seed is printed; VORN_MONKEY_SEED replays a run, VORN_MONKEY_STEPS
// shortens one while a fault is hunted down.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLineEdit>
#include <QTimer>

#include "e2e_window.h"
#include "ui/combat/combat_unit_card.h"
#include "ui/components/game_button.h"
#include "ui/ui_timing.h"
#include "widgets/command_input_row.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

constexpr int kDefaultSteps = 20000;
constexpr std::uint64_t kDefaultSeed = 0x766f726e;
constexpr int kSlotCheckEvery = 10;
constexpr int kStepLimitMs = hangLimitMs(5000);
// A page that has left the stack is deleted after its exit; this many steps is far past any exit.
constexpr int kLeftoverSteps = 40;
constexpr int kStallSeconds = 60 * kSlowBuildFactor;

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v, &end, 0);
    return end && *end == '\0' ? n : fallback;
}

// What the monkey is doing now, kept where a crash or a stall can still print it.
char g_doing[512] = "starting";
std::atomic<int> g_step{0};

void sayDoing() {
    const char head[] = "\nmonkey: the run stopped during ";
    (void)!write(2, head, sizeof head - 1);
    (void)!write(2, g_doing, std::strlen(g_doing));
    (void)!write(2, "\n", 1);
}

extern "C" void onFatalSignal(int sig) {
    const char head[] = "\nmonkey: fatal signal ";
    const char digits[] = {static_cast<char>('0' + sig / 10 % 10), static_cast<char>('0' + sig % 10)};
    (void)!write(2, head, sizeof head - 1);
    (void)!write(2, digits, sizeof digits);
    sayDoing();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Stops the process, saying what the monkey was doing, when one step never ends.
class Watchdog {
public:
    Watchdog() : _thread([this] { run(); }) {}
    ~Watchdog() {
        _stop = true;
        _thread.join();
    }

private:
    void run() {
        int last = -1, still = 0;
        while (!_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const int now = g_step.load();
            still = now == last ? still + 1 : 0;
            last = now;
            if (still * 200 > kStallSeconds * 1000) {
                const char msg[] = "\nmonkey: one step has not ended in a minute (ten in a sanitized build); the window no longer answers";
                (void)!write(2, msg, sizeof msg - 1);
                sayDoing();
                std::abort();
            }
        }
    }
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// Lines a player might type; the rest of the time the monkey types noise.
const char* const kLines[] = {"n", "s", "e", "w", "u", "d", "north", "take all", "look", "talk", "inventory", "map",
                              "heal", "recruit", "rest", "use fishing rod", "score", "help", "buy lantern",
                              "sell old coin", "drop bread", "quit", "ng+", "xyzzy", "take", "use", "   "};

const Qt::Key kKeys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Up, Qt::Key_Down,
                         Qt::Key_Left, Qt::Key_Right, Qt::Key_W, Qt::Key_A, Qt::Key_S, Qt::Key_D, Qt::Key_Q, Qt::Key_E,
                         Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_M, Qt::Key_1,
                         Qt::Key_2, Qt::Key_Back, Qt::Key_Home, Qt::Key_Delete};

// Says what the next action is before it is taken, so that a crash inside it names it.
void announce(int step, std::uint64_t seed, const std::string& action) {
    std::snprintf(g_doing, sizeof g_doing, "step %d of seed %llu: %s", step, static_cast<unsigned long long>(seed),
                  action.c_str());
}

class Monkey {
public:
    Monkey(GameWindow& w, std::uint64_t seed) : _w(w), _rng(seed), _seed(seed) {}
    int step = 0;

    // A command the game got since the step began while a panel lay on top, or none.
    std::optional<std::string> commandFault() const {
        if (!_panelWatch || _w.commandsReached() == _panelWatch->commands) return std::nullopt;
        return "a command reached the game while " + _panelWatch->panel + " was open on top";
    }


    // One random action; returns what it did.
    std::string act() {
        _panelWatch.reset();
        QWidget* top = _w.topRoute();
        // On an idle title the monkey often starts or continues a journey at once.
        if (auto* home = qobject_cast<HomeScreen*>(top); home && !home->entering() && chance(0.3)) {
            QWidget* b = home->continueShown() && chance(0.5) ? static_cast<QWidget*>(home->continueButton())
                                                              : static_cast<QWidget*>(home->enterButton());
            return clickWidget(b, "title button");
        }
        const double r = uniform();
        if (r < 0.34) return pressKey();
        if (r < 0.66) return clickSomething(top);
        if (r < 0.80) return clickAnywhere();
        if (r < 0.88) return drag();
        return typeLine();
    }

private:
    bool chance(double p) { return uniform() < p; }
    double uniform() { return std::uniform_real_distribution<double>(0, 1)(_rng); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_rng); }
    QPoint anyPoint() { return {below(_w.app->width()), below(_w.app->height())}; }
    static std::string at(QPoint p) { return "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")"; }

    std::string pressKey() {
        const Qt::Key k = kKeys[below(static_cast<int>(std::size(kKeys)))];
        const std::string what = "key " + QKeySequence(k).toString().toStdString();
        say(what);
        // Under a panel (every overlay route; the talk is part of its page) no key may
        // send a command, but Enter and Space press the panel's own focused button,
        // which may (a picker's option does).
        QWidget* top = _w.topRoute();
        const bool pressesOwnButton = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space;
        if (top && _w.nav().isOverlay(top) && !pressesOwnButton) watchPanel(top);
        _w.key(k);
        return what;
    }

    void watchPanel(QWidget* top) {
        _panelWatch = PanelWatch{routeKind(_w.nav(), top), _w.commandsReached()};
    }

    std::string clickWidget(QWidget* w, const std::string& what) {
        const QPoint p = _w.windowPoint(w, QPoint(below(std::max(1, w->width())), below(std::max(1, w->height()))));
        const std::string done = "click on " + what + " " + w->metaObject()->className() + " \"" +
                                 w->objectName().toStdString() + "\" at " + at(p);
        say(done);
        _w.clickAt(p);
        return done;
    }

    // A control of the top route, chosen among those a player could hit.
    std::string clickSomething(QWidget* top) {
        std::vector<QWidget*> targets;
        if (top) {
            for (QWidget* w : top->findChildren<QWidget*>()) {
                const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                     qobject_cast<QComboBox*>(w) || qobject_cast<CombatUnitCard*>(w);
                if (control && w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0) targets.push_back(w);
            }
        }
        if (targets.empty()) return clickAnywhere();
        return clickWidget(targets[static_cast<std::size_t>(below(static_cast<int>(targets.size())))], "control");
    }

    std::string clickAnywhere() {
        const QPoint p = anyPoint();
        say("click at " + at(p));
        _w.clickAt(p);
        return "click at " + at(p);
    }

    std::string drag() {
        const QPoint from = anyPoint(), to = anyPoint();
        say("drag " + at(from) + " to " + at(to));
        QTest::mousePress(_w.window(), Qt::LeftButton, Qt::NoModifier, from);
        const int moves = 1 + below(3);
        for (int i = 1; i <= moves; ++i) QTest::mouseMove(_w.window(), from + (to - from) * i / moves);
        QTest::mouseRelease(_w.window(), Qt::LeftButton, Qt::NoModifier, to);
        return "drag " + at(from) + " to " + at(to);
    }

    std::string typeLine() {
        auto* e = _w.top<ExplorationScreen>();
        QLineEdit* field = e && e->commandRow() ? e->commandRow()->field() : nullptr;
        if (!field || !field->isVisible()) return pressKey();
        std::string line;
        if (chance(0.8)) {
            line = kLines[below(static_cast<int>(std::size(kLines)))];
        } else {
            const int n = 1 + below(12);
            for (int i = 0; i < n; ++i) line += static_cast<char>(chance(0.15) ? ' ' : 'a' + below(26));
        }
        say("typed \"" + line + "\"");
        _w.click(field);
        // A click that left a panel on top: what follows is typed at the panel.
        if (QWidget* top = _w.topRoute(); top && _w.nav().isOverlay(top)) watchPanel(top);
        _w.typeText(QString::fromStdString(line));
        _w.key(Qt::Key_Return);
        return "typed \"" + line + "\"";
    }

    void say(const std::string& action) { announce(step, _seed, action); }

    struct PanelWatch {
        std::string panel;
        int commands = 0;
    };
    GameWindow& _w;
    std::mt19937_64 _rng;
    std::uint64_t _seed;
    std::optional<PanelWatch> _panelWatch;
};

// Pages of each kind that are alive but no longer on the stack, and since which step.
class LeftoverWatch {
public:
    std::optional<std::string> check(GameWindow& w, int step) {
        std::set<const QWidget*> onStack;
        for (QWidget* r : w.nav().routes()) onStack.insert(r);
        std::map<const QWidget*, int> next;
        auto scan = [&](const auto& pages, const char* kind) -> std::optional<std::string> {
            for (const QWidget* p : pages) {
                if (onStack.contains(p)) continue;
                const auto seen = _since.find(p);
                const int since = seen == _since.end() ? step : seen->second;
                if (step - since > kLeftoverSteps) {
                    return std::string("a ") + kind + " page left the stack at step " + std::to_string(since) +
                           " and is still alive";
                }
                next[p] = since;
            }
            return std::nullopt;
        };
        const QWidget* root = w.app.get();
        std::optional<std::string> fault;
        if (!fault) fault = scan(root->findChildren<HomeScreen*>(), "title");
        if (!fault) fault = scan(root->findChildren<ExplorationScreen*>(), "exploration");
        if (!fault) fault = scan(root->findChildren<TurnCombatScreen*>(), "combat");
        if (!fault) fault = scan(root->findChildren<EndingOverlay*>(), "ending");
        if (!fault) fault = scan(root->findChildren<CreditsRoll*>(), "credits");
        if (!fault) fault = scan(root->findChildren<PrologueCrawl*>(), "prologue");
        _since = std::move(next);
        return fault;
    }

private:
    std::map<const QWidget*, int> _since;
};

// A fight under way must have its combat page once the intro has had its turns.
class FightPageWatch {
public:
    std::optional<std::string> check(GameWindow& w, int step) {
        const GameController* c = w.controller();
        const bool fighting = c && c->session && c->session->inCombat && !c->encounterPending;
        if (!fighting || w.page<TurnCombatScreen>()) {
            _since = kNone;
            return std::nullopt;
        }
        if (_since == kNone) _since = step;
        if (step - _since > kLeftoverSteps) {
            return "a fight has been under way since step " + std::to_string(_since) + " without a combat page";
        }
        return std::nullopt;
    }

private:
    static constexpr int kNone = -1;
    int _since = kNone;
};

// Collects the messages Qt calls critical or fatal; warnings only print.
std::vector<std::string>* g_critical = nullptr;
QtMessageHandler g_previousHandler = nullptr;
void collectCritical(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if ((type == QtCriticalMsg || type == QtFatalMsg) && g_critical) g_critical->push_back(msg.toStdString());
    if (type == QtFatalMsg) sayDoing();
    if (g_previousHandler) g_previousHandler(type, ctx, msg);
}

// Two whole turns of the event loop, however long their work takes, so that a
// replay on a slower machine sees the same state before each action.
void settleTurns() {
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(Monkey, TwentyThousandRandomStepsLeaveTheGameWhole) {
    const std::uint64_t seed = envNumber("VORN_MONKEY_SEED", kDefaultSeed);
    const int steps = static_cast<int>(envNumber("VORN_MONKEY_STEPS", kDefaultSteps));
    std::cout << "monkey seed " << seed << " (set VORN_MONKEY_SEED to replay), " << steps << " steps" << std::endl;

    std::vector<std::string> critical;
    g_critical = &critical;
    g_previousHandler = qInstallMessageHandler(collectCritical);
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(sig, onFatalSignal);
    Watchdog watchdog;
    // The frame clock moves with the steps, not with the machine: the timing
    // meter's needle stands at the same place in every replay.
    auto frame = std::make_shared<qint64>(0);
    ui::setClockForTests([frame] { return *frame; });

    GameWindow w("en_US", {std::make_shared<SeededRandomSource>(seed),
                           std::make_shared<SwitchableCombatRandom>(std::make_shared<DefaultCombatRandom>(seed))});
    ASSERT_TRUE(waitUntil([&] { return w.title() && !w.controller()->isLoading; }, 20000));
    Monkey monkey(w, seed);
    LeftoverWatch leftovers;
    FightPageWatch fightPage;

    QElapsedTimer total;
    total.start();
    std::map<std::string, int> topKinds;
    qint64 slowest = 0;
    int slowestStep = 0;
    int journeys = 0;
    const ExplorationScreen* lastPlay = nullptr;
    std::string action;
    auto failure = [&](int step, const std::string& why) {
        return "step " + std::to_string(step) + " of seed " + std::to_string(seed) + " (" + action + "): " + why +
               "\nstack: " + describeStack(w.nav());
    };
    for (int step = 1; step <= steps; ++step) {
        g_step = step;
        monkey.step = step;
        *frame += 37;
        announce(step, seed, "choosing an action");
        QElapsedTimer t;
        t.start();
        action = monkey.act();
        announce(step, seed, action + ", then the event loop");
        // Still answering: a timer posted now runs within the next turns of the loop.
        bool answered = false;
        QTimer::singleShot(0, w.app.get(), [&answered] { answered = true; });
        settleTurns();
        w.watch();
        const qint64 ms = t.elapsed();
        if (ms > slowest) {
            slowest = ms;
            slowestStep = step;
        }
        ASSERT_TRUE(answered) << failure(step, "a timer posted after the step did not run");
        ASSERT_LT(ms, kStepLimitMs) << failure(step, "the step took " + std::to_string(ms) + " ms");
        ASSERT_TRUE(critical.empty()) << failure(step, "Qt reported: " + critical.front());
        ASSERT_FALSE(w.firstStackFault) << failure(step, *w.firstStackFault);
        if (auto fault = monkey.commandFault()) FAIL() << failure(step, *fault);
        if (auto fault = stackFault(w.nav())) FAIL() << failure(step, *fault);
        if (auto fault = leftovers.check(w, step)) FAIL() << failure(step, *fault);
        if (auto fault = fightPage.check(w, step)) FAIL() << failure(step, *fault);
        if (step % kSlotCheckEvery == 0 || step == steps) {
            if (auto fault = slotFault(w.store)) FAIL() << failure(step, *fault);
        }
        if (auto* play = w.page<ExplorationScreen>(); play && play != lastPlay) ++journeys;
        lastPlay = w.page<ExplorationScreen>();
        ++topKinds[routeKind(w.nav(), w.nav().topRoute())];
    }
    std::snprintf(g_doing, sizeof g_doing, "the end of the run");
    std::cout << "monkey: " << steps << " steps in " << total.elapsed() << " ms (slowest step " << slowestStep << ": "
              << slowest << " ms), " << journeys << " journeys started from the title; steps by top route:";
    for (const auto& [kind, n] : topKinds) std::cout << " " << kind << " " << n;
    std::cout << "\n";
    EXPECT_FALSE(slotFault(w.store));
    ui::setClockForTests({});
    qInstallMessageHandler(g_previousHandler);
    g_critical = nullptr;
}

}  // namespace
