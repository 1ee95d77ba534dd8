#pragma once
// What every living ally has been told to do this round, in command order, with
// the ally whose order is being chosen in gold.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/components/game_panel.h"
#include "ui/layout/landscape_scaffold.h"
#include "ui/components/kept_text.h"
#include "ui/sprites/entity_sprite.h"
#include "ui/sprites/entity_sprite_catalog.h"

namespace vorn {

struct CombatEncounter;
class EntitySprite;

// Its sprites rest on the panel's art alone: where that art hides all beneath, the
// queue paints it under them, so their frames repaint the sprites and not the screen.
class CombatCommandQueue : public GamePanel, public ScaffoldCover, public EntitySpriteUnderlay {
    Q_OBJECT
public:
    explicit CombatCommandQueue(QWidget* parent = nullptr);
    ~CombatCommandQueue() override;
    void setData(const CombatEncounter& encounter, const SpriteCatalog& catalog,
                 const std::optional<std::string>& activeActorId);

    struct Row {
        std::string id;
        QString text;  // name, ": " and the summary
        bool active;
    };
    const std::vector<Row>& rows() const { return _rows; }
    static std::vector<Row> rowsFor(const CombatEncounter& encounter, const std::optional<std::string>& activeActorId);
    QSize sizeHint() const override;

    QRect opaqueRect() const override { return paintedOpaqueRect(); }
    bool coversUnder(const EntitySprite& sprite) const override;
    void paintUnder(QPainter& p, const EntitySprite& sprite) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    // The panel's art under one sprite's square, painted for the panel's size, the
    // square and the skin it was painted for.
    struct Piece {
        QSize panel;
        QRect square;
        const char* frame = nullptr;
        const char* border = nullptr;
        qreal dpr = 0;
        QPixmap art;
        bool opaque = false;
    };
    const Piece& pieceUnder(const EntitySprite& sprite) const;
    mutable std::map<const EntitySprite*, Piece> _pieces;
    std::vector<Row> _rows;
    std::map<std::string, EntitySprite*> _sprites;
    // Outlined lines beside the playback, painted on each of its frames: kept as pictures.
    KeptText _title;
    std::vector<KeptText> _texts;
};

}  // namespace vorn
