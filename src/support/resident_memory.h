#pragma once
// The process's resident memory, for the start-up probe and the long-journey
// bench: what the system actually holds for us, not what we asked for.
#include <fstream>
#include <string>

namespace vorn {

// A figure of /proc/self/status in kilobytes, or -1 where the system does not say.
inline long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Kilobytes resident now.
inline long residentKb() { return statusKb("VmRSS"); }
// The most kilobytes ever resident in this process.
inline long peakResidentKb() { return statusKb("VmHWM"); }

}  // namespace vorn
