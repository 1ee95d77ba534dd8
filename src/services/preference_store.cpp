#include "services/preference_store.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#define VORN_HAVE_FSYNC 1
#endif

namespace vorn {

namespace {

std::shared_ptr<PreferenceStore>& sharedSlot() {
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
    gmtime_s(&tm, &now);
#else
    gmtime_r(&now, &tm);
#endif
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

[[noreturn]] void failWrite(const std::filesystem::path& temp, const std::string& what) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(temp, ignored)) std::filesystem::remove(temp, ignored);
    throw PreferenceWriteError("preference store: " + what + " " + temp.string());
}

bool onlyWhitespace(const std::string& s) {
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<PreferenceStore> PreferenceStore::shared() { return sharedSlot(); }

void PreferenceStore::installShared(std::shared_ptr<PreferenceStore> store) {
    if (store) sharedSlot() = std::move(store);
}

// ---------------------------------------------------------------------------

const Json* JsonDocumentStore::find(std::string_view key) const {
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

std::vector<std::string> JsonDocumentStore::keys() const {
    std::vector<std::string> out;
    for (auto it = _doc.begin(); it != _doc.end(); ++it) {
        const std::string& k = it.key();
        if (k.rfind(keyPrefix, 0) == 0) out.push_back(k.substr(keyPrefix.size()));
    }
    return out;
}

void JsonDocumentStore::put(std::string_view key, Json value) {
    const std::string k = prefixed(key);
    auto it = _doc.find(k);
    std::optional<Json> previous;
    if (it != _doc.end()) previous = *it;
    _doc[k] = std::move(value);
    try {
        persist(_doc, k);
    } catch (...) {
        // Keep memory equal to what is durable: a failed write changes nothing.
        if (previous) _doc[k] = std::move(*previous);
        else _doc.erase(k);
        throw;
    }
}

void JsonDocumentStore::setString(std::string_view key, std::string_view value) { put(key, Json(std::string(value))); }
void JsonDocumentStore::setInt(std::string_view key, std::int64_t value) { put(key, Json(value)); }
void JsonDocumentStore::setBool(std::string_view key, bool value) { put(key, Json(value)); }

void JsonDocumentStore::remove(std::string_view key) {
    const std::string k = prefixed(key);
    auto it = _doc.find(k);
    if (it == _doc.end()) return;
    Json previous = *it;
    // ordered_json erase keeps the order of the remaining keys.
    _doc.erase(k);
    try {
        persist(_doc, k);
    } catch (...) {
        _doc[k] = std::move(previous);  // back in the store, at the end: order is cosmetic here
        throw;
    }
}

// ---------------------------------------------------------------------------

void MemoryPreferenceStore::persist(const Json&, const std::string&) {
    if (_failWrites) throw PreferenceWriteError("preference store: writes are failing");
    ++_writes;
}

// ---------------------------------------------------------------------------

std::filesystem::path FilePreferenceStore::defaultFolder() {
    namespace fs = std::filesystem;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        fs::path p(xdg);
        // The XDG rules ignore a relative value.
        if (p.is_absolute()) return p / "vorn_vovaz";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "vorn_vovaz";
    }
    return fs::path("vorn_vovaz");
}

FilePreferenceStore::FilePreferenceStore(std::filesystem::path folder, bool syncToDisk)
    : _folder(std::move(folder)), _syncToDisk(syncToDisk) {
    namespace fs = std::filesystem;
    const fs::path file = filePath();
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        // An error here (a folder we may not look into) surfaces on the first write.
        return;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // Present but unreadable: we cannot know what it holds, so never replace it.
        _writable = false;
        return;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    in.close();
    const std::string text = buf.str();
    if (onlyWhitespace(text)) return;  // nothing to lose

    Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_discarded() && doc.is_object()) {
        replaceDocument(std::move(doc));
        return;
    }

    // Keep the unreadable file for the player (or us) to recover by hand.
    const std::string base = std::string(fileName) + ".corrupt-" + utcStamp();
    fs::path aside = _folder / base;
    for (int n = 2; fs::exists(aside, ec) && n < 1000; ++n) aside = _folder / (base + "-" + std::to_string(n));
    fs::rename(file, aside, ec);
    if (ec) {
        ec.clear();
        fs::copy_file(file, aside, fs::copy_options::none, ec);
    }
    if (ec) {
        _writable = false;
        return;
    }
    _keptAside = aside;
}

std::string FilePreferenceStore::serialize(const Json& doc, const std::string& changedKey) {
    // Invalid UTF-8 in a value must not lose the whole file: replace the bad bytes.
    auto encode = [](const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); };
    _encoded.erase(changedKey);
    std::string out = "{";
    bool first = true;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        auto cached = _encoded.find(it.key());
        if (cached == _encoded.end()) cached = _encoded.emplace(it.key(), encode(it.value())).first;
        if (!first) out.push_back(',');
        first = false;
        out += encode(Json(it.key()));
        out.push_back(':');
        out += cached->second;
    }
    out.push_back('}');
    return out;
}

void FilePreferenceStore::persist(const Json& doc, const std::string& changedKey) {
    try {
        writeFile(doc, changedKey);
    } catch (...) {
        // The store rolls the entry back; its cached text must not outlive it.
        _encoded.erase(changedKey);
        throw;
    }
}

void FilePreferenceStore::writeFile(const Json& doc, const std::string& changedKey) {
    namespace fs = std::filesystem;
    if (!_writable) {
        throw PreferenceWriteError("preference store: " + filePath().string() +
                                   " could not be read or kept aside; it is left untouched");
    }
    std::error_code ec;
    fs::create_directories(_folder, ec);
    if (ec) throw PreferenceWriteError("preference store: cannot create " + _folder.string() + ": " + ec.message());

    const std::string text = serialize(doc, changedKey);
    const fs::path target = filePath();
    const fs::path temp = _folder / (std::string(fileName) + ".tmp");

    std::FILE* f = std::fopen(temp.string().c_str(), "wb");
    if (!f) failWrite(temp, "cannot open");
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    bool flushed = std::fflush(f) == 0;
#ifdef VORN_HAVE_FSYNC
    // The rename is only as safe as the data it points at.
    if (_syncToDisk) flushed = flushed && ::fsync(fileno(f)) == 0;
#endif
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed) failWrite(temp, "cannot write");

    fs::rename(temp, target, ec);
    if (ec) failWrite(temp, "cannot rename");
}

}  // namespace vorn
