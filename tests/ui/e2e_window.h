#pragma once
// The whole game in its real window, offscreen, for the tests that play it by
// key and mouse only: the application as main() starts it, over a memory store,
// silent audio and a link launcher that opens nothing. Each title screen gets a
// controller whose sessions draw their chance from sources the test holds, and
// whose command gate reads a clock that is always far past the last command,
// so a typed line is never refused for being quick. The stack of pages is
// watched on every change against the rules of which page may lie where.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QPointer>
#include <QTest>
#include <QWindow>

#include "../services/fake_audio_backend.h"
#include "data/save_repository.h"
#include "domain/combat/combat_random.h"
#include "domain/dice.h"
#include "qt_app.h"
#include "screens/exploration_screen.h"
#include "screens/home_screen.h"
#include "screens/turn_combat_screen.h"
#include "services/external_url_launcher.h"
#include "services/locale_preferences.h"
#include "services/preference_store.h"
#include "state/game_controller.h"
#include "support/json_read.h"
#include "ui/app_startup.h"
#include "ui/combat/combat_victory_overlay.h"
#include "ui/components/landscape_overlay.h"
#include "ui/ending/credits_roll.h"
#include "ui/ending/ending_overlay.h"
#include "ui/navigation/navigator.h"
#include "ui/prologue/prologue_crawl.h"
#include "ui/vorn_app.h"

namespace vorn::testing {

// Chance outside fights from a seeded generator.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed) : _g(seed) {}
    double nextDouble() override { return std::uniform_real_distribution<double>(0.0, 1.0)(_g); }
    int nextInt(int maxExclusive) override {
        return maxExclusive <= 1 ? 0 : std::uniform_int_distribution<int>(0, maxExclusive - 1)(_g);
    }

private:
    std::mt19937_64 _g;
};

// A fight's chance from whichever source the test has put in: the sessions keep
// this one object, so a test can turn the luck of the next fight without
// reaching into the game.
class SwitchableCombatRandom final : public CombatRandom {
public:
    explicit SwitchableCombatRandom(std::shared_ptr<CombatRandom> source) : _source(std::move(source)) {}
    void use(std::shared_ptr<CombatRandom> source) { _source = std::move(source); }
    double nextDouble() override { return _source->nextDouble(); }
    int rollDice(int sides, int count = 1) override { return _source->rollDice(sides, count); }

private:
    std::shared_ptr<CombatRandom> _source;
};

struct ChanceSources {
    std::shared_ptr<RandomSource> outside;
    std::shared_ptr<SwitchableCombatRandom> combat;
};

class NoLinks final : public ExternalUrlLauncher {
public:
    bool launch(const std::string&) override { return false; }
};

// What kind of page a route is, for messages and for the stack rules.
inline std::string routeKind(const Navigator& nav, QWidget* route) {
    if (!route) return "none";
    if (qobject_cast<HomeScreen*>(route)) return "title";
    if (qobject_cast<ExplorationScreen*>(route)) return "exploration";
    if (qobject_cast<TurnCombatScreen*>(route)) return "combat";
    if (auto* e = qobject_cast<EndingOverlay*>(route)) return "ending:" + std::string(endingKindName(e->kind()));
    if (qobject_cast<CreditsRoll*>(route)) return "credits";
    if (qobject_cast<PrologueCrawl*>(route)) return "prologue";
    if (qobject_cast<CombatVictoryOverlay*>(route)) return "victory";
    if (auto* o = qobject_cast<LandscapeOverlayRoute*>(route)) return "overlay(" + o->title().toStdString() + ")";
    return std::string(nav.isOverlay(route) ? "overlay:" : "page:") + route->metaObject()->className();
}

inline std::string describeStack(const Navigator& nav) {
    std::string out;
    for (QWidget* r : nav.routes()) out += (out.empty() ? "" : " > ") + routeKind(nav, r);
    return out;
}

