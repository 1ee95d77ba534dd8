#pragma once
// The story log: every line the controller keeps, newest at the bottom, the
// player's own commands in the accent colour. Lines are measured once per
// width and only the visible ones are painted, so a long journey scrolls and
// repaints as fast as a short one; only lines in and near the view keep a
// drawn picture, so its memory does not grow with the journey either.
#include <cstdint>
#include <unordered_map>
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
    // The panel's height that shows `lines` lines of the log whole, and how many it shows now.
    int heightForLines(int lines) const;
    int visibleLines() const;
    // Scrolls by a page of the view, back (-1) or on (+1), keeping a line of the last page.
    void scrollByPage(int direction);
    // What floats over the log's lower right corner (the move pad), in the
    // log's coordinates; none when empty. The lines keep clear of it: the log
    // scrolls past its end by as much as it covers, or its lines wrap before
    // it, whichever leaves more to read.
    void setFloatingCover(const QRect& cover);
    int bottomInset() const;
    // The width the lines are laid out in.
    double textWidth() const;
    // Where the newest line's text is drawn now, in the log's coordinates
    // (empty while the log is empty).
    QRectF newestLineRect() const;
    // Drawn line pictures are kept up to this many bytes, however long the log.
    static constexpr qint64 pictureBudgetBytes = 6 * 1024 * 1024;
    qint64 pictureBytes() const { return _pictureBytes; }
    int pictureCount() const { return static_cast<int>(_pictures.size()); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    // Walked to by Tab, the log reads back by the arrows, the paging keys, Home and End.
    void keyPressEvent(QKeyEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void onLogChanged();
    void scheduleScrollToBottom();
    void syncLayout();
    QRectF listRect() const;
    struct CoverInsets {
        int bottom = 0, right = 0;
    };
    CoverInsets coverInsets() const;
    double lineHeight() const;
    void dropPictures();
    // Keeps the pictures of lines [first, last] and as many neighbours as fit the budget.
    void trimPictures(std::size_t first, std::size_t last);

    GameController& _controller;
    Observable::ListenerId _listener = 0;
    QScrollBar* _bar;
    QVariantAnimation* _fadeAnim;
    double _fade = 1.0;
    int _knownLength = 0;
    bool _scrollScheduled = false;
    // Laid-out tops per entry at `_layoutWidth`, with a fingerprint of the text
    // each was measured for (a changed entry means a new log).
    std::vector<double> _tops;
    std::vector<std::uint64_t> _prints;
    // Outlined text is costly to draw; a line in view is drawn once into a
    // picture and blitted afterwards. Dropped with the layout, when the skin
    // changes, when the log is hidden, and beyond the byte budget.
    std::unordered_map<std::size_t, QPixmap> _pictures;
    qint64 _pictureBytes = 0;
    QRgb _pictureInk = 0;
    double _layoutWidth = -1;
    double _contentHeight = 0;
    QRect _cover;
    PanelBackdrop _backdrop{GamePanel::Look{true, true, true, 0.52, std::nullopt}};
};

}  // namespace vorn
