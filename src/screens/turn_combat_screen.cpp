#include "screens/turn_combat_screen.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "domain/combat/combat_encounter.h"
#include "l10n/app_localizations.h"
#include "services/audio/game_audio_service.h"
#include "services/tutorial_preferences.h"
#include "state/game_controller.h"
#include "ui/combat/combat_battlefield.h"
#include "ui/combat/combat_charge_meter.h"
#include "ui/combat/combat_command_menu.h"
#include "ui/combat/combat_command_queue.h"
#include "ui/combat/combat_execute_bar.h"
#include "ui/combat/combat_item_picker.h"
#include "ui/combat/combat_round_log.h"
#include "ui/combat/combat_text.h"
#include "ui/combat/combat_turn_order_bar.h"
#include "ui/combat/combat_unit_card.h"
#include "ui/combat/combat_tutorial_steps.h"
#include "ui/combat/combat_victory_overlay.h"
#include "ui/combat/turn_combat_state.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/ending/ending_flow.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_layout.h"
#include "ui/layout/landscape_scaffold.h"
#include "ui/navigation/game_exit.h"
#include "ui/navigation/navigator.h"
#include "ui/tutorial/ui_tutorial_overlay.h"
#include "ui/ui_timing.h"
#include "widgets/combat_keyboard_scope.h"

namespace vorn {

using combat_ui::qs;

namespace {
const QString kBattlefieldName = QStringLiteral("combat-battlefield");
const QString kDockName = QStringLiteral("combat-dock");
const QString kLogName = QStringLiteral("combat-round-log");
const QString kMenuButtonName = QStringLiteral("combat-menu-button");
}  // namespace

TurnCombatScreen::TurnCombatScreen(GameController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("turn-combat-screen"));
    setFocusPolicy(Qt::StrongFocus);
    // The arrows move the menu's and the target's cursor even while a button has the focus.
    Navigator::setTakesArrowKeys(this);
    // WASD moves them too: a command typed ahead into a fight is kept from it only
    // while the player is still typing blind.
    TypingRow::setCover(this, KeyRoute::Cover::fight);
    TurnCombatState::Hooks hooks;
    hooks.shown = [this] { return shown(); };
    hooks.rebuild = [this] { scheduleRebuild(); };
    hooks.presentEnd = [this](CombatOutcome o) { presentCombatEnd(static_cast<int>(o)); };
    hooks.strikeMeter = [this] {
        if (!_meter) return false;
        _meter->strike();
        return true;
    };
    _state = new TurnCombatState(controller, std::move(hooks), this);

    const MapLayer layer = controller.mapLayer;
    _scope = new GameSkinScope(GameUiTheme::skinForMapLayer(layer), this, true);
    _scaffold = new LandscapeScaffold(GameUiTheme::scaffoldBgForMapLayer(layer), _scope);
    auto* sl = new QVBoxLayout(_scope);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(_scaffold);
    _scaffold->setBoxAlignment(Qt::AlignTop | Qt::AlignHCenter);
    _scaffold->setSafeAreaTop(false);
    _page = new QWidget();
    _scaffold->setContent(_page);
    _page->installEventFilter(this);

    const auto& t = AppLocalizations::of();
    _banner = new GameBanner(qs(t.combatTitle()), 58, 17, _page);
    _menuButton = new GameButton(qs(t.menu()), QStringLiteral("menu"), [this] { showPauseMenu(); }, _page);
    _menuButton->setObjectName(kMenuButtonName);
    _menuButton->setNarrowLabelRange(true);
    _menuButton->setSemanticsLabel(qs(t.combatMenuSemantics()));
    _battlefield = new CombatBattlefield(controller.statusEffectRegistry(), controller.spriteCatalog(), _page);
    _battlefield->setObjectName(kBattlefieldName);
    _queue = new CombatCommandQueue(_page);
    _turnOrder = new CombatTurnOrderBar(_page);
    _log = new CombatRoundLog(_page);
    _log->setObjectName(kLogName);
    _itemPicker = new CombatItemPicker([this](const std::string& id) { _state->pickItem(id); }, _page);
    _dock = new QWidget(_page);
    _dock->setObjectName(kDockName);
    _menu = new CombatCommandMenu([this](CombatCommandOption o) { _state->selectCommand(o); }, _dock);
    _readyCancel = new GameButton(qs(t.cancel()), QStringLiteral("Esc"), [this] { _state->pressReadyCancel(); }, _dock);
    _readyCancel->setObjectName(QStringLiteral("combat-ready-cancel"));
    _readyCancel->setSemanticsLabel(qs(t.cancel()));
    _execute = new CombatExecuteBar(_dock);

