/*
 * Reads settings text with a small recursive-descent reader whose methods share one cursor, _i,
 * and report trouble by returning false. readSettingsText() runs it once: the document loop skips
 * members it does not know and hands the "values" object to the same loop in its settings mode. A
 * scalar setting goes through readScalar() and then keep(), which stores a Value or adds a line to
 * refused. A false result climbs back to readMembers(), which records the damage and moves the
 * cursor to the next name, so a failing method may leave _i anywhere.
 */
#include "engine/core/SettingsFile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace eng {
namespace {

// A small JSON reader that keeps numbers as their text, so the store (not the parser)
// decides what is in range. Where the text stops being JSON it notes the damage and picks up
// again at the next member it can find, so keys after a bad spot are kept too.
class Reader {
public:
    // The text is borrowed, not copied, so it must outlive the reader. Comparing three bytes also
    // works on a shorter text, which simply does not match.
    explicit Reader(const std::string& text) : _s(text) {
        // A byte-order mark some editors put first is not part of the document.
        if (_s.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            _i = 3;
        }
    }

    bool failed() const { return _failed; }

    void readDocument(SettingsFileContents& out) {
        skipSpace();
        if (!consume('{')) {
            fail();
            return;
        }
        readMembers(out, true);
    }

private:
private:
    // One parsed value before any range check: `text` holds a string with its escapes decoded, or
    // a number exactly as written; `b` counts only for Bool.
    struct Scalar {
        enum class Kind { Null, Bool, Number, String, Other } kind = Kind::Null;
        bool b = false;
        std::string text;
    };

    static constexpr int kMaxDepth = 64;

    void readValues(SettingsFileContents& out) {
        consume('{');
        readMembers(out, false);
    }

    // The members of an object whose '{' was just read, up to its '}' or the end of the text.
    // `top` reads the document's own members, otherwise the settings inside "values".
    void readMembers(SettingsFileContents& out, bool top) {
        skipSpace();
        if (consume('}')) {
            return;
        }
        while (_i < _s.size()) {
            skipSpace();
            // Remembered so that recovery can restart inside this member, wherever the failed read
            // left _i.
            const size_t start = _i;
            std::string key;
            bool ok = readString(key) && expect(':');
            if (ok) {
                skipSpace();
                ok = top ? readTopMember(out, key) : readSetting(out, key);
            }
            if (ok) {
                skipSpace();
                // A comma promises another name, so `{"a": 1,}` counts as damage: the next pass
                // finds '}' where a string should begin.
                if (consume(',')) {
                    continue;
                }
                if (consume('}')) {
                    return;
                }
            }
            fail();
            // Starting one past the member's first character guarantees progress: the same member
            // cannot be picked again, so the loop ends even on badly broken text.
            if (!resync(start + 1, top)) {
                return;
            }
        }
        fail();  // the text ends before the object does
    }

    bool readTopMember(SettingsFileContents& out, const std::string& key) {
        // The caller has already skipped spaces, so peek() sees the value itself. A "values" that
        // is not an object falls through to skipValue() and leaves hasValues false.
        if (key == "values" && peek() == '{') {
            out.hasValues = true;
            readValues(out);
            return true;
        }
        if (key == "format") {
            Scalar v;
            if (!readScalar(v)) {
                return false;
            }
            out.hasFormat = true;
            // Quotes are put back around a string so that "1" and 1 stay different when compared
            // as text. For true, false and null the text is empty, though hasFormat is still set.
            out.format = v.kind == Scalar::Kind::String ? "\"" + v.text + "\"" : v.text;
            return true;
        }
        return skipValue(0);
    }

    bool readSetting(SettingsFileContents& out, const std::string& key) {
        if (peek() == '{' || peek() == '[') {
            // The whole group is stepped over first, so that reading goes on at the comma after it
            // and only this key is lost.
            if (!skipValue(0)) {
                return false;
            }
            out.refused.push_back("\"" + key + "\": a list or a group, not a setting");
            return true;
        }
        Scalar v;
        if (!readScalar(v)) {
            out.refused.push_back("\"" + key + "\": not a value");
            return false;
        }
        keep(out, key, v);
        return true;
    }

