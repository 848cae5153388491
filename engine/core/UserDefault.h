// The persistent key-value settings store: typed getters with defaults, setters, and
// flush() which writes one small JSON file atomically (temporary file, then rename) so a
// crash during the write keeps the previous values. The file lives in the user's config
// folder ($XDG_CONFIG_HOME or ~/.config, then "kidsvet/settings.json") unless setFilePath
// chose another. A damaged file costs only the keys that cannot be read: the rest are kept
// and the original is copied to "settings.json.bad" before anything is written over it. A
// file that cannot be read, or that a newer game wrote (unknown "format"), is left as it is:
// the game runs on defaults and does not overwrite it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Singleton.h"
#include "engine/core/Value.h"

namespace eng {

class UserDefault : public Singleton<UserDefault> {
public:
    bool getBoolForKey(const std::string& key, bool def = false);
    int getIntegerForKey(const std::string& key, int def = 0);
    float getFloatForKey(const std::string& key, float def = 0.f);
    double getDoubleForKey(const std::string& key, double def = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& def = "");
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    // True when the key holds a value.
    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    // Writes everything to the file; false (and one log line) on failure.
    [[nodiscard]] bool flush();

    // Told once after every flush, written or not: the file and whether it was written.
    using FlushObserver = std::function<void(const std::string& path, bool success)>;
    // Returns a handle for removal (safe from inside a call).
    int addFlushObserver(FlushObserver observer);
    void removeFlushObserver(int handle);

    // Uses another file (the directory is created on flush) and reads it now.
    void setFilePath(const std::string& path);
    // The file in use.
    const std::string& getFilePath();
    // Forgets the values in memory and reads the file again (as after a restart).
    void reload();
    // The default file location.
    static std::string defaultFilePath();
    // The values of the last successful write, as written (for the trace, which then need
    // not read the file back).
    const nlohmann::json& getLastWrittenValues() const { return _lastWritten; }

private:
    friend class Singleton<UserDefault>;
    UserDefault() = default;
    void ensureLoaded();
    void load();
    // Removes the temporaries of writes that a killed game never finished.
    void removeStaleWrites() const;
    [[nodiscard]] bool write();

    std::vector<std::pair<int, FlushObserver>> _flushObservers;
    int _nextFlushObserverId = 1;

    std::map<std::string, Value> _values;
    std::string _path;
    bool _loaded = false;
    // Set when the file on disk must not be replaced (unreadable, unknown format, or damaged
    // with no copy kept).
    bool _writeBlocked = false;
    nlohmann::json _lastWritten;
};

}  // namespace eng
