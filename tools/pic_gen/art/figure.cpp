/*
 * Turns a clip and frame number into a pose, and a base colour into shades tinted by a map layer's
 * light. A pose starts from its defaults, and poseFor fills in just the fields its clip uses, from
 * short key tables or a sine. The attack and damaged clips read their tables through sample and
 * end on the last key, while idle and victory wrap round.
 */
#include "art/figure.h"

#include <algorithm>
#include <array>

namespace art {

// body and fx are declared before _size and _pad and so are initialised first; they must read the
// parameters, not the members. A 48 pixel frame with pad 8 gets layers of 64 by 64.
Figure::Figure(int size, const Family& family, int pad)
    : body(size + 2 * pad, size + 2 * pad, pad, pad), fx(size + 2 * pad, size + 2 * pad, pad, pad), _size(size), _pad(pad), _family(family) {}

Ramp Figure::ramp(Rgb base) const {
    Ramp r = rampOf(base);
    r.c[0] = mixRgb(r.c[0], _family.shadow, 0.3);
    r.c[1] = mixRgb(r.c[1], _family.shadow, 0.12);
    r.c[3] = mixRgb(r.c[3], _family.light, 0.22);
    return r;
}

namespace {

// Key poses of each clip at evenly spaced moments; a clip of another length
// samples them, so the data may change a clip's frame count freely.
template <std::size_t N>
double sample(const std::array<double, N>& keys, double u) {
    u = std::max(0.0, std::min(1.0, u)) * (N - 1);
    // The cap at N - 2 keeps i + 1 in range: at u = 1 with 8 keys, i is 6 and the fraction 1,
    // which gives the last key. N must be at least 2.
    const auto i = static_cast<std::size_t>(std::min<double>(N - 2, std::floor(u)));
    return keys[i] + (keys[i + 1] - keys[i]) * (u - i);
}

constexpr std::array<double, 8> kAttackWindup = {0.5, 1.0, 0.3, 0, 0, 0, 0, 0};
constexpr std::array<double, 8> kAttackStrike = {0, 0, 0.6, 1, 1, 0.6, 0.25, 0};
constexpr std::array<double, 8> kAttackForward = {-1, -3, 3, 8, 8, 5, 2, 0};
constexpr std::array<double, 8> kAttackToward = {0, 0, 1, 2, 2, 1, 0, 0};

constexpr std::array<double, 4> kHurt = {1, 1, 0.6, 0.25};
constexpr std::array<double, 4> kHurtFlash = {1, 0, 0.6, 0};
constexpr std::array<double, 4> kHurtRed = {0, 0.45, 0, 0.2};
constexpr std::array<double, 4> kHurtBack = {-4, -3, -2, -1};

constexpr std::array<double, 6> kCheerLift = {0, 3, 5, 3, 0, 0};
constexpr std::array<double, 6> kCheer = {0.7, 1, 1, 1, 0.85, 0.7};

}  // namespace

Pose poseFor(Clip clip, int frame, int frames) {
    Pose p;
    p.clip = clip;
    p.frame = frame;
    p.frames = std::max(1, frames);
    const double loopT = static_cast<double>(frame) / p.frames;
    // With 4 frames this runs 0, 1/3, 2/3, 1, while loopT stops at 0.75, so a loop does not hold
    // its first pose twice.
    const double onceT = p.frames > 1 ? static_cast<double>(frame) / (p.frames - 1) : 0.0;
    p.cycle = loopT;
    switch (clip) {
    case Clip::idle:
        p.breath = std::sin(loopT * 2 * 3.14159265358979323846);
        break;
    case Clip::attack:
        p.windup = sample(kAttackWindup, onceT);
        p.strike = sample(kAttackStrike, onceT);
        p.forward = static_cast<int>(std::lround(sample(kAttackForward, onceT)));
        p.towardFoe = static_cast<int>(std::lround(sample(kAttackToward, onceT)));
        p.cycle = onceT;
        break;
    case Clip::damaged:
        p.hurt = sample(kHurt, onceT);
        p.flash = sample(kHurtFlash, onceT);
        p.redden = sample(kHurtRed, onceT);
        p.forward = static_cast<int>(std::lround(sample(kHurtBack, onceT)));
        p.cycle = onceT;
        break;
    case Clip::victory: {
        // Looping: the last key returns to the first.
        const double u = loopT * 6.0;
        // With 12 frames, frame 3 gives u = 1.5, so lift is halfway between keys 3 and 5, which is
        // 4.
        const int i = static_cast<int>(std::floor(u)) % 6;
        const double f = u - std::floor(u);
        p.lift = static_cast<int>(std::lround(kCheerLift[i] + (kCheerLift[(i + 1) % 6] - kCheerLift[i]) * f));
        p.cheer = kCheer[i] + (kCheer[(i + 1) % 6] - kCheer[i]) * f;
        p.breath = std::sin(loopT * 2 * 3.14159265358979323846);
        break;
    }
    }
    return p;
}

}  // namespace art