    // After damage: moves to the next `"name":` from `from` on and returns true, or returns
    // false at the end of the text. Inside "values", a "values" member means the damage cut
    // the group short: the document's own members follow, so this group ends there.
    bool resync(size_t from, bool top) {
        // Tries each quote as the start of a name. In `{"a": x, "b": 1}` the closing quote of "a"
        // opens the false string `: x, `, which is rejected because b, not a colon, follows it;
        // the next quote gives "b": and is accepted.
        for (size_t p = _s.find('"', from); p != std::string::npos; p = _s.find('"', p + 1)) {
            _i = p;
            std::string key;
            if (readString(key) && expect(':')) {
                if (!top && key == "values") {
                    // Puts the cursor back on the name, since readString() and expect() have moved
                    // past it.
                    _i = p;
                    return false;
                }
                _i = p;
                return true;
            }
        }
        _i = _s.size();
        return false;
    }

    // Assigning through the map means a repeated key takes its last storable value; a later
    // refused one leaves the earlier value in place.
    static void keep(SettingsFileContents& out, const std::string& key, const Scalar& v) {
        switch (v.kind) {
            case Scalar::Kind::Bool:
                out.values[key] = Value(v.b);
                return;
            case Scalar::Kind::String:
                out.values[key] = Value(v.text);
                return;
            case Scalar::Kind::Null:
                out.refused.push_back("\"" + key + "\": null");
                return;
            case Scalar::Kind::Number:
                break;
            case Scalar::Kind::Other:
                out.refused.push_back("\"" + key + "\": not a value");
                return;
        }
        // The spelling decides the type: 5 is stored as an int, while 5.0 and 5e0 are stored as
        // doubles.
        const bool integral = v.text.find_first_of(".eE") == std::string::npos;
        // strtoll and strtod set errno on a range error but do not clear it on success, so an old
        // value would be mistaken for a new error.
        errno = 0;
        if (integral) {
            char* end = nullptr;
            long long n = std::strtoll(v.text.c_str(), &end, 10);
            // errno catches what overflows long long, the comparison what fits there but not in an
            // int: 2147483647 is kept, 2147483648 is refused.
            if (errno == 0 && n >= INT_MIN && n <= INT_MAX) {
                out.values[key] = Value(static_cast<int>(n));
                return;
            }
            out.refused.push_back("\"" + key + "\": " + v.text + " is wider than 32 bits");
            return;
        }
        double d = std::strtod(v.text.c_str(), nullptr);
        // ERANGE can also report underflow, so infinity is tested too: 1e400 is refused, while
        // 1e-400 is kept as zero or a tiny number.
        if (errno == ERANGE && std::isinf(d)) {
            out.refused.push_back("\"" + key + "\": " + v.text + " is out of range");
            return;
        }
        out.values[key] = Value(d);
    }

    // Returns '\0' at the end, which matches none of the characters the reader looks for, so
    // callers need no length check of their own.
    char peek() const { return _i < _s.size() ? _s[_i] : '\0'; }
    bool consume(char c) {
        if (peek() == c) {
            ++_i;
            return true;
        }
        return false;
    }
    bool expect(char c) {
        skipSpace();
        return consume(c);
    }
    void fail() { _failed = true; }
    void skipSpace() {
        while (_i < _s.size() &&
               (_s[_i] == ' ' || _s[_i] == '\n' || _s[_i] == '\r' || _s[_i] == '\t')) {
            ++_i;
        }
    }
    // Moves the cursor only on a full match, which lets readScalar() try one word after another
    // from the same place.
    bool literal(const char* word) {
        size_t n = 0;
        while (word[n] != '\0') {
            if (_i + n >= _s.size() || _s[_i + n] != word[n]) {
                return false;
            }
            ++n;
        }
        _i += n;
        return true;
    }

