#pragma once
// A step sequencer over the synthesizer. Songs are written in scale degrees
// ("5:2" is the fifth degree for two steps, "7#" a raised seventh, "r:4" a rest,
// "|" a bar line that is checked), over one chord per bar.
#include <string>
#include <string_view>
#include <vector>

#include "synth.h"

namespace audio_gen {

struct SongForm {
    std::string name;
    double bpm = 120;     // quarter notes per minute
    int stepsPerBar = 8;  // a step is an eighth note
    int bars = 16;
    bool loop = true;
    int root = 60;                 // midi note of degree 1 in the middle octave
    std::vector<int> scale;        // seven semitone offsets
    std::string chords;            // one chord per bar: "1 5 6 4 | 5M ..." (M/m force the third)
    double tail = 0;               // seconds of ring-out after a non-looping song
};

struct Chord {
    int degree = 1;
    int thirdAdjust = 0;
};

class Composer {
public:
    explicit Composer(SongForm form);

    double stepSeconds() const { return _step; }
    int totalSteps() const { return _form.stepsPerBar * _form.bars; }
    const SongForm& form() const { return _form; }
    const Chord& chordAt(int bar) const { return _chords[static_cast<std::size_t>(bar % _form.bars)]; }

    // Midi note of a scale degree (1-based, any octave) relative to `base`, the
    // midi note of degree 1 in the wanted octave.
    int degreeMidi(int degree, int base) const;
    // Midi note of chord tone `index` (0 root, 1 third, 2 fifth, 3 octave) of a bar.
    int chordTone(int bar, int index, int base) const;

    void note(double step, double lengthSteps, double midi, const Voice& v, double velocity = 1.0,
              bool toEchoBus = false);
    // The melody text over the whole song; aborts the build on a bar of wrong length.
    void melody(std::string_view text, const Voice& v, int base, double gate = 0.92, bool toEchoBus = false,
                double transpose = 0.0, double delaySteps = 0.0, double velocity = 1.0);
    // One pattern per bar, each character a sub-step: R root, T third, F fifth,
    // O octave, _ holds the previous note, . rest.
    void bass(std::string_view pattern, const Voice& v, int base, int fromBar = 0, int toBar = -1);
    // Chord tones cycling through `shape` (indexes 0-3), `rate` steps per note.
    void arpeggio(std::string_view shape, double rate, const Voice& v, int base, int fromBar = 0, int toBar = -1);
    // The bar's chord held as three voices.
    void pad(const Voice& v, int base, int fromBar = 0, int toBar = -1, double velocity = 1.0);
    // Drum pattern per bar: k kick, s snare, h hat, o open hat, c crash, . nothing.
    void drums(std::string_view pattern, double level, int fromBar = 0, int toBar = -1);

    // Mixes the buses and returns normalised samples.
    std::vector<float> finish(double echoDelay = 0.0, double echoFeedback = 0.0, int echoCount = 0);

private:
    SongForm _form;
    std::vector<Chord> _chords;
    double _step;
    Buffer _main;
    Buffer _echoBus;
};

void drumHit(Buffer& b, double t, char kind, double level);

}  // namespace audio_gen
