/*
 * Finds resource files by name, reads them whole, converts XML property lists to and from Value
 * trees, and writes the user's files. A name goes through resolve(), which tries the search paths
 * in order, then the resource root, and remembers hits in _cache; the loaders build on that
 * result. Property-list text passes parsePlist(), which walks the XML with readPlistNode(), and a
 * null Value from it means the failure is already logged. Cached paths depend on the root and the
 * search paths, so whatever changes either must clear _cache. readRegularFile() stands apart,
 * taking a path as it is.
 */
#include "engine/core/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <filesystem>
#include <pugixml.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace eng {

bool readRegularFile(const std::string& path, size_t maxBytes, std::string* out, std::string* why) {
    out->clear();
    // Non-blocking, so opening a pipe with no writer cannot hang before the check below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // The open descriptor is examined, not the path, so the check and the reads below concern the
    // same file even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = "is not a regular file";
        return false;
    }
    const auto tooLarge = [&] {
        ::close(fd);
        out->clear();
        *why = "is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    };
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        return tooLarge();
    }
    // The size can change while reading: never read more than the bound.
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt read() before any data arrives; the same read is then tried
        // again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            *why = std::strerror(errno);
            ::close(fd);
            out->clear();
            return false;
        }
        if (n == 0) {
            break;
        }
        // Checked before appending, so out never holds more than maxBytes. With a bound of 100000,
        // a file that has grown gives 65536 bytes, then a second full chunk would make 131072 and
        // is refused.
        if (out->size() + static_cast<size_t>(n) > maxBytes) {
            return tooLarge();
        }
        out->append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

