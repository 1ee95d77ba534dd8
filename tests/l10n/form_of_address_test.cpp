// Each language speaks to the player in one form of address: French says "tu",
// German "du", Russian "ты", Chinese "你"... A text added later in the other
// form ("Veuillez réinstaller le jeu", "Выберите другую ячейку") reads as if
// another game had spoken. For each language a small table names the words
// that give each form away and the form the language's texts hold; every
// interface text and every message template is read against it.
#include <gtest/gtest.h>

#include <utf8proc.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../content/shipped_assets.h"
#include "l10n/app_localizations.h"
#include "l10n/game_messages.h"
#include "support/unicode.h"

using namespace vorn;

namespace {

// ---- Words of a text ----------------------------------------------------------------

struct Word {
    std::string text;
    bool sentenceStart = false;  // first word of the text, or after . ! ? : … or a line break
};

bool isWordCategory(utf8proc_category_t c) {
    switch (c) {
        case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ME: case UTF8PROC_CATEGORY_ND:
            return true;
        default:
            return false;
    }
}

bool endsSentence(utf8proc_int32_t cp) {
    return cp == '.' || cp == '!' || cp == '?' || cp == ':' || cp == '\n' || cp == 0x2026 /* … */ ||
           cp == 0x3002 /* 。 */ || cp == 0xFF01 /* ！ */ || cp == 0xFF1F /* ？ */ || cp == 0xFF1A /* ： */;
}

// The text without its placeholders: "{name}" is filled by the game, not written
// by the translator.
std::string withoutPlaceholders(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            const auto close = text.find('}', i);
            if (close != std::string_view::npos) {
                out += ' ';
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Words are runs of letters, marks and digits (Unicode categories, so "é", "ё"
// and Hangul count); anything else, apostrophes and hyphens included, parts them:
// "t’éveilles" is "t" and "éveilles", "Souviens-toi" is "Souviens" and "toi".
std::vector<Word> wordsOf(std::string_view raw) {
    const std::string text = withoutPlaceholders(raw);
    std::vector<Word> out;
    std::string current;
    bool currentStart = false;
    bool atStart = true;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        utf8proc_int32_t cp = 0;
        const auto n = utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
        const std::size_t len = n > 0 ? static_cast<std::size_t>(n) : 1;
        const auto category = n > 0 ? utf8proc_category(cp) : UTF8PROC_CATEGORY_CN;
        const bool mark = category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_MC ||
                          category == UTF8PROC_CATEGORY_ME;
        // A mark belongs to the word it follows; after an emoji (its variation
        // selector) it starts none.
        if (isWordCategory(category) && (!mark || !current.empty())) {
            if (current.empty()) currentStart = atStart;
            current.append(text, i, len);
        } else {
            if (!current.empty()) {
                out.push_back({current, currentStart});
                current.clear();
                atStart = false;
            }
            if (n > 0 && endsSentence(cp)) atStart = true;
        }
        i += len;
    }
    if (!current.empty()) out.push_back({current, currentStart});
    return out;
}

// ---- Markers of a form of address ------------------------------------------------------

enum class Where { anywhere, midSentence, sentenceStart };
enum class Match {
    word,      // the whole word, ignoring case
    cased,     // the whole word, case as written ("Sie" but not "sie")
    ending,    // a longer word ending so, ignoring case ("Choisissez")
    inText,    // anywhere in the text: for scripts written without spaces
};

struct Marker {
    std::string_view form;
    Match match = Match::word;
    Where where = Where::anywhere;
};

bool wordMatches(const Marker& m, const Word& w) {
    if (m.where == Where::midSentence && w.sentenceStart) return false;
    if (m.where == Where::sentenceStart && !w.sentenceStart) return false;
    switch (m.match) {
        case Match::cased: return w.text == m.form;
        case Match::word: return unicode::toLower(w.text) == unicode::toLower(m.form);
        case Match::ending: {
            const std::string lower = unicode::toLower(w.text);
            const std::string form = unicode::toLower(m.form);
            return lower.size() > form.size() && lower.ends_with(form);
        }
        case Match::inText: return false;
    }
    return false;
}

// The markers of `markers` the text uses, as written there.
std::vector<std::string> markersIn(std::string_view text, const std::vector<Marker>& markers) {
    std::vector<std::string> found;
    std::set<std::size_t> counted;  // a word that two markers match is named once
    const std::string bare = withoutPlaceholders(text);
    const auto words = wordsOf(text);
    for (const Marker& m : markers) {
        if (m.match == Match::inText) {
            if (bare.find(m.form) != std::string::npos) found.emplace_back(m.form);
            continue;
        }
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (wordMatches(m, words[i]) && counted.insert(i).second) found.push_back(words[i].text);
        }
    }
    return found;
}

struct Register {
    std::string_view name;
    std::vector<Marker> markers;
};

// The form each language's texts hold, and the one that must not slip in.
struct Language {
    std::string_view tag;
    Register held;
    Register other;
};

std::vector<Marker> words(std::initializer_list<std::string_view> forms, Match match = Match::word,
                          Where where = Where::anywhere) {
    std::vector<Marker> out;
    for (auto f : forms) out.push_back({f, match, where});
    return out;
}

std::vector<Marker> joined(std::vector<Marker> a, const std::vector<Marker>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Language>& languages() {
    static const std::vector<Language> table = {
        {"fr",
         {"tu", words({"tu", "te", "t", "toi", "ton", "ta", "tes"})},
         // A vous-imperative opens its sentence: "Choisissez…", "Passez à sa fenêtre."
         {"vous", joined(words({"vous", "votre", "vos", "veuillez"}),
                         words({"ez"}, Match::ending, Where::sentenceStart))}},
        {"de",
         {"du", words({"du", "dich", "dir", "dein", "deine", "deinen", "deinem", "deiner", "deines"})},
         // Capitalised in the middle of a sentence; at its start "Sie" and "Ihr"
         // are "she", "they" and "her", as in "Ihr Lesegerät blinkt".
         {"Sie", words({"Sie", "Ihnen", "Ihr", "Ihre", "Ihren", "Ihrem", "Ihrer", "Ihres", "Euch", "Euer", "Eure",
                        "Euren", "Eurem", "Eurer"},
                       Match::cased, Where::midSentence)}},
        {"es_ES",
         {"tú", words({"tú", "te", "ti", "tu", "tus", "contigo", "tuyo", "tuya", "tuyos", "tuyas"})},
         {"usted", words({"usted", "ustedes", "ud", "uds", "vd", "vds"})}},
        {"it",
         {"tu", words({"tu", "ti", "te", "tuo", "tua", "tuoi", "tue"})},
         {"Lei", words({"Lei", "Suo", "Sua", "Suoi", "Sue"}, Match::cased, Where::midSentence)}},
        {"pt_BR",
         {"você", words({"você", "vocês"})},
         {"tu", words({"tu", "te", "ti", "teu", "tua", "teus", "tuas", "contigo"})}},
        {"ru",
         {"ты", words({"ты", "тебя", "тебе", "тобой", "тобою", "твой", "твоя", "твоё", "твое", "твои", "твоего",
                       "твоей", "твоему", "твоим", "твоих", "твоими", "твою"})},
         // The pronouns, and the plural imperative: "Выберите", "Переключитесь".
         {"вы", joined(words({"вы", "вас", "вам", "вами", "ваш", "ваша", "ваше", "ваши", "вашего", "вашей",
                              "вашему", "вашим", "ваших", "вашими", "вашу"}),
                       words({"ите", "итесь", "йте", "йтесь", "ьте", "ьтесь"}, Match::ending))}},
        // The characters' "あんた" is their own voice, not the game's address.
        {"ja",
         {"あなた", words({"あなた"}, Match::inText)},
         {"君・お前", words({"君", "きみ", "お前", "おまえ", "貴様"}, Match::inText)}},
        // The characters' "자네" is the voice of the world's elders and quest
        // givers (하게체: "가져다주게", "고맙네"), not the game's address.
        {"ko",
         {"당신", words({"당신", "당신은", "당신이", "당신을", "당신의", "당신에게", "당신도"})},
         {"너・그대", words({"너", "너는", "너를", "너의", "너에게", "너한테", "너도", "네가", "니가", "그대", "그대는",
                             "그대가", "그대를", "그대의"})}},
        {"zh_Hans", {"你", words({"你"}, Match::inText)}, {"您", words({"您"}, Match::inText)}},
        {"zh_Hant", {"你", words({"你"}, Match::inText)}, {"您", words({"您"}, Match::inText)}},
    };
    return table;
}

const Language& languageOf(std::string_view tag) {
    const auto& all = languages();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Language& l) { return l.tag == tag; });
    if (it == all.end()) throw std::invalid_argument("no form-of-address table for " + std::string(tag));
    return *it;
}

// Lines where a character in the world speaks to the hero in a voice of their
// own rather than the game's. Keep this short: an interface or system text
// never belongs here.
struct Voice {
    std::string_view tag, catalogue, key, why;
};
constexpr Voice kCharacterVoices[] = {
    {"ko", "message catalogue", "talk_elder_bandit_reward",
     "the village elder speaks to the hero as to one of her own (네가 한 일이지?)"},
};

bool isCharacterVoice(std::string_view tag, std::string_view catalogue, std::string_view key) {
    return std::any_of(std::begin(kCharacterVoices), std::end(kCharacterVoices), [&](const Voice& v) {
        return v.tag == tag && v.catalogue == catalogue && v.key == key;
    });
}

// ---- The shipped texts ----------------------------------------------------------------

struct Text {
    std::string key, text;
};

// Every text of a table, the texts of its "@@variants" included; notes ("@@about") left out.
void collect(const Json& table, const std::string& prefix, std::vector<Text>& out) {
    for (const auto& [key, value] : table.items()) {
        if (key == "@@variants" && value.is_object()) {
            for (const auto& [variant, texts] : value.items()) collect(texts, prefix + variant + ":", out);
            continue;
        }
        if (key.starts_with("@") || !value.is_string()) continue;
        out.push_back({prefix + key, value.get<std::string>()});
    }
}

struct Catalogue {
    std::string name;
    std::vector<Text> texts;
};

std::vector<Catalogue> cataloguesOf(std::string_view tag) {
    std::vector<Catalogue> out(2);
    out[0].name = "interface table";
    collect(Json::parse(AppLocalizations::embeddedTable(tag)), "", out[0].texts);
    out[1].name = "message catalogue";
    collect(content::readJsonFile(content::catalogueFile(tag)), "", out[1].texts);
    return out;
}

std::string joinedWords(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

}  // namespace

// The word boundaries the tables rely on, in the scripts they are written in.
TEST(FormOfAddressMarkers, FindWholeWordsInEveryScript) {
    const auto& fr = languageOf("fr");
    const auto& de = languageOf("de");
    const auto& ru = languageOf("ru");
    const auto& ko = languageOf("ko");
    const auto& zh = languageOf("zh_Hans");
    const struct {
        const Register& reg;
        const char* text;
        std::vector<std::string> found;
    } cases[] = {
        {fr.other, "Si vous partez maintenant, votre voyage est perdu.", {"vous", "votre"}},
        {fr.other, "Vousvoyer n’est pas un mot ; le « nez » d’un marchand non plus.", {}},
        {fr.other, "Le jeu est prêt. Passez à sa fenêtre.", {"Passez"}},
        {fr.other, "Tu vas chez Odo, assez vite.", {}},
        {fr.held, "Tu t’éveilles. Souviens-toi de {name}.", {"Tu", "t", "toi"}},
        {fr.held, "{tu} Étude", {}},  // a placeholder is not the translator's word
        {de.other, "Bitte installieren Sie das Spiel neu.", {"Sie"}},
        {de.other, "Sie öffnet die Grube. Ihr Lesegerät blinkt: Ihr Fleisch heilt.", {}},
        {de.other, "🗺️ Sie faltet die Karte.", {}},  // after an emoji, still the start
        {de.other, "Die Tür ist zu. Wir öffnen Ihnen gern.", {"Ihnen"}},
        {ru.other, "Выберите другую ячейку и переключитесь на окно.", {"Выберите", "переключитесь"}},
        {ru.other, "Ты видишь свою сумку; вашу — нет.", {"вашу"}},
        {ru.held, "Возьми, это ТЕБЕ.", {"ТЕБЕ"}},
        {ko.other, "네가 한 일이지? 너무 어둡다.", {"네가"}},  // "너무" is not "너"
        {ko.held, "당신의 이름을 앗아 간 채", {"당신의"}},
        {zh.other, "请您重新安装游戏。", {"您"}},
        {zh.held, "你们的东西", {"你"}},
    };
    for (const auto& c : cases) {
        auto found = markersIn(c.text, c.reg.markers);
        auto expected = c.found;
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << c.text;
    }
}

// Issue: the French texts for saving, damaged slots and a broken install said
// "vous", "votre", "veuillez" while every other French text says "tu".
TEST(FormOfAddress, EveryTextOfALanguageAddressesThePlayerInItsOneForm) {
    for (const Language& lang : languages()) {
        SCOPED_TRACE(std::string(lang.tag));
        for (const Catalogue& c : cataloguesOf(lang.tag)) {
            std::vector<std::string> strays;
            int held = 0, other = 0;
            for (const Text& t : c.texts) {
                const auto own = markersIn(t.text, lang.held.markers);
                const auto stray = markersIn(t.text, lang.other.markers);
                held += !own.empty();
                other += !stray.empty();
                if (stray.empty() || isCharacterVoice(lang.tag, c.name, t.key)) continue;
                strays.push_back(t.key + " (" + joinedWords(stray) + "): " + t.text);
            }
            std::string listed;
            for (const auto& s : strays) listed += "  - " + s + "\n";
            EXPECT_TRUE(strays.empty()) << lang.tag << " " << c.name << " says \"" << lang.held.name
                                        << "\" to the player, but these texts say \"" << lang.other.name
                                        << "\":\n"
                                        << listed;
            // The table names the form the catalogue really holds.
            EXPECT_GT(held, other) << lang.tag << " " << c.name << ": " << held << " texts in \"" << lang.held.name
                                   << "\", " << other << " in \"" << lang.other.name << "\"";
        }
    }
}

// A character's own voice is listed only while the line still uses it.
TEST(FormOfAddress, EveryListedCharacterVoiceIsStillSpoken) {
    for (const Voice& v : kCharacterVoices) {
        const Language* lang = &languageOf(v.tag);
        bool spoken = false;
        for (const Catalogue& c : cataloguesOf(v.tag)) {
            if (c.name != v.catalogue) continue;
            for (const Text& t : c.texts)
                if (t.key == v.key) spoken = !markersIn(t.text, lang->other.markers).empty();
        }
        EXPECT_TRUE(spoken) << v.tag << " " << v.key << " no longer needs its exception (" << v.why << ")";
    }
}
