// The whole game played through its window with keys and the mouse alone: from
// the title a new journey, past the curtain and the prologue, along the shipped
// world's written route with each command typed into the command row and each
// fight fought on the combat screen, through a lost fight and its revival, the
// dragon's page, the journey's page and the Site's page with the credits; then
// back to the title and on again from the saved slot. Chance comes from fixed
// sources, so the run is the same every time.
#include <gtest/gtest.h>

#include <deque>
#include <iostream>
#include <set>
#include <sstream>

#include <QElapsedTimer>
#include <QLineEdit>

#include "../content/world_route.h"
#include "domain/combat/combat_encounter.h"
#include "e2e_window.h"
#include "services/tutorial_preferences.h"
#include "support/unicode.h"
#include "ui/combat/combat_battlefield.h"
#include "ui/combat/combat_charge_meter.h"
#include "ui/combat/combat_unit_card.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/components/game_button.h"
#include "ui/prologue/flat_text_button.h"
#include "ui/tutorial/ui_tutorial_overlay.h"
#include "ui/ui_timing.h"
#include "widgets/command_input_row.h"
#include "widgets/npc_dialogue_overlay.h"
#include "widgets/story_log_view.h"

using namespace vorn;
using namespace vorn::content;
using namespace vorn::testing;

namespace {

std::string join(const std::vector<std::string>& words, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
    return out;
}
std::string asTyped(const std::string& text) { return join(unicode::splitWhitespace(text)); }
std::string flat(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text.size() > 160 ? text.substr(0, 160) + "..." : text;
}

const std::vector<std::string> kRestFood = {"fish", "bread", "honey_mead", "glow_mushroom", "scp_261_snack"};
const std::vector<std::string> kRestFullFood = {"fish", "glow_mushroom", "bread", "lesser_potion", "greater_potion"};
const std::vector<std::string> kFightPotions = {"greater_potion", "lesser_potion", "fish", "honey_cake", "bread"};

struct EndingSeen {
    EndingKind kind;
    std::string below;
    bool operator==(const EndingSeen&) const = default;
};

// Plays the route on the window. Every move is a key or a click; the game is
// only read, to choose the next move and to check where the route stands.
class WindowPlayer {
public:
    WindowPlayer(GameWindow& w, std::shared_ptr<SwitchableCombatRandom> combat)
        : _w(w), _combat(std::move(combat)), _favoured(std::make_shared<HeroFavouredRandom>()) {}

    std::vector<EndingSeen> endings;
    int fightsWon = 0;
    int commandsTyped = 0;
    qint64 fightMs = 0, otherMs = 0;
    // The frozen frame clock: the timing meter's needle moves only when a strike is aimed.
    std::shared_ptr<qint64> frameClock = std::make_shared<qint64>(1'000'000);

    // A click on a control, which must not be hidden under anything at that point.
    void click(const QWidget* w, const char* what) {
        if (!w || !w->isVisible()) throw RouteFailure(std::string("there is no ") + what + " to click");
        const QPoint p = _w.windowPoint(w, w->rect().center());
        if (!_w.reaches(w, p)) {
            const QWidget* at = _w.app->childAt(p);
            throw RouteFailure(std::string("the ") + what + " is covered by " +
                               (at ? at->metaObject()->className() + std::string(" \"") + at->objectName().toStdString() + "\""
                                   : std::string("nothing")));
        }
        _w.clickAt(p);
    }

    GameSession& s() {
        GameSession* session = _w.session();
        if (!session) throw RouteFailure("no game is running");
        return *session;
    }
    GameController& c() { return *_w.controller(); }

    void note(const std::string& line) {
        _recent.push_back(flat(line));
        while (_recent.size() > 16) _recent.pop_front();
    }
    std::string recent() const {
        std::string out;
        for (const auto& l : _recent) out += "  | " + l + "\n";
        return out;
    }

    // --- waiting until the game rests on the exploration screen ---------------------------

