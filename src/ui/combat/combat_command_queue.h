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
#include "ui/sprites/entity_sprite_catalog.h"

namespace vorn {

struct CombatEncounter;
class EntitySprite;

class CombatCommandQueue : public GamePanel, public ScaffoldCover {
    Q_OBJECT
public:
    explicit CombatCommandQueue(QWidget* parent = nullptr);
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

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    std::vector<Row> _rows;
    std::map<std::string, EntitySprite*> _sprites;
    // Outlined lines beside the playback, painted on each of its frames: kept as pictures.
    KeptText _title;
    std::vector<KeptText> _texts;
};

}  // namespace vorn
