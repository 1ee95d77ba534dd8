#pragma once
// A talk, beat by beat, over the whole play area: each beat's text typed out
// one character every 32 ms, then its rewards one at a time (the item's card,
// then its flight into the bag; or a gold pulse), then "Tap to continue". Every
// tap lands here; a tap after the last beat closes the talk.
#include <functional>

#include <QPointer>
#include <QWidget>

#include "ui/components/game_text.h"
#include "ui/components/picture_cache.h"
#include "ui/exploration/dialogue_state.h"
#include "ui/game_ui_theme.h"

class QTimer;

namespace vorn {

class DialogueItemGrantPopup;
class GameController;
class PreserveAnimatedOpacity;

class NpcDialogueOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int typeMs = 32;
    static constexpr int goldHoldMs = 520;
    using Done = std::function<void()>;
    struct Callbacks {
        std::function<void()> onClose;
        // Each completes by calling its `done`, once.
        std::function<void(const std::string& itemId, QPointF windowStart, Done done)> onItemGranted;
        std::function<void(int amount, Done done)> onGoldDelta;
    };
    NpcDialogueOverlay(DialogueResult dialogue, GameController& controller, GameUiSkinData skin, Callbacks callbacks,
                       QWidget* parent = nullptr);
    ~NpcDialogueOverlay() override;

    const DialogueState& state() const { return _state; }
    DialogueItemGrantPopup* popup() const;
    double hintOpacity() const;
    bool compact() const;
    // The portrait picture shown, or empty when the emoji stands in.
    QString portraitPicture() const;
    // As a tap does.
    void advance();
    // The revealed text scrolls inside its box: how far down it is, and how far it can go.
    double textScroll() const;
    double maxTextScroll() const;
    QRectF textBoxRect() const;
    QRectF portraitRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    PictureHold _portraits;  // every beat's, for the talk's length
    struct Metrics {
        double marginH, marginBottom, insetL, insetT, insetR, insetB, minContent, nameSize, nameGap, textBox,
            textSize, hintGap, hintIcon, hintText;
    };
    Metrics metrics() const;
    QRectF panelRect() const;
    void startTyping(int beat);
    void onTypingFinished();
    void playNextReward();
    void rewardFinished();
    void updateHint();
    void placeHint();
    TextStyle bodyStyle() const;
    double textHeight() const;
    void scrollTextBy(double dy);

    DialogueState _state;
    GameController& _controller;
    GameUiSkinData _skin;
    Callbacks _cb;
    QTimer* _timer;
    QPointer<DialogueItemGrantPopup> _popup;
    QWidget* _hint;
    PreserveAnimatedOpacity* _hintFade;
    bool _started = false;
    QString _lastPortrait;  // kept on screen until the next picture is ready
    // The text box's scroll: it follows the typing until the player scrolls or
    // skips it; a skipped beat is read from its first line.
    double _scroll = 0;
    bool _followTyping = true;
    bool _pressed = false, _dragging = false;
    QPointF _pressAt, _lastAt;
};

}  // namespace vorn