    bool readScalar(Scalar& v) {
        char c = peek();
        if (c == '"') {
            v.kind = Scalar::Kind::String;
            return readString(v.text);
        }
        if (literal("true")) {
            v.kind = Scalar::Kind::Bool;
            v.b = true;
            return true;
        }
        if (literal("false")) {
            v.kind = Scalar::Kind::Bool;
            v.b = false;
            return true;
        }
        if (literal("null")) {
            v.kind = Scalar::Kind::Null;
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            v.kind = Scalar::Kind::Number;
            return readNumber(v.text);
        }
        return false;
    }

    bool readNumber(std::string& text) {
        size_t start = _i;
        consume('-');
        if (!digits()) {
            return false;
        }
        // The fraction is optional, but a point needs a digit after it: 1.5 passes and "1." fails.
        if (consume('.') && !digits()) {
            return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++_i;
            if (peek() == '+' || peek() == '-') {
                ++_i;
            }
            if (!digits()) {
                return false;
            }
        }
        text = _s.substr(start, _i - start);
        return true;
    }
    bool digits() {
        size_t start = _i;
        while (_i < _s.size() && _s[_i] >= '0' && _s[_i] <= '9') {
            ++_i;
        }
        return _i > start;
    }

    // Splits a code point into a lead byte and six-bit continuation bytes. U+20AC takes the
    // three-byte branch and becomes E2 82 AC.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool hex4(unsigned& cp) {
        cp = 0;
        for (int k = 0; k < 4; ++k) {
            char c = peek();
            unsigned d;
            if (c >= '0' && c <= '9') {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            cp = cp * 16 + d;
            ++_i;
        }
        return true;
    }

    bool readString(std::string& out) {
        out.clear();
        if (!consume('"')) {
            return false;
        }
        while (_i < _s.size()) {
            char c = _s[_i++];
            if (c == '"') {
                return true;
            }
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // and be rejected as control characters. Refusing raw line breaks also stops an
            // unclosed string from swallowing the following lines.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            char e = peek();
            // After a backslash that ends the text, e is '\0' and the default case fails; _i is
            // then one past the end, which the `_i < _s.size()` tests allow for.
            ++_i;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp;
                    if (!hex4(cp)) {
                        return false;
                    }
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        unsigned low;
                        if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                            return false;
                        }
                        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                        // 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return false;
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    // Skips any value; nesting deeper than kMaxDepth counts as an error.
    bool skipValue(int depth) {
        // Bounds the recursion, so deeply nested input cannot exhaust the stack. The outermost
        // value has depth 0: 65 nested empty lists pass, a 66th fails.
        if (depth > kMaxDepth) {
            return false;
        }
        skipSpace();
        char open = peek();
        if (open != '{' && open != '[') {
            Scalar v;
            return readScalar(v);
        }
        ++_i;
        const char close = open == '{' ? '}' : ']';
        skipSpace();
        if (consume(close)) {
            return true;
        }
        while (true) {
            skipSpace();
            // Objects and lists share this loop; the only difference is the name and colon read
            // before each value of an object.
            if (open == '{') {
                std::string key;
                if (!readString(key) || !expect(':')) {
                    return false;
                }
            }
            if (!skipValue(depth + 1)) {
                return false;
            }
            skipSpace();
            if (consume(',')) {
                continue;
            }
            return consume(close);
        }
    }

    const std::string& _s;
    size_t _i = 0;
    bool _failed = false;
};

}  // namespace

SettingsFileContents readSettingsText(const std::string& text) {
    SettingsFileContents out;
    Reader reader(text);
    reader.readDocument(out);
    // Tells only whether the text parsed: `{"values": {"a": null}}` adds a refused line yet stays
    // well formed, while empty text holds no object and does not.
    out.wellFormed = !reader.failed();
    return out;
}

}  // namespace eng
