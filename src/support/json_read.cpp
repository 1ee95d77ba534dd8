/*
 * Parses JSON text, salvages what it can from broken text, and reads typed values out of parsed
 * objects. parseJson scans the nesting before the library builds anything, while salvageJson feeds
 * the library's events to a builder that limits depth as it goes. JsonReader's typed readers fetch
 * through get, so an absent key and a null look alike, and report a wrong kind through fail, which
 * throws a TypeError with the record's name.
 */
#include "support/json_read.h"

#include <cmath>
#include <limits>
#include <vector>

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
                // With limit 2, "[[[" returns index 2, which parseJson reports as byte 3.
                if (++depth > limit) return i;
                break;
            case ']':
            case '}':
                // A stray closing bracket must not take the count below zero, or later levels
                // would be undercounted.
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

namespace {

// Builds the document as the parser reads it, without recursion, and stops at
// the first fault or past the depth.
class SalvageBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit SalvageBuilder(int maxDepth) : _maxDepth(maxDepth) {}

    bool null() override { return put(Json(nullptr)) != nullptr; }
    bool boolean(bool v) override { return put(Json(v)) != nullptr; }
    bool number_integer(number_integer_t v) override { return put(Json(v)) != nullptr; }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)) != nullptr; }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)) != nullptr; }
    bool string(string_t& v) override { return put(Json(v)) != nullptr; }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool key(string_t& k) override {
        _key = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // The outermost value, with any container still open below it taken out.
    Json take() {
        // The path still holds the containers that never closed. The second one is the outermost's
        // latest entry, so removing it drops everything open below as well. For {"a":1,"b":{"c":2
        // the path is the root and b, _topKey is "b", and {"a":1} remains. With only the outermost
        // open, nothing is removed.
        if (_path.size() >= 2) {
            Json& top = *_path.front();
            if (top.is_object()) top.erase(_topKey);
            else if (top.is_array() && !top.empty()) top.erase(top.size() - 1);
        }
        return std::move(_root);
    }

private:
    // Stores a value in the innermost open container, or as the root when none is open, and
    // returns its address for open to keep. Those addresses stay valid because only the innermost
    // container grows; its ancestors gain no entries until it closes.
    Json* put(Json v) {
        if (_path.empty()) {
            _root = std::move(v);
            return &_root;
        }
        Json& top = *_path.back();
        // Saved only at the outermost level, since keys read deeper overwrite _key before take
        // needs it.
        if (_path.size() == 1) _topKey = _key;
        if (top.is_object()) {
            top[_key] = std::move(v);
            return &top[_key];
        }
        top.push_back(std::move(v));
        return &top.back();
    }
    bool open(Json container) {
        if (static_cast<int>(_path.size()) >= _maxDepth) return false;
        _path.push_back(put(std::move(container)));
        return true;
    }
    bool close() {
        _path.pop_back();
        return true;
    }

    int _maxDepth;
    Json _root;
    std::vector<Json*> _path;
    std::string _key;
    std::string _topKey;  // the key of the outermost object's entry being read
};

}  // namespace

// The value is taken even after a failure. Text after a complete document makes `whole` false but
// leaves the value intact.
SalvagedJson salvageJson(std::string_view text, int maxDepth) {
    SalvageBuilder builder(maxDepth);
    SalvagedJson out;
    try {
        out.whole = Json::sax_parse(text, &builder);
    } catch (...) {
        out.whole = false;
    }
    out.value = builder.take();
    return out;
}

std::string jsonTextForm(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

std::optional<std::int64_t> jsonWholeNumber(const Json& v, std::int64_t lo, std::int64_t hi) {
    // Unsigned comes first because is_number_integer is true for unsigned values too. Values above
    // the int64 maximum are refused before the cast could turn them negative.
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
        // Cut before the range check, so 7.9 gives 7, -7.9 gives -7, and 2147483647.9 still fits
        // an int range.
        const double d = std::trunc(v.get<double>());
        if (!std::isfinite(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi)) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// 3000000000 becomes 2147483647 rather than wrapping.
int saturateToInt(std::int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Only a reference to the object is kept, so the object must outlive the reader.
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
    // The kind is checked first so that a text and a number out of range get different messages.
    if (!v->is_number()) fail(key, "a number");
    auto n = jsonWholeNumber(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!n) fail(key, "a number within the 32-bit range");
    return static_cast<int>(*n);
}

int JsonReader::whole(std::string_view key) const {
    // Rules out absent and null, so the optional below holds a value or optWhole has thrown.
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
    // The parser stores 5.0 and 1e3 as floats, so both fail here although whole takes them.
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
    // Elements are not checked for kind: ["a", 5, null] gives "a", "5" and "null".
    for (const auto& e : *v) out.push_back(jsonTextForm(e));
    return out;
}

const Json* JsonReader::object(std::string_view key) const {
    const Json* v = get(key);
    // Absent and null skip the check and return nullptr, so callers must test the result.
    if (v && !v->is_object()) fail(key, "a JSON object");
    return v;
}

const Json* JsonReader::array(std::string_view key) const {
    const Json* v = get(key);
    if (v && !v->is_array()) fail(key, "a JSON array");
    return v;
}

}  // namespace vorn
