#pragma once
// Whether the exploration and combat tutorials were seen, and requests from the
// settings panel to show one again (kept in memory only).
#include <memory>

#include "services/observable.h"
#include "services/preference_store.h"

namespace vorn {

enum class TutorialScope { explore, combat };

class TutorialPreferences : public Observable {
public:
    static constexpr const char* exploreSeenKey = "tutorial.explore_seen";
    static constexpr const char* combatSeenKey = "tutorial.combat_seen";
    // Older name of the exploration flag: read when the new one is absent,
    // removed once the exploration tutorial is marked seen.
    static constexpr const char* legacyUiSeenKey = "tutorial.ui_seen";

    explicit TutorialPreferences(std::shared_ptr<PreferenceStore> store);

    static TutorialPreferences& instance();
    static void installInstance(std::shared_ptr<TutorialPreferences> prefs);
    static std::shared_ptr<TutorialPreferences> makeDefaultInstance();

    bool exploreSeen() const { return _exploreSeen; }
    bool combatSeen() const { return _combatSeen; }
    bool exploreReplayRequested() const { return _exploreReplayRequested; }
    bool combatReplayRequested() const { return _combatReplayRequested; }
    bool loaded() const { return _loaded; }
    // Why a guide marked seen is not marked so on disk (it shows again at the
    // next start); none once each guide's newest mark reached it.
    WriteFailure lastWriteFailure() const {
        return _exploreWriteFailure != WriteFailure::none ? _exploreWriteFailure : _combatWriteFailure;
    }

    // Whether a screen should start its tutorial (not seen, or a replay asked for).
    bool shouldShow(TutorialScope scope) const;

    // Once per object; a value that is not a bool ends the reading there.
    void load();
    void markExploreSeen();
    void markCombatSeen();
    void requestExploreReplay();
    void requestCombatReplay();
    void requestReplay(TutorialScope scope);

private:
    std::shared_ptr<PreferenceStore> _store;
    bool _exploreSeen = false;
    bool _combatSeen = false;
    bool _exploreReplayRequested = false;
    bool _combatReplayRequested = false;
    bool _loaded = false;
    WriteFailure _exploreWriteFailure = WriteFailure::none;
    WriteFailure _combatWriteFailure = WriteFailure::none;
};

}  // namespace vorn
