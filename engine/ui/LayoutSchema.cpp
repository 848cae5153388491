/*
 * Checks parsed layout JSON against tables of the keys each widget kind may have, and supplies the
 * default for a key a widget leaves out. The same rows drive both jobs, so a key's type and
 * default are changed in one place. Validation walks the tree from the root: it finds the kind,
 * checks each key through checkType(), then the rules between keys, then the children. It stops at
 * the first error and returns it as text, an empty string meaning success, while unknown keys are
 * only gathered as warnings. valueOf() checks nothing itself, so it expects a widget that has
 * passed validation.
 */
#include "engine/ui/LayoutSchema.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace eng {

namespace {

using nlohmann::json;

// Each value needs a case in checkType(); a type without one would reach the final return there
// and accept everything.
enum class VT {
    String,
    Int,
    Number,
    Bool,
    Point,
    Rect,
    Color,
    Byte,     // integer 0..255
    Percent,  // integer 0..100
    NumberOrPoint,
    Widgets,
    Direction,      // vertical / horizontal / both
    ListDirection,  // vertical / horizontal
    HAlign,
    VAlign,
    Gravity,
    Fit,       // "screen"
    Dock,      // [horizontal edge, vertical edge]
    Size,      // [width, height], each 0..kMaxSize
    Insets,    // [x, y, width, height], each 0..kMaxSize
    FontSize,  // 1..kMaxFontSize
    Scale,     // a number or [x, y], each within kMaxScale
    Any,
};

// Sane ranges for what a layout may ask: far beyond any screen of the game, small enough that
// a mistyped number cannot make the reader allocate gigabytes or convert out of range.
constexpr double kMaxCoordinate = 100000.0;
constexpr double kMaxSize = 16384.0;
constexpr double kMaxFontSize = 400.0;
constexpr double kMaxScale = 100.0;

// One key a widget may have: its type and the value a widget without it gets (null: absent
// means the widget is left as it was built).
struct KeyRule {
    const char* key;
    VT type;
    json fallback;
};

// The tables below copy these values while they are initialised, which runs from top to bottom
// within a file, so these definitions must stay above them.
const json kNone = nullptr;
const json kWhite = "#FFFFFF";
json pair(double a, double b) {
    return json::array({a, b});
}

// No kind table repeats a key from here. A repeated key would be type-checked by this row, which
// validation looks up first, but get its default from the kind's row, which valueOf() looks up
// first.
const KeyRule kCommonKeys[] = {
    {"kind", VT::String, kNone},      {"name", VT::String, ""},
    {"tag", VT::Int, kNone},          {"position", VT::Point, pair(0, 0)},
    {"anchor", VT::Point, kNone},  // by kind: see KindRules::container
    {"size", VT::Size, kNone},        {"scale", VT::Scale, kNone},
    {"rotation", VT::Number, 0},      {"z", VT::Int, 0},
    {"visible", VT::Bool, true},      {"touchEnabled", VT::Bool, kNone},
    {"enabled", VT::Bool, true},      {"bright", VT::Bool, true},
    {"color", VT::Color, kWhite},     {"opacity", VT::Byte, 255},
    {"flipX", VT::Bool, false},       {"flipY", VT::Bool, false},
    {"children", VT::Widgets, kNone}, {"comment", VT::Any, kNone},
    {"fit", VT::Fit, kNone},          {"dock", VT::Dock, kNone},
    {"stretch", VT::Bool, false},
};

// The background keys are the panel's; page, scroll and list views (panels too) are built
// with them as well.
const KeyRule kPanelKeys[] = {
    {"backgroundColor", VT::Color, kNone}, {"backgroundOpacity", VT::Byte, 255},
    {"backgroundImage", VT::String, ""},   {"backgroundScale9", VT::Bool, false},
    {"capInsets", VT::Insets, kNone},      {"clipping", VT::Bool, false},
};
const KeyRule kImageKeys[] = {
    {"image", VT::String, ""}, {"scale9", VT::Bool, kNone}, {"capInsets", VT::Insets, kNone}};
const KeyRule kButtonKeys[] = {
    {"normal", VT::String, ""},          {"pressed", VT::String, ""},
    {"disabled", VT::String, ""},        {"pressedScale", VT::Number, 1.1},
    {"scale9", VT::Bool, false},         {"capInsets", VT::Insets, kNone},
    {"title", VT::String, ""},           {"titleFont", VT::String, ""},
    {"titleFontSize", VT::FontSize, 24}, {"titleColor", VT::Color, kWhite},
};
const KeyRule kCheckBoxKeys[] = {
    {"box", VT::String, ""},  {"boxPressed", VT::String, ""},   {"boxDisabled", VT::String, ""},
    {"tick", VT::String, ""}, {"tickDisabled", VT::String, ""}, {"selected", VT::Bool, false},
};
const KeyRule kTextKeys[] = {
    {"text", VT::String, ""},       {"font", VT::String, ""},
    {"fontSize", VT::FontSize, 20}, {"textColor", VT::Color, kWhite},
    {"area", VT::Size, pair(0, 0)}, {"hAlign", VT::HAlign, "left"},
    {"vAlign", VT::VAlign, "top"},
};
// "clipping" defaults to true here and in the scroll and list tables, but to false for a panel.
const KeyRule kPageViewKeys[] = {
    {"pages", VT::Widgets, kNone},
    {"clipping", VT::Bool, true},
    {"page", VT::Int, 0},
};
const KeyRule kScrollKeys[] = {
    {"direction", VT::Direction, "vertical"},
    {"innerSize", VT::Size, kNone},
    {"bounce", VT::Bool, true},
    {"inertia", VT::Bool, true},
    {"clipping", VT::Bool, true},
};
const KeyRule kListKeys[] = {
    {"direction", VT::ListDirection, "vertical"},
    {"innerSize", VT::Size, kNone},
    {"bounce", VT::Bool, true},
    {"inertia", VT::Bool, true},
    {"clipping", VT::Bool, true},
    {"itemsMargin", VT::Number, 0},
    {"gravity", VT::Gravity, "center"},
};
const KeyRule kSliderKeys[] = {
    {"track", VT::String, ""},         {"progress", VT::String, ""},
    {"thumb", VT::String, ""},         {"thumbPressed", VT::String, ""},
    {"thumbDisabled", VT::String, ""}, {"percent", VT::Percent, 0},
};

struct KindRules {
    const char* kind;
    const KeyRule* keys;
    size_t count;
    bool container;  // groups children: anchored at its bottom-left unless the file says
};

// Takes the array by reference so that its length is deduced, which keeps the count right when
// rows are added or removed.
template <size_t N>
KindRules kindOf(const char* name, const KeyRule (&keys)[N], bool container) {
    return {name, keys, N, container};
}

// "Widget" has no keys of its own, so its row is written out with a count of 0, and findKey() then
// returns null without touching the null table.
const KindRules kKinds[] = {
    {"Widget", nullptr, 0, true},
    kindOf("Panel", kPanelKeys, true),
    kindOf("ImageView", kImageKeys, false),
    kindOf("Button", kButtonKeys, false),
    kindOf("CheckBox", kCheckBoxKeys, false),
    kindOf("Text", kTextKeys, false),
    kindOf("PageView", kPageViewKeys, true),
    kindOf("ScrollView", kScrollKeys, true),
    kindOf("ListView", kListKeys, true),
    kindOf("Slider", kSliderKeys, false),
};

// The match is exact and case-sensitive, so "panel" does not find "Panel".
const KindRules* findKind(const std::string& kind) {
    for (const auto& k : kKinds) {
        if (kind == k.kind) {
            return &k;
        }
    }
    return nullptr;
}

// Both ends are included: with kMaxSize as the upper bound, 16384 passes and 16384.5 fails.
// Integers and fractions both count as numbers.
bool isNumberIn(const json& v, double lo, double hi) {
    if (!v.is_number()) {
        return false;
    }
    const double d = v.get<double>();
    return std::isfinite(d) && d >= lo && d <= hi;
}

bool isNumberArray(const json& v, size_t n, double lo = -kMaxCoordinate,
                   double hi = kMaxCoordinate) {
    if (!v.is_array() || v.size() != n) {
        return false;
    }
    for (const auto& e : v) {
        if (!isNumberIn(e, lo, hi)) {
            return false;
        }
    }
    return true;
}

// Bounds are cut to whole numbers, so the text reads "0 to 16384" without the decimals
// std::to_string gives a double. A fractional bound would be misreported.
std::string range(double lo, double hi) {
    auto text = [](double d) {
        std::string t = std::to_string(static_cast<long long>(d));
        return t;
    };
    return text(lo) + " to " + text(hi);
}

bool isOneOf(const json& v, std::initializer_list<const char*> words) {
    if (!v.is_string()) {
        return false;
    }
    const std::string& s = v.get_ref<const std::string&>();
    for (const char* w : words) {
        if (s == w) {
            return true;
        }
    }
    return false;
}

bool isIntIn(const json& v, long long lo, long long hi) {
    // The parser stores a non-negative integer as unsigned, so it is compared as unsigned;
    // 3000000000 is above INT32_MAX and is refused rather than wrapped. This branch does not test
    // `lo`, so callers must pass a lower bound of 0 or less.
    if (v.is_number_unsigned()) {
        return hi >= 0 && v.get<unsigned long long>() <= static_cast<unsigned long long>(hi);
    }
    // A value written with a decimal point, such as 5.0, is stored as a float and is refused even
    // though it is whole.
    return v.is_number_integer() && v.get<long long>() >= lo && v.get<long long>() <= hi;
}

// Returns "" when `v` has type `t`, else what was expected.
std::string checkType(const json& v, VT t) {
    // The phrase returned completes the caller's "must be" message, so an "opacity" of 300 is
    // reported as: key "opacity" must be an integer from 0 to 255.
    switch (t) {
        case VT::String:
            return v.is_string() ? "" : "a string";
        case VT::Int:
            return isIntIn(v, INT32_MIN, INT32_MAX) ? "" : "a 32-bit integer";
        case VT::Number:
            return isNumberIn(v, -kMaxCoordinate, kMaxCoordinate)
                       ? ""
                       : "a number from " + range(-kMaxCoordinate, kMaxCoordinate);
        case VT::Bool:
            return v.is_boolean() ? "" : "true or false";
        case VT::Point:
            return isNumberArray(v, 2)
                       ? ""
                       : "an array of 2 numbers from " + range(-kMaxCoordinate, kMaxCoordinate);
        case VT::Rect:
            return isNumberArray(v, 4)
                       ? ""
                       : "an array of 4 numbers from " + range(-kMaxCoordinate, kMaxCoordinate);
        case VT::Size:
            return isNumberArray(v, 2, 0, kMaxSize)
                       ? ""
                       : "an array of 2 numbers from " + range(0, kMaxSize);
        case VT::Insets:
            return isNumberArray(v, 4, 0, kMaxSize)
                       ? ""
                       : "an array of 4 numbers from " + range(0, kMaxSize);
        case VT::FontSize:
            return isNumberIn(v, 1, kMaxFontSize) ? "" : "a number from " + range(1, kMaxFontSize);
        case VT::Scale:
            return isNumberIn(v, -kMaxScale, kMaxScale) ||
                           isNumberArray(v, 2, -kMaxScale, kMaxScale)
                       ? ""
                       : "a number or an array of 2 numbers from " + range(-kMaxScale, kMaxScale);
        case VT::Color: {
            unsigned char rgb[3];
            return v.is_string() && LayoutSchema::parseColor(v.get<std::string>(), rgb)
                       ? ""
                       : "a colour \"#RRGGBB\"";
        }
        case VT::Byte:
            return isIntIn(v, 0, 255) ? "" : "an integer from 0 to 255";
        case VT::Percent:
            return isIntIn(v, 0, 100) ? "" : "an integer from 0 to 100";
        case VT::NumberOrPoint:
            return v.is_number() || isNumberArray(v, 2) ? "" : "a number or an array of 2 numbers";
        case VT::Widgets:
            // Only the array itself is checked here; its elements are validated one by one when
            // validateWidgetIn() recurses.
            return v.is_array() ? "" : "an array of widgets";
        case VT::Direction:
            return isOneOf(v, {"vertical", "horizontal", "both"})
                       ? ""
                       : "\"vertical\", \"horizontal\" or \"both\"";
        case VT::ListDirection:
            return isOneOf(v, {"vertical", "horizontal"}) ? "" : "\"vertical\" or \"horizontal\"";
        case VT::HAlign:
            return isOneOf(v, {"left", "center", "right"}) ? ""
                                                           : "\"left\", \"center\" or \"right\"";
        case VT::VAlign:
            return isOneOf(v, {"top", "center", "bottom"}) ? ""
                                                           : "\"top\", \"center\" or \"bottom\"";
        case VT::Gravity:
            return isOneOf(v, {"left", "center", "right", "top", "bottom"})
                       ? ""
                       : "\"left\", \"center\", \"right\", \"top\" or \"bottom\"";
        case VT::Fit:
            return isOneOf(v, {"screen"}) ? "" : "\"screen\"";
        case VT::Dock:
            // The length is tested first because reading a missing element of a const array is
            // undefined in this JSON library. The horizontal edge comes first: ["left", "top"]
            // passes and ["top", "left"] fails.
            return v.is_array() && v.size() == 2 && isOneOf(v[0], {"left", "center", "right"}) &&
                           isOneOf(v[1], {"bottom", "center", "top"})
                       ? ""
                       : "[\"left\", \"center\" or \"right\", \"bottom\", \"center\" or "
                         "\"top\"]";
        case VT::Any:
            return "";
    }
    return "";
}

const KeyRule* findKey(const KeyRule* keys, size_t count, const std::string& key) {
    for (size_t i = 0; i < count; ++i) {
        if (key == keys[i].key) {
            return &keys[i];
        }
    }
    return nullptr;
}

}  // namespace

