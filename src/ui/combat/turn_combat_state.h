#pragma once
// The combat screen's decisions, apart from its painting: the input phase, which
// ally is being commanded, what is highlighted, the log, and the whole playback of
// a round with its per-unit effect maps. It changes the fight only through the
// controller and reads the encounter anew on every use, after every wait too.
// Tests drive it directly; the screen turns its state into widgets.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "domain/combat/combat_action_step.h"
#include "domain/combat/combat_encounter.h"
#include "ui/combat/combat_command_labels.h"
#include "ui/combat/combat_floater.h"
#include "ui/sprites/entity_sprite_catalog.h"

namespace vorn {

class GameController;
class GameMessages;

enum class CombatUiPhase { pickingCommand, pickingTarget, pickingItem, charging, readyToExecute, animating };

class TurnCombatState : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> shown;                   // the screen is still on the stack
        std::function<void()> rebuild;                 // the screen redraws from this state
        std::function<void(CombatOutcome)> presentEnd;  // the fight is settled: leave it
        std::function<bool()> strikeMeter;             // the meter's strike, when it exists
    };
    TurnCombatState(GameController& controller, Hooks hooks, QObject* parent = nullptr);

    // --- the state -----------------------------------------------------------------------
    CombatUiPhase phase = CombatUiPhase::pickingCommand;
    std::optional<std::string> activeActorId;
    CombatCommandOption option = CombatCommandOption::attack;
    int targetIndex = 0;
    int itemIndex = 0;
    std::optional<std::string> itemId;
    std::optional<std::string> chargeTargetId;
    std::vector<std::string> logLines;
    std::vector<CombatActionStep> roundSteps;
    std::set<std::string> flashKeys;
    std::map<std::string, std::vector<CombatFloaterSpec>> floaters;
    std::map<std::string, int> hitCounts, attackCounts, critCounts;
    int floaterSerial = 0;
    std::map<std::string, EntitySpriteClip> clips;
    std::map<std::string, double> deathFade;
    std::map<std::string, int> displayHp;
    std::optional<std::string> actingId;
    bool animating = false;
    bool ended = false;
    bool pauseOpen = false;
    bool tutorialActive = false;

    // --- derived on every use ------------------------------------------------------------
    CombatEncounter* encounter() const;
    const CombatActor* activeActor() const;
    bool selectsAllyTargets() const;
    std::vector<const CombatActor*> targetPool(bool enemies) const;
    std::vector<const CombatActor*> currentPool() const { return targetPool(!selectsAllyTargets()); }
    std::optional<std::string> highlightedTargetId() const;
    bool targeting() const { return phase == CombatUiPhase::pickingTarget || phase == CombatUiPhase::pickingItem; }
    // The item is chosen and its receiver is being chosen.
    bool aimingItem() const { return phase == CombatUiPhase::pickingTarget && option == CombatCommandOption::item; }
    bool meleeRunning() const;
    int sweepDurationMs() const;
    QString chargeHint() const;
    int stepHoldMs(const CombatActionStep& step) const;
    bool statusTickIsHeal(const CombatActionStep& step) const;

    // --- command input ---------------------------------------------------------------------
    void selectCommand(CombatCommandOption option);
    void tapUnit(const CombatActor& unit);
    void confirmTarget(const CombatActor& target);
    bool commitCommand(const CombatCommand& command);
    void finishCharge(double power);
    void cancelCharge();
    void pickItem(const std::string& itemId);
    // From the chosen item on to choosing who receives it; false with no one to receive it.
    bool aimItem();
    void pressReadyCancel();
    // One step back from a half-given order: from a target to its item or the menu.
    void stepBack();
    void clearPendingCommands();
    bool onKey(int key);

    // --- playback and the melee ------------------------------------------------------------
    void executeRound();
    void startMelee();
    void requestStopMelee();

private:
    bool shown() const { return !_hooks.shown || _hooks.shown(); }
    void rebuild() {
        if (_hooks.rebuild) _hooks.rebuild();
    }
    void wait(int ms, std::function<void()> then);
    void log(const std::string& line) { logLines.push_back(line); }
    std::string message(const std::function<std::string(const GameMessages&)>& text) const;
    void resetChoice();
    void returnToInput();

    void playSteps(std::shared_ptr<const std::vector<CombatActionStep>> steps, std::size_t index,
                   std::function<void()> done);
    void playStep(const CombatActionStep& step, std::function<void()> done);
    void applyCombatFx(const CombatActionStep& step);
    void applySpriteClips(const CombatActionStep& step);
    void applyDisplayHp(const CombatActionStep& step);
    void addFloater(const std::string& unit, QString text, CombatFloaterKind kind, bool crit, double power);
    void roundEnd(bool meleeRan);
    void finishMeleeCancel();
    void archiveAndClearStepLog();
    void endOfFight(CombatOutcome outcome);

    GameController& _controller;
    Hooks _hooks;
};

}  // namespace vorn
