/*
 * Builds a screen from a UI layout file and shows a picture behind it. The root widget loaded by
 * initWithFile() is where later searches by name begin, so loading must have succeeded first.
 * Handlers are attached either to one button through the tap guard, or directly to all buttons or
 * check boxes right under a node.
 */
#include "Classes/base/StudioLayer.h"

#include "Classes/DesignSpace.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

StudioLayer* StudioLayer::create(const std::string& layoutFile) {
    return eng::createWith(new StudioLayer(), &StudioLayer::initWithFile, layoutFile);
}

bool StudioLayer::initWithFile(const std::string& layoutFile) {
    if (!LayerBase::init()) {
        return false;
    }
    m_pUIRoot = eng::GUIReader::getInstance()->widgetFromJsonFile(layoutFile);
    if (m_pUIRoot == nullptr) {
        return false;  // the reader has said which file and why
    }
    addChild(m_pUIRoot, kZLayout);
    return true;
}

void StudioLayer::setBackground(const std::string& file) {
    // Loaded before anything is changed, so a file that gives no picture leaves the present
    // background as it was.
    eng::Sprite* picture = eng::Sprite::create(file);
    if (picture == nullptr) {
        eng::logWarning("StudioLayer::setBackground: no picture %s", file.c_str());
        return;
    }
    if (m_pBackground != nullptr) {
        // Only the frame is taken from the new sprite. The node stays, so it is neither added nor
        // registered for covering twice.
        m_pBackground->setSpriteFrame(picture->getSpriteFrame());
        return;
    }
    m_pBackground = picture;
    addChild(m_pBackground, kZBackground);
    coverScreen(m_pBackground);
}

eng::ui::Widget* StudioLayer::getUIChildByName(const std::string& name) const {
    return eng::ui::Helper::seekWidgetByName(m_pUIRoot, name);
}

void StudioLayer::bindButton(eng::ui::Button* button, const std::string& name, const char* owner,
                             const ButtonCallback& callback) {
    if (button == nullptr) {
        eng::logWarning("%s::bindButtonEvent: no button %s", owner, name.c_str());
        return;
    }
    bindTap(button, callback);
    button->setName(name);
}

void StudioLayer::setBtnClickCall(eng::Node* node, const ButtonCallback& callback) {
    if (node == nullptr) {
        return;
    }
    // Goes one level deep: a button inside a panel under `node` is not reached.
    for (eng::Node* child : node->getChildren()) {
        if (auto* button = dynamic_cast<eng::ui::Button*>(child)) {
            button->addTouchEventListener(callback);
        }
    }
}

void StudioLayer::setBtnCheckBoxClickCall(eng::Node* node, const CheckBoxCallback& callback) {
    if (node == nullptr) {
        return;
    }
    for (eng::Node* child : node->getChildren()) {
        if (auto* box = dynamic_cast<eng::ui::CheckBox*>(child)) {
            box->addEventListener(callback);
        }
    }
}
