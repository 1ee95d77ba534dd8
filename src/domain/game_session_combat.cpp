// The bridge between the session and the combat engine.
#include "domain/game_session.h"

namespace vorn {

void GameSession::attachCombatEngine() {}
std::optional<std::string> GameSession::checkCombat() { return std::nullopt; }
CommandResult GameSession::doFlee(const std::vector<std::string>&) { return CommandResult::ok(messages().combatNoEnemy()); }

}  // namespace vorn
