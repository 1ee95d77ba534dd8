// Runs of keys as a typist sends them, on a fake clock: a game with the 280 ms gap
// after each command, commands that open something over the page (a talk, a
// fight, a question, an ending), and covers the player opens. Each run says what
// ran, what the player was told did not run, what the row holds at the end and
// which keys reached the cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state/type_ahead.h"

using namespace vorn;
using Ms = TypeAhead::Ms;

namespace {

constexpr Ms kGap{280};

// One step of a run: keys typed at a pace ('\n' is Enter), a wait, or a cover
// the player opens or closes.
struct Step {
    enum Kind { keys, wait, open, close } kind;
    std::string text;
    int ms = 0;
};
Step typed(std::string text, int msPerKey) { return {Step::keys, std::move(text), msPerKey}; }
Step waitMs(int ms) { return {Step::wait, {}, ms}; }
Step opens() { return {Step::open, {}, 0}; }
Step closes() { return {Step::close, {}, 0}; }

class Game {
public:
    explicit Game(std::vector<std::string> opening) : _opening(std::move(opening)) {
        TypeAhead::Hooks h;
        h.now = [this] { return TypeAhead::Clock::time_point(_now); };
        h.gate = [this] {
            if (_lastRun && _now - *_lastRun < kGap) return TypeAhead::Gate::gap;
            return TypeAhead::Gate::open;
        };
        h.gapLeft = [this] { return _lastRun ? std::max(Ms(0), kGap - (_now - *_lastRun)) : Ms(0); };
        h.covered = [this] { return _covered; };
        h.run = [this](const std::string& text) { run(text); };
        _ta = std::make_unique<TypeAhead>(std::move(h));
    }

    void play(const Step& s) {
        switch (s.kind) {
            case Step::keys:
                for (char ch : s.text) {
                    advance(Ms(s.ms));
                    press(ch);
                }
                break;
            case Step::wait: advance(Ms(s.ms)); break;
            case Step::open: cover(); break;
            case Step::close:
                _covered = false;
                settle();
                break;
        }
    }

    std::vector<std::string> ran, told;
    std::string row, coverKeys;
    // The command whose run takes the type-ahead away (a page destroyed).
    std::string destroys;

private:
    void run(const std::string& text) {
        ran.push_back(text);
        _lastRun = _now;
        if (text == destroys) {
            _ta.reset();
            return;
        }
        if (std::find(_opening.begin(), _opening.end(), text) != _opening.end()) cover();
    }
    void cover() {
        _covered = true;
        if (!_ta) return;
        _ta->coverShown();
        settle();
    }
    void settle() {
        if (!_ta) return;
        if (auto r = _ta->settle(trimmed())) {
            told = r->notRun;
            row = r->offered;
        }
    }
    std::string trimmed() const {
        const auto b = row.find_first_not_of(' ');
        if (b == std::string::npos) return {};
        return row.substr(b, row.find_last_not_of(' ') - b + 1);
    }
    void advance(Ms ms) {
        const Ms target = _now + ms;
        while (_ta && _wakeAt && *_wakeAt <= target) {
            _now = *_wakeAt;
            _wakeAt.reset();
            wake();
        }
        _now = target;
    }
    void wake() {
        if (!_ta) return;
        if (const auto next = _ta->wake()) _wakeAt = _now + *next;
    }
    void press(char ch) {
        if (!_ta) return;
        if (_covered && !_ta->keyBelongsToRun()) {
            coverKeys += ch == '\n' ? '|' : ch;
            return;
        }
        _ta->keyTyped();
        if (ch != '\n') {
            row += ch;
            return;
        }
        const std::string text = trimmed();
        if (text.empty()) return;
        row.clear();
        if (_ta->submit(text) == TypeAhead::Sent::waiting && !_wakeAt) wake();
    }