    _keys = new CombatKeyboardScope([this](int key) { return _state->onKey(key); }, this);

    _controllerListener = _controller.addListener([this] { onController(); });
    auto& prefs = TutorialPreferences::instance();
    _tutorialListener = prefs.addListener([this] { scheduleTutorialCheck(); });
    if (!prefs.loaded()) {
        prefs.load();
        scheduleTutorialCheck();
    }
    refresh();
}

TurnCombatScreen::~TurnCombatScreen() {
    _controller.removeListener(_controllerListener);
    TutorialPreferences::instance().removeListener(_tutorialListener);
}

bool TurnCombatScreen::shown() const {
    if (_guardTaken) return _guard.shown();
    // Outside a navigator (tests of the bare screen) the screen counts as shown
    // until it is destroyed, which the waits' own guard covers.
    return !Navigator::of(this);
}

void TurnCombatScreen::showEvent(QShowEvent*) {
    if (!_guardTaken && Navigator::of(this)) {
        _guard = ScreenGuard(this);
        _guardTaken = true;
    }
    if (_started) return;
    _started = true;
    ui::later(this, [this] {
        GameAudioService::instance().playCombatBgm();
        scheduleTutorialCheck();
    });
}

bool TurnCombatScreen::keysEnabled() const { return _keys && _keys->isEnabled(); }

void TurnCombatScreen::keyPressEvent(QKeyEvent* e) {
    e->accept();
    if (e->isAutoRepeat()) return;
    const int key = e->key();
    const bool back = key == Qt::Key_Escape || key == Qt::Key_Backspace || key == Qt::Key_Back;
    if (_state->tutorialActive && _tutorial) {
        // The guide lies over the fight: back skips it, Enter and Space go on.
        if (back) _tutorial->skip();
        else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) _tutorial->next();
        return;
    }
    if (_keys && _keys->handle(*e)) {
        // A cursor moved by the keys takes the focus ring along, wherever Tab had left it.
        if (QWidget* f = window()->focusWidget(); f && f != this && isAncestorOf(f)) _focusToCursor = true;
        scheduleRebuild();
        return;
    }
    // The fight cannot be left by the back key: a refused back opens the pause menu.
    if (back) showPauseMenu();
}

std::vector<QWidget*> TurnCombatScreen::stepControls() const {
    std::vector<QWidget*> out;
    const TurnCombatState& s = *_state;
    const CombatEncounter* enc = s.encounter();
    if (_endedPage || !enc || s.ended || s.tutorialActive) return out;
    auto add = [&](QWidget* w) {
        if (w && w->isVisibleTo(this) && w->isEnabled()) out.push_back(w);
    };
    if (enc->meleeActive) {
        add(_menu->button(CombatCommandOption::melee));
        add(_execute->button());
    } else if (!s.animating) {
        switch (s.phase) {
            case CombatUiPhase::pickingCommand:
                for (CombatCommandOption o : kCombatCommandOptions) add(_menu->button(o));
                add(_execute->button());
                break;
            case CombatUiPhase::pickingTarget:
                for (const CombatActor* a : s.currentPool()) add(_battlefield->cardFor(a->instanceId));
                add(_readyCancel);
                break;
            case CombatUiPhase::pickingItem:
                for (GameButton* b : _itemPicker->buttons()) add(b);
                add(_readyCancel);
                break;
            case CombatUiPhase::readyToExecute:
                add(_execute->button());
                add(_readyCancel);
                break;
            default: break;
        }
    }
    add(_menuButton);
    return out;
}

