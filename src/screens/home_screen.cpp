#include "screens/home_screen.h"

#include <memory>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWindow>

#include "l10n/app_localizations.h"
#include "screens/exploration_screen.h"
#include "services/audio/game_audio_service.h"
#include "services/locale_preferences.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/components/landscape_overlay.h"
#include "ui/game_ui_theme.h"
#include "ui/home/broken_install_page.h"
#include "ui/home/home_ambient_background.h"
#include "ui/home/home_constants.h"
#include "ui/home/home_enter_transition.h"
#include "ui/home/home_hero_art.h"
#include "ui/home/home_stage.h"
#include "ui/home/paint_tone.h"
#include "ui/home/save_slot_picker.h"
#include "ui/layout/landscape_layout.h"
#include "ui/layout/landscape_scaffold.h"
#include "ui/navigation/game_exit.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/landscape_page_route.h"
#include "ui/prologue/prologue_flow.h"
#include "ui/settings/settings_overlay.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {
std::function<std::unique_ptr<GameController>()>& factory() {
    static std::function<std::unique_ptr<GameController>()> f;
    return f;
}
QString qs(const std::string& s) { return QString::fromStdString(s); }

constexpr QRgb kBackground = 0xFF171711;
constexpr QRgb kErrorInk = 0xFFD9A07A;
constexpr const char* kButtonArt = "assets/images/home/button_enter.png";

// The small pixel rule under the title: two thin lines and a brighter block.
class PixelDivider : public QWidget {
public:
    explicit PixelDivider(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const double w = width(), h = height();
        QColor line = QColor::fromRgb(0xFF8A7E62);
        line.setAlphaF(0.55);
        QColor block = QColor::fromRgb(0xFFC4B48A);
        block.setAlphaF(0.7);
        p.fillRect(QRectF(0, h / 2, 0.38 * w, 1), line);
        p.fillRect(QRectF(0.42 * w, h / 2 - 1, 0.16 * w, 3), block);
        p.fillRect(QRectF(0.62 * w, h / 2, 0.38 * w, 1), line);
    }
};

}  // namespace

void HomeScreen::setControllerFactory(std::function<std::unique_ptr<GameController>()> f) { factory() = std::move(f); }

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent), _pointer(std::make_unique<HomePointerChannel>()) {
    if (factory()) {
        _controller = factory()();
    } else {
        // How a save made in the background went reaches this thread as an event.
        GameController::Services services;
        services.post = [](std::function<void()> task) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
        };
        _controller = std::make_unique<GameController>(std::move(services));
    }
    setFocusPolicy(Qt::StrongFocus);
    auto* scope = new GameSkinScope(GameUiSkin::fantasy, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);
    _scaffold = new LandscapeScaffold(QColor::fromRgb(kBackground), scope);
    _scaffold->setBoxAlignment(Qt::AlignCenter);
    _scaffold->setSafeAreaTop(true);
    _background = new HomeAmbientBackground(_pointer.get());
    _scaffold->setBackgroundWidget(_background);
    auto* sl = new QVBoxLayout(scope);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(_scaffold);
    buildContent();
    setCornerControls(true);
    _listener = _controller->addListener([this] { refresh(); });
    refresh();
}

HomeScreen::~HomeScreen() {
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
    // The channel goes with the members, before the child layers that listen to it.
    if (_stage) _stage->setChannel(nullptr);
    if (_background) _background->setChannel(nullptr);
    if (_controller) _controller->removeListener(_listener);
}

