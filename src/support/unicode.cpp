/*
 * Walks UTF-8 text one code point at a time with utf8proc and builds its helpers on two loops:
 * mapCase, which rewrites the text, and forEachWord, which finds the stretches between white
 * space. Both use decode, which turns a broken byte into a one-byte step, so bad input neither
 * stops a loop nor gets lost. Comparison and search lower-case both sides, and number parsing
 * starts from trim.
 */
#include "support/unicode.h"

#include <utf8proc.h>

namespace vorn::unicode {
namespace {

// Decodes one code point at s[i]; on invalid input returns the byte as-is and -1 in cp.
utf8proc_ssize_t decode(std::string_view s, std::size_t i, utf8proc_int32_t& cp) {
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    if (n <= 0) {
        cp = -1;
        return 1;
    }
    return n;
}

void append(std::string& out, utf8proc_int32_t cp) {
    utf8proc_uint8_t buf[4];
    auto n = utf8proc_encode_char(cp, buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

// f finishes each valid code point. An ASCII one is already in out and f may change that last
// byte; any other is not yet written and f must append it. Invalid bytes bypass f and are copied.
template <class F>
std::string mapCase(std::string_view s, F f) {
    std::string out;
    // Only a first guess: U+0130 takes two bytes and lower-cases to three.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        utf8proc_int32_t cp;
        auto n = decode(s, i, cp);
        if (cp < 0) {
            out.push_back(s[i]);
        } else if (cp < 0x80) {
            char c = static_cast<char>(cp);
            out.push_back(c);
            f(out, cp, true);
        } else {
            f(out, cp, false);
        }
        i += static_cast<std::size_t>(n);
    }
    return out;
}

}  // namespace

std::string toLower(std::string_view s) {
    return mapCase(s, [](std::string& out, utf8proc_int32_t cp, bool ascii) {
        if (ascii) {
            if (cp >= 'A' && cp <= 'Z') out.back() = static_cast<char>(cp + 32);
            return;
        }
        if (cp == 0x0130) {  // capital I with dot: full mapping keeps the dot as a combining mark
            out.push_back('i');
            append(out, 0x0307);
            return;
        }
        append(out, utf8proc_tolower(cp));
    });
}

std::string toUpper(std::string_view s) {
    return mapCase(s, [](std::string& out, utf8proc_int32_t cp, bool ascii) {
        if (ascii) {
            if (cp >= 'a' && cp <= 'z') out.back() = static_cast<char>(cp - 32);
            return;
        }
        if (cp == 0x00DF) {  // sharp s upper-cases to two letters
            out += "SS";
            return;
        }
        append(out, utf8proc_toupper(cp));
    });
}

std::string matchForm(std::string_view s) {
    std::string out = toLower(s);
    for (std::string_view quote : {"\u2019", "\u2018", "\u02BC"}) {
        // The quote's two or three bytes shrink to one, so the search resumes at at + 1, just
        // behind the new apostrophe.
        for (auto at = out.find(quote); at != std::string::npos; at = out.find(quote, at + 1)) {
            out.replace(at, quote.size(), 1, '\'');
        }
    }
    return out;
}

bool isSpace(char32_t cp) {
    switch (cp) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
            return true;
        default:
            // U+200B, the zero-width space, lies just past this range and so stays part of a word.
            return cp >= 0x2000 && cp <= 0x200A;
    }
}

namespace {
struct Span {
    std::size_t begin, end;
};

// Calls f with byte offsets, end exclusive, for each word in order: two blanks, "ab", a blank and
// "c" give 2 to 4 and 5 to 6. An invalid byte has cp -1 and counts as part of a word.
template <class F>
void forEachWord(std::string_view s, F f) {
    std::size_t i = 0, wordStart = std::string_view::npos;
    while (i < s.size()) {
        utf8proc_int32_t cp;
        auto n = decode(s, i, cp);
        bool space = cp >= 0 && isSpace(static_cast<char32_t>(cp));
        if (space) {
            if (wordStart != std::string_view::npos) {
                f(Span{wordStart, i});
                wordStart = std::string_view::npos;
            }
        } else if (wordStart == std::string_view::npos) {
            wordStart = i;
        }
        i += static_cast<std::size_t>(n);
    }
    // A word that reaches the end of the text has no white space behind it to close it in the
    // loop.
    if (wordStart != std::string_view::npos) f(Span{wordStart, s.size()});
}
}  // namespace

std::string trim(std::string_view s) {
    std::size_t first = std::string_view::npos, last = 0;
    forEachWord(s, [&](Span w) {
        if (first == std::string_view::npos) first = w.begin;
        last = w.end;
    });
    if (first == std::string_view::npos) return {};
    // Cuts from the first word's begin to the last word's end, so white space between words stays.
    return std::string(s.substr(first, last - first));
}

std::vector<std::string> splitWhitespace(std::string_view s) {
    std::vector<std::string> out;
    forEachWord(s, [&](Span w) { out.emplace_back(s.substr(w.begin, w.end - w.begin)); });
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) { return a == b || toLower(a) == toLower(b); }

// An empty needle is found in any haystack.
bool containsIgnoreCase(std::string_view haystack, std::string_view needle) {
    return toLower(haystack).find(toLower(needle)) != std::string::npos;
}

std::optional<long long> parseInteger(std::string_view s) {
    const std::string t = trim(s);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // Refuses an empty text, a lone sign and more than 18 digits, leading zeros included. Eighteen
    // nines stay below the long long limit of about 9.2e18, so neither the sum nor the negation
    // overflows.
    if (i == t.size() || t.size() - i > 18) return std::nullopt;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        // For "-42", i starts at 1 and v goes 0, 4, 42 before the sign is applied.
        v = v * 10 + (t[i] - '0');
    }
    return negative ? -v : v;
}

}  // namespace vorn::unicode