QWidget* TurnCombatScreen::cursorControl() const {
    const TurnCombatState& s = *_state;
    const CombatEncounter* enc = s.encounter();
    if (_endedPage || !enc || s.ended || s.tutorialActive || s.animating || enc->meleeActive) return nullptr;
    QWidget* w = nullptr;
    switch (s.phase) {
        case CombatUiPhase::pickingCommand: w = _menu->button(s.option); break;
        case CombatUiPhase::pickingTarget:
            if (const auto id = s.highlightedTargetId()) w = _battlefield->cardFor(*id);
            break;
        case CombatUiPhase::pickingItem: {
            const auto buttons = _itemPicker->buttons();
            if (s.itemIndex >= 0 && s.itemIndex < static_cast<int>(buttons.size()))
                w = buttons[static_cast<std::size_t>(s.itemIndex)];
            break;
        }
        case CombatUiPhase::readyToExecute: w = _execute->button(); break;
        default: break;
    }
    return w && w->isVisibleTo(this) && w->isEnabled() ? w : nullptr;
}

bool TurnCombatScreen::isCursorControl(const QWidget* w) const {
    if (!w) return false;
    if (qobject_cast<const CombatUnitCard*>(w)) return true;
    for (CombatCommandOption o : kCombatCommandOptions)
        if (_menu->button(o) == w) return true;
    const auto items = _itemPicker->buttons();
    return std::find(items.begin(), items.end(), w) != items.end();
}

void TurnCombatScreen::moveCursorTo(QWidget* control) {
    TurnCombatState& s = *_state;
    switch (s.phase) {
        case CombatUiPhase::pickingCommand:
            for (CombatCommandOption o : kCombatCommandOptions)
                if (_menu->button(o) == control) s.option = o;
            break;
        case CombatUiPhase::pickingTarget: {
            const auto pool = s.currentPool();
            for (std::size_t i = 0; i < pool.size(); ++i)
                if (_battlefield->cardFor(pool[i]->instanceId) == control) s.targetIndex = static_cast<int>(i);
            break;
        }
        case CombatUiPhase::pickingItem: {
            const auto buttons = _itemPicker->buttons();
            const auto items = _controller.combatUsableItems();
            for (std::size_t i = 0; i < buttons.size() && i < items.size(); ++i) {
                if (buttons[i] != control) continue;
                s.itemIndex = static_cast<int>(i);
                s.itemId = items[i].id;
                s.targetIndex = 0;
            }
            break;
        }
        default: break;
    }
}

bool TurnCombatScreen::focusNextPrevChild(bool next) {
    // A focused control hidden or disabled by a rebuild asks for the next one here:
    // the rebuild's end places the focus for the new step instead.
    if (_refreshing) return true;
    const auto controls = stepControls();
    if (Navigator::modalLayerOf(this) || controls.empty()) return QWidget::focusNextPrevChild(next);
    QWidget* from = window()->focusWidget();
    auto it = std::find(controls.begin(), controls.end(), from);
    // Before any Tab the cursor's control is the current one, as Enter takes it.
    if (it == controls.end()) it = std::find(controls.begin(), controls.end(), cursorControl());
    QWidget* to = nullptr;
    if (it == controls.end()) {
        to = next ? controls.front() : controls.back();
    } else {
        const std::size_t n = controls.size(), i = static_cast<std::size_t>(it - controls.begin());
        to = controls[next ? (i + 1) % n : (i + n - 1) % n];
    }
    moveCursorTo(to);
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    refresh();
    return true;
}

