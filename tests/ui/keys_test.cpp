// Keys through the real window, with no mouse event at all: what each key does
// on each page and on each panel over it, the journey from a fresh profile to a
// won fight and back to the title played from the keyboard alone, and the
// journey's ending reached from the dock's Use list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "../content/world_route.h"
#include "combat_fight.h"
#include "data/save_repository.h"
#include "e2e_window.h"
#include "services/audio/game_audio_service.h"
#include "services/tutorial_preferences.h"
#include "ui/combat/combat_battlefield.h"
#include "ui/combat/combat_command_menu.h"
#include "ui/combat/combat_execute_bar.h"
#include "ui/combat/combat_item_picker.h"
#include "ui/combat/combat_unit_card.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/ending/ending_flow.h"
#include "ui/exploration/exploration_model.h"
#include "ui/game_ui_theme.h"
#include "ui/navigation/game_exit.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/prologue/flat_text_button.h"
#include "ui/settings/settings_overlay.h"
#include "ui/tutorial/ui_tutorial_overlay.h"
#include "widgets/command_input_row.h"
#include "widgets/inventory_panel.h"
#include "widgets/npc_dialogue_overlay.h"

using namespace vorn;
using namespace vorn::testing;
using vorn::content::HeroFavouredRandom;
using vorn::content::SteadyRandomSource;

namespace {

// Counts the mouse presses the window gets: the keyboard tests must send none.
class MouseCount : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) ++presses;
        return false;
    }
};

class Keyboard {
public:
    explicit Keyboard(const std::string& tag)
        : combat(std::make_shared<SwitchableCombatRandom>(std::make_shared<HeroFavouredRandom>())),
          w(tag, {std::make_shared<SteadyRandomSource>(), combat}) {
        qApp->installEventFilter(&mice);
    }
    ~Keyboard() { qApp->removeEventFilter(&mice); }

    std::shared_ptr<SwitchableCombatRandom> combat;
    GameWindow w;
    MouseCount mice;

    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        w.key(k, m);
        rest();
    }
    void rest() {
        spin(3);
        (void)waitUntil([&] { return !w.nav().animating(); }, 5000);
        spin(2);
    }
    ExplorationScreen* play() const { return w.page<ExplorationScreen>(); }
    GameController& c() const { return *w.controller(); }
    int commands() const {
        const GameController* ctl = w.controller();
        if (!ctl) return 0;
        return static_cast<int>(std::count_if(ctl->log.begin(), ctl->log.end(), [](const LogEntry& e) { return e.isCommand; }));
    }

    // Where the window stands: the top page, then the panel or layer over it.
    std::string where() const {
        Navigator& nav = w.nav();
        QWidget* top = nav.topRoute();
        if (auto* o = qobject_cast<LandscapeOverlayRoute*>(top)) return pageName(nav.topPage()) + ">" + panelName(o);
        if (qobject_cast<CombatVictoryOverlay*>(top)) return "victory";
        return pageName(top);
    }
    static std::string panelName(LandscapeOverlayRoute* o) {
        if (o->property("vornConfirmDialog").toBool()) return "confirm";
        if (qobject_cast<SettingsPanel*>(o->body())) return "settings";
        if (o->body()->objectName() == "save-slot-grid") return "slots";
        if (o->body()->objectName() == "target-picker") return "picker";
        if (o->findChild<QWidget*>("pause-resume")) return "pause";
        if (auto* bag = qobject_cast<InventoryPanel*>(o->body())) {
            for (QWidget* c : bag->findChildren<QWidget*>()) {
                if (c->objectName().startsWith("inventory-detail-")) return "bag-detail";
            }
            return "bag";
        }
        return "panel";
    }
    static std::string pageName(QWidget* page) {
        if (auto* h = qobject_cast<HomeScreen*>(page)) return h->entering() ? "entering" : "title";
        if (auto* e = qobject_cast<ExplorationScreen*>(page)) return e->dialogue() ? "exploration+talk" : "exploration";
        if (qobject_cast<TurnCombatScreen*>(page)) return "combat";
        if (auto* e = qobject_cast<EndingOverlay*>(page)) return "ending:" + std::string(endingKindName(e->kind()));
        if (qobject_cast<CreditsRoll*>(page)) return "credits";
        if (qobject_cast<PrologueCrawl*>(page)) return "prologue";
        return page ? page->metaObject()->className() : "none";
    }
    // The focus is always somewhere in what is on top; the ring is on it when it is a button.
    std::optional<std::string> focusFault() const {
        QWidget* top = w.nav().topRoute();
        QWidget* f = w.app->focusWidget();
        if (!f) return "no widget has the focus";
        if (f != top && !top->isAncestorOf(f)) {
            return std::string("the focus is on ") + f->metaObject()->className() + " \"" + f->objectName().toStdString() +
                   "\" outside the top route";
        }
        if (qobject_cast<QAbstractButton*>(f) && w.nav().focusRingTarget() != f) {
            return std::string("the focused ") + f->metaObject()->className() + " \"" + f->objectName().toStdString() +
                   "\" wears no ring";
        }
        return std::nullopt;
    }

    // The ring, when it shows, lies exactly around the focused control, and in a
    // fight on the control Enter takes: the chosen command, the marked target.
    std::optional<std::string> ringFault() const {
        if (auto fault = focusFault()) return fault;
        Navigator& nav = w.nav();
        QWidget* ringed = nav.focusRingTarget();
        if (!ringed) return std::nullopt;
        if (ringed != w.app->focusWidget()) return "the ring is not on the focused control";
        if (nav.focusRingRect() != QRect(ringed->mapTo(&nav, QPoint(0, 0)), ringed->size()))
            return "the ring is not drawn around " + ringed->objectName().toStdString();
        auto* fight = w.top<TurnCombatScreen>();
        if (!fight) return std::nullopt;
        const TurnCombatState& st = fight->state();
        if (st.phase == CombatUiPhase::pickingCommand) {
            for (CombatCommandOption o : kCombatCommandOptions) {
                if (fight->commandMenu()->button(o) == ringed && o != st.option) return "the ring is on another command";
            }
        }
        if (auto* card = qobject_cast<CombatUnitCard*>(ringed); card && card->data().actor.instanceId != st.highlightedTargetId())
            return "the ring is on another target";
        if (st.phase == CombatUiPhase::pickingItem) {
            const auto items = fight->itemPicker()->buttons();
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (items[i] == ringed && static_cast<int>(i) != st.itemIndex) return "the ring is on another item";
            }
        }
        return std::nullopt;
    }
    // The ring is never on a control something lies over: it is in the top route, and
    // in the layer the page laid over itself when there is one.
    std::optional<std::string> coveredRing() const {
        QWidget* ringed = w.nav().focusRingTarget();
        QWidget* top = w.nav().topRoute();
        if (!ringed || !top) return std::nullopt;
        if (ringed != top && !top->isAncestorOf(ringed)) return "the ring is on " + nameOf(ringed) + " beneath " + where();
        if (QWidget* layer = Navigator::modalLayerOf(top); layer && layer != ringed && !layer->isAncestorOf(ringed))
            return "the ring is on " + nameOf(ringed) + " beneath the layer over the page";
        return std::nullopt;
    }
    static std::string nameOf(const QWidget* w) {
        return w ? w->metaObject()->className() + std::string(" \"") + w->objectName().toStdString() + "\"" : "nothing";
    }

    // Another window takes the system's focus, or gives it back: a window that is not
    // active (a desktop without a window manager) hears of no focus change.
    void setWindowActive(bool active) {
        if (active) {
            w.app->activateWindow();
            (void)QTest::qWaitForWindowActive(w.app.get());
        } else {
            if (!_other) {
                _other = std::make_unique<QWidget>();
                _other->resize(200, 100);
            }
            _other->show();
            _other->activateWindow();
            (void)QTest::qWaitForWindowActive(_other.get());
        }
        rest();
    }
    std::unique_ptr<QWidget> _other;

    // --- getting to a state ---------------------------------------------------------------

    // A journey begun by the keys from the title: Enter takes the main button,
    // Enter skips the prologue, Escape skips the guide.
    void startJourneyByKeys() {
        ASSERT_TRUE(waitUntil([&] { return w.title() && !w.controller()->isLoading; }, 20000));
        key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return w.top<PrologueCrawl>() || w.top<ExplorationScreen>(); }, 20000))
            << where();
        if (w.top<PrologueCrawl>()) key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            auto* e = w.top<ExplorationScreen>();
            return e && e->view() == ExplorationScreen::View::game;
        }, 20000)) << where();
        // The guide comes up a moment after the page.
        ASSERT_TRUE(waitUntil([&] { return play()->tutorial() != nullptr || TutorialPreferences::instance().exploreSeen(); },
                              20000));
        if (play()->tutorial()) key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !play()->tutorial() && TutorialPreferences::instance().exploreSeen(); }));
        rest();
    }
    void typeCommand(const std::string& text) {
        key(Qt::Key_Return);
        ASSERT_TRUE(play()->commandRow()->field()->hasFocus()) << "Enter did not put the cursor in the row";
        w.typeText(QString::fromStdString(text));
        key(Qt::Key_Return);
    }

    // The exploration page on top with nothing over it, the focus on the page.
    void toPlay() {
        if (!play()) {
            toTitle();
            w.title()->continueGame();
            ASSERT_TRUE(waitUntil([&] {
                auto* e = w.top<ExplorationScreen>();
                return e && e->view() == ExplorationScreen::View::game;
            }, 20000)) << where();
        }
        auto routes = w.nav().routes();
        if (routes.size() > 2) w.nav().popRoute(routes[2]);
        GameSession& s = *c().session;
        // A room without a way south and without foes: the arrow Down is a refused move.
        s.currentRoomId = "blacksmith_forge";
        s.encounter.reset();
        s.inCombat = false;
        s.gameOver = false;
        c().pendingEnding = EndingKind::none;
        c().clearActiveDialogue();
        rest();
        ASSERT_EQ(where(), "exploration");
        play()->commandRow()->field()->clear();
        play()->setFocus();
    }
    void toTitle() {
        // A journey being entered has its page pushed first; then everything above the title goes.
        ASSERT_TRUE(waitUntil([&] { return play() || !w.title()->entering(); }, 20000));
        const auto routes = w.nav().routes();
        if (routes.size() > 1) w.nav().popRoute(routes[1]);
        ASSERT_TRUE(waitUntil([&] {
            return w.title() && w.nav().routeCount() == 1 && !w.controller()->isLoading && !w.title()->entering();
        }, 20000));
        rest();
        w.title()->setFocus();
    }
    // A fight of the hero (and any companions) against a wolf that cannot fall,
    // unless it is given its hit points, on a combat page over the play.
    TurnCombatScreen* toFight(std::vector<CombatActor> allies = {hero()}, int wolfHp = 100000) {
        toPlay();
        GameSession& s = *c().session;
        s.encounter = std::make_shared<CombatEncounter>(std::move(allies), std::vector<CombatActor>{wolf(0, wolfHp)},
                                                       HeldItemIds{});
        s.inCombat = true;
        TutorialPreferences::instance().markCombatSeen();
        auto* page = new TurnCombatScreen(c());
        w.nav().push(page, LandscapePageRoute::battle());
        rest();
        return page;
    }
    void showTalk() {
        DialogueResult talk{"odo", "🧔", {DialogueBeat{"Odo", "Hello there.", "", "🧔", {}, false}}};
        c().activeDialogue = DialoguePlayback{talk};
        c().refreshSlots();  // any notification: the page shows the talk on its next turn
        ASSERT_TRUE(waitUntil([&] { return play()->dialogue() != nullptr; }));
        rest();
    }
};

