#pragma once
// The fight's log: the earlier lines in the light text colour, then the messages
// of the round being played back, coloured by their kind. It opens at the first
// entry and scrolls with the wheel; only the entries in view are drawn.
#include <optional>
#include <string>
#include <vector>

#include "domain/combat/combat_action_step.h"
#include "ui/components/game_panel.h"

namespace vorn {

class CombatRoundLog : public GamePanel {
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
    double scrollOffset() const { return _offset; }

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    TextStyle entryStyle(const std::optional<CombatActionKind>& kind) const;
    double contentHeight() const;
    void clampOffset();
    std::vector<Entry> _entries;
    // What the entries were made from: a rebuild that changes nothing costs a compare,
    // and a log that only grew converts only its new lines.
    std::vector<std::string> _sourceLines;
    std::vector<std::pair<std::string, CombatActionKind>> _sourceSteps;
    std::vector<double> _heights;  // laid out for the width below
    double _laidOutFor = -1;
    bool _compact = false;
    double _offset = 0;
};

}  // namespace vorn
