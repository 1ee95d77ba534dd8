#pragma once
// The one source of chance inside a fight. Every draw of a round, of the turn-order
// preview and of the automatic melee goes through it, in a fixed order, so a scripted
// source reproduces a fight exactly.
#include <cstdint>
#include <random>

namespace vorn {

class CombatRandom {
public:
    virtual ~CombatRandom() = default;
    // Uniform in [0, 1).
    virtual double nextDouble() = 0;
    // The sum of `count` throws of a die with `sides` faces (each 1..sides); 0 when
    // count or sides is below 1.
    virtual int rollDice(int sides, int count = 1) = 0;
};

// Seeded from the platform's entropy unless a seed is given (benchmarks and
// reproducible runs pass one).
class DefaultCombatRandom final : public CombatRandom {
public:
    DefaultCombatRandom();
    explicit DefaultCombatRandom(std::uint64_t seed);

    double nextDouble() override;
    int rollDice(int sides, int count = 1) override;

private:
    std::mt19937_64 _generator;
};

}  // namespace vorn