struct Row {
    const char* state;
    std::function<void(Keyboard&)> reach;
    // After Escape, Enter, Space, Tab, Down and T: where the window stands ("*": anywhere
    // the other rules allow; "a|b": either), and whether a command may reach the game.
    std::array<const char*, 6> after;
    std::array<bool, 6> commandAllowed = {};
    const char* label = nullptr;  // when the state alone does not say it
};

const std::array<Qt::Key, 6> kKeys = {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Down, Qt::Key_T};

bool matches(const std::string& where, const std::string& expected) {
    if (expected == "*") return true;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = expected.find('|', start);
        if (expected.substr(start, bar - start) == where) return true;
        if (bar == std::string::npos) return false;
        start = bar + 1;
    }
}

GameUiSkin skin() { return GameUiSkin::fantasy; }

void pushCredits(Keyboard& k, bool rolled) {
    ui::setAnimationScale(0);
    k.toFight();
    // With the animations at zero length the roll ends at its first frame, which a
    // slow build reaches before the key: a roll still rolling runs its real length.
    if (!rolled) ui::setAnimationScale(1);
    auto self = std::make_shared<QPointer<QWidget>>();
    Navigator* nav = &k.w.nav();
    auto* roll = new CreditsRoll([nav, self] {
        if (*self) nav->removeRoute(*self);
    });
    *self = roll;
    nav->push(roll, PageTransition{0, 0, 300, true});
    k.rest();
    if (rolled) roll->skip();
}

}  // namespace

