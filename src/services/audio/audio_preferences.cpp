/*
 * Keeps two sound switches in memory, backed by a preference store that may be null. Loading and
 * both setters end by notifying listeners, after the fields are updated, so a listener reads the
 * new state.
 */
#include "services/audio/audio_preferences.h"

#include "services/process_instance.h"

namespace vorn {

AudioPreferences::AudioPreferences(std::shared_ptr<PreferenceStore> store) : _store(std::move(store)) {}

AudioPreferences& AudioPreferences::instance() { return *ProcessInstance<AudioPreferences>::get(); }
std::shared_ptr<AudioPreferences> AudioPreferences::sharedInstance() { return ProcessInstance<AudioPreferences>::get(); }
void AudioPreferences::installInstance(std::shared_ptr<AudioPreferences> prefs) {
    ProcessInstance<AudioPreferences>::install(std::move(prefs));
}
std::shared_ptr<AudioPreferences> AudioPreferences::makeDefaultInstance() {
    return std::make_shared<AudioPreferences>(PreferenceStore::shared());
}

void AudioPreferences::load() {
    if (_loaded) return;
    try {
        if (_store) {
            // Read in order; the first unusable value ends the reading.
            [&] {
                if (_store->contains(bgmKey)) {
                    auto v = _store->getBool(bgmKey);
                    // Leaves only the lambda, so loading still completes. With an unusable music
                    // value, a stored effects value of false is not read and effects stay on.
                    if (!v) return;
                    _bgmEnabled = *v;
                }
                if (_store->contains(sfxKey)) {
                    auto v = _store->getBool(sfxKey);
                    if (!v) return;
                    _sfxEnabled = *v;
                }
            }();
        }
    } catch (...) {
    }
    // Set after a failed read too, so a later call does not retry, and before notifying, so a
    // listener that calls load() returns at once.
    _loaded = true;
    notifyListeners();
}

void AudioPreferences::storeBoth() {
    if (!_store) return;
    // A switch that does not persist still works for this run.
    _lastWriteFailure = failureOfWrite([&] {
        // Writes both values whichever one changed, so the next setter call also stores a value
        // that an earlier failed write left behind.
        _store->setBool(bgmKey, _bgmEnabled);
        _store->setBool(sfxKey, _sfxEnabled);
    });
}

void AudioPreferences::setBgmEnabled(bool value) {
    _bgmEnabled = value;
    storeBoth();
    notifyListeners();
}

void AudioPreferences::setSfxEnabled(bool value) {
    _sfxEnabled = value;
    storeBoth();
    notifyListeners();
}

}  // namespace vorn
