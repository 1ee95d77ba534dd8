#pragma once
// A profile folder reached through a link that can be turned to a regular
// file: every write then fails, as root too, and turns back to work again.
#include <filesystem>
#include <fstream>

#include "temp_folder.h"

namespace vorn::testing {

class BreakableFolder {
public:
    BreakableFolder() {
        std::filesystem::create_directory(real());
        std::ofstream(_dir.path() / "blocker") << "not a folder";
        std::filesystem::create_directory_symlink(real(), link());
    }
    std::filesystem::path link() const { return _dir.path() / "profile"; }
    std::filesystem::path real() const { return _dir.path() / "real"; }
    std::filesystem::path file() const { return real() / "shared_preferences.json"; }
    void breakWrites() { point(_dir.path() / "blocker"); }
    void fixWrites() { point(real()); }

private:
    void point(const std::filesystem::path& to) {
        std::filesystem::remove(link());
        std::filesystem::create_symlink(to, link());
    }
    TempFolder _dir;
};

}  // namespace vorn::testing