void TurnCombatScreen::placeFocus() {
    QWidget* f = window() ? window()->focusWidget() : nullptr;
    // Each new step starts on its cursor, whatever Tab reached in the last one.
    const TurnCombatState& s = *_state;
    const CombatEncounter* enc = s.encounter();
    FocusStep step{s.phase, s.activeActorId, s.animating, enc && enc->meleeActive};
    const bool newStep = step != _focusStep;
    _focusStep = std::move(step);
    const bool pull = std::exchange(_focusToCursor, false) || newStep;
    if (!f) {
        // A layer that went with the focus (the meter, the guide) leaves it to the page on top.
        const Navigator* nav = Navigator::of(this);
        if (!shown() || (nav && nav->topRoute() != this)) return;
        setFocus(Qt::OtherFocusReason);
        f = this;
    }
    // Only the page's own focus is placed: a menu or a question above it keeps its own.
    if (f != this && !isAncestorOf(f)) return;
    if (QWidget* layer = Navigator::modalLayerOf(this)) {
        // The meter or the guide takes the keys now: the ring leaves the control beneath
        // it. On the meter Enter strikes, so the ring is on Strike from its first frame;
        // the guide rings its own Next.
        if (f == layer || layer->isAncestorOf(f)) return;
        QWidget* strike = layer == _meter ? _meter->strikeButton() : nullptr;
        QWidget* to = strike && strike->isEnabled() ? strike : this;
        to->setFocus(Qt::OtherFocusReason);
        Navigator::ringFollowsFocus(to);
        return;
    }
    // The ring is on the control Enter takes from each step's first frame: the chosen
    // command, the marked target, the chosen item, Execute. Where Enter takes nothing
    // (a round playing) the page holds the keys and no ring shows.
    const auto controls = stepControls();
    QWidget* cursor = cursorControl();
    const bool stays = std::find(controls.begin(), controls.end(), f) != controls.end() &&
                       (f == cursor || (!isCursorControl(f) && !pull));
    QWidget* to = stays ? f : cursor ? cursor : this;
    if (to != f) to->setFocus(Qt::OtherFocusReason);
    Navigator::ringFollowsFocus(to);
}

bool TurnCombatScreen::compact() const { return LandscapeLayout::uiScaleOf(_page) < 0.85; }

bool TurnCombatScreen::sideBySide() const {
    const QWidget* w = window();
    return LandscapeLayout::useSideBySide(QSizeF(w ? w->size() : size()));
}

void TurnCombatScreen::scheduleRebuild() {
    if (_rebuildPending) return;
    _rebuildPending = true;
    ui::later(this, [this] { refresh(); });
}

void TurnCombatScreen::refreshNow() { refresh(); }

void TurnCombatScreen::onController() {
    auto* nav = Navigator::of(this);
    const bool top = !nav || nav->isTopPage(nav->routeOf(this));
    if (top && shown() && _controller.consumePendingReturnToTitle()) GameExit::returnToTitle(this, _controller);
    scheduleTutorialCheck();
    if (shown()) scheduleRebuild();
}

void TurnCombatScreen::refresh() {
    _refreshing = true;
    rebuildParts();
    _refreshing = false;
    if (!_endedPage) placeFocus();
}