    // Acts once on whatever the window shows, or waits. True when the game rests
    // on the exploration screen with nothing left to answer.
    bool actOnce() {
        QElapsedTimer t;
        t.start();
        const bool fighting = _w.page<TurnCombatScreen>() != nullptr;
        const bool rests = react();
        (fighting ? fightMs : otherMs) += t.elapsed();
        return rests;
    }

    bool react() {
        _w.watch();
        spin(2);
        Navigator& nav = _w.nav();
        if (nav.animating()) return false;
        QWidget* top = nav.topRoute();
        if (auto* e = qobject_cast<ExplorationScreen*>(top)) return onExploration(*e);
        if (auto* combat = qobject_cast<TurnCombatScreen*>(top)) {
            onCombat(*combat);
            return false;
        }
        if (auto* v = qobject_cast<CombatVictoryOverlay*>(top)) {
            if (v != _lastVictory) {
                _lastVictory = v;
                ++fightsWon;
            }
            click(v, "victory page");
            return false;
        }
        if (auto* e = qobject_cast<EndingOverlay*>(top)) {
            onEnding(*e);
            return false;
        }
        if (auto* roll = qobject_cast<CreditsRoll*>(top)) {
            if (!roll->finished()) click(roll->skipButton(), "credits' skip control");
            else if (roll->keepExploringButton()->isVisible()) click(roll->keepExploringButton(), "credits' keep-exploring button");
            return false;
        }
        if (qobject_cast<PrologueCrawl*>(top)) {
            _w.key(Qt::Key_Escape);  // the back key skips the prologue
            return false;
        }
        if (qobject_cast<HomeScreen*>(top)) return false;  // behind the curtain, or loading
        throw RouteFailure("an unexpected page is on top: " + describeStack(nav));
    }

    void settle(const char* what, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (!actOnce()) {
            if (_w.firstStackFault) throw RouteFailure("the page stack broke a rule: " + *_w.firstStackFault);
            if (t.elapsed() > hangLimitMs(ms)) {
                throw RouteFailure(std::string("the game did not come to rest after ") + what +
                                   "; stack: " + describeStack(_w.nav()));
            }
        }
    }

    // --- typing -------------------------------------------------------------------------------

    CommandInputRow* commandRow() {
        auto* e = _w.top<ExplorationScreen>();
        return e ? e->commandRow() : nullptr;
    }

    // Clicks the command field, types the line and presses Enter; the game then settles.
    void typeOnly(const std::string& text) {
        CommandInputRow* row = commandRow();
        if (!row) throw RouteFailure("no command row to type \"" + text + "\" into; stack: " + describeStack(_w.nav()));
        QLineEdit* field = row->field();
        click(field, "command field");
        if (!field->hasFocus()) throw RouteFailure("a click on the command field did not give it the focus");
        _w.typeText(QString::fromStdString(text));
        if (field->text().toStdString() != text) {
            throw RouteFailure("typing \"" + text + "\" left \"" + field->text().toStdString() + "\" in the field");
        }
        const std::size_t logBefore = c().log.size();
        _w.key(Qt::Key_Return);
        ++commandsTyped;
        note("> " + text);
        const auto& log = c().log;
        if (log.size() <= logBefore || !log[logBefore].isCommand || log[logBefore].text != "> " + text) {
            throw RouteFailure("the game did not take the typed line \"" + text + "\"");
        }
        for (std::size_t i = logBefore + 1; i < log.size(); ++i) note(log[i].text);
    }
    void type(const std::string& text) {
        typeOnly(text);
        settle(text.c_str());
    }

    // --- the route ------------------------------------------------------------------------------

    std::string itemName(const std::string& id) {
        const ItemDefinition* it = s().item(id);
        if (!it) throw RouteFailure("the world has no item \"" + id + "\"");
        return it->name;
    }
    int held(const std::string& id) {
        const int* n = s().inventory.find(id);
        return n ? *n : 0;
    }

