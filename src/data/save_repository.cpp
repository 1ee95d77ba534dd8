/*
 * Keeps the save slots as JSON texts in a preference store and turns them into the summaries shown
 * for each slot. Reading goes from the stored text through decodeSlot, which tells an empty slot
 * from a damaged one, to SaveSlotInfo::fromJson. listSlots and markDamaged remember the text of a
 * slot that cannot be loaded, and saveSlot and clearSlot set that text aside before they replace
 * or remove it. That protection therefore depends on the damage having been noted first.
 * Timestamps are parsed to UTC instants and shown as ages relative to an injected clock.
 */
#include "data/save_repository.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <ctime>

#include "domain/game_session.h"
#include "l10n/app_localizations.h"
#include "support/diagnostics.h"

namespace vorn {

UtcClock systemUtcClock() {
    return [] { return std::chrono::system_clock::now(); };
}

// Accepts a date and time to the minute, then optional seconds with a fraction, then an optional Z
// or offset. Text left over after these makes the whole stamp unreadable.
std::optional<std::chrono::system_clock::time_point> parseIsoTimestamp(const std::string& text) {
    int y, mo, d, h, mi;
    int consumed = 0;
    // %n stores how many characters were read but is not counted in the result, so 5 means that
    // every field was found. The starred set skips one T, t or space.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%*1[Tt ]%2d:%2d%n", &y, &mo, &d, &h, &mi, &consumed) != 5) {
        return std::nullopt;
    }
    std::size_t i = static_cast<std::size_t>(consumed);
    double seconds = 0;
    if (i < text.size() && text[i] == ':') {
        std::size_t j = i + 1;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
        try {
            // stod throws when no digits follow the colon, as in "12:30:", and the stamp is then
            // refused.
            seconds = std::stod(text.substr(i + 1, j - i - 1));
        } catch (...) {
            return std::nullopt;
        }
        i = j;
    }
    long offsetMinutes = 0;
    // Taken before i moves past the zone. Whatever follows the time has to be a zone, or the parse
    // fails below.
    const bool zoned = i < text.size();
    if (i < text.size()) {
        const char z = text[i];
        if (z == 'Z' || z == 'z') {
            ++i;
        } else if (z == '+' || z == '-') {
            int oh = 0, om = 0;
            if (std::sscanf(text.c_str() + i + 1, "%2d:%2d", &oh, &om) < 1) return std::nullopt;
            // "-03:30" gives -(3 * 60 + 30) = -210. The offset is subtracted at the end, so 12:00
            // at -03:30 becomes 15:30 UTC.
            offsetMinutes = (z == '+' ? 1 : -1) * (oh * 60 + om);
            i = text.size();
        }
        if (i != text.size()) return std::nullopt;
    }
    // Seconds may run up to just below 61, which lets a leap second through.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || seconds < 0 || seconds >= 61) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    // timegm reads the fields as UTC whatever the machine's zone; a zone in the stamp is applied
    // in the return statement.
    std::time_t base = timegm(&tm);
    if (!zoned) {
        // No zone: ISO 8601 local time, read in the machine's own zone (the game itself
        // always writes UTC with "Z"). mktime answers -1 on failure, which is also a
        // real second just before 1970; only a stamp near that second may give it.
        std::tm local = tm;
        // -1 leaves it to mktime to work out whether daylight saving time applied on that date.
        local.tm_isdst = -1;
        const std::time_t t = mktime(&local);
        // base holds the same fields read as UTC, which differs from local time by hours, so two
        // days either side of 1970 is margin enough.
        if (t == static_cast<std::time_t>(-1) && (base < -2 * 86400 || base > 2 * 86400)) return std::nullopt;
        base = t;
    }
    using namespace std::chrono;
    // The clock counts nanoseconds, a few centuries either side of 1970; a stamp beyond
    // that would wrap around into an arbitrary time, so it counts as unreadable.
    constexpr long long kLimit =
        duration_cast<std::chrono::seconds>(system_clock::duration::max()).count() - 7 * 86400;
    // The seven days taken off the limit leave room for the seconds and the offset added
    // afterwards: even "99:99" is 6039 minutes, a little over four days.
    if (base < -kLimit || base > kLimit) return std::nullopt;
    return system_clock::from_time_t(base) + duration_cast<system_clock::duration>(duration<double>(seconds)) -
           minutes(offsetMinutes);
}

