/*
 * Builds the typed world from base records with one language's overlay laid over them, and refuses
 * it if a link between tables does not resolve. Record files pass through loadMergedRecords, then
 * through their type's fromJson under readingFile, which adds a file name to errors that lack one.
 * NPCs must be in their table before companions look them up, and validate runs last because it
 * follows links across the finished tables. A missing or unreadable overlay gives way to the next
 * choice, while one that loads but is malformed ends the load.
 */
#include "data/world_repository.h"

#include <array>
#include <mutex>
#include <set>

#include "support/diagnostics.h"

namespace vorn {
namespace {

// A language's file that is there but cannot be read gives way to the next
// language, as a missing one does, but unlike a missing one it is a fault to
// tell: once per file and reason in a run, as every new session loads again.
void warnOverlayFallback(const AssetUnreadable& e, const std::string& tag) {
    static std::mutex m;
    static std::set<std::string> told;
    // en_US is the last candidate, so after it just the base file is left; any other tag is
    // followed by en_US.
    const std::string line = e.file() + ": " + e.reason() + "; " +
                             (tag == "en_US" ? std::string("the base text is used instead")
                                             : std::string("English is used instead"));
    // The set is shared by all repositories in the process, so the lock covers both the insert and
    // the warning that depends on it.
    std::lock_guard lock(m);
    if (told.insert(line).second) diagnostics::warn(diagnostics::Area::assets, line);
}

// Keys an overlay may leave null or empty and still get the base value back: the
// numbers, flags and links a translator has no business changing.
constexpr std::array<const char*, 28> kRestoredKeys = {
    "portrait", "icon", "combat_only", "skill_charges", "skill_max_bonus", "heal", "usable",
    "type", "value", "combat_effects", "dmg_bonus", "def_bonus", "capacity", "desc_parts",
    "combat_rules", "dark", "monster_id", "monster_ids", "companion_id", "npc_id",
    "recruit_item", "ability_desc", "emoji", "hp", "atk", "defense", "speed", "role"};

// Every failure of the JSON reader is the loader's own error naming the file: a
// syntax error, and also a number no type can hold (1e999 overflows while parsing).
Json parseAsset(const std::string& path, const std::string& text, const std::string& file = {}) {
    try {
        return parseJson(text);
    } catch (const JsonParseError& e) {
        // `path` is what the message shows and `file` what the error carries; they differ when a
        // caller wants a short name in the text but the full path in file().
        throw TypeError(path + " is not valid JSON: " + e.what(), file.empty() ? path : file);
    }
}

// Records of one world file, keyed by their text "id", in file order.
OrderedMap<std::string, Json> recordsById(const Json& doc, const std::string& path) {
    if (!doc.is_array()) throw TypeError(path + " must be a JSON array of records", path);
    OrderedMap<std::string, Json> out;
    std::size_t index = 0;
    for (const auto& el : doc) {
        auto id = el.is_object() ? el.find("id") : el.end();
        // A non-object gets el.end() above, so find is not run on it. The index counts from 0: a
        // bad third record is reported as record 2.
        if (!el.is_object() || id == el.end() || !id->is_string()) {
            throw TypeError(path + ": record " + std::to_string(index) + " must be an object with a text \"id\"",
                            path);
        }
        out.set(id->get<std::string>(), el);
        ++index;
    }
    return out;
}

// A missing key counts as empty, but 0, false, [] and {} do not: an overlay's "hp": 0 stands,
// while "hp": "" gets the base value back.
bool isEmptyOrNull(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty());
}

// A record's own reader knows no file; the failure is handed on naming the one it came from.
template <class F>
void readingFile(const std::string& path, F&& read) {
    try {
        read();
    } catch (const TypeError& e) {
        // An error that already names its file goes on unchanged, so the innermost and most exact
        // name wins.
        if (!e.file().empty()) throw;
        throw TypeError(e.what(), path);
    } catch (const StateError& e) {
        if (!e.file().empty()) throw;
        throw StateError(e.what(), path);
    }
}

std::string orNull(const std::optional<std::string>& v) { return v ? *v : "null"; }

}  // namespace

// In order of preference. "de_DE" gives de_DE then en_US; "en_US" gives itself once, so the same
// file is not tried twice.
std::vector<std::string> WorldRepository::languageCandidates() const {
    std::vector<std::string> c{localeTag};
    if (localeTag != "en_US") c.emplace_back("en_US");
    return c;
}