    void go(const std::string& word) {
        const auto dir = directionFromString(word);
        if (!dir) throw RouteFailure("\"" + word + "\" is no direction");
        const std::string from = s().currentRoomId;
        const std::string* exit = s().room(from).exits.find(*dir);
        if (!exit) throw RouteFailure("room " + from + " has no exit " + word);
        const std::string target = *exit;
        type(word);
        if (s().currentRoomId != target) throw RouteFailure("going " + word + " from " + from + " did not reach " + target);
    }

    void useItem(const std::string& id) {
        if (!s().hasItem(id)) throw RouteFailure("the hero does not carry " + id);
        type("use " + asTyped(itemName(id)));
    }

    void eatUntil(int percent, const std::vector<std::string>& foods) {
        for (int i = 0; i < 6 && s().playerHp * 100 < s().playerMaxHp * percent; ++i) {
            const auto food = std::find_if(foods.begin(), foods.end(), [&](const std::string& id) { return s().hasItem(id); });
            if (food == foods.end()) return;
            const int before = s().playerHp;
            useItem(*food);
            if (s().playerHp <= before) throw RouteFailure("eating " + *food + " healed nothing");
        }
    }

    void loseGoing(const std::string& word) {
        const auto dir = directionFromString(word);
        const std::string from = s().currentRoomId;
        const std::string* exit = dir ? s().room(from).exits.find(*dir) : nullptr;
        if (!exit) throw RouteFailure("room " + from + " has no exit " + word);
        const std::string target = *exit;
        _combat->use(std::make_shared<HeroDoomedRandom>());
        _useItems = false;
        typeOnly(word);
        if (s().currentRoomId != target || !s().fightInProgress()) throw RouteFailure("walking into " + target + " started no fight");
        const int scoreAtEntry = s().score;
        std::vector<std::string> foes;
        for (const CombatActor& a : s().encounter->enemies) foes.push_back(a.baseId);
        const std::size_t endingsBefore = endings.size();
        _expectDefeat = true;
        settle("the fight meant to be lost");
        _expectDefeat = false;
        _useItems = true;
        _combat->use(_favoured);
        if (endings.size() != endingsBefore + 1 || endings.back().kind != EndingKind::gameOver) {
            throw RouteFailure("the lost fight showed no game-over page");
        }
        const GameSession& g = s();
        if (g.currentRoomId != from) throw RouteFailure("the revived hero woke in " + g.currentRoomId + ", not in " + from);
        if (g.playerHp != g.playerMaxHp || g.gameOver || g.fightInProgress()) {
            throw RouteFailure("the revived hero has " + std::to_string(g.playerHp) + "/" + std::to_string(g.playerMaxHp) +
                               " hp, or the game is still over or fighting");
        }
        if (g.score != std::max(0, scoreAtEntry - 100)) {
            throw RouteFailure("the lost fight took the score from " + std::to_string(scoreAtEntry) + " to " +
                               std::to_string(g.score) + ", not 100 points off");
        }
        for (const auto& id : foes) {
            if (const MonsterState* m = g.monster(id); !m || !m->alive) throw RouteFailure(id + " died in a fight it won");
        }
    }

    void expect(const RouteStep& step) {
        const GameSession& g = s();
        const std::string kind = step.args.empty() ? "" : step.args[0];
        const std::string arg = step.args.size() > 1 ? step.args[1] : "";
        bool ok = true;
        if (kind == "item") ok = g.hasItem(arg);
        else if (kind == "flag") ok = g.hasFlag(arg);
        else if (kind == "dead") ok = g.monster(arg) && !g.monster(arg)->alive;
        else if (kind == "party") ok = static_cast<int>(g.companionList.size()) >= std::stoi(arg);
        else if (kind == "room") ok = g.currentRoomId == arg;
        else if (kind == "won") ok = g.won;
        else if (kind == "site") ok = g.siteWon;
        else if (kind == "cycle") ok = g.ngCycle == std::stoi(arg);
        else throw RouteFailure("unknown check \"" + step.text + "\"");
        if (!ok) throw RouteFailure("the check \"" + step.text + "\" does not hold");
    }

