#pragma once
// A small chiptune synthesizer: pulse, triangle, noise and sine voices with
// envelopes, pitch glides and vibrato, mixed into a mono float buffer.
// Everything is deterministic: the noise comes from a fixed-seed shift register.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audio_gen {

inline constexpr int kSampleRate = 22050;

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

// A mono buffer. A looping buffer folds anything past its end back onto its
// start, so a note that rings over the loop point continues seamlessly.
class Buffer {
public:
    Buffer(std::size_t length, bool loop) : _s(length, 0.0f), _loop(loop) {}
    void add(std::int64_t index, double v);
    std::size_t size() const { return _s.size(); }
    bool loops() const { return _loop; }
    std::vector<float>& samples() { return _s; }
    const std::vector<float>& samples() const { return _s; }

private:
    std::vector<float> _s;
    bool _loop;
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
void fadeOut(std::vector<float>& s, double seconds);
// Adds `count` echoes, each `delay` seconds later and `feedback` times quieter.
void echo(Buffer& b, double delay, double feedback, int count);

// 16-bit PCM mono WAV.
bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate = kSampleRate);

}  // namespace audio_gen
