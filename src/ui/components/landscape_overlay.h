#pragma once
// The modal panel of every pop-up: a dark, bordered panel with a red close
// button, a title and a scrolling body, at the right-hand edge of the window
// (centred on wide windows) over a dimmed backdrop. Closing it by the button
// or the backdrop yields no value; the body closes it with a value through
// LandscapeOverlay::close. Its size and place are taken when it opens. Escape
// closes it like its close button (the navigator's rule for overlays), and its
// focus starts on the body's first button.
#include <functional>
#include <optional>

#include <QString>
#include <QVariant>
#include <QWidget>

#include "ui/game_ui_theme.h"
#include "ui/navigation/navigator.h"

class QScrollArea;

namespace vorn {

class GameIconButton;
class GameOutlinedText;

class LandscapeOverlayRoute : public QWidget {
    Q_OBJECT
public:
    LandscapeOverlayRoute(GameUiSkin skin, const QString& title, QWidget* body, QSize screenSize, QWidget* parent);
    QWidget* panel() const { return _panel; }
    QWidget* body() const { return _body; }
    QScrollArea* scrollArea() const { return _scroll; }
    GameIconButton* closeButton() const { return _close; }
    const QString& title() const { return _title; }
    // Recomputes the panel's height after the body changed its content.
    void relayoutPanel();
    // The most room the body can have: the panel's inner width, and the height
    // left under the title in a panel at its cap.
    QSize bodyRoom() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString _title;
    QSize _screenSize;
    GameSkinScope* _scope;
    QWidget* _panel;
    QWidget* _body;
    QScrollArea* _scroll;
    GameIconButton* _close;
    GameOutlinedText* _titleText;
    bool _pressOnBarrier = false;
    bool _offering = false;
};

struct LandscapeOverlay {
    static constexpr int fadeMs = 180;
    static constexpr QRgb barrierColor = 0x8A000000;

    // Opens the panel on the navigator of `context`. `onClosed` gets the value
    // the panel closed with (none for the close button and the backdrop);
    // `onDismiss` runs first, whatever the value.
    static LandscapeOverlayRoute* show(QWidget* context, GameUiSkin skin, const QString& title, QWidget* body,
                                       RouteResult onClosed = {}, std::function<void()> onDismiss = {});
    // A body that keeps its own scrolling part under a part that stays (a
    // list under its header) is never scrolled as a whole: its panel gives it
    // the room it has and the body fits itself into that.
    static void setBodyScrollsItself(QWidget* body, bool scrolls = true);
    // Closes the overlay `inside` belongs to with a value.
    static void close(const QWidget* inside, std::optional<QVariant> value = std::nullopt);
    static LandscapeOverlayRoute* routeOf(const QWidget* inside);
};

struct GameConfirmDialog {
    // Answers true only when the confirm button was pressed. While another
    // question is open in the window none opens: the answer is false.
    static LandscapeOverlayRoute* show(QWidget* context, const QString& title, const QString& message,
                                       const QString& confirmLabel, const QString& confirmSubLabel, GameUiSkin skin,
                                       std::function<void(bool)> done,
                                       const std::optional<QString>& cancelLabel = std::nullopt);
    // The same question, telling the cancel button (false) apart from closing
    // it by Escape, the close button or the backdrop (nullopt).
    static LandscapeOverlayRoute* ask(QWidget* context, const QString& title, const QString& message,
                                      const QString& confirmLabel, const QString& confirmSubLabel, GameUiSkin skin,
                                      std::function<void(std::optional<bool>)> answered,
                                      const std::optional<QString>& cancelLabel = std::nullopt,
                                      const QString& cancelSubLabel = QStringLiteral("cancel"));
    // Whether a question is open on the navigator of `context`.
    static bool isOpen(const QWidget* context);
};

// A message with a single button that closes it, for something the player
// must be told but need not decide on. Counts as a question for isOpen.
struct GameNoticeDialog {
    static LandscapeOverlayRoute* show(QWidget* context, const QString& title, const QString& message,
                                       const QString& buttonLabel, GameUiSkin skin, std::function<void()> done = {});
};

// Text drawn straight on a dark overlay panel: the dark label colours of the
// skin are meant for light art, so on the dark panel they turn light.
QColor panelInk(const QWidget* w);
QColor panelInkSecondary(const QWidget* w);

}  // namespace vorn