    void runStep(const RouteStep& step) {
        const std::string& v = step.verb;
        const std::string arg = step.args.empty() ? "" : step.args[0];
        static const std::set<std::string> directions = {"n", "s", "e", "w", "u", "d"};
        if (directions.contains(v) && step.args.empty()) {
            go(v);
        } else if (v == "take" && arg == "all") {
            type("take all");
        } else if (v == "take") {
            type("take " + asTyped(itemName(arg)));
            if (!s().hasItem(arg)) throw RouteFailure("could not take " + arg);
        } else if (v == "use" && (arg == "294" || arg == "261")) {
            type("use " + arg);
        } else if (v == "use") {
            useItem(arg);
        } else if (v == "drop") {
            type("drop " + asTyped(itemName(arg)));
            if (s().hasItem(arg)) throw RouteFailure("could not drop " + arg);
        } else if (v == "buy") {
            const int gold = s().gold;
            type("buy " + itemName(arg));
            if (!s().hasItem(arg) || s().gold >= gold) throw RouteFailure("could not buy " + arg);
        } else if (v == "sell") {
            const int before = held(arg), gold = s().gold;
            type("sell " + itemName(arg));
            if (held(arg) >= before || s().gold <= gold) throw RouteFailure("could not sell " + arg);
        } else if (v == "talk") {
            typeOnly("talk");
            if (!c().activeDialogue) throw RouteFailure("nobody to talk to in " + s().currentRoomId);
            settle("a talk");
        } else if (v == "recruit") {
            const std::size_t before = s().companionList.size();
            type("recruit");
            if (s().companionList.size() != before + 1) throw RouteFailure("nobody joined in " + s().currentRoomId);
        } else if (v == "teleport") {
            const std::string place = asTyped(s().room(arg).name);
            type("use " + asTyped(itemName("magic_scroll")) + " " + place);
            if (s().currentRoomId != arg) throw RouteFailure("the scroll did not carry the party to " + arg);
        } else if (v == "fish") {
            for (int i = 0; i < std::stoi(arg); ++i) {
                const int before = held("fish");
                useItem("fishing_rod");
                if (held("fish") <= before) throw RouteFailure("no fish bit in " + s().currentRoomId);
            }
        } else if (v == "rest") {
            if (arg == "full") eatUntil(90, kRestFullFood);
            else eatUntil(70, kRestFood);
        } else if (v == "heal" && arg == "full") {
            for (int i = 0; i < 8 && s().playerHp < s().playerMaxHp - 4 && s().gold >= 10; ++i) type("heal");
        } else if (v == "heal" && arg == "294") {
            for (int i = 0; i < 6 && s().playerHp < s().playerMaxHp; ++i) {
                const int hp = s().playerHp;
                type("use 294");
                if (s().playerHp <= hp) throw RouteFailure("the drink machine healed nothing");
            }
        } else if (v == "lose") {
            loseGoing(arg);
        } else if (v == "boss") {
            // The next step starts the fight; nothing to do here.
        } else if (v == "type") {
            type(join(step.args));
        } else if (v == "expect") {
            expect(step);
        } else {
            throw RouteFailure("the route has a step this player cannot play: \"" + step.text + "\"");
        }
    }

