// The pictures the build draws for the interface kit and the title flows:
// each one the screens name is in bin/assets and decodes at its size; the
// nine-slice frames stretch without smearing; labels read on the faces they
// are drawn on and light text reads over the backgrounds; and the generator
// writes the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

namespace {

namespace fs = std::filesystem;

// Test binaries run from <build>/bin, where the build draws the assets.
fs::path binDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The path is taken relative to the test binary's directory, so the working directory has no
// effect. QImage reports a missing or undecodable file as a null image rather than an error, which
// is why callers test isNull().
QImage load(const std::string& path) { return QImage(QString::fromStdString((binDir() / path).string())); }

struct Named {
    const char* path;
    // Give both numbers or neither: the size test looks at the width alone to decide whether to
    // compare either, so a height with a zero width would go unchecked.
    int width = 0, height = 0;  // 0: any size
};

// Two tests read this table: one loads each path from beside the binary, the other looks the same
// string up among the generator's output. A path must therefore match the generator's relative
// file name exactly, with forward slashes.
const Named kNamed[] = {
    {"assets/ui/panel_brown.png", 64, 64},
    {"assets/ui/panel_brown_dark.png", 64, 64},
    {"assets/ui/panel_grey_green.png", 64, 64},
    {"assets/ui/panel_grey_dark.png", 64, 64},
    {"assets/ui/panel_brown_damaged.png", 64, 64},
    {"assets/ui/panel_brown_damaged_dark.png", 64, 64},
    {"assets/ui/panel_grey_bolts.png", 64, 64},
    {"assets/ui/panel_grey_bolts_dark.png", 64, 64},
    {"assets/ui/panel_border_brown.png", 64, 64},
    {"assets/ui/panel_border_grey.png", 64, 64},
    {"assets/ui/button_brown.png", 48, 24},
    {"assets/ui/button_grey.png", 48, 24},
    {"assets/ui/button_red.png", 48, 24},
    {"assets/ui/button_red_close.png"},
    {"assets/ui/round_brown.png"},
    {"assets/ui/round_grey.png"},
    {"assets/ui/banner_hanging.png", 256, 64},
    {"assets/ui/banner_modern.png", 256, 64},
    {"assets/ui/banner_classic_curtain.png", 256, 64},
    {"assets/images/ui/hp_bar_tube_small.png"},
    {"assets/images/ui/hp_bar_inner_small.png"},
    {"assets/images/ui/hp_bar_tube.png"},
    {"assets/images/ui/hp_bar_inner.png"},
    {"assets/ui/minimap_ring_brown_detail.png"},
    {"assets/ui/minimap_ring_grey_detail.png"},
    {"assets/ui/minimap_compass_toon_n.png"},
    {"assets/ui/minimap_compass_toon_e.png"},
    {"assets/ui/minimap_compass_toon_s.png"},
    {"assets/ui/minimap_compass_toon_w.png"},
    {"assets/ui/minimap_arrow_b.png"},
    {"assets/ui/pattern_grid_paper.png"},
    {"assets/ui/pattern_diagonal_grey_small.png"},
    {"assets/ui/pattern_grid_blueprint.png"},
    {"assets/images/exploration/bg_surface.jpg"},
    {"assets/images/exploration/bg_cave.jpg"},
    {"assets/images/exploration/bg_vezaz.jpg"},
    {"assets/images/exploration/bg_site.jpg"},
    {"assets/images/app_icon.png", 256, 256},
    {"assets/images/home/button_enter.png"},
    {"assets/images/home/vorn_vezaz_hero.png"},
    {"assets/images/ending/dragon_clear.jpg"},
    {"assets/images/ending/journey_complete.jpg"},
    {"assets/images/ending/site_clear.jpg"},
    {"assets/images/ending/game_over.jpg"},
};

TEST(KitPictures, EveryNamedPictureIsDrawnAndDecodesAtItsSize) {
    for (const Named& n : kNamed) {
        SCOPED_TRACE(n.path);
        // The assertions stop the test at the first missing or undecodable picture, while a wrong
        // size is only recorded and the loop goes on.
        ASSERT_TRUE(fs::is_regular_file(binDir() / n.path));
        const QImage img = load(n.path);
        ASSERT_FALSE(img.isNull());
        if (n.width > 0) {
            EXPECT_EQ(img.width(), n.width);
            EXPECT_EQ(img.height(), n.height);
        }
    }
}

TEST(KitPictures, ScenesAreLandscapeAndButtonsKeepTheirShape) {
    for (const char* path : {"assets/images/exploration/bg_surface.jpg", "assets/images/exploration/bg_cave.jpg",
                             "assets/images/exploration/bg_vezaz.jpg", "assets/images/exploration/bg_site.jpg",
                             "assets/images/ending/dragon_clear.jpg", "assets/images/ending/journey_complete.jpg",
                             "assets/images/ending/site_clear.jpg", "assets/images/ending/game_over.jpg"}) {
        SCOPED_TRACE(path);
        const QImage img = load(path);
        // The comparison is strict, so a square picture fails, and so does one that did not load,
        // since its width and height are both 0.
        EXPECT_GT(img.width(), img.height());
    }
    // The title buttons are stretched plainly to three times as wide as high.
    const QImage enter = load("assets/images/home/button_enter.png");
    EXPECT_EQ(enter.width(), 3 * enter.height());
    // Icon buttons are fitted into squares.
    for (const char* path : {"assets/ui/button_red_close.png", "assets/ui/round_brown.png", "assets/ui/round_grey.png"}) {
        SCOPED_TRACE(path);
        const QImage img = load(path);
        EXPECT_EQ(img.width(), img.height());
    }
}

// A nine-slice stretches its edges along their length and its centre both
// ways: anything that is not uniform there smears at other sizes.
struct Slice {
    const char* path;
    // In the picture's own pixels. What lies outside it forms the fixed corners and the edges that
    // stretch one way.
    QRect centre;
};

// The arguments are x, y, width and height, and each centre leaves equal margins on opposite
// sides. A 48 by 24 button splits into 12 + 24 + 12 across and 8 + 8 + 8 down; a 256 by 64 banner
// into 32 + 192 + 32 and 12 + 40 + 12. Changing a picture's size means changing its centre too.
const QRect kPanelCentre(16, 16, 32, 32), kButtonCentre(12, 8, 24, 8), kBannerCentre(32, 12, 192, 40);
const Slice kSlices[] = {
    {"assets/ui/panel_brown.png", kPanelCentre},
    {"assets/ui/panel_brown_dark.png", kPanelCentre},
    {"assets/ui/panel_grey_green.png", kPanelCentre},
    {"assets/ui/panel_grey_dark.png", kPanelCentre},
    {"assets/ui/panel_brown_damaged.png", kPanelCentre},
    {"assets/ui/panel_brown_damaged_dark.png", kPanelCentre},
    {"assets/ui/panel_grey_bolts.png", kPanelCentre},
    {"assets/ui/panel_grey_bolts_dark.png", kPanelCentre},
    {"assets/ui/panel_border_brown.png", kPanelCentre},
    {"assets/ui/panel_border_grey.png", kPanelCentre},
    {"assets/ui/button_brown.png", kButtonCentre},
    {"assets/ui/button_grey.png", kButtonCentre},
    {"assets/ui/button_red.png", kButtonCentre},
    {"assets/ui/banner_hanging.png", kBannerCentre},
    {"assets/ui/banner_modern.png", kBannerCentre},
    {"assets/ui/banner_classic_curtain.png", kBannerCentre},
};

// The first pixel that breaks the stretch rules, as "x,y", or empty.
std::string firstSmear(const QImage& img, QRect c) {
    auto px = [&](int x, int y) { return img.pixel(x, y); };
    // Rows are scanned from the top and each row from the left, so the reported pixel is the
    // topmost offender, and the leftmost within its row.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // QRect's right() and bottom() are the last column and row inside the rectangle, hence
            // <=. For a panel the centre covers 16 to 47 both ways.
            const bool inCols = x >= c.left() && x <= c.right(), inRows = y >= c.top() && y <= c.bottom();
            // Starting from the pixel itself lets the corners pass whatever they hold, because
            // none of the branches below applies to them.
            QRgb expected = px(x, y);
            // Each stretched region is held to its first pixel along the stretch. With the panel
            // centre, (20, 20) must equal (16, 16), (20, 5) must equal (16, 5), and (5, 20) must
            // equal (5, 16).
            if (inCols && inRows) expected = px(c.left(), c.top());
            else if (inCols) expected = px(c.left(), y);
            else if (inRows) expected = px(x, c.top());
            if (px(x, y) != expected) return std::to_string(x) + "," + std::to_string(y);
        }
    return {};
}

