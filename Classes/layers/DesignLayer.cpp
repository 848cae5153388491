#include "Classes/layers/DesignLayer.h"

#include <cstdio>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Depends/sprites/PositionTipNode.h"
#include "Classes/Depends/util/KDUtil.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/draw/WriteTouchNode.h"
#include "Classes/events/GameEvents.h"
#include "Classes/layers/LeaveVisit.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/views/PenSelectLayer.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

const char* const DesignLayer::kMusic = "bg/soft-raindrops.m4a";
const char* const DesignLayer::kAlbumName = "Mellowby";
const char* const DesignLayer::kSavedMessage = "Your image was saved to your Camera Roll! ";
const char* const DesignLayer::kFirstPenButton = "Button_51";
const char* const DesignLayer::kChosenPenPicture = "config/studio_ui/design/pen_chosen.png";
const char* const DesignLayer::kPenHintName = "design_pen_hint";
const char* const DesignLayer::kSaveFailedMessage =
    "Your image was unable to be saved. Please check your device storage and try again. ";

namespace {

// Has the renderers execute whatever drawing is queued, so the picture is complete now.
void flushDrawing() {
    eng::RenderTexture::getOffscreenRenderer().flush();
    if (eng::Renderer* renderer = eng::Director::getInstance()->getRenderer()) {
        renderer->flush();
    }
}

const char* const kSaveDialogName = "saveImage";

// The pen buttons and the kind of pens each one's picker offers ("" for the plain pen, which
// has no picker).
struct PenButton {
    const char* button;
    const char* kind;
};
const PenButton kPenButtons[] = {
    {"Button_51", "chalk"},        {"Button_52", ""},
    {"Button_53", "bicolor"},      {"Button_54", "watercolour"},
    {"Button_55", "highlighters"}, {"Button_56", "magic_pen"},
};

const char* penKindOf(const std::string& button) {
    for (const PenButton& pen : kPenButtons) {
        if (button == pen.button) {
            return pen.kind;
        }
    }
    return "";
}

const char* penButtonOf(const std::string& kind) {
    for (const PenButton& pen : kPenButtons) {
        if (kind == pen.kind) {
            return pen.button;
        }
    }
    return "";
}
const char* const kPenTable = "write/PenInfo.plist";

std::string framePicture(int number) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, "content/share/%d.png", number);
    return buffer;
}

}  // namespace

DesignLayer* DesignLayer::create(const std::string& layoutFile, eng::RenderTexture* picture) {
    return eng::createWith(new DesignLayer(), [&](DesignLayer* layer) {
        return layer->initWithFile(layoutFile, picture);
    });
}

DesignLayer::~DesignLayer() {
    eng::Director::getInstance()->purgeCachedData();
    m_pPenSelectLayer = nullptr;
    m_penInfo.clear();
}

eng::Scene* DesignLayer::createScene() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(this);
    return scene;
}

