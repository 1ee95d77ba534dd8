// The eight music tracks. Each has its own key, tempo and instruments; the
// looping ones are an exact number of bars long and fold their ringing tails
// back onto the start, so the loop point cannot be heard. The title, prologue
// and ending are short mono pieces; the four layers and combat are long stereo
// loops in sections.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
    return c.sound("bgm/home.wav");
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
    return c.sound("bgm/prologue.wav", 0.42, 0.35, 3);
}

// The layers' and the fight's loops are long and in several sections, so an
// hour in one place does not wear a half-minute groove into the player's ear.
SongForm loopSong(std::string name, double bpm, int bars, int root, std::vector<int> scale, std::string chords) {
    SongForm f{std::move(name), bpm, 8, bars, true, root, std::move(scale), std::move(chords)};
    f.format = kLoopFormat;
    f.centred = true;
    return f;
}

// Bars of silence for a line that sits out part of a loop (eight steps a bar).
std::string rests(int bars) {
    std::string out;
    for (int i = 0; i < bars; ++i) out += "r:8 | ";
    return out;
}

Voice panned(Voice v, double pan) {
    v.pan = pan;
    return v;
}

// Surface: a pastoral walk in G major with a lilting bass. The theme (A), a
// clearing where the wooden flute takes the tune over birdsong (B), then the
// theme again, turned towards home on the dominant.
Sound surface() {
    Composer c(loopSong("surface", 100, 40, 55, kMajor,
                        "1 4 1 5 | 6 4 5 1 | 1 4 6 5 | 4 5 1 1 |"
                        "6 3 4 1 | 6 3 2 5 | 4 5 3 6 | 2 4 5 5 |"
                        "1 4 1 5 | 6 4 5 5"));
    const std::string theme =
        "5:3 6 5:2 3:2 | 4:3 5 6:2 8:2 | 5:2 3:2 1:2 3:2 | 2:4 5:2 r:2 |"
        "6:3 5 3:2 6:2 | 8:3 6 4:2 6:2 | 5:2 7:2 9:2 7:2 | 8:6 r:2 |"
        "8:3 9 10:2 8:2 | 11:3 10 8:2 6:2 | 10:2 8:2 6:2 3:2 | 5:4 7:2 9:2 |"
        "8:2 6:2 4:2 6:2 | 5:2 9:2 7:2 5:2 | 3:3 2 1:4 | 1:4 r:4 |";
    const std::string clearing =
        "3:2 5:2 6:4 | 7:3 6 5:4 | 4:2 6:2 8:3 7 | 5:6 r:2 |"
        "3:2 5:2 6:3 8 | 9:3 8 7:2 5:2 | 6:2 4:2 2:2 6:2 | 7:4 5:2 r:2 |"
        "10:3 9 8:2 6:2 | 9:4 7:2 5:2 | 7:3 6 5:2 3:2 | 6:6 r:2 |"
        "4:2 6:2 9:3 8 | 8:2 6:2 4:2 3:2 | 2:3 3 4:2 6:2 | 5:4 7:2 9:2 |";
    const std::string homeward =
        "5:3 6 5 4 3:2 | 4:3 5 6:2 8:2 | 5 6 5 3 1:2 3:2 | 2:4 7:2 5:2 |"
        "6:3 5 3:2 8:2 | 10:3 8 6:2 4:2 | 5:2 7:2 9:2 7:2 | 7:2 6:2 5:2 4:2";
    const Voice lead = panned(withVibrato(pulseVoice(0.5, 0.16, {0.01, 0.1, 0.7, 0.08}), 0.2, 5.0, 0.18), -0.35);
    const Voice flute = panned(triangleVoice(0.12, {0.01, 0.1, 0.7, 0.08}), 0.45);
    c.melody(theme + rests(16) + homeward, lead, 67);
    // A triangle an octave down doubles the tune softly, like a wooden flute.
    c.melody(theme + rests(16) + homeward, flute, 55);
    // In the clearing the flute sings alone at full height, its echo crossing
    // the path; the pulse answers in long, quiet notes.
    c.melody(rests(16) + clearing + rests(8),
             panned(withVibrato(triangleVoice(0.3, {0.02, 0.12, 0.75, 0.12}), 0.15, 4.8, 0.2), 0.15), 67, 0.92, true);
    c.melody(rests(16) +
                 "1:8 | 7:8 | 8:8 | 5:8 | 6:8 | 5:8 | 4:8 | 4:4 2:4 |"
                 "6:8 | 5:8 | 5:8 | 3:8 | 6:8 | 6:8 | 5:8 | 4:8 |" +
                 rests(8),
             panned(pulseVoice(0.25, 0.06, {0.2, 0.3, 0.7, 0.3}), -0.45), 67);
    const Voice bass = triangleVoice(0.4, {0.004, 0.08, 0.7, 0.05});
    c.bass("R__F__O_", bass, 43, 0, 16);
    c.bass("R_T_F_T_", bass, 43, 16, 32);
    c.bass("R__F__O_", bass, 43, 32, 40);
    const Voice arp = panned(pulseVoice(0.125, 0.05, {0.003, 0.08, 0.35, 0.04}), 0.5);
    c.arpeggio("0121", 1.0, arp, 67, 0, 16, 0.15);
    c.arpeggio("0212", 0.5, panned(pulseVoice(0.125, 0.03, {0.002, 0.05, 0.3, 0.03}), 0.0), 79, 16, 32, 0.55);
    c.arpeggio("0121", 1.0, arp, 67, 32, 40, 0.15);
    c.drums("....h.......h...", 0.6);
    c.drums("k.......k.......", 0.5, 0, 16);
    c.drums("k.......k.......", 0.4, 24, 40);
    c.drums("c...............", 0.35, 32, 33);
    // Birds in the clearing: quick warbles at fixed pseudo-random places, each
    // from its own branch.
    std::uint32_t seed = 0xb12d5eedu;
    for (int bar = 16; bar < 32; ++bar) {
        seed = seed * 1664525u + 1013904223u;
        if ((seed >> 28) < 6) continue;
        const double step = bar * 8 + static_cast<double>((seed >> 8) % 14) * 0.5;
        Voice bird = withVibrato(sineVoice(0.045, {0.005, 0.08, 0.5, 0.05}), 1.2, 17.0 + (seed >> 4) % 5, 0.0);
        bird.pan = static_cast<double>((seed >> 12) % 15) / 7.0 - 1.0;
        const double midi = 91 + static_cast<double>((seed >> 16) % 6);
        c.note(step, 0.35, midi, bird);
        c.note(step + 0.75, 0.25, midi + 2, bird);
    }
    return c.sound("bgm/surface.wav", 0.45, 0.3, 3);
}