void HomeScreen::buildContent() {
    const auto& t = AppLocalizations::of();
    _content = new QWidget();
    _content->setObjectName(QStringLiteral("home-content"));
    _content->installEventFilter(this);
    _hero = new HomeHeroArt(100, _content);
    _title = new GameOutlinedText(qs(t.appTitle()), TextStyle{}, _content);
    _title->setObjectName(QStringLiteral("home-title"));
    _titleEn = new GameOutlinedText(qs(t.appTitleEn()), TextStyle{}, _content);
    _divider = new PixelDivider(_content);
    _tagline = new GameOutlinedText(QString(), TextStyle{}, _content);
    _tagline->setObjectName(QStringLiteral("home-tagline"));
    auto makeButton = [this](const char* sub, const std::string& semantics, const char* name,
                             void (HomeScreen::*action)()) {
        auto* b = new GameButton(QString(), QString::fromLatin1(sub), [this, action] { (this->*action)(); }, _content);
        b->setObjectName(QString::fromLatin1(name));
        b->setImageAsset(QString::fromLatin1(kButtonArt));
        b->setNarrowLabelRange(true);
        b->setNineSlice(false);
        // The art's studs sit in its outer ninths and its inlaid rules a sixth in
        // from top and bottom: long labels shrink to one line between them.
        b->setLabelInsets(0.11, 0.17);
        // The label stays on one line: the button widens for it rather than
        // stacking two lines into the sub-label and the rules.
        b->setSingleLineLabel(true);
        b->setLabelColor(QColor::fromRgb(0xFFE8DCC0));
        b->setSubLabelColor(QColor::fromRgb(0xFFC4B48A));
        b->setSemanticsLabel(qs(semantics));
        return b;
    };
    _continue = makeButton("continue", t.continueJourney(), "home-continue", &HomeScreen::continueGame);
    _enter = makeButton("enter", t.enterVorn(), "home-enter", &HomeScreen::enterGame);
    _hint = new GameOutlinedText(QString(), TextStyle{}, _content);
    _hint->setObjectName(QStringLiteral("home-hint"));
    _scaffold->setContent(_content);
}

void HomeScreen::setCornerControls(bool shown) {
    if (!shown) {
        // The curtain comes over the title: its widgets paint themselves again.
        Navigator::setRingStandIn(this, nullptr);
        delete _close;
        delete _gear;
        delete _stage;
        _close = nullptr;
        _gear = nullptr;
        _stage = nullptr;
        return;
    }
    if (_close) return;
    const auto& t = AppLocalizations::of();
    const double side = HomeConstants::closeButtonSizeFor(this);
    _close = new GameIconButton(side, this);
    _close->setObjectName(QStringLiteral("home-quit"));
    _close->setImageAsset(QStringLiteral("assets/ui/button_red_close.png"));
    _close->setSemanticsLabel(qs(t.close()));
    _close->setOnPressed([this] { askQuit(); });
    _gear = new SettingsGearButton(GameUiSkin::fantasy, side, TutorialScope::explore, nullptr, this);
    _stage = new HomeStage(_pointer.get(), _background, _hero, this);
    _stage->setObjectName(QStringLiteral("home-stage"));
    _stage->setStills({_title, _titleEn, _divider, _tagline, _continue, _enter, _hint, _close, _gear});
    for (QWidget* w : {static_cast<QWidget*>(_close), static_cast<QWidget*>(_gear), static_cast<QWidget*>(_stage)}) {
        w->show();
        w->raise();
    }
    _stage->raise();
    Navigator::setRingStandIn(this, _stage);
    layoutCorners();
    refresh();
}