TEST(WindowKeys, EachKeyGoesToWhatIsOnTopOfEveryPageAndPanel) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    k.typeCommand("take all");
    auto* kp = &k;
    // The credits' rows run their roll at its real length.
    struct AnimationsBackToZero {
        ~AnimationsBackToZero() { ui::setAnimationScale(0); }
    } animationsBackToZero;
    const std::vector<Row> rows = {
        // (Continuing loads the saved log, commands and all.)
        {"title", [](Keyboard& k) { k.toTitle(); },
         {"title>confirm", "entering|exploration", "entering|exploration", "title", "title", "title"},
         {false, true, true, false, false, false}},
        {"title>settings", [](Keyboard& k) { k.toTitle(); k.w.title()->gearButton()->click(); },
         {"title", "*", "*", "title>settings", "title>settings", "title>settings"}},
        {"title>slots", [](Keyboard& k) { k.toTitle(); k.w.title()->enterGame(); },
         {"title", "*", "*", "title>slots", "title>slots", "title>slots"}},
        {"title>confirm", [](Keyboard& k) { k.toTitle(); k.w.title()->closeButton()->click(); },
         {"title", "title", "title", "title>confirm", "title>confirm", "title>confirm"}},
        {"exploration", [](Keyboard& k) { k.toPlay(); },
         {"exploration>confirm", "exploration", "exploration", "exploration", "*", "exploration"},
         {false, false, false, false, true, false}},
        {"exploration>settings",
         [](Keyboard& k) { k.toPlay(); SettingsEntry::open(k.play(), skin(), TutorialScope::explore, {}); },
         {"exploration", "*", "*", "exploration>settings", "exploration>settings", "exploration>settings"}},
        {"exploration>confirm",
         [](Keyboard& k) { k.toPlay(); GameExit::confirmReturnToTitle(k.play(), skin(), {}); },
         {"exploration", "exploration", "exploration", "exploration>confirm", "exploration>confirm", "exploration>confirm"}},
        {"exploration>picker",
         [](Keyboard& k) {
             k.toPlay();
             k.play()->showTargetPicker(PickerRequest{"Look", "look", {{"(1) Around", "around"}, {"(2) Up", "up"}}, {}});
         },
         {"exploration", "exploration", "exploration", "exploration>picker", "exploration>picker", "exploration>picker"},
         {false, true, true, false, false, false}},
        {"exploration>bag", [](Keyboard& k) { k.toPlay(); InventoryPanel::show(k.play(), k.c(), InventoryPanelMode::all, skin()); },
         {"exploration", "exploration>bag-detail", "exploration>bag-detail", "exploration>bag", "exploration>bag",
          "exploration>bag"}},
        {"exploration>bag-detail",
         [](Keyboard& k) {
             k.toPlay();
             auto* route = InventoryPanel::show(k.play(), k.c(), InventoryPanelMode::all, skin());
             k.rest();
             qobject_cast<InventoryPanel*>(route->body())->select(k.c().session->inventory.keys().front());
         },
         {"exploration>bag", "*", "*", "exploration>bag-detail", "exploration>bag-detail", "exploration>bag-detail"},
         {false, true, true, false, false, false}},
        {"exploration+talk", [](Keyboard& k) { k.toPlay(); k.showTalk(); },
         {"exploration", "*", "*", "exploration+talk", "exploration+talk", "exploration+talk"}},
        {"combat", [](Keyboard& k) { k.toFight(); },
         {"combat>pause", "combat", "combat", "combat", "combat", "combat"}},
        {"combat>pause", [](Keyboard& k) { k.toFight()->showPauseMenu(); },
         {"combat", "combat", "combat", "combat>pause", "combat>pause", "combat>pause"}},
        {"victory",
         [](Keyboard& k) {
             k.toFight();
             auto* v = new CombatVictoryOverlay(CombatVictoryOverlay::fallbackReward(), {});
             QPointer<CombatVictoryOverlay> ov(v);
             Navigator* nav = &k.w.nav();
             v->setOnContinue([ov, nav] {
                 if (ov) nav->removeRoute(ov);
             });
             nav->pushOverlay(v, 200);
         },
         {"combat", "combat", "combat", "victory", "victory", "victory"}},
        {"ending:gameOver",
         [](Keyboard& k) {
             k.toPlay();
             k.c().session->gameOver = true;
             k.c().pendingEnding = EndingKind::gameOver;
             EndingFlow::presentIfNeeded(k.play(), k.c(), {});
         },
         {"ending:gameOver", "exploration", "exploration", "ending:gameOver", "ending:gameOver", "ending:gameOver"}},
        {"ending:mainClear",
         [](Keyboard& k) {
             k.toPlay();
             k.c().pendingEnding = EndingKind::mainClear;
             EndingFlow::presentIfNeeded(k.play(), k.c(), {});
         },
         {"ending:mainClear", "exploration", "exploration", "ending:mainClear", "ending:mainClear", "ending:mainClear"}},
        // The credits close the fight they follow, as the Site's ending brings them.
        {"credits", [](Keyboard& k) { pushCredits(k, false); },
         {"credits", "credits", "credits", "credits", "credits", "credits"}},
        {"credits", [](Keyboard& k) { pushCredits(k, true); },
         {"credits", "combat", "combat", "credits", "credits", "credits"}, {}, "credits, rolled to the end"},
    };
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            const std::string what =
                std::string(row.label ? row.label : row.state) + ", key " + QKeySequence(kKeys[i]).toString().toStdString();
            SCOPED_TRACE(what);
            row.reach(*kp);
            kp->rest();
            if (::testing::Test::HasFatalFailure()) return;
            ASSERT_EQ(kp->where(), row.state);
            const int before = kp->commands();
            kp->key(kKeys[i]);
            EXPECT_TRUE(matches(kp->where(), row.after[i])) << "now on " << kp->where() << ", expected " << row.after[i];
            if (!row.commandAllowed[i]) {
                EXPECT_EQ(kp->commands(), before) << "a command reached the game";
            }
            EXPECT_FALSE(stackFault(kp->w.nav())) << *stackFault(kp->w.nav());
            if (auto fault = kp->focusFault(); fault && kp->where() != "entering") {
                ADD_FAILURE() << *fault;
            }
        }
    }
    // The page's own keys: Enter puts the cursor in the row, a letter types into it.
    k.toPlay();
    k.key(Qt::Key_Return);
    EXPECT_TRUE(k.play()->commandRow()->field()->hasFocus());
    k.toPlay();
    k.key(Qt::Key_T);
    EXPECT_EQ(k.play()->commandRow()->field()->text(), "t");
    EXPECT_TRUE(k.play()->commandRow()->field()->hasFocus());
    EXPECT_FALSE(k.w.firstStackFault) << *k.w.firstStackFault;
    EXPECT_EQ(k.mice.presses, 0);
}

// From a fresh profile to a typed command, a fight won by keys, the victory's
// continue and back to the title by Escape: no mouse event on the way.
TEST(WindowKeys, AJourneyPlayedFromTheKeyboardAlone) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(k.w.store->contains(SaveRepository::slotKey(0)));
    k.typeCommand("take all");
    ASSERT_TRUE(std::any_of(k.c().log.begin(), k.c().log.end(), [](const LogEntry& e) { return e.text == "> take all"; }));
    // North of the forest's edge a wisp waits.
    k.typeCommand("n");
    ASSERT_TRUE(waitUntil([&] { return k.w.top<TurnCombatScreen>() != nullptr; }, 20000)) << k.where();
    for (int turn = 0; turn < 400 && !k.w.top<CombatVictoryOverlay>(); ++turn) {
        auto* fight = k.w.top<TurnCombatScreen>();
        ASSERT_NE(fight, nullptr) << "the fight ended on " << k.where();
        const TurnCombatState& st = fight->state();
        if (st.tutorialActive) k.key(Qt::Key_Escape);  // the guide, skipped
        else if (st.animating || st.ended) spin(5);
        else k.key(Qt::Key_Return);  // attack, the first target, go
    }
    ASSERT_NE(k.w.top<CombatVictoryOverlay>(), nullptr) << k.where();
    k.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return k.where() == "exploration"; }, 10000)) << k.where();
    EXPECT_FALSE(k.c().session->fightInProgress());
    // Back to the title: Escape leaves the command row, a second asks, Tab reaches
    // the confirm button, Enter presses it.
    QPointer<HomeScreen> oldTitle = k.w.title();
    ASSERT_TRUE(k.play()->commandRow()->field()->hasFocus()) << "the row lost the cursor in the fight";
    k.key(Qt::Key_Escape);
    ASSERT_EQ(k.where(), "exploration");
    k.key(Qt::Key_Escape);
    ASSERT_EQ(k.where(), "exploration>confirm");
    k.key(Qt::Key_Tab);
    EXPECT_EQ(k.w.app->focusWidget(), findNamed<GameButton>(k.w.topRoute(), "confirm-ok"));
    k.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return oldTitle.isNull() && k.w.title() && !k.w.controller()->isLoading; }, 20000));
    EXPECT_EQ(k.where(), "title");
    EXPECT_TRUE(k.w.title()->continueShown());
    EXPECT_FALSE(k.w.firstStackFault) << *k.w.firstStackFault;
    EXPECT_EQ(k.mice.presses, 0) << "the journey needed the mouse";
}

