/*
 * Keeps a seen flag and a replay request for each of two tutorials in memory, and copies the seen
 * flags to the preference store. load() brings the stored flags in once; marking a tutorial seen
 * also drops its replay request and tries the write, while a replay request stays off the disk.
 * Listeners are told after each of these changes, and shouldShow() combines the two flags of a
 * scope.
 */
#include "services/tutorial_preferences.h"

#include "services/process_instance.h"

namespace vorn {

TutorialPreferences::TutorialPreferences(std::shared_ptr<PreferenceStore> store) : _store(std::move(store)) {}

TutorialPreferences& TutorialPreferences::instance() { return *ProcessInstance<TutorialPreferences>::get(); }
void TutorialPreferences::installInstance(std::shared_ptr<TutorialPreferences> prefs) {
    ProcessInstance<TutorialPreferences>::install(std::move(prefs));
}
std::shared_ptr<TutorialPreferences> TutorialPreferences::makeDefaultInstance() {
    return std::make_shared<TutorialPreferences>(PreferenceStore::shared());
}

bool TutorialPreferences::shouldShow(TutorialScope scope) const {
    if (scope == TutorialScope::combat) return !_combatSeen || _combatReplayRequested;
    return !_exploreSeen || _exploreReplayRequested;
}

void TutorialPreferences::load() {
    if (_loaded) return;
    try {
        if (_store) {
            // The lambda limits what a return leaves: a value that is not a bool skips the keys
            // after it, while _loaded is still set and the listeners are still told below.
            [&] {
                const char* exploreKey = _store->contains(exploreSeenKey) ? exploreSeenKey
                                         : _store->contains(legacyUiSeenKey) ? legacyUiSeenKey
                                                                             : nullptr;
                if (exploreKey) {
                    auto v = _store->getBool(exploreKey);
                    if (!v) return;
                    _exploreSeen = *v;
                }
                if (_store->contains(combatSeenKey)) {
                    auto v = _store->getBool(combatSeenKey);
                    if (!v) return;
                    _combatSeen = *v;
                }
            }();
        }
    } catch (...) {
    }
    // Set even without a store or after an exception, so a later call cannot read again and
    // overwrite a flag marked since.
    _loaded = true;
    notifyListeners();
}

void TutorialPreferences::markExploreSeen() {
    _exploreSeen = true;
    _exploreReplayRequested = false;
    if (_store) {
        // The write comes before the removal: if it fails, the older flag stays and can still
        // answer at the next start.
        _exploreWriteFailure = failureOfWrite([&] { _store->setBool(exploreSeenKey, true); });
        // The new flag wins over the older one wherever both are: an older one
        // left behind by a failed removal loses nothing.
        if (_exploreWriteFailure == WriteFailure::none) (void)failureOfWrite([&] { _store->remove(legacyUiSeenKey); });
    }
    notifyListeners();
}

void TutorialPreferences::markCombatSeen() {
    _combatSeen = true;
    _combatReplayRequested = false;
    if (_store) _combatWriteFailure = failureOfWrite([&] { _store->setBool(combatSeenKey, true); });
    notifyListeners();
}

void TutorialPreferences::requestExploreReplay() {
    _exploreReplayRequested = true;
    notifyListeners();
}

void TutorialPreferences::requestCombatReplay() {
    _combatReplayRequested = true;
    notifyListeners();
}

void TutorialPreferences::requestReplay(TutorialScope scope) {
    if (scope == TutorialScope::combat) requestCombatReplay();
    else requestExploreReplay();
}

}  // namespace vorn
