#pragma once
// The save-slot picker of the title screen: four slot tiles in a row, to
// continue a saved game (read: only filled slots can be chosen) or to start a
// new one (write: any slot). A filled slot can be deleted after a question.
// Reports the chosen slot, or none when the picker was closed otherwise.
#include <functional>
#include <optional>

#include <QWidget>

#include "services/observable.h"

class QGridLayout;

namespace vorn {

class GameController;
class LandscapeOverlayRoute;
class SaveSlotTile;

enum class SaveSlotPickerMode { read, write };

class SaveSlotGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileCount = 4;
    static constexpr double tileAspect = 0.82;  // width over height
    static constexpr int spacing = 8;

    SaveSlotGrid(SaveSlotPickerMode mode, GameController& controller, QWidget* parent = nullptr);
    ~SaveSlotGrid() override;
    SaveSlotTile* tile(int index) const;
    // Stops following the controller: the picker has left the stack and may
    // outlive the title screen that owns the controller until it is deleted.
    void detach();
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void layoutTiles();
    void confirmDelete(int index);

    SaveSlotPickerMode _mode;
    GameController* _controller;
    Observable::ListenerId _listener = 0;
    std::vector<SaveSlotTile*> _tiles;
};

struct SaveSlotPicker {
    static LandscapeOverlayRoute* show(QWidget* context, GameController& controller, SaveSlotPickerMode mode,
                                       std::function<void(std::optional<int>)> done);
};

}  // namespace vorn
