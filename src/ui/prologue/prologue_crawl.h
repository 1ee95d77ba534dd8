#pragma once
// The prologue: the story's opening rises slowly over the darkened surface
// world while its music plays. The first tap shows a Skip control; a quick
// second tap, the control itself or the back key (Escape) skips. Ends once,
// by itself after its duration or by a skip.
#include <functional>
#include <optional>

#include <QStringList>
#include <QWidget>

namespace vorn {

class FlatTextButton;
class TimedProgress;

class PrologueCrawl : public QWidget {
    Q_OBJECT
public:
    static constexpr int doubleTapMs = 350;
    static constexpr const char* backgroundPath = "assets/images/exploration/bg_surface.jpg";

    PrologueCrawl(std::function<void()> onFinished, int durationMs, QWidget* parent = nullptr);

    // The prologue text split at blank lines, trimmed, without empty pieces.
    static QStringList paragraphs(const QString& text);
    bool skipVisible() const { return _showSkip; }
    bool finished() const { return _finished; }
    double progress() const;
    // A tap on the page outside the skip control.
    void backgroundTap();
    void skip();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(class QMouseEvent*) override;
    void keyPressEvent(class QKeyEvent*) override;
    void resizeEvent(class QResizeEvent*) override;

private:
    void finish();
    void placeSkip();

    std::function<void()> _onFinished;
    TimedProgress* _scroll;
    FlatTextButton* _skipButton;
    bool _showSkip = false;
    bool _finished = false;
    std::optional<qint64> _lastTapAt;
};

}  // namespace vorn