namespace {

// The first match wins, so the prefixes tested first outrank the words looked for anywhere in the
// id: "scp_goblin" would be "site", not "cave". An id that matches nothing counts as "surface".
std::string layerOfRoomId(const std::string& id) {
    if (id.starts_with("scp_") || id.starts_with("site_")) return "site";
    if (id.starts_with("vezaz_")) return "vezaz";
    if (id.starts_with("cave_") || id.find("goblin") != std::string::npos ||
        id.find("alchemist") != std::string::npos || id == "underground_river") {
        return "cave";
    }
    return "surface";
}

// A missing key or a value that is not a number gives nullopt instead of an exception, so one odd
// field does not spoil the summary.
std::optional<int> summaryNumber(const Json& doc, const char* key) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number()) return std::nullopt;
    auto n = jsonWholeNumber(*it, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

}  // namespace

// Works on incomplete documents by filling in defaults. A "layersVisited" list is taken as it
// stands; without one, the layers are worked out from the visited rooms.
SaveSlotInfo SaveSlotInfo::fromJson(const Json& doc, const UtcClock& now) {
    SaveSlotInfo info;
    auto layers = doc.find("layersVisited");
    if (layers != doc.end() && layers->is_array()) {
        for (const auto& e : *layers) info.layersVisited.push_back(jsonTextForm(e));
    } else if (auto rooms = doc.find("rooms"); rooms != doc.end() && rooms->is_object()) {
        // One flag per layer removes duplicates and makes the result follow kOrder, not the order
        // of the rooms in the document.
        bool seen[4] = {false, false, false, false};
        static const char* kOrder[4] = {"surface", "cave", "vezaz", "site"};
        for (const auto& [id, entry] : rooms->items()) {
            if (!entry.is_object()) continue;
            auto visited = entry.find("visited");
            // Only a JSON true counts as visited; a number or a text does not.
            if (visited == entry.end() || *visited != true) continue;
            const std::string layer = layerOfRoomId(id);
            for (int i = 0; i < 4; ++i) seen[i] = seen[i] || layer == kOrder[i];
        }
        for (int i = 0; i < 4; ++i) {
            if (seen[i]) info.layersVisited.emplace_back(kOrder[i]);
        }
    }
    // A missing or unreadable stamp leaves this value, so such a save shows as made just now.
    info.savedAt = now();
    if (auto at = doc.find("savedAt"); at != doc.end() && at->is_string()) {
        if (auto parsed = parseIsoTimestamp(at->get<std::string>())) info.savedAt = *parsed;
    }
    info.score = summaryNumber(doc, "score").value_or(0);
    info.playerHp = summaryNumber(doc, "playerHp").value_or(0);
    info.playerMaxHp = summaryNumber(doc, "playerMaxHp").value_or(0);
    return info;
}

// Follows the order of layersVisited, and a name it does not know adds nothing.
std::string SaveSlotInfo::layerEmojiLine() const {
    std::string out;
    for (const auto& layer : layersVisited) {
        if (layer == "surface") out += "\U0001F332";
        else if (layer == "cave") out += "\U0001F573\uFE0F";
        else if (layer == "vezaz" || layer == "tower") out += "\U0001F3F0";  // saves write "tower"
        else if (layer == "site") out += "\u2622\uFE0F";
    }
    return out;
}

std::string SaveSlotInfo::formatRelativeTime(std::chrono::system_clock::time_point time, const UtcClock& now) {
    return formatRelativeTime(time, now, AppLocalizations::of());
}

