// Draws every picture the game ships below one output root:
//   vorn_pic_gen <source root> <output root>
// The source root is the repository (the folder holding assets/data), read by
// modules whose pictures follow the world files. Output depends only on this
// program and those files, byte for byte.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include <QGuiApplication>
#include <QImageWriter>

#include "picture_registry.h"

namespace pic_gen {

std::vector<PictureJob>& registry() {
    static std::vector<PictureJob> jobs;
    return jobs;
}

static std::vector<std::function<void()>>& dynamicJobs() {
    static std::vector<std::function<void()>> fns;
    return fns;
}

DynamicRegistrar::DynamicRegistrar(std::function<void()> addJobs) { dynamicJobs().push_back(std::move(addJobs)); }

void addJob(std::string path, std::function<QImage()> draw) { registry().push_back({std::move(path), std::move(draw)}); }

static std::string g_sourceRoot;
const std::string& sourceRoot() { return g_sourceRoot; }

}  // namespace pic_gen

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source root> <output root>\n", argv[0]);
        return 2;
    }
    // Text on pictures needs a GUI application; no display is ever needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    pic_gen::g_sourceRoot = argv[1];
    const std::filesystem::path root = argv[2];
    for (const auto& fn : pic_gen::dynamicJobs()) fn();

    std::set<std::string> seen;
    int failures = 0;
    for (const auto& job : pic_gen::registry()) {
        if (!seen.insert(job.path).second) {
            std::fprintf(stderr, "pic_gen: %s is drawn twice\n", job.path.c_str());
            ++failures;
            continue;
        }
        const QImage image = job.draw();
        const auto file = root / job.path;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        const bool jpeg = file.extension() == ".jpg";
        QImageWriter writer(QString::fromStdString(file.string()), jpeg ? "jpg" : "png");
        if (jpeg) writer.setQuality(92);
        if (ec || image.isNull() || !writer.write(jpeg ? image.convertToFormat(QImage::Format_RGB32) : image)) {
            std::fprintf(stderr, "pic_gen: cannot write %s\n", file.string().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
