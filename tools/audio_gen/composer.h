#pragma once
// A step sequencer over the synthesizer. Songs are written in scale degrees
// ("5:2" is the fifth degree for two steps, "7#" a raised seventh, "r:4" a rest,
// "|" a bar line that is checked), over one chord per bar.
#include <string>
#include <string_view>
#include <vector>

#include "sounds.h"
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
    Format format = kShortFormat;
    // Takes each channel's mean level out of a looping song. The drums' and the
    // bass's short attacks leave the mix a little off centre, which only costs
    // headroom; a loop has no silent ends that must stay at zero, so the shift
    // leaves the seam as it was.
    bool centred = false;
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
    // In stereo, successive notes stand `spread` to either side of the voice.
    void arpeggio(std::string_view shape, double rate, const Voice& v, int base, int fromBar = 0, int toBar = -1,
                  double spread = 0.0);
    // The bar's chord held as three voices; in stereo the third and the fifth
    // stand `spread` to either side of the root.
    void pad(const Voice& v, int base, int fromBar = 0, int toBar = -1, double velocity = 1.0, double spread = 0.0);
    // Drum pattern per bar: k kick, s snare, h hat, o open hat, c crash, t low
    // tom, m high tom, . nothing.
    void drums(std::string_view pattern, double level, int fromBar = 0, int toBar = -1);

    // Mixes the buses and returns normalised, interleaved samples; once only.
    std::vector<float> finish(double echoDelay = 0.0, double echoFeedback = 0.0, int echoCount = 0);
    // The finished song as a file of the form's format.
    Sound sound(std::string relPath, double echoDelay = 0.0, double echoFeedback = 0.0, int echoCount = 0);

private:
    SongForm _form;
    std::vector<Chord> _chords;
    double _step;
    Buffer _main;
    Buffer _echoBus;
};

// One drum; in stereo each drum has its place in the kit.
void drumHit(Buffer& b, double t, char kind, double level);

}  // namespace audio_gen
