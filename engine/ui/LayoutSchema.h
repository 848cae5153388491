#pragma once
// LayoutSchema: the layout format's keys, their types and defaults, one table per widget kind
// (docs/layout-format.md). It checks a parsed file before any widget is built, so a bad file
// is refused as a whole with one message naming the faulty widget, and the reader takes each
// value, or its default, from the same tables.

#include <nlohmann/json.hpp>

#include <string>

namespace eng {

class LayoutSchema {
public:
    // The only "format" value this reader understands.
    static constexpr int kFormatVersion = 1;

    // Checks the whole document; returns "" when it is valid, else a message such as
    // "root/children[2]: key \"size\" must be an array of 2 numbers".
    static std::string validateDocument(const nlohmann::json& doc);

    // Checks one widget object and its subtree; `path` names it in messages. Unknown keys are
    // collected (one line per widget) into `warnings` rather than refused.
    static std::string validateWidget(const nlohmann::json& widget, const std::string& path,
                                      std::string& warnings);

    // Parses "#RRGGBB"; false when the text is not of that form.
    static bool parseColor(const std::string& text, unsigned char rgb[3]);

    // The value of `key` for a (validated) widget of `kind`: the file's, else the format's
    // default for that kind; null for keys whose absence leaves the widget as it was built.
    static const nlohmann::json& valueOf(const nlohmann::json& widget, const std::string& kind,
                                         const char* key);
    // Whether widgets of `kind` group children (then anchored at their bottom-left by default).
    static bool isContainer(const std::string& kind);

private:
    // validateWidget knowing where the widget sits: "fit" is for the root only, "dock" and
    // "stretch" for the direct children of a root that fits the screen.
    static std::string validateWidgetIn(const nlohmann::json& widget, const std::string& path,
                                        std::string& warnings, bool isRoot, bool parentFitsScreen,
                                        int depth);
};

}  // namespace eng
