#include "screens/exploration_screen.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "domain/combat/combat_encounter.h"
#include "l10n/app_localizations.h"
#include "screens/turn_combat_screen.h"
#include "services/audio/game_audio_service.h"
#include "services/tutorial_preferences.h"
#include "services/ui_preferences.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/landscape_overlay.h"
#include "ui/ending/ending_flow.h"
#include "ui/exploration/encounter_transition.h"
#include "ui/exploration/exploration_keyboard_scope.h"
#include "ui/exploration/exploration_tutorial_steps.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_layout.h"
#include "ui/layout/landscape_scaffold.h"
#include "ui/navigation/game_exit.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/navigation/navigator.h"
#include "ui/tutorial/ui_tutorial_overlay.h"
#include "ui/ui_timing.h"
#include "widgets/command_input_row.h"
#include "widgets/floating_move_pad.h"
#include "widgets/item_fly_to_bag.h"
#include "widgets/npc_dialogue_overlay.h"
#include "widgets/quick_command_panel.h"
#include "widgets/status_bar.h"
#include "widgets/story_log_view.h"
#include "widgets/vorn_map_panel.h"

namespace vorn {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
constexpr QRgb kLoadingBg = 0xFF3A2E22;
constexpr int kMapFadeMs = 180;
constexpr int kGoldToastMs = 900;

}  // namespace

ExplorationScreen::ExplorationScreen(GameController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("exploration-screen"));
    // Not taken by a click: a click on a dock button or the map would otherwise
    // climb to the page and take the cursor out of the command row.
    setFocusPolicy(Qt::TabFocus);
    // The arrows walk the hero even while a dock button wears the focus ring.
    Navigator::setTakesArrowKeys(this);
    // Enter, Shift+arrows and the movement keys stay the page's once a panel or picker has gone.
    Navigator::setKeepsPageKeys(this);
    if (_controller.uiPulse) _lastPulseSerial = _controller.uiPulse->serial;
    _subscriptions.emplace_back(&_controller, _controller.addListener([this] { onControllerChanged(); }));
    auto& tutorial = TutorialPreferences::instance();
    _subscriptions.emplace_back(&tutorial, tutorial.addListener([this] { scheduleTutorialCheck(); }));
    auto& uiPrefs = UiPreferences::instance();
    _subscriptions.emplace_back(&uiPrefs, uiPrefs.addListener([this] { scheduleRefresh(); }));
    if (!uiPrefs.loaded()) uiPrefs.load();
    refresh();
}

ExplorationScreen::~ExplorationScreen() {
    for (auto& [obs, id] : _subscriptions) obs->removeListener(id);
    delete _flight.data();
    // A talk waiting on the flight must never hang on it.
    if (auto done = std::move(_flightDone)) done();
}

VornMapPanel* ExplorationScreen::mapPanel() const { return _map; }
NpcDialogueOverlay* ExplorationScreen::dialogue() const { return _dialogue; }
UiTutorialOverlay* ExplorationScreen::tutorial() const { return _tutorial; }
ItemFlyToBag* ExplorationScreen::flight() const { return _flight; }
EncounterTransition* ExplorationScreen::encounterIntro() const { return _intro; }

bool ExplorationScreen::isTop() const {
    Navigator* nav = Navigator::of(this);
    if (!nav) return isVisible();
    return nav->isTopPage(nav->routeOf(this));
}

bool ExplorationScreen::sideBySide() const { return LandscapeLayout::useSideBySide(QSizeF(size())); }

void ExplorationScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Back on top after a fight, a load or a resize while covered: laid out from the size it has now.
    if (_scope) _scope->setGeometry(rect());
    layoutPlay();
    if (_firstShown) return;
    _firstShown = true;
    // A fight or an ending that came up under another page waits for this one to be on top.
    if (Navigator* nav = Navigator::of(this)) {
        connect(nav, &Navigator::stackChanged, this, &ExplorationScreen::onStackChanged);
        connect(nav, &Navigator::keyHolderChanged, this, &ExplorationScreen::onKeyHolderChanged);
    }
    QPointer<ExplorationScreen> self(this);
    ui::later(this, [self] {
        if (!self) return;
        self->takeHeldKeys();
        if (self->_controller.session) GameAudioService::instance().playExplorationBgm(self->_controller.mapLayer);
        self->scheduleTutorialCheck();
    });
}

