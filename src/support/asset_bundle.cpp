/*
 * Loads assets by bundle path, from a folder on disk or from a map in memory. In the directory
 * bundle, loadString and exists both go through resolve, which answers a refused path with an
 * empty one. defaultRoot finds the folder to build such a bundle on.
 */
#include "support/asset_bundle.h"

#include <cerrno>
#include <system_error>

#include "support/regular_file.h"

namespace vorn {

DirectoryAssetBundle::DirectoryAssetBundle(std::filesystem::path root) : _root(std::move(root)) {}

std::filesystem::path DirectoryAssetBundle::resolve(const std::string& path) const {
    // Asset paths come from data files; keep them inside the bundle.
    std::filesystem::path rel(path);
    if (rel.is_absolute()) return {};
    for (const auto& part : rel) {
        // Compared by whole component: "a..b" passes, "data/../x" does not.
        if (part == "..") return {};
    }
    return _root / rel;
}

std::string DirectoryAssetBundle::loadString(const std::string& path) const {
    auto full = resolve(path);
    if (full.empty()) throw AssetNotFound(path);
    auto read = readRegularFile(full);
    // These two codes mean nothing is there; any other failure becomes AssetUnreadable, which
    // handlers of AssetNotFound also catch.
    if (read.error == ENOENT || read.error == ENOTDIR) throw AssetNotFound(path);
    if (!read.ok()) throw AssetUnreadable(path, regularFileErrorText(read.error));
    return std::move(read.bytes);
}

bool DirectoryAssetBundle::exists(const std::string& path) const {
    auto full = resolve(path);
    return !full.empty() && isReadableRegularFile(full);
}

namespace {
std::filesystem::path& chosenRoot() {
    static std::filesystem::path root;
    return root;
}
}  // namespace

void DirectoryAssetBundle::setDefaultRoot(std::filesystem::path root) { chosenRoot() = std::move(root); }

std::filesystem::path DirectoryAssetBundle::defaultRoot() {
    if (!chosenRoot().empty()) return chosenRoot();
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // For /opt/g/bin/x this tries /opt/g/bin/assets, then /opt/g/share/vorn_vovaz/assets. The `ec`
    // overloads make a failed check count as no instead of throwing.
    if (!ec) {
        // A build folder or a portable copy keeps assets/ beside the executable;
        // an installed tree keeps it in share/vorn_vovaz beside bin/.
        auto dir = exe.parent_path();
        if (std::filesystem::is_directory(dir / "assets", ec)) return dir;
        auto shared = dir.parent_path() / "share" / "vorn_vovaz";
        if (std::filesystem::is_directory(shared / "assets", ec)) return shared;
    }
#ifdef VORN_ASSET_ROOT
    return std::filesystem::path(VORN_ASSET_ROOT);
#else
    return std::filesystem::current_path(ec);
#endif
}

std::string MemoryAssetBundle::loadString(const std::string& path) const {
    auto it = _files.find(path);
    if (it == _files.end()) throw AssetNotFound(path);
    return it->second;
}

}  // namespace vorn
