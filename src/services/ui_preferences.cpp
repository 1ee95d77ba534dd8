/*
 * Holds one switch in memory and copies its changes to the preference store. load() reads the
 * stored value once; the setter changes memory first, then tries the write, then tells the
 * listeners.
 */
#include "services/ui_preferences.h"

#include "services/process_instance.h"

namespace vorn {

UiPreferences::UiPreferences(std::shared_ptr<PreferenceStore> store) : _store(std::move(store)) {}

UiPreferences& UiPreferences::instance() { return *ProcessInstance<UiPreferences>::get(); }
void UiPreferences::installInstance(std::shared_ptr<UiPreferences> prefs) {
    ProcessInstance<UiPreferences>::install(std::move(prefs));
}
std::shared_ptr<UiPreferences> UiPreferences::makeDefaultInstance() {
    return std::make_shared<UiPreferences>(PreferenceStore::shared());
}

void UiPreferences::load() {
    if (_loaded) return;
    try {
        if (_store) _showFloatingMovePad = _store->getBool(floatingMovePadKey).value_or(false);
    } catch (...) {
        _showFloatingMovePad = false;
    }
    _loaded = true;
    notifyListeners();
}

void UiPreferences::setShowFloatingMovePad(bool value) {
    // The comparison is with memory, not the store, so load() has to run first for it to reflect
    // what is stored.
    if (value == _showFloatingMovePad) return;
    _showFloatingMovePad = value;
    if (_store) _lastWriteFailure = failureOfWrite([&] { _store->setBool(floatingMovePadKey, value); });
    notifyListeners();
}

}  // namespace vorn
