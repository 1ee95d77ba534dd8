// Draws one sprite sheet per entry of assets/data/sprites.json: the file says
// where each sheet goes, how big its frames are and which row holds which clip,
// so the sheets always match what the game will cut out of them.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "art/designs.h"
#include "art/world_files.h"

namespace art {

namespace {

using Json = WorldJson;

const DesignTable& designTable() {
    static const DesignTable table = [] {
        DesignTable t;
        addPartyDesigns(t);
        addMonsterDesigns(t);
        return t;
    }();
    return table;
}

// The layer a monster lives on is the layer of the first room that holds it.
std::map<std::string, std::string> monsterLayers() {
    std::map<std::string, std::string> out;
    const Json rooms = readWorldFile("rooms.json");
    if (!rooms.is_array()) return out;
    for (const Json& room : rooms) {
        std::string layer;
        if (auto map = room.find("map"); map != room.end() && map->is_object()) {
            if (auto l = map->find("layer"); l != map->end() && l->is_string()) layer = *l;
            else if (auto ls = map->find("layers"); ls != map->end() && ls->is_object() && !ls->empty()) layer = ls->begin().key();
        }
        std::vector<std::string> ids;
        if (auto list = room.find("monster_ids"); list != room.end() && list->is_array())
            for (const Json& id : *list)
                if (id.is_string()) ids.push_back(id);
        if (auto one = room.find("monster_id"); one != room.end() && one->is_string()) ids.push_back(*one);
        for (const std::string& id : ids) out.emplace(id, layer);
    }
    return out;
}

struct ClipRow {
    Clip clip;
    int row;
    int frames;
};

// One frame as drawn, before it is placed in its cell: the figure alone, and
// the figure with its sparks and smears, which may trail out of the cell.
struct Drawn {
    Raster figure;
    Raster image;
    Pose pose;
    int row = 0, column = 0;
};

// Frames are drawn with room all round, so a blow that reaches out of the
// frame is seen and placed instead of cut off.
constexpr int kPad = 16;

Drawn drawFrame(const DrawFn& draw, const Family& family, int size, const Pose& pose) {
    Figure fig(size, family, kPad);
    draw(fig, pose);
    fig.body.outline(family.outline);
    Raster out = fig.body;
    out.draw(fig.fx, 0, 0);
    if (pose.flash > 0) out.tint(rgb(0xFFFFFF), 0.8 * pose.flash);
    if (pose.redden > 0) out.tint(rgb(0xFF3A30), pose.redden);
    return {fig.body, out, pose};
}

// A figure that reaches the edge of its canvas has been cut off there.
bool touchesEdge(const Raster& r) {
    const int n = r.width() - 1;
    for (int i = 0; i <= n; ++i)
        if (alphaOf(r.rawAt(i, 0)) || alphaOf(r.rawAt(i, n)) || alphaOf(r.rawAt(0, i)) || alphaOf(r.rawAt(n, i))) return true;
    return false;
}

QImage drawSheet(const std::string& id, const DrawFn& draw, const Family& family, int size, const std::vector<ClipRow>& rows, bool ally) {
    int columns = 1, rowCount = 1;
    std::vector<Drawn> frames;
    for (const ClipRow& r : rows) {
        columns = std::max(columns, r.frames);
        rowCount = std::max(rowCount, r.row + 1);
        for (int k = 0; k < r.frames; ++k) {
            const Pose pose = poseFor(r.clip, k, r.frames);
            frames.push_back(drawFrame(draw, family, size, pose));
            frames.back().row = r.row;
            frames.back().column = k;
            if (touchesEdge(frames.back().figure)) {
                std::fprintf(stderr, "pic_gen: %s does not fit its %d pixel frame (row %d, frame %d)\n", id.c_str(), size, r.row, k);
                return QImage();
            }
        }
    }
    // Every creature gets the same room to lunge into: the whole clip set,
    // steps included, is centred across the cell before anything is clamped.
    int lo = size, hi = -1;
    for (const Drawn& d : frames) {
        int x0, y0, x1, y1;
        if (!d.figure.bounds(x0, y0, x1, y1)) continue;
        lo = std::min(lo, x0 - kPad + d.pose.forward);
        hi = std::max(hi, x1 - kPad + d.pose.forward);
    }
    const int home = hi >= lo ? (size - 1 - lo - hi) / 2 : 0;
    Raster sheet(columns * size, rowCount * size);
    for (const Drawn& d : frames) {
        // The step toward the foe, kept inside the cell so no pixel bleeds
        // into the neighbouring frame when the game samples the sheet.
        int dx = home + d.pose.forward, dy = (ally ? -1 : 1) * d.pose.towardFoe - d.pose.lift;
        int x0, y0, x1, y1;
        if (d.figure.bounds(x0, y0, x1, y1)) {
            x0 -= kPad, x1 -= kPad, y0 -= kPad, y1 -= kPad;
            if (x1 - x0 > size - 3 || y1 - y0 > size - 3) {
                std::fprintf(stderr, "pic_gen: %s is larger than its %d pixel frame (row %d, frame %d: %d by %d)\n", id.c_str(), size, d.row, d.column, x1 - x0 + 1, y1 - y0 + 1);
                return QImage();
            }
            dx = std::max(1 - x0, std::min(dx, size - 2 - x1));
            dy = std::max(1 - y0, std::min(dy, size - 2 - y1));
        }
        Raster placed(size, size);
        placed.draw(d.image, dx - kPad, dy - kPad);
        // Sparks leaving the cell stop short of its edge.
        for (int i = 0; i < size; ++i) {
            placed.put(i, 0, 0);
            placed.put(i, size - 1, 0);
            placed.put(0, i, 0);
            placed.put(size - 1, i, 0);
        }
        // Allies stand below their foes facing right; enemies face them from above.
        sheet.draw(ally ? placed : placed.mirrored(), d.column * size, d.row * size);
    }
    return sheet.toImage();
}

const pic_gen::DynamicRegistrar kSheets([] {
    const Json sprites = readWorldFile("sprites.json");
    if (!sprites.is_object()) {
        std::fprintf(stderr, "pic_gen: assets/data/sprites.json is missing or not a JSON object\n");
        pic_gen::addJob("assets/data/sprites.json", [] { return QImage(); });
        return;
    }
    std::set<std::string> allies = {"player"};
    const Json companions = readWorldFile("companions.json");
    if (companions.is_array())
        for (const Json& c : companions)
            if (c.contains("id") && c["id"].is_string()) allies.insert(c["id"].get<std::string>());
    const auto layers = monsterLayers();
    const Family partyLight = familyForLayer("");

    for (const auto& item : sprites.items()) {
        // A named copy: lambdas below capture it (clang 14 cannot capture a structured binding).
        const std::string id = item.key();
        const auto& entry = item.value();
        if (!entry.is_object()) continue;
        const std::string path = entry.value("sheet", std::string());
        if (path.empty()) continue;
        const int size = entry.value("frame_size", 64);
        std::vector<ClipRow> rows;
        if (auto clips = entry.find("clips"); clips != entry.end() && clips->is_object()) {
            const std::pair<const char*, Clip> kinds[] = {
                {"idle", Clip::idle}, {"attack", Clip::attack}, {"damaged", Clip::damaged}, {"victory", Clip::victory}};
            for (const auto& [name, clip] : kinds)
                if (auto c = clips->find(name); c != clips->end() && c->is_object())
                    rows.push_back({clip, c->value("row", 0), std::max(1, c->value("frames", 8))});
        }
        const auto design = designTable().find(id);
        if (design == designTable().end()) {
            pic_gen::addJob(path, [id] {
                std::fprintf(stderr, "pic_gen: no design for the combatant %s of sprites.json\n", id.c_str());
                return QImage();
            });
            continue;
        }
        const bool ally = allies.count(id) > 0;
        const auto layer = layers.find(id);
        const Family family = ally || layer == layers.end() ? partyLight : familyForLayer(layer->second);
        const DrawFn draw = design->second;
        pic_gen::addJob(path, [=] { return drawSheet(id, draw, family, size, rows, ally); });
    }
});

}  // namespace

Family familyForLayer(const std::string& layer) {
    // Each layer's light: sunlit forest, crystal-lit caves, the tower's
    // arcane dusk, the Site's cold strip lights.
    if (layer == "surface") return {rgb(0x161A0E), rgb(0x243446), rgb(0xFFF0B0), rgb(0xB8F070)};
    if (layer == "cave") return {rgb(0x120A06), rgb(0x2E1A3A), rgb(0xB0F0FF), rgb(0x70E0FF)};
    if (layer == "vezaz") return {rgb(0x180818), rgb(0x3A1044), rgb(0xFFD0E8), rgb(0xE070FF)};
    if (layer == "site") return {rgb(0x06080C), rgb(0x0C2036), rgb(0xE8F6FF), rgb(0xFF5040)};
    return {rgb(0x1A100A), rgb(0x2A2040), rgb(0xFFF0D0), rgb(0xFFE080)};
}

}  // namespace art
