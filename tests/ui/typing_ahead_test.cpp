// A fast typist in the real window, on the shipped world, with the game's own gap
// after each command and the screens at their real pace: keys 20-100 ms apart, as
// players type. What a command opens (a talk, a question, a fight, an ending)
// takes none of the keys typed on after it; no command runs under it; what did
// not run is named in the story and the first is offered back, selected.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "../content/world_route.h"
#include "e2e_window.h"
#include "services/tutorial_preferences.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/components/game_button.h"
#include "ui/components/landscape_overlay.h"
#include "ui/navigation/game_exit.h"
#include "ui/ui_timing.h"
#include "widgets/command_input_row.h"
#include "widgets/npc_dialogue_overlay.h"
#include "widgets/story_log_view.h"

using namespace vorn;
using namespace vorn::testing;
using vorn::content::HeroFavouredRandom;
using vorn::content::SteadyRandomSource;

namespace {

class TypingAhead : public ::testing::Test {
public:
    ExplorationScreen* play() const { return w->page<ExplorationScreen>(); }
    bool questionOpen() const { return w->topRoute()->property("vornConfirmDialog").toBool(); }
    // Back to the title, then Continue: the journey's page is on its way behind the curtain.
    bool continueFromTheTitle() {
        GameExit::returnToTitle(play(), c(), false);
        if (!waitUntil([&] { return w->topRoute() == w->title() && !w->controller()->isLoading && !w->nav().animating(); },
                       20000)) {
            return false;
        }
        QTest::qWait(300);
        w->title()->continueGame();
        return true;
    }

protected:
    void SetUp() override {
        // The times that tell a typing run from a key meant for what came up are
        // the screens' own: at their real pace here.
        ui::setAnimationScale(1);
        w = std::make_unique<GameWindow>(
            "en_US", ChanceSources{std::make_shared<SteadyRandomSource>(),
                                   std::make_shared<SwitchableCombatRandom>(std::make_shared<HeroFavouredRandom>())});
        *w->realCommandClock = true;
        ASSERT_TRUE(waitUntil([&] { return w->title() && !w->controller()->isLoading; }, 20000));
        w->title()->enterGame();
        ASSERT_TRUE(waitUntil([&] { return w->top<PrologueCrawl>() || w->top<ExplorationScreen>(); }, 20000));
        if (w->top<PrologueCrawl>()) w->key(Qt::Key_Return);
        ASSERT_TRUE(atRest());
        TutorialPreferences::instance().markCombatSeen();
        // The guide comes up a moment after the page, later on a loaded machine:
        // one that came up during a test would hold the keys it types.
        ASSERT_TRUE(waitUntil([&] { return play()->tutorial() != nullptr || TutorialPreferences::instance().exploreSeen(); },
                              20000));
        if (play()->tutorial()) {
            w->key(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return !play()->tutorial() && TutorialPreferences::instance().exploreSeen(); }));
        }
        ASSERT_TRUE(atRest());
        QTest::qWait(500);
    }
    void TearDown() override {
        w.reset();
        ui::setAnimationScale(0);
        spin();
    }

