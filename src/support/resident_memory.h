#pragma once
// The process's resident memory, for the start-up probe and the long-journey
// bench: what the system actually holds for us, not what we asked for.
#include <fstream>
#include <string>

namespace vorn {

// Kilobytes resident now, or -1 where the system does not say (no /proc).
inline long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace vorn
