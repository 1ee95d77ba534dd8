#pragma once
// What the exploration screen decides, apart from how it is painted: the dock's
// chips, the pickers' numbered options, the bag's entries, the party text, the
// look of a log line and the movement keys. Everything here reads the controller
// and its session and changes nothing, so tests drive it without a window.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/enums.h"

class QString;

namespace vorn {

class GameController;
class GameSession;
struct ItemDefinition;
struct TextStyle;

// ---- The dock --------------------------------------------------------------------

enum class DockTap { execute, inventoryAll, inventoryUsable, inventoryDroppable, takePicker, moreSheet };

struct QuickAction {
    std::string label;    // the localised button text
    std::string command;  // the English word under it
    DockTap tap = DockTap::execute;
    bool primary = false;
    bool highlighted = false;
    bool more = false;
    bool enabled = true;
    friend bool operator==(const QuickAction&, const QuickAction&) = default;
};

struct DockFacts {
    bool inCombat = false;
    bool roomHasItems = false;
    bool roomHasCharacter = false;
    bool bagNotEmpty = false;
    bool dockEnabled = true;
    static DockFacts of(const GameController& controller);
};

// The chip row: eight chips outside combat (the last opens the More sheet),
// eight fixed ones in combat.
std::vector<QuickAction> dockActions(const DockFacts& facts);

enum class MoreAction { settings, execute, buyPicker, sellPicker, returnToTitle };
struct MoreEntry {
    std::string label;
    std::string command;
    MoreAction action = MoreAction::execute;
    bool enabled = true;
};
std::vector<MoreEntry> moreEntries(const DockFacts& facts);

// ---- Numbered pickers ----------------------------------------------------------------

struct PickerOption {
    std::string label;
    std::string value;
};

// A picker remembers what it numbered; a choice is sent only while that still
// holds, so a number can never land on another item than the one tapped.
struct PickerRequest {
    std::string title;
    std::string verb;
    std::vector<PickerOption> options;
    // True while the list the options were numbered from is unchanged.
    std::function<bool(const GameController&)> stillValid;
};

// None when the source list is empty or missing: the caller sends the bare verb.
std::optional<PickerRequest> takePicker(const GameController& controller);
std::optional<PickerRequest> sellPicker(const GameController& controller);
std::optional<PickerRequest> buyPicker(const GameController& controller);

// ---- The bag -------------------------------------------------------------------------

enum class InventoryPanelMode { all, usable, droppable };

struct InventoryEntry {
    int count = 0;
    std::string id;
    int index = 0;  // 1-based position in the whole inventory, the number the game reads
    const ItemDefinition* item = nullptr;
    std::string typeName;  // the item's kind in the player's language
};

// Usable from the bag: marked usable or a bag, and neither combat-only nor a
// skill-charge restorer.
bool usableFromBag(const ItemDefinition& item);
std::vector<InventoryEntry> inventoryEntries(const GameSession* session, InventoryPanelMode mode);
// The current number of an item in the inventory, or none when it is not held.
std::optional<int> inventoryNumberOf(const GameSession& session, const std::string& itemId);
// 1-based position of a room in the teleport scroll's destination list, or none.
std::optional<int> teleportNumberOf(const GameSession& session, const std::string& roomId);
int inventoryItemCount(const GameSession& session);
std::string inventoryRowSubLabel(const InventoryEntry& entry);
std::string inventoryInfoLine(const InventoryEntry& entry);

// ---- Status bar, log and keys ------------------------------------------------------------

// Companion names joined with the language's list separator (", ", "、").
std::string partyText(const GameSession& session);
// The text whole when it fits `width` on one line in `style`, else its longest
// start that fits with "…" after it (cut between characters, one at least).
QString cutToWidth(const QString& text, const TextStyle& style, double width);
// The text a command echo shows: exactly one "> " in front.
std::string commandEchoText(const std::string& entryText);
// A direction's letter on the pads and the map's chips, in the player's language.
std::string directionLetter(Direction d);
// Arrow keys, WASD, Page Up/Down and Q/E (by the produced letter); none otherwise.
// The four arrow keys: they walk from the page and from an empty command row.
bool isArrowKey(int qtKey);
std::optional<Direction> directionForKey(int qtKey);
// Hit points as the bar's fill: 0 when the maximum is below 1.
double hpFraction(int hp, int maxHp);
// The gold toast's text: "+N" or "-N".
std::string goldDeltaText(int delta);

}  // namespace vorn
