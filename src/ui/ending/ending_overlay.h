#pragma once
// One full-screen ending page: its picture, title, subtitle and two buttons.
// The page calls exactly one of its callbacks when a button is tapped and
// never closes itself; the ending flow decides what follows.
#include <functional>
#include <initializer_list>

#include <QWidget>

#include "state/ending_kind.h"
#include "ui/components/picture_cache.h"

class QGraphicsOpacityEffect;

namespace vorn {

class GameButton;
class TimedProgress;

struct EndingTexts {
    QString picture;
    QString title;
    QString subtitle;
    QString primaryLabel;
    QString secondaryLabel;
    static EndingTexts of(EndingKind kind);
};

// The width of a column of one-line buttons: the preferred width, or what the
// longest label needs on one line, never past `available`.
double oneLineColumnWidth(std::initializer_list<const GameButton*> buttons, double preferred, double available);

class EndingOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 700;
    EndingOverlay(EndingKind kind, std::function<void()> onPrimary, std::function<void()> onSecondary,
                  QWidget* parent = nullptr);
    EndingKind kind() const { return _kind; }
    GameButton* primaryButton() const { return _primary; }
    GameButton* secondaryButton() const { return _secondary; }
    double contentOpacity() const;
    // Where the picture is drawn above the texts; empty on the game-over page and
    // where the page has no room for a picture worth showing.
    QRectF pictureRect() const { return _pictureRect; }
    static constexpr double minPictureHeight = 48;
    QRectF titleRect() const { return _titleRect; }
    QRectF subtitleRect() const { return _subtitleRect; }
    // The game-over page's backdrop as drawn, and the sword and its mound within
    // it (empty on the other pages): the texts stand below the sword.
    QRectF backdropRect() const { return _backdropRect; }
    QRectF figureRect() const;
    // Sizes of the buttons and the texts for a screen size.
    static QSizeF buttonSizeFor(QSizeF screen);
    static double titleSizeFor(QSizeF screen) { return isShort(screen) ? 20 : 26; }
    static double subtitleSizeFor(QSizeF screen) { return isShort(screen) ? 12 : 14; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    static bool isShort(QSizeF s);
    void relayout();

    EndingKind _kind;
    EndingTexts _texts;
    PictureHold _art;  // a full window of pixels: gone with the page
    GameButton* _primary;
    GameButton* _secondary;
    QWidget* _buttons;
    QGraphicsOpacityEffect* _buttonsFade;
    TimedProgress* _fade;
    QRectF _pictureRect, _titleRect, _subtitleRect, _backdropRect;
};

}  // namespace vorn