public:
    GameController& c() const { return *w->controller(); }
    QLineEdit* row() const { return play()->commandRow()->field(); }
    std::string room() const { return c().session->currentRoomId; }
    // The exploration page on top, nothing over it, nothing moving. Like every limit
    // here, `ms` only tells a stuck window from a slow one: a loaded machine takes
    // seconds for what an idle one does at once.
    bool atRest(int ms = 20000) {
        return waitUntil([&] {
            auto* e = w->top<ExplorationScreen>();
            return e && e->view() == ExplorationScreen::View::game && !e->dialogue() && !e->encounterIntro() &&
                   !w->nav().animating();
        }, ms);
    }
    // Keys as a typist sends them, `ms` apart; '\n' is Enter. The typist keeps the
    // beat whatever the machine does meanwhile: a key comes on its beat, not `ms`
    // after a slow machine got through the last one.
    void typeRun(const std::string& keys, int ms) {
        QElapsedTimer typing;
        typing.start();
        qint64 beat = 0;
        for (char ch : keys) {
            beat += ms;
            QTest::qWait(static_cast<int>(std::max<qint64>(0, beat - typing.elapsed())));
            if (ch == '\n') QTest::keyClick(w->window(), Qt::Key_Return);
            else w->typeText(QString(QChar(ch)));
        }
    }
    // The fight played on by Enter alone, at the screens' quickest pace, until
    // `done` (by default, until the page is back).
    void fightOut(std::function<bool()> done = {}) {
        if (!done) done = [&] { return w->top<ExplorationScreen>() != nullptr; };
        ui::setAnimationScale(0);
        QElapsedTimer fighting;
        fighting.start();
        while (!done() && fighting.elapsed() < 60000) {
            w->key(Qt::Key_Return);
            spin(3);
        }
        ui::setAnimationScale(1);
    }
    std::vector<std::string> echoes() const {
        std::vector<std::string> out;
        for (const LogEntry& e : c().log) {
            if (e.isCommand) out.push_back(e.text.substr(2));
        }
        return out;
    }
    std::vector<std::string> echoesSince(std::size_t from) const {
        auto all = echoes();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    // The story's last line names the commands, in this order.
    void expectToldInOrder(const std::vector<std::string>& commands) {
        ASSERT_FALSE(c().log.empty());
        const std::string& last = c().log.back().text;
        EXPECT_FALSE(c().log.back().isCommand);
        std::size_t at = 0;
        for (const std::string& cmd : commands) {
            const std::size_t found = last.find(cmd, at);
            EXPECT_NE(found, std::string::npos) << "\"" << cmd << "\" is not named (in order) in: " << last;
            if (found != std::string::npos) at = found + cmd.size();
        }
    }
    void expectOffered(const std::string& text) {
        ASSERT_TRUE(waitUntil([&] { return row()->text() == QString::fromStdString(text); }, 20000))
            << "the row holds \"" << row()->text().toStdString() << "\"";
        EXPECT_EQ(row()->selectedText().toStdString(), text) << "the offer is not selected";
        EXPECT_TRUE(Navigator::holdsFocus(row()));
    }
    std::unique_ptr<GameWindow> w;
};

struct Sequence {
    const char* name;
    const char* keys;
    int msPerKey;
    std::function<bool(TypingAhead&)> opened;
    std::vector<std::string> ran;
    std::vector<std::string> told;
};

}  // namespace

// A talk and the return-to-title question, each brought up inside a typing run:
// the rest of the run never reaches them, nothing runs behind them, and once they
// close the story names what did not run and the row offers its first.
TEST_F(TypingAhead, ATalkOrAQuestionInsideARunTakesNoneOfIt) {
    const std::vector<Sequence> sequences = {
        {"talk", "west\ntalk\nscore\nlook\n", 80, [](TypingAhead& t) { return t.play()->dialogue() != nullptr; },
         {"west", "talk"}, {"score", "look"}},
        {"question", "look\nquit\nscore\nlook\n", 80, [](TypingAhead& t) { return t.questionOpen(); },
         {"look", "quit"}, {"score", "look"}},
        {"question, 20 ms a key", "look\nlook\nquit\nn\nlook\n", 20, [](TypingAhead& t) { return t.questionOpen(); },
         {"look", "look", "quit"}, {"n", "look"}},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        c().session->currentRoomId = "forest_entrance";
        const std::string start = room();
        const std::size_t before = echoes().size();
        typeRun(s.keys, s.msPerKey);
        ASSERT_TRUE(waitUntil([&] { return s.opened(*this); }, 20000));
        QTest::qWait(settleMs(800));
        EXPECT_TRUE(s.opened(*this)) << "a key of the run closed it";
        EXPECT_EQ(echoesSince(before), s.ran);
        if (auto* talk = play()->dialogue()) {
            EXPECT_EQ(talk->state().beatIndex(), 0) << "the talk skipped its first beat";
        }
        if (s.ran.back() == "talk") EXPECT_EQ(room(), "hunter_camp");
        else EXPECT_EQ(room(), start) << "a walk ran behind the question";
        EXPECT_FALSE(c().session->inCombat);
        w->key(Qt::Key_Escape);  // the talk's close, the question's Cancel
        ASSERT_TRUE(atRest(20000));
        expectOffered(s.told.front());
        expectToldInOrder(s.told);
        EXPECT_EQ(echoesSince(before), s.ran);
        row()->clear();
        QTest::qWait(400);
    }
}

