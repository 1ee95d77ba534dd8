#include "domain/combat/combat_random.h"

#include <cstdint>

#include "domain/combat/combat_types.h"

namespace vorn {

namespace {
std::uint64_t entropySeed() {
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ std::uint64_t(device());
}
}  // namespace

DefaultCombatRandom::DefaultCombatRandom() : _generator(entropySeed()) {}

DefaultCombatRandom::DefaultCombatRandom(std::uint64_t seed) : _generator(seed) {}

double DefaultCombatRandom::nextDouble() {
    // The top 53 bits as a fraction: strictly below 1, which a real distribution over
    // a 64-bit generator does not promise after rounding.
    return double(_generator() >> 11) * 0x1.0p-53;
}

int DefaultCombatRandom::rollDice(int sides, int count) {
    if (sides < 1 || count < 1) return 0;
    std::uniform_int_distribution<int> face(1, sides);
    std::int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += face(_generator);
    return combat::saturate(sum);
}

}  // namespace vorn