namespace {

// An empty or "." first part is dropped, so "." and "a.png" give "a.png"; a slash is added only
// when a does not already end in one.
std::string joinPath(const std::string& a, const std::string& b) {
    if (a.empty() || a == ".") {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    if (a.back() == '/') {
        return a + b;
    }
    return a + "/" + b;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A variable that is set but empty counts as unset. With XDG_DATA_HOME unset and HOME=/h the
// result is /h/.local/share/kidsvet/; with neither it lies under the current folder.
std::string defaultWritable() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = ".";
    }
    return base + "/kidsvet/";
}

// Far beyond any real file; reading recurses once per level.
constexpr int kMaxPlistDepth = 512;

// Reads one plist value element; returns false and fills `err` on a structural problem.
bool readPlistNode(const pugi::xml_node& n, Value& out, std::string& err, int depth = 0) {
    // The top value has depth 0, so values at depth 512 are still read and the first one at 513
    // fails the whole list.
    if (depth > kMaxPlistDepth) {
        err = "nested deeper than " + std::to_string(kMaxPlistDepth) + " levels";
        return false;
    }
    std::string tag = n.name();
    // Keys and values alternate as siblings, so each round takes one key element and the next
    // element after it, stepping over other nodes. Two keys in a row fail, because the second is
    // read as a value and its tag is unknown.
    if (tag == "dict") {
        ValueMap map;
        pugi::xml_node child = n.first_child();
        while (child) {
            if (child.type() != pugi::node_element) {
                child = child.next_sibling();
                continue;
            }
            if (std::string(child.name()) != "key") {
                err = std::string("expected <key> in <dict>, found <") + child.name() + ">";
                return false;
            }
            std::string key = child.text().get();
            pugi::xml_node val = child.next_sibling();
            while (val && val.type() != pugi::node_element) {
                val = val.next_sibling();
            }
            if (!val) {
                err = "key \"" + key + "\" has no value";
                return false;
            }
            Value v;
            if (!readPlistNode(val, v, err, depth + 1)) {
                return false;
            }
            // A key that occurs twice keeps its last value.
            map[key] = std::move(v);
            child = val.next_sibling();
        }
        out = Value(std::move(map));
        return true;
    }
    if (tag == "array") {
        ValueVector vec;
        for (pugi::xml_node child : n.children()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            Value v;
            if (!readPlistNode(child, v, err, depth + 1)) {
                return false;
            }
            vec.push_back(std::move(v));
        }
        out = Value(std::move(vec));
        return true;
    }
    // Dates and data are kept as their raw text; nothing is decoded here.
    if (tag == "string" || tag == "date" || tag == "data") {
        out = Value(std::string(n.text().get()));
        return true;
    }
    if (tag == "integer") {
        // strtoll() saturates at the long long range and the clamp then narrows to int, so
        // 3000000000 is stored as 2147483647. Text that does not start with a number gives 0.
        long long i = std::strtoll(n.text().get(), nullptr, 10);
        out = Value(static_cast<int>(std::clamp<long long>(i, INT_MIN, INT_MAX)));
        return true;
    }
    if (tag == "real") {
        out = Value(std::strtod(n.text().get(), nullptr));
        return true;
    }
    if (tag == "true" || tag == "false") {
        out = Value(tag == "true");
        return true;
    }
    err = "unknown element <" + tag + ">";
    return false;
}

// Parses plist text; logs one line naming `what` on failure and returns a null Value.
Value parsePlist(const std::string& xml, const std::string& what) {
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(xml.data(), xml.size());
    if (!res) {
        logWarning("FileUtils: malformed property list %s: %s at offset %ld", what.c_str(),
                   res.description(), static_cast<long>(res.offset));
        return Value();
    }
    pugi::xml_node root = doc.child("plist");
    // The plist wrapper is optional: without it the document's first element is taken as the
    // value. Elements after the first are ignored.
    pugi::xml_node top = root ? root.first_child() : doc.first_child();
    while (top && top.type() != pugi::node_element) {
        top = top.next_sibling();
    }
    if (!top) {
        logWarning("FileUtils: malformed property list %s: no value", what.c_str());
        return Value();
    }
    Value v;
    std::string err;
    if (!readPlistNode(top, v, err)) {
        logWarning("FileUtils: malformed property list %s: %s", what.c_str(), err.c_str());
        return Value();
    }
    return v;
}

// Writes one value, then its children with depth + 1. Each level indents by two spaces, so a dict
// at depth 1 starts after two spaces and its keys and values after four.
void writePlistValue(std::ostringstream& out, const Value& v, int depth) {
    std::string pad(static_cast<size_t>(depth) * 2, ' ');
    // Works character by character on the source text, so the ampersands that replacements bring
    // in are not escaped again.
    auto esc = [](const std::string& s) {
        std::string r;
        for (char c : s) {
            switch (c) {
                case '&':
                    r += "&amp;";
                    break;
                case '<':
                    r += "&lt;";
                    break;
                case '>':
                    r += "&gt;";
                    break;
                default:
                    r += c;
            }
        }
        return r;
    };
    switch (v.getType()) {
        case Value::Type::MAP:
            out << pad << "<dict>\n";
            for (const auto& kv : v.asValueMap()) {
                out << pad << "  <key>" << esc(kv.first) << "</key>\n";
                writePlistValue(out, kv.second, depth + 1);
            }
            out << pad << "</dict>\n";
            break;
        case Value::Type::VECTOR:
            out << pad << "<array>\n";
            for (const auto& e : v.asValueVector()) {
                writePlistValue(out, e, depth + 1);
            }
            out << pad << "</array>\n";
            break;
        case Value::Type::BOOLEAN:
            out << pad << (v.asBool() ? "<true/>" : "<false/>") << "\n";
            break;
        case Value::Type::INTEGER:
            out << pad << "<integer>" << v.asInt() << "</integer>\n";
            break;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            out << pad << "<real>" << v.asString() << "</real>\n";
            break;
        default:
            out << pad << "<string>" << esc(v.asString()) << "</string>\n";
    }
}

}  // namespace

FileUtils::FileUtils() : _writable(defaultWritable()) {}

void FileUtils::reset() {
    _root = ".";
    _searchPaths.clear();
    _writable = defaultWritable();
    _cache.clear();
}

void FileUtils::setResourceRoot(const std::string& dir) {
    // Absolute, so that a path resolved once (and handed back by a layout or a cache) names
    // the same file again instead of being joined onto the root a second time.
    std::error_code ec;
    // The normal form is worked out on the text alone: with /srv as the current folder,
    // "x/../data" becomes /srv/data. If making the path absolute fails, dir is kept as given.
    fs::path root = dir.empty() ? fs::path() : fs::absolute(dir, ec);
    _root = dir.empty() ? "." : ec ? dir : root.lexically_normal().string();
    _cache.clear();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths = paths;
    _cache.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), path);
    } else {
        _searchPaths.push_back(path);
    }
    // A new path can win over a file already cached, even when appended, because the resource root
    // is tried after every search path.
    _cache.clear();
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path[0] == '/';
}

