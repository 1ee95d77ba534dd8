#pragma once
// The fight's log: the earlier lines in the light text colour, then the messages
// of the round being played back, coloured by their kind. It keeps the newest
// line in view as the fight goes on, until the player scrolls up (wheel, bar or
// a drag on the list) to read back; scrolling down to the end follows again.
// Only the entries in view are drawn.
#include <optional>
#include <string>
#include <vector>

#include "domain/combat/combat_action_step.h"
#include "ui/components/game_panel.h"
#include "ui/layout/landscape_scaffold.h"
#include "ui/components/kept_text.h"

namespace vorn {

class SkinScrollBar;

class CombatRoundLog : public GamePanel, public ScaffoldCover {
    Q_OBJECT
public:
    explicit CombatRoundLog(QWidget* parent = nullptr);

    struct Entry {
        QString text;
        std::optional<CombatActionKind> kind;
    };
    void setData(const std::vector<std::string>& lines, const std::vector<CombatActionStep>& roundSteps,
                 bool compact);
    const std::vector<Entry>& entries() const { return _entries; }
    QColor colorFor(const std::optional<CombatActionKind>& kind) const;
    double scrollOffset() const;
    SkinScrollBar* scrollBar() const { return _bar; }
    bool following() const { return _follow; }

    QRect opaqueRect() const override { return paintedOpaqueRect(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    TextStyle entryStyle(const std::optional<CombatActionKind>& kind) const;
    TextStyle titleStyle() const;
    double contentHeight() const;
    double textWidth() const;
    QRectF listRect() const;
    // Fits the bar's range to the entries and the size; a log that follows ends at the newest line.
    void syncRange();
    std::vector<Entry> _entries;
    // What the entries were made from: a rebuild that changes nothing costs a compare,
    // and a log that only grew converts only its new lines.
    std::vector<std::string> _sourceLines;
    std::vector<std::pair<std::string, CombatActionKind>> _sourceSteps;
    std::vector<double> _heights;  // laid out for the width below
    // The title and the entries in view, kept as pictures: the log stands beside
    // the playback and is painted again on every frame of it.
    KeptText _title;
    std::vector<KeptText> _texts;
    double _laidOutFor = -1;
    int _version = 0;  // counts changes of the entries: the kept picture's key
    bool _compact = false;
    SkinScrollBar* _bar;
    bool _follow = true;
    bool _syncing = false;  // the range is being fitted: not the player's scroll
    std::optional<QPointF> _dragFrom;
    int _dragValue = 0;
};

}  // namespace vorn
