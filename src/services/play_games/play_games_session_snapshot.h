#pragma once
// The progress facts an autosave hands to the achievement evaluation.
#include <string>

namespace vorn {

struct PlayGamesSessionSnapshot {
    std::string currentRoomId;
    int visitedCount = 0;
    int score = 0;
    bool graveSiteOpen = false;
    bool visitedCave = false;
    bool visitedVezaz = false;
    bool visitedSite = false;
    int recruitedCount = 0;
    bool anyQuestDone = false;
};

}  // namespace vorn
