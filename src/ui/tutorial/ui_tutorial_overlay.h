#pragma once
// The spotlight guide: dims the screen except one lit part, with a message and
// Next / Done / Skip. The owning screen places it as its top layer and removes
// it in `onFinish`; the overlay never removes itself. It covers its parent and
// follows the parent's size.
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QPointer>
#include <QWidget>

namespace vorn {

class GameButton;
class GameOutlinedText;
class GamePanel;

struct UiTutorialStep {
    // The object name of the widget to light up, searched below the overlay's parent.
    QString target;
    QString message;
    // Run before the target is measured; the step shows when `ready` is called.
    std::function<void(std::function<void()> ready)> beforeShow;
};

// The hole around a target and the dimming around it.
void paintTutorialSpotlight(class QPainter& p, const QRectF& canvas, const std::optional<QRectF>& target,
                            QColor dim);

class UiTutorialOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int retryMs = 200;
    UiTutorialOverlay(std::vector<UiTutorialStep> steps, std::function<void()> onFinish, QWidget* parent = nullptr);
    int stepIndex() const { return _index; }
    bool busy() const { return _busy; }
    const std::optional<QRectF>& targetRect() const { return _targetRect; }
    bool cardAtTop() const;
    GameButton* nextButton() const { return _next; }
    GameButton* skipButton() const { return _skip; }
    GamePanel* card() const { return _card; }
    const QString& message() const;

    void next();
    void skip();

protected:
    void mousePressEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStep(int index);
    void ringNext();
    void measureThen(int generation, bool retry);
    std::optional<QRectF> rectForTarget(const QString& name) const;
    void refreshCard();
    void finish();

    std::vector<UiTutorialStep> _steps;
    std::function<void()> _onFinish;
    int _index = 0;
    int _generation = 0;
    bool _busy = false;
    bool _finished = false;
    std::optional<QRectF> _targetRect;
    GamePanel* _card;
    GameOutlinedText* _text;
    GameButton* _skip;
    GameButton* _next;
    QPointer<QWidget> _focusBefore;
};

}  // namespace vorn