// The first rule the stack breaks, or none: one title at the bottom; at most one
// exploration screen, right above it; at most one combat page, whose page below
// is the exploration screen; at most one ending page, credits roll and prologue,
// an ending page above a play page and the credits above the fight they close;
// and never two questions open at once.
inline std::optional<std::string> stackFault(const Navigator& nav) {
    const auto routes = nav.routes();
    if (routes.empty()) return "the stack is empty";
    const auto questions = std::count_if(routes.begin(), routes.end(), [](QWidget* r) {
        return r && r->property("vornConfirmDialog").toBool();
    });
    if (questions > 1) return "two questions are open at once";
    std::vector<QWidget*> pages;
    for (QWidget* r : routes) {
        if (!nav.isOverlay(r)) pages.push_back(r);
    }
    auto count = [&](auto pred) { return std::count_if(pages.begin(), pages.end(), pred); };
    auto is = [&](const char* kind) {
        return [&nav, kind](QWidget* r) { return routeKind(nav, r).starts_with(kind); };
    };
    if (!qobject_cast<HomeScreen*>(routes.front())) return "the bottom route is no title screen";
    if (count(is("title")) != 1) return "more than one title screen";
    for (const char* kind : {"exploration", "combat", "ending", "credits", "prologue"}) {
        if (count(is(kind)) > 1) return std::string("more than one page of kind ") + kind;
    }
    for (std::size_t i = 1; i < pages.size(); ++i) {
        const std::string kind = routeKind(nav, pages[i]);
        const std::string below = routeKind(nav, pages[i - 1]);
        if (kind == "exploration" && below != "title") return "an exploration screen above " + below;
        if (kind == "combat" && below != "exploration") return "a combat page above " + below;
        if (kind.starts_with("ending") && below != "exploration" && below != "combat") {
            return "an ending page above " + below;
        }
        if (kind == "credits" && below != "combat") return "the credits above " + below;
        if (kind == "prologue" && below != "title") return "the prologue above " + below;
    }
    return std::nullopt;
}

// The first save slot in the store that does not read back, or none.
inline std::optional<std::string> slotFault(const std::shared_ptr<MemoryPreferenceStore>& store) {
    SaveRepository repo(store);
    for (int i = 0; i < SaveRepository::kSlotCount; ++i) {
        const auto raw = store->getString(SaveRepository::slotKey(i));
        if (!raw) continue;
        if (!Json::accept(*raw)) return "slot " + std::to_string(i) + " holds no JSON";
        if (!repo.loadSlot(i)) return "slot " + std::to_string(i) + " does not load";
    }
    try {
        repo.listSlots();
    } catch (const std::exception& e) {
        return std::string("the slot list throws: ") + e.what();
    }
    return std::nullopt;
}

class GameWindow {
public:
    // Starts the game in `tag`; `chance` is handed to every session a title
    // screen's controller makes.
    GameWindow(const std::string& tag, ChanceSources chance) : _chance(std::move(chance)) {
        store->setString(LocalePreferences::tagKey, tag);
        HomeScreen::setControllerFactory([this] { return makeController(); });
        app = startApplication({store, std::make_shared<FakeAudioBackend>(), std::vector<PlatformLocale>{{"en", "", "US"}},
                                {}});
        ExternalUrlLauncher::install(std::make_shared<NoLinks>());
        app->show();
        app->activateWindow();
        (void)QTest::qWaitForWindowExposed(app.get());
        (void)QTest::qWaitForWindowActive(app.get());
        watch();
    }
    ~GameWindow() {
        app.reset();
        spin();
        HomeScreen::setControllerFactory(nullptr);
    }

    Navigator& nav() const { return *app->navigator(); }
    QWindow* window() const { return app->windowHandle(); }
    HomeScreen* title() const {
        const auto r = nav().routes();
        return r.empty() ? nullptr : qobject_cast<HomeScreen*>(r.front());
    }
    GameController* controller() const { return title() ? &title()->controller() : nullptr; }
    GameSession* session() const {
        auto* c = controller();
        return c ? c->session.get() : nullptr;
    }
    QWidget* topPage() const { return nav().topPage(); }
    QWidget* topRoute() const { return nav().topRoute(); }
    template <class T>
    T* top() const {
        return qobject_cast<T*>(nav().topRoute());
    }
    template <class T>
    T* page() const {
        for (QWidget* r : nav().routes()) {
            if (auto* p = qobject_cast<T*>(r)) return p;
        }
        return nullptr;
    }

