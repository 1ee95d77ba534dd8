#pragma once
// The interface texts around the game (buttons, titles, questions, tutorials,
// endings, credits, spoken labels) in the eleven languages. The tables live in
// src/l10n/app_texts/<tag>.json and are compiled into the program, so the first
// frame already has them and nothing is read from disk.
//
// A table maps each member name to its text. Members that take arguments name
// them in braces ("Weight {weight}"); anything else in a text, braces included,
// is literal. Arguments are inserted as they stand in one pass, so an argument
// that happens to contain "{weight}" is never expanded; whole numbers are plain
// decimal digits, no grouping, no plural forms.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "l10n/locale_tag.h"

namespace vorn {

namespace detail {
struct AppTextTable;
}

// Members without arguments, in table order.
#define VORN_APP_TEXTS(X)                                                                       \
    X(appTitle) X(appTitleEn) X(continueJourney) X(deleteSaveConfirm) X(deleteSaveMessage)      \
    X(deleteSaveSemantics) X(deleteSaveTitle) X(enterVorn) X(homeHint) X(loading)               \
    X(overwriteAndStart) X(overwriteSaveMessage) X(prologueCrawl) X(startNewJourneyTitle)       \
    X(taglineFull) X(taglineShort) X(updateReadyConfirm) X(updateReadyMessage)                  \
    X(updateReadyTitle) X(back) X(cancel) X(close) X(menu) X(skip) X(cmdBag) X(cmdBuy)          \
    X(cmdBuyTitle) X(cmdHeal) X(cmdHelp) X(cmdHint) X(cmdLook) X(cmdMapOff) X(cmdMapOn)         \
    X(cmdMore) X(cmdMoreSemantics) X(cmdMoreTitle) X(cmdNgPlus) X(cmdParty) X(cmdRecruit)       \
    X(cmdScore) X(cmdSell) X(cmdSellTitle) X(cmdSend) X(cmdShop) X(cmdTake) X(cmdTakeAll)       \
    X(cmdTakeTitle) X(cmdTalk) X(cmdToggleMap) X(dirDown) X(dirEast) X(dirNorth)                \
    X(dirSouth) X(dirUp) X(dirWest) X(drop) X(use) X(dialogueTapContinue) X(equip)              \
    X(inventoryDropTitle) X(inventoryEmpty) X(inventoryTitle) X(inventoryUseTitle)              \
    X(noDroppableItems) X(noMoreDescription) X(noUsableItems) X(notLoaded) X(teleportTitle)     \
    X(itemBattleOnly)                                                                           \
    X(combatAttack) X(combatAttackShort) X(combatDefeated) X(combatDefend)                      \
    X(combatDefendShort) X(combatEnded) X(combatEnemies) X(combatExecute) X(combatFlee)         \
    X(combatFleeShort) X(combatHarvest) X(combatInitiative) X(combatItem)                       \
    X(combatItemShort) X(combatLogTitle) X(combatLoot) X(combatMelee)                           \
    X(combatMenuSemantics) X(combatNoItems) X(combatParty) X(combatPickItem)                    \
    X(combatQueuePending) X(combatQueueTitle) X(combatSkill) X(combatSkillShort)                \
    X(combatStopMelee) X(combatStrike) X(combatTitle) X(combatVictory) X(combatVictoryTap)      \
    X(enemyGeneric) X(meleeEnded) X(backToTitle) X(combatPauseTitle) X(quit)                    \
    X(quitAppMessage) X(quitAppTitle) X(resumeCombat) X(returnToTitle)                          \
    X(returnToTitleMessage) X(returnToTitleTitle)                                               \
    X(saveFailedTitle) X(saveFailedDiskFull) X(saveFailedFolderNotWritable)                     \
    X(saveFailedPermissionDenied) X(saveFailedFileProtected) X(saveFailedOther)                 \
    X(saveFailedRetryHint) X(saveSucceededAgain) X(saveFailedMark) X(saveUnsavedTitle)          \
    X(saveUnsavedMessage) X(saveStillFailing) X(saveRetry) X(saveQuitAnyway)                    \
    X(alreadyRunningTitle) X(alreadyRunningMessage)                                             \
    X(settingsMenuLabel) X(continueAction)                                                      \
    X(creditArtDirection) X(creditCombatDesign) X(creditDirectedBy) X(creditEngineering)        \
    X(creditGameDesign) X(creditLevelDesign) X(creditNarrativeDesign) X(creditPresentedBy)      \
    X(creditProducedBy) X(creditQa) X(creditSoundConcept) X(creditSpecialThanks)                \
    X(creditSystemsDesign) X(creditTechSupport) X(creditWrittenBy) X(endingDragonPrimary)       \
    X(endingDragonSecondary) X(endingDragonSubtitle) X(endingDragonTitle)                       \
    X(endingGameOverPrimary) X(endingGameOverSubtitle) X(endingGameOverTitle)                   \
    X(endingMainPrimary) X(endingMainSubtitle) X(endingMainTitle) X(endingSitePrimary)          \
    X(endingSiteSubtitle) X(endingSiteTitle) X(languageRestartConfirm)                          \
    X(languageRestartMessage) X(languageRestartTitle) X(settingsAboutSection)                   \
    X(settingsBgmEnabled) X(settingsContactEmail) X(settingsContactPhone)                       \
    X(settingsDeveloper) X(settingsGearLabel) X(settingsLanguage) X(settingsPrivacyPolicy)      \
    X(settingsPrivacyStatement)                                                                 \
    X(settingsReplayCombatTutorial) X(settingsReplayTutorial) X(settingsSfxEnabled)             \
    X(settingsShowMovePad) X(settingsTitle) X(settingsVersion)                                  \
    X(tutorialCombatStepBattlefield) X(tutorialCombatStepLog) X(tutorialDone)                   \
    X(tutorialNext) X(tutorialSkip) X(tutorialStepLog) X(saveAgeNow) X(creditStudioLine) \
    X(combatMissFloater) X(combatCritFloater) X(combatEncounterBanner)                    \
    X(damagedSlotLabel) X(damagedSlotMessage) X(damagedSlotNewJourney)                    \
    X(savesUnreadableTitle) X(brokenInstallTitle)                                         \
    X(readFailedPermissionDenied) X(readFailedOther)                                      \
    X(readFailedIsDirectory) X(readFailedNotAFile) X(readFailedFolderPermissionDenied)    \
    X(recordsDamagedTitle) X(recordsNotKeptMessage) X(lockNotClearedTitle)

// Members with arguments: the name, then the argument names in call order. The
// argument names are the placeholders of the tables.
#define VORN_APP_FORMATS(X)                                                                   \
    X(dialogueItemReceived, itemName)                                                         \
    X(inventoryHeader, bagName, weight, capacity, itemCount, gold)                            \
    X(inventoryRoomHere, roomName)                                                            \
    X(itemAttackBonus, amount)                                                                \
    X(itemCapacity, capacity)                                                                 \
    X(itemCount, count)                                                                       \
    X(itemDefenseBonus, amount)                                                               \
    X(itemHeal, amount)                                                                       \
    X(itemSkillCharges, amount)                                                               \
    X(itemType, typeName)                                                                     \
    X(itemUseEffect, effect)                                                                  \
    X(itemValue, value)                                                                       \
    X(itemWeight, weight)                                                                     \
    X(mapExploredCount, count)                                                                \
    X(statAtkShort, amount)                                                                   \
    X(statDefShort, amount)                                                                   \
    X(combatExpGain, experience)                                                              \
    X(combatGoldGain, gold)                                                                   \
    X(combatTurnOrderSemantics, slot, name, speed)                                            \
    X(combatUnitSemantics, name, hp, maxHp, attack, defense, speed)                           \
    X(tutorialCombatStepCommands, attackLabel, skillLabel, itemLabel, defendLabel, meleeLabel, \
      fleeLabel, executeLabel, strikeLabel)                                                   \
    X(tutorialCombatStepMenu, menuLabel, settingsLabel)                                       \
    X(tutorialStepCommands, lookLabel, bagLabel, takeLabel, useLabel, talkLabel, moreLabel)   \
    X(tutorialStepMap, mapLabel, toggleLabel)                                                 \
    X(tutorialStepMoveInput, hint)                                                            \
    X(tutorialStepStatus, mapLabel, settingsLabel)                                           \
    X(combatQueueEntry, name, order)                                                          \
    X(typedAheadNotRun, commands)                                                             \
    X(typedAheadOneNotRun, command)                                                           \
    X(saveAgeMinutes, count)                                                                  \
    X(saveAgeHours, count)                                                                    \
    X(saveAgeDays, count)                                                                     \
    X(damagedSlotTitle, slot)                                                                 \
    X(savesUnreadableMessage, file)                                                           \
    X(savesNotReadMessage, file, reason)                                                      \
    X(brokenInstallMessage, file)                                                             \
    X(settingsNotKept, reason)                                                                \
    X(savesNotKeptAsideMessage, file, reason)                                                 \
    X(achievementsDamagedMessage, file)                                                       \
    X(scoreDamagedMessage, file)                                                              \
    X(lockNotClearedMessage, file)

// Asking for a language the game does not have. The screens only ever ask for
// the eleven, so this marks a programming error rather than a user condition.
class UnsupportedLocaleError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A name or a count handed to a formatting member: texts as they stand, whole
// numbers in plain decimal. Lives only for the call it is passed to.
class AppTextValue {
public:
    AppTextValue(std::string_view s) : _view(s) {}
    AppTextValue(const std::string& s) : _view(s) {}
    AppTextValue(const char* s) : _view(s) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    AppTextValue(T v) {
        if constexpr (std::signed_integral<T>) setNumber(static_cast<long long>(v));
        else setNumber(static_cast<unsigned long long>(v));
    }
    AppTextValue(const AppTextValue&) = delete;
    AppTextValue& operator=(const AppTextValue&) = delete;

