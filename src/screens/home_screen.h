#pragma once
// The title screen: the bottom page of the stack and the owner of the game
// controller for its whole life. It hands the controller the language, starts
// loading without waiting for it, and lets the controller go when it goes.
#include <memory>

#include <QWidget>

#include "services/observable.h"

namespace vorn {

class GameController;
class GameButton;
class GameOutlinedText;
class LandscapeScaffold;

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);
    ~HomeScreen() override;

    GameController& controller() { return *_controller; }
    // For tests and tools: how a controller is made (the default reads the real world).
    static void setControllerFactory(std::function<std::unique_ptr<GameController>()> factory);

protected:
    void showEvent(QShowEvent*) override;

private:
    void scheduleRefresh();
    void refresh();

    std::unique_ptr<GameController> _controller;
    Observable::ListenerId _listener = 0;
    bool _started = false;
    bool _refreshQueued = false;
    LandscapeScaffold* _scaffold = nullptr;
    GameOutlinedText* _title = nullptr;
    GameOutlinedText* _status = nullptr;
};

}  // namespace vorn
