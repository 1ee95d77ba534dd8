#pragma once
// Every picture the game ships is drawn by a function registered here; the
// generator's main runs them all and writes each file below one output root.
// Modules register at static-initialisation time, so adding a picture never
// touches main.cpp:
//
//   static const pic_gen::Registrar reg("assets/ui/button_brown.png", [] { return drawButton(...); });
//
// A path ending in ".jpg" is written as JPEG (quality 92), anything else as PNG.
#include <functional>
#include <string>
#include <vector>

#include <QImage>

namespace pic_gen {

struct PictureJob {
    std::string path;  // bundle path, "assets/..."
    std::function<QImage()> draw;
};

std::vector<PictureJob>& registry();

struct Registrar {
    Registrar(std::string path, std::function<QImage()> draw) {
        registry().push_back({std::move(path), std::move(draw)});
    }
};

// For pictures whose list comes from data (one icon per item, say): a function
// run once before the jobs are collected, which may add jobs with addJob.
struct DynamicRegistrar {
    explicit DynamicRegistrar(std::function<void()> addJobs);
};
void addJob(std::string path, std::function<QImage()> draw);

// The repository root (the folder holding assets/), for modules that read the
// world files to decide what to draw. Set by main before dynamic jobs run.
const std::string& sourceRoot();

}  // namespace pic_gen