std::vector<Json> WorldRepository::loadMergedRecords(const std::string& file,
                                                     OrderedMap<std::string, std::string>* baseNames) const {
    const std::string basePath = "assets/data/" + file;
    // The base file has no fallback: a failure to load or parse it leaves this method as an
    // exception.
    const auto base = recordsById(parseAsset(basePath, _assets.loadString(basePath)), basePath);

    std::string overlayPath, overlayText;
    bool haveOverlay = false;
    for (const auto& tag : languageCandidates()) {
        overlayPath = "assets/data/l10n/" + tag + "/" + file;
        // The first overlay that loads wins and overlays are not stacked, so gaps in it are filled
        // from the base file, not from en_US. Parsing waits until after the loop, so broken JSON
        // throws instead of moving on to the next language. overlayPath keeps the winner's path
        // for those errors.
        try {
            overlayText = _assets.loadString(overlayPath);
            haveOverlay = true;
            break;
        } catch (const AssetUnreadable& e) {
            warnOverlayFallback(e, tag);
        } catch (const AssetNotFound&) {
        }
    }

    std::vector<Json> out;
    // With no overlay the base records go out in base order and `baseNames` gets no entries.
    if (!haveOverlay) {
        out.reserve(base.size());
        for (const auto& [id, rec] : base) out.push_back(rec);
        return out;
    }

    // The overlay decides which records exist and in what order.
    const auto overlay = recordsById(parseAsset(overlayPath, overlayText), overlayPath);
    out.reserve(overlay.size());
    for (const auto& [id, over] : overlay) {
        const Json* baseRec = base.find(id);
        // A base record the overlay leaves out is dropped; one found in the overlay alone starts
        // empty and has to bring all its own fields.
        Json merged = baseRec ? *baseRec : Json::object();
        // The merge is one level deep: an object or array in the overlay replaces the base one
        // whole, and keys the overlay omits keep their base value.
        for (const auto& [key, value] : over.items()) merged[key] = value;
        if (baseRec && baseNames) {
            auto baseName = baseRec->find("name");
            auto name = merged.find("name");
            // Compared after the merge, so an overlay that omits "name" or repeats it leaves no
            // entry.
            if (baseName != baseRec->end() && baseName->is_string() && name != merged.end() && *name != *baseName) {
                baseNames->set(id, baseName->get<std::string>());
            }
        }
        if (baseRec) {
            // Acts on keys the overlay spelled out as null or "". With base "icon": "x" and
            // overlay "icon": "", the merged record gets "x" again; a key outside the list, such
            // as "name", stays empty.
            for (const char* key : kRestoredKeys) {
                auto b = baseRec->find(key);
                if (b != baseRec->end() && !b->is_null() && isEmptyOrNull(merged, key)) merged[key] = *b;
            }
        }
        out.push_back(std::move(merged));
    }
    return out;
}

// Status effects are not merged: the first language file that loads stands in for the whole base
// file, so it must define every effect that items and monsters refer to, or validate fails.
std::string WorldRepository::loadStatusEffectsText() const {
    for (const auto& tag : languageCandidates()) {
        try {
            return _assets.loadString("assets/data/l10n/" + tag + "/status_effects.json");
        } catch (const AssetUnreadable& e) {
            warnOverlayFallback(e, tag);
        } catch (const AssetNotFound&) {
        }
    }
    return _assets.loadString("assets/data/status_effects.json");
}

WorldDefinition WorldRepository::loadFromAssets() const {
    OrderedMap<std::string, std::string> englishItemNames;
    const auto items = loadMergedRecords("items.json", &englishItemNames);
    const auto monsters = loadMergedRecords("monsters.json");
    const auto npcs = loadMergedRecords("npcs.json");
    const auto companions = loadMergedRecords("companions.json");
    const auto rooms = loadMergedRecords("rooms.json");

    WorldDefinition world;
    // The id is copied before the record is moved into its table.
    auto put = [](auto& table, auto record) {
        const std::string id = record.id;
        table.set(id, std::move(record));
    };
    readingFile("assets/data/items.json", [&] {
        for (const auto& rec : items) {
            auto item = ItemDefinition::fromJson(rec);
            // There is an entry just for items whose merged name differs from the base one.
            if (const std::string* english = englishItemNames.find(item.id)) item.englishName = *english;
            put(world.items, std::move(item));
        }
    });
    readingFile("assets/data/monsters.json", [&] {
        for (const auto& rec : monsters) put(world.monsters, MonsterState::fromJson(rec));
    });
    readingFile("assets/data/npcs.json", [&] {
        for (const auto& rec : npcs) put(world.npcs, NpcState::fromJson(rec));
    });
    readingFile("assets/data/companions.json", [&] {
        for (const auto& rec : companions) {
            auto c = CompanionState::fromJson(rec);
            if (c.npcId) {
                // Relies on world.npcs being filled above. An unknown npc_id passes here and is
                // refused later by validate.
                if (const NpcState* npc = world.npcs.find(*c.npcId)) c = c.withNpcAppearance(*npc);
            }
            put(world.companions, std::move(c));
        }
    });
    // Each placement points at the "map" value inside a record of `rooms`, so `rooms` must stay
    // alive and unchanged until buildMapMetaFromRooms has run, and the loop must take records by
    // reference.
    std::vector<RoomMapSource> placements;
    placements.reserve(rooms.size());
    readingFile("assets/data/rooms.json", [&] {
        for (const auto& rec : rooms) {
            auto room = RoomState::fromJson(rec);
            auto map = rec.find("map");
            // Reads emoji and id before put moves the room away.
            placements.push_back({room.emoji, room.id, map == rec.end() || map->is_null() ? nullptr : &*map});
            put(world.rooms, std::move(room));
        }
        world.mapMeta = buildMapMetaFromRooms(placements);
    });

    readingFile("assets/data/status_effects.json", [&] {
        const std::string statusText = loadStatusEffectsText();
        // The error carries the full path itself, so readingFile hands it on as it is; the array
        // check below leaves that to readingFile.
        const Json statusDoc = parseAsset("status_effects.json", statusText, "assets/data/status_effects.json");
        if (!statusDoc.is_array()) throw TypeError("status_effects.json must be a JSON array");
        std::vector<StatusEffectSpec> specs;
        specs.reserve(statusDoc.size());
        for (const auto& el : statusDoc) specs.push_back(StatusEffectSpec::fromJson(el));
        world.statusEffects = StatusEffectRegistry::fromSpecs(specs);
    });

    // Read through the same parser as the world files, so a broken sprite file fails
    // the load the same way they do.
    world.sprites = SpriteCatalog::fromJson(
        parseAsset(SpriteCatalog::kAssetPath, _assets.loadString(SpriteCatalog::kAssetPath)));
    // Needs every table and the effect registry filled; a world with an unresolved link is thrown
    // away here, not returned.
    validate(world);
    return world;
}