bool LayoutSchema::parseColor(const std::string& text, unsigned char rgb[3]) {
    // The length test keeps every index below in range, the last being 1 + 2 * 2 + 1 = 6.
    if (text.size() != 7 || text[0] != '#') {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        for (int j = 0; j < 2; ++j) {
            char c = text[1 + i * 2 + j];
            int d;
            if (c >= '0' && c <= '9') {
                d = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                d = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                d = c - 'A' + 10;
            } else {
                return false;
            }
            // For "#1A2B3C" the first pair gives 1 * 16 + 10 = 26, and the whole result is 26, 43,
            // 60.
            value = value * 16 + d;
        }
        // Bytes are stored as they are found, so on failure `rgb` may be partly filled: "#12ZZ00"
        // sets rgb[0] to 18 and then returns false.
        rgb[i] = static_cast<unsigned char>(value);
    }
    return true;
}

// Returns a reference into `widget` or into the tables above, so a value taken from the widget
// lasts only as long as that JSON does.
const json& LayoutSchema::valueOf(const json& widget, const std::string& kind, const char* key) {
    auto it = widget.find(key);
    if (it != widget.end()) {
        return *it;
    }
    const KindRules* kindInfo = findKind(kind);
    const KeyRule* rule = kindInfo ? findKey(kindInfo->keys, kindInfo->count, key) : nullptr;
    if (!rule) {
        rule = findKey(kCommonKeys, std::size(kCommonKeys), key);
    }
    // A key that no table knows also gives null, so a misspelt key looks the same as one without a
    // default.
    return rule ? rule->fallback : kNone;
}

