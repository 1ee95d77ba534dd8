#pragma once
// One save slot of the picker: its badge and, when it holds a save, the
// score, hit points, visited layers and the age of the save, with a small
// delete button; an empty slot shows a plus, a damaged one a warning and the
// word for it. A tile that cannot be chosen is dimmed and ignores taps.
#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>

#include "data/save_repository.h"
#include "ui/components/game_text.h"

namespace vorn {

class GameIconButton;

class SaveSlotTile : public QAbstractButton {
    Q_OBJECT
public:
    SaveSlotTile(int index, std::optional<SaveSlotInfo> info, bool selectable, std::function<void()> onSelect,
                 std::function<void()> onDelete, QWidget* parent = nullptr);
    static QString badge(int index);

    int index() const { return _index; }
    bool filled() const { return _info.has_value(); }
    bool damaged() const { return _info && _info->damaged(); }
    bool selectable() const { return _selectable; }
    double drawnOpacity() const { return _selectable ? 1.0 : 0.35; }
    GameIconButton* deleteButton() const { return _delete; }
    // The lines of a filled tile, top to bottom, as drawn.
    QStringList filledLines() const;
    // The share of their own size the filled lines are drawn at (1 when they fit).
    double textScale() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct Column {
        QStringList lines;
        std::vector<TextStyle> styles;
        std::vector<QSizeF> dims;
        QRectF inner;
        double width = 0, height = 0, scale = 1;
    };
    Column filledColumn() const;

    int _index;
    std::optional<SaveSlotInfo> _info;
    bool _selectable;
    GameIconButton* _delete = nullptr;
};

}  // namespace vorn
