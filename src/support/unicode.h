#pragma once
// UTF-8 text helpers. Players type in eleven languages, so case and white space
// follow Unicode, not ASCII.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::unicode {

// Full lower/upper casing code point by code point; invalid bytes pass through.
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);

bool isSpace(char32_t cp);

// Trims Unicode white space (U+3000 included) from both ends.
std::string trim(std::string_view s);

// Splits on runs of Unicode white space after trimming; empty input gives no words.
std::vector<std::string> splitWhitespace(std::string_view s);

// A name or a reference as they are compared: lower-cased, and the typographic
// apostrophes that names are written with (’ ‘ ʼ) read as the ' a keyboard types.
std::string matchForm(std::string_view s);

// Case-insensitive containment and equality under full lower-casing.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool containsIgnoreCase(std::string_view haystack, std::string_view needle);

// A whole number as players type it: optional sign and ASCII digits, white space
// around allowed; nullopt for anything else or beyond 18 digits.
std::optional<long long> parseInteger(std::string_view s);

}  // namespace vorn::unicode