std::string SaveSlotInfo::formatRelativeTime(std::chrono::system_clock::time_point time, const UtcClock& now,
                                             const AppLocalizations& texts) {
    using namespace std::chrono;
    // In microseconds from the start: the difference of two far-apart clock values
    // would overflow the clock's own nanoseconds.
    const long long micros = duration_cast<microseconds>(now().time_since_epoch()).count() -
                             duration_cast<microseconds>(time.time_since_epoch()).count();
    // Whole units, rounded toward zero: 90 minutes gives mins 90, hours 1 and days 0, and so reads
    // as one hour.
    const long long mins = micros / 60000000LL;
    const long long hours = micros / 3600000000LL;
    const long long days = micros / 86400000000LL;
    // A time in the future also ends here, since its difference is negative: two minutes ahead
    // gives mins = -2.
    if (mins < 1) return texts.saveAgeNow();
    if (hours < 1) return texts.saveAgeMinutes(mins);
    // Days are tested before hours, because a save 50 hours old has hours = 50 as well as days =
    // 2.
    if (days > 0) return texts.saveAgeDays(days);
    return texts.saveAgeHours(hours);
}

std::optional<SaveSlotInfo> SaveRepository::saveSlot(int slot, const GameSession& session, WriteWhen when) {
    if (slot < 0 || slot >= kSlotCount) return std::nullopt;
    const Json doc = session.toSaveJson();
    // Has to run before the write, because it compares the remembered text with what the slot
    // still stores.
    keepAsideIfDamaged(slot);
    // The document and the active slot go to the store in one call. The summary returned is built
    // from the document in memory, so it is no proof that the write reached the disk.
    _store->setEntries({{slotKey(slot), doc.dump()}, {kActiveSlotKey, std::int64_t{slot}}}, when);
    return SaveSlotInfo::fromJson(doc, _now);
}

std::optional<std::string> SaveRepository::slotText(int slot) const {
    const std::string key = slotKey(slot);
    // What is on disk, not a newer journey still on its way there (or failing
    // to get there): a tile and a Continue never offer what a restart would lose.
    if (auto text = _store->getDurableString(key)) {
        // An empty text counts as an empty slot, not as a damaged one.
        if (text->empty()) return std::nullopt;
        return text;
    }
    // A value of another kind where a document belongs: a hand edit that took
    // the quotes off the document leaves the document itself, object or list.
    return _store->getOtherKindText(key);
}

// Without a document, the reason tells the two cases apart: left untouched, the slot is empty;
// filled in, the slot holds something that cannot be loaded. listSlots relies on this.
std::optional<Json> SaveRepository::decodeSlot(int slot, std::string* why) const {
    auto refuse = [why](std::string reason) -> std::optional<Json> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    auto text = _store->getDurableString(slotKey(slot));
    if (!text) return slotText(slot) ? refuse("the slot holds a JSON value that is not a text") : std::nullopt;
    if (text->empty()) return std::nullopt;
    try {
        Json doc = parseJson(*text);
        if (!doc.is_object()) return refuse("the document is not a JSON object");
        auto v = doc.find("version");
        // The type is tested before the value is read as a number. A version written as 1 or 1.0
        // passes, and a missing one is reported as "null".
        if (v == doc.end() || !v->is_number() || v->get<double>() != 1.0) {
            return refuse("unsupported save version: " + (v == doc.end() ? std::string("null") : jsonTextForm(*v)));
        }
        return doc;
    } catch (const JsonParseError& e) {
        return refuse(std::string("the document does not parse: ") + e.what());
    }
}

// _damaged holds the text to set aside later, while _told holds the text last warned about, so
// listing the same broken slot again does not repeat the warning. The slot is used as an index
// unchecked, so callers have to pass one in range. Messages count from one: slot 0 is told as slot
// 1.
void SaveRepository::noteDamaged(int slot, std::string text, const std::string& reason) const {
    const auto i = static_cast<std::size_t>(slot);
    if (_told[i] != text) {
        diagnostics::warn(diagnostics::Area::save, "save slot " + std::to_string(slot + 1) + " (" + slotKey(slot) +
                                                       ") cannot be loaded: " + reason);
        _told[i] = text;
    }
    // The text is moved only here, after the comparison and the copy above have used it.
    _damaged[i] = std::move(text);
}

