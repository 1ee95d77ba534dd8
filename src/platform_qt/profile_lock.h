#pragma once
// One game per data folder: a lock file beside the preference file, held for
// the whole run. A game that crashed or was killed leaves the file behind, but
// its process is gone, so the next start takes it over.
#include <filesystem>
#include <memory>

class QLockFile;

namespace vorn {

class ProfileLock {
public:
    static constexpr const char* fileName = "vorn_vovaz.lock";

    enum class State {
        held,          // this process runs the game on the folder
        heldElsewhere, // another running game holds it: this start must end
        unavailable,   // no lock can be made there (a read-only folder): play on without one
    };

    explicit ProfileLock(const std::filesystem::path& folder);
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    State state() const { return _state; }
    // Gives the lock back now (before a quick exit that skips destructors).
    void release();

private:
    std::unique_ptr<QLockFile> _lock;
    State _state = State::unavailable;
};

}  // namespace vorn
