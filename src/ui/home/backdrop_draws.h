#pragma once
// Small pieces both title layers draw with: seeded numbers that give every
// particle the same draws each frame, and a little plane arithmetic.
#include <cmath>
#include <numbers>

#include <QPointF>
#include <QtGlobal>

namespace vorn::backdrop {

constexpr double kPi = std::numbers::pi;

// Deterministic draws in [0, 1): every particle gets the same numbers each frame.
class SeededDraws {
public:
    explicit SeededDraws(quint32 seed) : _s(seed * 2654435761u + 0x9E3779B9u) {}
    double next() {
        _s += 0x6D2B79F5u;
        quint32 z = _s;
        z = (z ^ (z >> 15)) * (z | 1u);
        z ^= z + (z ^ (z >> 7)) * (z | 61u);
        return static_cast<double>(z ^ (z >> 14)) / 4294967296.0;
    }

private:
    quint32 _s;
};

inline double wrap(double a, double b) {
    const double r = std::fmod(a, b);
    return r < 0 ? r + b : r;
}
inline QPointF lerp(QPointF a, QPointF b, double k) { return a + (b - a) * k; }
inline double length(QPointF v) { return std::hypot(v.x(), v.y()); }

}  // namespace vorn::backdrop