// A fight opened by a command: the encounter intro and the fight's first step
// take none of the run; after the victory the story names what did not run.
TEST_F(TypingAhead, AFightInsideARunBeginsAtItsFirstStep) {
    typeRun("east\nlook\nscore\n", 80);
    ASSERT_TRUE(waitUntil([&] { return w->top<TurnCombatScreen>() && !w->nav().animating(); }, 20000));
    QTest::qWait(settleMs(500));
    auto* fight = w->top<TurnCombatScreen>();
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->state().phase, CombatUiPhase::pickingCommand) << "a key of the run chose a command";
    EXPECT_EQ(echoes().back(), "east");
    // Fought by Enter, after the pause: each key is now the fight's.
    ui::setAnimationScale(0);
    for (int i = 0; i < 200 && !w->top<ExplorationScreen>(); ++i) {
        w->key(Qt::Key_Return);
        spin(3);
    }
    ASSERT_TRUE(atRest(20000));
    expectOffered("look");
    expectToldInOrder({"look", "score"});
    EXPECT_EQ(echoes().back(), "east");
}

// The journey's ending brought up by a command: the way down typed after it does
// not run under the page.
TEST_F(TypingAhead, AnEndingPageInsideARunKeepsTheHeroWhereItWon) {
    GameSession& s = *c().session;
    s.currentRoomId = "vezaz_top";
    s.monster("dragon_whelp")->alive = false;
    s.inventory.set("magic_gem", 1);
    play()->rebuildNow();
    typeRun("use heartstone\ndown\n", 80);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<EndingOverlay*>(w->topRoute()) != nullptr; }, 20000));
    QTest::qWait(settleMs(800));
    EXPECT_EQ(room(), "vezaz_top");
    w->click(qobject_cast<EndingOverlay*>(w->topRoute())->primaryButton());
    ASSERT_TRUE(atRest(20000));
    expectOffered("down");
    EXPECT_EQ(room(), "vezaz_top");
}

// Clicks that are no button keep the cursor in the row, and letters walk only
// after Escape: a command that begins with a movement letter is typed whole.
TEST_F(TypingAhead, ClicksBesideButtonsKeepTheCursorInTheRow) {
    typeRun("take coin\n", 60);
    ASSERT_TRUE(waitUntil([&] { return c().session->hasItem("old_coin"); }, 20000));
    QTest::qWait(400);
    CommandInputRow* cmd = play()->commandRow();
    const std::vector<std::pair<const char*, QPoint>> clicks = {
        {"the row's frame", w->windowPoint(cmd, QPoint(3, cmd->height() / 2))},
        {"the story", w->windowPoint(play()->storyLog(), play()->storyLog()->rect().center())},
    };
    for (const auto& [where, point] : clicks) {
        SCOPED_TRACE(where);
        w->key(Qt::Key_Escape);  // out of the row: letters would walk
        w->clickAt(point);
        spin(3);
        EXPECT_TRUE(Navigator::holdsFocus(row()));
    }
    typeRun("drop coin\n", 60);
    ASSERT_TRUE(waitUntil([&] { return !c().session->hasItem("old_coin"); }, 20000));
    EXPECT_EQ(room(), "forest_entrance");
    EXPECT_EQ(echoes().back(), "drop coin");
}

// Escape keeps the row's text; the letters typed after it are added at its end.
TEST_F(TypingAhead, TheRowsTextSurvivesEscape) {
    typeRun("recr", 60);
    w->key(Qt::Key_Escape);
    spin(3);
    EXPECT_FALSE(Navigator::holdsFocus(row()));
    typeRun("uit\n", 60);
    ASSERT_TRUE(waitUntil([&] { return !echoes().empty() && echoes().back() == "recruit"; }, 20000));
    EXPECT_EQ(room(), "forest_entrance");
}

