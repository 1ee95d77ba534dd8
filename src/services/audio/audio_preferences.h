#pragma once
// The music and effects switches of the settings panel.
#include <memory>

#include "services/observable.h"
#include "services/preference_store.h"

namespace vorn {

class AudioPreferences : public Observable {
public:
    static constexpr const char* bgmKey = "audio.bgm_enabled";
    static constexpr const char* sfxKey = "audio.sfx_enabled";

    explicit AudioPreferences(std::shared_ptr<PreferenceStore> store);

    static AudioPreferences& instance();
    static std::shared_ptr<AudioPreferences> sharedInstance();
    static void installInstance(std::shared_ptr<AudioPreferences> prefs);
    static std::shared_ptr<AudioPreferences> makeDefaultInstance();

    bool bgmEnabled() const { return _bgmEnabled; }
    bool sfxEnabled() const { return _sfxEnabled; }
    bool loaded() const { return _loaded; }
    // Why the switches as they are now did not reach the disk (they still work
    // for this run); none once a write of them did.
    WriteFailure lastWriteFailure() const { return _lastWriteFailure; }

    // Once per object: reads both switches (absent keeps true; a value that is
    // not a bool ends the reading there), marks loaded and notifies.
    void load();
    // Set the switch, store both switches (a failure is kept, not thrown), notify.
    void setBgmEnabled(bool value);
    void setSfxEnabled(bool value);

private:
    void storeBoth();

    std::shared_ptr<PreferenceStore> _store;
    bool _bgmEnabled = true;
    bool _sfxEnabled = true;
    bool _loaded = false;
    WriteFailure _lastWriteFailure = WriteFailure::none;
};

}  // namespace vorn