// The Heartstone used from the dock's Use list brings the journey's ending, shown
// above the exploration page, which is back in its place once the ending goes.
TEST(WindowKeys, TheHeartstoneFromTheDocksUseListShowsTheJourneysEnding) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    GameSession& s = *k.c().session;
    s.currentRoomId = "vezaz_top";
    ASSERT_NE(s.monster("dragon_whelp"), nullptr);
    s.monster("dragon_whelp")->alive = false;
    s.inventory.set("magic_gem", 1);
    k.play()->rebuildNow();
    k.rest();
    auto tap = [&](QWidget* root, const char* name) {
        auto* b = findNamed<GameButton>(root, name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(k.w.reaches(b, k.w.windowPoint(b, b->rect().center()))) << name << " is covered";
        k.w.click(b);
        k.rest();
    };
    tap(k.play(), "quick-command-use");
    ASSERT_EQ(k.where(), "exploration>bag");
    tap(k.w.topRoute(), "inventory-item-magic_gem");
    tap(k.w.topRoute(), "inventory-action-use");
    ASSERT_TRUE(waitUntil([&] { return k.where() == "ending:mainClear"; }, 5000)) << k.where();
    EXPECT_TRUE(s.won);
    for (QWidget* r : k.w.nav().routes()) EXPECT_EQ(qobject_cast<LandscapeOverlayRoute*>(r), nullptr);
    QWidget* ending = k.w.topRoute();
    EXPECT_TRUE(ending->isVisible());
    EXPECT_EQ(ending->geometry(), k.w.nav().rect());
    // Its first button: keep exploring, on the page exactly where it was.
    k.w.click(qobject_cast<EndingOverlay*>(ending)->primaryButton());
    ASSERT_TRUE(waitUntil([&] { return k.where() == "exploration" && !k.w.nav().animating(); }, 5000)) << k.where();
    EXPECT_TRUE(k.play()->isVisible());
    EXPECT_EQ(k.play()->geometry(), k.w.nav().rect());
}

// The fight's intro takes the keys while it plays; when it goes they must go back
// where they were, not to the page's first button, or the first Enter after the
// fight would press that button instead of opening the command line.
TEST(WindowKeys, AfterAFightEnterOpensTheCommandLineAgain) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    k.typeCommand("take all");
    k.typeCommand("n");
    ASSERT_TRUE(waitUntil([&] { return k.w.top<TurnCombatScreen>() != nullptr; }, 20000)) << k.where();
    int tabs = 0;
    for (int turn = 0; turn < 400 && !k.w.top<CombatVictoryOverlay>(); ++turn) {
        auto* fight = k.w.top<TurnCombatScreen>();
        ASSERT_NE(fight, nullptr) << "the fight ended on " << k.where();
        const TurnCombatState& st = fight->state();
        if (st.tutorialActive) k.key(Qt::Key_Escape);
        else if (st.animating || st.ended) {
            if (tabs++ < 3) k.key(Qt::Key_Tab);  // a player walking the fight's buttons meanwhile
            spin(5);
        } else k.key(Qt::Key_Return);
    }
    ASSERT_NE(k.w.top<CombatVictoryOverlay>(), nullptr) << k.where();
    k.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return k.where() == "exploration"; }, 10000)) << k.where();
    k.rest();
    EXPECT_EQ(k.w.nav().focusRingTarget(), nullptr) << "the ring came back on "
                                                    << k.w.nav().focusRingTarget()->objectName().toStdString();
    if (auto fault = k.focusFault()) ADD_FAILURE() << *fault;
    const int before = k.commands();
    k.typeCommand("look");
    EXPECT_EQ(k.commands(), before + 1);
    EXPECT_EQ(k.mice.presses, 0);
}

// Whatever follows a fight plays its own music: the journey's after a win or a
// wake, the title's after the fallen page's Title screen, and not the journey's
// started over it once the fight's page goes.
TEST(WindowMusic, ThePageAfterAFightPlaysItsOwnMusic) {
    enum class Then { win, wake, title };
    const std::pair<Then, const char*> cases[] = {
        {Then::win, "bgm/surface"}, {Then::wake, "bgm/surface"}, {Then::title, "bgm/home"}};
    for (const auto& [then, track] : cases) {
        SCOPED_TRACE(track);
        Keyboard k("en_US");
        k.startJourneyByKeys();
        if (::testing::Test::HasFatalFailure()) return;
        const bool win = then == Then::win;
        k.toFight({hero(win ? 40 : 1)}, win ? 1 : 100000);
        for (int turn = 0; turn < 400 && !k.w.top<CombatVictoryOverlay>() && !k.w.top<EndingOverlay>(); ++turn) {
            auto* fight = k.w.top<TurnCombatScreen>();
            ASSERT_NE(fight, nullptr) << "the fight ended on " << k.where();
            if (fight->state().animating || fight->state().ended) spin(5);
            else k.key(Qt::Key_Return);
        }
        if (win) {
            ASSERT_NE(k.w.top<CombatVictoryOverlay>(), nullptr) << k.where();
            k.key(Qt::Key_Return);
        } else {
            auto* fallen = k.w.top<EndingOverlay>();
            ASSERT_NE(fallen, nullptr) << k.where();
            k.w.click(then == Then::wake ? static_cast<QWidget*>(fallen->primaryButton()) : fallen->secondaryButton());
        }
        const std::string where = then == Then::title ? "title" : "exploration";
        ASSERT_TRUE(waitUntil([&] { return k.where() == where && !k.w.nav().animating(); }, 10000)) << k.where();
        spin(10);
        const auto& playing = GameAudioService::instance().currentBgm();
        ASSERT_TRUE(playing.has_value());
        EXPECT_NE(playing->find(track), std::string::npos) << *playing;
    }
}

