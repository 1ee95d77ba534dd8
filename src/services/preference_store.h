#pragma once
// The key-value store behind saves, settings and achievement progress.
//
// Values are texts, whole numbers or bools. A read that finds nothing of the
// asked kind (absent key, or a value of another kind) gives nullopt, so every
// caller keeps its default; `contains` tells the two apart where that matters.
// Writes throw PreferenceWriteError when they cannot be made durable and then
// leave the store as it was.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/json_read.h"

namespace vorn {

class PreferenceWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual std::optional<std::string> getString(std::string_view key) const = 0;
    virtual std::optional<std::int64_t> getInt(std::string_view key) const = 0;
    virtual std::optional<bool> getBool(std::string_view key) const = 0;
    virtual bool contains(std::string_view key) const = 0;
    // The keys in the order they were first written.
    virtual std::vector<std::string> keys() const = 0;

    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void setInt(std::string_view key, std::int64_t value) = 0;
    virtual void setBool(std::string_view key, bool value) = 0;
    // Removing an absent key does nothing.
    virtual void remove(std::string_view key) = 0;

    // The store the whole process shares. Until the application installs its
    // file store this is an empty in-memory one, so a test binary never touches
    // the player's real preferences by accident.
    static std::shared_ptr<PreferenceStore> shared();
    static void installShared(std::shared_ptr<PreferenceStore> store);
};

// Shared logic of the two stores: one JSON object whose keys carry the
// "flutter." prefix, the layout of the file on disk. Entries without the prefix
// are kept untouched but are not visible through the store.
class JsonDocumentStore : public PreferenceStore {
public:
    static constexpr std::string_view keyPrefix = "flutter.";

    std::optional<std::string> getString(std::string_view key) const override;
    std::optional<std::int64_t> getInt(std::string_view key) const override;
    std::optional<bool> getBool(std::string_view key) const override;
    bool contains(std::string_view key) const override;
    std::vector<std::string> keys() const override;

    void setString(std::string_view key, std::string_view value) override;
    void setInt(std::string_view key, std::int64_t value) override;
    void setBool(std::string_view key, bool value) override;
    void remove(std::string_view key) override;

protected:
    JsonDocumentStore() : _doc(Json::object()) {}

    // Makes the whole document durable or throws PreferenceWriteError.
    // `changedKey` (with its prefix) is the only entry that differs from the
    // last successful call.
    virtual void persist(const Json& doc, const std::string& changedKey) = 0;
    const Json& document() const { return _doc; }
    void replaceDocument(Json doc) { _doc = std::move(doc); }

private:
    const Json* find(std::string_view key) const;
    void put(std::string_view key, Json value);

    Json _doc;
};

// For tests: nothing leaves memory. Writes can be made to fail.
class MemoryPreferenceStore final : public JsonDocumentStore {
public:
    MemoryPreferenceStore() = default;
    void setFailWrites(bool fail) { _failWrites = fail; }
    int writeCount() const { return _writes; }

protected:
    void persist(const Json& doc, const std::string& changedKey) override;

private:
    bool _failWrites = false;
    int _writes = 0;
};

// The desktop store: "shared_preferences.json" in the application-support folder.
// Every change rewrites the file through a temporary file and a rename, so a crash
// leaves either the old or the new file, never half of one.
class FilePreferenceStore final : public JsonDocumentStore {
public:
    static constexpr std::string_view fileName = "shared_preferences.json";

    // Reads the file when there is one. A file that does not parse as a JSON
    // object is renamed aside (".corrupt-<UTC time>") and the store starts empty;
    // when even that fails the store refuses every write rather than overwrite it.
    // `syncToDisk`: flush each new file to the disk before the rename, so even a
    // power cut leaves a whole file. It costs a few milliseconds per write.
    explicit FilePreferenceStore(std::filesystem::path folder, bool syncToDisk = true);

    // $XDG_DATA_HOME/vorn_vovaz, else ~/.local/share/vorn_vovaz, else a
    // vorn_vovaz folder in the working directory.
    static std::filesystem::path defaultFolder();

    const std::filesystem::path& folder() const { return _folder; }
    std::filesystem::path filePath() const { return _folder / fileName; }
    // Where an unreadable file was put aside at start, if one was.
    const std::optional<std::filesystem::path>& keptAside() const { return _keptAside; }
    bool writable() const { return _writable; }

protected:
    void persist(const Json& doc, const std::string& changedKey) override;

private:
    std::string serialize(const Json& doc, const std::string& changedKey);
    void writeFile(const Json& doc, const std::string& changedKey);

    std::filesystem::path _folder;
    // The JSON text of each entry: a save slot is tens of kilobytes, and only
    // one entry changes per write, so only that one is encoded again.
    std::unordered_map<std::string, std::string> _encoded;
    std::optional<std::filesystem::path> _keptAside;
    bool _writable = true;
    bool _syncToDisk = true;
};

}  // namespace vorn
