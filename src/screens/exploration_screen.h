#pragma once
// The main play screen, pushed over the title screen when a journey starts:
// banner, status bar, story log beside (or under) the map, the command dock and
// the typed command row, with the guide and a talk laid over them. It holds no
// rules: it shows the controller and turns taps and keys into its commands.
#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "services/observable.h"
#include "domain/dialogue/dialogue_models.h"
#include "ui/exploration/exploration_model.h"

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace vorn {

class CommandInputRow;
class EncounterTransition;
class FloatingMovePad;
class ExplorationKeyboardScope;
class GameBanner;
class GameController;
class GameSkinScope;
class ItemFlyToBag;
class LandscapeScaffold;
class NpcDialogueOverlay;
class QuickCommandPanel;
class StatusBar;
class StoryLogView;
class UiTutorialOverlay;
class VornMapPanel;

class ExplorationScreen : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, error, game };
    using Done = std::function<void()>;

    explicit ExplorationScreen(GameController& controller, QWidget* parent = nullptr);
    ~ExplorationScreen() override;
    GameController& controller() { return _controller; }

    View view() const { return _view; }
    bool sideBySide() const;
    StatusBar* statusBar() const { return _status; }
    StoryLogView* storyLog() const { return _log; }
    VornMapPanel* mapPanel() const;
    QuickCommandPanel* dock() const { return _dock; }
    CommandInputRow* commandRow() const { return _input; }
    NpcDialogueOverlay* dialogue() const;
    UiTutorialOverlay* tutorial() const;
    ItemFlyToBag* flight() const;
    bool showingTutorial() const { return _showTutorial; }
    EncounterTransition* encounterIntro() const;
    // The intro's subtitle: the living foes' names, or nothing.
    QString encounterEnemyLabel() const;

    // The numbered choice panel of the dock's pickers.
    void showTargetPicker(PickerRequest request);
    // Flies an item into the bag stat; `done` runs when it lands, at once when no
    // flight starts, and also when a newer flight or the screen's end cuts it off.
    void flyItemToBag(const std::string& itemId, std::optional<QPointF> windowStart, Done done);
    // Rebuilds at once (otherwise the screen rebuilds on the next turn after a change).
    void rebuildNow();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    bool isTop() const;
    // Whether anything lies over the page or is about to (a talk, a question, a
    // panel, the guide, the intro, a fight, an ending): no typed command runs then.
    bool covered() const;
    void onKeyHolderChanged();
    // Lets the keys typed while the page was on its way reach its row.
    void takeHeldKeys();
    // Tells what typed ahead did not run, and offers its first, once the page is free.
    void settleTypedAhead();
    // The command row takes the cursor: where the page's keys rest.
    void focusRow();
    void onControllerChanged();
    void onStackChanged();
    void startEncounterIntroIfPending();
    void syncEncounterIntro();
    void finishEncounterIntro();
    void handlePulse();
    void presentEndingIfNeeded();
    void presentReturnToTitleIfNeeded();
    void scheduleRefresh();
    void refresh();
    void buildGameView();
    void syncMapPanel();
    void syncDialogue();
    void syncTutorial();
    void syncFloatingPad();
    void layoutPlay();
    void scheduleTutorialCheck();
    void tryStartTutorial();
    void ensureMapVisibleForTutorial(Done ready);
    void endTutorial();
    void dialogueGoldDelta(int amount, Done done);

    GameController& _controller;
    std::vector<std::pair<Observable*, Observable::ListenerId>> _subscriptions;
    View _view = View::loading;
    bool _refreshScheduled = false;
    bool _tutorialCheckScheduled = false;
    bool _firstShown = false;
    // The player left the row by Escape: only then do the letters walk.
    bool _lettersWalk = false;
    // The keys typed over the prologue are reaching the row: what they send is held.
    bool _takingKeysTypedOverACover = false;

    GameSkinScope* _scope = nullptr;
    LandscapeScaffold* _scaffold = nullptr;
    QWidget* _play = nullptr;
    GameBanner* _banner = nullptr;
    StatusBar* _status = nullptr;
    StoryLogView* _log = nullptr;
    QPointer<VornMapPanel> _map;
    QPointer<VornMapPanel> _fadingMap;  // a hidden map fading out of the stacked layout
    QuickCommandPanel* _dock = nullptr;
    QPointer<FloatingMovePad> _floatingPad;  // only while the settings' switch is on
    CommandInputRow* _input = nullptr;
    ExplorationKeyboardScope* _keys = nullptr;
    QPointer<NpcDialogueOverlay> _dialogue;
    std::optional<DialogueResult> _dialogueShown;
    QPointer<UiTutorialOverlay> _tutorial;

    bool _showEncounterIntro = false;
    QPointer<EncounterTransition> _intro;
    bool _presentingEnding = false;
    bool _showTutorial = false;
    std::optional<bool> _mapVisibleBeforeTutorial;
    int _lastPulseSerial = 0;
    QPointer<ItemFlyToBag> _flight;
    Done _flightDone;
};

}  // namespace vorn