bool DesignLayer::initWithFile(const std::string& layoutFile, eng::RenderTexture* picture) {
    if (!StudioLayer::initWithFile(layoutFile)) {
        return false;
    }
    for (const char* name : {"public_btn_back", "design_btn_save", "design_btn_scrawl",
                             "design_btn_photoframe", "design_btn_reset", "Button_51", "Button_52",
                             "Button_53", "Button_54", "Button_55", "Button_56"}) {
        bindButtonEvent(name);
    }

    m_pPicture = picture;
    if (m_pPicture != nullptr) {
        m_pPicture->setScale(0.623f);
        m_pPicture->setRotation(-32);
        m_pPicture->setPosition(CFVec2(386, 293, false, true));
        addChild(m_pPicture, 0);
    } else {
        eng::log("DesignLayer::initWithFile: no photo to show");
    }
    setBackground("content/share/share_bg.png");

    m_pFrame = eng::Sprite::create(framePicture(getFrameNumber()));
    if (m_pFrame != nullptr) {
        m_pFrame->setPosition(eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
        addChild(m_pFrame, 100);
    } else {
        eng::log("DesignLayer::initWithFile: no frame picture");
    }

    m_pWriteNode = WriteTouchNode::create(SCREEN_SIZE);
    if (m_pWriteNode == nullptr) {
        eng::logWarning("DesignLayer::initWithFile: the drawing canvas could not be built");
        return false;
    }
    m_pWriteNode->setPenType(WriteNode::PenTypeNone, "", "");
    addChild(m_pWriteNode, 100);

    m_pPenSelectLayer = PenSelectLayer::create(kPenTable);
    if (m_pPenSelectLayer != nullptr) {
        m_pPenSelectLayer->m_sliderCallback = [this](float value) { ControSliderChanage(value); };
        m_pPenSelectLayer->m_selectCallback = [this](const std::string& kind, int index) {
            onPenSelect(kind, index);
        };
    } else {
        eng::log("DesignLayer::initWithFile: the pen picker could not be built");
    }
    m_penInfo = eng::FileUtils::getInstance()->getValueMapFromFile(kPenTable);
    if (m_penInfo.empty()) {
        eng::log("DesignLayer::initWithFile: no pen colours in %s", kPenTable);
    }

    // A pen in hand from the start, at the size the picker's slider shows, so the first
    // stroke draws; the hint pulses on the pens until it does.
    onPenSelect(penKindOf(kFirstPenButton), 0);
    ControSliderChanage(m_pPenSelectLayer != nullptr ? m_pPenSelectLayer->getSliderValue() : 100.f);
    markChosenPen(kFirstPenButton);
    if (eng::Node* button = getUIChildByName(kFirstPenButton)) {
        if (kids::PositionTipNode* hint = kids::PositionTipNode::create()) {
            const eng::Size& size = button->getContentSize();
            hint->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
            hint->setName(kPenHintName);
            button->addChild(hint, 10);
            m_pPenHint = hint;
        }
    }
    m_pWriteNode->m_strokeBeganCallback = [this] { removePenHint(); };
    return true;
}

void DesignLayer::markChosenPen(const std::string& button) {
    m_strChosenPen = button;
    eng::Node* target = getUIChildByName(button);
    if (target == nullptr) {
        return;
    }
    if (m_pChosenMark == nullptr) {
        m_pChosenMark = eng::Sprite::create(kChosenPenPicture);
        if (m_pChosenMark == nullptr) {
            eng::log("DesignLayer: no picture %s for the chosen pen", kChosenPenPicture);
            return;
        }
        m_pChosenMark->setName("design_pen_chosen");
    }
    eng::RefPtr<eng::Sprite> keep(m_pChosenMark);
    if (m_pChosenMark->getParent() != target) {
        m_pChosenMark->removeFromParent();
        target->addChild(m_pChosenMark, 5);
    }
    const eng::Size& size = target->getContentSize();
    m_pChosenMark->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
}

void DesignLayer::removePenHint() {
    if (m_pPenHint != nullptr) {
        m_pPenHint->removeFromParent();
        m_pPenHint = nullptr;
    }
}

void DesignLayer::showPicker(const std::string& kind) {
    if (m_pPenSelectLayer != nullptr) {
        m_pPenSelectLayer->show(this, kind);
    }
}

void DesignLayer::bindButtonEvent(const std::string& name) {
    bindButton(dynamic_cast<eng::ui::Button*>(getUIChildByName(name)), name, "DesignLayer",
               [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                   onUIButtonClicked(sender, type);
               });
}

int DesignLayer::getFrameNumber() const {
    return m_iFrameIndex % kFrameCount + 1;
}

void DesignLayer::showFrame() {
    const int number = getFrameNumber();
    if (m_pFrame != nullptr) {
        if (eng::Sprite* picture = eng::Sprite::create(framePicture(number))) {
            m_pFrame->setSpriteFrame(picture->getSpriteFrame());
        } else {
            eng::log("DesignLayer: no frame picture %d", number);
        }
    }
    GameEvents::emit("frame_shown", {{"picture_frame", number}});
}

void DesignLayer::onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED || !m_bCanClick) {
        return;
    }
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (button == nullptr) {
        return;
    }
    setButtonFuncDisableAutoEnable(button);
    const std::string name = button->getName();
    if (name == "public_btn_back") {
        onKeyReleased();
    } else if (name == "design_btn_photoframe") {
        // Wraps long before the counter could overflow; the frame shown is the same.
        m_iFrameIndex = (m_iFrameIndex + 1) % kFrameCount;
        showFrame();
        KDAudioPlayer::getInstance()->playEffect("ui/button_common.mp3");
    } else if (name == "design_btn_save") {
        save();
    } else if (name == "Button_51") {
        showPicker("chalk");
    } else if (name == "Button_52") {
        m_pWriteNode->setPenType(WriteNode::PenTypeNormal, "pen/pen_brush_1.png", "");
        m_pWriteNode->setPenColor(eng::Color4B(0, 0, 0, 255));
        m_pWriteNode->setPenScale(1.0f);
        markChosenPen(name);
    } else if (name == "Button_53") {
        showPicker("bicolor");
    } else if (name == "Button_54") {
        showPicker("watercolour");
    } else if (name == "Button_55") {
        showPicker("highlighters");
    } else if (name == "Button_56") {
        showPicker("magic_pen");
    } else if (name == "design_btn_reset") {
        m_pWriteNode->reset();
        m_iFrameIndex = 0;
        showFrame();
    } else if (name == "design_btn_scrawl") {
        // The big pencil offers the colours of the pen in hand (the plain pen has none of its
        // own: the single-colour brush's).
        KDAudioPlayer::getInstance()->playEffect("ui/button_common.mp3");
        const std::string kind = penKindOf(m_strChosenPen);
        showPicker(kind.empty() ? "watercolour" : kind);
    }
}