// With the ring back on a dock button after its picker closed, a typed command
// goes into the row and nothing walks.
TEST_F(TypingAhead, ALetterOnARingedButtonBeginsACommand) {
    auto* take = findNamed<GameButton>(play(), "quick-command-take");
    ASSERT_NE(take, nullptr);
    take->setFocus(Qt::TabFocusReason);
    Navigator::ringFollowsFocus(take);
    w->key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return w->nav().isOverlay(w->topRoute()) && !w->nav().animating(); }, 20000));
    w->key(Qt::Key_Escape);
    ASSERT_TRUE(atRest(20000));
    ASSERT_EQ(w->nav().focusRingTarget(), take);
    typeRun("west", 60);
    EXPECT_EQ(row()->text(), "west");
    EXPECT_EQ(room(), "forest_entrance");
    typeRun("\n", 60);
    ASSERT_TRUE(waitUntil([&] { return room() == "hunter_camp"; }, 20000));
}

// Keys typed behind Continue's curtain and during the page's slide land in its row.
// Typing begun at any moment of the way keeps its order as the page arrives: the
// keys held for it come first, those pressed once it is there after them.
TEST_F(TypingAhead, KeysTypedWhileTheJourneysPageIsOnItsWayLandInItsRow) {
    for (int after : {0, 300, 500, 700}) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(continueFromTheTitle());
        QTest::qWait(after);
        typeRun("look\nscore\n", 50);
        ASSERT_TRUE(atRest());
        ASSERT_TRUE(waitUntil([&] { return echoes().size() >= 2; }, 20000));
        EXPECT_EQ(echoes(), (std::vector<std::string>{"look", "score"}));
        EXPECT_TRUE(row()->text().isEmpty()) << row()->text().toStdString();
    }
}

// Escape on Continue's curtain, as a player skipping it presses it: it asks
// nothing under the page that is coming, what was typed before it still runs,
// and the return-to-title question opens as ever afterwards.
TEST_F(TypingAhead, EscapeOnTheCurtainAsksNothingAndQuitStillAsks) {
    for (int escapeAfter : {0, 250}) {
        SCOPED_TRACE(escapeAfter);
        ASSERT_TRUE(continueFromTheTitle());
        typeRun("score\n", 40);
        QTest::qWait(escapeAfter);
        w->key(Qt::Key_Escape);
        ASSERT_TRUE(atRest());
        QTest::qWait(settleMs(400));
        EXPECT_FALSE(GameConfirmDialog::isOpen(play())) << "a question was left under the page";
        EXPECT_EQ(echoes(), (std::vector<std::string>{"score"}));
        typeRun("quit\n", 40);
        ASSERT_TRUE(waitUntil([&] { return questionOpen(); }, 20000)) << "quit asked nothing";
        QTest::qWait(600);  // seen, then cancelled
        w->key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !GameConfirmDialog::isOpen(play()) && !w->nav().animating(); }, 20000));
        QTest::qWait(400);
    }
}

// A question opened over the title behind its curtain (the window's own close)
// keeps its keys; cancelled, it leaves the keys typed after it to the page's row,
// and the page never comes over it.
TEST_F(TypingAhead, AQuestionOverTheCurtainCancelledLeavesTheNextCommandToTheRow) {
    ASSERT_TRUE(continueFromTheTitle());
    GameExit::confirmQuitApp(w->title(), [](bool) {});
    ASSERT_TRUE(waitUntil([&] { return questionOpen(); }, 20000));
    typeRun("score", 30);
    QTest::qWait(settleMs(900));  // the curtain ends behind the question
    EXPECT_TRUE(questionOpen()) << "the page came over the question";
    w->key(Qt::Key_Escape);
    typeRun("look\n", 40);
    ASSERT_TRUE(atRest());
    ASSERT_TRUE(waitUntil([&] { return !echoes().empty(); }, 20000));
    EXPECT_EQ(echoes(), (std::vector<std::string>{"look"}));
    EXPECT_TRUE(row()->text().isEmpty()) << "the question's keys reached the row: " << row()->text().toStdString();
    typeRun("quit\n", 40);
    EXPECT_TRUE(waitUntil([&] { return questionOpen(); }, 20000)) << "quit asked nothing";
}

