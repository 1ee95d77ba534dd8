/*
 * Holds the language in use, reads it from the preference store once, and writes changes back.
 * load() picks the stored tag or one resolved from the system's locales, setTag() replaces it, and
 * readers go through tagInForce() and effectiveLocale(). Listeners are told after each of these
 * changes and after a soft relaunch.
 */
#include "services/locale_preferences.h"

#include <atomic>

#include "l10n/game_messages.h"
#include "services/process_instance.h"

namespace vorn {

namespace {
// One process-wide counter serves all instances, so two of them do not share a key. Keys start at
// 1, and the atomic keeps concurrent calls from getting the same one.
std::uint64_t freshAppKey() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
}  // namespace

LocalePreferences::LocalePreferences(std::shared_ptr<PreferenceStore> store)
    : _store(std::move(store)), _appKey(freshAppKey()) {}

LocalePreferences& LocalePreferences::instance() { return *ProcessInstance<LocalePreferences>::get(); }
std::shared_ptr<LocalePreferences> LocalePreferences::sharedInstance() {
    return ProcessInstance<LocalePreferences>::get();
}
void LocalePreferences::installInstance(std::shared_ptr<LocalePreferences> prefs) {
    ProcessInstance<LocalePreferences>::install(std::move(prefs));
}
std::shared_ptr<LocalePreferences> LocalePreferences::makeDefaultInstance() {
    return std::make_shared<LocalePreferences>(PreferenceStore::shared());
}

const std::array<PlatformLocale, 11>& LocalePreferences::supportedLocales() {
    static const std::array<PlatformLocale, 11> locales = {{
        {"en", "", "US"},
        {"zh", "Hans", ""},
        {"zh", "Hant", ""},
        {"ja", "", ""},
        {"ko", "", ""},
        {"fr", "", ""},
        {"de", "", ""},
        {"it", "", ""},
        {"es", "", "ES"},
        {"pt", "", "BR"},
        {"ru", "", ""},
    }};
    // Order matters here: effectiveLocale() falls back to the first entry.
    return locales;
}

void LocalePreferences::load(const std::optional<std::vector<PlatformLocale>>& systemLocales) {
    if (_loaded) return;
    try {
        if (!_store) throw std::runtime_error("no preference store");
        const auto stored = _store->getString(tagKey);
        // Text that is missing is normal, but a key present with another type is treated as a
        // failure and leads to the fallback language, not to the system's.
        if (!stored && _store->contains(tagKey)) throw std::runtime_error("stored language is not text");
        if (stored && LocaleTag::isSupported(*stored)) {
            _savedTag = *stored;
            _effectiveTag = *stored;
        } else {
            // Also taken when the stored tag is not supported. _savedTag then stays empty, and the
            // resolved tag is not written to the store.
            _effectiveTag = LocaleTag::resolve(systemLocales);
        }
    } catch (...) {
        _effectiveTag = std::string(LocaleTag::fallback);
    }
    // Set after a failure too, so a later load() does not read again.
    _loaded = true;
    notifyListeners();
}

std::string LocalePreferences::tagInForce() const {
    if (_effectiveTag) return *_effectiveTag;
    if (_savedTag) return *_savedTag;
    // Reached when neither load() nor setTag() has supplied a tag yet.
    return std::string(LocaleTag::fallback);
}

PlatformLocale LocalePreferences::effectiveLocale() const {
    const std::string tag = tagInForce();
    for (const auto& locale : supportedLocales()) {
        // Compared by tag, since the table's entries carry script and region parts that the tag
        // may spell differently.
        if (LocaleTag::fromLocale(locale) == tag) return locale;
    }
    return supportedLocales().front();
}

void LocalePreferences::setTag(std::string_view tag) {
    if (!LocaleTag::isSupported(tag)) return;
    try {
        if (!_store) throw PreferenceWriteError("no preference store");
        // The store is written before the fields change, so a failed write leaves the old language
        // in force and listeners are not called.
        _store->setString(tagKey, tag);
    } catch (const PreferenceWriteError& e) {
        // A failure without a reason is recorded as "other", because "none" stands for a write
        // that succeeded.
        _lastWriteFailure = e.reason() == WriteFailure::none ? WriteFailure::other : e.reason();
        throw;
    }
    _lastWriteFailure = WriteFailure::none;
    _savedTag = std::string(tag);
    _effectiveTag = std::string(tag);
    notifyListeners();
}

void LocalePreferences::softRelaunch() {
    // The cache is emptied before listeners run, so a listener that rebuilds its texts does not
    // pick up old messages.
    GameMessages::clearCache();
    _appKey = freshAppKey();
    notifyListeners();
}

}  // namespace vorn
