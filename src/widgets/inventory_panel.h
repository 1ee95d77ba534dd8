#pragma once
// The bag in a side overlay panel: the whole bag, what can be used, or what can
// be dropped. A row opens the item's detail with its numbers and actions; an
// action is the numbered command a player could type, numbered at tap time.
// The magic scroll asks for a destination among the visited rooms first.
#include <optional>
#include <string>

#include <QPointer>

#include "services/observable.h"
#include "ui/exploration/exploration_model.h"
#include "ui/game_ui_theme.h"

class QVBoxLayout;

namespace vorn {

class GameController;
class LandscapeOverlayRoute;

class InventoryPanel : public QWidget {
    Q_OBJECT
public:
    InventoryPanel(GameController& controller, InventoryPanelMode mode, QWidget* parent = nullptr);
    ~InventoryPanel() override;

    static LandscapeOverlayRoute* show(QWidget* context, GameController& controller, InventoryPanelMode mode,
                                       GameUiSkin skin);
    static QString titleFor(InventoryPanelMode mode);

    InventoryPanelMode mode() const { return _mode; }
    const std::optional<std::string>& selection() const { return _selected; }
    void select(const std::optional<std::string>& id);
    // Rebuilds at once (the panel otherwise rebuilds on the next turn after a change).
    void rebuild();

    // The actions, as the detail's buttons run them.
    void useSelected();
    void dropSelected();

protected:
    // The back key closes an item's detail first (back to the list), then the bag.
    void keyPressEvent(QKeyEvent*) override;

private:
    void onChanged();
    void scheduleRebuild();
    QWidget* buildList();
    QWidget* buildDetail(const InventoryEntry& e);
    void afterAction(const std::string& id, bool keepInEveryMode);
    void useTeleportScroll();
    void closeOverlay();
    void showFocusedRow(QWidget* row);

    GameController& _controller;
    InventoryPanelMode _mode;
    std::optional<std::string> _selected;
    std::optional<std::string> _cameBackFrom;  // the item whose detail the list was left for
    Observable::ListenerId _listener = 0;
    QVBoxLayout* _layout;
    QPointer<QWidget> _content;
    bool _rebuildScheduled = false;
};

}  // namespace vorn