// Cave: slow and sparse in D minor, with echoes and falling drops of water. The
// first tune (A), a darker passage over a rumbling river (B), then the tune
// again with a second voice answering it from the far wall.
Sound cave() {
    Composer c(loopSong("cave", 76, 32, 50, kMinor,
                        "1 1 6 7 | 1 4 1 5M | 6 7 1 1 |"
                        "6 6 7 7 | 6 6 5M 5M |"
                        "1 1 6 7 | 1 4 1 5M | 6 7 1 1"));
    const std::string tune =
        "r:4 5:2 4:2 | 3:4 r:4 | r:2 6:2 5:2 3:2 | 2:6 r:2 |"
        "1:2 3:2 5:4 | 4:4 r:2 3:2 | 1:6 r:2 | 5:2 7#:2 9:4 |"
        "r:4 8:2 6:2 | 7:4 9:2 7:2 | 5:8 | r:8 |";
    const std::string passage =
        "6:4 5:2 3:2 | 4:6 r:2 | 7:4 8:2 7:2 | 9:6 r:2 |"
        "8:4 6:2 5:2 | 4:4 3:2 4:2 | 5:4 7#:2 9:2 | 7#:6 r:2 |";
    const Voice voice = panned(withVibrato(triangleVoice(0.32, {0.02, 0.3, 0.6, 0.4}), 0.12, 3.5, 0.3), -0.3);
    c.melody(tune + rests(8) + tune, voice, 62, 0.9, true);
    // The answer: the same tune half a bar behind and an octave up, thin and from
    // the other side.
    c.melody(rests(20) + tune, panned(filtered(pulseVoice(0.25, 0.07, {0.03, 0.3, 0.6, 0.4}), 2200), 0.65), 62,
             0.9, true, 12, 4.0);
    c.melody(rests(12) + passage + rests(12),
             panned(withVibrato(filtered(pulseVoice(0.5, 0.16, {0.05, 0.3, 0.7, 0.5}), 1400), 0.1, 3.0, 0.4), 0.1),
             62, 0.9, true);
    c.pad(filtered(pulseVoice(0.125, 0.05, {0.8, 0.5, 0.8, 1.0}), 1800), 50, 0, 32, 1.0, 0.5);
    const Voice bass = triangleVoice(0.38, {0.2, 0.5, 0.8, 0.8});
    c.bass("R_______", bass, 38, 0, 12);
    c.bass("R___O___", bass, 38, 12, 20);
    c.bass("R_______", bass, 38, 20, 32);
    // The river under the passage: filtered noise swelling and falling.
    for (int bar : {12, 16}) {
        c.note(bar * 8, 28, 60, filtered(noiseVoice(0.07, {2.5, 1.5, 0.7, 2.5}, 2500), 420));
    }
    // Drops: high plinks at fixed pseudo-random places and sides, more of them
    // where the river runs.
    std::uint32_t seed = 0x5eed1234u;
    for (int bar = 0; bar < 32; ++bar) {
        const int drops = (bar >= 12 && bar < 20) ? 3 : 2;
        for (int k = 0; k < drops; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const double step = bar * 8 + static_cast<double>((seed >> 8) % 16) * 0.5;
            const double midi = 88 + static_cast<double>((seed >> 20) % 7);
            Voice drop = sineVoice(0.09, {0.001, 0.05, 0.0, 0.04});
            drop.pan = static_cast<double>((seed >> 4) % 17) / 10.0 - 0.8;
            c.note(step, 0.2, midi, drop, 1.0, true);
        }
    }
    return c.sound("bgm/cave.wav", 0.38, 0.45, 4);
}

