#pragma once
// The desktop audio backend: one QSoundEffect per player, playing the WAV files
// below data/audio beside the executable.
//
// QSoundEffect does not always report the end of a sound (no output device, a
// device that vanished, a file it cannot decode), and the effect queue waits
// for that report. So every player also ends a sound on an error and after a
// watchdog time of the file's own length plus a margin; the end is reported
// exactly once, always from the event loop.
//
// A player handed another file starts over on a QSoundEffect of its own. One
// QSoundEffect given a new source keeps the samples it had read ahead of the
// old one and feeds them to its new output first: after a file of another
// format that is up to a third of a second of loud noise, after one of the same
// format a scrap of the old sound.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QTimer>

#include "services/audio/audio_backend.h"

class QSoundEffect;

namespace vorn {

class QtSoundEffectPlayer final : public AudioPlayer {
public:
    // `margin`: how long past the file's length the end may be late before the
    // watchdog reports it. `fallback`: the watchdog time when the length is unknown.
    explicit QtSoundEffectPlayer(std::chrono::milliseconds margin = std::chrono::milliseconds(750),
                                 std::chrono::milliseconds fallback = std::chrono::milliseconds(8000));
    ~QtSoundEffectPlayer() override;

    void setLooping(bool loop) override;
    void setSource(const AudioSource& source) override;
    void setVolume(double volume) override;
    bool isPlaying() const override;
    void play(std::function<void()> onEnded) override;
    void stop() override;
    void dispose() override;

    // How long the watchdog gives the current source; for tests.
    std::chrono::milliseconds watchdogTime() const;

private:
    // A QSoundEffect with this player's loop and volume, its signals wired.
    void makeEffect();
    void startNow();
    void reportEnd();

    QSoundEffect* _effect = nullptr;
    QTimer _watchdog;
    std::function<void()> _onEnded;
    std::optional<std::uint64_t> _durationMs;
    std::chrono::milliseconds _margin;
    std::chrono::milliseconds _fallback;
    bool _loop = false;
    float _volume = 1.0f;
    bool _playWhenReady = false;
    bool _sawPlaying = false;
    bool _disposed = false;
};

class QtAudioBackend final : public AudioBackend {
public:
    // The desktop has no audio session to configure.
    void configureSession() override {}
    // Throws without a running QCoreApplication or without any audio output, so
    // a machine without sound leaves audio off for the run instead of trying on.
    std::unique_ptr<AudioPlayer> createPlayer() override;

    // data/audio beside the executable.
    static std::filesystem::path defaultAudioDir();
};

}  // namespace vorn