void HomeScreen::showEvent(QShowEvent*) {
    if (!_watchedWindow && window()->windowHandle()) {
        // Every pointer event of the window, controls included, without taking it from them.
        _watchedWindow = window()->windowHandle();
        _watchedWindow->installEventFilter(this);
    }
    // The back key reaches the title whenever it is shown; Enter, its main button.
    if (!ringMainButton()) setFocus();
    if (_started) return;
    _started = true;
    _controller->setLocaleTag(LocalePreferences::instance().tagInForce());
    // Loading starts after the first frame is up, and nobody waits for it.
    ui::later(this, [this] {
        GameAudioService::instance().playHomeBgm();
        _controller->init();
    });
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _content && event->type() == QEvent::Resize) relayout();
    if (watched == _watchedWindow) {
        auto pos = [this, event] {
            return mapFrom(window(), static_cast<QMouseEvent*>(event)->position().toPoint());
        };
        switch (event->type()) {
            case QEvent::MouseButtonPress: setPointer(pos(), true); break;
            case QEvent::MouseMove: setPointer(pos()); break;
            case QEvent::MouseButtonRelease: clearPointer(); break;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::setPointer(QPointF position, bool down) { _pointer->set(HomePointerSample{position, down}); }
void HomeScreen::clearPointer() { _pointer->set(std::nullopt); }

void HomeScreen::resizeEvent(QResizeEvent*) {
    const double pad = LandscapeLayout::outerPadding(size(), QMarginsF());
    _scaffold->setPadding(QMargins(px(pad), px(pad), px(pad), px(pad)));
    if (_stage) _stage->setGeometry(rect());
    layoutCorners();
}

void HomeScreen::layoutCorners() {
    if (!_close) return;
    const double side = HomeConstants::closeButtonSizeFor(this);
    const int inset = px(HomeConstants::spFor(this, 8));
    _close->setSide(side);
    _gear->setSide(side);
    _close->setGeometry(inset, inset, px(side), px(side));
    _gear->setGeometry(width() - inset - px(side), inset, px(side), px(side));
    _stage->setGeometry(rect());
}

void HomeScreen::keyPressEvent(QKeyEvent* e) {
    // The title cannot be popped: the back key asks to quit, at any time.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) {
        e->accept();
        if (!e->isAutoRepeat()) askQuit();
        return;
    }
    // Enter (or Space) takes the main button: on with the saved journey when there
    // is one, else a new one. A focused button is pressed by the navigator instead.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        e->accept();
        GameButton* main = continueShown() ? _continue : _enter;
        if (!e->isAutoRepeat() && main && main->isActive()) main->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void HomeScreen::askQuit() {
    GameExit::confirmQuitApp(this, [](bool yes) {
        if (yes) GameExit::quitApplication();
    });
}

bool HomeScreen::continueShown() const {
    return _hasSaveSnapshot ? *_hasSaveSnapshot : _controller->hasAnySave;
}

QString HomeScreen::hintText() const { return _hint->text(); }

void HomeScreen::setSnapshot(std::optional<bool> snapshot) {
    _hasSaveSnapshot = snapshot;
    refresh();
}

void HomeScreen::refresh() {
    if (!_enter) return;
    const auto& t = AppLocalizations::of();
    const bool loading = _controller->isLoading;
    const bool active = !loading && !_entering;
    const QString labelsBefore = _continue->label() + QChar(0x1F) + _enter->label();
    _continue->setLabel(qs(loading ? t.loading() : t.continueJourney()));
    _enter->setLabel(qs(loading ? t.loading() : t.enterVorn()));
    _continue->setActiveEnabled(active);
    _enter->setActiveEnabled(active);
    if (_close) _close->setActiveEnabled(!loading);
    // A failed load keeps the player here; saying why beats a title that silently refuses.
    // A broken install has a page of its own instead.
    const bool failed = _controller->error.has_value() && !loading && !_controller->installProblem;
    _hint->setText(failed ? qs(*_controller->error) : qs(t.homeHint()));
    const bool wasShown = _continue->isVisibleTo(_content);
    _continue->setVisible(continueShown());
    // The buttons are as wide as their labels need: new labels lay the column out again.
    const bool relabelled = labelsBefore != _continue->label() + QChar(0x1F) + _enter->label();
    if (relabelled || wasShown != continueShown() || _hint->property("failed").toBool() != failed) {
        _hint->setProperty("failed", failed);
        relayout();
    }
    // Enter presses the main button, so the ring is on it once it can be pressed;
    // whenever the title takes its keys back, they rest there.
    Navigator::setHomeFocus(this, continueShown() ? _continue : _enter);
    if (active) ringMainButton();
    if (_started && !loading && !_loadingSettled) {
        _loadingSettled = true;
        // Not inside the controller's notification: the pages open on the next turn.
        ui::later(this, [this] { afterLoading(); });
    }
}

bool HomeScreen::ringMainButton() {
    GameButton* main = continueShown() ? _continue : _enter;
    Navigator* nav = Navigator::of(this);
    if (!main || !main->isActive() || !isVisible() || (nav && nav->topRoute() != this)) return false;
    // Only the title's own focus moves, or one left on a main button that has gone
    // (Continue, once the last save is deleted): a button walked to by Tab keeps it.
    QWidget* f = window()->focusWidget();
    if (f == main) return true;
    const bool gone = (f == _continue || f == _enter) && !f->isVisibleTo(this);
    if (f && f != this && !gone) return false;
    main->setFocus(Qt::OtherFocusReason);
    Navigator::ringFollowsFocus(main);
    return true;
}

void HomeScreen::afterLoading() {
    const auto& t = AppLocalizations::of();
    if (const auto& problem = _controller->installProblem) {
        Navigator* nav = Navigator::of(this);
        if (nav && nav->isPresent(this)) {
            nav->push(new BrokenInstallPage(qs(problem->file)), LandscapePageRoute::plain());
        }
        return;
    }
    const auto file = _controller->takeStartNotice();
    const auto records = _controller->takeRecordDamage();
    // A name is longer than the panel is wide: it may wrap after its dots and dashes.
    const auto shown = [](std::string_view file) {
        QString name = QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size()));
        name.replace(QRegularExpression(QStringLiteral("([._-])")), QStringLiteral("\\1\u200B"));
        return name.toStdString();
    };
    if (const auto notice = titleStartNotice(t, file, records, shown)) {
        GameNoticeDialog::show(this, qs(notice->title), qs(notice->message), qs(t.close()), GameUiSkin::fantasy);
    }
}