// Every step of a fight, whatever key came first (Tab, Shift+Tab, an arrow, Escape):
// from there Enter alone gives the orders and plays the round, through the pause
// menu where Escape or Shift+Tab led, and the ring never marks another control.
TEST(WindowKeys, InEveryStepOfAFightEnterAloneFinishesTheRound) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    using Reach = std::function<void(TurnCombatState&)>;
    const std::vector<std::pair<const char*, Reach>> steps = {
        {"command", [](TurnCombatState&) {}},
        {"target enemy", [](TurnCombatState& st) { st.selectCommand(CombatCommandOption::attack); }},
        {"target ally",
         [](TurnCombatState& st) {
             st.selectCommand(CombatCommandOption::defend);
             st.selectCommand(CombatCommandOption::skill);  // the healer's
         }},
        {"item", [](TurnCombatState& st) { st.selectCommand(CombatCommandOption::item); }},
        {"item receiver",
         [](TurnCombatState& st) {
             st.selectCommand(CombatCommandOption::item);
             st.onKey(Qt::Key_Return);
         }},
        {"meter",
         [](TurnCombatState& st) {
             st.selectCommand(CombatCommandOption::skill);
             st.onKey(Qt::Key_Return);
         }},
        {"queue",
         [](TurnCombatState& st) {
             st.selectCommand(CombatCommandOption::defend);
             st.selectCommand(CombatCommandOption::defend);
         }},
    };
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> firsts = {
        {Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier}};
    for (const auto& [step, reach] : steps) {
        for (const auto& [first, mods] : firsts) {
            SCOPED_TRACE(std::string(step) + ", first " + QKeySequence(first | mods).toString().toStdString());
            k.c().session->inventory.set("lesser_potion", 2);
            TurnCombatScreen* fight =
                k.toFight({hero(30, 40), companion("seren", "Seren", 1, CompanionRole::healer)});
            reach(fight->state());
            k.rest();
            ASSERT_NE(fight->state().phase, CombatUiPhase::animating);
            const int round = k.c().session->encounter->round;
            k.key(first, mods);
            if (auto fault = k.ringFault()) ADD_FAILURE() << "after the first key: " << *fault;
            int enters = 0;
            for (int turn = 0; turn < 200; ++turn) {
                auto* f = k.w.top<TurnCombatScreen>();
                const TurnCombatState* st = f ? &f->state() : nullptr;
                if (st && st->phase == CombatUiPhase::pickingCommand && k.c().session->encounter->round > round) break;
                if (st && (st->animating || st->phase == CombatUiPhase::animating)) {
                    spin(5);
                    continue;
                }
                ASSERT_LT(enters, 14) << "Enter alone does not finish the round, stuck on " << k.where();
                k.key(Qt::Key_Return);
                ++enters;
                if (auto fault = k.ringFault()) ADD_FAILURE() << "after Enter " << enters << ": " << *fault;
            }
            EXPECT_GT(k.c().session->encounter->round, round) << "on " << k.where();
            EXPECT_EQ(k.where(), "combat");
        }
    }
    EXPECT_EQ(k.mice.presses, 0);
}

// A potion reaches a companion by the keys: the item, then its receiver.
TEST(WindowKeys, APotionIsGivenToACompanionByTheKeys) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    k.c().session->inventory.set("lesser_potion", 1);
    TurnCombatScreen* fight = k.toFight({hero(), companion("bram", "Bram", 1, CompanionRole::rogue)});
    TurnCombatState& st = fight->state();
    k.c().session->encounter->actorById("bram#0")->hp = 10;
    k.key(Qt::Key_Down, Qt::NoModifier);
    k.key(Qt::Key_Down, Qt::NoModifier);
    k.key(Qt::Key_Return);
    ASSERT_EQ(st.phase, CombatUiPhase::pickingItem);
    k.key(Qt::Key_Return);
    ASSERT_TRUE(st.aimingItem());
    EXPECT_EQ(st.highlightedTargetId(), "player#0");
    k.key(Qt::Key_Right);
    EXPECT_EQ(st.highlightedTargetId(), "bram#0");
    // Escape steps back to the item, and Enter comes back to the receivers.
    k.key(Qt::Key_Escape);
    EXPECT_EQ(st.phase, CombatUiPhase::pickingItem);
    EXPECT_EQ(st.itemId, "lesser_potion");
    k.key(Qt::Key_Return);
    k.key(Qt::Key_Tab);  // Tab walks the receivers too
    EXPECT_EQ(st.highlightedTargetId(), "bram#0");
    EXPECT_EQ(k.w.nav().focusRingTarget(), fight->battlefield()->cardFor("bram#0"));
    if (auto fault = k.ringFault()) ADD_FAILURE() << *fault;
    k.key(Qt::Key_Return);
    const CombatCommand* order = k.c().session->encounter->allyCommands.find("player#0");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->itemId, "lesser_potion");
    EXPECT_EQ(order->targetId, "bram#0");
    EXPECT_EQ(k.c().session->inventory.find("lesser_potion"), nullptr);
}

// One Tab in a fight, then only Enter: the fight is won and the page goes on.
TEST(WindowKeys, AFightIsWonAfterOneTab) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    k.toFight({hero()}, 1);
    k.key(Qt::Key_Tab);
    if (auto fault = k.ringFault()) ADD_FAILURE() << *fault;
    for (int turn = 0; turn < 400 && !k.w.top<CombatVictoryOverlay>(); ++turn) {
        auto* fight = k.w.top<TurnCombatScreen>();
        ASSERT_NE(fight, nullptr) << "the fight ended on " << k.where();
        if (fight->state().animating || fight->state().ended) spin(5);
        else k.key(Qt::Key_Return);
        if (auto fault = k.ringFault()) ADD_FAILURE() << *fault;
    }
    ASSERT_NE(k.w.top<CombatVictoryOverlay>(), nullptr) << k.where();
    EXPECT_EQ(k.mice.presses, 0);
}

// An ending page: the ring is on its first button from the start; Enter or Space
// press it, Tab or Shift+Tab reach the second, and Enter presses what the ring is on.
TEST(WindowKeys, EndingPagesPressTheRingedButton) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    struct Case {
        std::vector<Qt::Key> keys;
        const char* pressed;
    };
    const std::vector<Case> cases = {{{Qt::Key_Return}, "first"},
                                     {{Qt::Key_Space}, "first"},
                                     {{Qt::Key_Tab, Qt::Key_Return}, "second"},
                                     {{Qt::Key_Backtab, Qt::Key_Return}, "second"},
                                     {{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space}, "first"}};
    for (EndingKind kind : {EndingKind::dragonClear, EndingKind::mainClear, EndingKind::siteClear, EndingKind::gameOver}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(endingKindName(kind)) + ", " + std::to_string(c.keys.size()) + " keys to the " +
                         c.pressed);
            k.toPlay();
            std::vector<std::string> pressed;
            auto* page = new EndingOverlay(kind, [&] { pressed.push_back("first"); }, [&] { pressed.push_back("second"); });
            QPointer<EndingOverlay> alive(page);
            k.w.nav().push(page, PageTransition{});
            k.rest();
            EXPECT_EQ(k.w.nav().focusRingTarget(), page->primaryButton());
            if (auto fault = k.ringFault()) ADD_FAILURE() << *fault;
            for (Qt::Key key : c.keys) {
                k.key(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                if (auto fault = k.ringFault()) ADD_FAILURE() << *fault;
            }
            EXPECT_EQ(pressed, std::vector<std::string>{c.pressed});
            if (alive) k.w.nav().popRoute(alive);
            k.rest();
        }
    }
    EXPECT_EQ(k.mice.presses, 0);
}

