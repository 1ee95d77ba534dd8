#pragma once
// Read-only access to the game's assets by bundle path ("assets/data/items.json").
// A missing asset is its own error so loaders can fall back on it while still
// failing on a file that exists but is broken.
#include <filesystem>
#include <string>
#include <unordered_map>

#include "support/errors.h"

namespace vorn {

class AssetNotFound : public LoadError {
public:
    explicit AssetNotFound(const std::string& path) : LoadError("Asset not found: " + path, path) {}

protected:
    AssetNotFound(const std::string& text, const std::string& path) : LoadError(text, path) {}
};

// Something is at the path but cannot be used: not a regular file (a pipe, a
// device, a folder), too large, or refused by the system. A loader that falls
// back on a missing asset falls back on this one too, but says so.
class AssetUnreadable : public AssetNotFound {
public:
    AssetUnreadable(const std::string& path, const std::string& reason)
        : AssetNotFound("Asset cannot be read: " + path + " (" + reason + ")", path), _reason(reason) {}
    const std::string& reason() const { return _reason; }

private:
    std::string _reason;
};

class AssetBundle {
public:
    virtual ~AssetBundle() = default;
    // The asset's bytes as text; throws AssetNotFound when it is not there.
    virtual std::string loadString(const std::string& path) const = 0;
    virtual bool exists(const std::string& path) const = 0;
};

// The game's bundle: paths resolve below a root folder that holds assets/.
class DirectoryAssetBundle final : public AssetBundle {
public:
    explicit DirectoryAssetBundle(std::filesystem::path root);
    std::string loadString(const std::string& path) const override;
    bool exists(const std::string& path) const override;
    const std::filesystem::path& root() const { return _root; }

    // The bundle the installed game reads: the one start-up chose (setDefaultRoot),
    // else assets/ beside the executable or in the install tree, else
    // VORN_ASSET_ROOT baked in at build time.
    static std::filesystem::path defaultRoot();
    // An empty path goes back to finding the bundle from the executable.
    static void setDefaultRoot(std::filesystem::path root);

private:
    std::filesystem::path resolve(const std::string& path) const;
    std::filesystem::path _root;
};

// For tests: a map of path to content.
class MemoryAssetBundle final : public AssetBundle {
public:
    MemoryAssetBundle() = default;
    void put(const std::string& path, std::string content) { _files[path] = std::move(content); }
    void remove(const std::string& path) { _files.erase(path); }
    std::string loadString(const std::string& path) const override;
    bool exists(const std::string& path) const override { return _files.count(path) != 0; }

private:
    std::unordered_map<std::string, std::string> _files;
};

}  // namespace vorn
