#include "ui/components/text_breaks.h"

#include <algorithm>
#include <limits>

namespace vorn::text_breaks {

namespace {

// The code point that ends at `pos`.
char32_t codePointBefore(const QString& s, int pos) {
    const QChar c = s.at(pos - 1);
    if (c.isLowSurrogate() && pos >= 2 && s.at(pos - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(s.at(pos - 2), c);
    return c.unicode();
}
char32_t codePointAt(const QString& s, int pos) {
    const QChar c = s.at(pos);
    if (c.isHighSurrogate() && pos + 1 < s.size()) return QChar::surrogateToUcs4(c, s.at(pos + 1));
    return c.unicode();
}

bool isHan(char32_t c) { return QChar::script(c) == QChar::Script_Han; }
bool isHiragana(char32_t c) { return c <= 0xFFFF && isHiraganaRun(QChar(static_cast<char16_t>(c))); }

// Whether the text before `pos` (spaces left out) ends a clause or a sentence.
bool endsPhrase(const QString& para, int pos) {
    while (pos > 0 && para.at(pos - 1).isSpace()) --pos;
    if (pos <= 0) return false;
    switch (para.at(pos - 1).unicode()) {
        case u',': case u';': case u':': case u'.': case u'!': case u'?': case u'\u2014': case u'\u2013':
        case u'\u2026': case u'\u3001': case u'\u3002': case u'\uFF0C': case u'\uFF1B': case u'\uFF1A':
        case u'\uFF01': case u'\uFF1F':
            return true;
        default:
            return false;
    }
}

// Whether the text before `pos` (spaces left out) is a word of one or two
// letters after a space or at the start ("en", "y", "of").
bool endsInShortWord(const QString& para, int pos) {
    int end = pos;
    while (end > 0 && para.at(end - 1).isSpace()) --end;
    if (end == pos) return false;  // no space: not the end of a word set apart
    int start = end;
    while (start > 0 && para.at(start - 1).isLetter()) --start;
    return end - start >= 1 && end - start <= 2 && (start == 0 || para.at(start - 1).isSpace());
}

}  // namespace

bool isHiraganaRun(QChar c) {
    // The prolonged-sound and kana iteration marks continue the word they follow.
    return c.script() == QChar::Script_Hiragana || c.unicode() == 0x30FC || c.unicode() == 0x309D ||
           c.unicode() == 0x309E;
}

int lettersIn(const QString& para, int from, int to) {
    int n = 0;
    for (int i = from; i < to; ++i) n += para.at(i).isLetterOrNumber() ? 1 : 0;
    return n;
}

int kanaPhraseStart(const QString& para, int cut, int floor) {
    const auto isPhraseStem = [](QChar c) {
        return c.script() == QChar::Script_Han || c.script() == QChar::Script_Katakana;
    };
    int p = cut;
    const int reach = cut - kKanaPhraseReach;
    while (p > floor && p > reach && isHiraganaRun(para.at(p - 1))) --p;
    while (p > floor && p > reach && isPhraseStem(para.at(p - 1))) --p;
    const bool edge = p > floor && p > reach;
    return edge ? p : -1;
}

bool breaksAtSpacesFirst(const QString& para, const WordRules& rules) {
    return rules.spacesFirst && std::any_of(para.begin(), para.end(), [](QChar c) { return c.isSpace(); });
}

// The Unicode word rules (all this Qt's finder has: no dictionary) keep a
// katakana run whole but make every kanji and every hiragana a word of its own,
// so they let "堅焼きパン" end a line after 堅 or 焼. That is how Japanese prose
// is set (a line may end between any two characters, the kinsoku rules aside),
// but a name broken so reads as two wrong words. Our names are built of a few
// words: kanji with their okurigana (堅焼き, 光る, 石切り場), katakana words
// and words joined by the particle の (集中の水薬, 霜のお守り). So within a
// Japanese name a line may end before a katakana or Latin word, after の, and
// after a space or punctuation; never between two kanji nor between kanji and
// kana. Every item, monster and companion name then breaks where a reader
// would (堅焼き|パン, 光る|キノコ, 蜂蜜|ケーキ, 自販機の|びっくり菓子), and a
// name with no such edge is one word: its label shrinks to fit it. A lone kanji
// before a katakana word is a prefix of it (子グモ, 金メッキ) and stays with it.
WordEdges::WordEdges(const QString& para, WordRules rules)
    : _para(para), _rules(rules), _bySpaces(breaksAtSpacesFirst(para, rules)), _words(QTextBoundaryFinder::Word, para) {}

bool WordEdges::at(int pos) {
    if (pos <= 0 || pos >= _para.size()) return true;
    // Chinese has no word edges of its own to tell 口粮 from 口|粮: a name that
    // sets its words apart by spaces is broken there.
    if (_bySpaces) return _para.at(pos - 1).isSpace() || _para.at(pos).isSpace();
    _words.setPosition(pos);
    if (!_words.isAtBoundary()) return false;
    if (!_rules.japaneseName) return true;
    const char32_t next = codePointAt(_para, pos);
    const char32_t prev = codePointBefore(_para, pos);
    if (QChar::script(next) == QChar::Script_Katakana && isHan(prev)) {
        // A lone kanji before a katakana word is its prefix (子グモ, 金メッキ).
        const int before = pos - (prev > 0xFFFF ? 2 : 1);
        return before > 0 && isHan(codePointBefore(_para, before));
    }
    if (!isHan(next) && !isHiragana(next)) return true;
    return prev == U'の' || !QChar::isLetterOrNumber(prev);
}

std::vector<int> lineStarts(const QString& para, const WordRules& rules) {
    std::vector<int> out;
    const auto n = para.size();
    if (n < 2) return out;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, para);
    WordEdges words(para, rules);
    for (qsizetype p = lines.toNextBoundary(); p > 0 && p < n; p = lines.toNextBoundary()) {
        if (!(lines.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)) continue;
        if (words.at(static_cast<int>(p))) out.push_back(static_cast<int>(p));
    }
    return out;
}

std::vector<std::pair<int, int>> balancedLines(const QString& para, const std::vector<int>& starts, std::size_t count,
                                               double width, const std::function<bool(int, int)>& fits,
                                               const std::function<double(int, int)>& widthOf) {
    constexpr double kInsideClause = 0.25;
    std::vector<int> at{0};
    at.insert(at.end(), starts.begin(), starts.end());
    at.push_back(static_cast<int>(para.size()));
    const std::size_t m = at.size();
    const double inf = std::numeric_limits<double>::infinity();
    const double inside = (kInsideClause * width) * (kInsideClause * width);
    // cost[j][k]: the best j lines that end at at[k]; from[j][k]: where the last of them starts.
    std::vector<std::vector<double>> cost(count + 1, std::vector<double>(m, inf));
    std::vector<std::vector<std::size_t>> from(count + 1, std::vector<std::size_t>(m, 0));
    cost[0][0] = 0;
    for (std::size_t k = 1; k < m; ++k) {
        double ending = 0;
        if (k + 1 < m) {
            if (!endsPhrase(para, at[k])) ending += inside;
            if (endsInShortWord(para, at[k])) ending += inside;
        }
        for (std::size_t i = 0; i < k; ++i) {
            if (!fits(at[i], at[k])) continue;
            const double room = width - widthOf(at[i], at[k]);
            const double line = room * room + ending;
            for (std::size_t j = 1; j <= count; ++j) {
                if (cost[j - 1][i] + line < cost[j][k]) {
                    cost[j][k] = cost[j - 1][i] + line;
                    from[j][k] = i;
                }
            }
        }
    }
    if (cost[count][m - 1] == inf) return {};
    std::vector<std::pair<int, int>> lines(count);
    std::size_t k = m - 1;
    for (std::size_t j = count; j >= 1; --j) {
        lines[j - 1] = {at[from[j][k]], at[k]};
        k = from[j][k];
    }
    return lines;
}

}  // namespace vorn::text_breaks
