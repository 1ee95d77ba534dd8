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

// One step of a run: keys typed at a pace ('\n' is Enter, '\b' Backspace, '\x1b'
// Escape), a wait, a key held down, or a cover the player opens or closes.
struct Step {
    enum Kind { keys, wait, hold, open, close } kind;
    std::string text;
    int ms = 0;
    int repeats = 0;
    KeyRoute::Cover cover = KeyRoute::Cover::overRow;
};
Step typed(std::string text, int msPerKey) { return {Step::keys, std::move(text), msPerKey}; }
Step waitMs(int ms) { return {Step::wait, {}, ms}; }
// The key pressed after `ms`, then repeated by the keyboard every 40 ms.
Step held(char key, int ms, int repeats) { return {Step::hold, std::string(1, key), ms, repeats}; }
// A guide the page lays over itself (the row shows beneath), or a panel the player opens.
Step opens(KeyRoute::Cover cover = KeyRoute::Cover::overRow) { return {Step::open, {}, 0, 0, cover}; }
Step closes() { return {Step::close, {}, 0}; }

using Cover = KeyRoute::Cover;

// What a command brings up over the page: a talk (the row shows beneath it), a
// question or a page that keeps its keys, or a fight, which comes after its intro.
struct Opening {
    std::string command;
    Cover cover = Cover::overRow;
};
constexpr Ms kIntro{1200};

KeyRoute::Kind kindOf(char ch) {
    switch (ch) {
        case '\n': return KeyRoute::Kind::enter;
        case ' ': return KeyRoute::Kind::space;
        case '\b': return KeyRoute::Kind::erase;
        case '\x1b': return KeyRoute::Kind::escape;
        default: return KeyRoute::Kind::letter;
    }
}

class Game {
public:
    explicit Game(std::vector<Opening> opening) : _opening(std::move(opening)) {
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
                    press(ch, false);
                }
                break;
            case Step::wait: advance(Ms(s.ms)); break;
            case Step::hold:
                advance(Ms(s.ms));
                press(s.text[0], false);
                for (int i = 0; i < s.repeats; ++i) {
                    advance(Ms(40));
                    press(s.text[0], true);
                }
                break;
            case Step::open: cover(s.cover); break;
            case Step::close:
                _covered = false;
                _fightAt.reset();
                if (_ta) _ta->keys().coverGone();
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
        for (const Opening& o : _opening) {
            if (o.command != text) continue;
            cover(o.cover);
            if (o.cover == Cover::fight) _fightAt = _now + kIntro;
        }
    }
    void cover(Cover kind) {
        _covered = true;
        _cover = kind;
        if (!_ta) return;
        _ta->keys().coverShown();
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
        for (;;) {
            std::optional<Ms> next;
            if (_ta && _wakeAt) next = *_wakeAt;
            if (_fightAt && (!next || *_fightAt < *next)) next = *_fightAt;
            if (!next || *next > target) break;
            _now = *next;
            if (_fightAt && *_fightAt == _now) {
                _fightAt.reset();
                cover(Cover::fight);  // the intro gives way to the fight
            } else {
                _wakeAt.reset();
                wake();
            }
        }
        _now = target;
    }
    void wake() {
        if (!_ta) return;
        if (const auto next = _ta->wake()) _wakeAt = _now + *next;
    }
    void press(char ch, bool repeat) {
        if (!_ta) return;
        const KeyRoute::Kind kind = kindOf(ch);
        if (_covered) {
            switch (_ta->keys().route(kind, repeat, _cover, row.empty())) {
                case KeyRoute::To::cover: coverKeys += ch == '\n' ? '|' : ch == '\x1b' ? '^' : ch; return;
                case KeyRoute::To::nowhere: return;
                case KeyRoute::To::row: break;
            }
        } else if (KeyRoute::types(kind)) {
            _ta->keys().typedInRow(kind);
        } else {
            return;
        }
        if (ch == '\b') {
            if (!row.empty()) row.pop_back();
            return;
        }
        if (ch != '\n') {
            row += ch;
            return;
        }
        const std::string text = trimmed();
        if (text.empty()) return;
        row.clear();
        if (_ta->submit(text) == TypeAhead::Sent::waiting && !_wakeAt) wake();
    }

    std::vector<Opening> _opening;
    std::unique_ptr<TypeAhead> _ta;
    Ms _now{100000};
    std::optional<Ms> _lastRun;
    std::optional<Ms> _wakeAt;
    std::optional<Ms> _fightAt;
    bool _covered = false;
    Cover _cover = Cover::overRow;
};

struct TypedRun {
    std::string name;
    std::vector<Opening> opening;  // commands that bring something up over the page
    std::vector<Step> steps;
    std::vector<std::string> ran;
    std::vector<std::string> told;
    std::string row;
    std::string coverKeys;  // '|' for an Enter, '^' for Escape
};

