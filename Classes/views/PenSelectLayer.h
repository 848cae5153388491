#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Classes/base/CoverLayer.h"
#include "Classes/Depends/extend/KDGridView.h"
#include "engine/core/Core.h"
#include "engine/ui/extension/Control.h"

namespace eng {
class MenuItem;
class Sprite;
namespace extension {
class ControlSlider;
}
namespace ui {
class Button;
}
}  // namespace eng

// What a pen picked in the picker means for the drawing canvas, read from the pen table
// ("write/PenInfo.plist"): the pen type to set, the brush picture, and the colours to apply.
// A table that lacks the kind, has too few entries or holds a malformed colour still gives a
// pen that draws (one log line says what was wrong).
struct PenChoice {
    // WriteNode::PenType values.
    static constexpr int kKeepType = -1;
    static constexpr int kTypeNormal = 1;
    static constexpr int kTypeHighlighter = 2;
    static constexpr int kTypeBicolor = 3;
    static constexpr int kTypeChalk = 4;
    static constexpr int kTypeMagic = 6;

    // The pen type to set, or kKeepType to leave the canvas's pen as it is.
    int penType = kKeepType;
    // The brush picture; empty for the type's own.
    std::string brushFile;
    bool hasPenColor = false;
    eng::Color4B penColor{0, 0, 0, 255};
    bool hasStrokeColor = false;
    eng::Color4B strokeColor{0, 0, 0, 255};

    // Applies the choice to a pen canvas (a WriteNode): type, then outline colour, then
    // brush colour.
    template <typename Canvas>
    void applyTo(Canvas* canvas) const {
        if (canvas == nullptr) {
            return;
        }
        if (penType != kKeepType) {
            canvas->setPenType(static_cast<typename Canvas::PenType>(penType), brushFile, "");
        }
        if (hasStrokeColor) {
            canvas->setPenStrokeColor(strokeColor);
        }
        if (hasPenColor) {
            canvas->setPenColor(penColor);
        }
    }
};

// Modal panel for choosing a pen's colour or pattern and its size. One instance lives for the
// whole design screen and is refilled for whichever pen button was pressed; the owner hears
// about a chosen icon (which also closes the panel) and about the size slider, including its
// starting value each time the panel opens, so canvas and slider never disagree.
class PenSelectLayer : public CoverLayer {
public:
    // Icons per kind.
    static constexpr int kIconCount = 24;
    // Played whenever the picker opens.
    static const char* const kOpenSound;
    static constexpr float kSliderMinimum = 20.0f;
    static constexpr float kSliderMaximum = 100.0f;
    // Size of the icon grid.
    static constexpr float kGridWidth = 700.0f;
    static constexpr float kGridHeight = 368.0f;

    // A picker; `file` names the pen table, read only for what the trace reports of a pick.
    static PenSelectLayer* create(const std::string& file);
    // Builds the panel and its controls.
    virtual bool init(const std::string& file);

    // Shows the icons of `kind` over `parent` (at the layout's depth), taking the panel over
    // from wherever it was, and reports the current size so the canvas matches the slider.
    void show(eng::Node* parent, const std::string& kind);
    // The grid's click callback: reports the pick, closes, plays the sounds.
    void onGridItemClick(int tag, eng::MenuItem* item, int index);
    // The slider's value-changed handler: m_sliderCallback with the value.
    void sliderCall(eng::Ref* sender, eng::extension::Control::EventType event);
    // Removes the picker, then "ui/pop_close.mp3".
    void layerClose();

    // The pen a pick of (kind, index) stands for, from a pen table (see PenChoice). Writes
    // the "pencolor(...)" and "strokeColor(...)" lines for the table's kinds (and the lines
    // about a faulty table) unless `writeLog` is false.
    static PenChoice choosePen(const eng::ValueMap& penInfo, const std::string& kind, int index,
                               bool writeLog = true);
    // The picture of icon `number` (1 to 24) of `kind`.
    static std::string iconFile(const std::string& kind, int number);

    eng::Sprite* getPanel() const { return m_pPanel; }
    eng::extension::ControlSlider* getSlider() const { return m_pSlider; }
    kids::KDGridView* getGridView() const { return m_pGridView; }
    eng::Sprite* getTitle() const { return m_pTitle; }
    eng::ui::Button* getCloseButton() const { return m_pCloseButton; }
    // The slider's value (its maximum when there is no slider).
    float getSliderValue() const;

    using CoverLayer::init;

protected:
    PenSelectLayer() = default;
    // Any touch phase on the close button takes the picker away, silently.
    void onCloseTouched();

    eng::Sprite* m_pPanel = nullptr;
    eng::extension::ControlSlider* m_pSlider = nullptr;
    kids::KDGridView* m_pGridView = nullptr;
    std::vector<eng::RefPtr<eng::Sprite>> m_icons;
    eng::Sprite* m_pIconBg = nullptr;
    eng::Sprite* m_pTitle = nullptr;

public:
    // Receives the slider value (20 to 100); assigned by the owner.
    std::function<void(float value)> m_sliderCallback;
    // Receives a pick (kind, index from 0); assigned by the owner.
    std::function<void(const std::string& kind, int index)> m_selectCallback;

protected:
    eng::ui::Button* m_pCloseButton = nullptr;
    // The pen table, for the colours the trace reports with a pick.
    eng::ValueMap m_penInfo;
};
