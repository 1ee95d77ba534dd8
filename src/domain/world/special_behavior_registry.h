#pragma once
// Scripted room-entry and item-use behaviours, installed on a session's own copies.
// The registry keeps no state: every hook captures the session's message catalogue
// when it is installed and is handed the session when it runs.
#include <optional>
#include <string>

namespace vorn {

class GameSession;
class GameMessages;

class SpecialBehaviorRegistry {
public:
    // Room hooks first, then item hooks. Throws StateError when one of the rooms the
    // story cannot do without is missing from the world.
    static void apply(GameSession& session);

    // The four locked passages, shared by the rooms' entry hooks and the keys' use hooks.
    static std::optional<std::string> openAncientRuins(GameSession& session, const GameMessages& messages);
    static std::optional<std::string> openVezazBase(GameSession& session, const GameMessages& messages);
    static std::optional<std::string> openVezazRitual(GameSession& session, const GameMessages& messages);
    static std::optional<std::string> openGraveSite(GameSession& session, const GameMessages& messages);
    // The pit's vault door answers the beast's death: at every entry once it has fallen,
    // and at once when it falls in a fight in the pit. None while the beast lives.
    static std::optional<std::string> openPitVault(GameSession& session, const GameMessages& messages);

private:
    static void installRoomHooks(GameSession& session);
    static void installItemHooks(GameSession& session);
};

}  // namespace vorn