// ---- Reactions to the controller ------------------------------------------------------

void ExplorationScreen::onControllerChanged() {
    startEncounterIntroIfPending();
    handlePulse();
    presentEndingIfNeeded();
    presentReturnToTitleIfNeeded();
    scheduleTutorialCheck();
    scheduleRefresh();
}

// The view itself follows the controller whether covered or not; only what waits
// for the top of the stack is looked at again here.
void ExplorationScreen::onStackChanged() {
    if (!isTop()) return;
    // Back on top after a question that came over it on its way: the keys held for
    // it are its own, once the stack has settled.
    ui::later(this, [self = QPointer<ExplorationScreen>(this)] {
        if (self) self->takeHeldKeys();
    });
    // The page's music comes back with the page, after a fight or anything else laid
    // over it; a fight closed on the way to the title leaves the title's music alone.
    if (_controller.session) GameAudioService::instance().playExplorationBgm(_controller.mapLayer);
    startEncounterIntroIfPending();
    presentEndingIfNeeded();
    scheduleTutorialCheck();
}

// The one answer to "what covers the page", for the commands typed ahead and for
// the keys: what the navigator shows over it (a route, or a layer the page laid
// over itself), and what the game or the page is about to lay over it.
bool ExplorationScreen::covered() const {
    if (Navigator* nav = Navigator::of(this); nav && nav->keyHolder() != this) return true;
    const GameSession* s = _controller.session.get();
    return !s || s->inCombat || _controller.encounterPending || _controller.activeDialogue ||
           _controller.pendingReturnToTitle || _showEncounterIntro || _showTutorial || _presentingEnding;
}

void ExplorationScreen::onKeyHolderChanged() {
    if (!_input) return;
    Navigator* nav = Navigator::of(this);
    // Whatever came up now was not seen yet: the keys of a run typed into the row stay the row's.
    if (nav && nav->keyHolder() != this) _input->typeAhead().keys().coverShown();
    else _input->typeAhead().keys().coverGone();
    // What waited is held, or, once the page is free, told and offered: on the next
    // turn, when the page has settled its keys and its own layers.
    scheduleRefresh();
}

void ExplorationScreen::startEncounterIntroIfPending() {
    if (_controller.encounterPending && !_showEncounterIntro && isTop()) {
        _showEncounterIntro = true;
        scheduleRefresh();
    }
}

QString ExplorationScreen::encounterEnemyLabel() const {
    const GameSession* s = _controller.session.get();
    if (!s || !s->encounter) return {};
    QStringList names;
    for (const CombatActor* enemy : s->encounter->livingEnemies()) names << qs(enemy->name);
    return names.join(QStringLiteral(" · "));
}

void ExplorationScreen::syncEncounterIntro() {
    if (_showEncounterIntro && !_intro) {
        QPointer<ExplorationScreen> self(this);
        _intro = new EncounterTransition([self] {
            if (self) self->finishEncounterIntro();
        }, encounterEnemyLabel(), _play);
        Navigator::setModalLayer(_intro);
        // The fight has begun: its letters are its own.
        TypingRow::setCover(_intro, KeyRoute::Cover::fight);
        _intro->setGeometry(_play->rect());
        _intro->show();
    } else if (!_showEncounterIntro && _intro) {
        _intro->hide();
        _intro->deleteLater();
        _intro = nullptr;
    }
    if (_intro) _intro->raise();
}

void ExplorationScreen::finishEncounterIntro() {
    Navigator* nav = Navigator::of(this);
    if (!isTop() || !nav) {
        // The fight stays pending; the intro plays again once this page is on top.
        _showEncounterIntro = false;
        scheduleRefresh();
        return;
    }
    _controller.clearEncounterPendingSilently();
    _showEncounterIntro = false;
    rebuildNow();
    // One fight, one combat page, whatever notifications raced the intro.
    for (QWidget* route : nav->routes()) {
        if (qobject_cast<TurnCombatScreen*>(route)) return;
    }
    nav->push(new TurnCombatScreen(_controller), LandscapePageRoute::battle());
}

void ExplorationScreen::handlePulse() {
    const auto& pulse = _controller.uiPulse;
    if (!pulse || pulse->serial == _lastPulseSerial) return;
    _lastPulseSerial = pulse->serial;
    if (!pulse->itemId) return;
    QPointer<ExplorationScreen> self(this);
    ui::later(this, [self, id = *pulse->itemId] {
        if (self && self->isTop()) self->flyItemToBag(id, std::nullopt, {});
    });
}