    std::string_view view() const { return _view; }

private:
    void setNumber(long long v);
    void setNumber(unsigned long long v);
    char _digits[24] = {};
    std::string_view _view;
};

class AppLocalizations {
public:
    enum class Text : std::uint16_t {
#define VORN_APP_ENUM_(name) name,
        VORN_APP_TEXTS(VORN_APP_ENUM_)
#undef VORN_APP_ENUM_
    };
    enum class Format : std::uint16_t {
#define VORN_APP_ENUM_(name, ...) name,
        VORN_APP_FORMATS(VORN_APP_ENUM_)
#undef VORN_APP_ENUM_
    };
    static const std::size_t textCount;    // 189
    static const std::size_t formatCount;  // 34

    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    // ---- The language in force for the screens -------------------------------
    // Never empty: English until the shell installs the chosen language.
    static const AppLocalizations& of();
    static void setCurrent(const AppLocalizations& texts);

    // ---- Lookup ---------------------------------------------------------------
    // True for the ten language codes the game has texts for; country and script
    // do not matter. Codes are compared as given (lower-case language).
    static bool isSupported(const PlatformLocale& locale);
    // zh with script Hans or Hant picks that script (any other script, or none,
    // is Simplified whatever the country); then en-US, es-ES and pt-BR; then the
    // language alone. Anything else throws UnsupportedLocaleError.
    static const AppLocalizations& lookup(const PlatformLocale& locale);
    // One of the game's language tags ("zh_Hant", "pt_BR", "de" ...), or any
    // locale name LocaleTag::parseLocaleName understands.
    static const AppLocalizations& forLanguageTag(std::string_view tag);