// Tower: tense and driving in E minor, a rising arpeggio that never rests. The
// theme (A), the long climb of the stair (B), a landing where fragments of the
// theme echo off the walls and the drums gather (C), and the theme an octave
// higher at the top (D), which ends on the dominant and falls back to the start.
Sound tower() {
    Composer c(loopSong("vezaz", 126, 52, 52, kMinor,
                        "1 4 5M 1 | 6 4 5M 5M | 1 4 7 3 | 6 4 5M 1 | 1 6 5M 1 |"
                        "6 6 7 7 | 1 1 5M 5M | 6 6 7 7 | 4 4 5M 5M |"
                        "1 1 4 4 | 6 6 5M 5M |"
                        "1 4 5M 1 | 6 4 5M 5M"));
    const std::string opening =
        "1:2 3:2 5:3 4 | 6:3 5 4:2 3:2 | 2:2 7#:2 5:2 2:2 | 1:6 r:2 |"
        "3:3 4 6:2 8:2 | 8:3 6 4:2 6:2 | 7#:2 9:2 12:2 9:2 | 7#:4 5:4 |";
    const std::string theme = opening +
                              "8:2 10:2 12:3 11 | 11:3 10 8:2 6:2 | 7:2 9:2 11:2 9:2 | 10:4 8:2 10:2 |"
                              "13:3 12 10:2 8:2 | 11:2 10:2 8:2 6:2 | 9:2 7#:2 5:2 7#:2 | 8:6 r:2 |"
                              "1 2 3 4 5:2 3:2 | 6:2 5 4 3:2 1:2 | 7#:2 5:2 2:2 7#:2 | 1:4 r:4 |";
    const std::string climb =
        "5:6 6:2 | 8:8 | 7:6 8:2 | 9:8 | 10:6 9:2 | 8:4 5:4 | 7#:6 9:2 | 7#:8 |"
        "8:6 9:2 | 10:8 | 9:6 10:2 | 11:8 | 12:6 11:2 | 10:4 8:4 | 9:6 7#:2 | 5:8 |";
    const std::string landing =
        "1:2 3:2 5:3 4 | r:8 | 4:2 6:2 8:3 7 | r:8 | 6:2 8:2 10:3 9 | r:8 | 7#:2 9:2 12:4 | r:8 |";
    const Voice lead = panned(withVibrato(pulseVoice(0.25, 0.2, {0.004, 0.06, 0.75, 0.05}), 0.22, 6.0, 0.15), -0.25);
    c.melody(theme + rests(32), lead, 64);
    c.melody(rests(20) + climb + rests(16),
             panned(withVibrato(pulseVoice(0.5, 0.17, {0.03, 0.2, 0.75, 0.2}), 0.3, 5.0, 0.3), -0.3), 64);
    // On the landing the fragments sound once and come back from either side.
    c.melody(rests(36) + landing + rests(8), panned(lead, 0.0), 64, 0.92, true);
    // At the top the theme is an octave higher, doubled below by a thin pulse
    // on the other side.
    c.melody(rests(44) + opening, panned(lead, -0.3), 76);
    c.melody(rests(44) + opening, panned(pulseVoice(0.125, 0.1, {0.004, 0.06, 0.7, 0.05}), 0.5), 64);
    const Voice arp = panned(pulseVoice(0.125, 0.07, {0.002, 0.04, 0.4, 0.03}), 0.4);
    c.arpeggio("0121", 0.5, arp, 52, 0, 20, 0.1);
    c.arpeggio("0123", 0.5, arp, 52, 20, 36, 0.35);
    c.arpeggio("0121", 0.5, panned(arp, 0.0), 52, 36, 44, 0.6);
    c.arpeggio("0123", 0.5, arp, 52, 44, 52, 0.35);
    const Voice bass = triangleVoice(0.42, {0.003, 0.05, 0.7, 0.03});
    c.bass("RORORORO", bass, 40, 0, 20);
    c.bass("RRRRRRRR", bass, 40, 20, 36);
    c.bass("R_______", triangleVoice(0.42, {0.02, 0.3, 0.7, 0.2}), 40, 36, 44);
    c.bass("RORORORO", bass, 40, 44, 52);
    c.drums("k...h.h.s...h.h.", 0.75, 0, 20);
    c.drums("k.......s.......", 0.7, 20, 36);
    c.drums("..h...h...h...h.", 0.6, 20, 36);
    c.drums("k...............", 0.5, 36, 42);
    c.drums("k...s...s.s.s.s.", 0.5, 42, 43);
    c.drums("s.s.s.s.ssssssss", 0.55, 43, 44);
    c.drums("k...h.h.s...h.h.", 0.75, 44, 52);
    for (int bar : {8, 20, 44}) c.drums("c...............", 0.6, bar, bar + 1);
    return c.sound("bgm/vezaz.wav", 0.476, 0.4, 3);
}

