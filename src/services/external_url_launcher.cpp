/*
 * Checks a link's text and passes it to whichever launcher is installed. open() is the path in:
 * allowedScheme() must accept the text before launch() is called. ExternalLinks builds its links
 * from the build settings and opens nothing itself.
 */
#include "services/external_url_launcher.h"

#include <cctype>

#include "services/build_settings.h"

namespace vorn {

namespace {

// Nothing is opened until the application installs the desktop's launcher.
class NoLauncher final : public ExternalUrlLauncher {
public:
    bool launch(const std::string&) override { return false; }
};

std::shared_ptr<ExternalUrlLauncher>& launcherSlot() {
    // Created on first use and filled with NoLauncher, so the slot holds a launcher from the
    // start.
    static std::shared_ptr<ExternalUrlLauncher> slot = std::make_shared<NoLauncher>();
    return slot;
}

// The cast matters: isxdigit() is undefined for negative values, which a plain char can hold.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Characters a URI may carry as they stand (RFC 3986 unreserved, reserved, '%').
bool uriChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) return true;
    static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
    return allowed.find(c) != std::string_view::npos;
}

}  // namespace

void ExternalUrlLauncher::install(std::shared_ptr<ExternalUrlLauncher> launcher) {
    // A null launcher is ignored and the old one stays, which lets open() dereference the slot
    // without a check.
    if (launcher) launcherSlot() = std::move(launcher);
}

std::optional<std::string> ExternalUrlLauncher::allowedScheme(std::string_view url) {
    if (url.empty()) return std::nullopt;
    // The whole text is checked before it is split, so blanks, quotes, backslashes and control
    // characters are refused wherever they stand.
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (!uriChar(url[i])) return std::nullopt;
        // A '%' needs two hex digits after it: "%20" passes, while "%2" at the end of the text or
        // "%zz" is refused.
        if (url[i] == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2]))) return std::nullopt;
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // A scheme starts with a letter; digits, '+', '-' and '.' may follow.
        const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return std::nullopt;
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        if (rest.substr(0, 2) != "//") return std::nullopt;
        const std::string_view afterSlashes = rest.substr(2);
        const std::size_t end = afterSlashes.find_first_of("/?#");
        // Without a '/', '?' or '#', end is npos and the authority is all that remains.
        std::string_view authority = afterSlashes.substr(0, end);
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
        if (authority.empty() || authority.front() == ':') return std::nullopt;
        return scheme;
    }
    if (scheme == "mailto" || scheme == "tel") {
        if (rest.empty()) return std::nullopt;
        return scheme;
    }
    return std::nullopt;
}

bool ExternalUrlLauncher::open(std::string_view url) {
    if (!allowedScheme(url)) return false;
    // The launcher gets the text as it was given, not a lower-cased or rebuilt form.
    return launcherSlot()->launch(std::string(url));
}

std::string_view ExternalLinks::privacyUrl() { return build_settings::privacyUrl; }
std::string_view ExternalLinks::supportEmail() { return build_settings::supportEmail; }
std::string ExternalLinks::supportEmailUri() { return "mailto:" + std::string(supportEmail()); }
std::string_view ExternalLinks::supportPhone() { return build_settings::supportPhone; }
std::string ExternalLinks::supportPhoneUri() {
    std::string out = "tel:";
    for (char c : supportPhone()) {
        // Only the blank is removed: "12 34" becomes "tel:1234", and other separators stay.
        if (c != ' ') out.push_back(c);
    }
    return out;
}
std::string_view ExternalLinks::developerLine() { return build_settings::developerLine; }

}  // namespace vorn