    // "en", "en_US", "es", "es_ES", "pt", "pt_BR", "zh", "zh_Hans", "zh_Hant",
    // "de", "fr", "it", "ja", "ko" or "ru": which of the fifteen variants this is.
    std::string_view localeName() const { return _localeName; }

    // ---- Members without arguments --------------------------------------------
#define VORN_APP_GETTER_(name) \
    const std::string& name() const { return text(Text::name); }
    VORN_APP_TEXTS(VORN_APP_GETTER_)
#undef VORN_APP_GETTER_

    // ---- Members with arguments -----------------------------------------------
    std::string dialogueItemReceived(std::string_view itemName) const;
    std::string inventoryHeader(std::string_view bagName, long long weight, long long capacity,
                                long long itemCount, long long gold) const;
    std::string inventoryRoomHere(const AppTextValue& roomName) const;
    std::string itemAttackBonus(long long amount) const;
    std::string itemCapacity(long long capacity) const;
    std::string itemCount(const AppTextValue& count) const;
    std::string itemDefenseBonus(long long amount) const;
    std::string itemHeal(long long amount) const;
    std::string itemSkillCharges(long long amount) const;
    std::string itemType(std::string_view typeName) const;
    std::string itemUseEffect(std::string_view effect) const;
    std::string itemValue(long long value) const;
    std::string itemWeight(long long weight) const;
    std::string mapExploredCount(long long count) const;
    std::string statAtkShort(long long amount) const;
    std::string statDefShort(long long amount) const;
    std::string combatExpGain(long long experience) const;
    std::string combatGoldGain(long long gold) const;
    std::string combatTurnOrderSemantics(long long slot, const AppTextValue& name, long long speed) const;
    std::string combatUnitSemantics(const AppTextValue& name, long long hp, long long maxHp,
                                    long long attack, long long defense, long long speed) const;
    std::string tutorialCombatStepCommands(std::string_view attackLabel, std::string_view skillLabel,
                                           std::string_view itemLabel, std::string_view defendLabel,
                                           std::string_view meleeLabel, std::string_view fleeLabel,
                                           std::string_view executeLabel,
                                           std::string_view strikeLabel) const;
    std::string tutorialCombatStepMenu(std::string_view menuLabel, std::string_view settingsLabel) const;
    std::string tutorialStepCommands(std::string_view lookLabel, std::string_view bagLabel,
                                     std::string_view takeLabel, std::string_view useLabel,
                                     std::string_view talkLabel, std::string_view moreLabel) const;
    std::string tutorialStepMap(std::string_view mapLabel, std::string_view toggleLabel) const;
    std::string tutorialStepMoveInput(std::string_view hint) const;
    std::string tutorialStepStatus(std::string_view mapLabel, std::string_view settingsLabel) const;
    // A line of the command queue: whose order it is and the order, joined the
    // way the language writes it.
    std::string combatQueueEntry(std::string_view name, std::string_view order) const;
    // How long ago a slot was saved, in the short form a slot tile has room for.
    std::string saveAgeMinutes(long long count) const;
    std::string saveAgeHours(long long count) const;
    std::string saveAgeDays(long long count) const;
    // Damaged saves and a broken install: the slot as the player counts it (from
    // 1), a file by its name.
    std::string damagedSlotTitle(long long slot) const;
    std::string savesUnreadableMessage(std::string_view file) const;
    // A preference file the game may not read, left where it is: why, in the
    // words of readFailed*.
    std::string savesNotReadMessage(std::string_view file, std::string_view reason) const;
    std::string brokenInstallMessage(std::string_view file) const;
    // A damaged preference file that could not be kept aside, left where it is:
    // why the copy failed, in the words of a failed save.
    std::string savesNotKeptAsideMessage(std::string_view file, std::string_view reason) const;
    // The achievements, or the best score and won fights, were damaged: what
    // could be read is kept, and the damaged record is copied to `file`.
    std::string achievementsDamagedMessage(std::string_view file) const;
    std::string scoreDamagedMessage(std::string_view file) const;
    // A lock file nobody holds that could not be removed, by its full path.
    std::string lockNotClearedMessage(std::string_view file) const;
    // The settings panel's notice that a changed setting lasts only for this run,
    // with the reason in the words of a failed save.
    std::string settingsNotKept(std::string_view reason) const;
    std::string typedAheadNotRun(std::string_view commands) const;
    std::string typedAheadOneNotRun(std::string_view command) const;

    // ---- Access by member, for tools and tests ---------------------------------
    const std::string& text(Text id) const;
    // `args` in the member's argument order; missing ones count as empty.
    std::string format(Format id, std::span<const std::string_view> args) const;
    static std::string_view memberName(Text id);
    static std::string_view memberName(Format id);
    static const std::vector<std::string_view>& argumentNames(Format id);
    // The table file as compiled in ("en_US", "zh_Hant" ...); empty for other tags.
    static std::string_view embeddedTable(std::string_view tag);

private:
    AppLocalizations(std::string_view localeName, int table) : _localeName(localeName), _table(table) {}
    const detail::AppTextTable& table() const;
    static const AppLocalizations* variants();

    std::string_view _localeName;
    int _table;
};

// The catalogue for a locale, or UnsupportedLocaleError.
inline const AppLocalizations& lookupAppLocalizations(const PlatformLocale& locale) {
    return AppLocalizations::lookup(locale);
}

}  // namespace vorn
