#pragma once
// The key-value store behind saves, settings and achievement progress.
//
// Values are texts, whole numbers or bools. A read that finds nothing of the
// asked kind (absent key, or a value of another kind) gives nullopt, so every
// caller keeps its default; `contains` tells the two apart where that matters.
// Writes throw PreferenceWriteError when they cannot be made durable and then
// leave the store as it was. A write asked for "soon" may instead reach the
// disk a little later (see flush); its memory is updated at once either way.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "support/json_read.h"

namespace vorn {

// Why a write did not reach the disk, in the words a player is told.
enum class WriteFailure {
    none,
    diskFull,           // no space (or quota) left on the disk
    folderNotWritable,  // a read-only disk, or the folder is missing or not a folder
    permissionDenied,   // the system refuses this user the folder or the file
    fileProtected,      // the existing file could not be read, so it is never replaced
    other,              // an input/output error or anything else
};

// The reason for a system error number (errno) from a failed write.
WriteFailure writeFailureOfErrno(int error);

// Why the store's file could not be read when the store opened.
enum class ReadFailure {
    none,
    permissionDenied,        // the system refuses this user the file
    folderPermissionDenied,  // the system refuses this user the folder that holds it
    isDirectory,             // a folder stands where the file belongs
    notAFile,                // a pipe, a device, or far larger than any preference file
    other,                   // an input/output error or anything else
};

// The reason for a system error number (errno) from a failed read.
ReadFailure readFailureOfErrno(int error);

// What the player is told once about the file the store opened with.
struct StartNotice {
    // The name of the copy when the file was kept aside; the file's own name when
    // it could not be read at all and stays where it is, untouched.
    std::string file;
    // none: the file was damaged and kept aside; else why it could not be read.
    ReadFailure unreadable = ReadFailure::none;
    // Set when the file was damaged but no copy of it could be made: it stays
    // where it is, untouched, and why the copy failed.
    std::optional<WriteFailure> notKeptAside;
};

class PreferenceWriteError : public std::runtime_error {
public:
    explicit PreferenceWriteError(const std::string& what, WriteFailure reason = WriteFailure::other)
        : std::runtime_error(what), _reason(reason) {}
    WriteFailure reason() const { return _reason; }

private:
    WriteFailure _reason;
};

// Runs a write whose failure the caller keeps rather than lets through: why it
// did not reach the disk, or none when it did.
template <class Write>
WriteFailure failureOfWrite(Write&& write) noexcept {
    try {
        write();
        return WriteFailure::none;
    } catch (const PreferenceWriteError& e) {
        return e.reason() == WriteFailure::none ? WriteFailure::other : e.reason();
    } catch (...) {
        return WriteFailure::other;
    }
}

// How the newest write that has settled went, and whether one is still on its way.
struct WriteStatus {
    WriteFailure failure = WriteFailure::none;
    bool pending = false;
    bool failing() const { return failure != WriteFailure::none; }
};

using PreferenceValue = std::variant<std::string, std::int64_t, bool>;

struct PreferenceEntry {
    std::string key;
    PreferenceValue value;
};

enum class WriteWhen {
    now,   // durable before the call returns, or it throws
    soon,  // may be made durable in the background; flush() waits for it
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
    // A value of another kind where a text belongs (an object, a list, a number,
    // a bool or null from a hand edit or another program), as its JSON text, so
    // it can be told and kept; nullopt for a text or nothing.
    virtual std::optional<std::string> getOtherKindText(std::string_view) const { return std::nullopt; }

    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void setInt(std::string_view key, std::int64_t value) = 0;
    virtual void setBool(std::string_view key, bool value) = 0;
    // Removing an absent key does nothing.
    virtual void remove(std::string_view key) = 0;
    // Several entries in one write: every one of them is stored, or none is.
    // A write asked for soon throws only when it cannot even be started; when it
    // later fails, memory keeps the new values and the next write tries again.
    virtual void setEntries(const std::vector<PreferenceEntry>& entries, WriteWhen when = WriteWhen::now) = 0;
    // Returns once every write asked for so far is on disk; false when the
    // last of them could not be made durable.
    virtual bool flush() { return true; }