    // Plays the steps before `stopVerb`; the first step that fails is described.
    std::optional<std::string> play(const std::vector<RouteStep>& steps, const std::string& stopVerb) {
        for (const RouteStep& step : steps) {
            if (step.verb == stopVerb) break;
            try {
                runStep(step);
            } catch (const std::exception& e) {
                std::ostringstream out;
                out << "route line " << step.line << " (" << step.section << ": \"" << step.text << "\")";
                if (GameSession* g = _w.session()) {
                    out << " in room " << g->currentRoomId << ", hero " << g->playerHp << "/" << g->playerMaxHp
                        << " hp, party " << g->companionList.size();
                }
                out << ":\n  " << e.what() << "\nstack: " << describeStack(_w.nav()) << "\nlast lines:\n" << recent();
                return out.str();
            }
        }
        return std::nullopt;
    }

private:
    bool onExploration(ExplorationScreen& e) {
        if (e.view() != ExplorationScreen::View::game) return false;
        if (UiTutorialOverlay* guide = e.tutorial()) {
            click(findNamed<GameButton>(guide, "tutorial-skip"), "guide's skip button");
            return false;
        }
        if (NpcDialogueOverlay* talk = e.dialogue()) {
            // Taps on the talk's panel: the last one closes it.
            _w.clickAt(_w.windowPoint(talk, QPoint(talk->width() / 2, talk->height() - 24)));
            return false;
        }
        GameController& ctl = c();
        if (ctl.encounterPending || (ctl.session && ctl.session->fightInProgress())) return false;  // the intro runs
        if (ctl.pendingEnding != EndingKind::none || ctl.activeDialogue || ctl.busy) return false;
        // The first visit's guide comes up a moment after the page; it must have come and gone.
        return TutorialPreferences::instance().exploreSeen();
    }

    void onEnding(EndingOverlay& page) {
        if (&page != _lastEnding) {
            _lastEnding = &page;
            const auto pages = _w.nav().routes();
            std::string below = "none";
            for (std::size_t i = 1; i < pages.size(); ++i) {
                if (pages[i] == &page) below = routeKind(_w.nav(), pages[i - 1]);
            }
            endings.push_back({page.kind(), below});
            note("[ending page " + std::string(endingKindName(page.kind())) + " above " + below + "]");
            if (page.kind() == EndingKind::gameOver && !_expectDefeat) {
                throw RouteFailure("the party lost a fight although every draw went its way");
            }
        }
        // Every page's first button goes on with the journey: wake, keep exploring, watch the credits.
        click(page.primaryButton(), "ending page's first button");
    }

    // --- fighting by keys ------------------------------------------------------------------------

    void press(Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) _w.key(k);
    }

    // From the option in force, Down walks the command menu in its order.
    void chooseOption(TurnCombatState& st, CombatCommandOption o) {
        const int steps = (static_cast<int>(o) - static_cast<int>(st.option) + 6) % 6;
        press(Qt::Key_Down, steps);
        press(Qt::Key_Return);
    }

    struct Order {
        CombatCommandOption option = CombatCommandOption::attack;
        std::string targetId;
        std::string itemId;
        double power = 0.7;
    };

    const CombatActor* weakestEnemy(const CombatEncounter& enc) {
        const CombatActor* best = nullptr;
        for (const CombatActor* a : enc.livingEnemies()) {
            if (!best || a->hp < best->hp) best = a;
        }
        return best;
    }

