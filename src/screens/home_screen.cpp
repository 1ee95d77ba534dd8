#include "screens/home_screen.h"

#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "services/locale_preferences.h"
#include "state/game_controller.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/game_ui_theme.h"
#include "ui/layout/landscape_layout.h"
#include "ui/layout/landscape_scaffold.h"
#include "ui/navigation/game_exit.h"
#include "ui/settings/settings_overlay.h"
#include "ui/ui_timing.h"

namespace vorn {

namespace {
std::function<std::unique_ptr<GameController>()>& factory() {
    static std::function<std::unique_ptr<GameController>()> f;
    return f;
}
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

void HomeScreen::setControllerFactory(std::function<std::unique_ptr<GameController>()> f) { factory() = std::move(f); }

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent) {
    _controller = factory() ? factory()() : std::make_unique<GameController>();
    auto* scope = new GameSkinScope(GameUiSkin::fantasy, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);
    _scaffold = new LandscapeScaffold(argb(GameUiTheme::data(GameUiSkin::fantasy).scaffold), scope);
    _scaffold->setBoxAlignment(Qt::AlignCenter);
    _scaffold->setSafeAreaTop(true);
    auto* sl = new QVBoxLayout(scope);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(_scaffold);

    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(24, 24, 24, 24);
    const auto& t = AppLocalizations::of();
    const auto& skin = GameUiTheme::data(GameUiSkin::fantasy);
    auto* top = new QHBoxLayout();
    top->addStretch(1);
    auto* gear = new SettingsGearButton(GameUiSkin::fantasy, 48, TutorialScope::explore, nullptr, content);
    top->addWidget(gear);
    auto* quit = new GameIconButton(48, content);
    quit->setImageAsset(QStringLiteral("assets/ui/button_red_close.png"));
    quit->setObjectName(QStringLiteral("home-quit"));
    quit->setSemanticsLabel(qs(t.quit()));
    quit->setOnPressed([this] {
        GameExit::confirmQuitApp(this, [](bool yes) {
            if (yes) GameExit::quitApplication();
        });
    });
    top->addWidget(quit);
    col->addLayout(top);
    col->addStretch(2);
    TextStyle ts;
    ts.size = 56;
    ts.weight = 800;
    ts.color = argb(skin.accent);
    ts.strokeColor = QColor(0x1A, 0x12, 0x08);
    ts.strokeWidth = 3;
    ts.align = Qt::AlignHCenter | Qt::AlignVCenter;
    ts.maxLines = 1;
    _title = new GameOutlinedText(qs(t.appTitle()), ts, content);
    col->addWidget(_title);
    TextStyle ss;
    ss.size = 18;
    ss.weight = 600;
    ss.color = argb(skin.textLight);
    ss.align = Qt::AlignHCenter | Qt::AlignTop;
    ss.shadowColor = QColor(0, 0, 0, 160);
    _status = new GameOutlinedText(qs(t.loading()), ss, content);
    col->addWidget(_status);
    col->addStretch(3);
    _scaffold->setContent(content);

    _listener = _controller->addListener([this] { scheduleRefresh(); });
}

HomeScreen::~HomeScreen() {
    if (_controller) _controller->removeListener(_listener);
}

void HomeScreen::showEvent(QShowEvent*) {
    if (_started) return;
    _started = true;
    const auto& locale = LocalePreferences::instance();
    _controller->setLocaleTag(locale.tagInForce());
    // Loading starts after the first frame is up, and nobody waits for it.
    ui::later(this, [this] { _controller->init(); });
}

void HomeScreen::scheduleRefresh() {
    if (_refreshQueued) return;
    _refreshQueued = true;
    ui::later(this, [this] {
        _refreshQueued = false;
        refresh();
    });
}

void HomeScreen::refresh() {
    const auto& t = AppLocalizations::of();
    if (_controller->isLoading) _status->setText(qs(t.loading()));
    else if (_controller->error) _status->setText(qs(*_controller->error));
    else _status->setText(qs(t.homeHint()));
}

}  // namespace vorn
