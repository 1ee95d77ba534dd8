/*
 * Gives each instance a folder of its own, made empty by the constructor and deleted with its
 * contents by the destructor, so tests can write files without meeting leftovers.
 */
#pragma once
// A fresh folder below the system's temporary folder, removed afterwards.
#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace vorn::testing {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("vorn_services_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        std::error_code ec;
        // A folder left read-only could not be emptied, so the owner's rights come back first;
        // errors go into ec because a destructor must not throw.
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace vorn::testing