    std::vector<std::string> _opening;
    std::unique_ptr<TypeAhead> _ta;
    Ms _now{100000};
    std::optional<Ms> _lastRun;
    std::optional<Ms> _wakeAt;
    bool _covered = false;
};

struct TypedRun {
    const char* name;
    std::vector<std::string> opening;  // commands that bring something up over the page
    std::vector<Step> steps;
    std::vector<std::string> ran;
    std::vector<std::string> told;
    std::string row;
    std::string coverKeys;  // '|' for an Enter
};

const std::vector<TypedRun>& runs() {
    static const std::vector<TypedRun> table = {
        {"a talk takes none of the keys typed on after it",
         {"talk"},
         {typed("west\ntalk\nscore\nlook\n", 80), waitMs(2000), typed("\n\n", 600), closes()},
         {"west", "talk"}, {"score", "look"}, "score", "||"},
        {"a fight: what waited and what followed is told, the first offered",
         {"east"},
         {typed("east\neast\nlook\nscore\n", 80), waitMs(5000), closes()},
         {"east"}, {"east", "look", "score"}, "east", ""},
        {"a question brought up by quit: nothing runs behind it",
         {"quit"},
         {typed("look\nquit\nscore\nlook\n", 80), waitMs(1500), closes()},
         {"look", "quit"}, {"score", "look"}, "score", ""},
        {"a question at 20 ms a key: the walk typed after quit waits",
         {"quit"},
         {typed("look\nlook\nquit\nn\nlook\n", 20), waitMs(1500), closes()},
         {"look", "look", "quit"}, {"n", "look"}, "n", ""},
        {"an ending page: the way down does not run under it",
         {"use gem"},
         {typed("use gem\ndown\n", 80), waitMs(3000), closes()},
         {"use gem"}, {"down"}, "down", ""},
        {"letters typed on without their Enter count as one more",
         {"talk"},
         {typed("talk\nscore\nsco", 60), waitMs(1000), closes()},
         {"talk"}, {"score", "sco"}, "score", ""},
        {"a typist who never pauses keeps the run: every key is the row's",
         {"talk"},
         {typed("talk\nscore\nlook\nscore\nlook\nscore\n", 150), waitMs(1000), closes()},
         {"talk"}, {"score", "look", "score", "look", "score"}, "score", ""},
        {"after the pause, the next key is the cover's",
         {"talk"},
         {typed("talk\nsc", 80), waitMs(500), typed("x\n", 100), closes()},
         {"talk"}, {}, "sc", "x|"},
        {"a panel the player opens while commands wait: they are held and told",
         {},
         {typed("look\nscore\n", 40), opens(), waitMs(1000), closes()},
         {"look"}, {"score"}, "score", ""},
        {"a guide that opens while nobody types takes the very next key",
         {},
         {waitMs(1000), opens(), typed("x", 100), closes()},
         {}, {}, "", "x"},
        {"map inside a run: each runs once, in order, nothing is told",
         {},
         {typed("look\nmap\nscore\nmap\n", 40), waitMs(2000)},
         {"look", "map", "score", "map"}, {}, "", ""},
        {"commands typed after the cover closed run as usual",
         {"talk"},
         {typed("talk\n", 80), waitMs(1000), closes(), typed("\n", 100), waitMs(400), typed("look\n", 80), waitMs(400)},
         {"talk", "look"}, {}, "", ""},
    };
    return table;
}

}  // namespace

TEST(TypeAheadRuns, EachRunsAsTypedOrIsToldAndOffered) {
    for (const TypedRun& r : runs()) {
        SCOPED_TRACE(r.name);
        Game g(r.opening);
        for (const Step& s : r.steps) g.play(s);
        EXPECT_EQ(g.ran, r.ran);
        EXPECT_EQ(g.told, r.told);
        EXPECT_EQ(g.row, r.row);
        EXPECT_EQ(g.coverKeys, r.coverKeys);
    }
}

// A command may take the page away (the title comes back): what waited after it
// never runs, and nothing touches what is gone.
TEST(TypeAheadRuns, APageDestroyedWhileCommandsWaitRunsNothingMore) {
    Game g({});
    g.destroys = "quit";
    for (const Step& s : {typed("look\nquit\nscore\nlook\n", 30), waitMs(3000)}) g.play(s);
    EXPECT_EQ(g.ran, (std::vector<std::string>{"look", "quit"}));
    EXPECT_TRUE(g.told.empty());
}

// Held commands are given back once, and only once the way is free.
TEST(TypeAheadRuns, HeldCommandsAreGivenBackOnceTheGameTakesCommandsAgain) {
    auto now = TypeAhead::Clock::time_point(Ms(1000));
    bool covered = true;
    auto gate = TypeAhead::Gate::open;
    std::vector<std::string> ran;
    TypeAhead ta({[&] { return now; }, [&] { return gate; }, [] { return Ms(0); }, [&] { return covered; },
                  [&](const std::string& t) { ran.push_back(t); }});
    EXPECT_EQ(ta.submit("look"), TypeAhead::Sent::held);
    EXPECT_FALSE(ta.settle(""));
    covered = false;
    gate = TypeAhead::Gate::closed;  // a fight still on its way
    EXPECT_FALSE(ta.settle(""));
    gate = TypeAhead::Gate::open;
    const auto r = ta.settle("");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->notRun, (std::vector<std::string>{"look"}));
    EXPECT_EQ(r->offered, "look");
    EXPECT_FALSE(ta.settle("lo"));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(ta.submit("look"), TypeAhead::Sent::ran);
    EXPECT_EQ(ran, (std::vector<std::string>{"look"}));
}