    // The last write that settled, for a caller that must tell the player.
    virtual WriteStatus writeStatus() const { return {}; }
    // The value as it is on disk: a key whose newest value has not been made
    // durable yet (or failed to be) gives the one that last was. Nothing is
    // ever on its way for a store without a writer, so its default is getString.
    virtual std::optional<std::string> getDurableString(std::string_view key) const { return getString(key); }
    // Runs after each write settles, on whichever thread made it (the writer
    // thread for soon): it must only hand the news on, never touch the store.
    using WriteObserver = std::function<void()>;
    int addWriteObserver(WriteObserver observer);
    void removeWriteObserver(int id);
    // --- Damaged data, kept for the player to recover -----------------------------
    // A copy of `bytes` beside the store's own file, named after it with `label`
    // and the time ("shared_preferences.json.slot2-20261217T043000Z.damaged.json");
    // gives the new file's name, or nullopt when it could not be written (a store
    // with no file of its own keeps nothing).
    virtual std::optional<std::string> keepAside(std::string_view, std::string_view) { return std::nullopt; }
    // What became of a file the store could not use when it opened (set aside, or
    // left untouched because it could not be read), told once: the second call
    // (and every one after it) answers nullopt.
    virtual std::optional<StartNotice> takeStartNotice() { return std::nullopt; }
    // True the first time it is asked about `topic` over this store, false after:
    // what the title tells of the store's data is told once, however many
    // titles come and go over it.
    bool firstTimeFor(std::string_view topic);

    // The store the whole process shares. Until the application installs its
    // file store this is an empty in-memory one, so a test binary never touches
    // the player's real preferences by accident.
    static std::shared_ptr<PreferenceStore> shared();
    static void installShared(std::shared_ptr<PreferenceStore> store);

protected:
    void notifyWriteObservers();

private:
    std::vector<std::string> _toldTopics;
    std::mutex _observersMutex;
    std::vector<std::pair<int, WriteObserver>> _observers;
    int _nextObserver = 1;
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
    std::optional<std::string> getOtherKindText(std::string_view key) const override;

    void setString(std::string_view key, std::string_view value) override;
    void setInt(std::string_view key, std::int64_t value) override;
    void setBool(std::string_view key, bool value) override;
    void remove(std::string_view key) override;
    void setEntries(const std::vector<PreferenceEntry>& entries, WriteWhen when = WriteWhen::now) override;

protected:
    JsonDocumentStore() : _doc(Json::object()) {}

    // Makes the whole document durable (or, for soon, hands it on to be made
    // durable) or throws PreferenceWriteError. `changedKeys` (with their
    // prefix) are the only entries that differ from the last call.
    virtual void persist(const Json& doc, const std::vector<std::string>& changedKeys, WriteWhen when) = 0;
    // Just before `keys` (with their prefix) take new values in `doc`.
    virtual void aboutToChange(const Json& /*doc*/, const std::vector<std::string>& /*keys*/) {}
    const Json& document() const { return _doc; }
    void replaceDocument(Json doc) { _doc = std::move(doc); }

private:
    const Json* find(std::string_view key) const;
    // A value of nullopt removes the key.
    void put(std::vector<std::pair<std::string, std::optional<Json>>> changes, WriteWhen when);

    Json _doc;
};

// For tests: nothing leaves memory. Writes can be made to fail as a disk's do.
class MemoryPreferenceStore final : public JsonDocumentStore {
public:
    MemoryPreferenceStore() = default;
    void setFailWrites(bool fail) { _failWith = fail ? WriteFailure::other : WriteFailure::none; }
    void setFailWrites(WriteFailure reason) { _failWith = reason; }
    int writeCount() const { return _writes; }
    WriteStatus writeStatus() const override { return {_lastFailure, false}; }

    std::optional<std::string> keepAside(std::string_view label, std::string_view bytes) override;
    // What keepAside was given, by the name it answered.
    const std::vector<std::pair<std::string, std::string>>& keptAside() const { return _keptAside; }

protected:
    void persist(const Json& doc, const std::vector<std::string>& changedKeys, WriteWhen when) override;

private:
    WriteFailure _failWith = WriteFailure::none;
    WriteFailure _lastFailure = WriteFailure::none;
    int _writes = 0;
    std::vector<std::pair<std::string, std::string>> _keptAside;
};

// The desktop store: "shared_preferences.json" in the application-support folder.
// Every change rewrites the file through a temporary file, a flush to the disk,
// a rename and a flush of the folder, so a crash or a power cut leaves either the
// old or the new file, never half of one. Writes asked for soon go to one writer
// thread that always writes the newest document; older ones are skipped.
class FilePreferenceStore final : public JsonDocumentStore {
public:
    static constexpr std::string_view fileName = "shared_preferences.json";

