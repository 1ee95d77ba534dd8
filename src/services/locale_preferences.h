#pragma once
// The interface and game language, and the key whose replacement rebuilds the
// whole application after a language change.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "l10n/locale_tag.h"
#include "services/observable.h"
#include "services/preference_store.h"

namespace vorn {

class LocalePreferences : public Observable {
public:
    static constexpr const char* tagKey = "app.locale_tag";

    explicit LocalePreferences(std::shared_ptr<PreferenceStore> store);

    static LocalePreferences& instance();
    static std::shared_ptr<LocalePreferences> sharedInstance();
    static void installInstance(std::shared_ptr<LocalePreferences> prefs);
    static std::shared_ptr<LocalePreferences> makeDefaultInstance();

    // The eleven locales the application offers, in its order (en_US first).
    static const std::array<PlatformLocale, 11>& supportedLocales();

    const std::optional<std::string>& savedTag() const { return _savedTag; }
    const std::optional<std::string>& effectiveTag() const { return _effectiveTag; }
    bool loaded() const { return _loaded; }
    // Why the newest language chosen could not be stored (and so is not in
    // force); none once one was.
    WriteFailure lastWriteFailure() const { return _lastWriteFailure; }
    std::uint64_t appKey() const { return _appKey; }

    // Once per object. A stored tag that is one of the eleven wins; otherwise the
    // system's first preferred locale decides (en_US for none or an unknown one).
    // A stored value that is not text gives en_US.
    void load(const std::optional<std::vector<PlatformLocale>>& systemLocales = std::nullopt);

    // effectiveTag, else savedTag, else en_US.
    std::string tagInForce() const;
    // The supported locale of tagInForce(); en with region US when none matches.
    PlatformLocale effectiveLocale() const;

    // Nothing unless tag is one of the eleven. Writes first; a store error reaches
    // the caller with the tags unchanged and is kept as lastWriteFailure, without
    // a notification. Then sets both tags and notifies.
    void setTag(std::string_view tag);

    // Drops the cached message catalogue, takes a fresh appKey and notifies; the
    // shell rebuilds everything under the new key.
    void softRelaunch();

private:
    std::shared_ptr<PreferenceStore> _store;
    std::optional<std::string> _savedTag;
    std::optional<std::string> _effectiveTag;
    bool _loaded = false;
    WriteFailure _lastWriteFailure = WriteFailure::none;
    std::uint64_t _appKey;
};

}  // namespace vorn
