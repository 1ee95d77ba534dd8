#pragma once
// The four skins of the game (one per map layer) and how a widget finds the skin
// in effect at its place: the nearest GameSkinScope up its parent chain, else the
// fantasy skin. Controls look the skin up at paint time, so moving a subtree
// under another scope repaints it in that skin without any wiring.
#include <array>
#include <cstdint>

#include <QColor>
#include <QPalette>
#include <QWidget>

#include "domain/models/map_meta.h"

namespace vorn {

enum class GameUiSkin { fantasy, cave, vezaz, site };

struct GameUiSkinData {
    const char* panel;
    const char* panelDark;
    const char* panelBorder;
    const char* button;
    const char* buttonRed;
    const char* banner;
    const char* hpInner;
    const char* hpTube;
    const char* hpInnerSmall;
    const char* hpTubeSmall;
    const char* minimapRing;
    const char* roundButton;
    const char* pattern;
    QRgb labelDark;
    QRgb labelSecondary;
    QRgb scaffold;
    const char* bgImage;
    QRgb panelTint;
    QRgb textLight;
    QRgb textMuted;
    QRgb accent;

    // A combat scope's row: the standard red button and health-bar pictures,
    // which every row already carries, so the look is the same as a plain scope's.
    GameUiSkinData copyWith() const;
    bool operator==(const GameUiSkinData& other) const;
};

class GameSkinScope;

struct GameUiTheme {
    static const GameUiSkinData& data(GameUiSkin skin);
    // The skin in effect at a widget: the nearest scope up the parent chain.
    static const GameUiSkinData& of(const QWidget* widget);
    static GameUiSkin skinOf(const QWidget* widget);
    static GameUiSkin skinForMapLayer(MapLayer layer);
    static const GameUiSkinData& dataForMapLayer(MapLayer layer);
    static QColor scaffoldBgForMapLayer(MapLayer layer);
    // The application's base palette: dark, from the fantasy skin's browns.
    static QPalette appPalette();
};

// Decides the skin of every widget below it. A scope inside another scope wins
// for its own subtree.
class GameSkinScope : public QWidget {
    Q_OBJECT
public:
    explicit GameSkinScope(GameUiSkin skin, QWidget* parent = nullptr, bool isCombat = false);
    GameUiSkin skin() const { return _skin; }
    bool isCombat() const { return _isCombat; }
    const GameUiSkinData& skinData() const { return _data; }
    void setSkin(GameUiSkin skin);

private:
    GameUiSkin _skin;
    bool _isCombat;
    GameUiSkinData _data;
};

inline QColor argb(QRgb v) { return QColor::fromRgba(v); }

}  // namespace vorn
