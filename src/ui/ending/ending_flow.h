#pragma once
// Presents the ending the controller holds as pending: the dragon, the main
// journey, the site (then the credits) or the game-over page. It consumes the
// pending ending before any page shows, so a second call cannot open a second
// page. `afterDismiss` runs exactly once after the last page of the
// presentation has gone, and never when the player leaves through a button
// that returns to the title.
//
// Only the top page presents: called from a page that another page covers
// (exploration under a fight), the flow leaves the ending pending for the page
// above and runs nothing.
#include <functional>

class QWidget;

namespace vorn {

class GameController;

struct EndingFlow {
    static void presentIfNeeded(QWidget* context, GameController& controller, std::function<void()> afterDismiss = {});

private:
    static void showDragon(QWidget* context, GameController& controller, std::function<void()> afterDismiss);
    static void showMain(QWidget* context, GameController& controller, std::function<void()> afterDismiss);
    static void showSite(QWidget* context, GameController& controller, std::function<void()> afterDismiss);
    static void showGameOver(QWidget* context, GameController& controller, std::function<void()> afterDismiss);
};

}  // namespace vorn