// A typed command that begins with a movement letter is typed, never walked: as the
// page first shows, straight after another command, after a panel and after a fight,
// the row already holds the cursor, and the game answers the command as typed.
TEST(WindowKeys, ACommandBeginningWithAMovementLetterIsTypedInEveryState) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    auto firstShown = [](Keyboard& k) {
        k.toPlay();
        k.toTitle();
        k.w.title()->continueGame();
        ASSERT_TRUE(waitUntil([&] {
            auto* e = k.w.top<ExplorationScreen>();
            return e && e->view() == ExplorationScreen::View::game && !k.w.nav().animating();
        }, 20000)) << k.where();
        k.rest();
    };
    auto afterCommand = [](Keyboard& k) {
        k.toPlay();
        k.play()->commandRow()->field()->setFocus();
        k.w.typeText("look");
        k.key(Qt::Key_Return);
    };
    auto afterPanel = [](Keyboard& k) {
        k.toPlay();
        k.w.click(findNamed<GameButton>(k.play(), "quick-command-inv"));
        k.rest();
        ASSERT_EQ(k.where(), "exploration>bag");
        k.key(Qt::Key_Escape);
        ASSERT_EQ(k.where(), "exploration");
    };
    auto afterFight = [](Keyboard& k) {
        k.toFight({hero()}, 1);
        for (int turn = 0; turn < 400 && !k.w.top<CombatVictoryOverlay>(); ++turn) {
            auto* fight = k.w.top<TurnCombatScreen>();
            ASSERT_NE(fight, nullptr) << "the fight ended on " << k.where();
            if (fight->state().animating || fight->state().ended) spin(5);
            else k.key(Qt::Key_Return);
        }
        ASSERT_NE(k.w.top<CombatVictoryOverlay>(), nullptr) << k.where();
        k.key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return k.where() == "exploration"; }, 10000)) << k.where();
        k.rest();
    };
    const std::vector<std::pair<const char*, std::function<void(Keyboard&)>>> states = {
        {"as the page first shows", firstShown},
        {"straight after a command", afterCommand},
        {"after a panel closes", afterPanel},
        {"after a fight", afterFight},
    };
    // w, a, s, d, q and e: north, west, south, east, up and down on the page's keys.
    const std::vector<std::string> commands = {"wave", "attack", "score", "drop", "quest", "equip"};
    for (const auto& [state, reach] : states) {
        for (const std::string& command : commands) {
            SCOPED_TRACE(std::string(state) + ": " + command);
            reach(k);
            if (::testing::Test::HasFatalFailure()) return;
            const std::string room = k.c().session->currentRoomId;
            const std::size_t logBefore = k.c().log.size();
            k.w.typeText(QString::fromStdString(command));
            k.key(Qt::Key_Return);
            std::vector<std::string> echoes;
            ASSERT_TRUE(waitUntil([&] {
                echoes.clear();
                for (std::size_t i = logBefore; i < k.c().log.size(); ++i) {
                    if (k.c().log[i].isCommand) echoes.push_back(k.c().log[i].text);
                }
                return !echoes.empty();
            }, 5000)) << "nothing was sent";
            EXPECT_EQ(echoes, std::vector<std::string>{"> " + command});
            EXPECT_EQ(k.c().session->currentRoomId, room);
            EXPECT_TRUE(k.play()->commandRow()->field()->text().isEmpty());
        }
    }
}

// The guide that opens a fresh journey, stepped through by Enter alone: every step
// shows the ring on Next (Done on the last), and the command row has the cursor after.
TEST(WindowKeys, TheFirstJourneysGuideRingsNextAtEveryStep) {
    Keyboard k("en_US");
    ASSERT_TRUE(waitUntil([&] { return k.w.title() && !k.w.controller()->isLoading; }, 20000));
    EXPECT_EQ(k.w.nav().focusRingTarget(), k.w.title()->enterButton());
    k.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return k.w.top<PrologueCrawl>() || k.w.top<ExplorationScreen>(); }, 20000));
    if (k.w.top<PrologueCrawl>()) k.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return k.w.top<ExplorationScreen>() && k.play()->tutorial(); }, 20000)) << k.where();
    UiTutorialOverlay* guide = k.play()->tutorial();
    for (int step = 0; k.play()->tutorial() && step < 12; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(waitUntil([&] { return !guide->busy(); }));
        k.rest();
        QWidget* f = k.w.app->focusWidget();
        EXPECT_EQ(f, guide->nextButton()) << (f ? f->metaObject()->className() : "none") << " "
                                          << (f ? f->objectName().toStdString() : "");
        EXPECT_EQ(k.w.nav().focusRingTarget(), guide->nextButton());
        k.key(Qt::Key_Return);
    }
    EXPECT_EQ(k.play()->tutorial(), nullptr);
    k.rest();
    EXPECT_EQ(k.w.app->focusWidget(), k.play()->commandRow()->field());
    EXPECT_EQ(k.mice.presses, 0);
}

// Each step of a fight at its first frame, before any key: the ring is on the control
// Enter takes (the chosen command, the marked target, the chosen item, Strike, Execute,
// the guide's Next, the pause menu's first button) and on nothing where Enter takes no
// control (the spoils); never on a control something lies over. The same in a window
// the system never made active, which hears of no focus change.
TEST(WindowKeys, EachStepOfAFightRingsWhatEnterTakesFromItsFirstFrame) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    using Reach = std::function<void(Keyboard&, TurnCombatScreen&)>;
    using Ringed = std::function<QWidget*(Keyboard&, TurnCombatScreen&)>;
    auto card = [](const char* id) -> Ringed {
        return [id](Keyboard&, TurnCombatScreen& f) -> QWidget* { return f.battlefield()->cardFor(id); };
    };
    auto command = [](CombatCommandOption o) -> Ringed {
        return [o](Keyboard&, TurnCombatScreen& f) -> QWidget* { return f.commandMenu()->button(o); };
    };
    struct Step {
        const char* name;
        Reach reach;
        Ringed ringed;
    };
    const std::vector<Step> steps = {
        {"command", [](Keyboard&, TurnCombatScreen&) {}, command(CombatCommandOption::attack)},
        {"the next ally's command",
         [](Keyboard&, TurnCombatScreen& f) { f.state().selectCommand(CombatCommandOption::defend); },
         command(CombatCommandOption::attack)},
        {"target enemy", [](Keyboard&, TurnCombatScreen& f) { f.state().selectCommand(CombatCommandOption::attack); },
         card("wolf#0")},
        {"target ally",
         [](Keyboard&, TurnCombatScreen& f) {
             f.state().selectCommand(CombatCommandOption::defend);
             f.state().selectCommand(CombatCommandOption::skill);  // the healer's
         },
         card("player#0")},
        {"item", [](Keyboard&, TurnCombatScreen& f) { f.state().selectCommand(CombatCommandOption::item); },
         [](Keyboard&, TurnCombatScreen& f) -> QWidget* { return f.itemPicker()->buttons().front(); }},
        {"item receiver",
         [](Keyboard&, TurnCombatScreen& f) {
             f.state().selectCommand(CombatCommandOption::item);
             f.state().onKey(Qt::Key_Return);
         },
         card("player#0")},
        {"meter",
         [](Keyboard&, TurnCombatScreen& f) {
             f.state().selectCommand(CombatCommandOption::skill);
             f.state().onKey(Qt::Key_Return);
         },
         [](Keyboard&, TurnCombatScreen& f) -> QWidget* { return f.chargeMeter()->strikeButton(); }},
        {"ready",
         [](Keyboard&, TurnCombatScreen& f) {
             f.state().selectCommand(CombatCommandOption::defend);
             f.state().selectCommand(CombatCommandOption::defend);
         },
         [](Keyboard&, TurnCombatScreen& f) -> QWidget* { return f.executeBar()->button(); }},
        {"guide",
         [](Keyboard& k, TurnCombatScreen& f) {
             TutorialPreferences::instance().requestCombatReplay();
             ASSERT_TRUE(waitUntil([&] { return f.tutorialOverlay() && !f.tutorialOverlay()->busy(); }));
             k.rest();
         },
         [](Keyboard&, TurnCombatScreen& f) -> QWidget* { return f.tutorialOverlay()->nextButton(); }},
        {"pause menu", [](Keyboard&, TurnCombatScreen& f) { f.showPauseMenu(); },
         [](Keyboard& k, TurnCombatScreen&) -> QWidget* { return findNamed<GameButton>(k.w.topRoute(), "pause-resume"); }},
        {"spoils",
         [](Keyboard& k, TurnCombatScreen&) {
             auto* v = new CombatVictoryOverlay(CombatVictoryOverlay::fallbackReward(), {});
             k.w.nav().pushOverlay(v, 200);
         },
         [](Keyboard&, TurnCombatScreen&) -> QWidget* { return nullptr; }},
    };
    for (bool active : {true, false}) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.name) + (active ? "" : ", in a window not made active"));
            k.c().session->inventory.set("lesser_potion", 2);
            TurnCombatScreen* fight = k.toFight({hero(30, 40), companion("seren", "Seren", 1, CompanionRole::healer)});
            k.setWindowActive(active);
            step.reach(k, *fight);
            if (::testing::Test::HasFatalFailure()) return;
            k.rest();
            QWidget* expected = step.ringed(k, *fight);
            EXPECT_EQ(k.w.nav().focusRingTarget(), expected)
                << "the ring is on " << Keyboard::nameOf(k.w.nav().focusRingTarget()) << ", Enter takes "
                << Keyboard::nameOf(expected);
            if (auto fault = k.ringFault()) ADD_FAILURE() << *fault;
            if (auto fault = k.coveredRing()) ADD_FAILURE() << *fault;
        }
    }
    k.setWindowActive(true);
    EXPECT_EQ(k.mice.presses, 0);
}

