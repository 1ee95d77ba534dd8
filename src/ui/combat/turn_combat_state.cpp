/*
 * Runs the player's side of a turn-based fight: it gathers an order for one ally after another,
 * has the controller resolve the round, then plays the finished result back step by step. The
 * phase decides what a key or tap means, and choices travel from selectCommand through
 * confirmTarget to commitCommand, which moves on to the next ally. executeRound resolves
 * everything at once, so playback works on its own copy of hit points, clips and fades until
 * roundEnd clears them. Melee reuses the same round path but starts its next round by itself.
 * Delayed callbacks check shown() before touching anything, and state changes end in rebuild().
 */
#include "ui/combat/turn_combat_state.h"

#include "support/clamp.h"

#include <algorithm>

#include "domain/combat/combat_charge_tempo.h"
#include "domain/combat/status_effect_service.h"
#include "l10n/app_localizations.h"
#include "services/audio/game_audio_service.h"
#include "state/game_controller.h"
#include "ui/ui_timing.h"

namespace vorn {


namespace {
int optionIndex(CombatCommandOption o) { return static_cast<int>(o); }
// Wraps in both directions, because % keeps the sign in C++: -1 gives (-1 + 6) % 6 = 5, and 6
// gives 0. Stepping through the menu is right only while the table's order matches the enum's
// values.
CombatCommandOption optionAt(int i) { return kCombatCommandOptions[static_cast<std::size_t>((i % 6 + 6) % 6)]; }

// Arrows and WASD fold into the same groups, so onKey handles intentions and not single keys. A
// key that lands in none is refused there and stays free for others.
enum class KeyGroup { none, back, confirm, up, down, left, right };
KeyGroup groupOf(int key) {
    switch (key) {
        case Qt::Key_Escape:
        case Qt::Key_Backspace: return KeyGroup::back;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: return KeyGroup::confirm;
        case Qt::Key_Up:
        case Qt::Key_W: return KeyGroup::up;
        case Qt::Key_Down:
        case Qt::Key_S: return KeyGroup::down;
        case Qt::Key_Left:
        case Qt::Key_A: return KeyGroup::left;
        case Qt::Key_Right:
        case Qt::Key_D: return KeyGroup::right;
        default: return KeyGroup::none;
    }
}
}  // namespace

TurnCombatState::TurnCombatState(GameController& controller, Hooks hooks, QObject* parent)
    : QObject(parent), _controller(controller), _hooks(std::move(hooks)) {
    // The encounter may already hold orders when this object is built, so the starting ally and
    // phase are read from it and not assumed to be a fresh round.
    if (auto* enc = encounter()) {
        if (const CombatActor* next = enc->nextAllyNeedingCommand()) activeActorId = next->instanceId;
        else if (enc->allAlliesCommanded()) phase = CombatUiPhase::readyToExecute;
    }
    log(message([](const GameMessages& m) { return m.turnCombatStarted(); }));
}

// --- derived ------------------------------------------------------------------------------

CombatEncounter* TurnCombatState::encounter() const {
    // A borrowed pointer, looked up anew on each call. Methods that call into the controller fetch
    // it again afterwards instead of keeping the old one.
    return _controller.session ? _controller.session->encounter.get() : nullptr;
}

const CombatActor* TurnCombatState::activeActor() const {
    auto* enc = encounter();
    return enc && activeActorId ? enc->actorById(*activeActorId) : nullptr;
}

bool TurnCombatState::selectsAllyTargets() const {
    // Items go to allies. Of the other orders only a healer's skill does, and only while its
    // target is being picked; attacks and other roles' skills aim at enemies.
    if (phase == CombatUiPhase::pickingItem || aimingItem()) return true;
    if (phase != CombatUiPhase::pickingTarget || option != CombatCommandOption::skill) return false;
    const CombatActor* a = activeActor();
    return a && a->role == CompanionRole::healer;
}

std::vector<const CombatActor*> TurnCombatState::targetPool(bool enemies) const {
    const CombatEncounter* enc = encounter();
    if (!enc) return {};
    if (enemies) return enc->livingEnemies();
    auto allies = enc->livingAllies();
    const auto& session = *_controller.session;
    // An item that does nothing but restore skill charges is offered only to allies who can take
    // some. Other items keep the full list of living allies. The session is sure to exist here,
    // since the encounter was reached through it.
    if ((phase == CombatUiPhase::pickingItem || aimingItem()) && itemId) {
        const ItemDefinition* def = session.item(*itemId);
        if (def && def->isSkillRestoreOnly()) {
            std::erase_if(allies, [&](const CombatActor* a) { return !session.canRestoreSkillChargesOn(*itemId, *a); });
        }
    }
    return allies;
}

std::optional<std::string> TurnCombatState::highlightedTargetId() const {
    if (!targeting()) return std::nullopt;
    const auto pool = currentPool();
    // The pool is computed afresh and can be shorter than when the index was set, so an index out
    // of range means no highlight rather than a read past the end.
    if (targetIndex < 0 || targetIndex >= static_cast<int>(pool.size())) return std::nullopt;
    return pool[static_cast<std::size_t>(targetIndex)]->instanceId;
}

bool TurnCombatState::meleeRunning() const {
    auto* enc = encounter();
    return enc && enc->meleeActive;
}

int TurnCombatState::sweepDurationMs() const {
    auto* enc = encounter();
    const CombatActor* hero = activeActor();
    const CombatActor* target = enc && chargeTargetId ? enc->actorById(*chargeTargetId) : nullptr;
    // Without both fighters there are no stats to derive a tempo from, so the meter gets a fixed
    // 1700 ms.
    if (!hero || !target) return 1700;
    const auto& reg = _controller.statusEffectRegistry();
    // The target's attack, defense and hit points go first and the striking ally's second;
    // swapping the groups would turn the comparison round.
    return static_cast<int>(CombatChargeTempo::sweepDurationForStats(
                                CombatStats::effectiveAttack(*target, reg), CombatStats::effectiveDefense(*target, reg),
                                target->hp, CombatStats::effectiveAttack(*hero, reg),
                                CombatStats::effectiveDefense(*hero, reg), hero->hp)
                                .count());
}

QString TurnCombatState::chargeHint() const {
    if (!_controller.session) return {};
    return QString::fromStdString(_controller.session->messages().combatChargeHint());
}

std::string TurnCombatState::message(const std::function<std::string(const GameMessages&)>& text) const {
    return _controller.session ? text(_controller.session->messages()) : std::string();
}

int TurnCombatState::stepHoldMs(const CombatActionStep& step) const {
    auto* enc = encounter();
    const CombatActor* actor = enc ? enc->actorById(step.actorId) : nullptr;
    const SpriteSheetDef* def = actor ? _controller.spriteCatalog().defFor(actor->baseId) : nullptr;
    // A sheet whose numbers cannot be drawn never makes a negative wait.
    return def ? std::max(0, def->clipDurationMs()) : 960;
}

bool TurnCombatState::statusTickIsHeal(const CombatActionStep& step) const {
    // A tick counts as healing only when its effect heals and does no damage per stack. An effect
    // with healPerRound 5 and damagePerStack 2 is therefore shown as damage. Flashes, floaters and
    // displayed hit points all ask here, so they agree on the sign.
    if (step.kind != CombatActionKind::statusTick || !step.statusId) return false;
    const StatusEffectSpec* spec = _controller.statusEffectRegistry().spec(*step.statusId);
    return spec && spec->healPerRound > 0 && spec->damagePerStack < 1;
}

// --- command input ------------------------------------------------------------------------

void TurnCombatState::resetChoice() {
    option = CombatCommandOption::attack;
    targetIndex = 0;
    itemIndex = 0;
    itemId.reset();
    chargeTargetId.reset();
}

void TurnCombatState::returnToInput() {
    // Used when a round or a melee could not start. With nobody left to command the phase becomes
    // ready only if the encounter confirms that the allies have their orders; otherwise the menu
    // opens, even with no active ally.
    auto* enc = encounter();
    const CombatActor* next = enc ? enc->nextAllyNeedingCommand() : nullptr;
    activeActorId = next ? std::optional<std::string>(next->instanceId) : std::nullopt;
    // Every ally's turn starts on the first option, never on the last one used.
    resetChoice();
    phase = !next && enc && enc->allAlliesCommanded() ? CombatUiPhase::readyToExecute : CombatUiPhase::pickingCommand;
}

void TurnCombatState::selectCommand(CombatCommandOption picked) {
    auto* enc = encounter();
    if (ended || tutorialActive || !enc) return;
    // This comes before the animating check on purpose: during a melee the rounds are mostly
    // playback, and the melee option must still be able to halt it. The other options do nothing
    // until the melee is over.
    if (enc->meleeActive) {
        if (picked == CombatCommandOption::melee) requestStopMelee();
        return;
    }
    if (animating || phase != CombatUiPhase::pickingCommand) return;
    const CombatActor* actor = activeActor();
    if (!actor) return;
    switch (picked) {
        case CombatCommandOption::attack:
        case CombatCommandOption::skill:
            // With no charge left the choice is dropped before any state changes, so the menu
            // stays as it was.
            if (picked == CombatCommandOption::skill && actor->skillCharges < 1) return;
            option = picked;
            phase = CombatUiPhase::pickingTarget;
            targetIndex = 0;
            chargeTargetId.reset();
            itemId.reset();
            rebuild();
            return;
        case CombatCommandOption::item: {
            const auto items = _controller.combatUsableItems();
            if (items.empty()) return;
            option = picked;
            phase = CombatUiPhase::pickingItem;
            itemIndex = 0;
            // The first usable item is selected at once, so itemId is set as soon as the item
            // phase begins and a confirm can go straight on to the receiver.
            itemId = items.front().id;
            targetIndex = 0;
            chargeTargetId.reset();
            rebuild();
            return;
        }
        case CombatCommandOption::defend:
            option = picked;
            chargeTargetId.reset();
            // Defending and fleeing need no target, so the order is committed directly and the
            // target phase is skipped.
            commitCommand(CombatCommand::defend());
            return;
        case CombatCommandOption::melee:
            option = picked;
            chargeTargetId.reset();
            startMelee();
            return;
        case CombatCommandOption::flee:
            option = picked;
            chargeTargetId.reset();
            commitCommand(CombatCommand::flee());
            return;
    }
}

void TurnCombatState::tapUnit(const CombatActor& unit) {
    if (!targeting()) return;
    auto* enc = encounter();
    if (!enc) return;
    // This is the whole living side, not the narrower targetPool. Tapping an ally whose charges
    // are full thus still reaches confirmTarget, which answers with a message instead of ignoring
    // the tap.
    const auto side = selectsAllyTargets() ? enc->livingAllies() : enc->livingEnemies();
    const bool accepted =
        std::any_of(side.begin(), side.end(), [&](const CombatActor* a) { return a->instanceId == unit.instanceId; });
    if (accepted) confirmTarget(unit);
}

// Turns a picked target into an order by one of three routes: an item is submitted and then
// consumed, the hero's skill opens the charge meter, and anything else is committed at once as a
// skill or an attack.
void TurnCombatState::confirmTarget(const CombatActor& picked) {
    auto* enc = encounter();
    if (!activeActor() || !enc) return;
    // The live combatant, not the copy a card was built from.
    const CombatActor* live = enc->actorById(picked.instanceId);
    const CombatActor& target = live ? *live : picked;
    if ((phase == CombatUiPhase::pickingItem || aimingItem()) && itemId) {
        // A copy is needed: a successful commitCommand calls resetChoice, which empties itemId
        // before consumeCombatItem gets to use the id.
        const std::string item = *itemId;
        const auto& session = *_controller.session;
        const ItemDefinition* def = session.item(item);
        if (def && def->isSkillRestoreOnly() && !session.canRestoreSkillChargesOn(item, target)) {
            const std::string line = session.messages().useSkillRestoreFull(def->name);
            if (!line.empty()) log(line);
            rebuild();
            return;
        }
        // The item leaves the bag only once its order has been taken.
        if (commitCommand(CombatCommand::item(item, target.instanceId))) _controller.consumeCombatItem(item);
        return;
    }
    // The hero's skill is not an order yet. Its target is parked in chargeTargetId until
    // finishCharge brings the power, while a companion's skill is committed below without one.
    if (option == CombatCommandOption::skill && activeActor()->isHero && phase == CombatUiPhase::pickingTarget) {
        chargeTargetId = target.instanceId;
        phase = CombatUiPhase::charging;
        rebuild();
        return;
    }
    commitCommand(option == CombatCommandOption::skill ? CombatCommand::skill(target.instanceId)
                                                        : CombatCommand::attack(target.instanceId));
}

// Submits the order for the active ally and moves to the next one who needs a command, or to
// readyToExecute when there is none. On false the phase and the choice are untouched, so callers
// can recover from where they were; on true activeActorId and the choice already belong to the
// next ally.
bool TurnCombatState::commitCommand(const CombatCommand& command) {
    if (!activeActor()) return false;
    const std::string actor = *activeActorId;
    if (!_controller.submitCombatCommand(actor, command)) return false;
    auto* enc = encounter();
    const CombatActor* next = enc ? enc->nextAllyNeedingCommand() : nullptr;
    phase = next ? CombatUiPhase::pickingCommand : CombatUiPhase::readyToExecute;
    activeActorId = next ? std::optional<std::string>(next->instanceId) : std::nullopt;
    resetChoice();
    rebuild();
    return true;
}

void TurnCombatState::finishCharge(double power) {
    // A meter that ends without a parked target has nothing to strike, so it is closed like a
    // cancelled one.
    if (!chargeTargetId) {
        cancelCharge();
        return;
    }
    const std::string target = *chargeTargetId;
    chargeTargetId.reset();
    if (!commitCommand(CombatCommand::skill(target, power))) {
        // A refused strike closes the meter; the same ally chooses again.
        cancelCharge();
        return;
    }
    // When the charged strike was the last order missing, the round starts without a further
    // confirm; other orders leave the phase waiting for one. The start is deferred, and the
    // conditions are asked again because the player may have withdrawn the orders in between.
    if (phase == CombatUiPhase::readyToExecute && !animating && !ended) {
        ui::later(this, [this] {
            if (shown() && phase == CombatUiPhase::readyToExecute && !animating) executeRound();
        });
    }
}

void TurnCombatState::cancelCharge() {
    // The active ally is kept and the menu reopens with the skill still highlighted, so the strike
    // can be tried again with one confirm.
    chargeTargetId.reset();
    phase = CombatUiPhase::pickingCommand;
    option = CombatCommandOption::skill;
    rebuild();
}

void TurnCombatState::pickItem(const std::string& picked) {
    // The chosen item pressed again (Enter on it, a second tap) goes on to its receiver.
    if (phase == CombatUiPhase::pickingItem && itemId == picked) {
        aimItem();
        return;
    }
    // A first press only selects. The target index returns to 0 because a different item can have
    // a different pool of receivers.
    itemId = picked;
    const auto items = _controller.combatUsableItems();
    auto it = std::find_if(items.begin(), items.end(), [&](const CombatUsableItem& i) { return i.id == picked; });
    itemIndex = it == items.end() ? 0 : static_cast<int>(it - items.begin());
    targetIndex = 0;
    rebuild();
}

bool TurnCombatState::aimItem() {
    // Refuses while the item has no possible receiver, for example a charge-restoring item when
    // every living ally is full. The phase then stays on the items instead of opening an empty
    // target list.
    if (phase != CombatUiPhase::pickingItem || !itemId || currentPool().empty()) return false;
    // The item is chosen: its receiver is chosen next, as an attack's target is.
    phase = CombatUiPhase::pickingTarget;
    targetIndex = 0;
    rebuild();
    return true;
}

void TurnCombatState::pressReadyCancel() {
    // One control with two meanings: once the orders are complete it withdraws them, and while a
    // target is being chosen it goes back one step.
    if (phase == CombatUiPhase::readyToExecute) clearPendingCommands();
    else if (targeting()) stepBack();
}

void TurnCombatState::stepBack() {
    // An item's target goes back to the item; anything else to the menu, with the
    // order it was on still chosen.
    if (aimingItem()) {
        phase = CombatUiPhase::pickingItem;
    } else {
        phase = CombatUiPhase::pickingCommand;
        itemId.reset();
        chargeTargetId.reset();
    }
    targetIndex = 0;
    rebuild();
}

void TurnCombatState::clearPendingCommands() {
    auto* enc = encounter();
    // Orders cannot be withdrawn during a melee or while a round is playing, since that round has
    // already been resolved from them.
    if (!enc || enc->meleeActive || animating) return;
    _controller.clearPendingAllyCommands();
    phase = CombatUiPhase::pickingCommand;
    enc = encounter();
    const CombatActor* next = enc ? enc->nextAllyNeedingCommand() : nullptr;
    activeActorId = next ? std::optional<std::string>(next->instanceId) : std::nullopt;
    resetChoice();
    rebuild();
}

// Returns true when the key was used, so the caller can pass on the rest. Back is handled before
// the other groups because it alone has a meaning while a melee is animating.
bool TurnCombatState::onKey(int key) {
    const KeyGroup g = groupOf(key);
    if (g == KeyGroup::none || ended || tutorialActive) return false;
    if (g == KeyGroup::back) {
        // Back halts a running melee even in the middle of playback. Outside a melee a playing
        // round cannot be interrupted, so the key is refused.
        if (meleeRunning()) {
            requestStopMelee();
            return true;
        }
        if (animating) return false;
        switch (phase) {
            case CombatUiPhase::pickingTarget:
            case CombatUiPhase::pickingItem: stepBack(); return true;
            case CombatUiPhase::charging: cancelCharge(); return true;
            case CombatUiPhase::readyToExecute: clearPendingCommands(); return true;
            default: return false;
        }
    }
    if (animating) return false;
    switch (phase) {
        case CombatUiPhase::readyToExecute:
            if (g != KeyGroup::confirm) return false;
            executeRound();
            return true;
        case CombatUiPhase::charging:
            if (g != KeyGroup::confirm) return false;
            // The confirm goes to the meter through the hook and commits nothing here; the order
            // is made when finishCharge receives the power.
            if (_hooks.strikeMeter) _hooks.strikeMeter();
            return true;
        case CombatUiPhase::pickingItem:
        case CombatUiPhase::pickingTarget: {
            if (phase == CombatUiPhase::pickingItem) {
                const auto items = _controller.combatUsableItems();
                if (items.empty()) return false;
                if (g == KeyGroup::left || g == KeyGroup::right) {
                    const int last = static_cast<int>(items.size()) - 1;
                    // Items and targets stop at the ends of their rows, unlike the command menu,
                    // which wraps. Left on index 0 gives -1 and is held at 0.
                    itemIndex = totalClamp(itemIndex + (g == KeyGroup::left ? -1 : 1), 0, last);
                    itemId = items[static_cast<std::size_t>(itemIndex)].id;
                    targetIndex = 0;
                    rebuild();
                    return true;
                }
                // Confirm only opens the choice of receiver. Up and down have no meaning in the
                // item row and come back as unused.
                return g == KeyGroup::confirm && aimItem();
            }
            const auto pool = currentPool();
            if (pool.empty()) return false;
            const int last = static_cast<int>(pool.size()) - 1;
            if (g == KeyGroup::left || g == KeyGroup::right) {
                targetIndex = totalClamp(targetIndex + (g == KeyGroup::left ? -1 : 1), 0, last);
                rebuild();
                return true;
            }
            if (g == KeyGroup::confirm) {
                // The index is clamped because the pool may have shrunk since it was set. The
                // fighter is copied so the argument stays valid while confirmTarget changes state;
                // it looks up the live one by id.
                const CombatActor target = *pool[static_cast<std::size_t>(totalClamp(targetIndex, 0, last))];
                confirmTarget(target);
                return true;
            }
            return false;
        }
        case CombatUiPhase::pickingCommand:
            if (g == KeyGroup::up || g == KeyGroup::down) {
                option = optionAt(optionIndex(option) + (g == KeyGroup::up ? -1 : 1));
                rebuild();
                return true;
            }
            if (g == KeyGroup::confirm) {
                selectCommand(option);
                return true;
            }
            return false;
        default: return false;
    }
}

// --- playback -------------------------------------------------------------------------------

void TurnCombatState::wait(int ms, std::function<void()> then) { ui::after(this, ms, std::move(then)); }

void TurnCombatState::executeRound() {
    auto* enc = encounter();
    // Refuses to start during playback, after the end, in the tutorial or with an order missing,
    // so a repeated key press or a late timer cannot resolve a second round.
    if (animating || ended || tutorialActive || !enc || !enc->allAlliesCommanded()) return;
    if (enc->meleeStopRequested) {
        finishMeleeCancel();
        return;
    }
    displayHp.clear();
    // Hit points are copied before the round is resolved. Resolving changes the real values in one
    // go, while the bars must start from the old ones and move with the steps.
    for (const CombatActor* a : enc->allActors()) displayHp[a->instanceId] = a->hp;
    // Remembered from before the round, because roundEnd needs to know that a melee was running as
    // well as whether one still is.
    const bool meleeRan = enc->meleeActive;
    animating = true;
    phase = CombatUiPhase::animating;
    actingId.reset();
    clips.clear();
    rebuild();

    auto result = _controller.resolveCombatRound();
    if (!result) {
        // Nothing was resolved: back to choosing, never a locked menu.
        animating = false;
        displayHp.clear();
        returnToInput();
        rebuild();
        return;
    }
    bool marked = false;
    for (const auto& step : result->steps) {
        if (step.kind != CombatActionKind::death) continue;
        // The round is already decided, so units with a death step get a fade of 1 now and keep it
        // until that step is played.
        deathFade[step.actorId] = 1.0;
        marked = true;
    }
    // Shared ownership keeps the steps alive in the timer callbacks, which run long after this
    // function has returned.
    auto steps = std::make_shared<const std::vector<CombatActionStep>>(std::move(result->steps));
    const std::optional<CombatOutcome> outcome = result->outcome;
    auto finish = [this, outcome, meleeRan] {
        if (!shown()) return;
        if (outcome) endOfFight(*outcome);
        else roundEnd(meleeRan);
    };
    auto play = [this, steps, finish] { playSteps(steps, 0, finish); };
    if (marked && shown()) {
        rebuild();
        // The wait separates the rebuild that sets the death marks from the one made by the first
        // step. Without marks playback begins at once.
        wait(16, [this, play] {
            if (shown()) play();
        });
    } else {
        play();
    }
}

// Plays the steps strictly one after another: each step's completion callback asks for the next
// index. With three steps the indexes run 0, 1, 2, and index 3 calls done. If the screen is no
// longer shown the chain simply ends and done is not called.
void TurnCombatState::playSteps(std::shared_ptr<const std::vector<CombatActionStep>> steps, std::size_t index,
                                std::function<void()> done) {
    if (!shown()) return;
    if (index >= steps->size()) {
        done();
        return;
    }
    playStep((*steps)[index], [this, steps, index, done] { playSteps(steps, index + 1, done); });
}

// Applies one step's sound, effects, clips and hit points, then calls done after its waits. A
// death takes 450 + 700 = 1150 ms; another step takes its clip's length plus an 80 ms gap, so 960
// + 80 = 1040 ms for a unit without a sheet.
void TurnCombatState::playStep(const CombatActionStep& step, std::function<void()> done) {
    GameAudioService::instance().playSfxForCombatStep(step);
    applyCombatFx(step);
    if (step.kind == CombatActionKind::death) {
        const std::string unit = step.actorId;
        actingId = unit;
        applySpriteClips(step);
        if (!step.message.empty()) roundSteps.push_back(step);
        // Set outright, so a dead unit shows 0 whatever the earlier steps added up to.
        displayHp[unit] = 0;
        // Keeps a mark set by executeRound and adds one only where it is absent. It drops to 0
        // after the first wait and is erased after the second, which leaves time for the fade
        // between them.
        deathFade.try_emplace(unit, 1.0);
        rebuild();
        wait(450, [this, unit, done] {
            if (!shown()) return;
            deathFade[unit] = 0.0;
            rebuild();
            wait(700, [this, unit, done] {
                if (!shown()) return;
                deathFade.erase(unit);
                flashKeys.clear();
                floaters.clear();
                rebuild();
                done();
            });
        });
        return;
    }
    actingId = step.actorId;
    applySpriteClips(step);
    applyDisplayHp(step);
    // Messages are held here during playback and move to the log in one batch at the end of the
    // round.
    if (!step.message.empty()) roundSteps.push_back(step);
    if (step.targetId) {
        const bool heal = step.kind == CombatActionKind::heal || statusTickIsHeal(step);
        const bool hurt = step.kind == CombatActionKind::attack || step.kind == CombatActionKind::skill ||
                          step.kind == CombatActionKind::statusTick;
        // The suffix lets one unit flash differently for healing and for damage. The keys last
        // only for this step's hold.
        if (heal) flashKeys.insert(*step.targetId + "_heal");
        else if (hurt) flashKeys.insert(*step.targetId + "_dmg");
    }
    rebuild();
    wait(stepHoldMs(step), [this, done] {
        if (!shown()) return;
        flashKeys.clear();
        floaters.clear();
        rebuild();
        wait(80, [this, done] {
            if (shown()) done();
        });
    });
}

void TurnCombatState::addFloater(const std::string& unit, QString text, CombatFloaterKind kind, bool crit,
                                 double power) {
    // A unit has one floater at a time, and a new one replaces the old. The serial number gives it
    // a fresh key, so two equal hits in a row are still told apart.
    floaters[unit] = {CombatFloaterSpec{QStringLiteral("fx_%1").arg(floaterSerial++), std::move(text), kind, crit, power}};
}

void TurnCombatState::applyCombatFx(const CombatActionStep& step) {
    if (!encounter() || !step.targetId) return;
    const std::string& target = *step.targetId;
    switch (step.kind) {
        case CombatActionKind::attack:
        case CombatActionKind::skill:
            if (step.amount > 0) {
                addFloater(target, QStringLiteral("-%1").arg(step.amount),
                           step.isCrit ? CombatFloaterKind::critDamage : CombatFloaterKind::damage, step.isCrit,
                           step.multiplier);
                // These counters only rise in playback, so a second hit on the same unit is a
                // change of value even when the amount is the same.
                ++hitCounts[target];
                ++attackCounts[step.actorId];
                // The medium haptic of a critical hit has no desktop counterpart.
                if (step.isCrit) ++critCounts[target];
            } else if (step.kind == CombatActionKind::attack) {
                // An attack that deals nothing shows a miss. A skill with amount 0 shows no
                // floater, since it may have had another effect.
                addFloater(target, QString::fromStdString(AppLocalizations::of().combatMissFloater()), CombatFloaterKind::miss, false, 1.0);
            }
            return;
        case CombatActionKind::heal:
            if (step.amount >= 1) addFloater(target, QStringLiteral("+%1").arg(step.amount), CombatFloaterKind::heal, false, 1.0);
            return;
        case CombatActionKind::statusTick:
            if (step.amount < 1) return;
            if (statusTickIsHeal(step)) {
                addFloater(target, QStringLiteral("+%1").arg(step.amount), CombatFloaterKind::heal, false, 1.0);
            } else {
                addFloater(target, QStringLiteral("-%1").arg(step.amount), CombatFloaterKind::damage, false, 1.0);
                ++hitCounts[target];
            }
            return;
        default: return;
    }
}

void TurnCombatState::applySpriteClips(const CombatActionStep& step) {
    const bool blow = step.kind == CombatActionKind::attack || step.kind == CombatActionKind::skill;
    // Clips stay until the round is over unless a later step replaces them. The target is written
    // after the actor, so a unit that strikes itself ends up with the damaged clip.
    if (blow) clips[step.actorId] = EntitySpriteClip::attack;
    if ((blow || step.kind == CombatActionKind::statusTick) && step.targetId)
        clips[*step.targetId] = EntitySpriteClip::damaged;
}

void TurnCombatState::applyDisplayHp(const CombatActionStep& step) {
    auto* enc = encounter();
    if (!enc || !step.targetId || step.amount <= 0) return;
    const CombatActor* target = enc->actorById(*step.targetId);
    if (!target) return;
    const bool heal = step.kind == CombatActionKind::heal || statusTickIsHeal(step);
    const bool hurt = !heal && (step.kind == CombatActionKind::attack || step.kind == CombatActionKind::skill ||
                                step.kind == CombatActionKind::statusTick);
    if (!heal && !hurt) return;
    auto it = displayHp.find(target->instanceId);
    // A unit without an entry, such as one that was not in the copy made at the start of the
    // round, falls back to its real hit points.
    const long long current = it != displayHp.end() ? it->second : target->hp;
    const long long next = heal ? current + step.amount : current - step.amount;
    // Worked out in long long so a huge amount cannot overflow before the clamp. A hit of 20 on 12
    // gives -8 and shows 0; a heal of 15 on 90 of 100 gives 105 and shows 100.
    displayHp[target->instanceId] = static_cast<int>(totalClamp<long long>(next, 0, std::max(0, target->maxHp)));
}

void TurnCombatState::archiveAndClearStepLog() {
    for (const auto& s : roundSteps)
        if (!s.message.empty()) log(s.message);
    roundSteps.clear();
}

// Decides what follows a round that did not end the fight. The order matters: a melee stopped by
// low hit points comes first, then a fight without melee, then a halt the player asked for, and
// only then the next melee round.
void TurnCombatState::roundEnd(bool meleeRan) {
    auto* enc = encounter();
    auto backToInput = [this](std::vector<std::string> lines) {
        animating = false;
        phase = CombatUiPhase::pickingCommand;
        auto* e = encounter();
        const CombatActor* next = e ? e->nextAllyNeedingCommand() : nullptr;
        activeActorId = next ? std::optional<std::string>(next->instanceId) : std::nullopt;
        resetChoice();
        actingId.reset();
        clips.clear();
        // Dropping the copies hands the display back to the real values, which playback has caught
        // up with by now.
        displayHp.clear();
        archiveAndClearStepLog();
        // Logged after the archived steps, so the line about the new round follows the events of
        // the old one.
        for (auto& l : lines) log(l);
        rebuild();
    };
    auto roundStart = [this] {
        auto* e = encounter();
        const int round = e ? e->round : 0;
        return message([round](const GameMessages& m) { return m.combatRoundStart(round); });
    };
    if (enc && meleeRan && enc->shouldStopMelee()) {
        _controller.stopMelee();
        backToInput({message([](const GameMessages& m) { return m.meleeStoppedLowHp(); })});
        return;
    }
    if (!enc || !enc->meleeActive) {
        backToInput({roundStart()});
        return;
    }
    // The request was made while the steps were playing and has waited for this point.
    if (enc->meleeStopRequested) {
        finishMeleeCancel();
        return;
    }
    const bool next = _controller.prepareNextMeleeRound();
    // If no further round can be prepared the melee is closed in the controller even when the
    // screen is gone; only the return to the menu depends on being shown.
    if (!next || !shown()) {
        _controller.stopMelee();
        if (shown()) backToInput({AppLocalizations::of().meleeEnded(), roundStart()});
        return;
    }
    // Cleared before the pause, because executeRound refuses to run while it is set. It also opens
    // a short gap in which the player can halt the melee or start the round early.
    animating = false;
    phase = CombatUiPhase::readyToExecute;
    actingId.reset();
    clips.clear();
    displayHp.clear();
    archiveAndClearStepLog();
    {
        auto* e = encounter();
        const int round = e ? e->round : 0;
        log(message([round](const GameMessages& m) { return m.meleeRoundContinue(round); }));
    }
    rebuild();
    wait(120, [this] {
        // A round started early by the player runs its own end; this one does nothing.
        if (!shown() || ended || animating) return;
        auto* e = encounter();
        if (!e) return;
        // The flags are read again after the pause. A halt in between has normally closed the
        // melee already, and then neither branch runs.
        if (e->meleeStopRequested) finishMeleeCancel();
        else if (e->meleeActive) executeRound();
    });
}

// Ends a melee at the player's request and returns to the menu. It must not run in the middle of
// playback, since it clears the clips and copied hit points that the steps rely on; its callers
// reach it only before a round, after one or in the gap between two.
void TurnCombatState::finishMeleeCancel() {
    _controller.stopMelee();
    animating = false;
    phase = CombatUiPhase::pickingCommand;
    auto* enc = encounter();
    const CombatActor* next = enc ? enc->nextAllyNeedingCommand() : nullptr;
    activeActorId = next ? std::optional<std::string>(next->instanceId) : std::nullopt;
    resetChoice();
    actingId.reset();
    clips.clear();
    displayHp.clear();
    archiveAndClearStepLog();
    log(message([](const GameMessages& m) { return m.meleeCancelled(); }));
    rebuild();
}

void TurnCombatState::startMelee() {
    auto* enc = encounter();
    // Checked before the controller is asked, so a party too weak for melee gets the reason and
    // the phase remains on the menu.
    if (!enc || !enc->canUseMelee()) {
        log(message([](const GameMessages& m) { return m.meleeHpTooLow(); }));
        rebuild();
        return;
    }
    if (!_controller.beginMelee()) {
        // A melee that started without orders to give (no enemy left) is stopped
        // again, so the menu does not stay on "Halt" with nothing to halt.
        if (auto* e = encounter(); e && e->meleeActive) _controller.stopMelee();
        log(message([](const GameMessages& m) { return m.meleeCannotStart(); }));
        returnToInput();
        rebuild();
        return;
    }
    log(message([](const GameMessages& m) { return m.meleeStarted(); }));
    phase = CombatUiPhase::readyToExecute;
    // No ally is being asked for an order now. beginMelee has to have supplied them all, because
    // executeRound still insists on a full set.
    activeActorId.reset();
    rebuild();
    executeRound();
}

void TurnCombatState::requestStopMelee() {
    auto* enc = encounter();
    // A second request while the first is pending is ignored, so the pending line is logged once.
    if (!enc || !enc->meleeActive || enc->meleeStopRequested) return;
    _controller.requestCancelMelee();
    log(message([](const GameMessages& m) { return m.meleeCancelPending(); }));
    // During playback the round runs to its end and roundEnd carries out the halt; only the log is
    // refreshed now. Between rounds there is nothing to wait for, so the melee ends here.
    if (animating) rebuild();
    else finishMeleeCancel();
}

void TurnCombatState::endOfFight(CombatOutcome outcome) {
    // Set first, because selectCommand, onKey and executeRound check it: from here on no input can
    // start another round while the closing pauses run.
    ended = true;
    if (auto* enc = encounter()) enc->meleeActive = false;
    auto settle = [this, outcome] {
        // Every death step takes its own mark away, so this is normally a plain pause.
        const bool marked = !deathFade.empty();
        if (marked) {
            for (auto& [id, v] : deathFade) v = 0.0;
            rebuild();
        }
        wait(700, [this, outcome] {
            if (!shown()) return;
            if (!deathFade.empty()) {
                deathFade.clear();
                rebuild();
            }
            displayHp.clear();
            // The controller closes the fight before the end is presented. Its work can change
            // what is on screen, so shown() is asked once more before the hook is called.
            _controller.finishCombat(outcome);
            if (!shown()) return;
            if (_hooks.presentEnd) _hooks.presentEnd(outcome);
        });
    };
    auto* enc = encounter();
    if (outcome == CombatOutcome::victory && enc) {
        clips.clear();
        // The surviving allies get their victory clip and 520 ms to play it before the common
        // pause, so a win takes 520 + 700 = 1220 ms to reach finishCombat and other outcomes take
        // 700 ms.
        for (const CombatActor* a : enc->livingAllies()) clips[a->instanceId] = EntitySpriteClip::victory;
        rebuild();
        wait(520, [this, settle] {
            if (shown()) settle();
        });
        return;
    }
    settle();
}

}  // namespace vorn
