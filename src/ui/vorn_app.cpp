#include "ui/vorn_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QWindow>

#include "l10n/app_localizations.h"
#include "services/locale_preferences.h"
#include "services/preference_store.h"
#include "screens/home_screen.h"
#include "state/game_controller.h"
#include "ui/components/picture_cache.h"
#include "ui/game_ui_theme.h"
#include "ui/navigation/game_exit.h"
#include "ui/navigation/navigator.h"
#include "ui/ui_timing.h"

namespace vorn {

VornApp::VornApp(QWidget* parent) : QWidget(parent) {
    setPalette(GameUiTheme::appPalette());
    setAutoFillBackground(true);
    resize(initialSize);
    setMinimumSize(480, 270);
    auto& locale = LocalePreferences::instance();
    _listener = locale.addListener([this] { onLocaleChanged(); });
    applyLanguage();
    buildFrame();
    QCoreApplication::instance()->installEventFilter(this);
}

VornApp::~VornApp() {
    LocalePreferences::instance().removeListener(_listener);
    delete _navigator.data();
}

void VornApp::applyLanguage() {
    const auto& texts = AppLocalizations::forLanguageTag(LocalePreferences::instance().tagInForce());
    AppLocalizations::setCurrent(texts);
    setWindowTitle(QString::fromStdString(texts.appTitle()));
}

void VornApp::buildFrame() {
    _key = LocalePreferences::instance().appKey();
    if (_navigator) {
        // The old tree may be in the middle of the handler that asked for this;
        // it goes on the next turn, top route first.
        _navigator->hide();
        _navigator->setParent(nullptr);
        _navigator->deleteLater();
    }
    _navigator = new Navigator(this);
    _navigator->setGeometry(rect());
    _navigator->push(new HomeScreen(), PageTransition{});
    _navigator->show();
    ++_framesBuilt;
    Q_EMIT frameRebuilt();
}

void VornApp::onLocaleChanged() {
    // Never rebuild inside the notification: the notifier may be a widget of the
    // very tree that is about to go.
    if (_rebuildQueued) return;
    _rebuildQueued = true;
    ui::later(this, [this] {
        _rebuildQueued = false;
        applyLanguage();
        if (LocalePreferences::instance().appKey() != _key) buildFrame();
    });
}

void VornApp::resizeEvent(QResizeEvent*) {
    PictureCache::instance().fitBudgetToWindow(size() * devicePixelRatioF());
    if (_navigator) _navigator->setGeometry(rect());
}

bool VornApp::eventFilter(QObject* watched, QEvent* e) {
    // The pages are opaque, so the window itself may never paint: the first
    // paint of any widget of this window on a window the screen shows starts
    // the first frame, and the report goes out once that paint pass (and the
    // copy to the screen that ends it) is over. A paint before the window is
    // exposed goes nowhere a player could see.
    if (!_painted && e->type() == QEvent::Paint) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && windowHandle() && windowHandle()->isExposed()) {
            _painted = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(this, [this] { Q_EMIT firstFramePainted(); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, e);
}

void VornApp::closeEvent(QCloseEvent* e) {
    // Every command has already saved; an autosave still on its way to the disk
    // lands before the window goes, then the game quits at once.
    PreferenceStore::shared()->flush();
    // The controller of the journey lives with the title screen at the bottom.
    auto* home = _navigator && _navigator->routeCount() > 0
                     ? qobject_cast<HomeScreen*>(_navigator->routes().front())
                     : nullptr;
    if (home && !_closeUnsaved) {
        home->controller().flushSaves();
        if (home->controller().saveFailure && home->controller().session) {
            // Asked first; whatever the answer, the window is closed again from here.
            e->ignore();
            QPointer<VornApp> self(this);
            GameExit::leaveWhenSaved(_navigator->topRoute(), home->controller(), [self] {
                if (!self) return;
                self->_closeUnsaved = true;
                self->close();
            });
            return;
        }
    }
    e->accept();
    if (auto* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace vorn
