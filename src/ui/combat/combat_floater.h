#pragma once
// The short effects over a unit card during a round's playback: a floating number
// (or "Miss"), the burst of a critical hit and the shake and lunge of a hit or a
// blow. The screen decides when they happen by the records and counters it hands
// down; these are the looks and motions, pure, so tests and painters share them.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace vorn {

enum class CombatFloaterKind { damage, heal, miss, critDamage };

struct CombatFloaterSpec {
    QString id;  // a new id is a new floater
    QString text;
    CombatFloaterKind kind = CombatFloaterKind::damage;
    bool isCrit = false;
    double power = 1.0;
    friend bool operator==(const CombatFloaterSpec&, const CombatFloaterSpec&) = default;
};

struct CombatFloaterLook {
    static constexpr int durationMs = 700;
    static QColor colorFor(CombatFloaterKind kind);
    // Sized by the blow's power, held within 1..4 first.
    static double numberSize(double power);
    static double critSize(double power);

    struct Motion {
        double rise;     // logical pixels, negative is up
        double opacity;
        double scale;
    };
    static Motion motionAt(double t);  // t: 0..1 over the floater's life
    // Where one floater shows at progress t with its top centre at `anchor`: its box
    // as risen and scaled, moved by as little as needed to lie inside `bounds` (an
    // empty `bounds` holds it nowhere). A unit on the top row would otherwise lift
    // its number out of the battlefield, where the panel's edge cuts it off.
    static QRectF boxAt(QPointF anchor, const CombatFloaterSpec& spec, double t, const QRectF& bounds);
    static void paint(QPainter& p, QPointF anchor, const CombatFloaterSpec& spec, double t, const QRectF& bounds);
};

struct CombatCritSparkLook {
    static constexpr int durationMs = 280;
    static constexpr double side = 72;
    // Eight turning rays and a fading dot in a 72 × 72 area at progress t.
    static void paint(QPainter& p, const QRectF& area, double t);
};

struct CombatHitPulseLook {
    static constexpr int durationMs = 140;
    struct Offset {
        double dx, dy, scale;
    };
    // t: the pulse's raw progress 0..1 (eased inside). A blow scales the card, a hit
    // alone does not.
    static Offset at(double t, bool isAlly, bool blow);
};

}  // namespace vorn
