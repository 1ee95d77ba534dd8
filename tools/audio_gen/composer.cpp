/*
 * Turns a song written as short text patterns into audio samples. Construction checks the scale
 * and chord list and sizes two buffers, a dry mix and an echo bus; the part methods then read
 * their patterns, turn scale degrees and chord tones into MIDI pitches and add tones at times
 * counted in steps. Drum hits bypass the pitch logic and go straight into the dry mix. Parts can
 * be added in any order, but finish, or sound which wraps it, has to come last because it merges
 * the buffers and gives the samples away. Malformed song text ends the program with a message.
 */
#include "composer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace audio_gen {

namespace {

[[noreturn]] void die(const std::string& song, const std::string& what) {
    std::fprintf(stderr, "audio_gen: %s: %s\n", song.c_str(), what.c_str());
    std::exit(2);
}

// Rounds toward negative infinity for positive b, where plain division truncates toward zero:
// floorDiv(-1, 7) is -1, not 0. Degrees below the tonic need this to land in the octave beneath.
int floorDiv(int a, int b) { return (a >= 0) ? a / b : -((-a + b - 1) / b); }

// A bar sign ends the current token and is also a token itself, so "1|2" gives "1", "|", "2"
// without needing spaces.
std::vector<std::string> tokens(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '|') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            if (c == '|') out.emplace_back("|");
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace

// A step is half a beat: 0.25 seconds at 120 bpm. Members initialise in declaration order, so
// _echoBus, which takes its length from _main, must be declared after it.
Composer::Composer(SongForm form)
    : _form(std::move(form)),
      _step(30.0 / _form.bpm),
      _main(static_cast<std::size_t>(
                std::llround(_form.stepsPerBar * _form.bars * (30.0 / _form.bpm) * _form.format.rate)),
            _form.loop, _form.format.rate, _form.format.channels),
      _echoBus(_main.frames(), _form.loop, _form.format.rate, _form.format.channels) {
    // Has to precede the chord loop, since degreeMidi indexes the scale with positions 0 to 6.
    if (_form.scale.size() != 7) die(_form.name, "scale needs seven degrees");
    for (const auto& t : tokens(_form.chords)) {
        if (t == "|") continue;
        Chord c;
        c.degree = std::atoi(t.c_str());
        const char last = t.back();
        // Size of the scale's own third on this degree, in semitones. A suffix changes only a
        // third of the opposite quality: in a major scale "2M" finds 3 and adds 1, while "5M"
        // finds 4 and stays as it is.
        const int natural = degreeMidi(c.degree + 2, 0) - degreeMidi(c.degree, 0);
        if (last == 'M' && natural == 3) c.thirdAdjust = 1;
        if (last == 'm' && natural == 4) c.thirdAdjust = -1;
        _chords.push_back(c);
    }
    if (static_cast<int>(_chords.size()) != _form.bars) die(_form.name, "one chord per bar expected");
}

// Degrees count from 1 and may leave the octave either way. Degree 8 gives idx 7, octave 1,
// position 0, which is the tonic 12 semitones up; degree 0 gives idx -1, octave -1, position 6,
// the seventh below the base.
int Composer::degreeMidi(int degree, int base) const {
    const int idx = degree - 1;
    const int oct = floorDiv(idx, 7);
    const int pos = idx - oct * 7;
    return base + 12 * oct + _form.scale[static_cast<std::size_t>(pos)];
}

// Indexes 0 to 2 are root, third and fifth, and 3 is the root an octave up. The chord's major or
// minor override touches the third alone.
int Composer::chordTone(int bar, int index, int base) const {
    const Chord& c = chordAt(bar);
    switch (index % 4) {
        case 0: return degreeMidi(c.degree, base);
        case 1: return degreeMidi(c.degree + 2, base) + c.thirdAdjust;
        case 2: return degreeMidi(c.degree + 4, base);
        default: return degreeMidi(c.degree, base) + 12;
    }
}

void Composer::note(double step, double lengthSteps, double midi, const Voice& v, double velocity, bool toEchoBus) {
    renderTone(toEchoBus ? _echoBus : _main, step * _step, lengthSteps * _step, midiToHz(midi), v, velocity);
}

// Tokens read as degree, accidentals, then an optional length in steps: "5#:2" is degree 5 raised
// a semitone for two steps, and "r" rests. The gate shortens the sounding note and delaySteps
// shifts it, but neither moves pos, so bar checks still count written lengths.
void Composer::melody(std::string_view text, const Voice& v, int base, double gate, bool toEchoBus, double transpose,
                      double delaySteps, double velocity) {
    double pos = 0;
    double barStart = 0;
    int bar = 0;
    auto closeBar = [&] {
        // Fractional lengths add up with rounding error, hence the tolerance instead of an exact
        // comparison.
        if (std::abs((pos - barStart) - _form.stepsPerBar) > 1e-9) {
            std::ostringstream m;
            m << "melody bar " << (bar + 1) << " lasts " << (pos - barStart) << " steps, not " << _form.stepsPerBar;
            die(_form.name, m.str());
        }
        barStart = pos;
        ++bar;
    };
    for (const auto& t : tokens(text)) {
        if (t == "|") {
            closeBar();
            continue;
        }
        const auto colon = t.find(':');
        const std::string pitch = t.substr(0, colon);
        const double len = colon == std::string::npos ? 1.0 : std::atof(t.c_str() + colon + 1);
        // atof returns 0 for text that is not a number, so "5:x" stops here as well as zero and
        // negative lengths.
        if (len <= 0) die(_form.name, "bad length in " + t);
        if (pitch != "r") {
            int accidental = 0;
            std::string digits = pitch;
            while (!digits.empty() && (digits.back() == '#' || digits.back() == 'b')) {
                accidental += digits.back() == '#' ? 1 : -1;
                digits.pop_back();
            }
            const int degree = std::atoi(digits.c_str());
            note(pos + delaySteps, len * gate, degreeMidi(degree, base) + accidental + transpose, v, velocity,
                 toEchoBus);
        }
        pos += len;
    }
    // The closing bar sign is optional: a last bar with content is checked here, and a trailing
    // "|" leaves nothing to close.
    if (pos - barStart > 1e-9) closeBar();
    if (bar != _form.bars) die(_form.name, "melody has " + std::to_string(bar) + " bars");
}

// The pattern is stretched over one bar and repeated up to, but not including, toBar; a negative
// toBar means the end of the song. Underscores hold the preceding letter: with 8 steps per bar,
// "R___F___" plays the root at step 0 and the fifth at step 4, each for 4 * 0.95 = 3.8 steps.
// Other characters are rests.
void Composer::bass(std::string_view pattern, const Voice& v, int base, int fromBar, int toBar) {
    if (toBar < 0) toBar = _form.bars;
    const double sub = static_cast<double>(_form.stepsPerBar) / static_cast<double>(pattern.size());
    for (int bar = fromBar; bar < toBar; ++bar) {
        std::size_t i = 0;
        while (i < pattern.size()) {
            const char c = pattern[i];
            int idx = -1;
            if (c == 'R') idx = 0;
            else if (c == 'T') idx = 1;
            else if (c == 'F') idx = 2;
            else if (c == 'O') idx = 3;
            std::size_t j = i + 1;
            while (j < pattern.size() && pattern[j] == '_') ++j;
            if (idx >= 0) {
                note(bar * _form.stepsPerBar + static_cast<double>(i) * sub, static_cast<double>(j - i) * sub * 0.95,
                     chordTone(bar, idx, base), v);
            }
            i = j;
        }
    }
}

void Composer::arpeggio(std::string_view shape, double rate, const Voice& v, int base, int fromBar, int toBar,
                        double spread) {
    if (toBar < 0) toBar = _form.bars;
    // Runs on across bar lines, so a shape whose length does not divide the notes per bar shifts
    // against the bar: with 8 notes and a 3-digit shape, the second bar starts on digit 8 % 3 = 2.
    std::size_t k = 0;
    Voice placed = v;
    for (int bar = fromBar; bar < toBar; ++bar) {
        // rate must be positive for s to advance. The small margin keeps accumulated rounding
        // error from adding an extra note on the next bar line.
        for (double s = 0; s < _form.stepsPerBar - 1e-9; s += rate, ++k) {
            const int idx = shape[k % shape.size()] - '0';
            placed.pan = v.pan + ((k % 2) ? spread : -spread);
            note(bar * _form.stepsPerBar + s, rate * 0.8, chordTone(bar, idx, base), placed);
        }
    }
}

void Composer::pad(const Voice& v, int base, int fromBar, int toBar, double velocity, double spread) {
    if (toBar < 0) toBar = _form.bars;
    // Root stays at the voice's own pan, the third goes to one side and the fifth to the other.
    const double offsets[3] = {0.0, -spread, spread};
    Voice placed = v;
    for (int bar = fromBar; bar < toBar; ++bar) {
        for (int idx = 0; idx < 3; ++idx) {
            placed.pan = v.pan + offsets[idx];
            note(bar * _form.stepsPerBar, _form.stepsPerBar * 0.97, chordTone(bar, idx, base), placed, velocity);
        }
    }
}

// Characters without a case draw nothing, so any of them can serve as a rest in a drum pattern.
void drumHit(Buffer& b, double t, char kind, double level) {
    switch (kind) {
        case 'k': {
            Voice v = triangleVoice(0.9 * level, {0.001, 0.08, 0.0, 0.02});
            v.steppedTriangle = false;
            renderTone(b, t, 0.1, 160.0, v, 1.0, 40.0);
            break;
        }
        // Noise and a short pitched body are layered at the same time and pan so they are heard as
        // one drum.
        case 's': {
            Voice n = noiseVoice(0.5 * level, {0.001, 0.12, 0.0, 0.03}, 9000);
            n.pan = 0.1;
            renderTone(b, t, 0.13, 1.0, n);
            Voice body = triangleVoice(0.35 * level, {0.001, 0.06, 0.0, 0.02});
            body.pan = 0.1;
            renderTone(b, t, 0.06, 220.0, body, 1.0, 150.0);
            break;
        }
        case 'h': {
            Voice n = noiseVoice(0.22 * level, {0.0005, 0.03, 0.0, 0.01}, 0, true);
            n.pan = 0.4;
            renderTone(b, t, 0.03, 1.0, n);
            break;
        }
        case 'o': {
            Voice n = noiseVoice(0.2 * level, {0.0005, 0.2, 0.0, 0.05}, 0, true);
            n.pan = 0.4;
            renderTone(b, t, 0.2, 1.0, n);
            break;
        }
        case 'c': {
            Voice n = noiseVoice(0.35 * level, {0.001, 0.9, 0.0, 0.2}, 16000);
            n.pan = -0.35;
            renderTone(b, t, 0.9, 1.0, n);
            break;
        }
        case 't':
        case 'm': {
            // Toms: a falling sine thump, low on the left of the kit, high on the right.
            const bool low = kind == 't';
            Voice v = sineVoice(0.6 * level, {0.001, 0.18, 0.0, 0.05});
            v.pan = low ? -0.45 : 0.3;
            renderTone(b, t, 0.18, low ? 110.0 : 165.0, v, 1.0, low ? 70.0 : 110.0);
            break;
        }
        default: break;
    }
}

// Each character is one equal slot of the bar: 16 characters over 8 steps make slots of 0.5,
// putting character 4 at step 2. Hits go to _main, so the echo never applies to them.
void Composer::drums(std::string_view pattern, double level, int fromBar, int toBar) {
    if (toBar < 0) toBar = _form.bars;
    const double sub = static_cast<double>(_form.stepsPerBar) / static_cast<double>(pattern.size());
    for (int bar = fromBar; bar < toBar; ++bar) {
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const double step = bar * _form.stepsPerBar + static_cast<double>(i) * sub;
            drumHit(_main, step * _step, pattern[i], level);
        }
    }
}

