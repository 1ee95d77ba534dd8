// A typist's commands through the window's key events, on a world where the start
// has a way west, a coin and a merchant to talk to: the command row keeps the
// cursor after each command, a command typed inside the game's gap after the last
// one runs once the gap has passed, in order, and one the game cannot take comes
// back into the row. The controller runs on the real clock, so the gap is real.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "exploration_page_fixture.h"
#include "exploration_world.h"
#include "state/game_controller.h"
#include "support/json_read.h"
#include "ui/components/game_button.h"
#include "widgets/command_input_row.h"
#include "widgets/npc_dialogue_overlay.h"
#include "widgets/story_log_view.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

std::unique_ptr<GameController> typistController() {
    auto bundle = std::make_shared<MemoryAssetBundle>(explorationWorldBundle());
    // The start gets a way west, to a hut, and keeps only the coin to pick up.
    Json rooms = Json::parse(bundle->loadString("assets/data/rooms.json"));
    for (Json& room : rooms) {
        if (room["id"] != "forest_entrance") continue;
        room["items"] = Json::array({"coin"});
        room["exits"]["west"] = "hut";
    }
    rooms.push_back(Json::parse(R"({"id": "hut", "name": "Hut", "desc": "A hearth.",
        "exits": {"east": "forest_entrance"}, "map": {"layer": "surface", "x": 0, "y": 1}})"));
    bundle->put("assets/data/rooms.json", rooms.dump());
    GameController::Services s;
    s.assets = bundle;
    s.store = std::make_shared<MemoryPreferenceStore>();
    s.monotonic = [] { return std::chrono::steady_clock::now(); };
    s.utc = [] { return std::chrono::system_clock::time_point{}; };
    auto c = std::make_unique<GameController>(std::move(s));
    c->init();
    return c;
}

class TypistTest : public ExplorationPageFixture {
protected:
    void SetUp() override {
        open(typistController());
        if (!controller->session) controller->startNewGame(0);
        screen->rebuildNow();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        spin(3);
    }
    QLineEdit* field() const { return screen->commandRow()->field(); }
    QWindow* win() const { return window->windowHandle(); }
    // One press a character, as a keyboard sends them, to whatever has the keys.
    void type(const std::string& text) {
        for (char ch : text) {
            const Qt::Key code = static_cast<Qt::Key>(QChar(ch).toUpper().unicode());
            QTest::sendKeyEvent(QTest::Click, win(), code, QString(QChar(ch)), Qt::NoModifier);
        }
    }
    void send(const std::string& text) {
        type(text);
        QTest::keyClick(win(), Qt::Key_Return);
    }
    void key(Qt::Key k) {
        QTest::keyClick(win(), k);
        spin(2);
    }
    std::vector<std::string> echoes() const {
        std::vector<std::string> out;
        for (const LogEntry& e : controller->log) {
            if (e.isCommand) out.push_back(e.text);
        }
        return out;
    }
    bool echoed(std::size_t n) {
        return waitUntil([&] { return echoes().size() >= n && screen->commandRow()->waitingCount() == 0; }, 5000);
    }
    std::string room() const { return controller->session->currentRoomId; }
};

}  // namespace

// Typed one after another, some inside the gap: each command runs once, in the
// order typed, and none of their first letters walks anyone anywhere.
TEST_F(TypistTest, CommandsTypedOneAfterAnotherRunInOrderEachOnce) {
    ASSERT_TRUE(field()->hasFocus()) << "the page came up without the cursor in the row";
    const std::vector<std::string> spaced = {"take coin", "drop coin", "take coin", "score"};
    for (std::size_t i = 0; i < spaced.size(); ++i) {
        send(spaced[i]);
        ASSERT_TRUE(echoed(i + 1)) << spaced[i];
        EXPECT_TRUE(field()->hasFocus()) << "the row gave the cursor up after " << spaced[i];
    }
    // Straight after "score", inside its gap.
    send("drop coin");
    send("w");
    EXPECT_EQ(screen->commandRow()->waitingCount(), 2);
    EXPECT_TRUE(field()->text().isEmpty());
    ASSERT_TRUE(echoed(6));
    const std::vector<std::string> expected = {"> take coin", "> drop coin", "> take coin", "> score", "> drop coin", "> w"};
    EXPECT_EQ(echoes(), expected);
    EXPECT_EQ(room(), "hut");
    EXPECT_EQ(controller->session->hasItem("coin"), false);
    EXPECT_TRUE(field()->hasFocus());
}

// A command the game cannot take (a talk opened by the one typed before it) never
// runs under the talk and is not dropped: once the talk is over the story names
// it and the row offers it, selected, and Enter sends it.
TEST_F(TypistTest, ACommandTheGameRefusesIsToldAndOfferedOnceTheTalkIsOver) {
    // The talk waits out the gap after "look"; the talk then holds "score".
    send("look");
    send("talk");
    send("score");
    ASSERT_TRUE(waitUntil([&] { return screen->dialogue() != nullptr && screen->commandRow()->waitingCount() == 0; }));
    EXPECT_EQ(screen->commandRow()->heldCount(), 1);
    EXPECT_TRUE(field()->text().isEmpty()) << "a held command was pushed into the row under the talk";
    EXPECT_EQ(echoes(), (std::vector<std::string>{"> look", "> talk"}));
    key(Qt::Key_Escape);  // the talk's close
    ASSERT_TRUE(waitUntil([&] { return screen->dialogue() == nullptr && field()->text() == "score"; }));
    EXPECT_EQ(field()->selectedText(), "score");
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_NE(controller->log.back().text.find("score"), std::string::npos) << controller->log.back().text;
    // A letter typed replaces the offer, also after Escape; Enter on the offer sends it whole.
    key(Qt::Key_Escape);
    EXPECT_FALSE(Navigator::holdsFocus(field()));
    spin(3);
    EXPECT_EQ(field()->selectedText(), "score") << "the offer still acts as one but no longer looks it";
    type("x");
    EXPECT_EQ(field()->text(), "x");
    field()->setText("score");
    QTest::qWait(static_cast<int>(GameController::kCommandGap.count()));
    key(Qt::Key_Return);
    ASSERT_TRUE(echoed(3));
    EXPECT_EQ(echoes().back(), "> score");
    EXPECT_TRUE(field()->text().isEmpty());
}

