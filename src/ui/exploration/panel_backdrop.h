#pragma once
// A panel's art (picture, tint, frame and border) painted once per size and
// skin into a picture, then blitted: the exploration screen's big panels would
// otherwise blend four full-size layers, under a rounded clip, on every frame.
#include <functional>
#include <optional>

#include "ui/components/game_panel.h"
#include "ui/components/keyed_picture.h"

class QPainter;
class QWidget;

namespace vorn {

class PanelBackdrop {
public:
    explicit PanelBackdrop(GamePanel::Look look) : _look(look) {}
    // Paints the panel over the whole of `w`, in the skin in force at `w`.
    // `extra` is more art laid on it that depends on nothing but the size and the skin.
    void paint(QPainter& p, const QWidget* w, const std::function<void(QPainter&)>& extra = {});

private:
    GamePanel::Look _look;
    KeyedPicture _picture;
    std::optional<GameUiSkinData> _skin;
};

}  // namespace vorn
