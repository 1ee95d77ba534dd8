/*
 * Holds the four skins as a constant table and answers which row applies to a widget, a skin value
 * or a map layer. Widget lookups climb the parent chain to the nearest GameSkinScope and fall back
 * to row 0, which also covers a null widget. A scope keeps its own copy of a row; setSkin()
 * replaces it and then schedules repaints below. Map layers are first turned into a skin, so a
 * layer's data and its scaffold colour come from the same row.
 */
#include "ui/game_ui_theme.h"

#include <cstring>

namespace vorn {

namespace {

constexpr const char* kButtonRed = "assets/ui/button_red.png";
constexpr const char* kHpInner = "assets/images/ui/hp_bar_inner.png";
constexpr const char* kHpTube = "assets/images/ui/hp_bar_tube.png";
constexpr const char* kHpInnerSmall = "assets/images/ui/hp_bar_inner_small.png";
constexpr const char* kHpTubeSmall = "assets/images/ui/hp_bar_tube_small.png";

// Indexed by the numeric value of GameUiSkin, so the rows must stay in the enum's order: cave is 1
// and takes the second row. The values are positional and follow the field order of
// GameUiSkinData; neighbouring paths share a type, so two swapped ones would still compile.
// Colours are 0xAARRGGBB: the first panelTint, 0xA318140E, has alpha 0xA3, about 64 percent.
const std::array<GameUiSkinData, 4> kRows = {{
    {"assets/ui/panel_brown.png", "assets/ui/panel_brown_dark.png", "assets/ui/panel_border_brown.png",
     "assets/ui/button_brown.png", kButtonRed, "assets/ui/banner_hanging.png", kHpInner, kHpTube, kHpInnerSmall,
     kHpTubeSmall, "assets/ui/minimap_ring_brown_detail.png", "assets/ui/round_brown.png",
     "assets/ui/pattern_grid_paper.png", 0xFF1A1208, 0xFF3D2E1F, 0xFF3A4230,
     "assets/images/exploration/bg_surface.jpg", 0xA318140E, 0xFFF0E6D0, 0xFFC8BAA0, 0xFFFFE6A8},
    {"assets/ui/panel_grey_green.png", "assets/ui/panel_grey_dark.png", "assets/ui/panel_border_grey.png",
     "assets/ui/button_grey.png", kButtonRed, "assets/ui/banner_modern.png", kHpInner, kHpTube, kHpInnerSmall,
     kHpTubeSmall, "assets/ui/minimap_ring_grey_detail.png", "assets/ui/round_grey.png",
     "assets/ui/pattern_diagonal_grey_small.png", 0xFF0E1612, 0xFF243028, 0xFF1C1812,
     "assets/images/exploration/bg_cave.jpg", 0xB214100C, 0xFFF2E4C8, 0xFFC4B090, 0xFFFFC878},
    {"assets/ui/panel_brown_damaged.png", "assets/ui/panel_brown_damaged_dark.png",
     "assets/ui/panel_border_brown.png", "assets/ui/button_brown.png", kButtonRed,
     "assets/ui/banner_classic_curtain.png", kHpInner, kHpTube, kHpInnerSmall, kHpTubeSmall,
     "assets/ui/minimap_ring_brown_detail.png", "assets/ui/round_brown.png", "assets/ui/pattern_grid_paper.png",
     0xFF16120C, 0xFF3A3228, 0xFF1C1818, "assets/images/exploration/bg_vezaz.jpg", 0xB2100E12, 0xFFE8DCC0,
     0xFFB8A890, 0xFFE8D090},
    {"assets/ui/panel_grey_bolts.png", "assets/ui/panel_grey_bolts_dark.png", "assets/ui/panel_border_grey.png",
     "assets/ui/button_grey.png", kButtonRed, "assets/ui/banner_modern.png", kHpInner, kHpTube, kHpInnerSmall,
     kHpTubeSmall, "assets/ui/minimap_ring_grey_detail.png", "assets/ui/round_grey.png",
     "assets/ui/pattern_grid_blueprint.png", 0xFF101820, 0xFF2A3540, 0xFF12161A,
     "assets/images/exploration/bg_site.jpg", 0xB80C1014, 0xFFD8E0E8, 0xFFA0AAB4, 0xFFB8D4F0},
}};

// Compares the text, since equal paths need not share an address. Both pointers must be non-null.
bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

GameUiSkinData GameUiSkinData::copyWith() const {
    GameUiSkinData out = *this;
    out.buttonRed = kButtonRed;
    out.hpInner = kHpInner;
    out.hpTube = kHpTube;
    out.hpInnerSmall = kHpInnerSmall;
    out.hpTubeSmall = kHpTubeSmall;
    return out;
}

// A field added to the struct has to be added here too, or skins differing only in it count as
// equal and PanelBackdrop keeps its old picture.
bool GameUiSkinData::operator==(const GameUiSkinData& o) const {
    return same(panel, o.panel) && same(panelDark, o.panelDark) && same(panelBorder, o.panelBorder) &&
           same(button, o.button) && same(buttonRed, o.buttonRed) && same(banner, o.banner) &&
           same(hpInner, o.hpInner) && same(hpTube, o.hpTube) && same(hpInnerSmall, o.hpInnerSmall) &&
           same(hpTubeSmall, o.hpTubeSmall) && same(minimapRing, o.minimapRing) &&
           same(roundButton, o.roundButton) && same(pattern, o.pattern) && labelDark == o.labelDark &&
           labelSecondary == o.labelSecondary && scaffold == o.scaffold && same(bgImage, o.bgImage) &&
           panelTint == o.panelTint && textLight == o.textLight && textMuted == o.textMuted && accent == o.accent;
}

// The index is not range-checked: the value must be one of the enumerators.
const GameUiSkinData& GameUiTheme::data(GameUiSkin skin) { return kRows[static_cast<std::size_t>(skin)]; }

// The widget itself is tested first, so a scope asked about itself answers with its own skin. The
// reference may point into that scope: it changes with setSkin() and ends with the scope, so keep
// a copy to compare against later.
const GameUiSkinData& GameUiTheme::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto scope = qobject_cast<const GameSkinScope*>(w)) return scope->skinData();
    }
    return kRows[0];
}