// Site: the sealed Site in B phrygian; a wavering ghost of a tune and a far
// bell (A), then the hum and tick of machines that never stopped, with a low
// chant over them (B), and the second half of the tune again (A').
Sound site() {
    Composer c(loopSong("site", 80, 32, 47, kPhrygian,
                        "1 2 1 7 | 1 2 5 1 | 4 2 1 1 |"
                        "1 2 1 2 | 6 6 7 7 | 4 4 2 2 |"
                        "1 2 5 1 | 4 2 1 1"));
    const std::string tune =
        "5:3 4 2:4 | 2:3 3 4:2 2:2 | 1:2 r:2 5:2 6:2 | 7:6 r:2 |"
        "8:2 7:2 5:2 2:2 | 9:4 8:2 6:2 | 5:3 6 5:2 3:2 | 1:8 |"
        "4:2 6:2 8:2 9:2 | 9:4 r:2 2:2 | 1:2 2:2 1:2 0:2 | 1:6 r:2 |";
    const std::string secondHalf =
        "8:2 7:2 5:2 2:2 | 9:4 8:2 6:2 | 5:3 6 5:2 3:2 | 1:8 |"
        "4:2 6:2 8:2 9:2 | 9:4 r:2 2:2 | 1:2 2:2 1:2 0:2 | 1:6 r:2 |";
    const std::string ghost = tune + rests(12) + secondHalf;
    // The same tune a hair sharp on the other side: the beating makes it shimmer
    // and drift between the ears.
    c.melody(ghost, panned(withVibrato(pulseVoice(0.125, 0.17, {0.06, 0.2, 0.7, 0.3}), 0.45, 3.2, 0.05), -0.35), 71);
    c.melody(ghost, panned(withVibrato(pulseVoice(0.125, 0.07, {0.06, 0.2, 0.7, 0.3}), 0.45, 2.9, 0.05), 0.65), 71,
             0.92, true, 0.08);
    const std::string chant =
        "r:8 | r:8 | 1:4 2:4 | r:8 |"
        "6:4 5:2 3:2 | 1:6 r:2 | 2:4 4:2 7:2 | 6:6 r:2 | 8:4 7:2 6:2 | 4:6 r:2 | 2:2 4:2 6:2 9:2 | 8:6 r:2 |";
    c.melody(rests(12) + chant + rests(8),
             panned(withVibrato(triangleVoice(0.3, {0.15, 0.3, 0.7, 0.4}), 0.2, 3.0, 0.3), -0.15), 59);
    c.melody(rests(12) + chant + rests(8), panned(pulseVoice(0.5, 0.04, {0.1, 0.2, 0.6, 0.3}), 0.45), 59, 0.9, true,
             12, 1.0);
    c.pad(triangleVoice(0.07, {0.6, 0.6, 0.8, 0.9}), 59, 0, 32, 1.0, 0.5);
    const Voice bass = triangleVoice(0.35, {0.02, 0.3, 0.6, 0.3});
    c.bass("R___F___", bass, 35, 0, 12);
    c.bass("R_______", triangleVoice(0.35, {0.3, 0.3, 0.7, 0.5}), 35, 12, 24);
    c.bass("R___F___", bass, 35, 24, 32);
    // The hum: two low sines a tenth of a semitone apart, one on each side.
    for (int bar : {12, 16, 20}) {
        c.note(bar * 8, 30, 47, panned(sineVoice(0.1, {1.5, 1.0, 0.9, 1.8}), -0.6));
        c.note(bar * 8, 30, 47.1, panned(sineVoice(0.1, {1.5, 1.0, 0.9, 1.8}), 0.6));
    }
    for (int bar : {0, 4, 8, 12, 20, 24, 28}) {
        // A low bell: a fundamental and two soft inharmonic partials. In the
        // machine rooms it tolls a half step high, on the scale's dark second.
        const double root = (bar == 12 || bar == 20) ? 48 : 47;
        c.note(bar * 8, 6, root, sineVoice(0.16, {0.002, 2.5, 0.0, 0.5}), 1.0, true);
        c.note(bar * 8, 6, root + 19.0, sineVoice(0.05, {0.002, 1.5, 0.0, 0.4}), 1.0, true);
        c.note(bar * 8, 6, root + 27.4, sineVoice(0.03, {0.002, 1.0, 0.0, 0.3}), 1.0, true);
    }
    for (int from : {1, 5, 9, 17, 21, 25, 29}) c.drums("k.k.............", 0.35, from, from + 3);
    c.drums("h...h...h...h...", 0.3, 12, 24);
    return c.sound("bgm/site.wav", 0.5, 0.4, 3);
}

