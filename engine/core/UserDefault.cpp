#include "engine/core/UserDefault.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace eng {

namespace {
constexpr int kFormat = 1;
}

UserDefault* UserDefault::getInstance() {
    static UserDefault* u = new UserDefault();
    return u;
}

std::string UserDefault::defaultFilePath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = ".";
    }
    return base + "/kidsvet/settings.json";
}

void UserDefault::ensureLoaded() {
    if (!_loaded) {
        if (_path.empty()) {
            _path = defaultFilePath();
        }
        load();
    }
}

void UserDefault::load() {
    _loaded = true;
    _values.clear();
    std::error_code ec;
    if (!fs::exists(_path, ec)) {
        return;  // first run: defaults
    }
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        logWarning("UserDefault: cannot read %s, using defaults", _path.c_str());
        return;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(buf.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") ||
        !doc["values"].is_object()) {
        logWarning("UserDefault: settings file %s is corrupt, using defaults", _path.c_str());
        return;
    }
    for (auto it = doc["values"].begin(); it != doc["values"].end(); ++it) {
        const nlohmann::json& v = it.value();
        if (v.is_boolean()) {
            _values[it.key()] = Value(v.get<bool>());
        } else if (v.is_number_integer()) {
            _values[it.key()] = Value(v.get<int>());
        } else if (v.is_number()) {
            _values[it.key()] = Value(v.get<double>());
        } else if (v.is_string()) {
            _values[it.key()] = Value(v.get<std::string>());
        }
    }
}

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
    ensureLoaded();
    _values[key] = Value(static_cast<double>(value));
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    ensureLoaded();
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
    _values.erase(key);
}

bool UserDefault::flush() {
    ensureLoaded();
    bool ok = write();
    // Only observers still registered are told, each from its own copy.
    std::vector<int> ids;
    for (const auto& p : _flushObservers) {
        ids.push_back(p.first);
    }
    for (int id : ids) {
        auto it = std::find_if(_flushObservers.begin(), _flushObservers.end(),
                               [id](const auto& p) { return p.first == id; });
        if (it != _flushObservers.end() && it->second) {
            FlushObserver observer = it->second;
            observer(_path, ok);
        }
    }
    return ok;
}

int UserDefault::addFlushObserver(FlushObserver observer) {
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
    // Bytes that are not UTF-8 become U+FFFD; throwing here would lose every other setting.
    std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    std::error_code ec;
    fs::path target(_path);
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
    }
    // Write a temporary file beside the target and rename it over: either the old or the new
    // contents survive a crash, never a mix.
    std::string tmp = _path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        logWarning("UserDefault: cannot write %s", tmp.c_str());
        return false;
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            logWarning("UserDefault: write failed for %s", tmp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (std::rename(tmp.c_str(), _path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        logWarning("UserDefault: cannot replace %s", _path.c_str());
        return false;
    }
    return true;
}

void UserDefault::setFilePath(const std::string& path) {
    _path = path.empty() ? defaultFilePath() : path;
    load();
}

const std::string& UserDefault::getFilePath() {
    ensureLoaded();
    return _path;
}

void UserDefault::reload() {
    if (_path.empty()) {
        _path = defaultFilePath();
    }
    load();
}

}  // namespace eng
