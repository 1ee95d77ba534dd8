#pragma once
// Strict readers for the world files. A key holds nothing (absent or null) or a value
// of the kind asked for; anything else fails the whole load with a TypeError naming
// the record. Whole numbers accept any JSON number and cut toward zero.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/errors.h"

namespace vorn {

using Json = nlohmann::ordered_json;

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