// Commands a glance apart, as most typists type them, into a talk, a question and
// the ending page that the first of them opens: every word goes whole to the row,
// none of its keys acts on what came up, nothing runs under it, and once it has
// gone the story names them and the row offers the first.
TEST_F(TypingAhead, CommandsAGlanceApartGoWholeToTheRowUnderWhatTheyOpen) {
    enum class Cover { talk, question, ending };
    struct Run {
        Cover cover;
        std::vector<std::string> commands;
        int between;
    };
    std::vector<Run> table;
    for (int between : {350, 700}) {
        table.push_back({Cover::talk, {"talk", "look", "score"}, between});
        table.push_back({Cover::question, {"quit", "score", "look"}, between});
        table.push_back({Cover::ending, {"use heartstone", "down", "look"}, between});
    }
    for (const Run& r : table) {
        SCOPED_TRACE(r.commands.front() + ", " + std::to_string(r.between) + " ms apart");
        GameSession& s = *c().session;
        s.currentRoomId = r.cover == Cover::talk ? "hunter_camp" : "forest_entrance";
        if (r.cover == Cover::ending) {
            s.currentRoomId = "vezaz_top";
            s.monster("dragon_whelp")->alive = false;
            s.inventory.set("magic_gem", 1);
            s.won = false;  // each run wins anew
        }
        play()->rebuildNow();
        const std::string start = room();
        const std::size_t before = echoes().size();
        for (const std::string& cmd : r.commands) {
            typeRun(cmd + "\n", 40);
            QTest::qWait(r.between);
        }
        auto opened = [&] {
            switch (r.cover) {
                case Cover::talk: return play()->dialogue() != nullptr;
                case Cover::question: return questionOpen();
                case Cover::ending: return qobject_cast<EndingOverlay*>(w->topRoute()) != nullptr;
            }
            return false;
        };
        ASSERT_TRUE(waitUntil(opened, 20000));
        QTest::qWait(settleMs(600));
        EXPECT_TRUE(opened()) << "a typed key closed it";
        EXPECT_EQ(echoesSince(before), std::vector<std::string>{r.commands.front()});
        EXPECT_EQ(room(), start);
        if (auto* talk = play()->dialogue()) {
            EXPECT_EQ(talk->state().beatIndex(), 0) << "a typed Enter moved the talk on";
        }
        if (r.cover == Cover::ending) w->click(qobject_cast<EndingOverlay*>(w->topRoute())->primaryButton());
        else w->key(Qt::Key_Escape);  // the talk's close, the question's Cancel
        ASSERT_TRUE(atRest(20000));
        expectOffered(r.commands[1]);
        expectToldInOrder({r.commands[1], r.commands[2]});
        EXPECT_EQ(echoesSince(before), std::vector<std::string>{r.commands.front()});
        EXPECT_EQ(room(), start);
        row()->clear();
        QTest::qWait(400);
    }
}

namespace {

// Whether the story has told of commands typed ahead that did not run.
bool toldOfTypedAhead(const GameController& c) {
    return std::any_of(c.log.begin(), c.log.end(),
                       [](const LogEntry& e) { return e.text.find("typed ahead") != std::string::npos; });
}

// Longer than the pause that ends typing blind: the player has looked at what is on top.
constexpr int kLookMs = 2600;

}  // namespace