namespace {

// The commands that wear the bar's own frame in its picture: its dark side just
// outside the button, on the left and on the top.
std::vector<int> framedCommands(CombatCommandMenu* menu) {
    std::vector<int> out;
    const QImage shot = menu->grab().toImage();
    const QColor ink = CombatCommandMenu::selectionColor(GameUiTheme::of(menu));
    const double dpr = shot.devicePixelRatio();
    auto near = [&](QPoint at) {
        const QColor c = shot.pixelColor(QPointF(at * dpr).toPoint());
        return std::abs(c.red() - ink.red()) <= 24 && std::abs(c.green() - ink.green()) <= 24 &&
               std::abs(c.blue() - ink.blue()) <= 24;
    };
    for (CombatCommandOption o : kCombatCommandOptions) {
        const QRect b = menu->button(o)->geometry();
        if (near(QPoint(b.left() - 3, b.center().y())) && near(QPoint(b.center().x(), b.top() - 3)))
            out.push_back(static_cast<int>(o));
    }
    return out;
}

}  // namespace

// The chosen command's frame looks like the focus ring, so it shows only where it is
// no second ring: over the fight's pause menu, its guide, the timing meter and the
// spoils, and with the ring walked off the commands, the bar wears no frame and the
// one ring is on what Enter presses. With the fight's own keys on the chosen command
// the frame is there, under the ring.
TEST(WindowKeys, NothingInTheCommandBarLooksLikeASecondRing) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    auto party = [](Keyboard& k) {
        return k.toFight({hero(30, 40), companion("seren", "Seren", 1, CompanionRole::healer)});
    };
    struct Case {
        const char* name;
        std::function<TurnCombatScreen*(Keyboard&)> reach;
        std::function<QWidget*(Keyboard&, TurnCombatScreen&)> ringed;
        std::vector<int> framed;
    };
    const std::vector<Case> cases = {
        {"the fight's own keys", party,
         [](Keyboard&, TurnCombatScreen& f) -> QWidget* { return f.commandMenu()->button(CombatCommandOption::attack); },
         {static_cast<int>(CombatCommandOption::attack)}},
        {"Shift+Tab to the menu button",
         [&](Keyboard& k) {
             TurnCombatScreen* f = party(k);
             k.key(Qt::Key_Backtab, Qt::ShiftModifier);
             return f;
         },
         [](Keyboard&, TurnCombatScreen& f) -> QWidget* { return f.menuButton(); }, {}},
        {"pause menu",
         [&](Keyboard& k) {
             TurnCombatScreen* f = party(k);
             f->showPauseMenu();
             return f;
         },
         [](Keyboard& k, TurnCombatScreen&) -> QWidget* { return findNamed<GameButton>(k.w.topRoute(), "pause-resume"); },
         {}},
        {"guide",
         [&](Keyboard& k) {
             TurnCombatScreen* f = party(k);
             TutorialPreferences::instance().requestCombatReplay();
             const bool shows = waitUntil([&] { return f->tutorialOverlay() && !f->tutorialOverlay()->busy(); });
             EXPECT_TRUE(shows) << "the guide did not come up";
             return shows ? f : nullptr;
         },
         [](Keyboard&, TurnCombatScreen& f) -> QWidget* { return f.tutorialOverlay()->nextButton(); }, {}},
        {"timing meter",
         [&](Keyboard& k) {
             TurnCombatScreen* f = party(k);
             f->state().selectCommand(CombatCommandOption::skill);
             f->state().onKey(Qt::Key_Return);
             return f;
         },
         [](Keyboard&, TurnCombatScreen& f) -> QWidget* { return f.chargeMeter()->strikeButton(); }, {}},
        {"spoils of a fight won by Enter",
         [](Keyboard& k) {
             TurnCombatScreen* f = k.toFight({hero()}, 1);
             for (int turn = 0; turn < 400 && !k.w.top<CombatVictoryOverlay>(); ++turn) {
                 if (f->state().animating || f->state().ended) spin(5);
                 else k.key(Qt::Key_Return);
             }
             const bool won = k.w.top<CombatVictoryOverlay>() != nullptr;
             EXPECT_TRUE(won) << "no spoils, on " << k.where();
             return won ? f : nullptr;
         },
         [](Keyboard&, TurnCombatScreen&) -> QWidget* { return nullptr; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnCombatScreen* fight = c.reach(k);
        if (!fight) continue;
        k.rest();
        CombatCommandMenu* menu = fight->commandMenu();
        if (!menu->isVisible()) {
            ADD_FAILURE() << "the bar is not in the picture";
            continue;
        }
        EXPECT_EQ(framedCommands(menu), c.framed) << "framed commands (by their place in the bar)";
        QWidget* expected = c.ringed(k, *fight);
        EXPECT_EQ(k.w.nav().focusRingTarget(), expected)
            << "the ring is on " << Keyboard::nameOf(k.w.nav().focusRingTarget()) << ", Enter takes "
            << Keyboard::nameOf(expected);
        if (auto fault = k.coveredRing()) ADD_FAILURE() << *fault;
    }
    EXPECT_EQ(k.mice.presses, 0);
}

// When the hero falls the fight's page stays under the game-over page while that
// comes in: no ring stands over the fight's command bar where Wake is still unseen;
// the ring is on Wake once it shows, and Enter wakes.
TEST(WindowKeys, TheGameOverPageRingsWakeOnceItShows) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    ManualClock time;
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active window" : "a window not made active");
        TurnCombatScreen* fight = k.toFight();
        k.setWindowActive(active);
        k.c().session->gameOver = true;
        k.c().pendingEnding = EndingKind::gameOver;
        EndingFlow::presentIfNeeded(fight, k.c(), {});
        k.rest();
        auto* page = k.w.top<EndingOverlay>();
        ASSERT_NE(page, nullptr) << k.where();
        EXPECT_EQ(k.w.app->focusWidget(), page->primaryButton()) << "Enter does not take Wake";
        EXPECT_EQ(k.w.nav().focusRingTarget(), nullptr) << "a ring on " << Keyboard::nameOf(k.w.nav().focusRingTarget())
                                                        << " before Wake shows";
        time.now += EndingOverlay::fadeMs;
        EXPECT_TRUE(waitUntil([&] { return k.w.nav().focusRingTarget() == page->primaryButton(); }))
            << "the ring is on " << Keyboard::nameOf(k.w.nav().focusRingTarget());
        if (auto fault = k.ringFault()) ADD_FAILURE() << *fault;
        k.key(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return k.w.top<EndingOverlay>() == nullptr; }, 5000)) << k.where();
        EXPECT_FALSE(k.c().session->gameOver) << "Enter did not wake";
    }
    k.setWindowActive(true);
}