const std::vector<TypedRun>& runs() {
    static const std::vector<TypedRun> table = {
        {"a talk takes none of the keys typed on after it; Enters after the pause are its own",
         {{"talk"}},
         {typed("west\ntalk\nscore\nlook\n", 80), waitMs(2000), typed("\n\n", 600), closes()},
         {"west", "talk"}, {"score", "look"}, "score", "||"},
        {"a fight: what waited and what followed is told, the first offered",
         {{"east", Cover::fight}},
         {typed("east\neast\nlook\nscore\n", 80), waitMs(5000), closes()},
         {"east"}, {"east", "look", "score"}, "east", ""},
        {"a question brought up by quit: nothing runs behind it",
         {{"quit", Cover::keepsKeys}},
         {typed("look\nquit\nscore\nlook\n", 80), waitMs(1500), closes()},
         {"look", "quit"}, {"score", "look"}, "score", ""},
        {"a question at 20 ms a key: the walk typed after quit waits",
         {{"quit", Cover::keepsKeys}},
         {typed("look\nlook\nquit\nn\nlook\n", 20), waitMs(1500), closes()},
         {"look", "look", "quit"}, {"n", "look"}, "n", ""},
        {"an ending page: the way down does not run under it",
         {{"use gem", Cover::keepsKeys}},
         {typed("use gem\ndown\n", 80), waitMs(3000), closes()},
         {"use gem"}, {"down"}, "down", ""},
        {"letters typed on without their Enter count as one more",
         {{"talk"}},
         {typed("talk\nscore\nsco", 60), waitMs(1000), closes()},
         {"talk"}, {"score", "sco"}, "score", ""},
        {"a word begun before a pause is finished in the row: its Enter never reaches the talk",
         {{"talk"}},
         {typed("talk\nsc", 80), waitMs(500), typed("ore\n", 100), waitMs(1000), closes()},
         {"talk"}, {"score"}, "score", ""},
        {"a letter typed long after the talk opened is still no key of the talk's",
         {{"talk"}},
         {typed("talk\n", 80), waitMs(5000), typed("look\n", 80), closes()},
         {"talk"}, {"look"}, "look", ""},
        {"letters typed and taken back leave the talk its Enter",
         {{"talk"}},
         {typed("talk\n", 80), waitMs(1000), typed("lo\b\b", 80), waitMs(300), typed("\n", 80), closes()},
         {"talk"}, {}, "", "|"},
        {"Space inside a command is the command's; alone, after the pause, it is the talk's",
         {{"talk"}},
         {typed("talk\n", 80), waitMs(1000), typed("use gem\n", 80), waitMs(1000), typed(" ", 80), closes()},
         {"talk"}, {"use gem"}, "use gem", " "},
        {"Escape closes what came up even with letters waiting in the row",
         {{"talk"}},
         {typed("talk\n", 80), waitMs(1000), typed("lo", 80), typed("\x1b", 300), closes()},
         {"talk"}, {}, "lo", "^"},
        {"a guide that opens while nobody types takes the very next key",
         {},
         {waitMs(1000), opens(), typed("\n", 100), closes()},
         {}, {}, "", "|"},
        {"a guide that opens inside a command leaves it whole in the row",
         {},
         {typed("lo", 60), opens(), typed("ok\n", 60), waitMs(1000), closes()},
         {}, {"look"}, "look", ""},
        {"a held Return never runs through a talk, neither the one that opened it nor one pressed on it",
         {{"talk"}},
         {held('\n', 80, 0), waitMs(0), typed("talk", 60), held('\n', 60, 40), waitMs(1000), held('\n', 0, 40),
          closes()},
         {"talk"}, {}, "", "|"},
        {"a panel the player opens while commands wait: they are held and told",
         {},
         {typed("look\nscore\n", 40), opens(Cover::keepsKeys), waitMs(1000), closes()},
         {"look"}, {"score"}, "score", ""},
        {"map inside a run: each runs once, in order, nothing is told",
         {},
         {typed("look\nmap\nscore\nmap\n", 40), waitMs(2000)},
         {"look", "map", "score", "map"}, {}, "", ""},
        {"commands typed after the cover closed run as usual",
         {{"talk"}},
         {typed("talk\n", 80), waitMs(1000), closes(), typed("\n", 100), waitMs(400), typed("look\n", 80), waitMs(400)},
         {"talk", "look"}, {}, "", ""},
        {"a fight the player has looked at takes its own letters",
         {{"east", Cover::fight}},
         {typed("east\n", 80), waitMs(4000), typed("w", 80), waitMs(1000), typed("\n", 80), closes()},
         {"east"}, {}, "", "w|"},
    };
    return table;
}