void HomeScreen::relayout() {
    if (!_content || _content->width() <= 0) return;
    const auto& t = AppLocalizations::of();
    const QSizeF box = _content->size();
    const double s = LandscapeLayout::uiScaleOf(_content);
    const double sw = LandscapeLayout::uiScaleOf(this);
    const bool failed = _hint->property("failed").toBool();
    // The column is scaled down as a whole (never up) when it does not fit the box.
    double k = 1;
    struct Placed {
        double heroW, heroH, nudge, titleH, enH, divW, divH, tagH, buttonW, buttonH, hintH, total, colW;
    } m{};
    // Texts and buttons held at their least sizes leave the rest to shrink, so a
    // few more passes settle the column.
    for (int pass = 0; pass < 8; ++pass) {
        const double sp = s * k;
        m.colW = std::min({520.0, 960.0, box.width()});
        const double innerW = std::max(1.0, m.colW - 2 * 16 * sp);
        m.heroW = HomeConstants::heroSizeForScale(sp);
        m.heroH = _hero->imageFailed() ? m.heroW : 0.78 * m.heroW;
        m.nudge = HomeConstants::heroNudgeDownForScale(sp);
        _title->setStyle([&] {
            TextStyle st = centredText(30 * sp, 700, 0xFFC4B48A, 1.15, 2.0);
            st.shadowColor = QColor(0, 0, 0, 115);
            st.shadowOffset = {0, 2};
            st.shadowBlur = 3;
            return st;
        }());
        _titleEn->setStyle(centredText(12 * sp, 500, 0xFF8A7E62, 1.15, 4.0));
        _tagline->setText(qs(s >= 0.85 ? t.taglineFull() : t.taglineShort()));
        _tagline->setStyle([&] {
            // The first words a player reads: each sentence in even lines, not a full line and a stray word.
            TextStyle st = centredText(std::max(14 * sp, HomeConstants::leastTaglineSize), 500, 0xFFB8AA8E, 1.35);
            st.balance = true;
            return st;
        }());
        _hint->setStyle(
            centredText(std::max(10 * sp, HomeConstants::leastHintSize), 500, failed ? kErrorInk : 0xFF6E6654));
        m.titleH = _title->heightForWidth(px(innerW));
        m.enH = _titleEn->heightForWidth(px(innerW));
        m.divW = 120 * sp;
        m.divH = 3 * sp;
        m.tagH = _tagline->heightForWidth(px(innerW));
        // The art is three times as wide as high; a label that needs more on one
        // line widens it, within the box.
        m.buttonH = std::max(216 * sp / 3, HomeConstants::leastButtonHeight);
        m.buttonW = 3 * m.buttonH;
        for (GameButton* b : {_continue, _enter}) {
            if (b == _continue && !continueShown()) continue;
            b->setButtonHeight(m.buttonH);
            m.buttonW = std::max(m.buttonW, b->neededWidth());
        }
        m.buttonW = std::min(m.buttonW, std::max(3 * m.buttonH, box.width() - 16));
        m.hintH = _hint->heightForWidth(px(innerW));
        m.total = 12 * sp + m.nudge + m.heroH + m.titleH + 6 * sp + m.enH + 8 * sp + m.divH + 8 * sp + m.tagH + 12 * sp +
                  (continueShown() ? m.buttonH + 10 * sw * k : 0) + m.buttonH + 10 * sw * k + m.hintH + 30 * sp;
        if (m.total <= box.height() + 0.5) break;
        k *= box.height() / m.total;
    }
    const double sp = s * k;
    const double innerW = std::max(1.0, m.colW - 2 * 16 * sp);
    const double left = (box.width() - innerW) / 2;
    // Centred across, a little above the middle.
    double y = std::max(0.0, (box.height() - m.total) * (1 - 0.12) / 2) + 12 * sp;
    _hero->setArtSize(m.heroW);
    // The hero is pushed down by its nudge, and what follows moves with it.
    y += m.nudge;
    _hero->setGeometry(px((box.width() - m.heroW) / 2), px(y), px(m.heroW), px(m.heroH));
    y += m.heroH;
    auto place = [&](QWidget* w, double h) {
        w->setGeometry(px(left), px(y), px(innerW), px(h));
        y += h;
    };
    place(_title, m.titleH);
    y += 6 * sp;
    place(_titleEn, m.enH);
    y += 8 * sp;
    _divider->setGeometry(px((box.width() - m.divW) / 2), px(y), px(m.divW), std::max(3, px(m.divH)));
    y += m.divH + 8 * sp;
    place(_tagline, m.tagH);
    y += 12 * sp;
    auto placeButton = [&](GameButton* b) {
        b->setButtonHeight(m.buttonH);
        b->setGeometry(px((box.width() - m.buttonW) / 2), px(y), px(m.buttonW), px(m.buttonH));
        y += m.buttonH + 10 * sw * k;
    };
    if (continueShown()) placeButton(_continue);
    placeButton(_enter);
    place(_hint, m.hintH);
    if (_curtain) _curtain->setGeometry(_content->rect());
}