// The credits' Skip wears the ring while they roll (Enter and Space skip them); once
// they have rolled, by Skip or to their end, the ring is on the button Enter presses,
// the first Tab moves on to the next one, and the one after to the standing list.
TEST(WindowKeys, TheCreditsRingSkipAndThenTheButtonEnterPresses) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    ManualClock time;
    for (bool active : {true, false}) {
        for (bool skipped : {true, false}) {
            SCOPED_TRACE(std::string(skipped ? "skipped" : "rolled to the end") + (active ? "" : ", in a window not made active"));
            pushCredits(k, false);
            k.setWindowActive(active);
            auto* roll = k.w.top<CreditsRoll>();
            ASSERT_NE(roll, nullptr) << k.where();
            ASSERT_FALSE(roll->finished());
            EXPECT_EQ(k.w.nav().focusRingTarget(), roll->skipButton());
            if (skipped) {
                k.key(Qt::Key_Return);
            } else {
                time.now += CreditsRoll::durationMs;
                ASSERT_TRUE(waitUntil([&] { return roll->finished(); }));
                k.rest();
            }
            ASSERT_TRUE(roll->finished());
            EXPECT_EQ(k.w.nav().focusRingTarget(), roll->keepExploringButton());
            k.key(Qt::Key_Tab);
            EXPECT_EQ(k.w.nav().focusRingTarget(), roll->titleButton());
            if (auto fault = k.ringFault()) ADD_FAILURE() << *fault;
            // The standing list comes next: it wears the ring, the arrows scroll it
            // from its end, and Enter there presses nothing.
            auto* list = findNamed<QScrollArea>(roll, "credits-standing");
            ASSERT_NE(list, nullptr);
            k.key(Qt::Key_Tab);
            EXPECT_EQ(k.w.nav().focusRingTarget(), list);
            const int end = list->verticalScrollBar()->value();
            EXPECT_EQ(end, list->verticalScrollBar()->maximum());
            k.key(Qt::Key_Up);
            EXPECT_LT(list->verticalScrollBar()->value(), end);
            k.key(Qt::Key_Return);
            EXPECT_EQ(k.where(), "credits");
            k.key(Qt::Key_Backtab, Qt::ShiftModifier);
            k.key(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(k.w.nav().focusRingTarget(), roll->keepExploringButton());
            k.key(Qt::Key_Return);
            EXPECT_EQ(k.where(), "combat") << "Enter did not keep exploring";
        }
    }
    k.setWindowActive(true);
    EXPECT_EQ(k.mice.presses, 0);
}

// An item's detail opens with the ring on its first harmless action, Use (Equip for a
// bag) or else Back, never on Drop: Enter on the bag's row and Enter again throw
// nothing away. Drop is there for Tab.
TEST(WindowKeys, EnterTwiceFromTheBagDropsNothing) {
    Keyboard k("en_US");
    k.startJourneyByKeys();
    if (::testing::Test::HasFatalFailure()) return;
    struct Case {
        const char* item;
        const char* ringed;  // the action the detail opens on
        bool droppable;
        bool kept;  // still in the bag after that action (a potion is drunk, a new bag worn)
    };
    const std::vector<Case> cases = {{"traveler_knife", "inventory-action-back", true, true},
                                     {"lesser_potion", "inventory-action-use", true, false},
                                     {"traveler_pack", "inventory-action-use", true, false},
                                     {"bag_starter", "inventory-action-use", false, true}};
    for (bool active : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.item) + (active ? "" : ", in a window not made active"));
            k.toPlay();
            GameSession& s = *k.c().session;
            s.inventory.clear();
            s.inventory.set(c.item, 1);
            if (std::string(c.item) != "bag_starter") s.inventory.set("bag_starter", 1);
            s.equippedBag = "bag_starter";
            const int attack = s.totalAtk();
            k.setWindowActive(active);
            InventoryPanel::show(k.play(), k.c(), InventoryPanelMode::all, skin());
            k.rest();
            ASSERT_EQ(k.where(), "exploration>bag");
            EXPECT_EQ(k.w.nav().focusRingTarget(), findNamed<GameButton>(k.w.topRoute(), (std::string("inventory-item-") + c.item).c_str()));
            k.key(Qt::Key_Return);
            ASSERT_EQ(k.where(), "exploration>bag-detail");
            auto* first = findNamed<GameButton>(k.w.topRoute(), c.ringed);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(k.w.nav().focusRingTarget(), first) << "the detail opens on "
                                                          << Keyboard::nameOf(k.w.nav().focusRingTarget());
            // Drop is one Tab or one arrow from there, wherever it stands.
            if (c.droppable) {
                auto* drop = findNamed<GameButton>(k.w.topRoute(), "inventory-action-drop");
                ASSERT_NE(drop, nullptr);
                const bool before = std::string(c.ringed) == "inventory-action-back";
                k.key(before ? Qt::Key_Backtab : Qt::Key_Tab, before ? Qt::ShiftModifier : Qt::NoModifier);
                EXPECT_EQ(k.w.nav().focusRingTarget(), drop);
                k.key(before ? Qt::Key_Right : Qt::Key_Left);
                EXPECT_EQ(k.w.nav().focusRingTarget(), first);
            }
            const std::size_t logBefore = k.c().log.size();
            k.key(Qt::Key_Return);
            for (std::size_t i = logBefore; i < k.c().log.size(); ++i) {
                EXPECT_FALSE(k.c().log[i].isCommand && k.c().log[i].text.starts_with("> drop")) << k.c().log[i].text;
            }
            if (c.kept) {
                EXPECT_TRUE(s.hasItem(c.item)) << "the item is gone";
            }
            if (std::string(c.item) == "traveler_knife") {
                EXPECT_EQ(s.totalAtk(), attack);
            }
            if (k.where() != "exploration") k.key(Qt::Key_Escape);
        }
    }
    k.setWindowActive(true);
    EXPECT_EQ(k.mice.presses, 0);
}
