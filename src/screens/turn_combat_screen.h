#pragma once
// The turn-based combat screen, pushed over the exploration screen for a fight and
// closed when the fight is settled. Its decisions live in TurnCombatState; this
// page lays the battlefield, the side column and the command dock out from that
// state, opens the pause menu and the combat guide, and leaves the fight.
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "services/observable.h"
#include "ui/combat/combat_charge_meter.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/tutorial/ui_tutorial_overlay.h"

namespace vorn {

class GameController;
class TurnCombatState;
class GameSkinScope;
class LandscapeScaffold;
class GameBanner;
class GameButton;
class CombatBattlefield;
class CombatCommandQueue;
class CombatTurnOrderBar;
class CombatRoundLog;
class CombatItemPicker;
class CombatCommandMenu;
class CombatExecuteBar;
class CombatKeyboardScope;

class TurnCombatScreen : public QWidget {
    Q_OBJECT
public:
    explicit TurnCombatScreen(GameController& controller, QWidget* parent = nullptr);
    ~TurnCombatScreen() override;
    GameController& controller() { return _controller; }

    TurnCombatState& state() const { return *_state; }
    // The parts, for tests and the gallery.
    CombatBattlefield* battlefield() const { return _battlefield; }
    CombatCommandMenu* commandMenu() const { return _menu; }
    CombatExecuteBar* executeBar() const { return _execute; }
    GameButton* readyCancelButton() const { return _readyCancel; }
    GameButton* menuButton() const { return _menuButton; }
    CombatRoundLog* roundLog() const { return _log; }
    CombatTurnOrderBar* turnOrderBar() const { return _turnOrder; }
    CombatItemPicker* itemPicker() const { return _itemPicker; }
    CombatCommandQueue* commandQueue() const { return _queue; }
    CombatChargeMeter* chargeMeter() const { return _meter; }
    UiTutorialOverlay* tutorialOverlay() const { return _tutorial; }
    bool showsEndedPage() const { return _endedPage; }
    bool keysEnabled() const;
    bool compact() const;
    bool sideBySide() const;
    // Applies any pending rebuild at once.
    void refreshNow();
    void showPauseMenu();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool shown() const;
    void scheduleRebuild();
    void refresh();
    void rebuildParts();
    void layoutPage();
    void onController();
    void scheduleTutorialCheck();
    void tryStartTutorial();
    void endTutorial();
    void presentCombatEnd(int outcome);
    void leaveCombat();
    // The controls the current step's Tab walks, Menu last, and the one of them
    // the step's cursor is on (the control Enter takes without a Tab).
    std::vector<QWidget*> stepControls() const;
    QWidget* cursorControl() const;
    bool isCursorControl(const QWidget* w) const;
    void moveCursorTo(QWidget* control);
    void placeFocus();

    GameController& _controller;
    TurnCombatState* _state;
    ScreenGuard _guard;
    bool _guardTaken = false;
    Observable::ListenerId _controllerListener = 0;
    Observable::ListenerId _tutorialListener = 0;
    bool _rebuildPending = false;
    bool _started = false;
    bool _endedPage = false;
    bool _foughtShown = false;  // a fight was shown: its last frame stays once it is settled

    GameSkinScope* _scope = nullptr;
    LandscapeScaffold* _scaffold = nullptr;
    QWidget* _page = nullptr;
    GameBanner* _banner = nullptr;
    GameButton* _menuButton = nullptr;
    CombatBattlefield* _battlefield = nullptr;
    CombatCommandQueue* _queue = nullptr;
    CombatTurnOrderBar* _turnOrder = nullptr;
    CombatRoundLog* _log = nullptr;
    CombatItemPicker* _itemPicker = nullptr;
    QWidget* _dock = nullptr;
    CombatCommandMenu* _menu = nullptr;
    GameButton* _readyCancel = nullptr;
    CombatExecuteBar* _execute = nullptr;
    QPointer<CombatChargeMeter> _meter;
    QPointer<UiTutorialOverlay> _tutorial;
    CombatKeyboardScope* _keys = nullptr;
    bool _previewShown = false;
    bool _refreshing = false;
    bool _focusToCursor = false;  // a key moved the cursor: the focus goes with it
    struct FocusStep {
        CombatUiPhase phase = CombatUiPhase::pickingCommand;
        std::optional<std::string> actor;
        bool animating = false;
        bool melee = false;
        bool operator==(const FocusStep&) const = default;
    };
    FocusStep _focusStep;
};

}  // namespace vorn
