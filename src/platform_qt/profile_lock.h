#pragma once
// One game per data folder: a lock file beside the preference file, held for
// the whole run. A game that crashed or was killed leaves the file behind, but
// its process is gone, so the next start takes it over. So does a lock whose
// owner cannot be read at all (a power cut just after it was made leaves it
// empty): nobody can be shown to hold it, and only a running game could.
#include <filesystem>
#include <memory>

#include <QtGlobal>

class QLockFile;

namespace vorn {

// Whether the process has ended: gone, or killed and not yet collected by its
// parent (a zombie, which still answers to its pid but runs nothing). Qt's own
// check sees a zombie as ended too, but only where it can clear the lock away.
bool processHasEnded(qint64 pid);

class ProfileLock {
public:
    static constexpr const char* fileName = "vorn_vovaz.lock";

    enum class State {
        held,          // this process runs the game on the folder
        heldElsewhere, // another running game holds it: this start must end
        unavailable,   // no lock can be made there (a read-only folder): play on without one
        blocked,       // something nobody holds is where the lock belongs and cannot be
                       // cleared away: play on without a lock, and tell which file to remove
    };

    explicit ProfileLock(const std::filesystem::path& folder);
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    State state() const { return _state; }
    // Where the lock belongs, to name it to the player.
    const std::filesystem::path& file() const { return _file; }
    // Gives the lock back now (before a quick exit that skips destructors).
    void release();

private:
    std::filesystem::path _file;
    std::unique_ptr<QLockFile> _lock;
    State _state = State::unavailable;
};

}  // namespace vorn
