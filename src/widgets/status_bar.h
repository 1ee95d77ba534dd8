#pragma once
// The one-line panel under the banner: hit points with their bar, attack,
// defence, gold (counted to each new value, with a rising "+N"), score, the
// bag's weight (the item flight's landing point, named "bag-icon"), the party,
// the map toggle and the settings gear.
#include <optional>

#include <QPointer>

#include "services/observable.h"
#include "ui/components/game_panel.h"
#include "ui/exploration/panel_backdrop.h"

class QVariantAnimation;

namespace vorn {

class AppLocalizations;
class GameButton;
class GameController;
class GoldDeltaToast;
class SettingsGearButton;

class StatusBar : public GamePanel {
    Q_OBJECT
public:
    static constexpr int countUpMs = 420;
    explicit StatusBar(GameController& controller, QWidget* parent = nullptr);
    ~StatusBar() override;

    // Follows the controller's numbers and labels; the screen calls it on its rebuild.
    void refresh();

    int displayedGold() const { return _displayedGold; }
    std::optional<int> toastDelta() const { return _toastDelta; }
    bool countingUp() const;
    GameButton* mapToggle() const { return _mapToggle; }
    QWidget* bagStat() const { return _bagStat; }
    GoldDeltaToast* toast() const;
    // The texts of the stats in row order, for tests and the gallery.
    QStringList statTexts() const;
    double hpBarValue() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    struct Stat {
        QString emoji;
        QString value;
        bool hpBar = false;
        bool toast = false;
        bool bag = false;
    };
    std::vector<Stat> stats() const;
    void onController();
    void animateGoldTo(int target);
    void showToast(int delta);
    void relayout();
    double statWidth(const Stat& st) const;

    GameController& _controller;
    Observable::ListenerId _listener = 0;
    QVariantAnimation* _gold;
    int _displayedGold = 0;
    int _goldFrom = 0, _goldTo = 0;
    std::optional<int> _toastDelta;
    int _lastPulseSerial = 0;
    bool _showsUnsaved = false;
    QPointer<GoldDeltaToast> _toast;
    GameButton* _mapToggle;
    QString _measuredLabel;
    const AppLocalizations* _measuredTexts = nullptr;
    double _measuredHeight = -1;
    double _neededMapWidth = 0;
    SettingsGearButton* _gear = nullptr;
    int _gearSkin = -1;
    QWidget* _bagStat;
    double _fit = 1.0;  // the row's scale-down to the panel
    PanelBackdrop _backdrop{GamePanel::Look{true, true, false, 1.0, std::nullopt}};
};

}  // namespace vorn
