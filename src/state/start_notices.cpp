/*
 * Turns trouble found with the player's files into the text of one title notice. titleStartNotice
 * collects paragraphs, first for the preference file and then for the damaged records, building
 * each with one of the two message functions, and joins them at the end. File names go through the
 * caller's `shown` function before they enter a text.
 */
#include "state/start_notices.h"

#include <algorithm>

#include "l10n/app_localizations.h"
#include "state/game_controller.h"

namespace vorn {

namespace {

std::string readFailureReason(const AppLocalizations& t, ReadFailure reason) {
    switch (reason) {
        case ReadFailure::permissionDenied: return t.readFailedPermissionDenied();
        case ReadFailure::folderPermissionDenied: return t.readFailedFolderPermissionDenied();
        case ReadFailure::isDirectory: return t.readFailedIsDirectory();
        case ReadFailure::notAFile: return t.readFailedNotAFile();
        // `none` falls through to the general text too, but startNoticeMessage deals with it
        // before calling here.
        case ReadFailure::none:
        case ReadFailure::other: break;
    }
    return t.readFailedOther();
}

}  // namespace

std::string startNoticeMessage(const AppLocalizations& t, const StartNotice& notice, std::string_view shownFile) {
    // A failed copy is told first, whatever `unreadable` holds. After that, `none` stands for a
    // file that was read but damaged.
    if (notice.notKeptAside) return t.savesNotKeptAsideMessage(shownFile, saveFailureReason(t, *notice.notKeptAside));
    if (notice.unreadable == ReadFailure::none) return t.savesUnreadableMessage(shownFile);
    return t.savesNotReadMessage(shownFile, readFailureReason(t, notice.unreadable));
}

std::string recordDamageMessage(const AppLocalizations& t, const AchievementOutbox::Damage& damage,
                                std::string_view shownFile) {
    // With no copy there is no file to name, so `shownFile` goes unused.
    if (!damage.copy) return t.recordsNotKeptMessage();
    return damage.record == AchievementOutbox::Damage::Record::achievements ? t.achievementsDamagedMessage(shownFile)
                                                                            : t.scoreDamagedMessage(shownFile);
}

std::optional<TitleNotice> titleStartNotice(const AppLocalizations& t, const std::optional<StartNotice>& file,
                                            const std::vector<AchievementOutbox::Damage>& records,
                                            const std::function<std::string(std::string_view)>& shown) {
    TitleNotice out;
    std::vector<std::string> told;
    // The preference file decides the title even when records are damaged as well.
    if (file) {
        out.title = t.savesUnreadableTitle();
        told.push_back(startNoticeMessage(t, *file, shown(file->file)));
    } else if (!records.empty()) {
        out.title = t.recordsDamagedTitle();
    }
    for (const auto& damage : records) {
        std::string line = recordDamageMessage(t, damage, shown(damage.copy.value_or(std::string())));
        // Two records left alone say the same thing once.
        if (std::find(told.begin(), told.end(), line) == told.end()) told.push_back(std::move(line));
    }
    if (told.empty()) return std::nullopt;
    // The separator goes before each paragraph but the first: two give "A\n\nB".
    for (std::size_t i = 0; i < told.size(); ++i) out.message += (i ? "\n\n" : "") + told[i];
    return out;
}

}  // namespace vorn
