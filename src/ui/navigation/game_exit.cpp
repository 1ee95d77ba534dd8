/*
 * Leads the player out of a journey through a chain of questions, each answered in a callback. A
 * return to the title goes from an optional confirmation to the controller's preparation, then to
 * the unsaved-progress question if a save has failed, and last to replacing the whole stack. The
 * combat pause menu joins the same chain once it has closed. Because screens can go while a
 * question is open, the callbacks hold a ScreenGuard and test it before they use its route.
 */
#include "ui/navigation/game_exit.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "screens/home_screen.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/landscape_overlay.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/settings/settings_overlay.h"

namespace vorn {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}

void GameExit::returnToTitle(QWidget* context, GameController& controller, bool confirm) {
    const ScreenGuard guard(context);
    // The controller belongs to the title screen at the bottom of this stack;
    // it outlives every screen above it, so it is safe to hold by pointer here
    // as long as the stack is checked first.
    GameController* ctl = &controller;
    auto proceed = [guard, ctl] {
        if (!guard.shown()) return;
        ctl->prepareReturnToTitle();
        // Asked again after the controller's work, because the next step needs a route that is
        // still on the stack.
        if (!guard.shown()) return;
        leaveWhenSaved(guard.route(), *ctl, [guard] {
            if (guard.shown()) navigateHome(guard.route());
        });
    };
    // While saving fails, "progress is auto-saved" would not be true: the
    // question about the unsaved journey is asked instead.
    if (!confirm || controller.saveFailure) {
        // A failed save skips the first question only; leaveWhenSaved, called inside proceed,
        // decides whether to ask about the unsaved journey.
        proceed();
        return;
    }
    confirmReturnToTitle(context, GameUiTheme::skinForMapLayer(controller.mapLayer), [proceed](bool yes) {
        if (yes) proceed();
    });
}

void GameExit::navigateHome(QWidget* context) {
    Navigator* nav = Navigator::of(context);
    // Tested before the new screen is made: replaceAll gives it its parent, so without a navigator
    // nothing would own it.
    if (!nav) return;
    // The old routes' result callbacks are dropped, so nothing that waits on one of them may be
    // needed after this.
    nav->replaceAll(new HomeScreen(), LandscapePageRoute::plain());
}

void GameExit::confirmReturnToTitle(QWidget* context, GameUiSkin skin, std::function<void(bool)> done) {
    const auto& t = AppLocalizations::of();
    GameConfirmDialog::show(context, qs(t.returnToTitleTitle()), qs(t.returnToTitleMessage()), qs(t.returnToTitle()),
                            QStringLiteral("title"), skin, std::move(done));
}

void GameExit::confirmQuitApp(QWidget* context, std::function<void(bool)> done) {
    const auto& t = AppLocalizations::of();
    GameConfirmDialog::show(context, qs(t.quitAppTitle()), qs(t.quitAppMessage()), qs(t.quit()),
                            QStringLiteral("quit"), GameUiSkin::fantasy, std::move(done));
}

namespace {

// Asks, and after a failed retry calls itself with `again` set, which puts the "still failing"
// sentence before the reason. This goes on until a save works, the player quits anyway or the
// question is closed.
void askAboutUnsaved(const ScreenGuard& guard, GameController* ctl, bool again, std::function<void()> leave) {
    const auto& t = AppLocalizations::of();
    std::string message = again ? t.saveStillFailing() + " " : std::string();
    message += saveFailureReason(t, ctl->saveFailure.value_or(WriteFailure::other)) + " " + t.saveUnsavedMessage();
    GameConfirmDialog::ask(
        guard.route(), qs(t.saveUnsavedTitle()), qs(message), qs(t.saveQuitAnyway()), QStringLiteral("quit"),
        GameUiTheme::skinForMapLayer(ctl->mapLayer),
        [guard, ctl, leave = std::move(leave)](std::optional<bool> quitAnyway) {
            // No value means the question was closed without an answer, which is different from
            // false, the retry button.
            if (!guard.shown() || !quitAnyway) return;
            // The order matters: quitting anyway short-circuits, so no further save is tried.
            if (*quitAnyway || ctl->retrySave()) {
                leave();
                return;
            }
            // The guard is tested anew after the retry, and `leave` is copied into the next
            // question.
            if (guard.shown()) askAboutUnsaved(guard, ctl, true, leave);
        },
        qs(t.saveRetry()), QStringLiteral("retry"));
}

}  // namespace

// `leave` may run before this returns, later from the question, or not at all, so callers must put
// everything that depends on leaving inside it.
void GameExit::leaveWhenSaved(QWidget* context, GameController& controller, std::function<void()> leave) {
    if (!controller.saveFailure || !controller.session) {
        leave();
        return;
    }
    askAboutUnsaved(ScreenGuard(context), &controller, false, std::move(leave));
}

void GameExit::quitApplication() {
    // Queued, so the calling handler finishes first and code after this call still runs.
    if (auto* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

void GameExit::showCombatPauseMenu(QWidget* context, GameController& controller, std::function<void()> closed) {
    const auto& t = AppLocalizations::of();
    const GameUiSkin skin = GameUiTheme::skinForMapLayer(controller.mapLayer);
    const ScreenGuard guard(context);
    GameController* ctl = &controller;
    Navigator* nav = Navigator::of(context);
    // Measured from the navigator's window, since the body built below has no parent yet and would
    // only measure itself. A window 720 high gives scale 1 and buttons 59.3 high; 1080 gives 1.25
    // and 74.2.
    const double scale = LandscapeLayout::uiScaleForHeight(nav && nav->window() ? nav->window()->height() : 720);
    const double chipH = ExplorationLayoutConstants::chipHeightForScale(scale);

    // What the menu decided runs after it has closed.
    auto choice = std::make_shared<int>(0);
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto add = [&](const std::string& label, const char* sub, int value, const char* name) {
        // The choice is shared because the buttons and the closing callback both outlive this
        // function. It starts at 0, so closing the menu without a button counts as resuming.
        auto* b = new GameButton(qs(label), QString::fromLatin1(sub), [body, choice, value] {
            *choice = value;
            // The value is stored before closing, since the closing callback reads it.
            LandscapeOverlay::close(body);
        }, body);
        b->setObjectName(QString::fromLatin1(name));
        b->setButtonHeight(chipH);
        col->addWidget(b);
    };
    add(t.resumeCombat(), "resume", 0, "pause-resume");
    add(t.settingsMenuLabel(), "settings", 1, "pause-settings");
    add(t.backToTitle(), "title", 2, "pause-title");
    LandscapeOverlay::show(context, skin, qs(t.combatPauseTitle()), body,
                           [guard, ctl, choice, skin, closed = std::move(closed)](std::optional<QVariant>) {
                               // Runs before the guard is tested, so the caller hears of the
                               // closing even when its screen has gone.
                               if (closed) closed();
                               if (!guard.shown()) return;
                               if (*choice == 1) {
                                   SettingsEntry::open(guard.route(), skin, TutorialScope::combat, [guard, ctl] {
                                       // The way to the title from the settings asks for
                                       // confirmation just as the menu's own title button does.
                                       if (guard.shown()) returnToTitle(guard.route(), *ctl, true);
                                   });
                               } else if (*choice == 2) {
                                   returnToTitle(guard.route(), *ctl, true);
                               }
                           });
}

}  // namespace vorn
