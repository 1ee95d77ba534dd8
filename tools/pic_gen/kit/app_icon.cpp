// The application's icon (256 x 256): the tower rising out of fog under a
// night sky, on a tile with cut corners. Painted at 64 x 64 so it stays
// legible when a desktop shrinks it to 32 or 48 pixels.
#include "kit/kit_ink.h"
#include "kit/scenery.h"
#include "picture_registry.h"

namespace pic_gen::kit {
namespace {

Canvas appIcon() {
    constexpr int n = 64;
    Canvas art(n, n);
    Rng rng(0x1C0u);
    art.ditherGradientV(0, 0, n, n, QColor(0x141230), QColor(0x4a4466), 8);
    scene::stars(art, rng, 10, QRect(4, 4, 56, 24), QColor(0xe8e4f4), QColor(0x7a76a0));
    scene::moon(art, 49, 13, 4, QColor(0xf0e8cc), QColor(0xcac0a4), QColor(0x5a5488));
    const scene::TowerInk ink{QColor(0x3e3a4a), QColor(0x5e586c), QColor(0x26222e), QColor(0x5a2a3a), QColor(0x7c3c50),
                              QColor(0xffd47a), QColor(0x141018)};
    scene::ridge(art, 71, 50, 3, 12, QColor(0x1e1c2c));
    scene::fogBank(art, 74, 40, 63, 2, 9, QColor(0x5a5a78), 0.45);
    scene::tower(art, 31, 62, 56, 16, ink, true);
    scene::fogBank(art, 72, 44, 63, 2.5, 8, QColor(0x9a9cb4), 0.7);
    scene::fogBank(art, 73, 53, 63, 2, 7, QColor(0xc4c6d4), 0.8);
    // Cut the tile's corners and frame it, so it reads on light and dark desktops alike.
    Canvas tile(n, n);
    const Ramp rim{QColor(0x0c0a12), QColor(0x3a3040), QColor(0x8a6a3a), QColor(0xd8b060), QColor(0xf4dc98)};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int d = frameDistance(x, y, n, n, 6);
            if (d < 0) continue;
            const bool lit = std::min(x, y) <= std::min(n - 1 - x, n - 1 - y);
            tile.set(x, y, d == 0 ? rim.outline : d == 1 ? (lit ? rim.light : rim.mid) : d == 2 ? rim.outline : art.get(x, y));
        }
    return tile.scaled(4);
}

const Registrar kIcon("assets/images/app_icon.png", [] { return appIcon().image(); });

}  // namespace
}  // namespace pic_gen::kit
