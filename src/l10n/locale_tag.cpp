/*
 * Maps a system locale onto one of the game's language tags. A raw name is split into language,
 * script and region without changing case; the mapping folds case itself, so locales built
 * elsewhere work too.
 */
#include "l10n/locale_tag.h"

#include <algorithm>
#include <cctype>

namespace vorn {
namespace {
// The cast matters: std::tolower is undefined for negative values, which a plain char above 127
// can be.
std::string asciiLower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string asciiUpper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

bool LocaleTag::isSupported(std::string_view tag) {
    return std::find(supportedTags.begin(), supportedTags.end(), tag) != supportedTags.end();
}

std::string LocaleTag::fromLocale(const PlatformLocale& locale) {
    const std::string lang = asciiLower(locale.language);
    if (lang == "zh") {
        // A Hant script settles it whatever the region; without one, zh_TW still gives zh_Hant,
        // and a bare "zh" gives zh_Hans.
        if (asciiLower(locale.script) == "hant") return "zh_Hant";
        const std::string region = asciiUpper(locale.region);
        if (region == "TW" || region == "HK" || region == "MO") return "zh_Hant";
        return "zh_Hans";
    }
    if (lang == "en") return "en_US";
    if (lang == "es") return "es_ES";
    if (lang == "pt") return "pt_BR";
    for (const char* code : {"ja", "ko", "fr", "de", "it", "ru"}) {
        if (lang == code) return lang;
    }
    // Names such as "C" match no language and end here.
    return "en_US";
}

std::string LocaleTag::resolve(const std::optional<std::vector<PlatformLocale>>& locales) {
    if (!locales || locales->empty()) return "en_US";
    return fromLocale(locales->front());
}

PlatformLocale LocaleTag::parseLocaleName(std::string_view name) {
    // Drop an encoding or modifier suffix ("de_DE.UTF-8", "sr_RS@latin").
    auto cut = name.find_first_of(".@");
    if (cut != std::string_view::npos) name = name.substr(0, cut);
    std::vector<std::string> parts;
    std::string cur;
    for (char c : name) {
        if (c == '_' || c == '-') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // The last part has no separator after it; an empty name still yields one empty part.
    parts.push_back(cur);
    PlatformLocale out;
    out.language = parts.empty() ? "" : parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto& p = parts[i];
        // Length tells the codes apart, first match winning: "zh-Hant-TW" gives script Hant,
        // region TW; an eight-letter variant is dropped.
        if (p.size() == 4 && out.script.empty()) out.script = p;
        else if ((p.size() == 2 || p.size() == 3) && out.region.empty()) out.region = p;
    }
    return out;
}

}  // namespace vorn
