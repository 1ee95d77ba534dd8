/*
 * Keeps the settings as one JSON document in memory and makes it durable through persist, which
 * each kind of store supplies. A change runs through put, which edits the document, calls persist
 * and undoes the edit if that throws. The file store turns the document into text on the calling
 * thread, then writes it there or hands it to a writer thread, so the document itself is not
 * touched by that thread. Writes are numbered: _asked counts requests, _settled those with an
 * outcome, and _onDisk and _durableUpTo the newest one in the file.
 */
#include "services/preference_store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <system_error>

#include "support/diagnostics.h"
#include "support/regular_file.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
// Besides fsync this also switches on the pid in temporary names, the check for dead writers and
// the folder access test, which need the headers above.
#define VORN_HAVE_FSYNC 1
#endif

namespace vorn {

namespace {

std::shared_ptr<PreferenceStore>& sharedSlot() {
    // Starts as a memory store, so shared() has something to return before installShared is
    // called.
    static std::shared_ptr<PreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    return store;
}

std::string prefixed(std::string_view key) {
    std::string out(JsonDocumentStore::keyPrefix);
    out.append(key);
    return out;
}

// "20240131T235959Z": sorts by time and is safe in a file name everywhere.
std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
#if defined(_WIN32)
    // The two variants take their arguments in opposite order; both fill the caller's tm, where
    // plain gmtime would share one static buffer between threads.
    gmtime_s(&tm, &now);
#else
    gmtime_r(&now, &tm);
#endif
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// The errno of the failed step, read before anything else can change it.
[[noreturn]] void failWrite(const std::filesystem::path& temp, const std::string& what, int error) {
    std::error_code ignored;
    // filesystem::remove also deletes an empty folder, so a folder that bears the temporary name
    // is left alone.
    if (!std::filesystem::is_directory(temp, ignored)) std::filesystem::remove(temp, ignored);
    throw PreferenceWriteError("cannot " + what + " " + temp.string() + ": " + std::strerror(error),
                               writeFailureOfErrno(error));
}

// "shared_preferences.json.tmp-<pid>-<n>": no other process, nor another
// write of this one, ever opens the same temporary file.
constexpr std::string_view kTempMark = ".tmp-";

std::string tempFileName(std::string_view fileName) {
    static std::atomic<std::uint64_t> counter{0};
    std::string name(fileName);
    name += kTempMark;
#ifdef VORN_HAVE_FSYNC
    name += std::to_string(::getpid());
#endif
    // The counter is atomic because the calling thread and the writer thread may both ask for a
    // name. Without a pid the name holds ".tmp--0", and tempFileOwner does not claim it, as its
    // dash comes first.
    name += "-" + std::to_string(counter++);
    return name;
}

// The pid in a temporary file's name, when it is one of ours.
std::optional<long> tempFileOwner(const std::string& name, std::string_view fileName) {
    const std::string head = std::string(fileName) + std::string(kTempMark);
    if (name.rfind(head, 0) != 0) return std::nullopt;
    const std::string rest = name.substr(head.size());
    const auto dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos) return std::nullopt;
    long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        // The bound is tested before the next digit is added, so pid reaches at most 1000000009,
        // which fits even a 32-bit long. A name ending in ".tmp-412-3" gives 412.
        if (rest[i] < '0' || rest[i] > '9' || pid > 100000000) return std::nullopt;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

// A writer killed between its temporary file and the rename leaves that file
// behind; it is never read, and once its process is gone it is removed.
void removeDeadWritersTemps(const std::filesystem::path& folder, std::string_view fileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A folder that is missing or cannot be listed sets ec and ends the loop at once, so a first
    // start passes through here without an error.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto pid = tempFileOwner(name, fileName);
        if (!pid) continue;
#ifdef VORN_HAVE_FSYNC
        // Signal 0 sends nothing and only tests whether the process exists. Success means it runs,
        // and an error other than ESRCH, such as EPERM for another user's process, leaves that
        // open, so the file is kept.
        if (*pid == ::getpid() || ::kill(static_cast<pid_t>(*pid), 0) == 0 || errno != ESRCH) continue;
#endif
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

// Where a write of `file` lands: the file itself, or the end of the links it is.
std::filesystem::path linkTarget(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path at = file;
    // The cap on hops ends a circle of links, which would otherwise be followed forever.
    for (int hops = 0; hops < 40 && fs::is_symlink(at, ec); ++hops) {
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) break;
        // A relative link counts from the folder of the link, not from the working directory:
        // /a/prefs pointing to ../b/prefs becomes /a/../b/prefs.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

// An empty text passes as well, so an empty file is handled like a blank one.
bool onlyWhitespace(const std::string& s) {
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

}  // namespace

WriteFailure writeFailureOfErrno(int error) {
    switch (error) {
        case ENOSPC:
#ifdef EDQUOT
        // A used-up quota is told as a full disk; the guard is there because not every platform
        // defines the code.
        case EDQUOT:
#endif
            return WriteFailure::diskFull;
        case EROFS:
        case ENOENT:
        case ENOTDIR:
        case EISDIR:
            return WriteFailure::folderNotWritable;
        case EACCES:
        case EPERM:
            return WriteFailure::permissionDenied;
        default: return WriteFailure::other;
    }
}

ReadFailure readFailureOfErrno(int error) {
    // ENOENT and ENOTDIR need no case of their own for loading, as the constructor takes them for
    // a first start before it asks here.
    switch (error) {
        case 0: return ReadFailure::none;
        case EACCES:
        case EPERM:
            return ReadFailure::permissionDenied;
        case EISDIR: return ReadFailure::isDirectory;
        case ENODEV:
        case EFBIG:
            return ReadFailure::notAFile;
        default: return ReadFailure::other;
    }
}

std::shared_ptr<PreferenceStore> PreferenceStore::shared() { return sharedSlot(); }

int PreferenceStore::addWriteObserver(WriteObserver observer) {
    std::lock_guard lock(_observersMutex);
    const int id = _nextObserver++;
    _observers.emplace_back(id, std::move(observer));
    return id;
}

void PreferenceStore::removeWriteObserver(int id) {
    std::lock_guard lock(_observersMutex);
    std::erase_if(_observers, [id](const auto& o) { return o.first == id; });
}

void PreferenceStore::notifyWriteObservers() {
    // Observers run under the mutex, so once removeWriteObserver returns on another thread, the
    // removed observer is neither running nor called again. They may be called from the writer
    // thread as well as from the thread that stored something, and must not add or remove
    // observers themselves, as their thread already holds the mutex.
    std::lock_guard lock(_observersMutex);
    for (const auto& [id, observer] : _observers) observer();
}

bool PreferenceStore::firstTimeFor(std::string_view topic) {
    if (std::find(_toldTopics.begin(), _toldTopics.end(), topic) != _toldTopics.end()) return false;
    _toldTopics.emplace_back(topic);
    return true;
}

void PreferenceStore::installShared(std::shared_ptr<PreferenceStore> store) {
    // A null store is ignored, so the shared slot never becomes empty.
    if (store) sharedSlot() = std::move(store);
}

// ---------------------------------------------------------------------------

const Json* JsonDocumentStore::find(std::string_view key) const {
    // The pointer leads into the document and must not be kept across a change of it.
    auto it = _doc.find(prefixed(key));
    return it == _doc.end() ? nullptr : &*it;
}

std::optional<std::string> JsonDocumentStore::getString(std::string_view key) const {
    const Json* v = find(key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::int64_t> JsonDocumentStore::getInt(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    // The unsigned case has to come first, since is_number_integer is true for it too.
    // 9223372036854775808 then gives nothing, where a plain conversion would make it negative.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return std::nullopt;
}

std::optional<bool> JsonDocumentStore::getBool(std::string_view key) const {
    const Json* v = find(key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

bool JsonDocumentStore::contains(std::string_view key) const { return find(key) != nullptr; }

std::optional<std::string> JsonDocumentStore::getOtherKindText(std::string_view key) const {
    const Json* v = find(key);
    if (!v || v->is_string()) return std::nullopt;
    // The replace handler matters here: by default dump throws on invalid UTF-8.
    return v->dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<std::string> JsonDocumentStore::keys() const {
    std::vector<std::string> out;
    for (auto it = _doc.begin(); it != _doc.end(); ++it) {
        const std::string& k = it.key();
        // Keys without the prefix are not listed, but they stay in the document and are written
        // back with it.
        if (k.rfind(keyPrefix, 0) == 0) out.push_back(k.substr(keyPrefix.size()));
    }
    return out;
}

void JsonDocumentStore::put(std::vector<std::pair<std::string, std::optional<Json>>> changes, WriteWhen when) {
    std::vector<std::string> keys;
    // What each key held, to put back when the write fails: memory stays equal to
    // what is durable.
    std::vector<std::optional<Json>> previous;
    keys.reserve(changes.size());
    previous.reserve(changes.size());
    for (const auto& change : changes) keys.push_back(change.first);
    // This must come before the edit, because a store may need the old values, as the file store
    // does for getDurableString.
    aboutToChange(_doc, keys);
    for (auto& [k, value] : changes) {
        auto it = _doc.find(k);
        // The old value is moved out, not copied; the slot is overwritten or erased right after,
        // so its moved-from state is not seen.
        previous.push_back(it == _doc.end() ? std::nullopt : std::optional<Json>(std::move(*it)));
        // ordered_json erase keeps the order of the remaining keys.
        if (value) _doc[k] = std::move(*value);
        else _doc.erase(k);
    }
    try {
        // With WriteWhen::soon the file store returns before anything is on disk, so only a
        // failure it throws here is undone; one met later by the writer thread shows in
        // writeStatus instead.
        persist(_doc, keys, when);
    } catch (...) {
        // Undone backwards so that a key given twice ends at its first value. With a going from 1
        // to 2 to 3, previous holds 1 and 2; the undo sets 2 and then 1.
        for (std::size_t i = keys.size(); i-- > 0;) {
            // A removed key comes back at the end: order is cosmetic here.
            if (previous[i]) _doc[keys[i]] = std::move(*previous[i]);
            else _doc.erase(keys[i]);
        }
        throw;
    }
}

void JsonDocumentStore::setString(std::string_view key, std::string_view value) {
    put({{prefixed(key), Json(std::string(value))}}, WriteWhen::now);
}
void JsonDocumentStore::setInt(std::string_view key, std::int64_t value) {
    put({{prefixed(key), Json(value)}}, WriteWhen::now);
}
void JsonDocumentStore::setBool(std::string_view key, bool value) { put({{prefixed(key), Json(value)}}, WriteWhen::now); }

void JsonDocumentStore::remove(std::string_view key) {
    std::string k = prefixed(key);
    // Removing an absent key causes no write and no notification.
    if (_doc.find(k) == _doc.end()) return;
    put({{std::move(k), std::nullopt}}, WriteWhen::now);
}

void JsonDocumentStore::setEntries(const std::vector<PreferenceEntry>& entries, WriteWhen when) {
    // An empty list would otherwise rewrite the same document.
    if (entries.empty()) return;
    std::vector<std::pair<std::string, std::optional<Json>>> changes;
    changes.reserve(entries.size());
    for (const auto& e : entries) {
        changes.emplace_back(prefixed(e.key), std::visit([](const auto& v) { return Json(v); }, e.value));
    }
    // One call for the whole list means one write, and either all entries are kept or all are
    // undone when it throws.
    put(std::move(changes), when);
}

// ---------------------------------------------------------------------------

std::optional<std::string> MemoryPreferenceStore::keepAside(std::string_view label, std::string_view bytes) {
    // The running number keeps the names apart, as the list only grows here: the first copy under
    // "victories" ends in ".victories-1.damaged.json".
    std::string name = std::string(FilePreferenceStore::fileName) + "." + std::string(label) + "-" +
                       std::to_string(_keptAside.size() + 1) + ".damaged.json";
    _keptAside.emplace_back(name, std::string(bytes));
    return name;
}

void MemoryPreferenceStore::persist(const Json&, const std::vector<std::string>&, WriteWhen) {
    _lastFailure = _failWith;
    // Observers are told before the throw, so they hear of failures too; _writes counts only the
    // writes that succeed.
    notifyWriteObservers();
    if (_failWith != WriteFailure::none) throw PreferenceWriteError("writes are failing", _failWith);
    ++_writes;
}

// ---------------------------------------------------------------------------

std::filesystem::path FilePreferenceStore::defaultFolder() {
    namespace fs = std::filesystem;
    // A variable that is set but empty counts as not set, here and for HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        fs::path p(xdg);
        // The XDG rules ignore a relative value.
        if (p.is_absolute()) return p / "vorn_vovaz";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "vorn_vovaz";
    }
    // With neither variable usable the folder is relative to the working directory.
    return fs::path("vorn_vovaz");
}

FilePreferenceStore::FileRead FilePreferenceStore::readWholeFile(const std::filesystem::path& file) {
    auto got = readRegularFile(file);
    FileRead out{std::move(got.bytes), got.error};
#ifdef VORN_HAVE_FSYNC
    if (out.error == EACCES || out.error == EPERM) {
        // A bare file name has an empty parent, and access would fail on an empty path whatever
        // the permissions are.
        const auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
        // The same error arises from a closed file and from a closed folder. Without search
        // permission on the folder it is not even known whether the file exists, so the two are
        // told apart for the notice.
        out.folderRefused = ::access(folder.c_str(), X_OK) != 0;
    }
#endif
    return out;
}

FilePreferenceStore::FilePreferenceStore(std::filesystem::path folder, bool syncToDisk, const FileReader& read)
    : _folder(std::move(folder)), _syncToDisk(syncToDisk) {
    namespace fs = std::filesystem;
    const fs::path file = filePath();
    std::error_code ec;
    removeDeadWritersTemps(_folder, fileName);
    // Each way out below leaves the store in one of three states: an empty document that may be
    // written, the loaded document, or an empty document with _writable false, in which persist
    // refuses to touch the file.
    const FileRead got = read(file);
    // Nothing there, or no folder yet: a first start.
    if (got.error == ENOENT || got.error == ENOTDIR) return;
    if (got.error != 0) {
        // Present but unreadable (or a folder we may not look into, which may
        // hold it): we cannot know what it holds, so never replace it, and the
        // player hears why the journeys are not there.
        _writable = false;
        _unreadable = got.folderRefused ? ReadFailure::folderPermissionDenied : readFailureOfErrno(got.error);
        diagnostics::warn(diagnostics::Area::save, (got.folderRefused ? _folder.string() : file.string()) +
                                                       " cannot be read (" + regularFileErrorText(got.error) +
                                                       "); it is left untouched and nothing is saved");
        return;
    }
    const std::string& text = got.bytes;
    if (onlyWhitespace(text)) return;  // nothing to lose

    std::string why = "not a JSON object";
    std::optional<Json> doc = tryParseJson(text, &why);
    if (doc && doc->is_object()) {
        replaceDocument(std::move(*doc));
        return;
    }

    // Keep the unreadable file for the player (or us) to recover by hand.
    const std::string base = std::string(fileName) + ".corrupt-" + utcStamp();
    fs::path aside = _folder / base;
    // A second damaged file within the same second has the same stamp, so it gets "-2", the next
    // one "-3".
    for (int n = 2; fs::exists(aside, ec) && n < 1000; ++n) aside = _folder / (base + "-" + std::to_string(n));
    fs::rename(file, aside, ec);
    if (ec) {
        ec.clear();
        // Where the rename is refused a copy will do: the original stays in place and may then be
        // replaced by the next write. The option none makes the copy fail if the name has been
        // taken.
        fs::copy_file(file, aside, fs::copy_options::none, ec);
    }
    if (ec) {
        diagnostics::warn(diagnostics::Area::save, file.string() + " could not be read and could not be kept aside (" +
                                                       ec.message() + "); it is left untouched and nothing is saved");
        _writable = false;
        _notKeptAside = writeFailureOfErrno(ec.value());
        return;
    }
    diagnostics::warn(diagnostics::Area::save, file.string() + " could not be read as a JSON object (" + why +
                                                   "); kept aside as " + aside.string());
    // From here on the store is empty and writable, since the old content exists under the other
    // name.
    _keptAside = aside;
}

std::optional<StartNotice> FilePreferenceStore::takeStartNotice() {
    // A notice is handed out once. The constructor returns after the first of these causes it
    // meets, so at most one of them is set.
    if (_startTold) return std::nullopt;
    if (_keptAside) {
        _startTold = true;
        return StartNotice{_keptAside->filename().string(), ReadFailure::none, std::nullopt};
    }
    if (_unreadable != ReadFailure::none) {
        _startTold = true;
        return StartNotice{std::string(fileName), _unreadable, std::nullopt};
    }
    if (_notKeptAside) {
        _startTold = true;
        return StartNotice{std::string(fileName), ReadFailure::none, _notKeptAside};
    }
    return std::nullopt;
}

std::optional<std::string> FilePreferenceStore::keepAside(std::string_view label, std::string_view bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error is not looked at because a missing folder makes the open below fail, and that is
    // reported.
    fs::create_directories(_folder, ec);
    const std::string base = std::string(fileName) + "." + std::string(label) + "-" + utcStamp();
    fs::path aside = _folder / (base + ".damaged.json");
    for (int n = 2; fs::exists(aside, ec) && n < 1000; ++n) {
        aside = _folder / (base + "-" + std::to_string(n) + ".damaged.json");
    }
    // Never over another file: "x" fails when the name was taken meanwhile.
    std::FILE* f = std::fopen(aside.string().c_str(), "wbx");
    if (!f) {
        diagnostics::warn(diagnostics::Area::save,
                          "cannot keep a copy as " + aside.string() + ": " + std::generic_category().message(errno));
        return std::nullopt;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    bool flushed = std::fflush(f) == 0;
#ifdef VORN_HAVE_FSYNC
    // After a failed flush fsync is skipped, so errno still belongs to the flush.
    if (_syncToDisk) flushed = flushed && ::fsync(fileno(f)) == 0;
#endif
    // Taken before fclose, which may change errno.
    const int error = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed) {
        diagnostics::warn(diagnostics::Area::save,
                          "cannot write the copy " + aside.string() + ": " + std::generic_category().message(error));
        // Half a copy must not pass for a whole one: it is removed and none is returned, which
        // tells the caller to leave the original record alone.
        fs::remove(aside, ec);
        return std::nullopt;
    }
    return aside.filename().string();
}

std::string FilePreferenceStore::serialize(const Json& doc, const std::vector<std::string>& changedKeys) {
    // Invalid UTF-8 in a value must not lose the whole file: replace the bad bytes.
    auto encode = [](const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); };
    // The encoded text of each value is kept between writes, and only the changed keys are encoded
    // again. A change whose key is missing from changedKeys would go on being written with its old
    // text.
    for (const auto& k : changedKeys) _encoded.erase(k);
    std::string out = "{";
    bool first = true;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        auto cached = _encoded.find(it.key());
        if (cached == _encoded.end()) cached = _encoded.emplace(it.key(), encode(it.value())).first;
        if (!first) out.push_back(',');
        first = false;
        // The key is encoded as a JSON string too, so quotes and control characters in it are
        // escaped.
        out += encode(Json(it.key()));
        out.push_back(':');
        out += cached->second;
    }
    out.push_back('}');
    return out;
}

FilePreferenceStore::~FilePreferenceStore() {
    // The wait comes first so that requested writes have an outcome before the stop. The thread
    // must then be joined here, as it uses the members and a std::thread destroyed while joinable
    // ends the program.
    flush();
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    if (_writer.joinable()) _writer.join();
}

int FilePreferenceStore::filesWritten() const { return _files.load(); }

bool FilePreferenceStore::flush() {
    std::unique_lock lock(_mutex);
    // The target is fixed on entry, so writes requested during the wait do not prolong it. The
    // result is the outcome of the last attempt known by then.
    const std::uint64_t target = _asked;
    _changed.wait(lock, [&] { return _settled >= target; });
    return !_lastFailed;
}

WriteStatus FilePreferenceStore::writeStatus() const {
    std::lock_guard lock(_mutex);
    return {_lastFailure, _settled < _asked};
}

std::optional<std::string> FilePreferenceStore::getDurableString(std::string_view key) const {
    auto it = _undurable.find(prefixed(key));
    // An entry counts only while its write is not yet durable. With since at 5 and _durableUpTo at
    // 4 the value on disk is returned; once 5 is durable, memory and disk agree and memory
    // answers.
    if (it == _undurable.end() || it->second.since <= _durableUpTo.load()) return getString(key);
    const auto& value = it->second.onDisk;
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

void FilePreferenceStore::aboutToChange(const Json& doc, const std::vector<std::string>& keys) {
    const std::uint64_t durable = _durableUpTo.load();
    std::erase_if(_undurable, [durable](const auto& entry) { return entry.second.since <= durable; });
    std::uint64_t next = 0;
    {
        std::lock_guard lock(_mutex);
        // This foretells the number persist will take for the same change, which holds only while
        // changes to the store come from one thread at a time. The writer thread does not raise
        // _asked.
        next = _asked + 1;
    }
    for (const auto& k : keys) {
        auto [it, fresh] = _undurable.try_emplace(k);
        // A key already waiting keeps the older value: that one is still on disk.
        if (fresh) {
            auto current = doc.find(k);
            // Without a current value onDisk stays empty, which getDurableString reports as
            // absent.
            if (current != doc.end()) it->second.onDisk = *current;
        }
        it->second.since = next;
    }
}

void FilePreferenceStore::settle(std::uint64_t number, WriteFailure failure) {
    // Call this with _mutex held. The maximum is needed because an immediate write can settle
    // before an older background one, and the number must not fall back.
    _settled = std::max(_settled, number);
    _lastFailed = failure != WriteFailure::none;
    _lastFailure = failure;
}

void FilePreferenceStore::persist(const Json& doc, const std::vector<std::string>& changedKeys, WriteWhen when) {
    // A refused write takes no number, so flush does not wait for it but still returns false
    // through _lastFailed.
    if (!_writable) {
        {
            std::lock_guard lock(_mutex);
            _lastFailed = true;
            _lastFailure = WriteFailure::fileProtected;
        }
        notifyWriteObservers();
        throw PreferenceWriteError(filePath().string() + " could not be read or kept aside; it is left untouched",
                                   WriteFailure::fileProtected);
    }
    std::string text = serialize(doc, changedKeys);
    if (when == WriteWhen::soon) {
        {
            std::lock_guard lock(_mutex);
            // A newer document replaces one the writer has not picked up yet. Three quick requests
            // may cost one file write: _asked rises by 3, and settling the highest number settles
            // them all.
            _waiting = std::move(text);
            ++_asked;
            // The thread starts with the first delayed write, so a store that only writes at once
            // has none.
            if (!_writer.joinable()) _writer = std::thread([this] { writerLoop(); });
        }
        _changed.notify_all();
        return;
    }
    std::uint64_t mine = 0;
    {
        std::lock_guard lock(_mutex);
        // Taking the number and dropping the waiting text under one lock keeps the writer from
        // picking up that older text afterwards.
        mine = ++_asked;
        _waiting.reset();  // this document carries everything still waiting
    }
    try {
        // File access has a mutex of its own, so flush, writeStatus and delayed writes do not have
        // to queue behind the disk. The two are never held together here, which rules out a
        // deadlock between them.
        std::lock_guard file(_fileMutex);
        writeText(text);
        _onDisk = std::max(_onDisk, mine);
        // getDurableString reads this without the lock, so it is raised only after writeText has
        // returned.
        _durableUpTo = _onDisk;
    } catch (const PreferenceWriteError& e) {
        // The store rolls the entries back; their cached texts must not outlive them.
        for (const auto& k : changedKeys) _encoded.erase(k);
        {
            std::lock_guard lock(_mutex);
            settle(mine, e.reason());
        }
        // Wakes a thread waiting in flush, which would otherwise sleep on after the number has
        // settled.
        _changed.notify_all();
        notifyWriteObservers();
        throw;
    }
    {
        std::lock_guard lock(_mutex);
        settle(mine, WriteFailure::none);
    }
    _changed.notify_all();
    notifyWriteObservers();
}

void FilePreferenceStore::writerLoop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [&] { return _stopping || _waiting.has_value(); });
        // Stopping ends the loop only when no text is waiting, so one still waiting at shutdown is
        // written first.
        if (!_waiting) return;
        const std::string text = std::move(*_waiting);
        _waiting.reset();
        // Read under the same lock as the text, so the number covers each request whose changes
        // that text contains.
        const std::uint64_t number = _asked;
        // Released during the disk work, so that the game can queue the next document meanwhile.
        lock.unlock();
        WriteFailure failure = WriteFailure::none;
        {
            std::lock_guard file(_fileMutex);
            // A write asked for now may have overtaken this one with a newer document.
            if (number > _onDisk) {
                try {
                    writeText(text);
                    _onDisk = number;
                    _durableUpTo = _onDisk;
                } catch (const PreferenceWriteError& e) {
                    failure = e.reason();
                } catch (...) {
                    // An exception that left the thread function would end the process, so
                    // anything unexpected becomes a plain failure.
                    failure = WriteFailure::other;
                }
            }
        }
        lock.lock();
        // Settled also when the write failed or was overtaken; otherwise flush would wait forever
        // for this number.
        settle(number, failure);
        _changed.notify_all();
        // Observers are called without the lock, so that they may ask for writeStatus.
        lock.unlock();
        notifyWriteObservers();
        lock.lock();
    }
}

void FilePreferenceStore::writeText(const std::string& text) {
    namespace fs = std::filesystem;
    // A preference file the player linked elsewhere (a synced folder) stays a
    // link: the file it points at is replaced, from a temporary file beside it.
    const fs::path target = linkTarget(filePath());
    const fs::path targetFolder = target.parent_path();
    // The temporary file lies beside the target because a rename works only within one file
    // system, and there it swaps the file in one step.
    const fs::path temp = targetFolder / tempFileName(fileName);
    try {
        std::error_code ec;
        // This creates the store's own folder. If a link leads to a folder that does not exist,
        // the open below reports it.
        fs::create_directories(_folder, ec);
        if (ec) {
            throw PreferenceWriteError("cannot create " + _folder.string() + ": " + std::strerror(ec.value()),
                                       writeFailureOfErrno(ec.value()));
        }

        std::FILE* f = std::fopen(temp.string().c_str(), "wb");
        if (!f) failWrite(temp, "open", errno);
        // The first error is kept while the later steps still run, so the file is closed in every
        // case and the message names the original cause.
        int error = 0;
        if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) error = errno;
        if (std::fflush(f) != 0 && !error) error = errno;
#ifdef VORN_HAVE_FSYNC
        // The rename is only as safe as the data it points at.
        if (_syncToDisk && ::fsync(fileno(f)) != 0 && !error) error = errno;
#endif
        if (std::fclose(f) != 0 && !error) error = errno;
        if (error) failWrite(temp, "write", error);

        // Until this step the old file is intact; afterwards the name leads to the complete new
        // one.
        fs::rename(temp, target, ec);
        if (ec) failWrite(temp, "rename to " + target.filename().string(), ec.value());
    } catch (const PreferenceWriteError& e) {
        // One line when saving starts to fail or fails another way, not one for
        // every retry of the same.
        if (_lastWarned != e.reason()) {
            _lastWarned = e.reason();
            diagnostics::warn(diagnostics::Area::save, std::string("the game could not be saved: ") + e.what());
        }
        throw;
    }
    // A success clears the memory of the last warning, so the same failure is reported again if it
    // returns later.
    _lastWarned = WriteFailure::none;
#ifdef VORN_HAVE_FSYNC
    // The rename itself lives in the folder: until the folder is on disk, a power
    // cut may bring back the old file (or none).
    if (_syncToDisk) {
        // The outcome of this step is not checked: the new file is already in place, and a folder
        // that cannot be opened does not turn the write into a failure.
        const int dir = ::open(targetFolder.c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
#endif
    // Reached only when nothing was thrown, so the count holds finished files and no attempts.
    ++_files;
}

}  // namespace vorn
