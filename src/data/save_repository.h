#pragma once
// Eight save slots in the preference store, the slot in use, and the one-time move of
// an older build's single save into slot 0.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/preference_store.h"
#include "support/json_read.h"

namespace vorn {

class AppLocalizations;

class GameSession;

using UtcClock = std::function<std::chrono::system_clock::time_point()>;
UtcClock systemUtcClock();

// Parses ISO 8601 ("2026-12-15T09:52:22.123Z", an offset like "+02:00", or no zone:
// a local time of this machine's zone); nullopt when it does not parse.
std::optional<std::chrono::system_clock::time_point> parseIsoTimestamp(const std::string& text);

struct SaveSlotInfo {
    // Set when the slot holds a document the game refuses to load: the reader's
    // reason, for the log only. Such a slot counts as occupied (it is never taken
    // for a new journey unasked) and has no summary to show.
    std::optional<std::string> damage;
    bool damaged() const { return damage.has_value(); }

    int score = 0;
    int playerHp = 0;
    int playerMaxHp = 0;
    std::vector<std::string> layersVisited;
    std::chrono::system_clock::time_point savedAt;

    // Never fails: a loadable document with odd summary fields still shows, with defaults.
    static SaveSlotInfo fromJson(const Json& document, const UtcClock& now = systemUtcClock());

    std::string layerEmojiLine() const;
    // In the screens' language unless told otherwise.
    static std::string formatRelativeTime(std::chrono::system_clock::time_point time,
                                          const UtcClock& now = systemUtcClock());
    static std::string formatRelativeTime(std::chrono::system_clock::time_point time, const UtcClock& now,
                                          const AppLocalizations& texts);
};

class SaveRepository {
public:
    static constexpr int kSlotCount = 8;
    static constexpr const char* kActiveSlotKey = "vorn_vezaz_active_slot";
    static constexpr const char* kLegacyKey = "vorn_vezaz_save_v1";

    explicit SaveRepository(std::shared_ptr<PreferenceStore> store = PreferenceStore::shared(),
                            UtcClock now = systemUtcClock())
        : _store(std::move(store)), _now(std::move(now)) {}

    static std::string slotKey(int slot) { return "vorn_vezaz_save_slot_" + std::to_string(slot); }

    // Throws when the game would refuse to load the document; listSlots shows such
    // a slot as damaged. Without one only the document's shape and version count.
    using Validator = std::function<void(const Json&)>;
    void setValidator(Validator validator) { _validate = std::move(validator); }

    // Writes the game and makes `slot` the active one in the same write, and gives
    // the summary of the document just written (none for a slot out of range).
    // `when` soon: see PreferenceStore::setEntries.
    std::optional<SaveSlotInfo> saveSlot(int slot, const GameSession& session, WriteWhen when = WriteWhen::now);
    // Waits until every save asked for is on disk; false when the last one failed.
    bool flush() { return _store->flush(); }
    PreferenceStore& store() const { return *_store; }
    std::optional<Json> loadSlot(int slot) const;
    std::vector<std::optional<SaveSlotInfo>> listSlots() const;
    std::optional<int> getActiveSlot() const;
    void setActiveSlot(int slot);
    void clearSlot(int slot);
    void migrateIfNeeded();
    // The game refused the slot's document while loading it: it shows as damaged
    // from now on and is kept aside before anything replaces it.
    SaveSlotInfo markDamaged(int slot, const std::string& reason);
    // What became of a preference file the store could not use at start, once.
    std::optional<StartNotice> takeStartNotice() { return _store->takeStartNotice(); }

private:
    // The stored text of a slot; nullopt when there is none (or an empty one).
    std::optional<std::string> slotText(int slot) const;
    std::optional<Json> decodeSlot(int slot, std::string* why = nullptr) const;
    void noteDamaged(int slot, std::string text, const std::string& reason) const;
    void keepAsideIfDamaged(int slot);

    std::shared_ptr<PreferenceStore> _store;
    UtcClock _now;
    Validator _validate;
    // The text of each slot last found damaged, until it is kept aside; and what
    // was already told on standard error, so a listing repeated does not repeat it.
    mutable std::vector<std::optional<std::string>> _damaged = std::vector<std::optional<std::string>>(kSlotCount);
    mutable std::vector<std::string> _told = std::vector<std::string>(kSlotCount);
};

}  // namespace vorn
