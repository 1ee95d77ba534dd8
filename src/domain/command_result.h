/*
 * Carries a command's outcome as one value: text, a list of events and perhaps a dialogue. An
 * event is a flat record whose type tells which optional fields are filled; the static makers fill
 * just those and leave the rest empty. A reader therefore checks the type before touching a field.
 */
#pragma once
// What every command answers: a text for the story log, notices for the controller,
// and optionally a dialogue to play.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/dialogue/dialogue_models.h"

namespace vorn {

// Indices 2 and 3 were never produced; nothing depends on the numbers.
enum class GameEventType { battleRequested, battleEnded, gameOver, newVisit, returnToTitle, itemPicked, goldChanged };

struct GameEvent {
    GameEventType type;
    std::optional<std::string> monsterId;
    std::optional<std::string> roomId;
    std::optional<std::string> itemId;
    std::optional<int> goldDelta;

    // The values go in by position, so changing the field order would put the monster's id in the
    // room's place without a compile error.
    static GameEvent battleRequested(std::string monster, std::string room) {
        return {GameEventType::battleRequested, std::move(monster), std::move(room), {}, {}};
    }
    static GameEvent battleEnded() { return {GameEventType::battleEnded, {}, {}, {}, {}}; }
    static GameEvent gameOverEvent() { return {GameEventType::gameOver, {}, {}, {}, {}}; }
    static GameEvent newVisit(std::string room) { return {GameEventType::newVisit, {}, std::move(room), {}, {}}; }
    static GameEvent returnToTitle() { return {GameEventType::returnToTitle, {}, {}, {}, {}}; }
    static GameEvent itemPicked(std::string item) { return {GameEventType::itemPicked, {}, {}, std::move(item), {}}; }
    static GameEvent goldChanged(int delta) { return {GameEventType::goldChanged, {}, {}, {}, delta}; }
};

struct CommandResult {
    std::string message;
    std::vector<GameEvent> events;
    std::optional<DialogueResult> dialogue;

    // The name promises no success: the session also answers unknown commands through it.
    static CommandResult ok(std::string message, std::vector<GameEvent> events = {},
                            std::optional<DialogueResult> dialogue = std::nullopt) {
        return {std::move(message), std::move(events), std::move(dialogue)};
    }
};

}  // namespace vorn