// Combat: fast and hard in A minor with a galloping bass and full drums. The
// charge (A), a call and answer between two blades from either side (B), a
// break of drums and toms that gathers into a roll (C), and the charge again
// (A'), whose last bar leads straight back into the first.
Sound combat() {
    Composer c(loopSong("combat", 152, 64, 57, kMinor,
                        "1 6 7 1 | 1 6 7 5M | 4 5M 1 1 | 6 7 5M 5M | 1 6 7 1 | 4 5M 1 1 |"
                        "6 7 1 1 | 6 7 5M 5M | 4 5M 6 3 | 4 2 5M 5M |"
                        "1 1 6 6 | 4 4 5M 5M |"
                        "1 6 7 1 | 1 6 7 5M | 4 5M 1 1 | 6 7 5M 5M"));
    const std::string charge =
        "1 1 5:2 3:2 1:2 | 6:2 5:2 3:3 r | 7:2 9:2 11:2 9:2 | 8:4 r:2 5:2 |"
        "1 1 5:2 3:2 1:2 | 6:2 8:2 10:3 r | 9:2 11:2 9:2 7:2 | 7#:4 5:2 r:2 |"
        "4:2 6:2 8:2 11:2 | 12:2 11:2 9:2 7#:2 | 8:3 10 12:2 10:2 | 8:6 r:2 |";
    const std::string theme = charge +
                              "10:2 8:2 6:2 8:2 | 11:2 9:2 7:2 9:2 | 7#:2 9:2 12:4 | 12:2 11:2 9:2 7#:2 |"
                              "8 8 12:2 10:2 8:2 | 6:2 8:2 10:3 r | 9:2 7:2 5:2 7:2 | 8:4 r:4 |"
                              "4:2 6:2 8:2 6:2 | 5:2 7#:2 9:2 12:2 | 8:3 5 3:2 1:2 | 1:4 r:2 5 7# |";
    const std::string callLeft =
        "6:2 5:2 6 8 10:2 | r:8 | 8:3 7 8:2 10:2 | r:8 | 6:2 5:2 6 8 10:2 | r:8 | 7#:3 9 12:2 9:2 | r:8 |"
        "4:2 6:2 8:2 11:2 | 12:3 11 9:2 7#:2 | 10:2 8:2 6:2 8:2 | 10:3 12 10:2 7:2 |"
        "11:2 10:2 8:2 6:2 | 9:2 8:2 6:2 4:2 | 5:2 7#:2 9:2 12:2 | 11:2 9:2 7#:2 5:2 |";
    const std::string answerRight =
        "r:8 | 9:2 7:2 5:2 7:2 | r:8 | 12:2 10:2 8:4 | r:8 | 11:2 9:2 7:2 9:2 | r:8 | 12:2 11:2 9:2 7#:2 |"
        "1:2 4:2 6:2 8:2 | 9:3 9 7#:2 5:2 | 8:2 6:2 3:2 6:2 | 7:3 10 7:2 5:2 |"
        "8:2 6:2 4:2 1:2 | 6:2 4:2 2:2 1:2 | 2:2 5:2 7#:2 9:2 | 9:2 7#:2 5:2 2:2 |";
    const std::string rise = "r:8 | r:8 | r:8 | r:8 | 4:4 6:4 | 8:4 11:4 | 12:6 11:2 | 9:2 7#:2 r:2 5 7# |";
    const std::string recharge =
        "10:2 8:2 6:2 8:2 | 11:2 9:2 7:2 9:2 | 7#:2 9:2 12:4 | 5:2 4:2 2:2 0#:2 |";
    const Voice lead = panned(pulseVoice(0.5, 0.17, {0.003, 0.05, 0.7, 0.04}), -0.2);
    c.melody(theme + rests(16) + rise + charge + recharge, lead, 69);
    c.melody(rests(24) + callLeft + rests(24), panned(lead, -0.6), 69);
    c.melody(rests(24) + answerRight + rests(24), panned(pulseVoice(0.25, 0.15, {0.003, 0.05, 0.7, 0.04}), 0.6),
             69);
    // The charge the second time has a thin voice an octave up, to the right.
    c.melody(rests(48) + charge + recharge, panned(pulseVoice(0.125, 0.06, {0.003, 0.05, 0.6, 0.04}), 0.45), 69,
             0.85, true, 12);
    const Voice arp = panned(pulseVoice(0.25, 0.05, {0.002, 0.03, 0.4, 0.02}), 0.35);
    c.arpeggio("0123", 0.5, arp, 57, 0, 24, 0.2);
    c.arpeggio("0213", 0.5, arp, 57, 24, 40, 0.4);
    c.arpeggio("0123", 0.5, arp, 57, 44, 64, 0.3);
    const Voice bass = triangleVoice(0.45, {0.002, 0.04, 0.7, 0.02});
    c.bass("RRORRFRO", bass, 33, 0, 24);
    c.bass("RORFRORF", bass, 33, 24, 40);
    c.bass("R.RRR.RO", bass, 33, 40, 48);
    c.bass("RRORRFRO", bass, 33, 48, 64);
    c.drums("k.h.s.h.k.k.s.hh", 0.85, 0, 24);
    c.drums("k.h.s.hkk.h.s.h.", 0.8, 24, 40);
    c.drums("t...m...t.t.m...", 0.8, 40, 46);
    c.drums("k.......k.......", 0.6, 40, 46);
    c.drums("s.s.s.s.s.s.s.s.", 0.6, 46, 47);
    c.drums("ssssssssssssssss", 0.7, 47, 48);
    c.drums("k.h.s.h.k.k.s.hh", 0.85, 48, 64);
    for (int bar : {0, 8, 16, 24, 32, 48, 56}) c.drums("c...............", 0.7, bar, bar + 1);
    return c.sound("bgm/combat.wav", 0.296, 0.3, 2);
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
    return c.sound("bgm/ending.wav", 0.3, 0.25, 2);
}

}  // namespace

std::vector<Sound (*)()> musicMakers() { return {home, prologue, surface, cave, tower, site, combat, ending}; }

}  // namespace audio_gen