void TurnCombatScreen::rebuildParts() {
    _rebuildPending = false;
    TurnCombatState& s = *_state;
    CombatEncounter* enc = s.encounter();
    const bool fight = enc && _controller.session && _controller.session->inCombat;
    if (!fight) {
        // The fight is settled. Its last frame stays under the victory page or the
        // ending, with nothing left to press: a blank page between the last blow
        // and the spoils would flash for a moment, and its closing word would show
        // through the victory page's dimming as a grey heading on black. A screen
        // that never showed a fight has no frame to keep: only the word.
        _endedPage = true;
        if (_foughtShown) {
            _scope->setAttribute(Qt::WA_TransparentForMouseEvents);
            _menuButton->setActiveEnabled(false);
        } else {
            _scope->hide();
        }
        if (_meter) _meter->deleteLater();
        if (_tutorial) _tutorial->deleteLater();
        delete _keys;
        _keys = nullptr;
        update();
        return;
    }
    _endedPage = false;
    _foughtShown = true;
    _scope->show();
    const bool melee = enc->meleeActive;
    const bool isCompact = compact();
    const bool side = sideBySide();
    const bool targeting = s.targeting();

    CombatBattlefieldData bd;
    bd.allies = enc->allies;
    bd.enemies = enc->enemies;
    bd.clips = s.clips;
    bd.allyCommands = enc->allyCommands;
    if (!targeting) bd.activeActorId = s.activeActorId;
    if (targeting) {
        // While the item itself is chosen no receiver is marked: Enter goes on to choose one.
        if (s.phase == CombatUiPhase::pickingTarget) bd.highlightedId = s.highlightedTargetId();
        bd.targetEnemies = !s.selectsAllyTargets();
        bd.onUnitTap = [this](const CombatActor& a) { _state->tapUnit(a); };
    }
    bd.compact = isCompact;
    bd.flashKeys = s.flashKeys;
    bd.floaters = s.floaters;
    bd.hitCounts = s.hitCounts;
    bd.attackCounts = s.attackCounts;
    bd.critCounts = s.critCounts;
    bd.deathFade = s.deathFade;
    bd.fadeDurationMs = 700;
    bd.displayHp = s.displayHp;
    _battlefield->setData(std::move(bd), _controller.statusEffectRegistry(), _controller.spriteCatalog());

    _queue->setVisible(side && !isCompact);
    if (!_queue->isHidden()) _queue->setData(*enc, _controller.spriteCatalog(), s.activeActorId);

    std::vector<TurnOrderEntry> preview;
    if (enc->allAlliesCommanded() && !s.animating) preview = _controller.previewCombatTurnOrder();
    _previewShown = !preview.empty();
    _turnOrder->setData(preview, _controller.spriteCatalog(), s.clips, s.actingId, isCompact || !side);
    _turnOrder->setVisible(_previewShown);

    _log->setData(s.logLines, s.roundSteps, isCompact || !side);

    // The picker stays while the chosen item's receiver is chosen, showing which item it is.
    const bool picking = s.phase == CombatUiPhase::pickingItem || s.aimingItem();
    _itemPicker->setVisible(picking);
    if (picking) _itemPicker->setItems(_controller.combatUsableItems(), s.itemId);

    // The dock: the way back replaces the menu while an order is half given or ready.
    const bool showCancel = !melee && (s.phase == CombatUiPhase::readyToExecute || targeting);
    _readyCancel->setVisible(showCancel);
    _menu->setVisible(!showCancel);
    CombatCommandMenuState ms;
    ms.selectedIndex = melee ? static_cast<int>(CombatCommandOption::melee) : static_cast<int>(s.option);
    ms.enabled = !s.animating && !s.tutorialActive && !melee && s.phase == CombatUiPhase::pickingCommand;
    ms.hasItems = !_controller.combatUsableItems().empty();
    const CombatActor* active = s.activeActor();
    ms.canUseSkill = active ? active->canUseSkill() : true;
    if (active && active->skillChargeMax > 0)
        ms.skillChargeLabel = QStringLiteral("%1/%2").arg(active->skillCharges).arg(active->skillChargeMax);
    ms.canUseMelee = enc->canUseMelee();
    ms.meleeActive = melee;
    ms.meleeStopRequested = enc->meleeStopRequested;
    _menu->setState(ms);

    CombatExecuteBarState es;
    es.enabled = melee ? !enc->meleeStopRequested : enc->allAlliesCommanded() && !s.animating;
    if (melee) es.onPressed = [this] { _state->requestStopMelee(); };
    else if (s.phase != CombatUiPhase::charging) es.onPressed = [this] { _state->executeRound(); };
    es.highlighted = melee || s.phase == CombatUiPhase::readyToExecute;
    if (melee) es.labelOverride = qs(AppLocalizations::of().combatStopMelee());
    es.subLabel = melee ? QStringLiteral("Halt") : QStringLiteral("Go");
    const double dockW = _dock->width() > 0 ? _dock->width() : _page->width();
    es.width = CombatLayoutConstants::executeWidthFor(
        _page, combat::totalClamp(dockW * 0.22, 40.0, CombatLayoutConstants::executeButtonWidthFor(_page)));
    _execute->setState(es);

    _menuButton->setActiveEnabled(!s.ended && !s.tutorialActive);

    // The timing meter: the top layer while the hero aims.
    if (s.phase == CombatUiPhase::charging) {
        const auto& t = AppLocalizations::of();
        CombatChargeMeterSpec spec{s.chargeHint(), qs(t.combatStrike()), qs(t.cancel()),
                                   [this](double power) { _state->finishCharge(power); },
                                   [this] { _state->cancelCharge(); }, s.sweepDurationMs()};
        if (!_meter) {
            _meter = new CombatChargeMeter(std::move(spec), this);
            Navigator::setModalLayer(_meter);
            _meter->setGeometry(rect());
            _meter->show();
        } else {
            _meter->setSpec(std::move(spec));
        }
        _meter->raise();
    } else if (_meter) {
        _meter->hide();
        _meter->deleteLater();
        _meter = nullptr;
    }

    if (s.tutorialActive && !_tutorial) {
        _tutorial = new UiTutorialOverlay(
            buildCombatTutorialSteps({kBattlefieldName, kDockName, kLogName, kMenuButtonName}),
            [this] { endTutorial(); }, this);
        Navigator::setModalLayer(_tutorial);
        _tutorial->setGeometry(rect());
        _tutorial->show();
    }
    if (_tutorial) _tutorial->raise();

    if (_keys) _keys->setEnabled(!s.ended && !s.tutorialActive && (!s.animating || melee));
    layoutPage();
    update();
}

