#pragma once

#include <functional>
#include <string>

#include "Classes/ZOrder.h"
#include "Classes/base/LayerBase.h"
#include "engine/ui/UI.h"

namespace eng {
class Sprite;
}

// A screen whose widgets come from a UI layout file.
class StudioLayer : public LayerBase {
public:
    // z-orders of the background and of the layout.
    static constexpr int kZBackground = zorder::kBackground;
    static constexpr int kZLayout = zorder::kLayout;

    using ButtonCallback = std::function<void(eng::Ref*, eng::ui::Widget::TouchEventType)>;
    using CheckBoxCallback = std::function<void(eng::Ref*, eng::ui::CheckBox::EventType)>;

    // A screen showing `layoutFile`; null if the file cannot be loaded.
    static StudioLayer* create(const std::string& layoutFile);
    // Loads the layout into m_pUIRoot at z-order 200; false (logged) when it cannot.
    virtual bool initWithFile(const std::string& layoutFile);

    // Shows `file` behind the layout, covering the screen (see coverScreen), or swaps the
    // picture of the background shown.
    void setBackground(const std::string& file);
    // The first widget named `name` anywhere in the layout, or null.
    eng::ui::Widget* getUIChildByName(const std::string& name) const;
    // Registers `callback` on every button directly under `node`.
    void setBtnClickCall(eng::Node* node, const ButtonCallback& callback);
    // Registers `callback` on every check box directly under `node`.
    void setBtnCheckBoxClickCall(eng::Node* node, const CheckBoxCallback& callback);

    // What the screens' bindButtonEvent do: routes the touches of `button` (found as `name`) to
    // `callback`, except those the tap guard drops, and gives it the name `name`; without a
    // button, logs "<owner>::bindButtonEvent: no button <name>".
    void bindButton(eng::ui::Button* button, const std::string& name, const char* owner,
                    const ButtonCallback& callback);

    eng::ui::Widget* getUIRoot() const { return m_pUIRoot; }
    eng::Sprite* getBackground() const { return m_pBackground; }

protected:
    StudioLayer() = default;

    eng::ui::Widget* m_pUIRoot = nullptr;
    eng::Sprite* m_pBackground = nullptr;
};
