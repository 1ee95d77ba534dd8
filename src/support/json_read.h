#pragma once
// Reading JSON that comes from outside the program, and strict readers for the
// world files. A key holds nothing (absent or null) or a value of the kind asked
// for; anything else fails the whole load with a TypeError naming the record.
// Whole numbers accept any JSON number and cut toward zero.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/errors.h"

namespace vorn {

using Json = nlohmann::ordered_json;

// How deep JSON from outside may nest. The game's own files nest a handful of
// levels (the world files five); the library copies, dumps and compares a value by
// recursing once per level, so a file nested tens of thousands deep runs the
// stack out before any window shows. 512 levels is far past any real file, and
// copying and dumping a value that deep takes under 2 MiB of stack even in a
// sanitizer build (under 256 KiB in a release one): a quarter of the 8 MiB the
// main thread, where every outside file is read, has.
inline constexpr int kMaxJsonDepth = 512;

// Text the game does not take as JSON: a syntax error, a number no type can
// hold, or nesting deeper than kMaxJsonDepth. The text says which and where.
class JsonParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every JSON text read from a file or a stored document goes through here. The
// nesting is measured on the text first, without recursion, so nothing too deep
// is ever built; only then does the library parse it.
Json parseJson(std::string_view text);
// The same, with nullopt (and the reason in `why`) where parseJson throws.
std::optional<Json> tryParseJson(std::string_view text, std::string* why = nullptr);

// What can still be read of a stored document that does not parse whole: cut
// short, nested past `maxDepth`, or broken further on. Every value that ended
// before the fault is kept, inside the outermost container as far as it got;
// a container still open below that one is dropped, since its end is unknown.
struct SalvagedJson {
    Json value;          // null when nothing could be read
    bool whole = false;  // the text parsed completely, within the depth
};
SalvagedJson salvageJson(std::string_view text, int maxDepth = 64);

// The text form of any JSON value: a text as it stands, 5 as "5", null as "null".
std::string jsonTextForm(const Json& v);

// A whole number from any JSON number, cut toward zero; nullopt when the value is not
// a number or does not fit in the target range.
std::optional<std::int64_t> jsonWholeNumber(const Json& v, std::int64_t lo, std::int64_t hi);

// Saturating conversion for values the game computes or reads leniently (saves).
int saturateToInt(std::int64_t v);

class JsonReader {
public:
    // `what` names the record in error texts, e.g. "Item potion_small".
    JsonReader(const Json& object, std::string what);

    const std::string& what() const { return _what; }
    const Json& json() const { return _obj; }

    // Present and not null.
    bool has(std::string_view key) const;
    // The value under the key, or nullptr when absent or null.
    const Json* get(std::string_view key) const;

    std::string text(std::string_view key) const;  // required
    std::string textOr(std::string_view key, std::string_view fallback) const;
    std::optional<std::string> optText(std::string_view key) const;

    int whole(std::string_view key) const;  // required
    int wholeOr(std::string_view key, int fallback) const;
    std::optional<int> optWhole(std::string_view key) const;

    double realOr(std::string_view key, double fallback) const;
    bool boolOr(std::string_view key, bool fallback) const;

    // JSON integers only (no fraction, no exponent): the sprite file's rule.
    int integerOr(std::string_view key, int fallback) const;

    // A JSON array whose elements are taken in their text form; none gives empty.
    std::vector<std::string> textList(std::string_view key) const;

    // Kind checks that return the value or nullptr when absent/null.
    const Json* object(std::string_view key) const;
    const Json* array(std::string_view key) const;

    [[noreturn]] void fail(std::string_view key, std::string_view expected) const;

private:
    const Json& _obj;
    std::string _what;
};

}  // namespace vorn