// In a fight walked into by the arrow key, nothing typed ahead: after a look, the
// fight's up key W and then the key that acts go to what is on top (the guide, the
// pause menu, the timing meter, the spoils), none of them into the command row
// beneath, and afterwards the story tells of nothing typed ahead and Enter walks nowhere.
TEST_F(TypingAhead, AfterALookTheFightAndWhatLiesOnItKeepTheirKeys) {
    struct Case {
        const char* what;
        std::function<void(TypingAhead&, TurnCombatScreen&)> reach;
        Qt::Key acts;
        std::function<bool(TypingAhead&, TurnCombatScreen&)> acted;
    };
    const std::vector<Case> cases = {
        {"the guide",
         [](TypingAhead&, TurnCombatScreen& f) {
             TutorialPreferences::instance().requestCombatReplay();
             ASSERT_TRUE(waitUntil([&] { return f.tutorialOverlay() && !f.tutorialOverlay()->busy(); }, 20000));
         },
         Qt::Key_Return,
         [](TypingAhead&, TurnCombatScreen& f) { return !f.tutorialOverlay() || f.tutorialOverlay()->stepIndex() > 0; }},
        {"the pause menu", [](TypingAhead&, TurnCombatScreen& f) { f.showPauseMenu(); }, Qt::Key_Return,
         [](TypingAhead& t, TurnCombatScreen& f) { return t.w->topRoute() == &f; }},
        {"the timing meter",
         [](TypingAhead&, TurnCombatScreen& f) {
             f.state().selectCommand(CombatCommandOption::skill);
             if (f.state().phase != CombatUiPhase::charging) f.state().onKey(Qt::Key_Return);
             ASSERT_EQ(f.state().phase, CombatUiPhase::charging);
         },
         Qt::Key_Space, [](TypingAhead&, TurnCombatScreen& f) { return f.state().phase != CombatUiPhase::charging; }},
        {"the spoils",
         [](TypingAhead& t, TurnCombatScreen&) {
             t.fightOut([&] { return t.w->top<CombatVictoryOverlay>() != nullptr; });
             ASSERT_TRUE(waitUntil([&] { return t.w->top<CombatVictoryOverlay>() && !t.w->nav().animating(); }, 20000));
         },
         Qt::Key_Return, [](TypingAhead& t, TurnCombatScreen&) { return !t.w->top<CombatVictoryOverlay>(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c().session->currentRoomId = "forest_entrance";
        c().session->monster("wild_boar")->alive = true;
        c().session->monster("wild_boar")->hp = c().session->monster("wild_boar")->maxHp;
        play()->rebuildNow();
        ASSERT_TRUE(atRest());
        ASSERT_TRUE(row()->text().isEmpty());
        QTest::qWait(kLookMs);
        w->key(Qt::Key_Right);  // into the boar's clearing
        ASSERT_TRUE(waitUntil([&] { return w->top<TurnCombatScreen>() && !w->nav().animating(); }, 20000));
        QPointer<TurnCombatScreen> fight = w->top<TurnCombatScreen>();
        k.reach(*this, *fight);
        if (HasFatalFailure()) return;
        QTest::qWait(kLookMs);
        w->typeText("w");
        QTest::qWait(300);
        w->key(k.acts);
        EXPECT_TRUE(waitUntil([&] { return !fight || k.acted(*this, *fight); }, 5000)) << "it stayed";
        EXPECT_TRUE(row()->text().isEmpty()) << "into the row beneath: " << row()->text().toStdString();
        fightOut();
        ASSERT_TRUE(atRest()) << describeStack(w->nav());
        QTest::qWait(settleMs(400));
        EXPECT_FALSE(toldOfTypedAhead(c()));
        EXPECT_TRUE(row()->text().isEmpty()) << row()->text().toStdString();
        const std::string here = room();
        w->key(Qt::Key_Return);
        QTest::qWait(400);
        EXPECT_EQ(room(), here) << "Enter walked the hero";
    }
}

// The Take picker opened by a click, after a pause or a moment after a command:
// the click is a look, so a digit does nothing and Enter takes the thing the
// picker offers; nothing is told as typed ahead.
TEST_F(TypingAhead, APickerKeepsItsEnterAfterADigit) {
    for (bool rightAfterACommand : {false, true}) {
        SCOPED_TRACE(rightAfterACommand ? "a moment after a command" : "after a pause");
        c().session->currentRoomId = "forest_entrance";
        c().session->inventory.erase("old_coin");
        auto& items = c().session->room("forest_entrance").items;
        if (std::find(items.begin(), items.end(), "old_coin") == items.end()) items.push_back("old_coin");
        play()->rebuildNow();
        ASSERT_TRUE(atRest());
        ASSERT_FALSE(c().session->hasItem("old_coin"));
        QTest::qWait(kLookMs);
        const std::size_t before = c().log.size();
        if (rightAfterACommand) {
            typeRun("look\n", 40);
            QTest::qWait(300);
        }
        w->click(findNamed<GameButton>(play(), "quick-command-take"));
        ASSERT_TRUE(waitUntil([&] { return w->nav().isOverlay(w->topRoute()) && !w->nav().animating(); }, 20000));
        QTest::qWait(rightAfterACommand ? 200 : kLookMs);
        w->typeText("1");
        QTest::qWait(200);
        w->key(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return c().session->hasItem("old_coin"); }, 5000)) << "the coin was not taken";
        ASSERT_TRUE(atRest());
        QTest::qWait(settleMs(400));
        EXPECT_TRUE(std::none_of(c().log.begin() + static_cast<std::ptrdiff_t>(before), c().log.end(),
                                 [](const LogEntry& e) { return e.text.find("typed ahead") != std::string::npos; }));
        EXPECT_TRUE(row()->text().isEmpty()) << row()->text().toStdString();
    }
}

// Return held down after the command that opens a talk, the quit question, the
// journey's ending page or a fight, with the window system's repeats arriving late, each as a release and a
// fresh press that share one timestamp (as on a loaded machine): none of them
// presses anything in what the command opened.
TEST_F(TypingAhead, AHeldReturnPressesNothingInWhatItsCommandOpened) {
    struct Case {
        const char* command;
        const char* room;
        std::function<bool(TypingAhead&)> opened;
        std::function<bool(TypingAhead&)> untouched;
    };
    const std::vector<Case> cases = {
        {"talk", "hunter_camp", [](TypingAhead& t) { return t.play()->dialogue() != nullptr; },
         [](TypingAhead& t) { return t.play()->dialogue() && t.play()->dialogue()->state().beatIndex() == 0; }},
        {"quit", "forest_entrance", [](TypingAhead& t) { return t.questionOpen(); },
         [](TypingAhead& t) { return t.questionOpen(); }},
        {"use heartstone", "vezaz_top", [](TypingAhead& t) { return qobject_cast<EndingOverlay*>(t.w->topRoute()) != nullptr; },
         [](TypingAhead& t) { return qobject_cast<EndingOverlay*>(t.w->topRoute()) != nullptr; }},
        {"east", "forest_entrance", [](TypingAhead& t) { return t.w->top<TurnCombatScreen>() != nullptr; },
         [](TypingAhead& t) {
             auto* f = t.w->top<TurnCombatScreen>();
             return f && f->state().phase == CombatUiPhase::pickingCommand && t.c().session->encounter &&
                    t.c().session->encounter->round == 1;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        GameSession& s = *c().session;
        s.currentRoomId = k.room;
        if (s.currentRoomId == "vezaz_top") {
            s.monster("dragon_whelp")->alive = false;
            s.inventory.set("magic_gem", 1);
            s.won = false;
        }
        play()->rebuildNow();
        ASSERT_TRUE(atRest());
        QTest::qWait(kLookMs);
        typeRun(k.command, 60);
        QWidget* target = w->app->focusWidget();
        ASSERT_NE(target, nullptr);
        auto send = [&](QEvent::Type type, quint64 at) {
            QWidget* to = w->app->focusWidget() ? w->app->focusWidget() : w->app.get();
            // As the window system sends it: with the Return key's scan code.
            QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, 36, 0xff0d, 0, QStringLiteral("\r"));
            e.setTimestamp(at);
            QApplication::sendEvent(to, &e);
        };
        quint64 at = 1'000'000;
        send(QEvent::KeyPress, at);
        ASSERT_TRUE(waitUntil([&] { return k.opened(*this); }, 20000));
        QTest::qWait(500);  // the keyboard's delay before it repeats
        at += 500;
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 3000) {
            at += 40;
            send(QEvent::KeyRelease, at);
            send(QEvent::KeyPress, at);
            QTest::qWait(40);
        }
        send(QEvent::KeyRelease, at + 20);
        QTest::qWait(settleMs(400));
        EXPECT_TRUE(k.untouched(*this)) << "a repeat pressed something in what came up";
        // Closed after a look: the talk's close, the question's Cancel, the fight played out.
        if (w->top<TurnCombatScreen>()) fightOut();
        else if (auto* ending = qobject_cast<EndingOverlay*>(w->topRoute())) w->click(ending->primaryButton());
        else w->key(Qt::Key_Escape);
        ASSERT_TRUE(atRest());
        row()->clear();
    }
}

// Commands typed while the prologue plays, begun on the curtain or after a look
// at the crawl, 500 ms apart: none skips it, none is lost or split, nothing runs
// under it, and once the page is free the story names them all in order and the
// row offers the first. With nothing typed, Escape still skips it.
TEST(TypingOverThePrologue, EveryCommandIsHeldWholeAndTold) {
    ui::setAnimationScale(1);
    for (bool onTheCurtain : {false, true}) {
        SCOPED_TRACE(onTheCurtain ? "typing begun on the curtain" : "typing begun after a look at the prologue");
        GameWindow w("en_US", ChanceSources{std::make_shared<SteadyRandomSource>(),
                                            std::make_shared<SwitchableCombatRandom>(std::make_shared<HeroFavouredRandom>())});
        *w.realCommandClock = true;
        TutorialPreferences::instance().markExploreSeen();
        TutorialPreferences::instance().markCombatSeen();
        ASSERT_TRUE(waitUntil([&] { return w.title() && !w.controller()->isLoading; }, 20000));
        QTest::qWait(500);
        w.title()->enterGame();
        if (!onTheCurtain) {
            ASSERT_TRUE(waitUntil([&] { return w.top<PrologueCrawl>() && !w.nav().animating(); }, 20000));
            QTest::qWait(kLookMs);
        }
        const std::vector<std::string> commands = {"look", "score", "take coin", "look"};
        for (const std::string& cmd : commands) {
            for (const QChar ch : QString::fromStdString(cmd)) {
                QTest::qWait(40);
                w.typeText(QString(ch));
            }
            QTest::qWait(40);
            w.key(Qt::Key_Return);
            QTest::qWait(500);
        }
        ASSERT_NE(w.top<PrologueCrawl>(), nullptr) << "a typed key skipped the prologue";
        EXPECT_FALSE(w.top<PrologueCrawl>()->finished());
        QTest::qWait(kLookMs);
        w.key(Qt::Key_Escape);  // nothing typed waits: the prologue's own key
        ASSERT_TRUE(waitUntil([&] {
            auto* e = w.top<ExplorationScreen>();
            return e && e->view() == ExplorationScreen::View::game && !w.nav().animating();
        }, 20000)) << "Escape did not skip the prologue";
        GameController& c = *w.controller();
        QLineEdit* row = w.top<ExplorationScreen>()->commandRow()->field();
        ASSERT_TRUE(waitUntil([&] { return row->text() == "look"; }, 20000)) << row->text().toStdString();
        EXPECT_EQ(row->selectedText(), "look");
        EXPECT_FALSE(c.session->hasItem("old_coin")) << "a command ran under the prologue";
        EXPECT_TRUE(std::none_of(c.log.begin(), c.log.end(), [](const LogEntry& e) { return e.isCommand; }));
        const std::string& told = c.log.back().text;
        std::size_t at = 0;
        for (const std::string& cmd : commands) {
            const std::size_t found = told.find(cmd, at);
            EXPECT_NE(found, std::string::npos) << "\"" << cmd << "\" is not named in order in: " << told;
            if (found != std::string::npos) at = found + cmd.size();
        }
    }
    ui::setAnimationScale(0);
}
