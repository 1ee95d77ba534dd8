#pragma once
// One combatant drawn from its sprite sheet (square frames, one clip per row), or
// as its emoji when it has no sheet that can be drawn. A clip that does not loop
// plays once and the sprite goes back to its idle loop by itself.
#include <optional>
#include <string>

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "ui/components/picture_cache.h"
#include "ui/sprites/entity_sprite_catalog.h"
#include "ui/sprites/sprite_clock.h"

class QPainter;

namespace vorn {

class ShownFrameTimer;
class EntitySprite;

// A holder that can paint again the art a sprite rests on. The sprite then paints
// that art under itself and counts as opaque, so its frame changes repaint its own
// square and none of the layers beneath it, which would each paint their piece.
class EntitySpriteUnderlay {
public:
    virtual ~EntitySpriteUnderlay() = default;
    // True while paintUnder gives every pixel under the sprite's square as the
    // layers beneath would show it; false makes the sprite see-through again.
    virtual bool coversUnder(const EntitySprite& sprite) const = 0;
    // In the sprite's coordinates.
    virtual void paintUnder(QPainter& p, const EntitySprite& sprite) = 0;
};

// The timing rules of a clip, shared with the playback that waits for it.
struct EntitySpriteTiming {
    static int stepMs(const SpriteSheetDef& def);
    // step × frames; 0 for a clip without frames.
    static int clipLengthMs(const SpriteSheetDef& def, const SpriteClipDef& clip);
    // The frame shown at a clip progress of 0..1.
    static int frameAt(double progress, int frames);
};

// Its frames follow the shared sprite clock, and only while the sprite can be seen;
// a frame change repaints the sprite alone.
class EntitySprite : public QWidget, private SpriteClock::Client {
    Q_OBJECT
public:
    EntitySprite(const QString& entityId, const QString& fallbackEmoji, const SpriteCatalog& catalog,
                 EntitySpriteClip clip, double size, QWidget* parent = nullptr);
    ~EntitySprite() override;

    // The owner's values of the latest rebuild; each compares with the previous one.
    void setEntity(const QString& entityId, const SpriteCatalog& catalog);
    void setFallbackEmoji(const QString& emoji);
    void setClip(EntitySpriteClip clip);
    void setSpriteSize(double size);
    // None by default. The holder calls checkUnderlay when what it answers may change
    // (a fade starting, a move the sprite cannot see).
    void setUnderlay(EntitySpriteUnderlay* underlay);
    void checkUnderlay();
    bool paintsUnderlay() const { return testAttribute(Qt::WA_OpaquePaintEvent); }

    EntitySpriteClip playingClip() const { return _clip; }
    int frame() const { return _frame; }
    bool showsEmoji() const;
    // A clip is playing (it may wait, unseen, for the sprite to show).
    bool animating() const;
    // On the shared clock now: playing and seen.
    bool ticking() const;
    // The sheet's square the sprite draws now, or none when it draws the emoji.
    std::optional<QRect> sourceRect() const;
    QString fallbackEmoji() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    // It asked to be repainted: a new frame, clip, sheet, size or emoji.
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void resolveAtlas();
    void syncController();
    void startTimeline();
    void syncClock();
    qint64 advanceTo(qint64 nowMs) override;
    const SpriteClipDef* drawnClip() const;
    void repaintSquare();

    QString _entityId;
    const SpriteCatalog* _catalogKey = nullptr;  // only compared: the sheet is copied below
    std::optional<SpriteSheetDef> _def;
    QString _emoji;
    EntitySpriteClip _requested;
    EntitySpriteClip _clip;
    double _size;
    int _frame = 0;
    bool _loadFailed = false;
    int _generation = 0;  // a continuation of an older clip does nothing
    // The playing clip's timeline on the frame clock; a length of 0 runs none.
    qint64 _startMs = 0;
    qint64 _lengthMs = 0;
    int _frames = 0;
    bool _loop = false;
    bool _shown = false;
    ShownFrameTimer* _watch = nullptr;
    EntitySpriteUnderlay* _underlay = nullptr;
    // The clip and size the kept frames are of: a clip or size of its own starts afresh.
    struct KeptClip {
        std::string sheet;
        int top = -1, height = -1, width = -1;
        bool operator==(const KeptClip&) const = default;
    };
    KeptClip _keptClip;
    QHash<int, QPixmap> _keptFrames;  // by the frame's left edge on the sheet
    PictureHold _sheet;
};

}  // namespace vorn
