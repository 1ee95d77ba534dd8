#include "l10n/game_messages.h"

#include <optional>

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

// A candidate file counts only when it is an object of texts throughout.
std::optional<GameMessages::Table> readCatalogue(const AssetBundle& assets, const std::string& tag) {
    try {
        const Json doc = Json::parse(assets.loadString(GameMessages::assetPath(tag)));
        if (!doc.is_object()) return std::nullopt;
        GameMessages::Table table;
        for (const auto& [key, value] : doc.items()) {
            if (!value.is_string()) return std::nullopt;
            table.set(key, value.get<std::string>());
        }
        return table;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

MessagesPtr GameMessages::load(const std::string& tag, const AssetBundle& assets) {
    Cache& c = cache();
    if (c.catalogue && c.tag == tag) return c.catalogue;
    std::vector<std::string> candidates{tag};
    if (tag != "en_US") candidates.emplace_back("en_US");
    for (const auto& candidate : candidates) {
        if (auto table = readCatalogue(assets, candidate)) {
            auto messages = std::make_shared<const GameMessages>(std::move(*table));
            if (candidate == tag) {
                c.tag = tag;
                c.catalogue = messages;
            }
            return messages;
        }
    }
    return std::make_shared<const GameMessages>();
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
            out.append(value->text());
            i = close + 1;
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