void SaveRepository::keepAsideIfDamaged(int slot) {
    auto& text = _damaged[static_cast<std::size_t>(slot)];
    if (!text) return;
    // Only what is still stored: the slot may have been rewritten since it was read.
    if (slotText(slot) == text) {
        if (auto name = _store->keepAside("slot" + std::to_string(slot + 1), *text)) {
            diagnostics::warn(diagnostics::Area::save,
                              "save slot " + std::to_string(slot + 1) + " is replaced; its damaged document is kept as " + *name);
        }
    }
    text.reset();
    // Forgets the warning too, so the same broken text turning up in this slot again is reported
    // anew.
    _told[static_cast<std::size_t>(slot)].clear();
}

// For damage a caller finds itself, beyond what decodeSlot checks. An out-of-range slot still gets
// an info with the reason, but nothing is remembered for it.
SaveSlotInfo SaveRepository::markDamaged(int slot, const std::string& reason) {
    SaveSlotInfo info;
    info.damage = reason;
    if (slot < 0 || slot >= kSlotCount) return info;
    if (auto text = slotText(slot)) noteDamaged(slot, std::move(*text), reason);
    return info;
}

// Gives nullopt for an empty slot and a damaged one alike. It neither runs _validate nor notes
// damage; listSlots does both.
std::optional<Json> SaveRepository::loadSlot(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return std::nullopt;
    return decodeSlot(slot);
}

// An entry has three forms: nullopt for an empty slot, a summary without damage for one that
// loads, and otherwise an info whose damage gives the reason.
std::vector<std::optional<SaveSlotInfo>> SaveRepository::listSlots() const {
    std::vector<std::optional<SaveSlotInfo>> out(kSlotCount);
    // Each slot on its own: one broken value must not hide the other saves.
    for (int i = 0; i < kSlotCount; ++i) {
        auto& entry = out[static_cast<std::size_t>(i)];
        std::string why;
        auto doc = decodeSlot(i, &why);
        if (doc && _validate) {
            try {
                // The validator reports a bad document by throwing. Its message becomes the
                // reason, and dropping the document sends the slot to the damaged branch.
                _validate(*doc);
            } catch (const std::exception& e) {
                why = e.what();
                doc.reset();
            }
        }
        if (doc) {
            entry = SaveSlotInfo::fromJson(*doc, _now);
            // A slot that loads again loses its remembered text, so the next save has nothing to
            // set aside.
            _damaged[static_cast<std::size_t>(i)].reset();
        } else if (!why.empty()) {
            entry = SaveSlotInfo{};
            entry->damage = why;
            if (auto text = slotText(i)) noteDamaged(i, std::move(*text), why);
        }
    }
    return out;
}

std::optional<int> SaveRepository::getActiveSlot() const {
    auto v = _store->getInt(kActiveSlotKey);
    // The range is checked on the 64-bit value, before the cast, so a huge stored number cannot
    // wrap into a valid slot.
    if (!v || *v < 0 || *v >= kSlotCount) return std::nullopt;
    return static_cast<int>(*v);
}

void SaveRepository::setActiveSlot(int slot) { _store->setInt(kActiveSlotKey, slot); }

void SaveRepository::clearSlot(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    keepAsideIfDamaged(slot);
    _store->remove(slotKey(slot));
    // The active mark goes only when it names this slot; clearing another slot leaves it alone.
    if (auto active = _store->getInt(kActiveSlotKey); active && *active == slot) _store->remove(kActiveSlotKey);
}

// Moves a save under the legacy key into slot 0 and makes that slot active, but only if slot 0 has
// no entry yet. The legacy key is removed in both cases, so a second call finds nothing to do.
void SaveRepository::migrateIfNeeded() {
    auto legacy = _store->getString(kLegacyKey);
    if (!legacy || legacy->empty()) return;
    if (!_store->contains(slotKey(0))) {
        _store->setString(slotKey(0), *legacy);
        _store->setInt(kActiveSlotKey, 0);
    }
    _store->remove(kLegacyKey);
}

}  // namespace vorn