    // The route's own tactic: the weakest enemy first, the hero's timed strike while
    // it has charges (a perfect stop every third round), a potion when the hero is
    // low, a small one for a companion in trouble, the healer on whoever is worst off.
    Order decide(const CombatEncounter& enc, const CombatActor& actor) {
        const GameSession& g = s();
        const CombatActor* target = weakestEnemy(enc);
        Order attack{CombatCommandOption::attack, target ? target->instanceId : "", "", 0};
        auto usable = [&](const std::vector<std::string>& ids) -> std::string {
            if (!_useItems) return {};
            const auto items = c().combatUsableItems();
            for (const auto& id : ids) {
                if (!g.hasItem(id)) continue;
                if (std::any_of(items.begin(), items.end(), [&](const CombatUsableItem& i) { return i.id == id; })) return id;
            }
            return {};
        };
        if (actor.isHero) {
            const CombatActor* hurt = nullptr;
            for (const CombatActor* a : enc.livingAllies()) {
                if (!a->isHero && a->hp * 100 < a->maxHp * 35 && (!hurt || a->hp < hurt->hp)) hurt = a;
            }
            const std::string small = usable({"honey_cake", "lesser_potion"});
            const std::string potion = usable(kFightPotions);
            if (hurt && !small.empty() && actor.hp * 100 > actor.maxHp * 60) {
                return {CombatCommandOption::item, hurt->instanceId, small, 0};
            }
            if (actor.hp * 100 < actor.maxHp * 45 && !potion.empty()) {
                return {CombatCommandOption::item, actor.instanceId, potion, 0};
            }
            if (actor.skillCharges > 0 && _useItems) {
                return {CombatCommandOption::skill, attack.targetId, "", (enc.round - 1) % 3 == 0 ? 0.95 : 0.7};
            }
            return attack;
        }
        if (actor.role == CompanionRole::healer && actor.skillCharges > 0) {
            const CombatActor* low = nullptr;
            for (const CombatActor* a : enc.livingAllies()) {
                if (!low || a->hp * low->maxHp < low->hp * a->maxHp) low = a;
            }
            if (low && low->hp * 100 < low->maxHp * 60) return {CombatCommandOption::skill, low->instanceId, "", 0};
            return attack;
        }
        if (actor.skillCharges > 0 && _useItems) return {CombatCommandOption::skill, attack.targetId, "", 0};
        return attack;
    }

    // Orders are keyed in one after another while the state takes them at once;
    // the timing meter, a drinker's card and a round's playback wait for the screen.
    void onCombat(TurnCombatScreen& screen) {
        TurnCombatState& st = screen.state();
        if (screen.tutorialOverlay() && st.tutorialActive) {
            click(findNamed<GameButton>(screen.tutorialOverlay(), "tutorial-skip"), "combat guide's skip button");
            return;
        }
        if (!screen.keysEnabled()) return;
        for (int i = 0; i < 64 && orderOnce(screen); ++i) {
        }
    }

    // One key or click of an order; true when the next can follow without waiting.
    bool orderOnce(TurnCombatScreen& screen) {
        TurnCombatState& st = screen.state();
        CombatEncounter* enc = st.encounter();
        if (!enc || st.animating || st.ended || st.tutorialActive) return false;
        if (enc->round > 80) throw RouteFailure("a fight outlasted 80 rounds");
        switch (st.phase) {
            case CombatUiPhase::pickingCommand: {
                const CombatActor* actor = st.activeActor();
                if (!actor) return false;
                _order = decide(*enc, *actor);
                _orderFor = actor->instanceId;
                chooseOption(st, _order.option);
                return true;
            }
            case CombatUiPhase::pickingTarget: {
                const auto pool = st.currentPool();
                const auto at = std::find_if(pool.begin(), pool.end(),
                                             [&](const CombatActor* a) { return a->instanceId == _order.targetId; });
                if (_orderFor != st.activeActorId.value_or("") || at == pool.end()) {
                    press(Qt::Key_Escape);  // not the order planned: choose again
                    return true;
                }
                const int want = static_cast<int>(at - pool.begin());
                press(want > st.targetIndex ? Qt::Key_Right : Qt::Key_Left, std::abs(want - st.targetIndex));
                press(Qt::Key_Return);
                return true;
            }
            case CombatUiPhase::pickingItem: {
                const auto items = c().combatUsableItems();
                const auto at = std::find_if(items.begin(), items.end(),
                                             [&](const CombatUsableItem& i) { return i.id == _order.itemId; });
                if (at == items.end()) {
                    press(Qt::Key_Escape);
                    return true;
                }
                const int want = static_cast<int>(at - items.begin());
                if (st.itemIndex != want) {
                    press(want > st.itemIndex ? Qt::Key_Right : Qt::Key_Left, std::abs(want - st.itemIndex));
                    return false;
                }
                // The drinker is picked on the battlefield with the mouse, once the cards take taps.
                CombatUnitCard* card = screen.battlefield()->cardFor(_order.targetId);
                if (!card || !card->data().targetable) return false;
                click(card, "drinker's card");
                return true;
            }
            case CombatUiPhase::charging: {
                CombatChargeMeter* meter = screen.chargeMeter();
                if (!meter || meter->struck()) return false;
                // Aim: let the needle run to the wanted place on the frozen clock, then Enter.
                for (int i = 0; i < 20000 && meter->sweepValue() < _order.power - 0.005; ++i) ++*frameClock;
                press(Qt::Key_Return);
                return false;
            }
            case CombatUiPhase::readyToExecute: press(Qt::Key_Return); return false;
            case CombatUiPhase::animating: return false;
        }
        return false;
    }

