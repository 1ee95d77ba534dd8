#pragma once
// The story log: every line the controller keeps, newest at the bottom, the
// player's own commands in the accent colour. Lines are laid out once per
// width and only the visible ones are painted, so a long journey scrolls and
// repaints as fast as a short one.
#include <vector>

#include <QPixmap>

#include "services/observable.h"
#include "ui/exploration/panel_backdrop.h"
#include "ui/components/game_panel.h"

class QScrollBar;
class QVariantAnimation;

namespace vorn {

class GameController;
struct LogEntry;

class StoryLogView : public GamePanel {
    Q_OBJECT
public:
    static constexpr int fadeMs = 180;
    explicit StoryLogView(GameController& controller, QWidget* parent = nullptr);
    ~StoryLogView() override;

    QScrollBar* scrollBar() const { return _bar; }
    int knownLength() const { return _knownLength; }
    double lastLineOpacity() const { return _fade; }
    bool atEnd() const;
    // The text a log entry shows.
    static QString lineText(const LogEntry& entry);
    static TextStyle lineStyle(const QWidget* w, bool isCommand);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void onLogChanged();
    void scheduleScrollToBottom();
    void syncLayout();
    QRectF listRect() const;

    GameController& _controller;
    Observable::ListenerId _listener = 0;
    QScrollBar* _bar;
    QVariantAnimation* _fadeAnim;
    double _fade = 1.0;
    int _knownLength = 0;
    bool _scrollScheduled = false;
    // Laid-out heights per entry at `_layoutWidth`, with the texts they were made for.
    std::vector<double> _tops;
    std::vector<QString> _texts;
    // Outlined text is costly to draw; each line is drawn once into a picture
    // and blitted afterwards. Dropped with the layout, or when the skin changes.
    mutable std::vector<QPixmap> _pictures;
    QRgb _pictureInk = 0;
    double _layoutWidth = -1;
    double _contentHeight = 0;
    PanelBackdrop _backdrop{GamePanel::Look{true, true, true, 0.52, std::nullopt}};
};

}  // namespace vorn
