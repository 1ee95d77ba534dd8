/*
 * Gives each ending kind a fixed text spelled like its enumerator; a value outside the enumeration
 * gives "none".
 */
#include "state/ending_kind.h"

namespace vorn {

std::string_view endingKindName(EndingKind kind) {
    switch (kind) {
        case EndingKind::none: return "none";
        case EndingKind::dragonClear: return "dragonClear";
        case EndingKind::mainClear: return "mainClear";
        case EndingKind::siteClear: return "siteClear";
        case EndingKind::gameOver: return "gameOver";
    }
    return "none";
}

}  // namespace vorn
