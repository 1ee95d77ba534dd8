#include "ui/ending/ending_flow.h"

#include <memory>

#include "services/audio/game_audio_service.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/ending/credits_roll.h"
#include "ui/ending/ending_overlay.h"
#include "ui/navigation/game_exit.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/navigation/navigator.h"

namespace vorn {

namespace {

constexpr PageTransition kFade{0, 0, 300, true};

enum class Choice { none, primary, secondary };

// Pushes the page of `kind`; `popped` gets the button that closed it.
void pushEndingPage(Navigator* nav, EndingKind kind, std::function<void(Choice)> popped) {
    auto choice = std::make_shared<Choice>(Choice::none);
    auto* page = new EndingOverlay(kind, {}, {});
    QPointer<QWidget> self(page);
    auto close = [nav = QPointer<Navigator>(nav), self, choice](Choice c) {
        // One tap closes the page; a second tap during its fade-out changes nothing.
        if (*choice != Choice::none || !nav || !self || !nav->isPresent(self)) return;
        *choice = c;
        nav->popRoute(self);
    };
    page->primaryButton()->setOnPressed([close] { close(Choice::primary); });
    page->secondaryButton()->setOnPressed([close] { close(Choice::secondary); });
    nav->push(page, kFade, [choice, popped = std::move(popped)](std::optional<QVariant>) { popped(*choice); });
}

void run(const std::function<void()>& fn) {
    if (fn) fn();
}

}  // namespace

void EndingFlow::presentIfNeeded(QWidget* context, GameController& controller, std::function<void()> afterDismiss) {
    const EndingKind kind = controller.pendingEnding;
    if (kind == EndingKind::none) {
        run(afterDismiss);
        return;
    }
    Navigator* nav = Navigator::of(context);
    if (!nav) return;
    if (QWidget* route = nav->routeOf(context); route && !nav->isTopPage(route)) return;
    GameAudioService::instance().playEndingBgm();
    switch (kind) {
        case EndingKind::dragonClear: showDragon(context, controller, std::move(afterDismiss)); break;
        case EndingKind::mainClear: showMain(context, controller, std::move(afterDismiss)); break;
        case EndingKind::siteClear: showSite(context, controller, std::move(afterDismiss)); break;
        case EndingKind::gameOver: showGameOver(context, controller, std::move(afterDismiss)); break;
        case EndingKind::none: break;
    }
}

void EndingFlow::showGameOver(QWidget* context, GameController& controller, std::function<void()> afterDismiss) {
    controller.consumePendingEnding();
    const ScreenGuard guard(context);
    GameController* ctl = &controller;
    pushEndingPage(Navigator::of(context), EndingKind::gameOver, [guard, ctl, afterDismiss](Choice c) {
        // The controller lives with the title screen; the guard says that stack still stands.
        if (!guard.shown()) return;
        if (c == Choice::primary) {
            ctl->reviveFromDeath();
            run(afterDismiss);
        } else if (c == Choice::secondary) {
            GameExit::returnToTitle(guard.route(), *ctl, false);
        }
    });
}

void EndingFlow::showMain(QWidget* context, GameController& controller, std::function<void()> afterDismiss) {
    controller.consumePendingEnding();
    const ScreenGuard guard(context);
    GameController* ctl = &controller;
    pushEndingPage(Navigator::of(context), EndingKind::mainClear, [guard, ctl, afterDismiss](Choice c) {
        if (!guard.shown()) return;
        // Leaving for the title ends the journey here: no step of the page below runs.
        if (c == Choice::secondary) {
            GameExit::returnToTitle(guard.route(), *ctl, false);
            return;
        }
        run(afterDismiss);
    });
}

void EndingFlow::showSite(QWidget* context, GameController& controller, std::function<void()> afterDismiss) {
    controller.consumePendingEnding();
    const ScreenGuard guard(context);
    pushEndingPage(Navigator::of(context), EndingKind::siteClear, [guard, afterDismiss](Choice c) {
        if (!guard.shown()) return;
        if (c != Choice::primary) {
            run(afterDismiss);
            return;
        }
        Navigator* nav = guard.navigator();
        // Closing by "Keep exploring" yields true; the title button pops every
        // route above the title screen, so this route yields none.
        auto self = std::make_shared<QPointer<QWidget>>();
        auto* roll = new CreditsRoll([nav = QPointer<Navigator>(nav), self] {
            if (nav && *self && nav->isPresent(*self)) nav->popRoute(*self, QVariant(true));
        });
        *self = roll;
        nav->push(roll, kFade, [guard, afterDismiss](std::optional<QVariant> v) {
            if (!v || !guard.shown()) return;
            run(afterDismiss);
        });
    });
}

void EndingFlow::showDragon(QWidget* context, GameController& controller, std::function<void()> afterDismiss) {
    controller.consumePendingEnding();
    const ScreenGuard guard(context);
    GameController* ctl = &controller;
    pushEndingPage(Navigator::of(context), EndingKind::dragonClear,
                   [guard, ctl, alive = controller.aliveToken(), afterDismiss](Choice c) {
                       if (c != Choice::secondary) {
                           if (guard.shown()) run(afterDismiss);
                           return;
                       }
                       // The player chose to finish: that holds even when the screen that showed
                       // the page has gone meanwhile, as long as the game itself is still there.
                       if (*alive) ctl->completeMainJourney();
                       // The journey won: its page follows with the music already playing.
                       if (*alive && guard.shown() && ctl->pendingEnding == EndingKind::mainClear) {
                           showMain(guard.route(), *ctl, afterDismiss);
                           return;
                       }
                       // Whatever follows is for the page now on top; the step after the
                       // presentation still runs once, and checks for its own screen.
                       run(afterDismiss);
                   });
}

}  // namespace vorn