void TurnCombatScreen::layoutPage() {
    if (!_page || _page->width() <= 0) return;
    const double scale = LandscapeLayout::uiScaleOf(_page);
    const double sp = 4 * scale;
    const double W = _page->width(), H = _page->height();
    // The menu button grows until its label and sub-label both fit, and the
    // banner with it where a small window made the banner too low for it.
    double mbH = CombatLayoutConstants::menuButtonHeightFor(_page);
    for (;; mbH += 1) {
        _menuButton->setButtonHeight(mbH);
        _menuButton->resize(std::max(1, px(_menuButton->neededWidth())), px(mbH));
        const ButtonLabelSizes fit = _menuButton->currentSizes();
        if ((fit.fitted && fit.subLabelSize) || mbH >= 2 * CombatLayoutConstants::leastMenuButtonHeight) break;
    }
    const double bannerH = std::max(CombatLayoutConstants::bannerHeightFor(_page), mbH + 4);
    _banner->setBannerHeight(bannerH);
    _banner->setFontSize(17 * scale);
    _banner->setGeometry(QRectF(0, 0, W, bannerH).toRect());
    // The menu's label keeps its floor: the button widens for it, up to a third of the banner.
    const double mbW = std::min(std::max(CombatLayoutConstants::menuButtonWidthFor(_page), _menuButton->neededWidth()),
                                std::max(CombatLayoutConstants::menuButtonWidthFor(_page), W / 3));
    _menuButton->setGeometry(QRectF(W - 8 * scale - mbW, (bannerH - mbH) / 2, mbW, mbH).toRect());
    _menuButton->raise();

    const double dockH = CombatLayoutConstants::commandDockMaxHeight(_page);
    const double pickerH = !_itemPicker->isHidden() ? _itemPicker->sizeHint().height() + 2 : 0;
    const double mainTop = bannerH + sp;
    const double mainH = std::max(0.0, H - mainTop - pickerH - sp - dockH);
    const QRectF main(0, mainTop, W, mainH);
    const bool side = sideBySide();
    const bool isCompact = compact();
    const double bfW = (W - 6) * 3 / 5;
    // The strip wraps its slots into rows of the width it is given; where its
    // rows would take more than half the page's middle, its slots go small.
    const int stripW = static_cast<int>(side ? W - bfW - 6 : W);
    double stripH = 0;
    if (_previewShown) {
        stripH = _turnOrder->heightForWidth(stripW);
        if (!_turnOrder->compact() && stripH > 0.5 * mainH) {
            _turnOrder->setCompact(true);
            stripH = _turnOrder->heightForWidth(stripW);
        }
    }
    if (side) {
        _battlefield->setGeometry(QRectF(main.left(), main.top(), bfW, mainH).toRect());
        double x = bfW + 6, y = main.top();
        const double colW = W - x;
        if (!isCompact) {
            const double qh = std::min<double>(_queue->sizeHint().height(), mainH * 0.4);
            _queue->setGeometry(QRectF(x, y, colW, qh).toRect());
            y += qh + sp;
        }
        if (_previewShown) {
            _turnOrder->setGeometry(QRectF(x, y, colW, stripH).toRect());
            y += stripH + sp;
        }
        _log->setGeometry(QRectF(x, y, colW, std::max(0.0, main.bottom() - y)).toRect());
    } else {
        const double extra = (_previewShown ? 2 + stripH : 0) + 2;
        const double rest = std::max(0.0, mainH - extra);
        const double bfH = rest * 3 / 4;
        _battlefield->setGeometry(QRectF(0, main.top(), W, bfH).toRect());
        double y = main.top() + bfH;
        if (_previewShown) {
            _turnOrder->setGeometry(QRectF(0, y + 2, W, stripH).toRect());
            y += 2 + stripH;
        }
        _log->setGeometry(QRectF(0, y + 2, W, rest / 4).toRect());
    }
    if (!_itemPicker->isHidden())
        _itemPicker->setGeometry(QRectF(0, main.bottom() + 2, W, pickerH - 2).toRect());

    const QRectF dock(0, H - dockH, W, dockH);
    _dock->setGeometry(dock.toRect());
    // The execute slot is the bar's width, or what its label needs at the floor.
    const double slotW = _execute->state().width;
    const double execW = std::max(slotW, _execute->sizeHint().width() - 4.0);
    const double leftW = std::max(0.0, W - execW - 8 * scale - 4);
    _menu->setGeometry(QRectF(0, 0, leftW, dockH).toRect());
    const double cancelH = CombatLayoutConstants::goldenHeight(slotW);
    _readyCancel->setButtonHeight(cancelH);
    const double cancelW = std::min(leftW, std::max(slotW, _readyCancel->neededWidth()));
    _readyCancel->setGeometry(QRectF((leftW - cancelW) / 2, (dockH - cancelH) / 2, cancelW, cancelH).toRect());
    _execute->setGeometry(QRectF(leftW + 8 * scale, 0, execW + 4, dockH).toRect());
}