// The same climb as of(); fantasy is the value of row 0, so both fallbacks agree.
GameUiSkin GameUiTheme::skinOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto scope = qobject_cast<const GameSkinScope*>(w)) return scope->skin();
    }
    return GameUiSkin::fantasy;
}

GameUiSkin GameUiTheme::skinForMapLayer(MapLayer layer) {
    switch (layer) {
        case MapLayer::surface: return GameUiSkin::fantasy;
        case MapLayer::cave: return GameUiSkin::cave;
        case MapLayer::tower: return GameUiSkin::vezaz;
        case MapLayer::site: return GameUiSkin::site;
    }
    return GameUiSkin::fantasy;
}

const GameUiSkinData& GameUiTheme::dataForMapLayer(MapLayer layer) { return data(skinForMapLayer(layer)); }

QColor GameUiTheme::scaffoldBgForMapLayer(MapLayer layer) { return argb(dataForMapLayer(layer).scaffold); }

QPalette GameUiTheme::appPalette() {
    const QColor surface = argb(0xFF3A4230);
    const QColor seed = argb(0xFF8B7355);
    const QColor text = argb(kRows[0].textLight);
    QPalette p;
    p.setColor(QPalette::Window, surface);
    // darker(130) divides the HSV value by 1.3: the strongest channel of surface, 0x42 or 66,
    // drops to about 50, so Base sits below the Window colour.
    p.setColor(QPalette::Base, surface.darker(130));
    p.setColor(QPalette::AlternateBase, surface);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Button, seed.darker(160));
    p.setColor(QPalette::Highlight, seed);
    p.setColor(QPalette::HighlightedText, argb(kRows[0].labelDark));
    p.setColor(QPalette::ToolTipBase, surface.darker(150));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, argb(kRows[0].textMuted));
    return p;
}

GameSkinScope::GameSkinScope(GameUiSkin skin, QWidget* parent, bool isCombat)
    : QWidget(parent), _skin(skin), _isCombat(isCombat),
      _data(isCombat ? GameUiTheme::data(skin).copyWith() : GameUiTheme::data(skin)) {}

void GameSkinScope::setSkin(GameUiSkin skin) {
    if (skin == _skin) return;
    _skin = skin;
    _data = _isCombat ? GameUiTheme::data(skin).copyWith() : GameUiTheme::data(skin);
    update();
    // findChildren() is recursive, so deeper descendants are reached as well. Widgets inside a
    // nested scope are repainted too, but that scope's own row stays as it was.
    for (QWidget* child : findChildren<QWidget*>()) child->update();
}

}  // namespace vorn
