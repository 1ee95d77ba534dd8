// Button pictures. The plain buttons (48 x 24) stretch as nine-slices with the
// centre from (12, 8) to (36, 16): their rims and lips lie in the outer rows and
// columns and the face is flat. The round buttons and the close button are
// drawn at half size and doubled, since they are fitted into squares of any
// size and single pixels would drop out when shrunk.
#include <algorithm>
#include <cmath>

#include "kit/kit_ink.h"
#include "picture_registry.h"

namespace pic_gen::kit {
namespace {

struct ButtonInk {
    QColor outline;
    QColor rimLight, rimDark;
    QColor faceLight, face, faceShade;
    QColor lip;
};

const ButtonInk kBrown{QColor(0x1e140c), QColor(0xe2b860), QColor(0x7a5522),
                       QColor(0xe4c08a), QColor(0xcc9e66), QColor(0xb48450), QColor(0x6e4a2c)};
const ButtonInk kGrey{QColor(0x0e1214), QColor(0xc8d0cc), QColor(0x4a5450),
                      QColor(0xc6ccc8), QColor(0xaab2ae), QColor(0x939c98), QColor(0x525c58)};
const ButtonInk kRed{QColor(0x240806), QColor(0xf4a088), QColor(0x7a1e14),
                     QColor(0xeb907c), QColor(0xdc6c58), QColor(0xc25444), QColor(0x86281c)};

// A raised tile lit from the top left: rim, face and a lip along the bottom.
Canvas raisedTile(const ButtonInk& k, int w, int h, int cut) {
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = frameDistance(x, y, w, h, cut);
            if (d < 0) continue;
            const int fromBottom = h - 1 - y, fromRight = w - 1 - x;
            const bool lit = std::min(x, y) <= std::min(fromRight, fromBottom);
            QColor col = k.face;
            if (d == 0) col = k.outline;
            else if (fromBottom == 1) col = k.rimDark;
            else if (fromBottom == 2) col = k.lip;
            else if (d == 1) col = lit ? k.rimLight : k.rimDark;
            else if (fromBottom == 3 || fromRight == 2) col = k.faceShade;
            else if (d == 2 && lit) col = k.faceLight;
            c.set(x, y, col);
        }
    return c;
}

Canvas plainButton(const ButtonInk& k) { return raisedTile(k, 48, 24, 2); }

struct RoundInk {
    Ramp rim;
    QColor faceLight, face, faceShade;
};

const RoundInk kRoundBrown{brownInk().fitting, QColor(0xe8cc9a), QColor(0xd0a870), QColor(0xa87c4a)};
const RoundInk kRoundGrey{greenStoneInk().fitting, QColor(0xd0d6d2), QColor(0xb2bab6), QColor(0x8a9490)};

// A round button lit from the top left, at half size (24 x 24): a metal rim
// around a face, each ring closed and one pixel of outline wide.
Canvas roundButton(const RoundInk& k) {
    constexpr int n = 24;
    constexpr double cx = 11.5, cy = 11.5;
    auto inDisc = [](double radius) {
        return [radius](int x, int y) { return std::hypot(x - cx, y - cy) <= radius; };
    };
    const auto outer = inDisc(11.7), face = inDisc(8.2);
    auto ringEdge = [](const auto& in, int x, int y) {
        return in(x, y) && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1));
    };
    Canvas c(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!outer(x, y)) continue;
            const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
            const double lit = r > 0 ? (-dx * 0.6 - dy * 0.8) / r : 0;  // facing the top left: positive
            QColor col;
            if (ringEdge(outer, x, y) || ringEdge(face, x, y)) col = k.rim.outline;
            else if (!face(x, y)) col = lit > 0.45 ? k.rim.light : lit < -0.45 ? k.rim.dark : k.rim.mid;
            else if (r > 5.8) col = lit > 0.4 ? k.faceLight : lit < -0.4 ? k.faceShade : k.face;
            else col = k.face;
            c.set(x, y, col);
        }
    c.set(6, 4, k.rim.shine);
    c.set(5, 5, k.rim.shine);
    return c.scaled(2);
}

// The red close button: a square with its corners cut and a cross.
Canvas closeButton() {
    constexpr int n = 24;
    Canvas c = raisedTile(kRed, n, n, 4);
    Canvas cross(n, n);
    const QColor bone(0xfbeed2), boneShade(0xe0c8a4);
    for (int i = 0; i <= 8; ++i) {
        for (int t = 0; t < 2; ++t) {
            cross.set(7 + i + t, 7 + i, t ? boneShade : bone);
            cross.set(16 - i - t, 7 + i, t ? boneShade : bone);
        }
    }
    Canvas outlined = cross;
    outlined.outline(QColor(0x3a0c08));
    // A drop shadow one pixel down, then the outlined cross over it.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (outlined.opaqueAt(x, y - 1) && c.opaqueAt(x, y) && frameDistance(x, y, n, n, 4) > 2) c.blend(x, y, QColor(0x50, 0x10, 0x0a, 150));
    c.draw(outlined, 0, 0);
    return c.scaled(2);
}

const Registrar kButtons[] = {
    {"assets/ui/button_brown.png", [] { return plainButton(kBrown).image(); }},
    {"assets/ui/button_grey.png", [] { return plainButton(kGrey).image(); }},
    {"assets/ui/button_red.png", [] { return plainButton(kRed).image(); }},
    {"assets/ui/button_red_close.png", [] { return closeButton().image(); }},
    {"assets/ui/round_brown.png", [] { return roundButton(kRoundBrown).image(); }},
    {"assets/ui/round_grey.png", [] { return roundButton(kRoundGrey).image(); }},
};

}  // namespace
}  // namespace pic_gen::kit