// Quiet lookup behind both fullPathForFilename() and isFileExist(); empty means not found. With
// root /g and search paths hd and sd, a.png is looked for as /g/hd/a.png, /g/sd/a.png and
// /g/a.png, and the first regular file wins.
std::string FileUtils::resolve(const std::string& name) const {
    if (name.empty()) {
        return std::string();
    }
    if (isAbsolutePath(name)) {
        return isRegularFile(name) ? name : std::string();
    }
    // A hit is returned without looking at the disk again, so files added or removed later go
    // unnoticed until the cache is purged.
    auto hit = _cache.find(name);
    if (hit != _cache.end()) {
        return hit->second;
    }
    std::string found;
    for (const std::string& sp : _searchPaths) {
        std::string dir = isAbsolutePath(sp) ? sp : joinPath(_root, sp);
        std::string candidate = joinPath(dir, name);
        if (isRegularFile(candidate)) {
            found = candidate;
            break;
        }
    }
    if (found.empty()) {
        // The resource root itself is the last place looked at.
        std::string candidate = joinPath(_root, name);
        if (isRegularFile(candidate)) {
            found = candidate;
        }
    }
    // Only hits are kept: a missing name is searched again each time and is found once its file
    // appears.
    if (!found.empty()) {
        _cache[name] = found;
    }
    return found;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::string p = resolve(name);
    if (p.empty() && !name.empty()) {
        logWarning("FileUtils: file not found: %s", name.c_str());
    }
    return p;
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !resolve(name).empty();
}

// Relative paths are tried against the resource root only; the search paths play no part.
bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::string p = isAbsolutePath(path) ? path : joinPath(_root, path);
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// An empty result can mean a missing file, an unreadable one or one with no bytes; the first two
// are logged.
std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::string p = fullPathForFilename(name);
    if (p.empty()) {
        return {};
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        logWarning("FileUtils: cannot read %s", p.c_str());
        return {};
    }
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<unsigned char> data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

ValueMap FileUtils::getValueMapFromString(const std::string& xml, const std::string& what) const {
    Value v = parsePlist(xml, what);
    // parsePlist() has already logged the reason, so no second line is written.
    if (v.isNull()) {
        return ValueMap();
    }
    if (v.getType() != Value::Type::MAP) {
        logWarning("FileUtils: property list %s does not hold a dict", what.c_str());
        return ValueMap();
    }
    return v.asValueMap();
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
    std::string p = fullPathForFilename(name);
    if (p.empty()) {
        return ValueMap();
    }
    // getStringFromFile() looks p up again; an absolute p is only checked for existence there. The
    // asked name, not the path, labels log lines about the content.
    return getValueMapFromString(getStringFromFile(p), name);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const {
    std::string p = fullPathForFilename(name);
    if (p.empty()) {
        return ValueVector();
    }
    Value v = parsePlist(getStringFromFile(p), name);
    if (v.isNull()) {
        return ValueVector();
    }
    if (v.getType() != Value::Type::VECTOR) {
        logWarning("FileUtils: property list %s does not hold an array", name.c_str());
        return ValueVector();
    }
    return v.asValueVector();
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    writePlistValue(out, Value(map), 0);
    out << "</plist>\n";
    return writeToFile(out.str(), fullPath);
}

bool FileUtils::writeToFile(const std::string& data, const std::string& fullPath) const {
    // Atomic, so a crash or a full disk during the write never leaves a half file behind.
    std::string why;
    if (!writeFileAtomically(fullPath, data, &why)) {
        logWarning("FileUtils: cannot write %s (%s)", fullPath.c_str(), why.c_str());
        return false;
    }
    return true;
}

std::string FileUtils::getWritablePath() const {
    return _writable;
}

void FileUtils::setWritablePath(const std::string& dir) {
    _writable = dir;
    // The closing slash lets callers append a file name directly. An empty folder stays empty,
    // since a slash alone would mean the root of the file system.
    if (!_writable.empty() && _writable.back() != '/') {
        _writable += '/';
    }
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories() reports false for a folder that already exists, so its result is not
    // used; asking for the folder itself covers both cases.
    return fs::is_directory(path, ec);
}

bool FileUtils::removeFile(const std::string& path) const {
    // False also when there was nothing to remove. _cache is left alone, so a resolved name still
    // gives the old path until it is purged.
    std::error_code ec;
    return fs::remove(path, ec);
}

}  // namespace eng