bool LayoutSchema::isContainer(const std::string& kind) {
    const KindRules* kindInfo = findKind(kind);
    return kindInfo && kindInfo->container;
}

std::string LayoutSchema::validateWidget(const json& widget, const std::string& path,
                                         std::string& warnings) {
    // Only the exact path "root" makes this widget a root that may have "fit". Its parent is taken
    // as not fitting, so a widget passed here by itself is refused if it has "dock" or "stretch".
    return validateWidgetIn(widget, path, warnings, path == "root", false, 0);
}

namespace {
// Far beyond any real screen; the reader and the tree builder recurse once per level.
constexpr int kMaxWidgetDepth = 64;
}  // namespace

std::string LayoutSchema::validateWidgetIn(const json& widget, const std::string& path,
                                           std::string& warnings, bool isRoot,
                                           bool parentFitsScreen, int depth) {
    // The root is depth 0, so 65 levels pass and the 66th is refused. Testing this first bounds
    // the recursion.
    if (depth > kMaxWidgetDepth) {
        return "widgets nested deeper than " + std::to_string(kMaxWidgetDepth) + " levels";
    }
    if (!widget.is_object()) {
        return path + ": a widget must be an object";
    }
    // The kind is settled first because it selects the table the other keys are checked against.
    auto kindIt = widget.find("kind");
    if (kindIt == widget.end() || !kindIt->is_string()) {
        return path + ": missing \"kind\"";
    }
    const std::string kind = kindIt->get<std::string>();
    const KindRules* kindInfo = findKind(kind);
    if (!kindInfo) {
        return path + ": unknown kind \"" + kind + "\"";
    }
    std::string unknown;
    for (auto it = widget.begin(); it != widget.end(); ++it) {
        const KeyRule* key = findKey(kCommonKeys, std::size(kCommonKeys), it.key());
        if (!key) {
            key = findKey(kindInfo->keys, kindInfo->count, it.key());
        }
        if (!key) {
            unknown += (unknown.empty() ? "\"" : ", \"") + it.key() + "\"";
            continue;
        }
        // "children" is a common key, so the table lookup alone would let it pass.
        if (kind == "PageView" && it.key() == std::string("children")) {
            return path + ": a PageView takes \"pages\", not \"children\"";
        }
        std::string expected = checkType(it.value(), key->type);
        if (!expected.empty()) {
            return path + ": key \"" + it.key() + "\" must be " + expected;
        }
    }
    // The loop has already checked the value, so the key's presence alone means "screen".
    const bool fits = widget.find("fit") != widget.end();
    if (fits) {
        if (!isRoot) {
            return path + ": only the root may have \"fit\"";
        }
        if (kind != "Widget" && kind != "Panel") {
            return path + ": \"fit\" needs a Widget or Panel root";
        }
        if (widget.find("size") == widget.end()) {
            return path + ": \"fit\" needs the \"size\" the file was laid out in";
        }
    }
    // Presence counts, not the value: even "stretch": false is refused outside a fitting root or
    // beside "dock".
    const bool docks = widget.find("dock") != widget.end();
    const bool stretches = widget.find("stretch") != widget.end();
    if ((docks || stretches) && !parentFitsScreen) {
        return path + ": \"" + (docks ? "dock" : "stretch") +
               "\" is only for children of a root with \"fit\": \"screen\"";
    }
    if (docks && stretches) {
        return path + ": \"dock\" and \"stretch\" exclude each other";
    }
    // Added only once this widget's own checks have passed. Warnings from widgets checked earlier
    // stay in the string even if a later one fails.
    if (!unknown.empty()) {
        warnings += path + " (" + kind + "): unknown keys ignored: " + unknown + "\n";
    }
    for (const char* listKey : {"children", "pages"}) {
        auto list = widget.find(listKey);
        // On any other kind "pages" is an unknown key whose value was never type-checked, so it
        // must not be walked.
        if (list == widget.end() || (listKey[0] == 'p' && kind != "PageView")) {
            continue;
        }
        for (size_t i = 0; i < list->size(); ++i) {
            // The path grows with the recursion, as in root/children[2]/pages[0], to locate a
            // widget in messages. Only direct children of a fitting root are told that their
            // parent fits, so "dock" and "stretch" are refused further down.
            std::string err =
                validateWidgetIn((*list)[i], path + "/" + listKey + "[" + std::to_string(i) + "]",
                                 warnings, false, fits && listKey[0] == 'c', depth + 1);
            if (!err.empty()) {
                return err;
            }
        }
    }
    return "";
}

std::string LayoutSchema::validateDocument(const json& doc) {
    if (!doc.is_object()) {
        return "the file must hold one JSON object";
    }
    auto format = doc.find("format");
    if (format == doc.end()) {
        return "missing \"format\"";
    }
    // The type is tested before get(), which would throw on a string. A version written with a
    // decimal point is a float and is refused too.
    if (!format->is_number_integer() || format->get<long>() != kFormatVersion) {
        return "unsupported \"format\" " + format->dump() + " (this reader reads " +
               std::to_string(kFormatVersion) + ")";
    }
    auto root = doc.find("root");
    if (root == doc.end()) {
        return "missing \"root\"";
    }
    // Warnings are collected and dropped here; a caller that wants them uses validateWidget().
    std::string warnings;
    return validateWidgetIn(*root, "root", warnings, true, false, 0);
}

}  // namespace eng