void DesignLayer::onPenSelect(const std::string& kind, int index) {
    if (kind == "magic_pen") {
        char buffer[128];
        snprintf(buffer, sizeof buffer, "write/%s/icon_%s_%d.png", kind.c_str(), kind.c_str(),
                 index + 1);
        m_pWriteNode->setPenType(WriteNode::PenTypeMagic, buffer, "");
        markChosenPen(penButtonOf(kind));
        return;
    }
    auto found = m_penInfo.find(kind);
    const eng::ValueVector* entries =
        found != m_penInfo.end() ? &found->second.asValueVector() : nullptr;
    if (entries == nullptr || index < 0 || index >= static_cast<int>(entries->size())) {
        // A table without this colour leaves the pen as it is rather than drawing in a
        // made-up one.
        eng::log("DesignLayer::onPenSelect: no colour %d for %s in %s", index, kind.c_str(),
                 kPenTable);
        return;
    }
    const eng::ValueMap& entry = (*entries)[static_cast<size_t>(index)].asValueMap();
    auto text = [&entry](const char* key) {
        auto it = entry.find(key);
        return it != entry.end() ? it->second.asString() : std::string();
    };
    const eng::Color4B pen = kids::KDUtil::changeStringToColor4B(text("pen"));
    const eng::Color4B stroke = kids::KDUtil::changeStringToColor4B(text("stroke"));
    eng::log("pencolor(%d,%d,%d,%d)", pen.r, pen.g, pen.b, pen.a);
    eng::log("strokeColor(%d,%d,%d,%d)", stroke.r, stroke.g, stroke.b, stroke.a);
    if (kind == "watercolour") {
        m_pWriteNode->setPenType(WriteNode::PenTypeNormal, "", "");
    } else if (kind == "chalk") {
        m_pWriteNode->setPenType(WriteNode::PenTypeChalk, "", "");
    } else if (kind == "bicolor") {
        m_pWriteNode->setPenType(WriteNode::PenTypeBicolor, "", "");
        m_pWriteNode->setPenStrokeColor(stroke);
    } else if (kind == "highlighters") {
        m_pWriteNode->setPenType(WriteNode::PenTypeHighlighter, "", "");
        m_pWriteNode->setPenStrokeColor(stroke);
    }
    m_pWriteNode->setPenColor(pen);
    if (*penButtonOf(kind) != '\0') {
        markChosenPen(penButtonOf(kind));
    }
}