void ExplorationScreen::presentEndingIfNeeded() {
    if (_presentingEnding || !isTop() || _controller.pendingEnding != EndingKind::mainClear) return;
    _presentingEnding = true;
    QPointer<ExplorationScreen> self(this);
    EndingFlow::presentIfNeeded(this, _controller, [self] {
        if (!self) return;
        self->_presentingEnding = false;
        self->scheduleRefresh();
    });
}

void ExplorationScreen::presentReturnToTitleIfNeeded() {
    if (!isTop()) return;
    // Consuming notifies at once: this listener runs again inside, finding nothing new.
    if (_controller.consumePendingReturnToTitle()) GameExit::returnToTitle(this, _controller);
}

void ExplorationScreen::takeHeldKeys() {
    // What was typed while the page was on its way (a curtain, its slide) is the row's,
    // once the page is on top with its row.
    Navigator* nav = Navigator::of(this);
    if (!nav || !_input || !isTop() || !nav->holdingKeys()) return;
    // Commands typed over the prologue were typed at it, not at the game: like
    // those typed under a talk, they are held and told, and the first is offered.
    _takingKeysTypedOverACover = nav->keysOnTheWay().typedOverACover();
    const QPointer<ExplorationScreen> self(this);
    nav->releaseHeldKeys();
    if (!self) return;
    _takingKeysTypedOverACover = false;
    scheduleRefresh();
}

void ExplorationScreen::settleTypedAhead() {
    if (!_input) return;
    const QPointer<ExplorationScreen> self(this);
    if (!_input->settle() || !self) return;
    // The offer waits for the next Enter with the cursor on it, still selected.
    if (isTop() && !covered() && !Navigator::holdsFocus(_input->field())) focusRow();
}

void ExplorationScreen::focusRow() {
    if (_input) _input->field()->setFocus(Qt::OtherFocusReason);
}

void ExplorationScreen::mousePressEvent(QMouseEvent* e) {
    // A click on nothing that acts (the story, the bars, the page's ground, the
    // row's own frame) keeps the cursor in the row or puts it back there; a click
    // on a button or the map acts and leaves the cursor where it was.
    if (_view == View::game && _input && isTop() && !covered()) _input->takeCursor();
    QWidget::mousePressEvent(e);
}

void ExplorationScreen::keyPressEvent(QKeyEvent* e) {
    // The navigator sends a key here only while this page is the top route; what a
    // widget of the page (the field, the talk, the intro) did not take arrives too.
    if (_view != View::game || !_input) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    const int key = e->key();
    const bool repeat = e->isAutoRepeat();
    const bool back = key == Qt::Key_Escape || key == Qt::Key_Back;
    const bool confirm = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    // What lies over the page takes the keys first, and nothing passes it.
    if (_intro) return;
    if (_dialogue) {
        if (back) {
            if (!repeat) _controller.clearActiveDialogue();
            return;
        }
        // The talk's own keys (its next beat, its scrolling) are the talk's.
        if (!Navigator::holdsFocus(_dialogue) && !_dialogue->isAncestorOf(focusWidget())) {
            _dialogue->setFocus(Qt::OtherFocusReason);
            QCoreApplication::sendEvent(_dialogue, e);
            e->accept();
        }
        return;
    }
    if (_tutorial) {
        if (repeat) return;
        if (back) _tutorial->skip();
        else if (confirm) _tutorial->next();
        return;
    }
    QLineEdit* field = _input->field();
    const bool pageKey = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    const bool arrow = isArrowKey(key);
    if (Navigator::holdsFocus(field)) {
        // Every letter is the row's while it holds the cursor: a command is never
        // taken for a move. Escape steps out of the row and keeps its text.
        if (back) {
            _lettersWalk = true;
            setFocus(Qt::OtherFocusReason);
            return;
        }
        const bool empty = field->text().isEmpty();
        // With nothing typed, the paging keys read back through the story and the arrows walk.
        if (pageKey && empty) _log->scrollByPage(key == Qt::Key_PageDown ? 1 : -1);
        if (!(arrow && empty)) return;
    }
    // A control the player walked to by Tab gives the keys back to the page on
    // Escape or an arrow; the arrow then does what it does on the page.
    QWidget* focused = focusWidget();
    const bool onControl = focused && focused != this && focused != field && isAncestorOf(focused);
    // Escape there hands the keys back to the page but not to walking: only leaving
    // the row by Escape does that, so a command typed next is typed, not walked.
    if (onControl && (back || arrow)) {
        setFocus(Qt::OtherFocusReason);
        if (back) return;
    }
    if (back) {
        if (!repeat) GameExit::returnToTitle(this, _controller);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter puts the cursor back in the row, after what it holds; the next Enter sends.
        _input->takeCursor();
        return;
    }
    if (_map && _map->handleMapKey(key, e->modifiers())) return;
    const bool plain = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // The letters among the movement keys walk only once the player stepped out of
    // the row by Escape; on a ringed button they begin a command like any letter.
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    if (plain && ExplorationKeyboardScope::isMovementKey(key) && (!letter || (_lettersWalk && focusWidget() == this))) {
        _keys->handleKey(key, repeat);
        return;
    }
    // Any other letter begins a typed command: the row takes the cursor and the
    // letter, added after what it already holds.
    if (keyKindOf(e) == KeyRoute::Kind::letter) {
        _input->takeCursor();
        _input->typeAhead().keys().typedInRow(KeyRoute::Kind::letter);
        field->insert(e->text());
        return;
    }
    e->ignore();
}

