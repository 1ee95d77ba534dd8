// Every ink of the game on the art it is drawn on, in each of the four skins:
// body text at least 4.5:1, large headings at least 3:1. The backgrounds are
// painted as the screens paint them, and the lightest (for light ink) or the
// darkest (for dark ink) tenth of their pixels counts, so a pale streak of a
// texture under a line is not averaged away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "qt_app.h"
#include "ui/combat/combat_command_menu.h"
#include "ui/combat/combat_victory_overlay.h"
#include "ui/components/picture_cache.h"
#include "ui/components/game_panel.h"
#include "ui/game_ui_theme.h"

using namespace vorn;

namespace {

double channel(int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QColor c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The luminance at a share of the picture's pixels, darkest first, inside `inner`.
double luminanceAt(const QImage& img, const QRect& inner, double share) {
    std::vector<double> l;
    for (int y = inner.top(); y <= inner.bottom(); y += 2) {
        for (int x = inner.left(); x <= inner.right(); x += 2) l.push_back(luminance(img.pixelColor(x, y)));
    }
    std::sort(l.begin(), l.end());
    return l[std::min(l.size() - 1, static_cast<std::size_t>(share * static_cast<double>(l.size())))];
}

struct Ink {
    const char* what;
    QColor color;
    bool large = false;
};

// The ink against the worst tenth of the background for it.
void expectReadable(const std::string& surface, const QImage& bg, const QRect& inner, const std::vector<Ink>& inks) {
    const double dark = luminanceAt(bg, inner, 0.1), light = luminanceAt(bg, inner, 0.9);
    for (const Ink& ink : inks) {
        const double l = luminance(ink.color);
        const double worst = std::min(contrast(l, dark), contrast(l, light));
        const double floor = ink.large ? 3.0 : 4.5;
        EXPECT_GE(worst, floor) << surface << ": " << ink.what << " " << ink.color.name().toStdString() << " reaches only "
                                << worst << ":1";
    }
}

QImage panelPicture(const GameUiSkinData& skin, const GamePanel::Look& look, QColor under) {
    QImage img(360, 160, QImage::Format_ARGB32_Premultiplied);
    img.fill(under);
    QPainter p(&img);
    GamePanel::paintPanel(p, QRectF(img.rect()), skin, look);
    p.end();
    // Without its art the panel would be the page colour, and every ink would be judged on that.
    EXPECT_NE(img.pixelColor(img.rect().center()), under) << skin.panelDark << " was not painted";
    return img;
}

const GameUiSkin kSkins[] = {GameUiSkin::fantasy, GameUiSkin::cave, GameUiSkin::vezaz, GameUiSkin::site};

std::string skinName(GameUiSkin s) {
    switch (s) {
        case GameUiSkin::fantasy: return "fantasy";
        case GameUiSkin::cave: return "cave";
        case GameUiSkin::vezaz: return "tower";
        case GameUiSkin::site: return "site";
    }
    return "?";
}

// The panel's text area: inside its frame and padding.
const QRect kInner(24, 20, 312, 120);

TEST(ContrastTest, EveryInkOfEverySkinReadsOnItsPanel) {
    for (GameUiSkin skin : kSkins) {
        const GameUiSkinData& d = GameUiTheme::data(skin);
        const QColor scaffold = argb(d.scaffold);
        const std::vector<Ink> onDark = {{"light text", argb(d.textLight)},
                                         {"muted text", argb(d.textMuted)},
                                         {"accent (typed commands)", argb(d.accent)}};
        // The dark panels: the status bar, the story log, the talk, the overlay panel.
        expectReadable(skinName(skin) + " dark panel", panelPicture(d, {true, true, false, 1.0, std::nullopt}, scaffold),
                       kInner, onDark);
        // The map's panel, textured and see-through over the page.
        expectReadable(skinName(skin) + " map panel", panelPicture(d, {true, true, true, 0.52, std::nullopt}, scaffold),
                       kInner, {{"explored count", argb(d.textMuted)}});
        // The light panels: the command row, the dock.
        expectReadable(skinName(skin) + " light panel", panelPicture(d, {false, false, false, 1.0, std::nullopt}, scaffold),
                       kInner, {{"label", argb(d.labelDark)}, {"secondary label", argb(d.labelSecondary)}});
        // The page itself: the settled fight's closing word on its colour.
        QImage page(64, 64, QImage::Format_ARGB32_Premultiplied);
        page.fill(scaffold);
        expectReadable(skinName(skin) + " page colour", page, page.rect(), {{"closing word", Qt::white}});
    }
}

TEST(ContrastTest, TheChosenCommandsFrameShowsOnItsButtonAndTheDock) {
    // The frame lies on the button's rim and on the light dock around it: against
    // the worst tenth of each it must reach 3:1, as a control's outline must.
    for (GameUiSkin skin : kSkins) {
        const GameUiSkinData& d = GameUiTheme::data(skin);
        const double frame = luminance(CombatCommandMenu::selectionColor(d));
        const QPixmap& art = PictureCache::instance().picture(QString::fromLatin1(d.button));
        ASSERT_FALSE(art.isNull()) << d.button;
        QImage button(96, 60, QImage::Format_ARGB32_Premultiplied);
        button.fill(Qt::transparent);
        QPainter p(&button);
        p.drawPixmap(QRectF(button.rect()), art, QRectF(art.rect()));
        p.end();
        const QImage dock = panelPicture(d, {false, false, false, 1.0, std::nullopt}, argb(d.scaffold));
        const std::vector<std::pair<std::string, double>> under = {
            {"button", luminanceAt(button, button.rect().adjusted(8, 8, -8, -8), 0.1)},
            {"button", luminanceAt(button, button.rect().adjusted(8, 8, -8, -8), 0.9)},
            {"dock", luminanceAt(dock, kInner, 0.1)},
            {"dock", luminanceAt(dock, kInner, 0.9)}};
        for (const auto& [what, l] : under) {
            EXPECT_GE(contrast(frame, l), 3.0) << skinName(skin) << ": the chosen command's frame on the " << what
                                               << " reaches only " << contrast(frame, l) << ":1";
        }
    }
}

TEST(ContrastTest, TheVictoryPageReadsOverWhateverTheFightLeftBelowIt) {
    // The page dims whatever lies under it: over white art that is the lightest
    // the backdrop can be, over black the darkest. Large means 18 px and more, or 14 px bold.
    const double keep = 1.0 - CombatVictoryOverlay::backdropOpacity;
    const QColor dimWhite = QColor::fromRgbF(keep, keep, keep);
    using K = CombatVictoryOverlay::LineKind;
    for (bool isShort : {false, true}) {
        for (K kind : {K::title, K::subtitle, K::section, K::plain, K::highlight, K::boss, K::banter, K::tap}) {
            const TextStyle st = CombatVictoryOverlay::styleOf(kind, isShort);
            const bool large = st.size >= 18 || (st.size >= 14 && st.weight >= 700);
            const double l = luminance(st.color);
            const double worst = std::min(contrast(l, luminance(dimWhite)), contrast(l, luminance(Qt::black)));
            EXPECT_GE(worst, large ? 3.0 : 4.5) << "line kind " << static_cast<int>(kind) << (isShort ? " (short)" : "")
                                                 << " reaches only " << worst << ":1";
        }
    }
}

}  // namespace
