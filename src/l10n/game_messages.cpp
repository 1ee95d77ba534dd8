#include "l10n/game_messages.h"

#include <mutex>
#include <optional>
#include <set>

#include "support/diagnostics.h"
#include "support/json_read.h"

namespace vorn {
namespace {

struct Cache {
    std::optional<std::string> tag;
    MessagesPtr catalogue;
};

Cache& cache() {
    static Cache c;
    return c;
}

// A candidate file counts only when it is an object of texts throughout; `why`
// tells what is wrong with one that does not.
std::optional<GameMessages::Table> readCatalogue(const AssetBundle& assets, const std::string& tag,
                                                 std::string* why = nullptr) {
    auto refuse = [why](std::string reason) -> std::optional<GameMessages::Table> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    try {
        const Json doc = parseJson(assets.loadString(GameMessages::assetPath(tag)));
        if (!doc.is_object()) return refuse("not a JSON object");
        GameMessages::Table table;
        for (const auto& [key, value] : doc.items()) {
            if (!value.is_string()) return refuse("\"" + key + "\" is not a text");
            table.set(key, value.get<std::string>());
        }
        return table;
    } catch (const AssetUnreadable& e) {
        return refuse(e.reason());
    } catch (const AssetNotFound&) {
        return refuse("missing");
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
}

// One line per catalogue and reason in a run: every new session loads the
// catalogue again, and the same fault need not be told each time.
void warnCatalogueOnce(const std::string& tag, const std::string& why, const std::string& outcome) {
    static std::mutex m;
    static std::set<std::string> told;
    std::lock_guard lock(m);
    const std::string line = GameMessages::assetPath(tag) + ": " + why + "; " + outcome;
    if (told.insert(line).second) diagnostics::warn(diagnostics::Area::assets, line);
}

// The last code point of UTF-8 text (0 when there is none).
char32_t lastCodePoint(std::string_view s) {
    std::size_t i = s.size();
    while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
    if (i == 0) return 0;
    --i;
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < s.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    return c;
}

// Whether a Korean word ends in a consonant (batchim): 1 when it does, 0 when
// not, -1 when the text does not say (Latin letters, symbols). Digits are read
// as Sino-Korean numerals.
int endsInConsonant(std::string_view word, bool* endsInRieul) {
    *endsInRieul = false;
    const char32_t c = lastCodePoint(word);
    if (c >= 0xAC00 && c <= 0xD7A3) {
        const int final = static_cast<int>((c - 0xAC00) % 28);
        *endsInRieul = final == 8;
        return final != 0 ? 1 : 0;
    }
    if (c >= '0' && c <= '9') {
        // 영 일 이 삼 사 오 육 칠 팔 구
        constexpr int consonant[10] = {1, 1, 0, 1, 0, 0, 1, 1, 1, 0};
        *endsInRieul = c == '1' || c == '7' || c == '8';
        return consonant[c - '0'];
    }
    return -1;
}

// Korean particles written in the tables with both forms, "이(가)", follow a
// placeholder; the word put in decides which one is meant.
struct Particle {
    std::string_view written, afterConsonant, afterVowel;
};
constexpr Particle kParticles[] = {
    {"이(가)", "이", "가"}, {"은(는)", "은", "는"}, {"을(를)", "을", "를"},
    {"과(와)", "과", "와"}, {"이나(나)", "이나", "나"}, {"(이)", "이", ""},
};

std::size_t appendParticle(std::string& out, std::string_view value, std::string_view rest, bool thing) {
    // "에게" ("to", "at") is for beings; a thing takes "에" ("에게는" becomes "에는").
    constexpr std::string_view kToBeing = "에게";
    if (thing && rest.starts_with(kToBeing)) {
        out += "에";
        return kToBeing.size();
    }
    bool rieul = false;
    if (rest.starts_with("(으)로")) {
        const int consonant = endsInConsonant(value, &rieul);
        if (consonant < 0) return 0;
        out += consonant == 1 && !rieul ? "으로" : "로";
        return std::string_view("(으)로").size();
    }
    for (const Particle& p : kParticles) {
        if (!rest.starts_with(p.written)) continue;
        const int consonant = endsInConsonant(value, &rieul);
        if (consonant < 0) return 0;
        out += consonant == 1 ? p.afterConsonant : p.afterVowel;
        return p.written.size();
    }
    return 0;
}

}  // namespace

MessagesPtr GameMessages::load(const std::string& tag, const AssetBundle& assets) {
    Cache& c = cache();
    if (c.catalogue && c.tag == tag) return c.catalogue;
    std::string why;
    auto own = readCatalogue(assets, tag, &why);
    if (tag == "en_US") {
        if (!own) {
            warnCatalogueOnce(tag, why, "sentences show as their keys");
            return std::make_shared<const GameMessages>();
        }
        auto messages = std::make_shared<const GameMessages>(std::move(*own));
        c.tag = tag;
        c.catalogue = messages;
        return messages;
    }
    std::string englishWhy;
    auto english = readCatalogue(assets, "en_US", &englishWhy);
    if (!own) {
        warnCatalogueOnce(tag, why, "English is used instead");
        if (!english) warnCatalogueOnce("en_US", englishWhy, "sentences show as their keys");
        return std::make_shared<const GameMessages>(english ? std::move(*english) : Table());
    }
    // A sentence the language's file lacks is said in English rather than shown as its key.
    if (english) {
        for (const auto& [key, text] : *english) {
            if (!own->contains(key)) own->set(key, text);
        }
    }
    auto messages = std::make_shared<const GameMessages>(std::move(*own));
    c.tag = tag;
    c.catalogue = messages;
    return messages;
}

std::optional<std::string> GameMessages::englishProblem(const AssetBundle& assets) {
    std::string why;
    if (readCatalogue(assets, "en_US", &why)) return std::nullopt;
    return why;
}

void GameMessages::clearCache() {
    cache().tag.reset();
    cache().catalogue.reset();
}

std::string GameMessages::operator[](std::string_view key) const {
    if (const std::string* t = _table.find(std::string(key))) return *t;
    return std::string(key);
}

std::string GameMessages::format(std::string_view templ, const MsgParams& params) {
    if (params.empty()) return std::string(templ);
    std::string out;
    out.reserve(templ.size() + 16);
    std::size_t i = 0;
    while (i < templ.size()) {
        const std::size_t open = templ.find('{', i);
        if (open == std::string_view::npos) break;
        const std::size_t close = templ.find('}', open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view name = templ.substr(open + 1, close - open - 1);
        const MsgArg* value = nullptr;
        for (const auto& [pname, pvalue] : params) {
            if (pname == name) {
                value = &pvalue;
                break;
            }
        }
        if (value) {
            out.append(templ.substr(i, open - i));
            const std::string& text = value->text();
            out.append(text);
            i = close + 1;
            i += appendParticle(out, text, templ.substr(i), value->isThing());
        } else {
            // Not a known placeholder: keep the brace and look again just after it,
            // so "{{name}" still finds "{name}".
            out.append(templ.substr(i, open + 1 - i));
            i = open + 1;
        }
    }
    out.append(templ.substr(i));
    return out;
}

std::string GameMessages::joinList(const std::vector<std::string>& parts) const {
    const std::string separator = listSeparator();
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

std::string GameMessages::msg(std::string_view key, const MsgParams& params) const {
    const std::string* t = _table.find(std::string(key));
    return format(t ? std::string_view(*t) : key, params);
}

}  // namespace vorn