bool TurnCombatScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _page && event->type() == QEvent::Resize) {
        // The execute width follows the dock's width.
        scheduleRebuild();
        layoutPage();
    }
    return QWidget::eventFilter(watched, event);
}

void TurnCombatScreen::resizeEvent(QResizeEvent*) {
    _scope->setGeometry(rect());
    if (_meter) _meter->setGeometry(rect());
    if (_tutorial) _tutorial->setGeometry(rect());
    const double pad = LandscapeLayout::outerPadding(QSizeF(size()), QMarginsF());
    const int p = static_cast<int>(std::lround(pad));
    _scaffold->setPadding(QMargins(p, 0, p, p));
}

void TurnCombatScreen::paintEvent(QPaintEvent*) {
    // While the fight shows, its scaffold covers the whole page in the same colour.
    if (!_scope->isHidden()) return;
    QPainter p(this);
    p.fillRect(rect(), GameUiTheme::scaffoldBgForMapLayer(_controller.mapLayer));
    if (!_endedPage) return;
    TextStyle s;
    s.size = 16 * LandscapeLayout::uiScaleOf(this);
    s.weight = 600;
    s.lineHeight = 1.15;
    s.color = Qt::white;
    s.align = Qt::AlignCenter;
    drawText(p, QRectF(rect()), qs(AppLocalizations::of().combatEnded()), s);
}