// --- the flows ------------------------------------------------------------------------

void HomeScreen::enterGame() {
    if (_entering || _controller->isLoading) return;
    if (_controller->occupiedCount() == 0) {
        startNewGameAndEnter(_controller->firstEmptyIndex().value_or(0));
        return;
    }
    setSnapshot(_controller->hasAnySave);
    QPointer<HomeScreen> self(this);
    SaveSlotPicker::show(this, *_controller, SaveSlotPickerMode::write, [self](std::optional<int> slot) {
        if (!self) return;
        if (!slot) {
            self->setSnapshot(std::nullopt);
            return;
        }
        const int chosen = *slot;
        const bool occupied = chosen < static_cast<int>(self->_controller->slots.size()) &&
                              self->_controller->slots[chosen].has_value();
        if (!occupied) {
            self->startNewGameAndEnter(chosen);
            return;
        }
        const auto& t = AppLocalizations::of();
        self->askThenStartNewGame(chosen, qs(t.startNewJourneyTitle()), qs(t.overwriteSaveMessage()),
                                  qs(t.overwriteAndStart()), QStringLiteral("overwrite"), std::nullopt);
    });
}

void HomeScreen::askThenStartNewGame(int slot, const QString& title, const QString& message, const QString& confirm,
                                     const QString& confirmSub, const std::optional<QString>& cancel) {
    QPointer<HomeScreen> self(this);
    GameConfirmDialog::show(
        this, title, message, confirm, confirmSub, GameUiSkin::fantasy,
        [self, slot](bool yes) {
            if (!self) return;
            if (!yes) {
                self->setSnapshot(std::nullopt);
                return;
            }
            self->startNewGameAndEnter(slot);
        },
        cancel);
}

void HomeScreen::startNewGameAndEnter(int slot) {
    setSnapshot(_controller->hasAnySave);
    QPointer<HomeScreen> self(this);
    _controller->startNewGame(slot);
    if (!self) return;
    if (_controller->error) {
        setSnapshot(std::nullopt);
        return;
    }
    beginEntering(true);
}

