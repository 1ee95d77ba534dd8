#pragma once
// Chance outside fights: the healer's dice, the machines, the flee verb. Each draws
// from its own source so tests can script one without disturbing the others.
#include <memory>

namespace vorn {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double nextDouble() = 0;              // [0, 1)
    virtual int nextInt(int maxExclusive) = 0;    // [0, maxExclusive)
};

// Unseeded: every run plays differently.
class DefaultRandomSource final : public RandomSource {
public:
    DefaultRandomSource();
    ~DefaultRandomSource() override;
    double nextDouble() override;
    int nextInt(int maxExclusive) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// The rules library's shared generator, made at first use.
RandomSource& libraryRandom();

// 3d6: three throws of 1..6 summed (3 to 18).
int rollDice(RandomSource& random = libraryRandom());

}  // namespace vorn
