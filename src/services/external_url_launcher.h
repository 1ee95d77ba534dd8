#pragma once
// Opens a web, e-mail or telephone link with the desktop's own handler. Only
// http, https, mailto and tel links are ever handed on: a link is data, and
// a "file:" or custom-scheme link could start anything on the player's machine.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

class ExternalUrlLauncher {
public:
    virtual ~ExternalUrlLauncher() = default;

    // False without opening anything when the text is no well-formed link of an
    // allowed scheme; otherwise the installed launcher's answer (true: opened).
    static bool open(std::string_view url);
    static void install(std::shared_ptr<ExternalUrlLauncher> launcher);

    // The scheme in lower case ("https", "mailto", ...) when the text is a
    // well-formed link that may be opened; none otherwise.
    static std::optional<std::string> allowedScheme(std::string_view url);

    // The platform part: hands a checked link to the desktop.
    virtual bool launch(const std::string& url) = 0;
};

// The settings panel's about links, set when the game is built.
struct ExternalLinks {
    static std::string_view privacyUrl();
    static std::string_view supportEmail();
    static std::string supportEmailUri();  // "mailto:" + address
    static std::string_view supportPhone();
    static std::string supportPhoneUri();  // "tel:" + number without blanks
    static std::string_view developerLine();
};

}  // namespace vorn
