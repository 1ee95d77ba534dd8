#pragma once
// Where a line of drawn text may end, for game_text's line breaker and for its
// check that no drawn line ends inside a word (both ask the same question, so a
// word the breaker keeps whole is one the check knows), and where the lines of
// a balanced paragraph end.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <QChar>
#include <QString>
#include <QTextBoundaryFinder>

namespace vorn::text_breaks {

struct WordRules {
    // A name the player chooses by (an item, a target), in Japanese: see WordEdges::at.
    bool japaneseName = false;
    // A name in Chinese or Japanese that holds a space ("Site 口粮包") has its
    // words set apart by it: its lines end at a space, and only where a part
    // is too wide for a line anywhere else the language allows.
    bool spacesFirst = false;
};

// Whether a name of these rules breaks at its spaces first.
bool breaksAtSpacesFirst(const QString& para, const WordRules& rules);

// The edges of the words of one paragraph.
class WordEdges {
public:
    WordEdges(const QString& para, WordRules rules);
    // Whether `pos` lies between two words (the paragraph's ends count as edges).
    bool at(int pos);

private:
    const QString& _para;
    WordRules _rules;
    bool _bySpaces;
    QTextBoundaryFinder _words;
};

// Where a new line may start: a line-break opportunity that is also a word edge.
std::vector<int> lineStarts(const QString& para, const WordRules& rules);

// The lines of a balanced paragraph: `count` of them (as many as filling them
// took), about equally long, ending after a clause where that costs the lines
// little evenness. Each line costs the square of the room it leaves; a line
// that ends inside a clause costs as much as leaving a quarter of the width, and
// as much again when it ends in a word of a letter or two ("en", "a", "of"),
// which reads as the start of what follows.
// `starts` are the paragraph's lineStarts; empty when no such lines fit.
std::vector<std::pair<int, int>> balancedLines(const QString& para, const std::vector<int>& starts, std::size_t count,
                                               double width, const std::function<bool(int, int)>& fits,
                                               const std::function<double(int, int)>& widthOf);

// Japanese breaks between any two kana, so the line breaker alone may leave the
// tail of a hiragana word on the last line ("…あなただ|けだ。"). A last line that
// starts inside a run of hiragana and holds no more than this many letters is
// such a fragment.
inline constexpr int kShortKanaTail = 4;
// How far back the phrase the fragment belongs to is looked for.
inline constexpr int kKanaPhraseReach = 10;

bool isHiraganaRun(QChar c);
int lettersIn(const QString& para, int from, int to);
// Where the phrase around `cut` begins: back over the hiragana the cut falls
// among, then over the kanji or katakana they are the ending of ("下りていった"),
// up to punctuation, a space or a particle. -1 when that lies at or before
// `floor`, or too far back to tell.
int kanaPhraseStart(const QString& para, int cut, int floor);

}  // namespace vorn::text_breaks
