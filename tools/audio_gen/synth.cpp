/*
 * Turns notes into samples and samples into WAV bytes. renderTone computes one note at a time and
 * mixes it through Buffer::add, where frameAt decides whether a frame is dropped, folded back or
 * makes the buffer grow. echo, fadeOut and normalize then rework the finished mix in place, and
 * writeWav encodes it. Order matters: echo can lengthen a buffer that does not loop, so a fade
 * belongs after it, and mixing sets no limit on the sum, so normalize comes last, before the
 * encoders clamp to -1..1.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace audio_gen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Band-limiting correction at a step of a pulse wave; keeps high notes from
// turning into a fizz of aliases while keeping the square character.
double polyBlep(double t, double dt) {
    // `t` is the phase since the edge and `dt` the phase step per sample, so only the sample on
    // either side of an edge is bent. At t = 0 the result is -1, which pulls a pulse that has just
    // jumped to +1 down to 0, the middle of the edge.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A zero attack or decay fails its comparison, so neither is ever a divisor. The release falls
// from the level reached at `hold`, not from the sustain level, so a note let go during its attack
// does not jump.
double envelopeAt(const Envelope& e, double t, double hold) {
    auto ads = [&](double x) {
        if (x < e.attack) return e.attack > 0 ? x / e.attack : 1.0;
        x -= e.attack;
        if (x < e.decay) return 1.0 - (1.0 - e.sustain) * (x / e.decay);
        return e.sustain;
    };
    if (t < hold) return ads(t);
    const double atRelease = ads(hold);
    const double r = t - hold;
    if (e.release <= 0 || r >= e.release) return 0.0;
    return atRelease * (1.0 - r / e.release);
}

}  // namespace

// In a loop of 100 frames, frame 250 lands on 50; an empty loop has nothing to fold onto. Growing
// may move the samples, so the pointer holds only until the next call.
float* Buffer::frameAt(std::int64_t frame) {
    if (frame < 0) return nullptr;
    const auto n = static_cast<std::int64_t>(frames());
    if (frame >= n) {
        if (_loop) {
            if (n == 0) return nullptr;
            frame %= n;
        } else {
            resizeFrames(static_cast<std::size_t>(frame) + 1);
        }
    }
    return &_s[static_cast<std::size_t>(frame) * static_cast<std::size_t>(_channels)];
}

void Buffer::add(std::int64_t frame, double v) {
    float* at = frameAt(frame);
    if (!at) return;
    for (int c = 0; c < _channels; ++c) at[c] += static_cast<float>(v);
}

void Buffer::add(std::int64_t frame, double left, double right) {
    float* at = frameAt(frame);
    if (!at) return;
    at[0] += static_cast<float>(left);
    // A mono buffer takes `left` alone, which is why renderTone and echo use the one-value add for
    // mono.
    if (_channels > 1) at[1] += static_cast<float>(right);
}

// Note 69 is 440 Hz and 12 notes make an octave, so 81 gives 880 Hz. Fractions work as detuning.
double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

void renderTone(Buffer& out, double start, double hold, double freq, const Voice& v, double velocity,
                double freqEnd) {
    // Very short notes are stretched to 5 ms.
    hold = std::max(hold, 0.005);
    const int sampleRate = out.rate();
    const double total = hold + std::max(v.env.release, 0.003);
    const auto first = static_cast<std::int64_t>(std::llround(start * sampleRate));
    const auto count = static_cast<std::int64_t>(std::ceil(total * sampleRate));
    const double dtSec = 1.0 / sampleRate;
    const bool stereo = out.channels() == 2;
    // Equal-power panning: a voice keeps its loudness wherever it stands.
    const double panAngle = (std::clamp(v.pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    // Centre gives cos and sin of 45 degrees, about 0.707 on each side; hard left gives 1 and 0.
    const double toLeft = std::cos(panAngle);
    const double toRight = std::sin(panAngle);

    // Phase is accumulated instead of computed from the time, so glides and vibrato bend the pitch
    // without a jump in the wave.
    double phase = 0.0;
    // The register must not start at zero: the XOR would then feed in zeros forever. Starting at 1
    // for each note makes its noise repeatable.
    std::uint16_t lfsr = 1;
    double noiseValue = 1.0;
    double noiseClock = 0.0;
    double lp = 0.0;
    // The share of the gap to the input that the filter closes per sample: 1000 Hz at a rate of
    // 22050 gives about 0.25.
    const double lpAlpha = v.lowpass > 0 ? 1.0 - std::exp(-2.0 * kPi * v.lowpass / sampleRate) : 1.0;
    const double glideRatio = (freqEnd > 0 && freq > 0) ? std::log(freqEnd / freq) : 0.0;

    for (std::int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * dtSec;
        const double env = envelopeAt(v.env, t, hold);
        // A zero envelope ends the note only after `hold`; at the start of an attack it is zero
        // too.
        if (env <= 0.0 && t > hold) break;

        double f = freq;
        // Equal times give equal pitch ratios: from 880 to 440 Hz, the halfway point is about 622
        // Hz.
        if (glideRatio != 0.0) f = freq * std::exp(glideRatio * std::min(1.0, t / total));
        if (v.vibratoDepth > 0 && t > v.vibratoDelay) {
            const double ramp = std::min(1.0, (t - v.vibratoDelay) / 0.2);
            f *= std::pow(2.0, ramp * v.vibratoDepth * std::sin(2 * kPi * v.vibratoRate * t) / 12.0);
        }
        // Half a cycle per sample is the highest pitch the rate can carry. The cap also means one
        // subtraction is enough to wrap the phase below.
        const double dt = std::min(0.5, f / sampleRate);

        double s = 0.0;
        switch (v.wave) {
            case Wave::pulse: {
                const double duty = std::clamp(v.duty, 0.05, 0.95);
                s = phase < duty ? 1.0 : -1.0;
                s += polyBlep(phase, dt);
                // The shifted phase counts from the falling edge: with duty 0.25, phase 0.25
                // becomes 0. The sign is reversed because this edge goes down.
                s -= polyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
                // At duty 0.25 the mean is -0.5, so the levels become 1.5 and -0.5.
                s -= 2.0 * duty - 1.0;  // no DC, so short notes do not thump
                break;
            }
            case Wave::triangle: {
                s = 1.0 - 4.0 * std::abs(phase - 0.5);
                if (v.steppedTriangle) s = std::round(s * 7.5) / 7.5;
                break;
            }
            case Wave::sine: s = std::sin(2 * kPi * phase); break;
            case Wave::noise: {
                // A glide on a noise voice sweeps its clock: a whoosh.
                const double rate = std::min<double>(
                    sampleRate, (v.noiseRate > 0 ? v.noiseRate : sampleRate) * (freq > 0 ? f / freq : 1.0));
                // Adds the register shifts due per output sample. A quarter of the sample rate
                // adds 0.25, so each noise value is held for four samples.
                noiseClock += rate / sampleRate;
                while (noiseClock >= 1.0) {
                    noiseClock -= 1.0;
                    const int tap = v.metallicNoise ? 6 : 1;
                    // From state 1 the new bit is 1, the state becomes 1 << 14, and its low bit,
                    // now 0, gives -1.
                    const std::uint16_t bit = static_cast<std::uint16_t>((lfsr ^ (lfsr >> tap)) & 1u);
                    lfsr = static_cast<std::uint16_t>((lfsr >> 1) | (bit << 14));
                    noiseValue = (lfsr & 1u) ? 1.0 : -1.0;
                }
                s = noiseValue;
                break;
            }
        }
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;

        if (v.lowpass > 0) {
            lp += lpAlpha * (s - lp);
            s = lp;
        }
        // The envelope follows the filter, so a low cut-off dulls the tone without smearing the
        // attack or release.
        const double x = s * env * v.gain * velocity;
        if (stereo) {
            out.add(first + i, x * toLeft, x * toRight);
        } else {
            out.add(first + i, x);
        }
    }
}

void normalize(std::vector<float>& s, double peak) {
    float m = 0.0f;
    for (float x : s) m = std::max(m, std::abs(x));
    // Silence has no peak to divide by and stays as it is.
    if (m <= 0.0f) return;
    // One factor for all channels keeps the stereo balance; it raises quiet sounds as well as
    // lowering loud ones.
    const float k = static_cast<float>(peak) / m;
    for (float& x : s) x *= k;
}

void fadeOut(Buffer& b, double seconds) {
    const auto n = static_cast<std::size_t>(seconds * b.rate());
    const std::size_t frames = b.frames();
    if (n == 0 || frames == 0) return;
    // A fade longer than the buffer is squeezed into its whole length.
    const std::size_t from = frames > n ? frames - n : 0;
    const std::size_t len = frames - from;
    const auto channels = static_cast<std::size_t>(b.channels());
    auto& s = b.samples();
    for (std::size_t i = from; i < frames; ++i) {
        // The + 1 brings the last frame to exactly zero: four frames get 0.75, 0.5, 0.25 and 0.
        const auto k = static_cast<float>(1.0 - static_cast<double>(i - from + 1) / static_cast<double>(len));
        for (std::size_t c = 0; c < channels; ++c) s[i * channels + c] *= k;
    }
}

void echo(Buffer& b, double delay, double feedback, int count) {
    // The copy keeps echoes from being echoed again, and stays valid when add grows the buffer.
    const std::vector<float> dry = b.samples();
    const auto d = static_cast<std::int64_t>(delay * b.rate());
    double g = feedback;
    if (b.channels() == 1) {
        for (int k = 1; k <= count; ++k, g *= feedback) {
            for (std::size_t i = 0; i < dry.size(); ++i) {
                // Echo k has gain feedback to the power k: 0.5, 0.25, 0.125. Skipping zeros also
                // keeps trailing silence from lengthening the buffer.
                if (dry[i] != 0.0f) b.add(static_cast<std::int64_t>(i) + d * k, dry[i] * g);
            }
        }
        return;
    }
    // Ping-pong: the echoes of both channels leave on the left, answer on the
    // right and so on, each mostly on its own side, so the delay widens the
    // sound without pulling a voice away from where it stands.
    constexpr double kNear = 0.9;
    constexpr double kFar = 0.25;
    const std::size_t frames = dry.size() / 2;
    for (int k = 1; k <= count; ++k, g *= feedback) {
        const double left = (k % 2) ? kNear : kFar;
        const double right = (k % 2) ? kFar : kNear;
        for (std::size_t i = 0; i < frames; ++i) {
            const double m = 0.5 * (dry[2 * i] + dry[2 * i + 1]) * g;
            if (m != 0.0) b.add(static_cast<std::int64_t>(i) + d * k, m * left, m * right);
        }
    }
}

namespace {

// 8 bits leave 256 levels, and plain rounding spreads its error evenly over
// the whole band, the bass and middle where these tunes live included. Carrying
// each sample's rounding error into the next (first-order error feedback) moves
// it up the spectrum: on our loops it measures 16 to 24 dB quieter below 2 kHz,
// for more above 10 kHz, where the pulse voices' own overtones cover it. Unlike
// dither it needs no noise source and adds no steady hiss.
std::vector<unsigned char> encode8(const std::vector<float>& samples, int channels) {
    std::vector<unsigned char> pcm(samples.size());
    std::vector<double> carried(static_cast<std::size_t>(channels), 0.0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Channels are interleaved, so each carries its own error; a shared one would leak left
        // into right.
        double& error = carried[i % static_cast<std::size_t>(channels)];
        // A steady 0.5 wants 63.5 and gets 64; the carried 0.5 makes the next 63, so the average
        // is right.
        const double wanted = std::clamp(static_cast<double>(samples[i]), -1.0, 1.0) * 127.0 - error;
        const double level = std::clamp(std::round(wanted), -128.0, 127.0);
        // Clamped, so a sample at full scale cannot wind the feedback up.
        error = std::clamp(level - wanted, -1.0, 1.0);
        pcm[i] = static_cast<unsigned char>(static_cast<int>(level) + 128);
    }
    return pcm;
}

std::vector<unsigned char> encode16(const std::vector<float>& samples) {
    std::vector<unsigned char> pcm(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double x = std::clamp(static_cast<double>(samples[i]), -1.0, 1.0);
        const auto v = static_cast<std::int16_t>(std::lround(x * 32767.0));
        // Low byte first, as WAV requires, whatever the host's byte order: -1.0 becomes -32767,
        // stored as 01 80.
        pcm[2 * i] = static_cast<unsigned char>(static_cast<std::uint16_t>(v) & 0xFF);
        pcm[2 * i + 1] = static_cast<unsigned char>(static_cast<std::uint16_t>(v) >> 8);
    }
    return pcm;
}

std::vector<unsigned char> encodePcm(const std::vector<float>& samples, const Format& format) {
    // Any depth but 8 is encoded as 16 bits, while writeWav puts `bits` in the header, so it must
    // be 8 or 16.
    return format.bits == 8 ? encode8(samples, format.channels) : encode16(samples);
}

}  // namespace

bool writeWav(const std::string& path, const std::vector<float>& samples, const Format& format) {
    const std::vector<unsigned char> pcm = encodePcm(samples, format);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](std::uint32_t v) {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](std::uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const auto frameBytes = static_cast<std::uint32_t>(format.channels * (format.bits / 8));
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size());
    std::fwrite("RIFF", 1, 4, f);
    // 36 covers "WAVE" (4), the format chunk (8 + 16) and the data chunk's header (8). The pad
    // byte counts here but not in the data size: 5 data bytes give 42.
    u32(36 + dataBytes + (dataBytes & 1u));
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // integer PCM
    u16(static_cast<std::uint16_t>(format.channels));
    u32(static_cast<std::uint32_t>(format.rate));
    u32(static_cast<std::uint32_t>(format.rate) * frameBytes);
    u16(static_cast<std::uint16_t>(frameBytes));
    u16(static_cast<std::uint16_t>(format.bits));
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    bool ok = std::fwrite(pcm.data(), 1, pcm.size(), f) == pcm.size();
    // A chunk of odd length is padded to an even one.
    if (dataBytes & 1u) ok = std::fputc(0, f) != EOF && ok;
    // fclose comes first so that the file is closed even after a failed write; it also reports
    // errors from flushing buffered bytes.
    return std::fclose(f) == 0 && ok;
}

}  // namespace audio_gen
