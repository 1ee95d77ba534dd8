// Gallery states of the title flows: the title screen with no, one and four
// saves, the slot picker for reading and for writing (with the overwrite
// question), the curtain mid-way, the prologue, each ending page, the credits
// mid-roll and rolled to their end, and the tutorial spotlight on one step.
#include <QElapsedTimer>
#include <QPainter>
#include <QVBoxLayout>

#include "gallery.h"
#include "title_stage.h"
#include "l10n/app_localizations.h"
#include "screens/home_screen.h"
#include "services/preference_store.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/landscape_overlay.h"
#include "ui/ending/credits_roll.h"
#include "ui/ending/ending_overlay.h"
#include "ui/game_ui_theme.h"
#include "ui/home/home_ambient_background.h"
#include "ui/home/home_enter_transition.h"
#include "ui/home/save_slot_picker.h"
#include "ui/home/save_slot_tile.h"
#include "ui/layout/landscape_scaffold.h"
#include "ui/navigation/navigator.h"
#include "ui/prologue/prologue_crawl.h"
#include "ui/exploration/exploration_tutorial_steps.h"
#include "ui/tutorial/ui_tutorial_overlay.h"
#include "ui/ui_timing.h"

namespace vorn::gallery {
namespace {

QImage titleWith(const Context& ctx, std::initializer_list<int> slots, bool pointer) {
    TitleStage st(ctx, slots);
    if (pointer) {
        st.home->setPointer(QPointF(ctx.size.width() * 0.68, ctx.size.height() * 0.62), true);
        runFor(500);
    }
    return st.grab(ctx);
}

const Registrar kTitleNoSave("title_no_save", [](const Context& ctx) { return titleWith(ctx, {}, false); });
const Registrar kTitleOneSave("title_one_save", [](const Context& ctx) { return titleWith(ctx, {0}, true); });
const Registrar kTitleFourSaves("title_four_saves", [](const Context& ctx) { return titleWith(ctx, {0, 1, 2, 3}, false); });

const Registrar kPickerRead("title_picker_read", [](const Context& ctx) {
    TitleStage st(ctx, {0, 2});
    st.home->continueGame();
    settle();
    return st.grab(ctx);
});

const Registrar kPickerWrite("title_picker_write", [](const Context& ctx) {
    TitleStage st(ctx, {0, 1, 3});
    st.home->enterGame();
    settle();
    return st.grab(ctx);
});

const Registrar kOverwrite("title_picker_overwrite_question", [](const Context& ctx) {
    TitleStage st(ctx, {0, 1, 3});
    st.home->enterGame();
    settle();
    if (auto* g = st.grid()) g->tile(1)->click();
    settle(10);
    return st.grab(ctx);
});

const Registrar kDeleteQuestion("title_picker_delete_question", [](const Context& ctx) {
    TitleStage st(ctx, {0, 2});
    st.home->continueGame();
    settle();
    if (auto* g = st.grid()) g->tile(2)->deleteButton()->click();
    settle(10);
    return st.grab(ctx);
});

const Registrar kCurtain("title_curtain_mid", [](const Context& ctx) {
    TitleStage st(ctx, {0});
    QImage img = st.grab(ctx);
    // The curtain half-way over the 16:9 box.
    QWidget* box = st.home->findChild<QWidget*>(QStringLiteral("home-content"));
    QPainter p(&img);
    const QRect r = box ? QRect(box->mapTo(st.window.get(), QPoint()), box->size()) : img.rect();
    p.translate(r.topLeft());
    paintEnterCurtain(p, r.size(), 0.78);
    return img;
});

const Registrar kPrologue("title_prologue", [](const Context& ctx) {
    HeldClock clock;
    QWidget window;
    window.resize(ctx.size);
    auto* crawl = new PrologueCrawl([] {}, 30000, &window);
    crawl->setGeometry(window.rect());
    window.show();
    settle();
    clock.now += 11000;
    runFor(60);
    crawl->backgroundTap();  // shows the skip control
    return grabWindow(&window, ctx);
});

QImage endingPage(const Context& ctx, EndingKind kind) {
    QWidget window;
    window.resize(ctx.size);
    auto* page = new EndingOverlay(kind, [] {}, [] {}, &window);
    page->setGeometry(window.rect());
    window.show();
    runFor(60);
    return grabWindow(&window, ctx);
}

const Registrar kEndDragon("title_ending_dragon", [](const Context& c) { return endingPage(c, EndingKind::dragonClear); });
const Registrar kEndMain("title_ending_main", [](const Context& c) { return endingPage(c, EndingKind::mainClear); });
const Registrar kEndSite("title_ending_site", [](const Context& c) { return endingPage(c, EndingKind::siteClear); });
const Registrar kEndOver("title_ending_game_over", [](const Context& c) { return endingPage(c, EndingKind::gameOver); });

const Registrar kCreditsMid("title_credits_mid_roll", [](const Context& ctx) {
    HeldClock clock;
    QWidget window;
    window.resize(ctx.size);
    auto* roll = new CreditsRoll([] {}, &window);
    roll->setGeometry(window.rect());
    window.show();
    settle();
    clock.now += CreditsRoll::durationMs * 45 / 100;
    runFor(60);
    return grabWindow(&window, ctx);
});

const Registrar kCreditsEnd("title_credits_finished", [](const Context& ctx) {
    QWidget window;
    window.resize(ctx.size);
    auto* roll = new CreditsRoll([] {}, &window);
    roll->setGeometry(window.rect());
    window.show();
    runFor(60);
    return grabWindow(&window, ctx);
});

// The credits rolled to their end as the game shows them, in its navigator: the list
// at its end with the closing lines above the buttons, the ring on the one Enter presses.
const Registrar kCreditsEndRing("title_credits_finished_ring", [](const Context& ctx) {
    HeldClock clock;
    QWidget window;
    window.resize(ctx.size);
    auto* nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    auto* roll = new CreditsRoll([] {});
    nav->push(roll, PageTransition{});
    window.show();
    settle();
    clock.now += CreditsRoll::durationMs;
    runFor(60);
    return grabWindow(&window, ctx);
});

// A stand-in of the play screen's parts under the guide, lit on the dock with `message`.
QImage tutorialOver(const Context& ctx, const QString& message) {
    QWidget window;
    window.resize(ctx.size);
    auto* scope = new GameSkinScope(GameUiSkin::fantasy, &window);
    scope->setGeometry(window.rect());
    auto* scaffold = new LandscapeScaffold(argb(GameUiTheme::data(GameUiSkin::fantasy).scaffold), scope);
    auto* l = new QVBoxLayout(scope);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scaffold);
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(12, 12, 12, 12);
    auto* bar = new GamePanel();
    bar->setObjectName(QStringLiteral("gallery-status"));
    bar->setMinimumHeight(56);
    auto* log = new GamePanel();
    log->setDark(true);
    log->setTextured(true);
    auto* dock = new GamePanel();
    dock->setObjectName(QStringLiteral("gallery-dock"));
    dock->setMinimumHeight(120);
    col->addWidget(bar);
    col->addWidget(log, 1);
    col->addWidget(dock);
    scaffold->setContent(content);
    window.show();
    settle();
    const auto& t = AppLocalizations::of();
    auto* overlay = new UiTutorialOverlay(
        {{QStringLiteral("gallery-dock"), message, {}},
         {QStringLiteral("gallery-status"), QString::fromStdString(t.tutorialStepLog()), {}}},
        [] {}, scope);
    overlay->show();
    overlay->raise();
    runFor(80);
    return grabWindow(&window, ctx);
}

const Registrar kTutorial("title_tutorial_spotlight", [](const Context& ctx) {
    const auto& t = AppLocalizations::of();
    return tutorialOver(ctx, QString::fromStdString(t.tutorialStepCommands(t.cmdLook(), t.cmdBag(), t.cmdTake(),
                                                                           t.use(), t.cmdTalk(), t.cmdMore())));
});

// The guide's map step, which names the map as a thing the sentence is about.
const Registrar kTutorialMap("title_tutorial_map", [](const Context& ctx) {
    const auto& t = AppLocalizations::of();
    return tutorialOver(ctx, QString::fromStdString(t.tutorialStepMap(t.cmdMapOn(), t.cmdMapOn())));
});

// The guide's longest step: the command row, how it keeps the cursor and how the letters walk.
const Registrar kTutorialRow("title_tutorial_command_row", [](const Context& ctx) {
    const auto steps = buildExplorationTutorialSteps({}, {}, {});
    return tutorialOver(ctx, steps.back().message);
});

}  // namespace
}  // namespace vorn::gallery
