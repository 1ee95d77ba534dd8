#pragma once
// The ways out: back to the title screen (asked first where the caller wants
// it), the question before quitting, and the combat pause menu.
#include <functional>

class QWidget;

namespace vorn {

class GameController;
enum class GameUiSkin;

struct GameExit {
    static void returnToTitle(QWidget* context, GameController& controller, bool confirm = true);
    // Replaces the whole stack with a fresh title screen (which makes a fresh controller).
    static void navigateHome(QWidget* context);
    static void confirmReturnToTitle(QWidget* context, GameUiSkin skin, std::function<void(bool)> done);
    static void confirmQuitApp(QWidget* context, std::function<void(bool)> done);
    // Before leaving a journey whose last save failed: "Try again" saves now and
    // leaves when that works (else asks again); "Quit anyway" leaves unsaved.
    // Closing the question stays in the game. With saving well it leaves at once.
    static void leaveWhenSaved(QWidget* context, GameController& controller, std::function<void()> leave);
    // `closed` runs when the menu has closed; it does not wait for what the menu started.
    static void showCombatPauseMenu(QWidget* context, GameController& controller, std::function<void()> closed = {});
    // Quits through the application's own event loop, never mid-write.
    static void quitApplication();
};

}  // namespace vorn
