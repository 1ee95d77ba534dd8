#pragma once
// What the title tells once at start about the player's files: a preference
// file set aside or left alone, and achievement or score records found
// damaged, in the player's language.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/play_games/achievement_outbox.h"
#include "services/preference_store.h"

namespace vorn {

class AppLocalizations;

// What the title says of a preference file the store could not use: where the
// copy of a damaged one is, or why one could not be read (or kept aside) and
// that it is left alone. `shownFile` is the notice's file name as the screen
// writes it.
std::string startNoticeMessage(const AppLocalizations& texts, const StartNotice& notice, std::string_view shownFile);

// One damaged record: what was kept and where its copy is, or that it is left alone.
std::string recordDamageMessage(const AppLocalizations& texts, const AchievementOutbox::Damage& damage,
                                std::string_view shownFile);

struct TitleNotice {
    std::string title;
    std::string message;  // paragraphs apart by a blank line
};

// Everything in one notice, the preference file first; none when all is well.
// `shown` writes a file's name as the screen shows it.
std::optional<TitleNotice> titleStartNotice(const AppLocalizations& texts, const std::optional<StartNotice>& file,
                                            const std::vector<AchievementOutbox::Damage>& records,
                                            const std::function<std::string(std::string_view)>& shown);

}  // namespace vorn