    // A whole file, or the system's error number (errno) when it could not be read.
    struct FileRead {
        std::string bytes;
        int error = 0;
        // The refusal was the folder's, not the file's (a folder of mode 000).
        bool folderRefused = false;
    };
    using FileReader = std::function<FileRead(const std::filesystem::path&)>;
    static FileRead readWholeFile(const std::filesystem::path& file);

    // Reads the file when there is one. A file that does not parse as a JSON
    // object is renamed aside (".corrupt-<UTC time>") and the store starts empty;
    // a file that cannot be read, or cannot be set aside, is left as it is and the
    // store refuses every write rather than overwrite it.
    // `syncToDisk`: flush each new file to the disk before the rename, so even a
    // power cut leaves a whole file. It costs a few milliseconds per write.
    // `read` stands in for the file system's read (a test's refusal, as root too).
    explicit FilePreferenceStore(std::filesystem::path folder, bool syncToDisk = true,
                                 const FileReader& read = readWholeFile);
    // Waits for the writer: nothing asked for is lost when the store goes.
    ~FilePreferenceStore() override;
    bool flush() override;
    // Files made since this store was opened; a test counts durable writes with it.
    int filesWritten() const;

    // $XDG_DATA_HOME/vorn_vovaz, else ~/.local/share/vorn_vovaz, else a
    // vorn_vovaz folder in the working directory.
    static std::filesystem::path defaultFolder();

    const std::filesystem::path& folder() const { return _folder; }
    std::filesystem::path filePath() const { return _folder / fileName; }
    // Where an unreadable file was put aside at start, if one was.
    const std::optional<std::filesystem::path>& keptAside() const { return _keptAside; }
    bool writable() const { return _writable; }

    WriteStatus writeStatus() const override;
    std::optional<std::string> getDurableString(std::string_view key) const override;
    std::optional<std::string> keepAside(std::string_view label, std::string_view bytes) override;
    std::optional<StartNotice> takeStartNotice() override;

protected:
    void persist(const Json& doc, const std::vector<std::string>& changedKeys, WriteWhen when) override;
    // What the keys held on disk is kept until a write carries their new values.
    void aboutToChange(const Json& doc, const std::vector<std::string>& keys) override;

private:
    std::string serialize(const Json& doc, const std::vector<std::string>& changedKeys);
    // Writes one document's text durably; any thread, one at a time (`_fileMutex`).
    void writeText(const std::string& text);
    void writerLoop();
    // After a write of number `number` settled; called with `_mutex` held.
    void settle(std::uint64_t number, WriteFailure failure);

    std::filesystem::path _folder;
    // The JSON text of each entry: a save slot is tens of kilobytes, and only
    // one entry changes per write, so only that one is encoded again.
    std::unordered_map<std::string, std::string> _encoded;
    std::optional<std::filesystem::path> _keptAside;
    ReadFailure _unreadable = ReadFailure::none;
    std::optional<WriteFailure> _notKeptAside;
    bool _startTold = false;
    bool _writable = true;
    bool _syncToDisk = true;

    // Between this thread and the writer. A document is numbered when it is
    // asked for; `_onDisk` is the newest number written, so an older one that
    // the writer still holds is never written over a newer one.
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::optional<std::string> _waiting;
    std::uint64_t _asked = 0;
    std::uint64_t _settled = 0;  // every number up to this one is written or failed
    bool _lastFailed = false;
    WriteFailure _lastFailure = WriteFailure::none;
    bool _stopping = false;
    std::atomic<int> _files{0};
    std::mutex _fileMutex;
    std::uint64_t _onDisk = 0;  // guarded by _fileMutex
    WriteFailure _lastWarned = WriteFailure::none;  // guarded by _fileMutex
    // The newest number known written, for readers that must not wait for the file.
    std::atomic<std::uint64_t> _durableUpTo{0};
    // A key changed by document `since` and not yet on disk, with the value the
    // disk holds (nullopt: absent there). This thread only.
    struct Undurable {
        std::uint64_t since = 0;
        std::optional<Json> onDisk;
    };
    std::unordered_map<std::string, Undurable> _undurable;
    std::thread _writer;
};

}  // namespace vorn