// The send button sends as Enter does and leaves the cursor in the row.
TEST_F(TypistTest, TheSendButtonLeavesTheCursorInTheRow) {
    type("take coin");
    QTest::mouseClick(screen->commandRow()->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(echoed(1));
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(controller->session->hasItem("coin"), true);
    // A dock button clicked meanwhile acts and leaves the cursor where it was.
    QTest::qWait(static_cast<int>(GameController::kCommandGap.count()));
    auto* look = findNamed<GameButton>(screen, "quick-command-look");
    ASSERT_NE(look, nullptr);
    QTest::mouseClick(look, Qt::LeftButton);
    ASSERT_TRUE(echoed(2));
    EXPECT_TRUE(field()->hasFocus());
    type("sell");
    EXPECT_EQ(field()->text(), "sell");
    EXPECT_EQ(room(), "forest_entrance");
}

// The row held, an arrow walks while it is empty and moves the text cursor once
// it holds text; Escape hands WASD and Q/E to walking and climbing, Enter takes
// the cursor back, and so does a click on the story.
TEST_F(TypistTest, ArrowsFromTheRowAndLettersOnceItIsLeft) {
    ASSERT_TRUE(field()->hasFocus());
    key(Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] { return room() == "hut"; }));
    EXPECT_TRUE(field()->hasFocus());
    type("look");
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(field()->cursorPosition(), 2);
    key(Qt::Key_Right);
    EXPECT_EQ(field()->cursorPosition(), 3);
    key(Qt::Key_Up);
    EXPECT_EQ(room(), "hut");
    EXPECT_EQ(field()->text(), "look");
    field()->clear();
    QTest::qWait(static_cast<int>(GameController::kCommandGap.count()));
    key(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return room() == "forest_entrance"; }));

    key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), screen);
    // W, A, D and E walk north (a wall here), west, east and down.
    const std::vector<std::pair<Qt::Key, std::pair<const char*, const char*>>> walks = {
        {Qt::Key_W, {"> north", "forest_entrance"}},
        {Qt::Key_A, {"> west", "hut"}},
        {Qt::Key_D, {"> east", "forest_entrance"}},
        {Qt::Key_E, {"> down", "cave_hall"}},
    };
    for (const auto& [k, expected] : walks) {
        SCOPED_TRACE(expected.first);
        QTest::qWait(static_cast<int>(GameController::kCommandGap.count()));
        const std::size_t before = echoes().size();
        key(k);
        ASSERT_TRUE(echoed(before + 1));
        EXPECT_EQ(echoes().back(), expected.first);
        EXPECT_EQ(room(), expected.second);
        EXPECT_TRUE(field()->text().isEmpty());
    }
    key(Qt::Key_Return);
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_TRUE(field()->text().isEmpty());

    // A click on the story puts the cursor back in the row: Q is a letter again.
    key(Qt::Key_Escape);
    QTest::mouseClick(screen->storyLog(), Qt::LeftButton);
    EXPECT_TRUE(field()->hasFocus());
    QTest::qWait(static_cast<int>(GameController::kCommandGap.count()));
    key(Qt::Key_Q);
    EXPECT_EQ(field()->text(), "q");
    EXPECT_EQ(room(), "cave_hall");
}

// Escape from a button the ring is on gives the keys back to the page, not to
// walking: "score" typed next is a command, where S would have walked south.
TEST_F(TypistTest, EscapeFromARingedButtonLeavesTheLettersTyped) {
    ASSERT_TRUE(field()->hasFocus());
    for (int tabs = 0; tabs < 6 && !qobject_cast<QAbstractButton*>(QApplication::focusWidget()); ++tabs)
        key(Qt::Key_Tab);
    ASSERT_TRUE(qobject_cast<QAbstractButton*>(QApplication::focusWidget()));
    key(Qt::Key_Escape);
    type("score");
    EXPECT_EQ(field()->text(), "score");
    EXPECT_EQ(room(), "forest_entrance");
}

// A window the system has not made active still gets the keys (a desktop without
// a window manager): there too the row holds them, so the paging keys read back
// through the story and the letters are typed, never walked.
TEST_F(TypistTest, TheRowHoldsTheKeysInAWindowThatIsNotActive) {
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_EQ(window->focusWidget(), field());
    ASSERT_FALSE(field()->hasFocus());
    for (int i = 0; i < 8; ++i) send("look");
    ASSERT_TRUE(echoed(8));
    spin();  // the story scrolls to its newest line a turn of the loop after it
    key(Qt::Key_PageUp);
    EXPECT_FALSE(screen->storyLog()->atEnd());
    type("sell");
    EXPECT_EQ(field()->text(), "sell");
    EXPECT_EQ(echoes().size(), 8u);
    EXPECT_EQ(room(), "forest_entrance");
}