// ---- Building and rebuilding ---------------------------------------------------------------

void ExplorationScreen::scheduleRefresh() {
    if (_refreshScheduled) return;
    _refreshScheduled = true;
    ui::later(this, [this] {
        _refreshScheduled = false;
        refresh();
    });
}

void ExplorationScreen::rebuildNow() {
    _refreshScheduled = false;
    refresh();
}

void ExplorationScreen::buildGameView() {
    const auto& t = AppLocalizations::of();
    _scope = new GameSkinScope(GameUiTheme::skinForMapLayer(_controller.mapLayer), this);
    _scope->setObjectName(QStringLiteral("exploration-skin"));
    _scaffold = new LandscapeScaffold(GameUiTheme::scaffoldBgForMapLayer(_controller.mapLayer), _scope);
    // Stacked in a tall window, the log and the map share the whole height.
    _scaffold->setFillTallWindow(true);
    auto* sl = new QVBoxLayout(_scope);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(_scaffold);
    _play = new QWidget;
    _play->setObjectName(QStringLiteral("exploration-play"));
    _scaffold->setContent(_play);
    _play->installEventFilter(this);
    _banner = new GameBanner(qs(t.appTitle()), 68, 22, _play);
    _status = new StatusBar(_controller, _play);
    _log = new StoryLogView(_controller, _play);
    _dock = new QuickCommandPanel(_controller, [this](PickerRequest r) { showTargetPicker(std::move(r)); }, _play);
    _input = new CommandInputRow(_controller, [this] { return covered() || _takingKeysTypedOverACover; }, _play);
    // The arrows reach the row first: from an empty row they walk, in a row with
    // text they move its cursor.
    _input->field()->installEventFilter(this);
    // Whenever the page takes the keys back (a panel, a talk or a fight gone, the
    // page first shown) the row holds the cursor.
    Navigator::setHomeFocus(this, _input->field());
    // Whatever covers the page takes only the keys meant for it: a command typed
    // ahead goes on into the row, whole.
    TypingRow::set(
        this, _input->field(), [this]() -> KeyRoute* { return _input ? &_input->typeAhead().keys() : nullptr; },
        [this] { return covered(); });
    _keys = new ExplorationKeyboardScope(_controller, this, [this]() -> QLineEdit* { return _input->field(); });
    _scope->setGeometry(rect());
    _scope->show();
}