void HomeScreen::continueGame() {
    if (_entering || _controller->isLoading) return;
    setSnapshot(_controller->hasAnySave);
    if (const auto sole = _controller->soleOccupiedIndex()) {
        if (_controller->slotDamaged(*sole)) explainDamagedSlot(*sole);
        else loadSlotAndEnter(*sole);
        return;
    }
    QPointer<HomeScreen> self(this);
    SaveSlotPicker::show(this, *_controller, SaveSlotPickerMode::read, [self](std::optional<int> slot) {
        if (!self) return;
        const bool usable = slot && *slot < static_cast<int>(self->_controller->slots.size()) &&
                            self->_controller->slots[*slot].has_value();
        if (!usable) {
            self->setSnapshot(std::nullopt);
            return;
        }
        if (self->_controller->slotDamaged(*slot)) self->explainDamagedSlot(*slot);
        else self->loadSlotAndEnter(*slot);
    });
}

void HomeScreen::explainDamagedSlot(int slot) {
    setSnapshot(_controller->hasAnySave);
    const auto& t = AppLocalizations::of();
    // Starting over in it is itself the question before the slot is replaced.
    askThenStartNewGame(slot, qs(t.damagedSlotTitle(slot + 1)), qs(t.damagedSlotMessage()),
                        qs(t.damagedSlotNewJourney()), QStringLiteral("new"), qs(t.back()));
}

void HomeScreen::loadSlotAndEnter(int slot) {
    QPointer<HomeScreen> self(this);
    const bool loaded = _controller->continueGame(slot);
    if (!self) return;
    if (!loaded && _controller->slotDamaged(slot)) {
        explainDamagedSlot(slot);
        return;
    }
    if (!loaded || _controller->error) {
        setSnapshot(std::nullopt);
        return;
    }
    beginEntering(false);
}

void HomeScreen::beginEntering(bool prologue) {
    _prologuePending = prologue;
    _entering = true;
    // The journey's page is on its way: what the player types behind the curtain
    // is for its command row, and nothing pressed meanwhile acts on the title.
    if (Navigator* nav = Navigator::of(this)) nav->keysOnTheWay().begin(this);
    setCornerControls(false);
    QPointer<HomeScreen> self(this);
    _curtain = new HomeEnterTransition([self] {
        if (self) self->curtainDone();
    }, _content);
    _curtain->setObjectName(QStringLiteral("home-curtain"));
    _curtain->setGeometry(_content->rect());
    _curtain->show();
    _curtain->raise();
    refresh();
}

void HomeScreen::whenOnTop(void (HomeScreen::*next)()) {
    Navigator* nav = Navigator::of(this);
    if (!nav || !nav->isPresent(this)) return;
    if (nav->topRoute() == this) {
        (this->*next)();
        return;
    }
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(nav, &Navigator::stackChanged, this, [this, nav, next, conn] {
        if (nav->topRoute() != this) return;
        disconnect(*conn);
        // After the question has gone, not inside its closing.
        QPointer<HomeScreen> self(this);
        ui::later(this, [self, next] {
            if (self) self->whenOnTop(next);
        });
    });
}

void HomeScreen::curtainDone() {
    Navigator* nav = Navigator::of(this);
    if (!nav || !nav->isPresent(this)) return;
    if (nav->topRoute() != this) {
        whenOnTop(&HomeScreen::curtainDone);
        return;
    }
    if (_prologuePending) {
        _prologuePending = false;
        QPointer<HomeScreen> self(this);
        PrologueFlow::show(this, [self] {
            if (self) self->whenOnTop(&HomeScreen::pushExploration);
        });
        return;
    }
    pushExploration();
}

void HomeScreen::pushExploration() {
    Navigator* nav = Navigator::of(this);
    if (!nav || !nav->isPresent(this)) return;
    QPointer<HomeScreen> self(this);
    // The title stays beneath, still showing the curtain's dark last frame.
    nav->push(new ExplorationScreen(*_controller), LandscapePageRoute::of(), [self](std::optional<QVariant>) {
        if (self) self->explorationReturned();
    });
}

void HomeScreen::explorationReturned() {
    _hasSaveSnapshot.reset();
    _entering = false;
    _prologuePending = false;
    delete _curtain;
    _curtain = nullptr;
    setCornerControls(true);
    refresh();
    relayout();
    _controller->refreshSlots();
}

}  // namespace vorn