void DesignLayer::ControSliderChanage(float value) {
    m_pWriteNode->setPenScale(value * 0.01f);
}

eng::Image* DesignLayer::renderPicture() {
    const eng::Size size = eng::Director::getInstance()->getView()->getFrameSize();
    eng::RenderTexture* target =
        eng::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (target == nullptr || SCREEN_SIZE.width <= 0) {
        eng::log("DesignLayer: no picture of %f x %f", static_cast<double>(size.width),
                 static_cast<double>(size.height));
        return nullptr;
    }
    // Drawn in design units, the screen scaled about its middle covers the pixel picture.
    const eng::Vec2 position = getPosition();
    const eng::Vec2 anchor = getAnchorPoint();
    const bool ignoreAnchor = isIgnoreAnchorPointForPosition();
    const float scale = getScale();
    if (m_pUIRoot != nullptr) {
        m_pUIRoot->setVisible(false);
    }
    setScale(size.width / SCREEN_SIZE.width);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setPosition(eng::Vec2(size.width / 2, size.height / 2));

    target->begin();
    target->drawNode(this);
    target->end();
    flushDrawing();

    setScale(scale);
    if (m_pUIRoot != nullptr) {
        m_pUIRoot->setVisible(true);
    }
    setAnchorPoint(anchor);
    ignoreAnchorPointForPosition(ignoreAnchor);
    setPosition(position);
    return target->newImage(true);
}

void DesignLayer::save() {
    m_bCanClick = false;
    eng::Image* image = renderPicture();
    KDAudioPlayer::getInstance()->playEffect("ui/button_camera.mp3");

    eng::RefPtr<DesignLayer> keep(this);
    auto done = [keep](bool success) {
        DesignLayer* self = keep.get();
        self->m_bCanClick = true;
        kids::KDDialog* dialog = kids::KDDialog::show(
            self, success ? kSavedMessage : kSaveFailedMessage, "OK", "", 9909);
        if (dialog != nullptr) {
            dialog->setName(kSaveDialogName);
            dialog->setDelegate(self);
        }
    };
    if (image == nullptr) {
        GameEvents::emit("picture_saved", {{"path", ""}, {"success", false}});
        done(false);
        return;
    }
    DeviceServices* services = DeviceServices::getInstance();
    std::string path;
    int observer =
        services->addSaveObserver([&path](const std::string& file, bool) { path = file; });
    services->saveToAlbum(
        *image,
        [&path, done](bool success) {
            GameEvents::emit("picture_saved", {{"path", path}, {"success", success}});
            done(success);
        },
        kAlbumName);
    services->removeSaveObserver(observer);
    image->release();
}

bool DesignLayer::onKeyReleased() {
    return LeaveVisit::ask(this, 400);
}

void DesignLayer::onPositiveClicked(eng::Node* dialog) {
    if (LeaveVisit::isQuestion(dialog)) {
        LeaveVisit::leave();  // the save message's "OK" changes nothing
    }
}

void DesignLayer::onNegativeClicked(eng::Node* /*dialog*/) {}

void DesignLayer::onEnter() {
    StudioLayer::onEnter();
    KDAudioPlayer::getInstance()->playBackGroundMusic(kMusic);
}

void DesignLayer::onExit() {
    StudioLayer::onExit();
}