void ExplorationScreen::refresh() {
    const View next = _controller.isLoading ? View::loading : (_controller.error ? View::error : View::game);
    _view = next;
    if (next != View::game) {
        if (_scope) _scope->hide();
        update();
        return;
    }
    const bool firstGameView = !_scope;
    if (!_scope) buildGameView();
    _scope->show();
    _scope->setSkin(GameUiTheme::skinForMapLayer(_controller.mapLayer));
    _scaffold->setBackgroundColor(GameUiTheme::scaffoldBgForMapLayer(_controller.mapLayer));
    const double p = LandscapeLayout::outerPadding(QSizeF(size()), QMarginsF());
    _scaffold->setPadding(QMargins(px(p), 0, px(p), px(p)));
    _status->refresh();
    _dock->refresh();
    _input->refresh();
    _log->update();
    syncMapPanel();
    syncDialogue();
    syncTutorial();
    syncEncounterIntro();
    syncFloatingPad();
    layoutPlay();
    // A page that came up while the journey was loading took the focus itself.
    if (firstGameView && isTop() && window()->focusWidget() == this) focusRow();
    if (firstGameView) takeHeldKeys();
    settleTypedAhead();
    // The regions repaint themselves; an update of the whole screen would repaint
    // every one of them on every notification.
}

