// The twenty sound effects, each a short gesture of its own: a tick for the
// interface, thuds and chimes for exploring, whooshes, impacts and fanfares
// for fights.
#include <cstdint>

#include "composer.h"
#include "sounds.h"
#include "synth.h"

namespace audio_gen {

namespace {

// Effects all start from this zero-length buffer. They layer their gestures by rendering several
// tones into it, each with its own start time in seconds, so a sound's timing lives in those start
// times rather than in the order of the calls.
Buffer fresh() { return Buffer(0, false); }

// Finishes an effect: pads the front, scales the result to `peak` and attaches the output path.
// Because of the scaling, voice levels within an effect only set the balance between its layers;
// how loud it is next to other effects is decided by `peak`. The format is left at the default in
// Sound, which has to agree with the kShortFormat rate used for the padding.
Sound done(const char* path, Buffer& b, double peak = 0.8) {
    // `auto` takes a copy, so the padding and scaling below leave the buffer as it was.
    auto s = b.samples();
    // A few milliseconds of silence so the player's start never clips the attack.
    s.insert(s.begin(), static_cast<std::size_t>(0.004 * kShortFormat.rate), 0.0f);
    normalize(s, peak);
    return {path, std::move(s)};
}

// Takes a double, so pitches between two semitones work as well; flee() relies on that.
double n(double midi) { return midiToHz(midi); }

Sound click() {
    auto b = fresh();
    // The last argument is the pitch the tone glides to: 1760 down to 1320 Hz is a ratio of 3:4, a
    // falling fourth.
    renderTone(b, 0, 0.012, 1760, pulseVoice(0.5, 0.5, {0.001, 0.01, 0.0, 0.008}), 1.0, 1320);
    return done("sfx/ui/click.wav", b, 0.6);
}

Sound openPanel() {
    auto b = fresh();
    const Voice v = pulseVoice(0.25, 0.4, {0.002, 0.05, 0.5, 0.04});
    renderTone(b, 0.00, 0.05, n(72), v);
    renderTone(b, 0.05, 0.08, n(79), v);
    renderTone(b, 0.0, 0.14, 420, triangleVoice(0.3, {0.003, 0.1, 0.3, 0.05}), 1.0, 880);
    return done("sfx/ui/open_panel.wav", b, 0.6);
}

// The mirror of openPanel(): same voices and timing, with the two notes swapped and the glide
// reversed. Change both together or they stop sounding like a pair.
Sound closePanel() {
    auto b = fresh();
    const Voice v = pulseVoice(0.25, 0.4, {0.002, 0.05, 0.5, 0.04});
    renderTone(b, 0.00, 0.05, n(79), v);
    renderTone(b, 0.05, 0.08, n(72), v);
    renderTone(b, 0.0, 0.14, 880, triangleVoice(0.3, {0.003, 0.1, 0.3, 0.05}), 1.0, 420);
    return done("sfx/ui/close_panel.wav", b, 0.6);
}

Sound footstep() {
    auto b = fresh();
    Voice dirt = noiseVoice(0.5, {0.001, 0.06, 0.0, 0.02}, 2500);
    dirt.lowpass = 900;
    renderTone(b, 0, 0.07, 1, dirt);
    Voice thud = triangleVoice(0.6, {0.001, 0.05, 0.0, 0.02});
    thud.steppedTriangle = false;
    renderTone(b, 0, 0.05, 110, thud, 1.0, 60);
    return done("sfx/explore/footstep.wav", b, 0.65);
}

Sound pickup() {
    auto b = fresh();
    const Voice v = pulseVoice(0.25, 0.4, {0.002, 0.04, 0.6, 0.05});
    const double notes[] = {72, 76, 79, 84};
    // Notes start every 45 ms and last 40 ms, so the fifth slot falls at 4 * 0.045 = 0.18 s, which
    // is where the longer top note below comes in.
    for (int i = 0; i < 4; ++i) renderTone(b, i * 0.045, 0.04, n(notes[i]), v);
    renderTone(b, 0.18, 0.12, n(88), pulseVoice(0.125, 0.25, {0.002, 0.1, 0.3, 0.1}));
    return done("sfx/explore/pickup.wav", b);
}

Sound drop() {
    auto b = fresh();
    Voice v = triangleVoice(0.6, {0.001, 0.15, 0.0, 0.04});
    renderTone(b, 0, 0.16, 320, v, 1.0, 110);
    Voice rattle = noiseVoice(0.25, {0.001, 0.08, 0.0, 0.03}, 5000);
    // Starts at 0.09 s, while the falling tone is still sounding, so the rattle overlaps the fall
    // instead of following it.
    renderTone(b, 0.09, 0.06, 1, rattle);
    return done("sfx/explore/drop.wav", b, 0.7);
}

Sound useItem() {
    auto b = fresh();
    Voice v = pulseVoice(0.5, 0.35, {0.005, 0.1, 0.6, 0.1});
    v.vibratoDepth = 0.6;
    v.vibratoRate = 14;
    v.vibratoDelay = 0;
    renderTone(b, 0, 0.25, n(67), v, 1.0, n(79));
    const Voice sparkle = pulseVoice(0.125, 0.2, {0.001, 0.04, 0.0, 0.02});
    // Alternates between 91 and 96. The starts run from 0.05 to 0.25 s, so the last sparkle begins
    // just as the octave slide ends.
    for (int i = 0; i < 5; ++i) renderTone(b, 0.05 + i * 0.05, 0.03, n(91 + (i % 2) * 5), sparkle);
    return done("sfx/explore/use_item.wav", b);
}

Sound talk() {
    auto b = fresh();
    // A short murmur of syllables at speech-like pitches.
    const double pitches[] = {64, 67, 62, 66, 69};
    // Paired by index with `pitches`; the loop count of 5 has to match both arrays.
    const double lengths[] = {0.05, 0.04, 0.06, 0.035, 0.07};
    double t = 0;
    // Syllables differ in length, so the start time is accumulated instead of computed from i.
    // With the 15 ms gaps they begin at 0, 0.065, 0.12, 0.195 and 0.245 s.
    for (int i = 0; i < 5; ++i) {
        Voice v = pulseVoice(i % 2 ? 0.25 : 0.5, 0.35, {0.004, 0.02, 0.7, 0.02});
        // Each syllable sags by one semitone over its length.
        renderTone(b, t, lengths[i], n(pitches[i]), v, 1.0, n(pitches[i] - 1));
        t += lengths[i] + 0.015;
    }
    return done("sfx/explore/talk.wav", b, 0.6);
}

Sound mapOpen() {
    auto b = fresh();
    // Paper: three soft rustles, then a low tone as the map lies flat.
    for (int i = 0; i < 3; ++i) {
        // The noise setting drops with each rustle: 7000, 5500, then 4000. The third one starts at
        // 0.14 s and lasts 0.06 s, so it ends where the low tone begins.
        Voice rustle = noiseVoice(0.3, {0.01, 0.05, 0.2, 0.04}, 7000 - i * 1500);
        rustle.lowpass = 3000;
        renderTone(b, i * 0.07, 0.06, 1, rustle);
    }
    renderTone(b, 0.2, 0.12, n(60), triangleVoice(0.35, {0.01, 0.1, 0.4, 0.1}));
    return done("sfx/explore/map_open.wav", b, 0.6);
}

Sound roomEnter() {
    auto b = fresh();
    renderTone(b, 0.0, 0.2, n(79), sineVoice(0.4, {0.002, 0.35, 0.0, 0.2}));
    renderTone(b, 0.12, 0.3, n(86), sineVoice(0.35, {0.002, 0.45, 0.0, 0.25}));
    // A quiet partial at 2.76 times the second note. Not being a whole multiple, it is inharmonic
    // and gives the chime a bell-like colour.
    renderTone(b, 0.12, 0.3, n(86) * 2.76, sineVoice(0.05, {0.002, 0.2, 0.0, 0.1}));
    // Works on what the buffer already holds, so it has to follow the tones; anything rendered
    // after it would get no repeats.
    echo(b, 0.11, 0.35, 2);
    return done("sfx/explore/room_enter.wav", b, 0.6);
}

Sound battleStart() {
    auto b = fresh();
    // A rising rush, then a low minor stab.
    renderTone(b, 0, 0.45, 1, noiseVoice(0.3, {0.3, 0.1, 0.8, 0.05}, 1500), 1.0, 12);
    const Voice stab = pulseVoice(0.5, 0.25, {0.003, 0.3, 0.5, 0.3});
    // A, E, A and C, an A minor chord. The stab, the boom and the crash of noise all start at 0.45
    // s, the length of the rush; if that length changes, move all three.
    for (double m : {45.0, 52.0, 57.0, 60.0}) renderTone(b, 0.45, 0.45, n(m), stab);
    Voice boom = triangleVoice(0.7, {0.001, 0.3, 0.0, 0.1});
    boom.steppedTriangle = false;
    renderTone(b, 0.45, 0.35, 90, boom, 1.0, 40);
    renderTone(b, 0.45, 0.5, 1, noiseVoice(0.2, {0.001, 0.5, 0.0, 0.2}, 14000));
    return done("sfx/combat/battle_start.wav", b, 0.85);
}

Sound attack() {
    auto b = fresh();
    // A blade through the air: a noise sweep falling from bright to dull.
    Voice whoosh = noiseVoice(0.5, {0.03, 0.1, 0.4, 0.06}, 16000);
    // For the sweep only the ratio of the two values counts here: it ends at 0.15 of where it
    // began. battleStart() rises the same way, from 1 to 12.
    renderTone(b, 0, 0.14, 1, whoosh, 1.0, 0.15);
    return done("sfx/combat/attack.wav", b, 0.7);
}

Sound hit() {
    auto b = fresh();
    renderTone(b, 0, 0.08, 1, noiseVoice(0.6, {0.001, 0.07, 0.0, 0.03}, 11000));
    // Falls two octaves, from 220 to 55 Hz, under the burst of noise.
    renderTone(b, 0, 0.12, 220, pulseVoice(0.5, 0.45, {0.001, 0.1, 0.0, 0.03}), 1.0, 55);
    return done("sfx/combat/hit.wav", b, 0.85);
}

Sound miss() {
    auto b = fresh();
    // A lighter, higher swish with nothing at its end, and a tiny falling blip.
    renderTone(b, 0, 0.12, 1, noiseVoice(0.3, {0.05, 0.05, 0.5, 0.07}, 20000), 1.0, 0.5);
    renderTone(b, 0.13, 0.06, n(76), pulseVoice(0.125, 0.2, {0.002, 0.05, 0.0, 0.03}), 1.0, n(70));
    return done("sfx/combat/miss.wav", b, 0.6);
}

Sound skill() {
    auto b = fresh();
    Voice v = pulseVoice(0.25, 0.3, {0.002, 0.04, 0.6, 0.04});
    const double notes[] = {69, 73, 76, 81, 85, 88};
    // An A major arpeggio over two octaves. Six notes of 0.05 s fill 0.3 s, and the ringing A at
    // 93 takes over exactly there, completing the run.
    for (int i = 0; i < 6; ++i) renderTone(b, i * 0.05, 0.05, n(notes[i]), v);
    Voice ring = pulseVoice(0.5, 0.25, {0.01, 0.3, 0.3, 0.2});
    ring.vibratoDepth = 0.5;
    ring.vibratoRate = 9;
    ring.vibratoDelay = 0;
    renderTone(b, 0.3, 0.25, n(93), ring);
    renderTone(b, 0, 0.5, 1, noiseVoice(0.06, {0.2, 0.2, 0.5, 0.1}, 18000));
    return done("sfx/combat/skill.wav", b);
}

Sound heal() {
    auto b = fresh();
    const double notes[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) {
        // Notes last 0.12 s but start 0.09 s apart, so neighbours overlap and blend into a chord.
        renderTone(b, i * 0.09, 0.12, n(notes[i]), triangleVoice(0.35, {0.01, 0.15, 0.5, 0.2}));
        renderTone(b, i * 0.09, 0.12, n(notes[i] + 12), sineVoice(0.08, {0.01, 0.15, 0.4, 0.2}));
    }
    // The delay equals the spacing of the notes, so each repeat lands on the beat of a later note.
    // Keep the two values the same when changing the tempo.
    echo(b, 0.09, 0.3, 2);
    return done("sfx/combat/heal.wav", b, 0.7);
}

Sound status() {
    auto b = fresh();
    Voice v = pulseVoice(0.125, 0.35, {0.01, 0.1, 0.7, 0.1});
    v.vibratoDepth = 1.5;
    v.vibratoRate = 7;
    v.vibratoDelay = 0;
    renderTone(b, 0, 0.35, n(63), v, 1.0, n(58));
    // Three semitones above the first voice and falling by the same five, so the minor third
    // between them holds all the way down. Only the first voice wavers.
    renderTone(b, 0, 0.35, n(66), pulseVoice(0.5, 0.12, {0.01, 0.1, 0.6, 0.1}), 1.0, n(61));
    return done("sfx/combat/status.wav", b, 0.65);
}

Sound flee() {
    auto b = fresh();
    // Quick scurrying steps that fall away.
    const Voice v = pulseVoice(0.5, 0.3, {0.002, 0.03, 0.5, 0.02});
    // Steps of 2.5 semitones, from 84 down to 66.5, so every other note lies between two keys.
    for (int i = 0; i < 8; ++i) renderTone(b, i * 0.05, 0.03, n(84 - i * 2.5), v);
    // Spaced at twice the interval of the notes, so four footfalls cover all eight, one on every
    // second note.
    for (int i = 0; i < 4; ++i) renderTone(b, i * 0.1, 0.04, 1, noiseVoice(0.15, {0.001, 0.03, 0.0, 0.02}, 4000));
    return done("sfx/combat/flee.wav", b, 0.65);
}

Sound victory() {
    auto b = fresh();
    const Voice lead = pulseVoice(0.25, 0.3, {0.003, 0.05, 0.8, 0.08});
    const double call[] = {67, 72, 76};
    // The fanfare sits on a grid of 0.11 s: three notes here, one over two slots from 0.33, one at
    // 0.55, and the held chord in the seventh slot at 0.66.
    for (int i = 0; i < 3; ++i) renderTone(b, i * 0.11, 0.09, n(call[i]), lead);
    renderTone(b, 0.33, 0.2, n(79), lead);
    renderTone(b, 0.55, 0.1, n(76), lead);
    // A copy of the lead, so the longer release and the vibrato touch only the final note.
    Voice held = lead;
    held.vibratoDepth = 0.25;
    held.vibratoDelay = 0.2;
    held.env.release = 0.5;
    renderTone(b, 0.66, 1.0, n(84), held);
    for (double m : {60.0, 64.0, 67.0}) {
        renderTone(b, 0.66, 1.0, n(m), pulseVoice(0.5, 0.1, {0.01, 0.2, 0.7, 0.5}));
    }
    renderTone(b, 0.66, 1.0, n(48), triangleVoice(0.45, {0.01, 0.2, 0.8, 0.5}));
    renderTone(b, 0.0, 0.33, n(48), triangleVoice(0.35, {0.005, 0.1, 0.6, 0.05}));
    // The crash comes from the same drum code the music uses, placed on the held chord.
    drumHit(b, 0.66, 'c', 0.8);
    return done("sfx/combat/victory.wav", b, 0.85);
}

Sound defeat() {
    auto b = fresh();
    // A slow chromatic fall that sinks below the staff.
    const double fall[] = {67, 66, 65, 64};
    // Four notes 0.32 s apart end at 1.28 s, where the last low tone enters. Each sounds for 0.28
    // s, and its release of 0.12 s bridges the gap to the next.
    for (int i = 0; i < 4; ++i) {
        Voice v = pulseVoice(0.125, 0.3, {0.01, 0.1, 0.7, 0.12});
        v.vibratoDepth = 0.3;
        v.vibratoDelay = 0.1;
        renderTone(b, i * 0.32, 0.28, n(fall[i]), v);
        renderTone(b, i * 0.32, 0.28, n(fall[i] - 12), triangleVoice(0.3, {0.01, 0.1, 0.7, 0.12}));
    }
    Voice last = triangleVoice(0.5, {0.02, 0.6, 0.5, 0.6});
    renderTone(b, 1.28, 0.7, n(40), last, 1.0, n(38));
    // An octave above the tone before it and sliding down the same whole tone, so the two stay in
    // octaves.
    renderTone(b, 1.28, 0.7, n(52), pulseVoice(0.125, 0.12, {0.02, 0.6, 0.4, 0.6}), 1.0, n(50));
    return done("sfx/combat/defeat.wav", b, 0.75);
}

}  // namespace

// An effect is built only if it is called here. The whole set is rendered before main writes any
// of it, in a single job; the order is free, since each Sound carries its own path.
std::vector<Sound> makeEffects() {
    return {click(),  openPanel(), closePanel(), footstep(), pickup(), drop(),  useItem(),
            talk(),   mapOpen(),   roomEnter(),  battleStart(), attack(), hit(),  miss(),
            skill(),  heal(),      status(),     flee(),     victory(), defeat()};
}

}  // namespace audio_gen
