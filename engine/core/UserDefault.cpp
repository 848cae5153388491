/*
 * Holds the settings in a map in memory and exchanges that map with one JSON file. Getters and
 * setters go through ensureLoaded, so the file is read at first use; setters change only the map,
 * which reaches the settings file when flush calls write. load also decides whether the file may
 * be replaced later: it sets _writeBlocked for a file that must stay as it is, and write then
 * refuses until another load clears the flag.
 */
#include "engine/core/UserDefault.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsFile.h"

namespace fs = std::filesystem;

namespace eng {

namespace {
// Stored as a number and compared as text by load. Raising it makes load turn away files written
// with the old number, unless load learns to accept both.
constexpr int kFormat = 1;
// Far beyond anything the game stores (a few short keys), small enough to read at once.
constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
}  // namespace

std::string UserDefault::defaultFilePath() {
    std::string base;
    // A variable that is set but empty counts as unset: with XDG_CONFIG_HOME="" and HOME=/home/u
    // the result is /home/u/.config/kidsvet/settings.json.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = ".";
    }
    return base + "/kidsvet/settings.json";
}

// A path set through setFilePath has already been loaded by then, so the default file is not read
// first.
void UserDefault::ensureLoaded() {
    if (!_loaded) {
        if (_path.empty()) {
            _path = defaultFilePath();
        }
        load();
    }
}

void UserDefault::load() {
    // Set before anything can fail, so an unreadable file is tried once and not again at each
    // getter. Clearing the map here means that every early return below leaves pure defaults, and
    // that changes not yet flushed are dropped.
    _loaded = true;
    _values.clear();
    _writeBlocked = false;
    // Done before the existence check, so leftovers go even when no settings file was ever
    // completed.
    removeStaleWrites();
    std::error_code ec;
    if (!fs::exists(_path, ec)) {
        return;  // first run: defaults
    }
    const std::string bad = _path + ".bad";
    std::string text;
    std::string why;
    if (!readRegularFile(_path, kMaxFileBytes, &text, &why)) {
        struct stat st {};
        const bool largeFile = ::stat(_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                               static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes;
        // Nothing the game stores comes near the bound: set such a file aside rather than
        // read it. Anything else (a folder, a pipe, a device) is left as it is.
        if (largeFile && std::rename(_path.c_str(), bad.c_str()) == 0) {
            logWarning("UserDefault: %s %s, kept as %s, using defaults", _path.c_str(), why.c_str(),
                       bad.c_str());
            // The rename has freed the path, so _writeBlocked stays false and the next flush can
            // create a fresh file. If the rename fails, control falls through to the blocking
            // branch.
            return;
        }
        _writeBlocked = true;
        logWarning("UserDefault: cannot read %s (%s), using defaults; it will not be overwritten",
                   _path.c_str(), why.c_str());
        return;
    }
    SettingsFileContents contents = readSettingsText(text);
    // Checked before any value is taken, so nothing from an unknown layout enters the map. A file
    // without a format field passes and is judged by its values below.
    if (contents.hasFormat && contents.format != std::to_string(kFormat)) {
        // A newer game wrote it: keep it for that game, run on defaults here.
        _writeBlocked = true;
        logWarning(
            "UserDefault: %s has format %s, which this game does not know; using "
            "defaults and leaving the file as it is",
            _path.c_str(), contents.format.c_str());
        return;
    }
    _values = std::move(contents.values);
    // Only a file with nothing lost skips the backup. With one refused entry among ten, the nine
    // good ones are already in _values and the full original text goes to the ".bad" file.
    const bool whole = contents.wellFormed && contents.hasValues && contents.refused.empty();
    if (whole) {
        return;
    }
    for (const std::string& line : contents.refused) {
        logWarning("UserDefault: %s: refused %s", _path.c_str(), line.c_str());
    }
    // Keep the file as it was before anything is written over it.
    const bool kept = writeFileAtomically(bad, text, &why);
    logWarning("UserDefault: settings file %s %s; kept %zu setting(s)%s", _path.c_str(),
               contents.wellFormed && contents.hasValues ? "has values the game cannot keep"
                                                         : "is corrupt",
               _values.size(),
               kept ? (", the original is saved as " + bad).c_str()
                    : (", and no copy could be saved (" + why + ")").c_str());
    // With no copy, the file on disk is the only place the refused entries still exist. The values
    // that were read stay usable in memory, but flush returns false.
    if (!kept) {
        _writeBlocked = true;
    }
}

void UserDefault::removeStaleWrites() const {
    const fs::path target(_path);
    const std::string name = target.filename().string();
    // A bare file name has no parent path; its temporaries are then looked for in the current
    // directory.
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    // Earlier games named their temporaries "settings.json.XXXXXX".
    const int removed = removeStaleTemporaries(dir, name, [&name](const std::string& file) {
        // The 7 is the dot plus six letters or digits. For "settings.json" (13 characters) only
        // 20-character names match, such as "settings.json.aB3xY9"; "settings.json.bad" has 17 and
        // is kept.
        return file.size() == name.size() + 7 &&
               file.compare(0, name.size() + 1, name + ".") == 0 &&
               file.find_first_not_of(
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                   name.size() + 1) == std::string::npos;
    });
    if (removed > 0) {
        log("UserDefault: removed %d unfinished write(s) of %s", removed, _path.c_str());
    }
}

// As in the other getters, def is used only when the key is missing. A value of another kind is
// converted, and a stored false wins over a default of true.
bool UserDefault::getBoolForKey(const std::string& key, bool def) {
    ensureLoaded();
    auto it = _values.find(key);
    return it == _values.end() ? def : it->second.asBool();
}

int UserDefault::getIntegerForKey(const std::string& key, int def) {
    ensureLoaded();
    auto it = _values.find(key);
    return it == _values.end() ? def : it->second.asInt();
}

float UserDefault::getFloatForKey(const std::string& key, float def) {
    ensureLoaded();
    auto it = _values.find(key);
    return it == _values.end() ? def : it->second.asFloat();
}

double UserDefault::getDoubleForKey(const std::string& key, double def) {
    ensureLoaded();
    auto it = _values.find(key);
    return it == _values.end() ? def : it->second.asDouble();
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) {
    ensureLoaded();
    auto it = _values.find(key);
    return it == _values.end() ? def : it->second.asString();
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    ensureLoaded();
    _values[key] = Value(value);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    ensureLoaded();
    _values[key] = Value(value);
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    // Goes through the double setter to share its finite check. The widening is exact, so 0.1f is
    // stored as about 0.100000001.
    setDoubleForKey(key, static_cast<double>(value));
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    ensureLoaded();
    if (!std::isfinite(value)) {
        // JSON has no such numbers; writing one would lose the key.
        logWarning("UserDefault: refused a value that is not a finite number for \"%s\"",
                   key.c_str());
        // The key keeps whatever value it had before the call.
        return;
    }
    _values[key] = Value(value);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    ensureLoaded();
    _values[key] = Value(value);
}

bool UserDefault::hasKey(const std::string& key) {
    ensureLoaded();
    return _values.count(key) != 0;
}

void UserDefault::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    // The key leaves the file at the next flush, because write rebuilds the whole document from
    // the map.
    _values.erase(key);
}

