#pragma once
// What the audio service needs of the platform: players for local files and
// bundle assets. Every call may throw; the service catches at its edge.
#include <functional>
#include <memory>
#include <string>

namespace vorn {

struct AudioSource {
    enum class Kind { file, bundleAsset };
    Kind kind = Kind::file;
    // A file path, or a bundle path such as "assets/audio/...".
    std::string location;
};

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    virtual void setLooping(bool loop) = 0;
    virtual void setSource(const AudioSource& source) = 0;
    // 0.0 to 1.0.
    virtual void setVolume(double volume) = 0;
    virtual bool isPlaying() const = 0;
    // Starts playback. `onEnded` (may be empty) is called exactly once, on the
    // caller's thread and never from inside this call's own stack frame on a real
    // backend, when the sound has ended, was stopped, or failed to play. A real
    // backend must guarantee the call even when the platform never reports an end.
    virtual void play(std::function<void()> onEnded) = 0;
    virtual void stop() = 0;
    // Releases the platform resources; the player is not used afterwards.
    virtual void dispose() = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The platform audio session's standard music setup; a failure is ignored.
    virtual void configureSession() = 0;
    // Throws when no player can be made; the service then stays silent for the run.
    virtual std::unique_ptr<AudioPlayer> createPlayer() = 0;
};

}  // namespace vorn