// Call once, after the last part: out is a reference, and moving from it on return takes the
// samples away from _main.
std::vector<float> Composer::finish(double echoDelay, double echoFeedback, int echoCount) {
    if (echoCount > 0) echo(_echoBus, echoDelay, echoFeedback, echoCount);
    // The mix must be at least as long as the bus before the loop below, which indexes out by the
    // bus's size.
    if (_echoBus.frames() > _main.frames()) _main.resizeFrames(_echoBus.frames());
    auto& out = _main.samples();
    const auto& bus = _echoBus.samples();
    for (std::size_t i = 0; i < bus.size(); ++i) out[i] += bus[i];
    // A one-shot song is cut to its written length plus the tail, fading over at most 2.5 seconds
    // of it; a loop gets neither, as a fade would break the join.
    if (!_form.loop) {
        _main.resizeFrames(static_cast<std::size_t>((totalSteps() * _step + _form.tail) * _form.format.rate));
        fadeOut(_main, std::min(2.5, _form.tail));
    }
    // Subtracts each channel's mean from its interleaved samples, removing any constant offset.
    // This precedes normalize because it shifts the peaks.
    if (_form.loop && _form.centred) {
        const auto channels = static_cast<std::size_t>(_main.channels());
        const std::size_t frames = _main.frames();
        for (std::size_t c = 0; c < channels && frames > 0; ++c) {
            double sum = 0.0;
            for (std::size_t i = 0; i < frames; ++i) sum += out[i * channels + c];
            const auto mean = static_cast<float>(sum / static_cast<double>(frames));
            for (std::size_t i = 0; i < frames; ++i) out[i * channels + c] -= mean;
        }
    }
    normalize(out, 0.85);
    // A loop's buffer runs to tens of megabytes; the song is finished, so hand it over.
    return std::move(out);
}

Sound Composer::sound(std::string relPath, double echoDelay, double echoFeedback, int echoCount) {
    return {std::move(relPath), finish(echoDelay, echoFeedback, echoCount), _form.format};
}

}  // namespace audio_gen
