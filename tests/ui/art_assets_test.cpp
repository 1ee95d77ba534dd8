// The creature, item, portrait and combat pictures the build draws into
// bin/assets, read back the way the game reads them: the shipped world loaded
// from that bundle names every sheet, icon and portrait, and each one must be
// there, decode and hold what the screens cut out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QImage>

#include "data/world_repository.h"
#include "support/asset_bundle.h"

namespace {

using namespace vorn;
namespace fs = std::filesystem;

// Test binaries run from <build>/bin, where the build draws the pictures
// beside links to the committed world.
const fs::path& binDir() {
    static const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path();
    return dir;
}

const WorldDefinition& world() {
    static const DirectoryAssetBundle bundle(binDir());
    static const WorldDefinition w = WorldRepository("en_US", bundle).loadFromAssets();
    return w;
}

QImage picture(const std::string& path) { return QImage(QString::fromStdString((binDir() / path).string())); }

// A path the game's picture loader accepts: inside the bundle, no way out of it.
bool insideBundle(const std::string& path) {
    const fs::path p(path);
    if (p.is_absolute() || path.find("://") != std::string::npos || path.rfind("assets/", 0) != 0) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

std::vector<std::string> combatantTemplates() {
    std::vector<std::string> ids = {"player"};
    for (const auto& id : world().companions.keys()) ids.push_back(id);
    for (const auto& id : world().monsters.keys()) ids.push_back(id);
    return ids;
}

bool isAlly(const std::string& id) { return id == "player" || world().companions.find(id) != nullptr; }

QImage frameOf(const QImage& sheet, const SpriteSheetDef& def, EntitySpriteClip clip, int k) {
    const SpriteClipDef* c = def.clipDef(clip);
    return sheet.copy(k * def.frameSize, c->row * def.frameSize, def.frameSize, def.frameSize);
}

struct Stats {
    int opaque = 0;
    double cx = 0, luma = 0;
    int bottom = -1;  // lowest drawn row
    bool edgeClear = true;
};

Stats statsOf(const QImage& frame) {
    Stats s;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            if (qAlpha(p) == 0) continue;
            ++s.opaque;
            s.cx += x;
            s.bottom = std::max(s.bottom, y);
            s.luma += qGray(p);
            if (x == 0 || y == 0 || x == frame.width() - 1 || y == frame.height() - 1) s.edgeClear = false;
        }
    if (s.opaque > 0) {
        s.cx /= s.opaque;
        s.luma /= s.opaque;
    }
    return s;
}

TEST(ArtAssets, EveryCombatantHasASheetWithTheFourClips) {
    for (const std::string& id : combatantTemplates()) {
        SCOPED_TRACE(id);
        const SpriteSheetDef* def = world().sprites.defFor(id);
        ASSERT_NE(def, nullptr);
        EXPECT_TRUE(def->hasSheet());
        EXPECT_TRUE(insideBundle(def->sheet)) << def->sheet;
        for (EntitySpriteClip clip : kAllSpriteClips) {
            const SpriteClipDef* c = def->clipDef(clip);
            ASSERT_NE(c, nullptr) << name(clip);
            EXPECT_GE(c->frames, 2) << name(clip);
            EXPECT_EQ(c->loop, clip == EntitySpriteClip::idle || clip == EntitySpriteClip::victory) << name(clip);
        }
        // The attack clip sets how long every step of the unit's turn holds.
        EXPECT_GE(def->clipDurationMs(), 500);
        EXPECT_LE(def->clipDurationMs(), 1500);
    }
}

TEST(ArtAssets, EverySheetDecodesAndHoldsEachOfItsClips) {
    for (const auto& id : world().sprites.sheets.keys()) {
        SCOPED_TRACE(id);
        const SpriteSheetDef& def = *world().sprites.defFor(id);
        const QImage sheet = picture(def.sheet);
        ASSERT_FALSE(sheet.isNull()) << def.sheet;
        for (EntitySpriteClip clip : kAllSpriteClips) {
            const SpriteClipDef* c = def.clipDef(clip);
            if (!c) continue;
            SCOPED_TRACE(std::string(name(clip)));
            ASSERT_GE(sheet.width(), c->frames * def.frameSize);
            ASSERT_GE(sheet.height(), (c->row + 1) * def.frameSize);
            std::set<std::vector<QRgb>> distinct;
            for (int k = 0; k < c->frames; ++k) {
                const QImage frame = frameOf(sheet, def, clip, k).convertToFormat(QImage::Format_ARGB32);
                const Stats s = statsOf(frame);
                // Something is drawn, and nothing touches the frame's edge, where
                // the neighbouring frame would bleed in when scaled.
                EXPECT_GT(s.opaque, def.frameSize * def.frameSize / 40) << "frame " << k;
                EXPECT_TRUE(s.edgeClear) << "frame " << k;
                const auto* bits = reinterpret_cast<const QRgb*>(frame.constBits());
                distinct.insert(std::vector<QRgb>(bits, bits + frame.width() * frame.height()));
            }
            EXPECT_GE(distinct.size(), 2u) << "the clip does not move";
        }
    }
}

TEST(ArtAssets, AttacksLungeTowardTheFoeAndHitsFlash) {
    // The party stands below its foes facing right; the monsters above face
    // down-left at them. The blow lands on the attack clip's fourth frame,
    // with the whole figure stepped toward the other row.
    for (const std::string& id : combatantTemplates()) {
        SCOPED_TRACE(id);
        const SpriteSheetDef& def = *world().sprites.defFor(id);
        const QImage sheet = picture(def.sheet).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(sheet.isNull());
        const Stats rest = statsOf(frameOf(sheet, def, EntitySpriteClip::idle, 0));
        const Stats blow = statsOf(frameOf(sheet, def, EntitySpriteClip::attack, 3));
        const Stats hit = statsOf(frameOf(sheet, def, EntitySpriteClip::damaged, 0));
        if (isAlly(id)) {
            EXPECT_GT(blow.cx, rest.cx + 1.0);
            EXPECT_LT(blow.bottom, rest.bottom);
        } else {
            EXPECT_LT(blow.cx, rest.cx - 1.0);
            EXPECT_GE(blow.bottom, rest.bottom);
        }
        EXPECT_GT(hit.luma, rest.luma + 40);
    }
}

TEST(ArtAssets, TheSpriteFileWritesWholeNumbersAsJsonIntegers) {
    std::ifstream in(fs::path(VORN_SOURCE_ROOT) / "assets/data/sprites.json");
    ASSERT_TRUE(in);
    const Json doc = Json::parse(in);
    std::vector<std::string> fractional;
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& v, const std::string& at) {
        if (v.is_number_float()) fractional.push_back(at);
        if (v.is_object())
            for (const auto& [k, child] : v.items()) walk(child, at + "/" + k);
        if (v.is_array())
            for (std::size_t i = 0; i < v.size(); ++i) walk(v[i], at + "/" + std::to_string(i));
    };
    walk(doc, "");
    EXPECT_EQ(fractional, std::vector<std::string>{});
}