    GameWindow& _w;
    std::shared_ptr<SwitchableCombatRandom> _combat;
    std::shared_ptr<CombatRandom> _favoured;
    std::deque<std::string> _recent;
    QPointer<EndingOverlay> _lastEnding;
    QPointer<CombatVictoryOverlay> _lastVictory;
    Order _order;
    std::string _orderFor;
    bool _useItems = true;
    bool _expectDefeat = false;
};

// What went wrong in `step`, or none.
template <class F>
std::optional<std::string> failureOf(F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// One move of the player; a failure ends the test with the page stack in view.
#define PLAYER_MOVE(...)                                                  \
    if (auto failed = failureOf([&] { __VA_ARGS__; }); failed) {           \
        FAIL() << *failed << "\nstack: " << describeStack(w.nav());       \
    }

class EndToEnd : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override { ui::setClockForTests({}); }
};

TEST_P(EndToEnd, PlaysEveryEndingThenContinuesFromTheSlot) {
    const std::string tag = GetParam();
    QElapsedTimer timer;
    timer.start();
    auto combat = std::make_shared<SwitchableCombatRandom>(std::make_shared<HeroFavouredRandom>());
    GameWindow w(tag, {std::make_shared<SteadyRandomSource>(), combat});
    WindowPlayer player(w, combat);
    ui::setClockForTests([clock = player.frameClock] { return *clock; });

    // The title: a fresh store, so the new journey takes slot 0 without asking.
    ASSERT_TRUE(waitUntil([&] { return w.title() && !w.controller()->isLoading; }, 20000));
    ASSERT_FALSE(w.title()->continueShown());
    PLAYER_MOVE(player.click(w.title()->enterButton(), "title's enter button"));
    PLAYER_MOVE(player.settle("the new journey", 20000));
    ASSERT_EQ(w.session()->currentRoomId, GameSession::kStartRoom);
    ASSERT_TRUE(w.store->contains(SaveRepository::slotKey(0)));
    EXPECT_TRUE(TutorialPreferences::instance().exploreSeen());

    const auto failure = player.play(mainRoute(), "ng+");
    ASSERT_FALSE(failure) << "[" << tag << "] " << *failure;
    EXPECT_FALSE(w.firstStackFault) << *w.firstStackFault;

    // The lost fight's page above its fight, the dragon's above its fight, the journey's
    // above the exploration screen (typed there with the gem), the Site's above its fight.
    const std::vector<EndingSeen> expected = {{EndingKind::gameOver, "combat"},
                                              {EndingKind::dragonClear, "combat"},
                                              {EndingKind::mainClear, "exploration"},
                                              {EndingKind::siteClear, "combat"}};
    EXPECT_EQ(player.endings, expected);
    const GameSession& played = *w.session();
    EXPECT_TRUE(played.won);
    EXPECT_TRUE(played.siteWon);
    std::cout << "[" << tag << "] played " << player.commandsTyped << " typed commands and " << player.fightsWon
              << " won fights in " << timer.elapsed() << " ms (" << player.fightMs << " ms on the combat screen, "
              << player.otherMs << " ms elsewhere, the rest typing); score " << played.score << "\n";

    // Back to the title by the back key and the question's confirm button: the
    // routes go from the top down, the exploration screen before the old title.
    // Right after a typed command the row holds the cursor: the first Escape leaves
    // it, the second asks.
    const std::string room = played.currentRoomId;
    const int score = played.score, gold = played.gold;
    const auto party = played.companionList;
    const auto bag = played.inventory.keys();
    std::vector<std::string> gone;
    ASSERT_NE(w.top<ExplorationScreen>(), nullptr);
    QObject::connect(w.top<ExplorationScreen>(), &QObject::destroyed, [&gone] { gone.push_back("exploration"); });
    QObject::connect(w.title(), &QObject::destroyed, [&gone] { gone.push_back("title"); });
    QPointer<HomeScreen> oldTitle = w.title();
    auto asked = [&] { return waitUntil([&] { return qobject_cast<LandscapeOverlayRoute*>(w.topRoute()) != nullptr; }); };
    EXPECT_EQ(QApplication::focusWidget(), w.top<ExplorationScreen>()->commandRow()->field())
        << "the row gave the cursor up after the last typed command";
    w.key(Qt::Key_Escape);
    spin(3);
    EXPECT_EQ(qobject_cast<LandscapeOverlayRoute*>(w.topRoute()), nullptr) << "the first Escape asked at once";
    const QWidget* focus = QApplication::focusWidget();
    w.key(Qt::Key_Escape);
    const bool askedAtOnce = asked();
    EXPECT_TRUE(askedAtOnce) << "the back key outside the row does nothing; the focus is on "
                             << (focus ? focus->metaObject()->className() : "no widget");
    if (!askedAtOnce) {
        // A click on the story log puts the focus back on the page, as a player would find out.
        PLAYER_MOVE(player.click(w.top<ExplorationScreen>()->storyLog(), "story log"));
        w.key(Qt::Key_Escape);
        ASSERT_TRUE(asked());
    }
    PLAYER_MOVE(player.click(findNamed<GameButton>(w.topRoute(), "confirm-ok"), "question's confirm button"));
    ASSERT_TRUE(waitUntil([&] { return oldTitle.isNull() && w.title() && !w.controller()->isLoading; }, 20000));
    EXPECT_EQ(gone, (std::vector<std::string>{"exploration", "title"}));
    EXPECT_EQ(w.nav().routeCount(), 1);
    ASSERT_TRUE(w.title()->continueShown());

    // On again from the one saved slot, with everything where it was left.
    PLAYER_MOVE(player.click(w.title()->continueButton(), "title's continue button"));
    PLAYER_MOVE(player.settle("continuing the saved game", 20000));
    ASSERT_NE(w.top<ExplorationScreen>(), nullptr);
    const GameSession& resumed = *w.session();
    EXPECT_EQ(resumed.currentRoomId, room);
    EXPECT_EQ(resumed.score, score);
    EXPECT_EQ(resumed.gold, gold);
    EXPECT_EQ(resumed.companionList, party);
    EXPECT_EQ(resumed.inventory.keys(), bag);
    EXPECT_TRUE(resumed.won);
    EXPECT_TRUE(resumed.siteWon);
    EXPECT_EQ(w.controller()->activeSlot, 0);
    // The continued game answers typed commands.
    PLAYER_MOVE(player.type("look"));
    EXPECT_FALSE(w.firstStackFault) << *w.firstStackFault;
    EXPECT_FALSE(slotFault(w.store)) << *slotFault(w.store);
    std::cout << "[" << tag << "] whole run " << timer.elapsed() << " ms\n";
}

// English, and one language written in CJK characters, typed character by character.
INSTANTIATE_TEST_SUITE_P(Languages, EndToEnd, ::testing::Values("en_US", "zh_Hans"),
                         [](const auto& info) { return info.param; });

}  // namespace