void WorldRepository::validate(const WorldDefinition& w) {
    // Throws at the first broken link, so one load reports one problem. Because it does not
    // return, the code after a failed null check may use the pointer.
    auto fail = [](const std::string& text) { throw StateError(text); };
    for (const auto& [rid, room] : w.rooms) {
        // An exit needs just an existing target; a way back is not required.
        for (const auto& [dir, target] : room.exits) {
            if (!w.rooms.contains(target)) fail("Room " + rid + " exit to unknown " + target);
        }
        for (const auto& item : room.items) {
            if (!w.items.contains(item)) fail("Room " + rid + " references unknown item " + item);
        }
        if (room.monsterId && !w.monsters.contains(*room.monsterId)) {
            fail("Room " + rid + " references unknown monster " + *room.monsterId);
        }
        for (const auto& m : room.monsterIds) {
            if (!w.monsters.contains(m)) fail("Room " + rid + " references unknown monster " + m + " in monster_ids");
        }
        if (room.npcId && !w.npcs.contains(*room.npcId)) fail("Room " + rid + " references unknown npc " + *room.npcId);
    }
    for (const auto& [mid, m] : w.monsters) {
        for (const auto& item : m.loot) {
            if (!w.items.contains(item)) fail("Monster " + mid + " loot references unknown " + item);
        }
    }
    for (const auto& [nid, npc] : w.npcs) {
        if (!npc.companionId) continue;
        const CompanionState* c = w.companions.find(*npc.companionId);
        if (!c) fail("NPC " + nid + " companion_id unknown " + *npc.companionId);
        // A companion without an npc_id also counts as a mismatch and shows as "null" in the
        // message.
        if (c->npcId != nid) {
            fail("NPC " + nid + " \u2194 companion " + c->id + " npc_id mismatch (" + orNull(c->npcId) + ")");
        }
        if (npc.recruitItem && !w.items.contains(*npc.recruitItem)) {
            fail("NPC " + nid + " recruit_item unknown " + *npc.recruitItem);
        }
    }
    // The reverse direction catches what the NPC loop cannot: if companions a and b both name NPC
    // n, and n names a, the loop above passes and b fails here. A companion with no npc_id is fine
    // as long as no NPC claims it.
    for (const auto& [cid, c] : w.companions) {
        if (c.npcId) {
            const NpcState* npc = w.npcs.find(*c.npcId);
            if (!npc) fail("Companion " + cid + " npc_id unknown " + *c.npcId);
            if (npc->companionId != cid) {
                fail("Companion " + cid + " \u2194 NPC " + npc->id + " companion_id mismatch (" +
                     orNull(npc->companionId) + ")");
            }
        }
        if (c.recruitItem && !w.items.contains(*c.recruitItem)) {
            fail("Companion " + cid + " recruit_item unknown " + *c.recruitItem);
        }
    }
    for (const auto& [iid, item] : w.items) {
        for (const auto& e : item.combatEffects) {
            // A cleansing entry need not name a registered effect, so its id is not looked up.
            if (e.cleanse) continue;
            if (!w.statusEffects.spec(e.effectId)) fail("Item " + iid + " references unknown effect " + e.effectId);
        }
    }
    for (const auto& [mid, m] : w.monsters) {
        // Both lists get the same check, and unlike for items no entry is exempt.
        for (const auto* list : {&m.onHitEffects, &m.skillEffects}) {
            for (const auto& e : *list) {
                if (!w.statusEffects.spec(e.effectId)) {
                    fail("Monster " + mid + " references unknown effect " + e.effectId);
                }
            }
        }
    }
}

}  // namespace vorn
