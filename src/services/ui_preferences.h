#pragma once
// The settings panel's switch for the on-screen move pad.
#include <memory>

#include "services/observable.h"
#include "services/preference_store.h"

namespace vorn {

class UiPreferences : public Observable {
public:
    static constexpr const char* floatingMovePadKey = "ui.floating_move_pad";

    explicit UiPreferences(std::shared_ptr<PreferenceStore> store);

    static UiPreferences& instance();
    static void installInstance(std::shared_ptr<UiPreferences> prefs);
    static std::shared_ptr<UiPreferences> makeDefaultInstance();

    bool showFloatingMovePad() const { return _showFloatingMovePad; }
    bool loaded() const { return _loaded; }
    // Why the switch as it is now did not reach the disk (it still works for
    // this run); none once a write of it did.
    WriteFailure lastWriteFailure() const { return _lastWriteFailure; }

    // Once per object; anything but a stored bool keeps false.
    void load();
    // Nothing when unchanged; else set, store (a failure is kept, not thrown), notify.
    void setShowFloatingMovePad(bool value);

private:
    std::shared_ptr<PreferenceStore> _store;
    bool _showFloatingMovePad = false;
    bool _loaded = false;
    WriteFailure _lastWriteFailure = WriteFailure::none;
};

}  // namespace vorn