TEST(ArtAssets, EveryItemHasItsIconInsideTheBundle) {
    for (const auto& id : world().items.keys()) {
        SCOPED_TRACE(id);
        const std::string path = world().items.find(id)->iconAsset();
        ASSERT_TRUE(insideBundle(path)) << path;
        const QImage icon = picture(path);
        ASSERT_FALSE(icon.isNull()) << path;
        EXPECT_EQ(icon.width(), icon.height());
    }
}

TEST(ArtAssets, EveryCharacterWithDialogueHasAPortraitInsideTheBundle) {
    // Talking to anyone opens the dialogue, which shows their portrait.
    int speakers = 0;
    for (const auto& id : world().npcs.keys()) {
        const NpcState& npc = *world().npcs.find(id);
        SCOPED_TRACE(id);
        ++speakers;
        ASSERT_TRUE(insideBundle(npc.portrait)) << npc.portrait;
        const QImage portrait = picture(npc.portrait);
        ASSERT_FALSE(portrait.isNull()) << npc.portrait;
        // The dialogue's square shows it at a whole multiple of its size.
        EXPECT_EQ(192 % portrait.width(), 0);
        EXPECT_EQ(portrait.width(), portrait.height());
    }
    EXPECT_GT(speakers, 0);
    for (const auto& id : world().companions.keys()) {
        const auto& portrait = world().companions.find(id)->portrait;
        if (portrait) {
            EXPECT_FALSE(picture(*portrait).isNull()) << id;
        }
    }
}

TEST(ArtAssets, CombatArtHasTheShapesItsBoxesAsk) {
    struct Case {
        const char* path;
        double minAspect, maxAspect;  // width over height
    };
    const Case cases[] = {
        {"assets/images/ui/combat/charge_bar.png", 4.0, 16.0},      // stretched over a wide strip
        {"assets/images/ui/combat/charge_needle.png", 0.25, 0.5},   // fitted into a tall needle box
        {"assets/images/ui/combat/charge_confirm.png", 2.0, 4.5},   // stretched over the strike button
        {"assets/images/fx/encounter_banner.png", 3.0, 3.6},        // fitted whole into a 10:3 box
        {"assets/images/fx/combat_victory.jpg", 0.75, 0.75},        // fitted into a 3:4 box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QImage img = picture(c.path);
        ASSERT_FALSE(img.isNull());
        const double aspect = static_cast<double>(img.width()) / img.height();
        EXPECT_GE(aspect, c.minAspect);
        EXPECT_LE(aspect, c.maxAspect);
    }
}

TEST(ArtAssets, AllGeneratedPicturesStayWithinTheirBudget) {
    // The committed world and texts are links in the bundle and not counted.
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(binDir() / "assets"))
        if (e.is_regular_file() && !e.is_symlink()) bytes += e.file_size();
    EXPECT_LT(bytes, 20u * 1024 * 1024);
}

}  // namespace
