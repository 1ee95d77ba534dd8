/*
 * Draws the art named in a bundle's JSON data onto labelled pages held in memory and hands them
 * back as name and image pairs; nothing is saved here. renderArtContactSheets works out which
 * layer each sprite belongs to, groups the sheets by layer and passes them to sheetPage in small
 * batches. Icons and portraits go through gridPage, while the combat art, which mixes scales, is
 * laid out in place. Unreadable JSON counts as an empty list and an unloadable picture becomes a
 * coloured block, so one absent file does not stop the rest.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <map>

#include <QColor>
#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace {

// The grounds the pictures are seen on in the game: each layer's screen colour
// and the dark panel behind cards and dialogue.
const QColor kPage(0x2A, 0x2A, 0x2E);
const QColor kDarkPanel(0x1A, 0x12, 0x08);
const QColor kCaption(0xF0, 0xE6, 0xD0);
const QColor kMuted(0xA0, 0x98, 0x88);

// Surface, party and other share the last colour, as does a layer name not tested here.
QColor groundOf(const QString& layer) {
    if (layer == "cave") return QColor(0x1C, 0x18, 0x12);
    if (layer == "vezaz") return QColor(0x1C, 0x18, 0x18);
    if (layer == "site") return QColor(0x12, 0x16, 0x1A);
    return QColor(0x3A, 0x42, 0x30);
}

// Gives a null value when the file cannot be opened or parsed. Callers chain toArray() or
// toObject() onto it, which turns null into an empty container, so their loops run zero times.
QJsonValue readJson(const QString& bundleRoot, const QString& name) {
    QFile file(bundleRoot + "/assets/data/" + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (doc.isObject()) return doc.object();
    if (doc.isArray()) return doc.array();
    return {};
}

// A failed load gives a null QImage, which the page code tests for before it draws.
QImage loadPicture(const QString& bundleRoot, const QString& path) { return QImage(bundleRoot + "/" + path); }

QImage newPage(int w, int h) {
    QImage page(w, h, QImage::Format_ARGB32);
    page.fill(kPage);
    return page;
}

// y is the top of the text: drawText wants a baseline, so size is added. The font is set before
// fontMetrics is asked, or the text would be cut to the previous caption's size. A width of 0
// means no shortening.
void caption(QPainter& p, int x, int y, const QString& text, int size, const QColor& c, int width = 0) {
    QFont font = p.font();
    font.setPixelSize(size);
    p.setFont(font);
    p.setPen(c);
    const QString shown = width > 0 ? p.fontMetrics().elidedText(text, Qt::ElideRight, width) : text;
    p.drawText(x, y + size, shown);
}

// Smooth scaling is off by default in QPainter, so a whole-number scale turns each source pixel
// into a sharp square block.
void pixels(QPainter& p, const QImage& img, int x, int y, int scale) {
    p.drawImage(QRect(x, y, img.width() * scale, img.height() * scale), img);
}

QImage missingMark(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(0xC0, 0x20, 0x60));
    return img;
}

struct SheetInfo {
    QString id;
    QString path;
    int frameSize = 64;
    int stepMs = 120;
    std::vector<std::pair<QString, std::pair<int, int>>> clips;  // name, (row, frames)
};

// One block per sheet: a caption, the clips at their own size, and enlarged previews to the right.
// All blocks on a page get the size of the largest, so the previews line up in one column.
QImage sheetPage(const QString& bundleRoot, const QString& title, const QString& layer, const std::vector<SheetInfo>& sheets) {
    const int labelW = 70, margin = 16;
    int sheetW = 0, blockH = 0;
    for (const SheetInfo& s : sheets) {
        int columns = 0, rows = 0;
        for (const auto& c : s.clips) {
            columns = std::max(columns, c.second.second);
            // Rows count from 0, so a clip in row 3 means the sheet is at least 4 rows high.
            rows = std::max(rows, c.second.first + 1);
        }
        sheetW = std::max(sheetW, columns * s.frameSize);
        // The block must hold both the clips and two double-size previews with a gap of 8. Four
        // rows of 64 px frames need 256, but the previews need 2 * 64 * 2 + 8 = 264, so 264 wins.
        blockH = std::max(blockH, std::max(rows * s.frameSize, 2 * s.frameSize * 2 + 8));
    }
    const int previewW = 2 * 64 * 2 + 8;
    const int width = margin * 2 + labelW + sheetW + margin + previewW;
    const int rowH = blockH + 28;
    QImage page = newPage(width, 40 + static_cast<int>(sheets.size()) * rowH + margin);
    QPainter p(&page);
    caption(p, margin, 10, title, 18, kCaption);
    int y = 40;
    const QColor ground = groundOf(layer);
    for (const SheetInfo& s : sheets) {
        int attackFrames = 8;
        for (const auto& c : s.clips)
            if (c.first == "attack") attackFrames = c.second.second;
        // The attack time uses the step held to 16..1000 ms, while the caption prints the step as
        // given. Eight frames at 120 ms make 960 ms.
        caption(p, margin, y, s.id + QString("   %1 px frames, %2 ms a frame, attack %3 ms")
                                       .arg(s.frameSize).arg(s.stepMs).arg(attackFrames * std::clamp(s.stepMs, 16, 1000)),
                13, kCaption);
        const int top = y + 20;
        const QImage sheet = loadPicture(bundleRoot, s.path);
        for (const auto& c : s.clips) {
            // Clips are placed by their row in the sheet, not by their order in the list, so the
            // page mirrors the sheet's layout.
            const int ry = top + c.second.first * s.frameSize;
            caption(p, margin, ry + s.frameSize / 2 - 8, c.first, 11, kMuted);
            p.fillRect(margin + labelW, ry, c.second.second * s.frameSize, s.frameSize, ground);
            if (sheet.isNull()) {
                p.drawImage(margin + labelW, ry, missingMark(s.frameSize, s.frameSize));
                continue;
            }
            p.drawImage(QPoint(margin + labelW, ry), sheet.copy(0, c.second.first * s.frameSize, c.second.second * s.frameSize, s.frameSize));
        }
        if (!sheet.isNull()) {
            // The resting frame and the blow at twice the size, on the layer's
            // ground and on a dark panel: the two places a card shows them.
            const int px = margin + labelW + sheetW + margin;
            // Without an attack clip the blow is still cut from the second row.
            int attackRow = 1;
            for (const auto& c : s.clips)
                if (c.first == "attack") attackRow = c.second.first;
            const QImage rest = sheet.copy(0, 0, s.frameSize, s.frameSize);
            // The fourth frame of the attack row stands for the blow: with 64 px frames in row 1
            // the cut starts at (192, 64).
            const QImage blow = sheet.copy(3 * s.frameSize, attackRow * s.frameSize, s.frameSize, s.frameSize);
            const int big = s.frameSize * 2;
            // The grounds are swapped between the two rows, so both frames are seen on both. Each
            // panel is filled before its frame, which lets the fill show through transparent
            // pixels.
            p.fillRect(px, top, big, big, ground);
            pixels(p, rest, px, top, 2);
            p.fillRect(px + big + 8, top, big, big, kDarkPanel);
            pixels(p, rest, px + big + 8, top, 2);
            p.fillRect(px, top + big + 8, big, big, kDarkPanel);
            pixels(p, blow, px, top + big + 8, 2);
            p.fillRect(px + big + 8, top + big + 8, big, big, ground);
            pixels(p, blow, px + big + 8, top + big + 8, 2);
        }
        y += rowH;
    }
    return page;
}

QImage gridPage(const QString& title, const std::vector<std::pair<QString, QImage>>& pictures, int scale, int columns, int cell,
                bool alsoOneToOne) {
    const int margin = 16, captionH = 20;
    // Rounds up, so 17 pictures in 8 columns take (17 + 7) / 8 = 3 rows. No pictures gives a page
    // with just the title. columns must be above zero.
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    QImage page = newPage(margin * 2 + columns * cell, 44 + rows * (cell + captionH) + margin);
    QPainter p(&page);
    caption(p, margin, 10, title, 18, kCaption);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int cx = margin + static_cast<int>(i % columns) * cell;
        const int cy = 44 + static_cast<int>(i / columns) * (cell + captionH);
        // The two branches yield a temporary QImage whose life the reference extends, so the mark
        // stays valid for the whole pass.
        const QImage& img = pictures[i].second.isNull() ? missingMark(16, 16) : pictures[i].second;
        p.fillRect(cx, cy, cell - 8, cell - 8, kDarkPanel);
        const int w = img.width() * scale, h = img.height() * scale;
        // With the unscaled copy wanted, the enlarged picture moves left to make room. A 32 px
        // icon at scale 2 in a 110 cell starts at (102 - 64) / 2 - 18 = 1 and ends at 65; the copy
        // starts at 110 - 12 - 32 = 66.
        pixels(p, img, cx + (cell - 8 - w) / 2 - (alsoOneToOne ? img.width() / 2 + 2 : 0), cy + (cell - 8 - h) / 2, scale);
        if (alsoOneToOne) p.drawImage(cx + cell - 12 - img.width(), cy + cell - 12 - img.height(), img);
        caption(p, cx, cy + cell - 6, pictures[i].first, 11, kCaption, cell - 8);
    }
    return page;
}

}  // namespace

// Sprite pages come first, named like sprites_cave_1, and only for groups that hold sheets. The
// icon, portrait and combat pages are added even when their lists are empty.
std::vector<std::pair<QString, QImage>> renderArtContactSheets(const QString& bundleRoot) {
    std::vector<std::pair<QString, QImage>> pages;

    // Who lives where: the party, then each monster on the layer of its first room.
    std::map<QString, QString> layerOf;
    layerOf["player"] = "party";
    for (const QJsonValue& c : readJson(bundleRoot, "companions.json").toArray()) layerOf[c.toObject()["id"].toString()] = "party";
    for (const QJsonValue& roomValue : readJson(bundleRoot, "rooms.json").toArray()) {
        const QJsonObject room = roomValue.toObject();
        const QJsonObject map = room["map"].toObject();
        QString layer = map["layer"].toString();
        // keys() is sorted, so a room with several layers counts for the alphabetically first:
        // cave comes before surface.
        if (layer.isEmpty() && !map["layers"].toObject().isEmpty()) layer = map["layers"].toObject().keys().first();
        QStringList ids;
        for (const QJsonValue& id : room["monster_ids"].toArray()) ids << id.toString();
        if (room["monster_id"].isString()) ids << room["monster_id"].toString();
        // The first entry wins: a later room does not move a monster, and a party member met in a
        // room stays with the party.
        for (const QString& id : ids)
            if (!layerOf.count(id)) layerOf[id] = layer;
    }

    std::map<QString, std::vector<SheetInfo>> byLayer;
    const QJsonObject sprites = readJson(bundleRoot, "sprites.json").toObject();
    for (auto it = sprites.begin(); it != sprites.end(); ++it) {
        const QJsonObject e = it.value().toObject();
        SheetInfo s;
        s.id = it.key();
        s.path = e["sheet"].toString();
        s.frameSize = e["frame_size"].toInt(64);
        s.stepMs = e["step_ms"].toInt(120);
        const QJsonObject clips = e["clips"].toObject();
        // Just these four clips are shown, and those the sprite lacks are skipped.
        for (const char* name : {"idle", "attack", "damaged", "victory"})
            if (clips[name].isObject()) s.clips.push_back({name, {clips[name].toObject()["row"].toInt(0), clips[name].toObject()["frames"].toInt(8)}});
        const auto layer = layerOf.find(s.id);
        byLayer[layer == layerOf.end() ? QString("other") : layer->second].push_back(s);
    }
    // QJsonObject keeps keys sorted; the pages list the party first, then the layers top to bottom.
    const std::pair<const char*, const char*> groups[] = {
        {"party", "The hero and the companions"}, {"surface", "Forest and village"}, {"cave", "Caves"},
        {"vezaz", "The tower"}, {"site", "The Site"}, {"other", "Nowhere in the world"}};
    // This table sets the page order and titles. A new layer needs an entry here to get pages, and
    // a colour in groundOf if the default ground does not suit it.
    for (const auto& [layer, title] : groups) {
        auto found = byLayer.find(layer);
        if (found == byLayer.end() || found->second.empty()) continue;
        // Long layers are split so that a page stays a size a viewer opens.
        const std::vector<SheetInfo>& all = found->second;
        const std::size_t perPage = 8;
        for (std::size_t start = 0, part = 1; start < all.size(); start += perPage, ++part) {
            // The min keeps the last batch inside the vector: 17 sheets give parts of 8, 8 and 1.
            std::vector<SheetInfo> chunk(all.begin() + start, all.begin() + std::min(all.size(), start + perPage));
            const QString name = QString("sprites_%1_%2").arg(layer).arg(part);
            pages.emplace_back(name, sheetPage(bundleRoot, QString("%1 (%2)").arg(title).arg(part), layer, chunk));
        }
    }

    std::vector<std::pair<QString, QImage>> icons;
    for (const QJsonValue& v : readJson(bundleRoot, "items.json").toArray()) {
        const QJsonObject item = v.toObject();
        QString path = item["icon"].toString();
        // An item without an icon path falls back to a file named after its id.
        if (path.isEmpty()) path = "assets/images/items/" + item["id"].toString() + ".png";
        icons.emplace_back(item["id"].toString(), loadPicture(bundleRoot, path));
    }
    pages.emplace_back("item_icons", gridPage("Item icons (twice the size, and as drawn)", icons, 2, 8, 110, true));

    std::vector<std::pair<QString, QImage>> portraits;
    for (const QJsonValue& v : readJson(bundleRoot, "npcs.json").toArray()) {
        const QJsonObject npc = v.toObject();
        QString path = npc["portrait"].toString();
        if (path.isEmpty()) path = "assets/images/portraits/" + npc["id"].toString() + ".png";
        portraits.emplace_back(npc["id"].toString(), loadPicture(bundleRoot, path));
    }
    pages.emplace_back("portraits", gridPage("Portraits (as the dialogue shows them)", portraits, 2, 5, 204, false));

    const std::pair<const char*, int> combat[] = {{"assets/images/ui/combat/charge_bar.png", 3},
                                                  {"assets/images/ui/combat/charge_needle.png", 3},
                                                  {"assets/images/ui/combat/charge_confirm.png", 3},
                                                  {"assets/images/fx/encounter_banner.png", 1},
                                                  {"assets/images/fx/combat_victory.jpg", 1}};
    // The first pass loads and measures, since the page size must be known before painting. Each
    // picture adds its scaled height plus 40, the same step y takes below; change both together.
    int w = 0, h = 44;
    std::vector<QImage> images;
    for (const auto& [path, scale] : combat) {
        images.push_back(loadPicture(bundleRoot, path));
        const QImage& img = images.back().isNull() ? missingMark(32, 32) : images.back();
        w = std::max(w, img.width() * scale);
        h += img.height() * scale + 40;
    }
    QImage page = newPage(w + 32, h + 16);
    {
        // The inner block ends the painter before the page is copied into the result.
        QPainter p(&page);
        caption(p, 16, 10, "Combat and encounter art", 18, kCaption);
        int y = 44;
        for (std::size_t i = 0; i < images.size(); ++i) {
            const QImage img = images[i].isNull() ? missingMark(32, 32) : images[i];
            caption(p, 16, y, combat[i].first, 12, kMuted);
            p.fillRect(16, y + 18, img.width() * combat[i].second, img.height() * combat[i].second, kDarkPanel);
            pixels(p, img, 16, y + 18, combat[i].second);
            y += img.height() * combat[i].second + 40;
        }
    }
    pages.emplace_back("combat_art", page);
    return pages;
}
