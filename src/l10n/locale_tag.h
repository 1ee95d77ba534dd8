#pragma once
// The eleven languages of the game, named by tag, and the mapping of a system
// locale onto one of them.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A system locale as the platform reports it: codes as given, any case.
struct PlatformLocale {
    std::string language;
    std::string script;
    std::string region;
};

struct LocaleTag {
    static constexpr std::array<std::string_view, 11> supportedTags = {
        "zh_Hans", "zh_Hant", "en_US", "ja", "ko", "fr", "de", "it", "es_ES", "pt_BR", "ru"};
    static constexpr std::string_view fallback = "en_US";

    static bool isSupported(std::string_view tag);
    // Always one of the eleven tags.
    static std::string fromLocale(const PlatformLocale& locale);
    // Only the first preferred locale counts; none gives en_US.
    static std::string resolve(const std::optional<std::vector<PlatformLocale>>& locales);
    // Parses "zh-Hant-TW", "pt_BR", "de" and the like into its codes.
    static PlatformLocale parseLocaleName(std::string_view name);
};

}  // namespace vorn
