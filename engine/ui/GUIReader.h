#pragma once
// GUIReader: builds a widget tree from a layout file (docs/layout-format.md). The file is
// found through the search paths. A missing file, bad JSON, a wrong "format" or a widget that
// breaks the format's rules gives null and exactly one log line naming the file; unknown
// keys only give a warning line. A root with "fit": "screen" is sized to the Director's
// visible size at load, its direct children centred or docked to the screen's edges.

#include "engine/core/Singleton.h"
#include "engine/ui/Widget.h"

#include <string>

namespace eng {

class GUIReader : public Singleton<GUIReader> {
public:
    // The root widget of the layout in `path` (autoreleased), or null (logged).
    ui::Widget* widgetFromJsonFile(const std::string& path);
    // The same from layout text already in memory; `sourceName` names it in log lines.
    ui::Widget* widgetFromJsonString(const std::string& text, const std::string& sourceName);
    // Fits a root loaded from a fitting layout to the Director's visible size of now, as a
    // fresh load would: sized to the screen, its direct children moved with the screen's
    // edges or stretched over it. False (nothing done) for any other widget.
    static bool refitToScreen(ui::Widget* root);

private:
    friend class Singleton<GUIReader>;
    GUIReader() = default;
};

}  // namespace eng
