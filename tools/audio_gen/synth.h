#pragma once
// A small chiptune synthesizer: pulse, triangle, noise and sine voices with
// envelopes, pitch glides and vibrato, mixed into a mono or stereo float buffer.
// Everything is deterministic: the noise comes from a fixed-seed shift register.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audio_gen {

// How a sound is rendered and stored.
struct Format {
    int rate = 22050;
    int channels = 1;
    int bits = 16;  // 16: signed PCM; 8: unsigned PCM
};
// Effects and the short title, prologue and ending tracks.
inline constexpr Format kShortFormat{22050, 1, 16};
// The long loops of the layers and of combat. Five loops of a minute and a half
// in 16-bit stereo would pass 60 MB on their own; 8 bits halve that, and the
// player's WAV decoder reads 8-bit PCM as it does 16-bit (ADPCM it refuses,
// 24-bit it misreads).
inline constexpr Format kLoopFormat{44100, 2, 8};

enum class Wave { pulse, triangle, noise, sine };

struct Envelope {
    double attack = 0.004;
    double decay = 0.06;
    double sustain = 0.7;
    double release = 0.05;
};

struct Voice {
    Wave wave = Wave::pulse;
    double duty = 0.5;          // pulse only
    double gain = 0.25;
    Envelope env;
    double vibratoDepth = 0.0;  // semitones
    double vibratoRate = 5.5;   // Hz
    double vibratoDelay = 0.12; // seconds before the vibrato sets in
    double noiseRate = 0.0;     // noise: shift-register clock in Hz (0: every sample)
    bool metallicNoise = false; // noise: the short 93-step sequence
    double lowpass = 0.0;       // one-pole low-pass cut-off in Hz, 0 for none
    bool steppedTriangle = true;// triangle: 16 levels, the chip sound
    double pan = 0.0;           // -1 left .. 1 right; a mono buffer ignores it
};

inline Voice pulseVoice(double duty, double gain, Envelope env) {
    Voice v;
    v.wave = Wave::pulse;
    v.duty = duty;
    v.gain = gain;
    v.env = env;
    return v;
}
inline Voice triangleVoice(double gain, Envelope env) {
    Voice v;
    v.wave = Wave::triangle;
    v.gain = gain;
    v.env = env;
    return v;
}
inline Voice noiseVoice(double gain, Envelope env, double rate = 0.0, bool metallic = false) {
    Voice v;
    v.wave = Wave::noise;
    v.gain = gain;
    v.env = env;
    v.noiseRate = rate;
    v.metallicNoise = metallic;
    return v;
}
inline Voice sineVoice(double gain, Envelope env) {
    Voice v;
    v.wave = Wave::sine;
    v.gain = gain;
    v.env = env;
    return v;
}

// A mono or stereo buffer of interleaved frames. A looping buffer folds anything
// past its end back onto its start, so a note that rings over the loop point
// continues seamlessly; any other buffer grows to hold it.
class Buffer {
public:
    Buffer(std::size_t frames, bool loop, int rate = kShortFormat.rate, int channels = 1)
        : _s(frames * static_cast<std::size_t>(channels), 0.0f), _loop(loop), _rate(rate), _channels(channels) {}
    // The same value on every channel.
    void add(std::int64_t frame, double v);
    // A stereo buffer's two channels apart.
    void add(std::int64_t frame, double left, double right);
    std::size_t frames() const { return _s.size() / static_cast<std::size_t>(_channels); }
    void resizeFrames(std::size_t frames) { _s.resize(frames * static_cast<std::size_t>(_channels), 0.0f); }
    bool loops() const { return _loop; }
    int rate() const { return _rate; }
    int channels() const { return _channels; }
    std::vector<float>& samples() { return _s; }
    const std::vector<float>& samples() const { return _s; }

private:
    // The first sample of a frame, after folding or growing; null before the start.
    float* frameAt(std::int64_t frame);

    std::vector<float> _s;
    bool _loop;
    int _rate;
    int _channels;
};

// One note: starts at `start` seconds, held for `hold` seconds, then released.
// The pitch glides exponentially from `freq` to `freqEnd` over hold + release
// (freqEnd 0: no glide).
void renderTone(Buffer& out, double start, double hold, double freq, const Voice& voice, double velocity = 1.0,
                double freqEnd = 0.0);

double midiToHz(double midi);

// Peak-normalises to `peak` (0..1) of full scale.
void normalize(std::vector<float>& s, double peak);
// Linear fade to silence over the last `seconds`.
void fadeOut(Buffer& b, double seconds);
// Adds `count` echoes, each `delay` seconds later and `feedback` times quieter.
// In stereo they bounce from side to side.
void echo(Buffer& b, double delay, double feedback, int count);

// Interleaved samples as a PCM WAV file of `format`.
bool writeWav(const std::string& path, const std::vector<float>& samples, const Format& format);

}  // namespace audio_gen
