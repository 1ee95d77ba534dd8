/*
 * Draws uniform numbers from a Mersenne Twister seeded once per source, and adds up three dice
 * throws.
 */
#include "domain/dice.h"

#include <random>

namespace vorn {

struct DefaultRandomSource::Impl {
    std::mt19937_64 gen{std::random_device{}()};
};

DefaultRandomSource::DefaultRandomSource() : _impl(std::make_unique<Impl>()) {}
DefaultRandomSource::~DefaultRandomSource() = default;

double DefaultRandomSource::nextDouble() { return std::uniform_real_distribution<double>(0.0, 1.0)(_impl->gen); }

int DefaultRandomSource::nextInt(int maxExclusive) {
    // Returned without a draw; with 0 the range below would be 0..-1, which the distribution does
    // not allow.
    if (maxExclusive <= 1) return 0;
    return std::uniform_int_distribution<int>(0, maxExclusive - 1)(_impl->gen);
}

RandomSource& libraryRandom() {
    static DefaultRandomSource source;
    return source;
}

int rollDice(RandomSource& random) { return 3 + random.nextInt(6) + random.nextInt(6) + random.nextInt(6); }

}  // namespace vorn