// Typed as players type: commands a glance apart, into everything a command can
// bring up. Nothing is split between the row and the cover, nothing reaches the
// cover, nothing runs under it, and all of it is told in order.
std::vector<TypedRun> rhythms() {
    std::vector<TypedRun> out;
    const std::vector<std::pair<const char*, Opening>> covers = {
        {"a talk", {"talk"}}, {"a question", {"quit", Cover::keepsKeys}}, {"an ending page", {"use gem", Cover::keepsKeys}}, {"a fight", {"south", Cover::fight}}};
    for (const auto& [what, opening] : covers) {
        for (int between : {0, 150, 300, 350, 400, 700, 1500}) {
            for (int perKey : {20, 80}) {
                TypedRun r;
                r.name = std::string(what) + ", " + std::to_string(between) + " ms between commands, " +
                         std::to_string(perKey) + " ms a key";
                r.opening = {opening};
                r.steps = {typed(opening.command + "\n", perKey), waitMs(between), typed("look\n", perKey),
                           waitMs(between), typed("score\n", perKey), waitMs(between), typed("lo", perKey),
                           waitMs(3000), closes()};
                r.ran = {opening.command};
                r.told = {"look", "score", "lo"};
                r.row = "look";
                out.push_back(std::move(r));
            }
        }
    }
    // A command's first key just before and just after the cover appears.
    for (int lead : {-30, -1, 0, 1, 30}) {
        TypedRun r;
        r.name = "a guide " + std::to_string(lead) + " ms from the first key of a command";
        r.steps = {typed("score\n", 40), waitMs(500)};
        if (lead <= 0) r.steps.push_back(opens());
        r.steps.push_back(typed("l", std::max(lead, 0)));
        if (lead > 0) r.steps.push_back(opens());
        r.steps.insert(r.steps.end(), {typed("ook\n", 40), waitMs(1000), closes()});
        r.ran = {"score"};
        r.told = {"look"};
        r.row = "look";
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

TEST(TypeAheadRuns, EachRunsAsTypedOrIsToldAndOffered) {
    std::vector<TypedRun> all = runs();
    for (TypedRun& r : rhythms()) all.push_back(std::move(r));
    for (const TypedRun& r : all) {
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

namespace {

// Keys pressed on one cover, with the history that decides whom they belong to.
// Each press says where it went: 'r' the row, 'c' the cover, '-' nowhere.
class Keyboard {
public:
    Keyboard() : _route({[this] { return KeyRoute::Clock::time_point(_now); }, [] { return false; }}) {}

    // A command typed into the row and sent, `ms` a key.
    void typeInRow(const std::string& keys, int ms) {
        for (char ch : keys) {
            _now += Ms(ms);
            _route.typedInRow(kindOf(ch));
        }
    }
    void show() { _route.coverShown(); }
    void click() { _route.looked(); }
    void wait(int ms) { _now += Ms(ms); }
    // Keys typed on the cover, `ms` apart.
    std::string type(const std::string& keys, int ms, Cover cover) {
        std::string went;
        for (char ch : keys) {
            _now += Ms(ms);
            went += to(press(ch, false, cover));
        }
        return went;
    }
    // A key held down: its press, then after the keyboard's delay `repeats`
    // repeats 40 ms apart, as the window system sends them: marked, or late, as
    // fresh presses that share their release's timestamp.
    std::string hold(char ch, int repeats, bool late, Cover cover) {
        std::string went;
        _now += Ms(40);
        went += to(press(ch, false, cover));
        _now += Ms(500);
        for (int i = 0; i < repeats; ++i) {
            _now += Ms(40);
            _repeats.released(scanCode(ch), stamp());  // the pair's release, then its press, at one time
            went += to(press(ch, !late, cover));
        }
        return went;
    }

private:
    std::uint64_t stamp() const { return static_cast<std::uint64_t>(_now.count()); }
    static unsigned scanCode(char ch) { return 8u + static_cast<unsigned char>(ch); }
    KeyRoute::To press(char ch, bool marked, Cover cover) {
        const bool repeat = _repeats.isRepeat(scanCode(ch), stamp(), marked);
        if (!repeat) _repeats.pressed(scanCode(ch), stamp());
        const KeyRoute::To to = _route.route(kindOf(ch), repeat, cover, _row.empty());
        if (to == KeyRoute::To::row) _row = ch == '\n' ? std::string() : _row + ch;
        return to;
    }
    static char to(KeyRoute::To t) { return t == KeyRoute::To::row ? 'r' : t == KeyRoute::To::cover ? 'c' : '-'; }

    Ms _now{100000};
    KeyRoute _route;
    KeyRepeats _repeats;
    std::string _row;
};

}  // namespace

// Each kind of cover, met typing blind or after a look, with a letter then Enter,
// a letter then Space, and a digit then Enter. Typed blind, a command goes whole
// to the row on every cover. After a look, a key is for what is on top: only
// where the row shows beneath does a letter begin a command there, a fight takes
// its own letters, and anything else ignores letters and keeps its Enter and Space.
TEST(KeyRoutes, AKeyGoesToTheRowTypedBlindAndToWhatIsOnTopAfterALook) {
    // Typed blind: the command comes on a moment after the last. After a look: a
    // pause, or a click that opened what is on top, however quick.
    enum class History { blind, paused, clicked };
    struct Row {
        Cover cover;
        History history;
        std::string keys;
        std::string went;
    };
    std::vector<Row> table;
    const std::vector<std::pair<Cover, std::string>> looked = {
        {Cover::overRow, "rr"}, {Cover::fight, "cc"}, {Cover::keepsKeys, "-c"}};
    for (const auto& [cover, went] : looked) {
        for (const char* keys : {"w\n", "w ", "1\n"}) {
            table.push_back({cover, History::blind, keys, "rr"});
            table.push_back({cover, History::paused, keys, went});
            table.push_back({cover, History::clicked, keys, went});
        }
    }
    const char* names[] = {"where the row shows", "a fight", "what keeps its keys"};
    const char* histories[] = {", typed blind: ", ", after a pause: ", ", opened by a click: "};
    for (const Row& r : table) {
        SCOPED_TRACE(std::string(names[static_cast<int>(r.cover)]) + histories[static_cast<int>(r.history)] +
                     (r.keys[1] == '\n' ? r.keys.substr(0, 1) + " Enter" : r.keys.substr(0, 1) + " Space"));
        Keyboard k;
        k.typeInRow("east\n", 60);
        switch (r.history) {
            case History::blind:
                k.wait(100);
                k.show();
                EXPECT_EQ(k.type(r.keys, 700, r.cover), r.went);
                break;
            case History::paused:
                k.wait(3000);
                k.show();
                EXPECT_EQ(k.type(r.keys, 3000, r.cover), r.went);
                break;
            case History::clicked:
                k.wait(300);
                k.click();
                k.show();
                EXPECT_EQ(k.type(r.keys, 300, r.cover), r.went);
                break;
        }
    }
}

// Return held after the command that brought the cover up, or pressed and held
// on the cover after a look: whether the window system marks the repeats or
// they arrive late as fresh presses, none of them presses anything on it.
TEST(KeyRoutes, AHeldReturnRunsThroughNothing) {
    for (Cover cover : {Cover::overRow, Cover::fight, Cover::keepsKeys}) {
        for (bool late : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(cover)) + (late ? ", repeats late" : ", repeats marked"));
            {
                // The press went to the row and sent the command; the cover came up under the held key.
                Keyboard k;
                k.typeInRow("talk\n", 60);
                k.show();
                const std::string went = k.hold('\n', 75, late, cover);
                EXPECT_EQ(went.find('c'), std::string::npos) << went;
            }
            {
                Keyboard k;
                k.wait(3000);
                k.show();
                k.wait(3000);
                const std::string went = k.hold('\n', 75, late, cover);
                EXPECT_EQ(went, "c" + std::string(75, '-'));
            }
        }
    }
}

// Only a keyboard's key held past its delay repeats: two taps a program sends
// within one millisecond share a timestamp too, and stay two presses.
TEST(KeyRoutes, ALatePressIsARepeatOnlyOfAKeyHeldDown) {
    struct Case {
        const char* what;
        unsigned key;
        std::uint64_t pressedAt, releasedAt, nextAt;
        unsigned nextKey;
        bool repeat;
    };
    const Case cases[] = {
        {"held, the pair late", 38, 1000, 1500, 1500, 38, true},
        {"tapped twice in one millisecond", 38, 1000, 1000, 1000, 38, false},
        {"tapped, then pressed again later", 38, 1000, 1080, 1200, 38, false},
        {"held, then another key at the release's time", 38, 1000, 1500, 1500, 56, false},
        // A program's clicks, stamped as it sends them: a slow press stretches the hold.
        {"made up by a program, no keyboard's key", 0, 1000, 1500, 1500, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyRepeats r;
        EXPECT_FALSE(r.isRepeat(c.key, c.pressedAt, false));
        r.pressed(c.key, c.pressedAt);
        r.released(c.key, c.releasedAt);
        EXPECT_EQ(r.isRepeat(c.nextKey, c.nextAt, false), c.repeat);
        EXPECT_TRUE(r.isRepeat(c.nextKey, c.nextAt, true)) << "a marked repeat is one";
    }
}
