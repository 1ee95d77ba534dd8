/*
 * Serves the interface texts of one language, either whole or with arguments filled in. Language
 * objects are light: each carries a name and a table id, and several may share a table. A table is
 * parsed from embedded JSON the first time something asks for it, with its gaps filled from
 * English, and then lives until the program ends. Members with arguments go through fill to
 * format, which joins precompiled literal pieces with the argument views. The current language is
 * one atomic pointer, read by of and set by setCurrent, with American English standing in until it
 * is set.
 */
#include "l10n/app_localizations.h"

#include <array>
#include <atomic>
#include <charconv>
#include <memory>
#include <mutex>

#include "support/json_read.h"

namespace vorn {

namespace detail {
// Defined in the source the build generates from app_texts/*.json.
std::string_view embeddedAppTextsJson(std::string_view tag) noexcept;

// A template cut into the literal runs around its placeholders, so formatting
// is a plain concatenation and never looks at the arguments' contents.
struct AppTextTemplate {
    std::vector<std::string> literals;  // always args.size() + 1 pieces
    // Indices into the member's argument list, in the order this language's text uses them; one
    // may appear twice or not at all.
    std::vector<std::uint8_t> args;
    std::size_t literalSize = 0;
};

// Both vectors are filled in list-macro order and indexed directly by the Text and Format values,
// so every table must have all entries, with no gaps.
struct AppTextTable {
    std::vector<std::string> texts;
    std::vector<AppTextTemplate> formats;
};
}  // namespace detail

namespace {

constexpr std::string_view kTextNames[] = {
#define VORN_APP_NAME_(name) #name,
    VORN_APP_TEXTS(VORN_APP_NAME_)
#undef VORN_APP_NAME_
};

struct FormatSpec {
    std::string_view name;
    std::string_view args;  // "bagName, weight, ..." as the list macro spells it
};
constexpr FormatSpec kFormats[] = {
#define VORN_APP_FORMAT_(name, ...) {#name, #__VA_ARGS__},
    VORN_APP_FORMATS(VORN_APP_FORMAT_)
#undef VORN_APP_FORMAT_
};

constexpr std::size_t kTextCount = std::size(kTextNames);
constexpr std::size_t kFormatCount = std::size(kFormats);

// Counts commas and adds one: "bagName, weight, capacity" has two commas and so three arguments.
// An empty list would also count as one, so this suits only members that take arguments.
constexpr std::size_t arity(AppLocalizations::Format id) {
    std::size_t n = 1;
    for (char c : kFormats[static_cast<std::size_t>(id)].args) n += (c == ',');
    return n;
}

// Cuts at commas and trims spaces: "slot, name" gives "slot" and "name". The pieces are views into
// the given text, which must outlive them; the literals in kFormats do.
std::vector<std::string_view> splitArgumentNames(std::string_view list) {
    std::vector<std::string_view> out;
    while (!list.empty()) {
        const auto comma = list.find(',');
        std::string_view part = list.substr(0, comma);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        out.push_back(part);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return out;
}

const std::vector<std::vector<std::string_view>>& allArgumentNames() {
    // Built once, on first use, and kept for the whole run, so references to it and to its inner
    // lists stay valid.
    static const auto names = [] {
        std::vector<std::vector<std::string_view>> v;
        v.reserve(kFormatCount);
        for (const auto& f : kFormats) v.push_back(splitArgumentNames(f.args));
        return v;
    }();
    return names;
}

// The tables that exist as parsed data. Several locales share one (en and
// en_US, es and es_ES, zh and zh_Hans); Portuguese outside Brazil is the
// Brazilian file with the few members its "@@variants" entry "pt" overrides.
struct TableSource {
    std::string_view file;
    std::string_view variant;
};
constexpr TableSource kTableSources[] = {
    {"en_US", ""}, {"zh_Hans", ""}, {"zh_Hant", ""}, {"ja", ""},    {"ko", ""},    {"fr", ""},
    {"de", ""},    {"it", ""},      {"es_ES", ""},   {"pt_BR", ""}, {"ru", ""},    {"pt_BR", "pt"},
};
// Each value is the position of its source in kTableSources, so a new one goes into both at the
// same place. tPt is 11, the row that reads the Brazilian file with its variant.
enum TableId : int { tEnUs, tZhHans, tZhHant, tJa, tKo, tFr, tDe, tIt, tEsEs, tPtBr, tRu, tPt };
constexpr std::size_t kTableCount = std::size(kTableSources);

using Template = detail::AppTextTemplate;
using Table = detail::AppTextTable;

// Scans once from left to right, closing a literal run whenever a known placeholder appears. With
// the name gold, "Gold: {gold}!" becomes the literals "Gold: " and "!", the argument index 0 and a
// literal size of 7. Names are matched exactly, so a space inside the braces makes the whole thing
// plain text.
Template compileTemplate(std::string_view text, const std::vector<std::string_view>& names) {
    Template t;
    std::string run;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{') {
            const auto close = text.find('}', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view name = text.substr(i + 1, close - i - 1);
                std::size_t k = 0;
                while (k < names.size() && names[k] != name) ++k;
                if (k < names.size()) {
                    t.literalSize += run.size();
                    t.literals.push_back(std::move(run));
                    run.clear();
                    t.args.push_back(static_cast<std::uint8_t>(k));
                    i = close + 1;
                    continue;
                }
            }
            // Not one of the member's arguments: the brace is text. Look again
            // right after it so "{{gold}" still finds "{gold}".
        }
        run.push_back(c);
        ++i;
    }
    // The tail is stored even when empty. That keeps one more literal than arguments, which format
    // relies on when it takes the last piece.
    t.literalSize += run.size();
    t.literals.push_back(std::move(run));
    return t;
}

// A member's text from the file: the variant's override first, then the
// file's own entry. Missing, empty or non-text entries count as absent.
const std::string* findEntry(const Json& doc, const Json* variant, std::string_view name) {
    // The result points into the JSON document, so the caller must copy the text before the
    // document goes; parseTable does.
    for (const Json* source : {variant, &doc}) {
        if (!source) continue;
        const auto it = source->find(name);
        if (it != source->end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            return &it->get_ref<const std::string&>();
    }
    return nullptr;
}

// Pass null for english only when building the English table. Its own gaps then show the member's
// name, since there is no further language to borrow from.
std::unique_ptr<Table> parseTable(const TableSource& src,
                                                   const Table* english) {
    // With exceptions turned off, malformed text yields a value that is not an object. It is
    // replaced by an empty object, so every member then takes its fallback instead of the load
    // failing.
    Json doc = Json::parse(detail::embeddedAppTextsJson(src.file), nullptr, false);
    if (!doc.is_object()) doc = Json::object();
    const Json* variant = nullptr;
    if (!src.variant.empty()) {
        const auto all = doc.find("@@variants");
        if (all != doc.end() && all->is_object()) {
            const auto v = all->find(src.variant);
            if (v != all->end() && v->is_object()) variant = &*v;
        }
    }

    // A member a translation lacks shows the English text rather than nothing;
    // the tests keep every shipped table complete.
    auto table = std::make_unique<Table>();
    table->texts.reserve(kTextCount);
    for (std::size_t i = 0; i < kTextCount; ++i) {
        if (const std::string* s = findEntry(doc, variant, kTextNames[i])) table->texts.push_back(*s);
        else table->texts.push_back(english ? english->texts[i] : std::string(kTextNames[i]));
    }
    table->formats.reserve(kFormatCount);
    const auto& names = allArgumentNames();
    for (std::size_t i = 0; i < kFormatCount; ++i) {
        // English pieces can be copied as already cut, because the argument indices follow the
        // shared list and not any one language's word order.
        if (const std::string* s = findEntry(doc, variant, kFormats[i].name))
            table->formats.push_back(compileTemplate(*s, names[i]));
        else if (english)
            table->formats.push_back(english->formats[i]);
        else
            table->formats.push_back(compileTemplate(kFormats[i].name, names[i]));
    }
    return table;
}

const Table& tableById(int id) {
    // One flag per table, so asking for a language parses only it and English, and threads asking
    // for the same table wait for a single parse. An exception leaves the flag unset and the next
    // call tries again.
    static std::array<std::once_flag, kTableCount> once;
    static std::array<std::unique_ptr<Table>, kTableCount> tables;
    std::call_once(once[static_cast<std::size_t>(id)], [id] {
        // Only the other tables recurse, and English uses a different flag. Waiting on a flag from
        // inside its own call may never finish, so the English table must not ask for itself.
        const Table* english = id == tEnUs ? nullptr : &tableById(tEnUs);
        tables[static_cast<std::size_t>(id)] = parseTable(kTableSources[id], english);
    });
    return *tables[static_cast<std::size_t>(id)];
}

std::string_view asView(std::string_view s) { return s; }
std::string_view asView(const AppTextValue& v) { return v.view(); }

// F is a compile-time parameter so that a wrong number of arguments fails to build. The views
// borrow from the caller's arguments: an N(...) temporary holds its digits until the full call
// expression ends, which covers the work in format.
template <AppLocalizations::Format F, class... A>
std::string fill(const AppLocalizations& texts, const A&... args) {
    static_assert(sizeof...(A) == arity(F), "argument list differs from VORN_APP_FORMATS");
    const std::array<std::string_view, sizeof...(A)> views{asView(args)...};
    return texts.format(F, views);
}

// Locales made with a retired code report the current one, as the platform's
// locale objects do; none of these becomes one of the game's languages, but the
// error text names the locale in its current form.
std::string_view canonicalLanguage(std::string_view code) {
    static constexpr std::pair<std::string_view, std::string_view> retired[] = {
        {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}};
    for (const auto& [old, now] : retired)
        if (code == old) return now;
    return code;
}
// None of these replacements touches US, ES or BR, the regions lookup tests, so they only change
// the locale named in the error text.
std::string_view canonicalRegion(std::string_view code) {
    static constexpr std::pair<std::string_view, std::string_view> retired[] = {
        {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"}};
    for (const auto& [old, now] : retired)
        if (code == old) return now;
    return code;
}

std::string localeText(std::string_view language, std::string_view script, std::string_view region) {
    std::string out(language);
    if (!script.empty()) out.append("_").append(script);
    if (!region.empty()) out.append("_").append(region);
    return out;
}

// Must hold the same codes as byLanguage in lookup, so that isSupported says yes exactly when
// lookup finds a language.
constexpr std::string_view kLanguages[] = {"de", "en", "es", "fr", "it", "ja", "ko", "pt", "ru", "zh"};

// Positions in AppLocalizations::variants().
enum VariantId : int {
    // The order must follow the list in variants(), since lookup uses these as indices; vCount
    // stays last because it sizes the array.
    vEn, vEnUs, vEs, vEsEs, vPt, vPtBr, vZh, vZhHans, vZhHant, vDe, vFr, vIt, vJa, vKo, vRu, vCount
};

std::atomic<const AppLocalizations*> gCurrent{nullptr};

}  // namespace

const std::size_t AppLocalizations::textCount = kTextCount;
const std::size_t AppLocalizations::formatCount = kFormatCount;

// The view points into this object's own _digits, so it lasts no longer than the object does. The
// digits are plain, with no grouping or locale rules.
void AppTextValue::setNumber(long long v) {
    const auto r = std::to_chars(_digits, _digits + sizeof _digits, v);
    _view = std::string_view(_digits, static_cast<std::size_t>(r.ptr - _digits));
}
void AppTextValue::setNumber(unsigned long long v) {
    const auto r = std::to_chars(_digits, _digits + sizeof _digits, v);
    _view = std::string_view(_digits, static_cast<std::size_t>(r.ptr - _digits));
}

const AppLocalizations* AppLocalizations::variants() {
    // Built once and never moved, so pointers and references to the entries stay valid for
    // setCurrent and its readers. en and en_US are separate entries with different names but the
    // same table.
    static const AppLocalizations all[vCount] = {
        {"en", tEnUs},   {"en_US", tEnUs},     {"es", tEsEs},       {"es_ES", tEsEs},
        {"pt", tPt},     {"pt_BR", tPtBr},     {"zh", tZhHans},     {"zh_Hans", tZhHans},
        {"zh_Hant", tZhHant}, {"de", tDe},     {"fr", tFr},         {"it", tIt},
        {"ja", tJa},     {"ko", tKo},          {"ru", tRu},
    };
    return all;
}

const Table& AppLocalizations::table() const { return tableById(_table); }

const AppLocalizations& AppLocalizations::of() {
    // Acquire pairs with the release in setCurrent, so a thread that sees the new pointer also
    // sees the object behind it fully built.
    const AppLocalizations* current = gCurrent.load(std::memory_order_acquire);
    return current ? *current : variants()[vEnUs];
}

void AppLocalizations::setCurrent(const AppLocalizations& texts) {
    // Keeps only the address, so the object must outlive every later of(); the entries returned by
    // lookup do.
    gCurrent.store(&texts, std::memory_order_release);
}

bool AppLocalizations::isSupported(const PlatformLocale& locale) {
    const std::string_view language = canonicalLanguage(locale.language);
    for (std::string_view code : kLanguages)
        if (language == code) return true;
    return false;
}

const AppLocalizations& AppLocalizations::lookup(const PlatformLocale& locale) {
    const std::string_view language = canonicalLanguage(locale.language);
    const std::string_view region = canonicalRegion(locale.region);
    const AppLocalizations* all = variants();
    // Only the script matters for Chinese. With neither Hans nor Hant given, the search continues
    // to the plain zh entry, which uses the Simplified table, so zh with region TW and no script
    // gets that one too.
    if (language == "zh") {
        if (locale.script == "Hans") return all[vZhHans];
        if (locale.script == "Hant") return all[vZhHant];
    }
    // Exact regions come before the plain language: pt with BR gets the Brazilian entry, while pt
    // with PT or no region drops to vPt below.
    if (language == "en" && region == "US") return all[vEnUs];
    if (language == "es" && region == "ES") return all[vEsEs];
    if (language == "pt" && region == "BR") return all[vPtBr];
    static constexpr std::pair<std::string_view, VariantId> byLanguage[] = {
        {"de", vDe}, {"en", vEn}, {"es", vEs}, {"fr", vFr}, {"it", vIt},
        {"ja", vJa}, {"ko", vKo}, {"pt", vPt}, {"ru", vRu}, {"zh", vZh}};
    for (const auto& [code, id] : byLanguage)
        if (language == code) return all[id];
    // Reached only for languages isSupported refuses, so callers can test first and avoid the
    // exception.
    throw UnsupportedLocaleError(
        "AppLocalizations.delegate failed to load unsupported locale \"" +
        localeText(language, locale.script, region) +
        "\". This is likely an issue with the localizations generation tool. Please report the "
        "problem together with the configuration of the interface-text table generator.");
}

const AppLocalizations& AppLocalizations::forLanguageTag(std::string_view tag) {
    return lookup(LocaleTag::parseLocaleName(tag));
}

const std::string& AppLocalizations::text(Text id) const {
    return table().texts[static_cast<std::size_t>(id)];
}

// The first pass adds up the length, the second joins the pieces. With the literals "Gold: " and
// "!" and the argument 12, the size is 7 + 2 = 9 and the result "Gold: 12!". An index beyond the
// given arguments adds nothing, leaving just the literals around it.
std::string AppLocalizations::format(Format id, std::span<const std::string_view> args) const {
    const Template& t = table().formats[static_cast<std::size_t>(id)];
    std::size_t size = t.literalSize;
    for (std::uint8_t a : t.args)
        if (a < args.size()) size += args[a].size();
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < t.args.size(); ++i) {
        out.append(t.literals[i]);
        if (t.args[i] < args.size()) out.append(args[t.args[i]]);
    }
    out.append(t.literals.back());
    return out;
}

std::string_view AppLocalizations::memberName(Text id) { return kTextNames[static_cast<std::size_t>(id)]; }
std::string_view AppLocalizations::memberName(Format id) { return kFormats[static_cast<std::size_t>(id)].name; }

const std::vector<std::string_view>& AppLocalizations::argumentNames(Format id) {
    return allArgumentNames()[static_cast<std::size_t>(id)];
}

std::string_view AppLocalizations::embeddedTable(std::string_view tag) {
    return detail::embeddedAppTextsJson(tag);
}

// ---- Members with arguments -----------------------------------------------------

using Fmt = AppLocalizations::Format;
using N = AppTextValue;

// From here on each member passes its arguments in the order of VORN_APP_FORMATS. The check in
// fill covers their number but not their order, and two arguments of the same type that trade
// places still compile.
std::string AppLocalizations::dialogueItemReceived(std::string_view itemName) const {
    return fill<Fmt::dialogueItemReceived>(*this, itemName);
}
std::string AppLocalizations::inventoryHeader(std::string_view bagName, long long weight, long long capacity,
                                              long long itemCount, long long gold) const {
    return fill<Fmt::inventoryHeader>(*this, bagName, N(weight), N(capacity), N(itemCount), N(gold));
}
// An AppTextValue already carries its view and goes through as it is; raw numbers need N to turn
// them into digits first.
std::string AppLocalizations::inventoryRoomHere(const AppTextValue& roomName) const {
    return fill<Fmt::inventoryRoomHere>(*this, roomName);
}
std::string AppLocalizations::itemAttackBonus(long long amount) const {
    return fill<Fmt::itemAttackBonus>(*this, N(amount));
}
std::string AppLocalizations::itemCapacity(long long capacity) const {
    return fill<Fmt::itemCapacity>(*this, N(capacity));
}
std::string AppLocalizations::itemCount(const AppTextValue& count) const {
    return fill<Fmt::itemCount>(*this, count);
}
std::string AppLocalizations::itemDefenseBonus(long long amount) const {
    return fill<Fmt::itemDefenseBonus>(*this, N(amount));
}
std::string AppLocalizations::itemHeal(long long amount) const { return fill<Fmt::itemHeal>(*this, N(amount)); }
std::string AppLocalizations::itemSkillCharges(long long amount) const {
    return fill<Fmt::itemSkillCharges>(*this, N(amount));
}
std::string AppLocalizations::itemType(std::string_view typeName) const {
    return fill<Fmt::itemType>(*this, typeName);
}
std::string AppLocalizations::itemUseEffect(std::string_view effect) const {
    return fill<Fmt::itemUseEffect>(*this, effect);
}
std::string AppLocalizations::itemValue(long long value) const { return fill<Fmt::itemValue>(*this, N(value)); }
std::string AppLocalizations::itemWeight(long long weight) const {
    return fill<Fmt::itemWeight>(*this, N(weight));
}
std::string AppLocalizations::mapExploredCount(long long count) const {
    return fill<Fmt::mapExploredCount>(*this, N(count));
}
std::string AppLocalizations::statAtkShort(long long amount) const {
    return fill<Fmt::statAtkShort>(*this, N(amount));
}
std::string AppLocalizations::statDefShort(long long amount) const {
    return fill<Fmt::statDefShort>(*this, N(amount));
}
std::string AppLocalizations::combatExpGain(long long experience) const {
    return fill<Fmt::combatExpGain>(*this, N(experience));
}
std::string AppLocalizations::combatGoldGain(long long gold) const {
    return fill<Fmt::combatGoldGain>(*this, N(gold));
}
std::string AppLocalizations::combatTurnOrderSemantics(long long slot, const AppTextValue& name,
                                                       long long speed) const {
    return fill<Fmt::combatTurnOrderSemantics>(*this, N(slot), name, N(speed));
}
std::string AppLocalizations::combatUnitSemantics(const AppTextValue& name, long long hp, long long maxHp,
                                                  long long attack, long long defense, long long speed) const {
    return fill<Fmt::combatUnitSemantics>(*this, name, N(hp), N(maxHp), N(attack), N(defense), N(speed));
}
// All eight labels share one type, so a mix-up shows only in the finished text.
std::string AppLocalizations::tutorialCombatStepCommands(std::string_view attackLabel, std::string_view skillLabel,
                                                         std::string_view itemLabel, std::string_view defendLabel,
                                                         std::string_view meleeLabel, std::string_view fleeLabel,
                                                         std::string_view executeLabel,
                                                         std::string_view strikeLabel) const {
    return fill<Fmt::tutorialCombatStepCommands>(*this, attackLabel, skillLabel, itemLabel, defendLabel,
                                                 meleeLabel, fleeLabel, executeLabel, strikeLabel);
}
std::string AppLocalizations::tutorialCombatStepMenu(std::string_view menuLabel,
                                                     std::string_view settingsLabel) const {
    return fill<Fmt::tutorialCombatStepMenu>(*this, menuLabel, settingsLabel);
}
std::string AppLocalizations::tutorialStepCommands(std::string_view lookLabel, std::string_view bagLabel,
                                                   std::string_view takeLabel, std::string_view useLabel,
                                                   std::string_view talkLabel, std::string_view moreLabel) const {
    return fill<Fmt::tutorialStepCommands>(*this, lookLabel, bagLabel, takeLabel, useLabel, talkLabel, moreLabel);
}
std::string AppLocalizations::tutorialStepMap(std::string_view mapLabel, std::string_view toggleLabel) const {
    return fill<Fmt::tutorialStepMap>(*this, mapLabel, toggleLabel);
}
std::string AppLocalizations::tutorialStepMoveInput(std::string_view hint) const {
    return fill<Fmt::tutorialStepMoveInput>(*this, hint);
}
std::string AppLocalizations::tutorialStepStatus(std::string_view mapLabel, std::string_view settingsLabel) const {
    return fill<Fmt::tutorialStepStatus>(*this, mapLabel, settingsLabel);
}
// The order arrives as text, unlike the numeric slot in combatTurnOrderSemantics, so the caller
// formats it.
std::string AppLocalizations::combatQueueEntry(std::string_view name, std::string_view order) const {
    return fill<Fmt::combatQueueEntry>(*this, name, order);
}
// The count goes in as digits; no plural form is chosen here or in the two members below.
std::string AppLocalizations::saveAgeMinutes(long long count) const {
    return fill<Fmt::saveAgeMinutes>(*this, N(count));
}
std::string AppLocalizations::saveAgeHours(long long count) const { return fill<Fmt::saveAgeHours>(*this, N(count)); }
std::string AppLocalizations::saveAgeDays(long long count) const { return fill<Fmt::saveAgeDays>(*this, N(count)); }
std::string AppLocalizations::damagedSlotTitle(long long slot) const {
    return fill<Fmt::damagedSlotTitle>(*this, N(slot));
}
std::string AppLocalizations::savesUnreadableMessage(std::string_view file) const {
    return fill<Fmt::savesUnreadableMessage>(*this, file);
}
std::string AppLocalizations::savesNotReadMessage(std::string_view file, std::string_view reason) const {
    return fill<Fmt::savesNotReadMessage>(*this, file, reason);
}
std::string AppLocalizations::brokenInstallMessage(std::string_view file) const {
    return fill<Fmt::brokenInstallMessage>(*this, file);
}
std::string AppLocalizations::settingsNotKept(std::string_view reason) const {
    return fill<Fmt::settingsNotKept>(*this, reason);
}
std::string AppLocalizations::savesNotKeptAsideMessage(std::string_view file, std::string_view reason) const {
    return fill<Fmt::savesNotKeptAsideMessage>(*this, file, reason);
}
std::string AppLocalizations::achievementsDamagedMessage(std::string_view file) const {
    return fill<Fmt::achievementsDamagedMessage>(*this, file);
}
std::string AppLocalizations::scoreDamagedMessage(std::string_view file) const {
    return fill<Fmt::scoreDamagedMessage>(*this, file);
}
std::string AppLocalizations::lockNotClearedMessage(std::string_view file) const {
    return fill<Fmt::lockNotClearedMessage>(*this, file);
}

// Takes a single string, so several commands must be joined by the caller. Nothing here picks
// between this member and the one for a single command.
std::string AppLocalizations::typedAheadNotRun(std::string_view commands) const {
    return fill<Fmt::typedAheadNotRun>(*this, commands);
}

std::string AppLocalizations::typedAheadOneNotRun(std::string_view command) const {
    return fill<Fmt::typedAheadOneNotRun>(*this, command);
}

}  // namespace vorn