    // Every stack the navigator has shown, and the first rule one of them broke.
    std::vector<std::string> stackTrace;
    std::optional<std::string> firstStackFault;

    // Re-attaches the watch when a language change has built a new frame.
    void watch() {
        if (_watched == app->navigator()) return;
        _watched = app->navigator();
        QObject::connect(_watched, &Navigator::stackChanged, _watched, [this] { onStackChanged(); });
        onStackChanged();
    }

    // --- input through the window -------------------------------------------------------
    QPoint windowPoint(const QWidget* w, QPoint local) const { return w->mapTo(app.get(), local); }
    void clickAt(QPoint windowPos) {
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, windowPos);
    }
    void click(const QWidget* w) { clickAt(windowPoint(w, w->rect().center())); }
    // Whether a press at that point of the window reaches `w` (or a child of it), not a page or panel above it.
    bool reaches(const QWidget* w, QPoint windowPos) const {
        const QWidget* at = app->childAt(windowPos);
        return at && (at == w || w->isAncestorOf(at));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(window(), k, mods); }
    // Types text as a keyboard with that script would: one press a character,
    // carrying the character, ASCII letters and digits with their own key codes.
    void typeText(const QString& text) {
        for (const uint cp : text.toUcs4()) {
            const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
            Qt::Key code = Qt::Key_unknown;
            if (cp < 0x80) code = static_cast<Qt::Key>(QChar(cp).toUpper().unicode());
            QTest::sendKeyEvent(QTest::Click, window(), code, ch, Qt::NoModifier);
        }
    }

    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    std::unique_ptr<VornApp> app;
    // Advances by a second on every reading: no command is ever too soon after the last.
    std::shared_ptr<std::chrono::steady_clock::time_point> commandClock =
        std::make_shared<std::chrono::steady_clock::time_point>();
    // How many commands have reached a controller and run: each stamps the time it ran.
    std::shared_ptr<int> commandsRun = std::make_shared<int>(0);
    int commandsReached() const { return *commandsRun; }
    // Set before the title makes its controller: the gap after each command is the game's own.
    std::shared_ptr<bool> realCommandClock = std::make_shared<bool>(false);

private:
    std::unique_ptr<GameController> makeController() {
        GameController::Services services;
        services.store = store;
        auto clock = commandClock;
        auto real = realCommandClock;
        services.monotonic = [clock, real] {
            if (*real) return std::chrono::steady_clock::now();
            return *clock += std::chrono::seconds(1);
        };
        auto c = std::make_unique<GameController>(std::move(services));
        // Each new session draws from the test's sources before it is played.
        GameController* ctl = c.get();
        auto seen = std::make_shared<const GameSession*>(nullptr);
        ChanceSources chance = _chance;
        auto ran = commandsRun;
        auto lastRan = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
        c->addListener([ctl, ran, lastRan] {
            if (ctl->lastCommandAt == *lastRan) return;
            *lastRan = ctl->lastCommandAt;
            ++*ran;
        });
        c->addListener([ctl, seen, chance] {
            GameSession* s = ctl->session.get();
            if (!s || s == *seen) return;
            *seen = s;
            s->randomness = {chance.outside, chance.outside, chance.outside};
            s->useCombatRandom(chance.combat);
        });
        return c;
    }

    void onStackChanged() {
        if (!_watched) return;
        stackTrace.push_back(describeStack(*_watched));
        if (stackTrace.size() > 4000) stackTrace.erase(stackTrace.begin(), stackTrace.begin() + 2000);
        if (!firstStackFault) {
            if (auto fault = stackFault(*_watched)) firstStackFault = *fault + " (stack: " + stackTrace.back() + ")";
        }
    }

    ChanceSources _chance;
    QPointer<Navigator> _watched;
};

}  // namespace vorn::testing
