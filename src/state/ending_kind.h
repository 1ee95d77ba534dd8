#pragma once
#include <string_view>

namespace vorn {

// The ending page the game owes the player, if any.
enum class EndingKind { none, dragonClear, mainClear, siteClear, gameOver };

std::string_view endingKindName(EndingKind kind);

}  // namespace vorn