void TurnCombatScreen::showPauseMenu() {
    TurnCombatState& s = *_state;
    if (s.pauseOpen || s.ended || !shown() || s.tutorialActive) return;
    s.pauseOpen = true;
    // The menu hands the focus back to the step's cursor, never to its own button:
    // an Enter after Resume goes on with the fight instead of opening the menu again.
    if (QWidget* f = window()->focusWidget(); f && f != this && isAncestorOf(f)) {
        QWidget* cursor = cursorControl();
        (cursor ? cursor : static_cast<QWidget*>(this))->setFocus(Qt::OtherFocusReason);
    }
    QPointer<TurnCombatScreen> self(this);
    GameExit::showCombatPauseMenu(this, _controller, [self] {
        if (self) {
            self->_state->pauseOpen = false;
            self->scheduleTutorialCheck();
        }
    });
}

void TurnCombatScreen::scheduleTutorialCheck() {
    ui::later(this, [this] { tryStartTutorial(); });
}

void TurnCombatScreen::tryStartTutorial() {
    TurnCombatState& s = *_state;
    if (!shown() || s.tutorialActive) return;
    auto& prefs = TutorialPreferences::instance();
    if (!prefs.loaded()) prefs.load();
    if (!shown()) return;
    const bool due = !prefs.combatSeen() || prefs.combatReplayRequested();
    // Between two melee rounds the fight is idle for a moment; the guide waits for
    // the melee to end.
    if (!due || !s.encounter() || s.ended || s.animating || s.pauseOpen || s.meleeRunning() ||
        _controller.pendingEnding != EndingKind::none)
        return;
    s.tutorialActive = true;
    scheduleRebuild();
}

void TurnCombatScreen::endTutorial() {
    TutorialPreferences::instance().markCombatSeen();
    if (!shown()) return;
    _state->tutorialActive = false;
    if (_tutorial) {
        _tutorial->hide();
        _tutorial->deleteLater();
        _tutorial = nullptr;
    }
    scheduleRebuild();
}

void TurnCombatScreen::leaveCombat() {
    // The page goes with every route above it (pause menu, settings, a question).
    if (_guard.shown()) _guard.navigator()->popRoute(_guard.route());
}

void TurnCombatScreen::presentCombatEnd(int outcomeIndex) {
    const auto outcome = static_cast<CombatOutcome>(outcomeIndex);
    QPointer<TurnCombatScreen> self(this);
    auto afterOverlay = [self] {
        if (!self || !self->shown()) return;
        if (self->_controller.pendingEnding == EndingKind::none) {
            self->leaveCombat();
            return;
        }
        EndingFlow::presentIfNeeded(self, self->_controller, [self] {
            if (self) self->leaveCombat();
        });
    };
    if (outcome != CombatOutcome::victory) {
        afterOverlay();
        return;
    }
    auto taken = _controller.takeLastCombatReward();
    CombatReward reward = taken ? *taken : CombatVictoryOverlay::fallbackReward();
    Navigator* nav = Navigator::of(this);
    if (!nav) {
        afterOverlay();
        return;
    }
    auto* overlay = new CombatVictoryOverlay(std::move(reward), {});
    QPointer<CombatVictoryOverlay> ov(overlay);
    QPointer<Navigator> navp(nav);
    overlay->setOnContinue([ov, navp] {
        // Continue closes the overlay's own route; what another flow pushed above it stays.
        if (ov && navp && navp->isPresent(ov)) navp->removeRoute(ov);
    });
    nav->pushOverlay(overlay, 200, [afterOverlay](std::optional<QVariant>) { afterOverlay(); });
}

}  // namespace vorn