bool UserDefault::flush() {
    ensureLoaded();
    bool ok = write();
    // Only observers still registered are told, each from its own copy.
    std::vector<int> ids;
    // The ids are collected first because an observer may add or remove observers while it runs.
    // One added meanwhile waits for the next flush; one removed before its turn is not found below
    // and is skipped.
    for (const auto& p : _flushObservers) {
        ids.push_back(p.first);
    }
    for (int id : ids) {
        auto it = std::find_if(_flushObservers.begin(), _flushObservers.end(),
                               [id](const auto& p) { return p.first == id; });
        if (it != _flushObservers.end() && it->second) {
            // The copy keeps the callable alive if the observer removes itself, or if an add
            // reallocates the vector, during the call.
            FlushObserver observer = it->second;
            observer(_path, ok);
        }
    }
    return ok;
}

int UserDefault::addFlushObserver(FlushObserver observer) {
    // Ids count up and are not reused after a removal, so an old handle cannot remove a newer
    // observer.
    int id = _nextFlushObserverId++;
    _flushObservers.emplace_back(id, std::move(observer));
    return id;
}

void UserDefault::removeFlushObserver(int handle) {
    _flushObservers.erase(std::remove_if(_flushObservers.begin(), _flushObservers.end(),
                                         [handle](const auto& p) { return p.first == handle; }),
                          _flushObservers.end());
}

bool UserDefault::write() {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& kv : _values) {
        // Numbers and bools keep their JSON type; every other kind falls to the default case and
        // is saved as its text.
        switch (kv.second.getType()) {
            case Value::Type::BOOLEAN:
                values[kv.first] = kv.second.asBool();
                break;
            case Value::Type::INTEGER:
                values[kv.first] = kv.second.asInt();
                break;
            case Value::Type::FLOAT:
            case Value::Type::DOUBLE:
                values[kv.first] = kv.second.asDouble();
                break;
            default:
                values[kv.first] = kv.second.asString();
        }
    }
    nlohmann::json doc = {{"format", kFormat}, {"values", values}};
    // Comes before the folder is created or the file touched, so a blocked store leaves the disk
    // alone.
    if (_writeBlocked) {
        logWarning("UserDefault: not writing %s: the file there is kept as it was", _path.c_str());
        return false;
    }
    // Bytes that are not UTF-8 become U+FFFD; throwing here would lose every other setting.
    std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code ec;
    fs::path target(_path);
    if (target.has_parent_path()) {
        // The error is not read here: if the folder is still missing, the write below fails and
        // logs the reason.
        fs::create_directories(target.parent_path(), ec);
    }
    std::string why;
    if (!writeFileAtomically(_path, text, &why)) {
        logWarning("UserDefault: cannot write %s (%s)", _path.c_str(), why.c_str());
        return false;
    }
    // Replaced only after a successful write, so after a failed flush getLastWrittenValues still
    // gives the previous one.
    _lastWritten = values;
    return true;
}

// Switching files drops unflushed changes, since load clears the map; flush first to keep them. An
// empty path selects the default file.
void UserDefault::setFilePath(const std::string& path) {
    _path = path.empty() ? defaultFilePath() : path;
    load();
}

const std::string& UserDefault::getFilePath() {
    ensureLoaded();
    return _path;
}

void UserDefault::reload() {
    // load expects a path to be chosen already, and reload may be the first call made on the
    // store.
    if (_path.empty()) {
        _path = defaultFilePath();
    }
    load();
}

}  // namespace eng
