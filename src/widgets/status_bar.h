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
    // Where each stat's value text is drawn, in row order, as wide as the text.
    std::vector<QRectF> statTextRects() const;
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
        bool party = false;
    };
    std::vector<Stat> stats() const;
    struct Placed {
        Stat stat;
        QRectF icon, hpBar, text;  // the text's box runs to the stat's end
    };
    // The row as it is painted.
    std::vector<Placed> placed() const;
    void onController();
    void animateGoldTo(int target);
    void showToast(int delta);
    // Places the row's controls and the party's cut for the bar's width, and
    // repaints the whole bar: what moved must not stay drawn where it was.
    void relayout();
    // What the row's places depend on: each value at its widest digits, the toast.
    QString layoutKey() const;
    void relayoutIfMoved();
    double statWidth(const Stat& st) const;

    GameController& _controller;
    Observable::ListenerId _listener = 0;
    QVariantAnimation* _gold;
    int _displayedGold = 0;
    int _goldFrom = 0, _goldTo = 0;
    std::optional<int> _toastDelta;
    int _lastPulseSerial = 0;
    bool _showsUnsaved = false;
    bool _markIconOnly = false;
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
    QString _party;      // the companions as the bar has room for them
    QString _laidOutFor;  // the layout key the controls were placed for
    PanelBackdrop _backdrop{GamePanel::Look{true, true, false, 1.0, std::nullopt}};
};

}  // namespace vorn
