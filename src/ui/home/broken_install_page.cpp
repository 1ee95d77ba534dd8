/*
 * Shows a title, a message naming the file and a quit button as one centred column. The
 * constructor creates the children and their texts, while relayout() gives them fonts, sizes and
 * positions on each resize. Keys are turned into a click on the button or a question from
 * GameExit.
 */
#include "ui/home/broken_install_page.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "ui/components/game_button.h"
#include "ui/components/game_panel.h"
#include "ui/home/paint_tone.h"
#include "ui/layout/landscape_layout.h"
#include "ui/navigation/game_exit.h"

namespace vorn {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
constexpr QRgb kBackground = 0xFF171711;
}  // namespace

BrokenInstallPage::BrokenInstallPage(const QString& file, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("broken-install"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background of an opaque widget, so paintEvent() must fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const auto& t = AppLocalizations::of();
    // The style is empty for now: it depends on the UI scale, which relayout() applies.
    _title = new GameOutlinedText(qs(t.brokenInstallTitle()), TextStyle{}, this);
    _title->setObjectName(QStringLiteral("broken-install-title"));
    _message = new GameOutlinedText(qs(t.brokenInstallMessage(file.toStdString())), TextStyle{}, this);
    _message->setObjectName(QStringLiteral("broken-install-message"));
    _quit = new GameButton(qs(t.quit()), QStringLiteral("quit"), [] { GameExit::quitApplication(); }, this);
    _quit->setObjectName(QStringLiteral("broken-install-quit"));
    _quit->setImageAsset(std::nullopt);
}

QString BrokenInstallPage::titleText() const { return _title->text(); }
QString BrokenInstallPage::messageText() const { return _message->text(); }

void BrokenInstallPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(kBackground));
}

void BrokenInstallPage::resizeEvent(QResizeEvent*) { relayout(); }

void BrokenInstallPage::relayout() {
    const double s = LandscapeLayout::uiScaleOf(this);
    // At scale 1, a page 400 wide gives a column of 368; from 592 upwards it stays at 560.
    const double colW = std::min(width() - 32.0 * s, 560.0 * s);
    const double left = (width() - colW) / 2;
    // Styles come before the heights are measured, since font size and line height decide how tall
    // the wrapped text is.
    _title->setStyle(centredText(26 * s, 700, 0xFFE8DCC0, 1.2));
    _message->setStyle(centredText(18 * s, 500, 0xFFD8CCB0, 1.4));
    const double titleH = _title->heightForWidth(px(colW));
    const double messageH = _message->heightForWidth(px(colW));
    const double buttonW = std::max(180 * s, LandscapeLayout::minTouchSize);
    const double buttonH = std::max(44 * s, LandscapeLayout::minTouchSize);
    const double total = titleH + 16 * s + messageH + 28 * s + buttonH;
    // A column of 300 on a page of 600 starts at 150. One taller than the page starts at 0, so the
    // title stays in view.
    double y = std::max(0.0, (height() - total) / 2);
    _title->setGeometry(px(left), px(y), px(colW), px(titleH));
    y += titleH + 16 * s;
    _message->setGeometry(px(left), px(y), px(colW), px(messageH));
    y += messageH + 28 * s;
    _quit->setButtonHeight(buttonH);
    _quit->setGeometry(px((width() - buttonW) / 2), px(y), px(buttonW), px(buttonH));
}

void BrokenInstallPage::keyPressEvent(QKeyEvent* e) {
    // Quitting is the one thing left to do: Enter takes it, Escape asks first as on the title.
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            e->accept();
            // A held key sends repeats: they are accepted but do nothing, so a key already down
            // when the page appears does not quit.
            if (!e->isAutoRepeat()) _quit->click();
            return;
        case Qt::Key_Escape:
        case Qt::Key_Back:
            e->accept();
            if (!e->isAutoRepeat()) {
                GameExit::confirmQuitApp(this, [](bool yes) {
                    if (yes) GameExit::quitApplication();
                });
            }
            return;
        // The base handler leaves other keys unaccepted, so they can go on to the parent.
        default: QWidget::keyPressEvent(e);
    }
}

}  // namespace vorn