void ExplorationScreen::syncMapPanel() {
    if (_controller.mapVisible) {
        if (!_map) {
            if (_fadingMap) _fadingMap->deleteLater();
            _map = new VornMapPanel(_controller, _play);
            if (!sideBySide()) {
                // Stacked, the map fades in where it stands.
                auto* fx = new QGraphicsOpacityEffect(_map);
                fx->setOpacity(0);
                _map->setGraphicsEffect(fx);
                auto* anim = new QVariantAnimation(_map);
                anim->setStartValue(0.0);
                anim->setEndValue(1.0);
                anim->setEasingCurve(QEasingCurve::OutCubic);
                anim->setDuration(std::max(1, ui::scaledMs(kMapFadeMs)));
                QObject::connect(anim, &QVariantAnimation::valueChanged, fx,
                                 [fx](const QVariant& v) { fx->setOpacity(v.toDouble()); });
                QObject::connect(anim, &QVariantAnimation::finished, _map.data(), [m = _map.data()] {
                    m->setGraphicsEffect(nullptr);
                });
                anim->start(QAbstractAnimation::DeleteWhenStopped);
            }
            _map->show();
        }
        _map->refresh();
        return;
    }
    if (!_map) return;
    if (sideBySide()) {
        _map->deleteLater();
        _map = nullptr;
        return;
    }
    // Stacked: the old map fades out in its box; the gap under it goes at once.
    _fadingMap = _map;
    _map = nullptr;
    auto* fx = new QGraphicsOpacityEffect(_fadingMap);
    _fadingMap->setGraphicsEffect(fx);
    _fadingMap->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* anim = new QVariantAnimation(_fadingMap);
    anim->setStartValue(1.0);
    anim->setEndValue(0.0);
    anim->setEasingCurve(QEasingCurve::InCubic);
    anim->setDuration(std::max(1, ui::scaledMs(kMapFadeMs)));
    QObject::connect(anim, &QVariantAnimation::valueChanged, fx, [fx](const QVariant& v) { fx->setOpacity(v.toDouble()); });
    QPointer<ExplorationScreen> self(this);
    QObject::connect(anim, &QVariantAnimation::finished, _fadingMap.data(), [self, m = _fadingMap.data()] {
        m->deleteLater();
        if (self) {
            self->_fadingMap = nullptr;
            self->layoutPlay();
        }
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void ExplorationScreen::syncFloatingPad() {
    const bool on = UiPreferences::instance().showFloatingMovePad();
    if (on && !_floatingPad) {
        _floatingPad = new FloatingMovePad(_controller, _play);
        _floatingPad->stackUnder(_dock);  // over the log, under every overlay
    } else if (!on && _floatingPad) {
        _floatingPad->hide();
        _floatingPad->deleteLater();
        _floatingPad = nullptr;
    }
    if (_floatingPad) _floatingPad->refresh();
}

void ExplorationScreen::syncDialogue() {
    const auto& active = _controller.activeDialogue;
    if (_dialogue && (!active || !_dialogueShown || !(*_dialogueShown == active->dialogue))) {
        // The keys come back to the page's row, not to nowhere.
        if (_dialogue->isAncestorOf(focusWidget()) || Navigator::holdsFocus(_dialogue)) focusRow();
        _dialogue->hide();
        _dialogue->deleteLater();
        _dialogue = nullptr;
        _dialogueShown.reset();
    }
    if (!active || _dialogue) return;
    QPointer<ExplorationScreen> self(this);
    NpcDialogueOverlay::Callbacks cb;
    cb.onClose = [self] {
        if (self) self->_controller.clearActiveDialogue();
    };
    cb.onItemGranted = [self](const std::string& id, QPointF start, Done done) {
        if (!self) return done();
        self->flyItemToBag(id, start, std::move(done));
    };
    cb.onGoldDelta = [self](int amount, Done done) {
        if (self) self->dialogueGoldDelta(amount, std::move(done));
    };
    _dialogueShown = active->dialogue;
    _dialogue = new NpcDialogueOverlay(active->dialogue, _controller,
                                       GameUiTheme::dataForMapLayer(_controller.mapLayer), std::move(cb), _play);
    Navigator::setModalLayer(_dialogue);
    // The row shows beneath the talk: a letter begins a command there.
    TypingRow::setCover(_dialogue, KeyRoute::Cover::overRow);
    _dialogue->setGeometry(_play->rect());
    _dialogue->show();
    _dialogue->raise();
    // The talk reads the keys while it shows: the field and the movement keys wait.
    if (isTop() && Navigator::of(this) && Navigator::of(this)->topRoute() == this) _dialogue->setFocus(Qt::OtherFocusReason);
}

void ExplorationScreen::dialogueGoldDelta(int amount, Done done) {
    _controller.pulseGoldDelta(amount);
    ui::after(this, kGoldToastMs, std::move(done));
}

void ExplorationScreen::layoutPlay() {
    if (!_play) return;
    // Everything here lies inside the 16:9 box, so its sizes follow the box; only
    // the choice between side by side and stacked is the window's.
    const double s = LandscapeLayout::uiScaleOf(_play);
    const int w = _play->width(), h = _play->height();
    const int gap = px(4 * s);
    const int bannerH = px(68 * s);
    // Measured whether or not the page is on screen: a page covered by a fight
    // is laid out all the same and must come back whole.
    const int statusH = _controller.session ? _status->sizeHint().height() : 0;
    const int inputH = _input->sizeHint().height();
    // The middle keeps three lines of the story, and the map's rooms where it shows.
    // A short window gives up first the dock's second row (its chips scroll on one
    // row instead), then the banner, which only names the game.
    const bool stacked = !sideBySide();
    const int mapNeed = _map ? VornMapPanel::leastUsefulHeight() : 0;
    const int logNeed = _log->heightForLines(3);
    const int need = stacked ? logNeed + (mapNeed ? mapNeed + 4 : 0) : std::max(logNeed, mapNeed);
    auto middleFor = [&](bool banner, int dockH) {
        return h - (banner ? bannerH + gap : 0) - statusH - gap - gap - dockH - gap - inputH;
    };
    bool oneRow = false, banner = true;
    int dockH = _dock->heightFor(w, false);
    if (middleFor(banner, dockH) < need) {
        oneRow = true;
        dockH = _dock->heightFor(w, true);
    }
    if (middleFor(banner, dockH) < need) banner = false;
    _dock->setOneRowOnly(oneRow);
    int y = 0;
    _banner->setVisible(banner);
    _banner->setBannerHeight(68 * s);
    _banner->setFontSize(22 * s);
    if (banner) {
        _banner->setGeometry(0, y, w, bannerH);
        y += bannerH + gap;
    }
    _status->setGeometry(0, y, w, statusH);
    y += statusH + gap;
    const int bottom = h - inputH - gap - dockH - gap;
    const int middleH = std::max(0, bottom - y);
    QWidget* mapBox = _map ? static_cast<QWidget*>(_map.data()) : _fadingMap.data();
    if (sideBySide()) {
        if (_map) {
            const int mapGap = 6;
            int mapW = std::max(px(ExplorationLayoutConstants::mapPanelMinWidth(_play)), (w - mapGap) * 2 / 5);
            mapW = std::min(mapW, std::max(0, w - mapGap - 40));
            _log->setGeometry(0, y, w - mapGap - mapW, middleH);
            _map->setGeometry(w - mapW, y, mapW, middleH);
        } else {
            _log->setGeometry(0, y, w, middleH);
        }
    } else {
        // The map never takes more than half the middle, so the log keeps its room,
        // and where that half allows, never less than shows the rooms around the hero.
        const int mapBoxH = std::max(px(ExplorationLayoutConstants::stackedMapHeight(_play)), VornMapPanel::leastUsefulHeight());
        const int mapH = mapBox ? std::min(middleH / 2, mapBoxH) : 0;
        if (mapBox) mapBox->setGeometry(0, y, w, mapH);
        const int logTop = y + mapH + (_map ? 4 : 0);
        _log->setGeometry(0, logTop, w, std::max(0, y + middleH - logTop));
    }
    if (_floatingPad) _floatingPad->placeIn(_log->geometry());
    const bool padShows = _floatingPad && _floatingPad->isVisibleTo(_play);
    _log->setFloatingCover(padShows ? _floatingPad->geometry().translated(-_log->pos()) : QRect());
    _dock->setGeometry(0, bottom + gap, w, dockH);
    _input->setGeometry(0, bottom + gap + dockH + gap, w, inputH);
    if (_tutorial) _tutorial->setGeometry(_play->rect());
    if (_dialogue) {
        _dialogue->setGeometry(_play->rect());
        _dialogue->raise();
    }
    if (_intro) {
        _intro->setGeometry(_play->rect());
        _intro->raise();
    }
}

void ExplorationScreen::resizeEvent(QResizeEvent*) {
    if (_scope) _scope->setGeometry(rect());
    if (_view == View::game && _scaffold) {
        const double p = LandscapeLayout::outerPadding(QSizeF(size()), QMarginsF());
        _scaffold->setPadding(QMargins(px(p), 0, px(p), px(p)));
    }
    layoutPlay();
}

bool ExplorationScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _play && event->type() == QEvent::Resize) layoutPlay();
    if (_input && watched == _input->field() && event->type() == QEvent::FocusIn) _lettersWalk = false;
    if (_input && watched == _input->field() && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (const auto kind = keyKindOf(ke); KeyRoute::types(kind)) _input->typeAhead().keys().typedInRow(kind);
        const int key = ke->key();
        const bool arrow = isArrowKey(key);
        if (arrow && _input->field()->text().isEmpty()) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ExplorationScreen::paintEvent(QPaintEvent*) {
    if (_view == View::game) return;
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(kLoadingBg));
    if (_view == View::error) {
        TextStyle s;
        s.size = 16;
        s.weight = 600;
        s.color = QColor(0xE0, 0x40, 0x40);
        s.align = Qt::AlignCenter;
        drawText(p, QRectF(rect()).adjusted(24, 24, -24, -24), qs(*_controller.error), s);
        return;
    }
    // A circular progress indicator, turning with the frame clock.
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = 18;
    p.setPen(QPen(QColor(0xE8, 0xC8, 0x8A), 4, Qt::SolidLine, Qt::RoundCap));
    const int start = static_cast<int>((ui::nowMs() / 4) % 360) * 16;
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -start, 270 * 16);
    ui::after(this, 16, [this] {
        if (_view == View::loading) update();
    });
}

// ---- Target picker and item flight ------------------------------------------------------------

void ExplorationScreen::showTargetPicker(PickerRequest request) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("target-picker"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    const double h = ExplorationLayoutConstants::chipHeightFor(this);
    auto shared = std::make_shared<PickerRequest>(std::move(request));
    QPointer<ExplorationScreen> self(this);
    for (std::size_t i = 0; i < shared->options.size(); ++i) {
        auto* b = new GameButton(qs(shared->options[i].label), std::nullopt, {});
        b->setObjectName(qs("picker-option-" + std::to_string(i)));
        b->setNineSlice(true);
        b->setFixedHeight(px(h));
        b->setButtonHeight(h);
        b->setOnPressed([self, b, shared, i] {
            LandscapeOverlay::close(b);
            if (!self) return;
            // What was numbered must still stand, or the number would name another thing.
            if (shared->stillValid && !shared->stillValid(self->_controller)) return;
            self->_controller.executeCommand(shared->verb + " " + shared->options[i].value);
        });
        col->addWidget(b);
    }
    LandscapeOverlay::show(this, GameUiTheme::skinForMapLayer(_controller.mapLayer), qs(shared->title), body);
}

void ExplorationScreen::flyItemToBag(const std::string& itemId, std::optional<QPointF> windowStart, Done done) {
    auto finish = [&done] {
        if (done) done();
    };
    const GameSession* s = _controller.session.get();
    if (!s || !_status) return finish();
    const ItemDefinition* item = s->item(itemId);
    QWidget* bag = _status->bagStat();
    QWidget* win = window();
    if (!bag || !bag->isVisible() || bag->width() <= 0 || bag->height() <= 0 || !win || !isVisible()) return finish();
    const QPointF start = windowStart.value_or(QPointF(win->width() * 0.5, win->height() * 0.42));
    const QPointF end = QPointF(bag->mapTo(win, QPoint(0, 0))) + QPointF(bag->width() / 2.0, bag->height() / 2.0);
    if (_flight) {
        // Only one flight shows: the older one vanishes where it is, but its waiter is released.
        delete _flight.data();
        if (auto old = std::move(_flightDone)) old();
    }
    const QString emoji = item && !item->emoji.empty() ? qs(item->emoji) : QStringLiteral("📦");
    std::optional<QString> icon;
    if (item) icon = qs(item->iconAsset());
    _flightDone = std::move(done);
    QPointer<ExplorationScreen> self(this);
    auto me = std::make_shared<QPointer<ItemFlyToBag>>();
    auto* flight = new ItemFlyToBag(emoji, icon, start, end, [self, me] {
        ItemFlyToBag* landed = me->data();
        if (landed) landed->deleteLater();
        if (!self || self->_flight != landed) return;
        self->_flight = nullptr;
        if (auto d = std::move(self->_flightDone)) d();
    }, win);
    *me = flight;
    _flight = flight;
    flight->show();
    flight->raise();
}

// ---- The guide --------------------------------------------------------------------------------

void ExplorationScreen::scheduleTutorialCheck() {
    if (_tutorialCheckScheduled) return;
    _tutorialCheckScheduled = true;
    ui::later(this, [this] {
        _tutorialCheckScheduled = false;
        tryStartTutorial();
    });
}

void ExplorationScreen::tryStartTutorial() {
    if (!isTop() || _showTutorial) return;
    auto& prefs = TutorialPreferences::instance();
    if (!prefs.loaded()) prefs.load();
    if (!(!prefs.exploreSeen() || prefs.exploreReplayRequested())) return;
    if (_controller.isLoading || !_controller.session || _controller.session->inCombat) return;
    if (_presentingEnding || _controller.pendingEnding != EndingKind::none || _controller.encounterPending ||
        _showEncounterIntro) {
        return;
    }
    _mapVisibleBeforeTutorial = _controller.mapVisible;
    _showTutorial = true;
    scheduleRefresh();
}

void ExplorationScreen::syncTutorial() {
    if (_showTutorial && !_tutorial) {
        QPointer<ExplorationScreen> self(this);
        auto steps = buildExplorationTutorialSteps(
            {QStringLiteral("status-bar"), QStringLiteral("story-log"), QStringLiteral("map-panel"),
             QStringLiteral("quick-commands"), QStringLiteral("command-row")},
            [self] { return self && self->_controller.mapVisible; },
            [self](Done ready) {
                if (self) self->ensureMapVisibleForTutorial(std::move(ready));
            });
        _tutorial = new UiTutorialOverlay(std::move(steps), [self] {
            if (self) self->endTutorial();
        }, _play);
        Navigator::setModalLayer(_tutorial);
        TypingRow::setCover(_tutorial, KeyRoute::Cover::overRow);
        _tutorial->setGeometry(_play->rect());
        _tutorial->show();
        _tutorial->raise();
    } else if (!_showTutorial && _tutorial) {
        // The guide hands the keys back to where they were; when that was the page
        // itself, they rest in the row.
        _tutorial->hide();
        if (QWidget* f = window()->focusWidget(); !f || f == this || _tutorial->isAncestorOf(f)) focusRow();
        _tutorial->deleteLater();
        _tutorial = nullptr;
    }
}

void ExplorationScreen::ensureMapVisibleForTutorial(Done ready) {
    if (_controller.mapVisible) return ready();
    _controller.toggleMap();
    rebuildNow();
    // The panel is laid out before the spotlight measures it.
    ui::after(this, 220, std::move(ready));
}

void ExplorationScreen::endTutorial() {
    if (_mapVisibleBeforeTutorial == false && _controller.mapVisible) _controller.toggleMap();
    _mapVisibleBeforeTutorial.reset();
    QPointer<ExplorationScreen> self(this);
    TutorialPreferences::instance().markExploreSeen();
    if (!self) return;
    _showTutorial = false;
    scheduleRefresh();
}

}  // namespace vorn
