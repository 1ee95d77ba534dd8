// The eight music tracks. Each has its own key, tempo and instruments; the
// looping ones are an exact number of bars long and fold their ringing tails
// back onto the start, so the loop point cannot be heard.
#include <cstdint>

#include "composer.h"
#include "sounds.h"

namespace audio_gen {

namespace {

const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kPhrygian = {0, 1, 3, 5, 7, 8, 10};

Voice withVibrato(Voice v, double depth, double rate = 5.5, double delay = 0.12) {
    v.vibratoDepth = depth;
    v.vibratoRate = rate;
    v.vibratoDelay = delay;
    return v;
}

Voice filtered(Voice v, double cutoff) {
    v.lowpass = cutoff;
    return v;
}

// Title: a bright marching theme in C major.
Sound home() {
    Composer c({"home", 112, 8, 16, true, 60, kMajor, "1 5 6 4 | 1 5 4 5 | 6 4 1 5 | 4 5 1 1"});
    c.melody("5:2 5 6 5:2 3:2 | 2:2 5:2 7:3 r | 6:2 8:2 6 5 3:2 | 4:3 3 2:4 |"
             "8:2 7 8 9:2 8:2 | 7:2 5:2 2:2 5:2 | 6:2 4:2 8:3 6 | 5:6 r:2 |"
             "3:2 6:2 8:2 10:2 | 11:3 10 8:4 | 10:2 8:2 5:2 8:2 | 9:4 7:2 5:2 |"
             "8:2 6:2 4:2 6:2 | 7:2 9:2 12:4 | 10:3 9 8:4 | 8:4 r:4",
             withVibrato(pulseVoice(0.25, 0.22, {0.005, 0.08, 0.75, 0.06}), 0.18), 72);
    c.bass("R_RFO_F_", triangleVoice(0.45, {0.003, 0.05, 0.85, 0.04}), 36);
    c.arpeggio("0123", 0.5, pulseVoice(0.125, 0.06, {0.002, 0.05, 0.4, 0.03}), 60);
    c.drums("k...h...s...h...", 0.8);
    c.drums("c...............", 0.7, 0, 1);
    c.drums("c...............", 0.7, 8, 9);
    return {"bgm/home.wav", c.finish()};
}

// Prologue: a slow, hushed waltz in A minor that fades out; plays once.
Sound prologue() {
    SongForm f{"prologue", 72, 6, 16, false, 57, kMinor, "1 6 3 7 | 1 4 5M 1 | 6 7 1 4 | 6 5M 1 1"};
    f.tail = 4.0;
    Composer c(f);
    const char* tune =
        "1:2 3:2 5:2 | 6:4 5:2 | 5:2 3:2 7:2 | 9:4 r:2 |"
        "8:2 7:2 5:2 | 6:3 5 4:2 | 5:2 7#:2 9:2 | 8:6 |"
        "10:2 8:2 6:2 | 9:3 8 7:2 | 8:2 10:2 12:2 | 11:4 10:2 |"
        "10:2 8:2 6:2 | 9:3 8 7#:2 | 8:6 | r:6";
    c.melody(tune, withVibrato(triangleVoice(0.34, {0.03, 0.2, 0.7, 0.35}), 0.15, 4.5, 0.25), 69);
    // A faint pulse shadow a step behind, like a voice answering in the dark.
    c.melody(tune, pulseVoice(0.5, 0.05, {0.03, 0.2, 0.6, 0.3}), 69, 0.9, true, 12, 1.0);
    c.pad(pulseVoice(0.125, 0.045, {0.4, 0.5, 0.8, 0.8}), 57);
    c.bass("R_____", triangleVoice(0.4, {0.05, 0.4, 0.7, 0.6}), 45);
    for (int bar : {0, 4, 8, 12}) {
        c.note(bar * 6, 10, 60, filtered(noiseVoice(0.06, {1.5, 1.0, 0.5, 1.5}, 3000), 600));
    }
    // The last chord rings into the fade.
    for (int idx = 0; idx < 3; ++idx) {
        c.note(15 * 6, 8, c.chordTone(15, idx, 57), triangleVoice(0.12, {0.2, 1.0, 0.6, 2.5}));
    }
    return {"bgm/prologue.wav", c.finish(0.42, 0.35, 3)};
}

// Surface: a pastoral walk in G major with a lilting bass.
Sound surface() {
    Composer c({"surface", 100, 8, 16, true, 55, kMajor, "1 4 1 5 | 6 4 5 1 | 1 4 6 5 | 4 5 1 1"});
    c.melody("5:3 6 5:2 3:2 | 4:3 5 6:2 8:2 | 5:2 3:2 1:2 3:2 | 2:4 5:2 r:2 |"
             "6:3 5 3:2 6:2 | 8:3 6 4:2 6:2 | 5:2 7:2 9:2 7:2 | 8:6 r:2 |"
             "8:3 9 10:2 8:2 | 11:3 10 8:2 6:2 | 10:2 8:2 6:2 3:2 | 5:4 7:2 9:2 |"
             "8:2 6:2 4:2 6:2 | 5:2 9:2 7:2 5:2 | 3:3 2 1:4 | 1:4 r:4",
             withVibrato(pulseVoice(0.5, 0.16, {0.01, 0.1, 0.7, 0.08}), 0.2, 5.0, 0.18), 67);
    // A triangle an octave down doubles the tune softly, like a wooden flute.
    c.melody("5:3 6 5:2 3:2 | 4:3 5 6:2 8:2 | 5:2 3:2 1:2 3:2 | 2:4 5:2 r:2 |"
             "6:3 5 3:2 6:2 | 8:3 6 4:2 6:2 | 5:2 7:2 9:2 7:2 | 8:6 r:2 |"
             "8:3 9 10:2 8:2 | 11:3 10 8:2 6:2 | 10:2 8:2 6:2 3:2 | 5:4 7:2 9:2 |"
             "8:2 6:2 4:2 6:2 | 5:2 9:2 7:2 5:2 | 3:3 2 1:4 | 1:4 r:4",
             triangleVoice(0.12, {0.01, 0.1, 0.7, 0.08}), 55);
    c.bass("R__F__O_", triangleVoice(0.4, {0.004, 0.08, 0.7, 0.05}), 43);
    c.arpeggio("0121", 1.0, pulseVoice(0.125, 0.05, {0.003, 0.08, 0.35, 0.04}), 67);
    c.drums("....h.......h...", 0.6);
    c.drums("k.......k.......", 0.5);
    return {"bgm/surface.wav", c.finish()};
}

// Cave: slow and sparse in D minor, with echoes and falling drops of water.
Sound cave() {
    Composer c({"cave", 76, 8, 12, true, 50, kMinor, "1 1 6 7 | 1 4 1 5M | 6 7 1 1"});
    c.melody("r:4 5:2 4:2 | 3:4 r:4 | r:2 6:2 5:2 3:2 | 2:6 r:2 |"
             "1:2 3:2 5:4 | 4:4 r:2 3:2 | 1:6 r:2 | 5:2 7#:2 9:4 |"
             "r:4 8:2 6:2 | 7:4 9:2 7:2 | 5:8 | r:8",
             withVibrato(triangleVoice(0.32, {0.02, 0.3, 0.6, 0.4}), 0.12, 3.5, 0.3), 62, 0.9, true);
    c.pad(filtered(pulseVoice(0.125, 0.05, {0.8, 0.5, 0.8, 1.0}), 1800), 50);
    c.bass("R_______", triangleVoice(0.38, {0.2, 0.5, 0.8, 0.8}), 38);
    // Drops: fixed pseudo-random places, high plinks that fall in pitch.
    std::uint32_t seed = 0x5eed1234u;
    for (int bar = 0; bar < 12; ++bar) {
        for (int k = 0; k < 2; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const double step = bar * 8 + static_cast<double>((seed >> 8) % 16) * 0.5;
            const double midi = 88 + static_cast<double>((seed >> 20) % 7);
            Voice drop = sineVoice(0.09, {0.001, 0.05, 0.0, 0.04});
            drop.vibratoDepth = 0;
            c.note(step, 0.2, midi, drop, 1.0, true);
        }
    }
    return {"bgm/cave.wav", c.finish(0.38, 0.45, 4)};
}

// Tower: tense and driving in E minor, a rising arpeggio that never rests.
Sound tower() {
    Composer c({"vezaz", 126, 8, 20, true, 52, kMinor,
                "1 4 5M 1 | 6 4 5M 5M | 1 4 7 3 | 6 4 5M 1 | 1 6 5M 1"});
    c.melody("1:2 3:2 5:3 4 | 6:3 5 4:2 3:2 | 2:2 7#:2 5:2 2:2 | 1:6 r:2 |"
             "3:3 4 6:2 8:2 | 8:3 6 4:2 6:2 | 7#:2 9:2 12:2 9:2 | 7#:4 5:4 |"
             "8:2 10:2 12:3 11 | 11:3 10 8:2 6:2 | 7:2 9:2 11:2 9:2 | 10:4 8:2 10:2 |"
             "13:3 12 10:2 8:2 | 11:2 10:2 8:2 6:2 | 9:2 7#:2 5:2 7#:2 | 8:6 r:2 |"
             "1 2 3 4 5:2 3:2 | 6:2 5 4 3:2 1:2 | 7#:2 5:2 2:2 7#:2 | 1:4 r:4",
             withVibrato(pulseVoice(0.25, 0.2, {0.004, 0.06, 0.75, 0.05}), 0.22, 6.0, 0.15), 64);
    c.arpeggio("0121", 0.5, pulseVoice(0.125, 0.07, {0.002, 0.04, 0.4, 0.03}), 52);
    c.bass("RORORORO", triangleVoice(0.42, {0.003, 0.05, 0.7, 0.03}), 40);
    c.drums("k...h.h.s...h.h.", 0.75);
    c.drums("c...............", 0.6, 8, 9);
    return {"bgm/vezaz.wav", c.finish()};
}

// Site: a graveyard in B phrygian; a wavering ghost of a tune and a far bell.
Sound site() {
    Composer c({"site", 80, 8, 12, true, 47, kPhrygian, "1 2 1 7 | 1 2 5 1 | 4 2 1 1"});
    const char* tune =
        "5:3 4 2:4 | 2:3 3 4:2 2:2 | 1:2 r:2 5:2 6:2 | 7:6 r:2 |"
        "8:2 7:2 5:2 2:2 | 9:4 8:2 6:2 | 5:3 6 5:2 3:2 | 1:8 |"
        "4:2 6:2 8:2 9:2 | 9:4 r:2 2:2 | 1:2 2:2 1:2 0:2 | 1:6 r:2";
    c.melody(tune, withVibrato(pulseVoice(0.125, 0.17, {0.06, 0.2, 0.7, 0.3}), 0.45, 3.2, 0.05), 71);
    // The same tune a hair sharp: the beating makes it shimmer.
    c.melody(tune, withVibrato(pulseVoice(0.125, 0.07, {0.06, 0.2, 0.7, 0.3}), 0.45, 2.9, 0.05), 71, 0.92, true,
             0.08);
    c.pad(triangleVoice(0.07, {0.6, 0.6, 0.8, 0.9}), 59);
    c.bass("R___F___", triangleVoice(0.35, {0.02, 0.3, 0.6, 0.3}), 35);
    for (int bar : {0, 4, 8}) {
        // A low bell: a fundamental and two soft inharmonic partials.
        const Voice bell = sineVoice(0.16, {0.002, 2.5, 0.0, 0.5});
        c.note(bar * 8, 6, 47, bell);
        c.note(bar * 8, 6, 47 + 19.0, sineVoice(0.05, {0.002, 1.5, 0.0, 0.4}));
        c.note(bar * 8, 6, 47 + 27.4, sineVoice(0.03, {0.002, 1.0, 0.0, 0.3}));
    }
    c.drums("k.k.............", 0.35, 1, 4);
    c.drums("k.k.............", 0.35, 5, 8);
    c.drums("k.k.............", 0.35, 9, 12);
    return {"bgm/site.wav", c.finish(0.5, 0.4, 3)};
}

// Combat: fast and hard in A minor with a galloping bass and full drums.
Sound combat() {
    Composer c({"combat", 152, 8, 24, true, 57, kMinor,
                "1 6 7 1 | 1 6 7 5M | 4 5M 1 1 | 6 7 5M 5M | 1 6 7 1 | 4 5M 1 1"});
    c.melody("1 1 5:2 3:2 1:2 | 6:2 5:2 3:3 r | 7:2 9:2 11:2 9:2 | 8:4 r:2 5:2 |"
             "1 1 5:2 3:2 1:2 | 6:2 8:2 10:3 r | 9:2 11:2 9:2 7:2 | 7#:4 5:2 r:2 |"
             "4:2 6:2 8:2 11:2 | 12:2 11:2 9:2 7#:2 | 8:3 10 12:2 10:2 | 8:6 r:2 |"
             "10:2 8:2 6:2 8:2 | 11:2 9:2 7:2 9:2 | 7#:2 9:2 12:4 | 12:2 11:2 9:2 7#:2 |"
             "8 8 12:2 10:2 8:2 | 6:2 8:2 10:3 r | 9:2 7:2 5:2 7:2 | 8:4 r:4 |"
             "4:2 6:2 8:2 6:2 | 5:2 7#:2 9:2 12:2 | 8:3 5 3:2 1:2 | 1:4 r:2 5 7#",
             pulseVoice(0.5, 0.17, {0.003, 0.05, 0.7, 0.04}), 69);
    c.arpeggio("0123", 0.5, pulseVoice(0.25, 0.05, {0.002, 0.03, 0.4, 0.02}), 57);
    c.bass("RRORRFRO", triangleVoice(0.45, {0.002, 0.04, 0.7, 0.02}), 33);
    c.drums("k.h.s.h.k.k.s.hh", 0.85);
    for (int bar : {0, 8, 16}) c.drums("c...............", 0.7, bar, bar + 1);
    return {"bgm/combat.wav", c.finish()};
}

// Ending: a warm, broad theme in F major that settles on a long chord; plays once.
Sound ending() {
    SongForm f{"ending", 88, 8, 16, false, 53, kMajor, "1 5 6 4 | 1 4 5 5 | 6 4 1 5 | 4 5 1 1"};
    f.tail = 5.0;
    Composer c(f);
    const char* tune =
        "1:2 3:2 5:4 | 7:2 5:2 2:4 | 6:3 5 3:2 1:2 | 4:6 r:2 |"
        "3:2 5:2 8:4 | 8:3 6 4:2 6:2 | 5:2 7:2 9:2 7:2 | 5:6 r:2 |"
        "10:3 9 8:2 6:2 | 11:3 10 8:2 6:2 | 8:2 10:2 12:4 | 12:2 11:2 9:4 |"
        "11:3 10 8:2 11:2 | 9:2 7:2 5:4 | 8:8 | 8:8";
    c.melody(tune, withVibrato(pulseVoice(0.25, 0.2, {0.01, 0.1, 0.8, 0.15}), 0.2, 5.0, 0.2), 65);
    c.melody(tune, triangleVoice(0.14, {0.01, 0.1, 0.8, 0.15}), 53);
    c.arpeggio("0121", 1.0, pulseVoice(0.125, 0.05, {0.003, 0.08, 0.4, 0.05}), 53, 0, 14);
    c.bass("R___F___", triangleVoice(0.42, {0.01, 0.1, 0.8, 0.1}), 41, 0, 14);
    c.drums("k...h...k...h...", 0.55, 0, 14);
    c.drums("c...............", 0.6, 8, 9);
    // The closing chord, held into the tail.
    for (int idx = 0; idx < 4; ++idx) {
        c.note(14 * 8, 20, c.chordTone(14, idx, 53), pulseVoice(0.25, 0.06, {0.05, 1.0, 0.7, 3.0}));
    }
    c.note(14 * 8, 20, 41, triangleVoice(0.4, {0.05, 1.0, 0.8, 3.0}));
    return {"bgm/ending.wav", c.finish(0.3, 0.25, 2)};
}

}  // namespace

std::vector<Sound> makeMusic() {
    std::vector<Sound> out;
    out.push_back(home());
    out.push_back(prologue());
    out.push_back(surface());
    out.push_back(cave());
    out.push_back(tower());
    out.push_back(site());
    out.push_back(combat());
    out.push_back(ending());
    return out;
}

}  // namespace audio_gen
