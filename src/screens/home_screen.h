#pragma once
// The title screen: the bottom page of the stack and the owner of the game
// controller for its whole life. It hands the controller the language, starts
// loading without waiting for it, and runs the two ways into a journey: a new
// game (slot, overwrite question, saved at once) and continuing a saved one.
// Both end behind the entry curtain (and the prologue, for a new game) with
// the exploration screen pushed above it; when that screen is popped back to
// the title, the title resets itself and reads the slots again.
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "services/observable.h"

class QWindow;

namespace vorn {

class GameController;
class GameButton;
class GameIconButton;
class GameOutlinedText;
class HomeAmbientBackground;
class HomeEnterTransition;
class HomeHeroArt;
class HomePointerChannel;
class HomeStage;
class LandscapeScaffold;
class SettingsGearButton;

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);
    ~HomeScreen() override;

    GameController& controller() { return *_controller; }
    // For tests and tools: how a controller is made (the default reads the real world).
    static void setControllerFactory(std::function<std::unique_ptr<GameController>()> factory);

    // The flows, as the buttons run them.
    void enterGame();
    void continueGame();

    // Test and gallery access.
    GameButton* enterButton() const { return _enter; }
    GameButton* continueButton() const { return _continue; }
    GameIconButton* closeButton() const { return _close; }
    SettingsGearButton* gearButton() const { return _gear; }
    HomeEnterTransition* curtain() const { return _curtain; }
    HomePointerChannel& pointerChannel() { return *_pointer; }
    // The one layer the resting title paints, none while the curtain is down.
    HomeStage* stage() const { return _stage; }
    bool entering() const { return _entering; }
    bool prologuePending() const { return _prologuePending; }
    std::optional<bool> hasSaveSnapshot() const { return _hasSaveSnapshot; }
    bool continueShown() const;
    QString hintText() const;

    void setPointer(QPointF position, bool down = false);
    void clearPointer();

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildContent();
    void refresh();
    void relayout();
    void layoutCorners();
    void setSnapshot(std::optional<bool> snapshot);
    void startNewGameAndEnter(int slot);
    void loadSlotAndEnter(int slot);
    // A damaged slot cannot be continued: says so and offers a new journey in it.
    void explainDamagedSlot(int slot);
    // The question before a new journey replaces what `slot` holds; yes starts it.
    void askThenStartNewGame(int slot, const QString& title, const QString& message, const QString& confirm,
                             const QString& confirmSub, const std::optional<QString>& cancel);
    // Once loading is done: the page of a broken install, else what start-up found
    // (a preference file set aside).
    // Puts the focus ring on the button Enter presses, when it can be pressed; false when not.
    bool ringMainButton();
    void afterLoading();
    void beginEntering(bool prologue);
    void curtainDone();
    void pushExploration();
    // Runs `next` once nothing lies over the title: the journey's page never comes
    // over a question the player opened on its way.
    void whenOnTop(void (HomeScreen::*next)());
    void explorationReturned();
    void askQuit();
    void setCornerControls(bool shown);

    std::unique_ptr<GameController> _controller;
    std::unique_ptr<HomePointerChannel> _pointer;
    Observable::ListenerId _listener = 0;
    bool _started = false;
    bool _entering = false;
    bool _prologuePending = false;
    bool _loadingSettled = false;
    std::optional<bool> _hasSaveSnapshot;
    QPointer<QWindow> _watchedWindow;

    LandscapeScaffold* _scaffold = nullptr;
    HomeAmbientBackground* _background = nullptr;
    QWidget* _content = nullptr;
    HomeHeroArt* _hero = nullptr;
    GameOutlinedText* _title = nullptr;
    GameOutlinedText* _titleEn = nullptr;
    QWidget* _divider = nullptr;
    GameOutlinedText* _tagline = nullptr;
    GameButton* _continue = nullptr;
    GameButton* _enter = nullptr;
    GameOutlinedText* _hint = nullptr;
    GameIconButton* _close = nullptr;
    SettingsGearButton* _gear = nullptr;
    HomeStage* _stage = nullptr;
    HomeEnterTransition* _curtain = nullptr;
};

}  // namespace vorn