TEST(KitPictures, NineSlicesStretchWithoutSmearing) {
    for (const Slice& s : kSlices) {
        SCOPED_TRACE(s.path);
        // ARGB32 keeps alpha unpremultiplied, so the exact comparison covers opacity as well as
        // colour. Converting a null image gives a null image, so the check can follow the
        // conversion.
        const QImage img = load(s.path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(firstSmear(img, s.centre), "");
    }
    // A border is laid over a panel: its middle lets the panel through.
    for (const char* path : {"assets/ui/panel_border_brown.png", "assets/ui/panel_border_grey.png"}) {
        SCOPED_TRACE(path);
        // Pixel (32, 32) lies inside kPanelCentre, which the loop above holds to a single value,
        // so one sample speaks for the whole middle.
        EXPECT_EQ(qAlpha(load(path).pixel(32, 32)), 0);
    }
    // A panel's face is solid, whatever lies beneath it.
    EXPECT_EQ(qAlpha(load("assets/ui/panel_brown_dark.png").pixel(32, 32)), 255);
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Alpha is ignored, so
// translucent colours have to be blended before they get here.
double luminance(QRgb c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        // Undoes the sRGB curve, which is a straight line near black and a power above it. Channel
        // values up to 10 take the straight part, as 10 / 255 is about 0.039.
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

// The WCAG contrast ratio. The order of the arguments does not matter, and the result runs from 1
// for equal luminance to 21 for black on white: 1.05 / 0.05.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The skins' label colours, and the title buttons' light label.
constexpr QRgb kLabelDark[] = {0xFF1A1208, 0xFF0E1612, 0xFF16120C, 0xFF101820};  // surface, cave, tower, site
// Indexed in the same skin order as kLabelDark; the tables below rely on that.
constexpr QRgb kTextLight[] = {0xFFF0E6D0, 0xFFF2E4C8, 0xFFE8DCC0, 0xFFD8E0E8};
constexpr QRgb kTitleLabel = 0xFFE8DCC0;

// One pairing of a face with a label. A picture that carries several label colours has a row for
// each.
struct Face {
    const char* path;
    QRgb label;
};

const Face kFaces[] = {
    {"assets/ui/panel_brown.png", kLabelDark[0]},
    {"assets/ui/panel_grey_green.png", kLabelDark[1]},
    {"assets/ui/panel_brown_damaged.png", kLabelDark[2]},
    {"assets/ui/panel_grey_bolts.png", kLabelDark[3]},
    {"assets/ui/panel_brown_dark.png", kTextLight[0]},
    {"assets/ui/panel_grey_dark.png", kTextLight[1]},
    {"assets/ui/panel_brown_damaged_dark.png", kTextLight[2]},
    {"assets/ui/panel_grey_bolts_dark.png", kTextLight[3]},
    {"assets/ui/button_brown.png", kLabelDark[0]},
    {"assets/ui/button_brown.png", kLabelDark[2]},
    {"assets/ui/button_grey.png", kLabelDark[1]},
    {"assets/ui/button_grey.png", kLabelDark[3]},
    {"assets/ui/button_red.png", kLabelDark[0]},
    {"assets/ui/button_red.png", kLabelDark[1]},
    {"assets/ui/button_red.png", kLabelDark[2]},
    {"assets/ui/button_red.png", kLabelDark[3]},
    {"assets/ui/banner_hanging.png", kLabelDark[0]},
    {"assets/ui/banner_modern.png", kLabelDark[1]},
    {"assets/ui/banner_modern.png", kLabelDark[3]},
    {"assets/ui/banner_classic_curtain.png", kLabelDark[2]},
    {"assets/images/home/button_enter.png", kTitleLabel},
};

TEST(KitPictures, LabelsReadOnTheFacesTheyAreDrawnOn) {
    for (const Face& f : kFaces) {
        SCOPED_TRACE(f.path);
        const QImage img = load(f.path);
        ASSERT_FALSE(img.isNull());
        // The middle pixel stands for the whole face. For the nine-slices it falls inside the
        // uniform centre, for example (24, 12) on a button. 4.5 is the WCAG AA minimum for normal
        // text.
        EXPECT_GE(contrast(img.pixel(img.width() / 2, img.height() / 2), f.label), 4.5);
    }
}

// Textured panels lay the skin's translucent tint over the background; light
// text must read over nearly all of it (a lamp or the moon may stand out).
TEST(KitPictures, LightTextReadsOverTintedBackgrounds) {
    struct Layer {
        const char* path;
        QRgb tint;
        QRgb text;
    };
    const Layer layers[] = {
        {"assets/images/exploration/bg_surface.jpg", 0xA318140E, kTextLight[0]},
        {"assets/images/exploration/bg_cave.jpg", 0xB214100C, kTextLight[1]},
        {"assets/images/exploration/bg_vezaz.jpg", 0xB2100E12, kTextLight[2]},
        {"assets/images/exploration/bg_site.jpg", 0xB80C1014, kTextLight[3]},
    };
    for (const Layer& l : layers) {
        SCOPED_TRACE(l.path);
        const QImage img = load(l.path);
        ASSERT_FALSE(img.isNull());
        // The tint's alpha byte is its opacity: 0xA3 is 163, so about 0.64 of the result comes
        // from the tint.
        const double a = qAlpha(l.tint) / 255.0;
        // Ordinary source-over blending of one channel. A white background (255) under the surface
        // tint's red (24) gives 24 * 0.639 + 255 * 0.361, which rounds to 107.
        auto over = [&](int s, int t) { return static_cast<int>(std::lround(t * a + s * (1 - a))); };
        long readable = 0, total = 0;
        // Stepping by two both ways samples about a quarter of the pixels.
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) {
                const QRgb p = img.pixel(x, y);
                const QRgb under = qRgb(over(qRed(p), qRed(l.tint)), over(qGreen(p), qGreen(l.tint)), over(qBlue(p), qBlue(l.tint)));
                readable += contrast(under, l.text) >= 4.5;
                ++total;
            }
        // The cast matters: integer division would give 0 unless every sample were readable.
        EXPECT_GE(static_cast<double>(readable) / total, 0.99);
    }
}

// Maps each file's path relative to root to its full contents. Relative keys let two trees in
// different directories be compared.
std::map<std::string, std::string> filesBelow(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        // The stream buffer iterator copies raw bytes without skipping whitespace, and binary mode
        // rules out newline translation.
        out[fs::relative(e.path(), root).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

std::map<std::string, std::string> generateInto(const QTemporaryDir& dir) {
    QProcess gen;
    gen.start(QStringLiteral(VORN_PIC_GEN), {QStringLiteral(VORN_SOURCE_ROOT), dir.path()});
    // Waits up to 60 seconds, and is also false if the program never started. These checks are
    // EXPECT because gtest's ASSERT macros need a function returning void; after a failure,
    // whatever was written is still returned.
    EXPECT_TRUE(gen.waitForFinished(60000));
    EXPECT_EQ(gen.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    return filesBelow(dir.path().toStdString());
}

TEST(PictureGenerator, DrawsTheSameBytesOnEveryRun) {
    const QTemporaryDir first, second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    const auto a = generateInto(first), b = generateInto(second);
    // Two empty results would compare equal, so an empty run has to fail here.
    ASSERT_FALSE(a.empty());
    for (const Named& n : kNamed) EXPECT_TRUE(a.count(n.path)) << n.path;
    std::vector<std::string> namesA, namesB, differing;
    for (const auto& [name, bytes] : a) {
        namesA.push_back(name);
        const auto it = b.find(name);
        // Only names present in both runs have their bytes compared; a file missing from either
        // side shows up in the name lists instead.
        if (it != b.end() && it->second != bytes) differing.push_back(name);
    }
    for (const auto& entry : b) namesB.push_back(entry.first);
    // std::map iterates in key order, so the lists match whatever order the directories were
    // walked in.
    EXPECT_EQ(namesA, namesB);
    // Comparing names rather than contents keeps binary data out of the failure message.
    EXPECT_EQ(differing, std::vector<std::string>{});
}

}  // namespace
