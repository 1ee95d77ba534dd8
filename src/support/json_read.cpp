#include "support/json_read.h"

#include <cmath>
#include <limits>

namespace vorn {

namespace {

// Where the text first opens more than `limit` arrays and objects at once, if it
// does. A bracket inside a string is text, not a level. The library stops at the
// first syntax error, so whatever it would build nests no deeper than this count.
std::optional<std::size_t> firstTooDeep(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped character belongs to the string
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > limit) return i;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return std::nullopt;
}

}  // namespace

Json parseJson(std::string_view text) {
    if (const auto at = firstTooDeep(text, kMaxJsonDepth)) {
        throw JsonParseError("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at byte " +
                             std::to_string(*at + 1));
    }
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        throw JsonParseError(e.what());
    }
}

std::optional<Json> tryParseJson(std::string_view text, std::string* why) {
    try {
        return parseJson(text);
    } catch (const JsonParseError& e) {
        if (why) *why = e.what();
        return std::nullopt;
    }
}

std::string jsonTextForm(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

std::optional<std::int64_t> jsonWholeNumber(const Json& v, std::int64_t lo, std::int64_t hi) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        const auto s = static_cast<std::int64_t>(u);
        if (s < lo || s > hi) return std::nullopt;
        return s;
    }
    if (v.is_number_integer()) {
        const auto s = v.get<std::int64_t>();
        if (s < lo || s > hi) return std::nullopt;
        return s;
    }
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        if (!std::isfinite(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi)) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

int saturateToInt(std::int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

JsonReader::JsonReader(const Json& object, std::string what) : _obj(object), _what(std::move(what)) {
    if (!_obj.is_object()) throw TypeError(_what + ": expected a JSON object");
}

const Json* JsonReader::get(std::string_view key) const {
    auto it = _obj.find(key);
    if (it == _obj.end() || it->is_null()) return nullptr;
    return &*it;
}

bool JsonReader::has(std::string_view key) const { return get(key) != nullptr; }

void JsonReader::fail(std::string_view key, std::string_view expected) const {
    throw TypeError(_what + ": \"" + std::string(key) + "\" must be " + std::string(expected));
}

std::string JsonReader::text(std::string_view key) const {
    const Json* v = get(key);
    if (!v) fail(key, "a text (required)");
    if (!v->is_string()) fail(key, "a text");
    return v->get<std::string>();
}

std::optional<std::string> JsonReader::optText(std::string_view key) const {
    const Json* v = get(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(key, "a text");
    return v->get<std::string>();
}

std::string JsonReader::textOr(std::string_view key, std::string_view fallback) const {
    auto t = optText(key);
    return t ? *t : std::string(fallback);
}

std::optional<int> JsonReader::optWhole(std::string_view key) const {
    const Json* v = get(key);
    if (!v) return std::nullopt;
    if (!v->is_number()) fail(key, "a number");
    auto n = jsonWholeNumber(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!n) fail(key, "a number within the 32-bit range");
    return static_cast<int>(*n);
}

int JsonReader::whole(std::string_view key) const {
    if (!has(key)) fail(key, "a number (required)");
    return *optWhole(key);
}

int JsonReader::wholeOr(std::string_view key, int fallback) const {
    auto n = optWhole(key);
    return n ? *n : fallback;
}

double JsonReader::realOr(std::string_view key, double fallback) const {
    const Json* v = get(key);
    if (!v) return fallback;
    if (!v->is_number()) fail(key, "a number");
    return v->get<double>();
}

bool JsonReader::boolOr(std::string_view key, bool fallback) const {
    const Json* v = get(key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(key, "true or false");
    return v->get<bool>();
}

int JsonReader::integerOr(std::string_view key, int fallback) const {
    const Json* v = get(key);
    if (!v) return fallback;
    if (!v->is_number_integer()) fail(key, "a JSON integer");
    auto n = jsonWholeNumber(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!n) fail(key, "an integer within the 32-bit range");
    return static_cast<int>(*n);
}

std::vector<std::string> JsonReader::textList(std::string_view key) const {
    std::vector<std::string> out;
    const Json* v = array(key);
    if (!v) return out;
    out.reserve(v->size());
    for (const auto& e : *v) out.push_back(jsonTextForm(e));
    return out;
}

const Json* JsonReader::object(std::string_view key) const {
    const Json* v = get(key);
    if (v && !v->is_object()) fail(key, "a JSON object");
    return v;
}

const Json* JsonReader::array(std::string_view key) const {
    const Json* v = get(key);
    if (v && !v->is_array()) fail(key, "a JSON array");
    return v;
}

}  // namespace vorn
