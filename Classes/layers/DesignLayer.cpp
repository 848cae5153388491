/*
 * Shows the framed photo of the visit, lets the child draw on it with several pens, and saves the
 * result as a picture. Photo and frame share one node that is scaled and moved as a whole, while
 * the strokes lie on a separate canvas above it, so each change of layout has to move the canvas
 * content by the same transform. Button taps arrive in onUIButtonClicked and either act at once or
 * open the pen picker, which answers through onPenSelect and ControSliderChanage. Saving draws
 * background, framed photo and strokes again off screen, without the buttons.
 */
#include "Classes/layers/DesignLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Depends/sprites/PositionTipNode.h"
#include "Classes/Depends/util/KDUtil.h"
#include "Classes/ZOrder.h"
#include "Classes/base/GameText.h"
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
const char* const DesignLayer::kSavedMessage = "Your picture is saved! ";
// The %s is filled with the folder in savedMessage, so a translation has to keep it.
const char* const DesignLayer::kSavedInFolder = "It is in the folder %s";
const char* const DesignLayer::kSavedAsDownload = "It is in your downloads.";
const char* const DesignLayer::kMessageFont = "config/studio_fonts/GROBOLD.ttf";
const char* const DesignLayer::kFirstPenButton = "Button_51";
const char* const DesignLayer::kChosenPenPicture = "config/studio_ui/design/pen_chosen.png";
const char* const DesignLayer::kPenHintName = "design_pen_hint";
const char* const DesignLayer::kSaveFailedMessage =
    "Your image was unable to be saved. Please check your device storage and try again. ";

namespace {

const char* const kSaveDialogName = "saveImage";

// Photo and frame in the design frame's units: the photo window is 470 x 310, turned 32
// degrees anticlockwise about (386, 293); the frame picture is centred on the design frame.
const eng::Vec2 kPhotoCentre(386, 293);
const eng::Size kPhotoWindow(470, 310);
const float kPhotoScale = 0.623f;
const float kPhotoTurn = -32.f;
const eng::Vec2 kFrameCentre(480, 320);
// Room around the frame: on screen, and in the saved picture (design units).
const float kScreenMargin = 12.f;
const float kPictureMargin = 40.f;

// The drawn (not see-through) part of a sprite's picture, in the sprite's own units.
eng::Rect drawnBox(eng::Sprite* sprite) {
    // Finds the box by reading the picture's pixels back, which costs a pass over the whole image.
    // Without a texture or a readable image the whole sprite counts as drawn.
    const eng::Size size = sprite->getContentSize();
    eng::Texture2D* texture = sprite->getTexture();
    eng::Image* image = texture != nullptr ? texture->newImage() : nullptr;
    if (image == nullptr) {
        return eng::Rect(0, 0, size.width, size.height);
    }
    const int w = image->getWidth();
    const int h = image->getHeight();
    // The box starts inside out, so the first drawn pixel sets all four sides, and x1 stays -1
    // when no pixel is drawn.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The low byte is the pixel's alpha. Values up to 16 count as see-through, so a faint
            // shadow or soft edge does not widen the box.
            if ((image->getPixel(x, y) & 0xffu) > 16u) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    image->release();
    if (x1 < 0) {
        return eng::Rect(0, 0, size.width, size.height);
    }
    // Units per pixel, taken from the width and used for both axes. A 960 x 640 image on a sprite
    // 480 wide gives k = 0.5; drawn rows 100 to 539 then become y = (640 - 1 - 539) * 0.5 = 50 and
    // a height of 440 * 0.5 = 220.
    const float k = size.width / static_cast<float>(w);
    // Image rows run from the top; the sprite's y from the bottom.
    return eng::Rect(static_cast<float>(x0) * k, static_cast<float>(h - 1 - y1) * k,
                     static_cast<float>(x1 - x0 + 1) * k, static_cast<float>(y1 - y0 + 1) * k);
}

// A node's rectangle in world units.
eng::Rect worldBox(const eng::Node* node) {
    // Only two opposite corners are converted, which is exact for a node that is moved, scaled or
    // mirrored, but not for a turned one. The min and abs calls keep the size positive when a
    // mirrored node swaps its corners.
    const eng::Size& s = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                     std::abs(b.y - a.y));
}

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

// An unknown button gives "" just as the plain pen does, so callers cannot tell the two apart.
const char* penKindOf(const std::string& button) {
    for (const PenButton& pen : kPenButtons) {
        if (button == pen.button) {
            return pen.kind;
        }
    }
    return "";
}

// The reverse lookup: an unknown kind gives "", but the kind "" itself matches the plain pen and
// gives "Button_52".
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
    // The layer becomes a child of the new scene, so it must not have a parent yet.
    scene->addChild(this);
    return scene;
}

// Fails only when the layout file or the drawing canvas cannot be built; a missing photo, frame,
// picker or pen table is logged and the screen opens without it. The order matters: the frame's
// box is measured before layoutPicture uses it, and the canvas exists before a pen is chosen,
// because onPenSelect and ControSliderChanage use m_pWriteNode without a null check.
bool DesignLayer::initWithFile(const std::string& layoutFile, eng::RenderTexture* picture) {
    if (!StudioLayer::initWithFile(layoutFile)) {
        return false;
    }
    for (const char* name : {"public_btn_back", "design_btn_save", "design_btn_scrawl",
                             "design_btn_photoframe", "design_btn_reset", "Button_51", "Button_52",
                             "Button_53", "Button_54", "Button_55", "Button_56"}) {
        bindButtonEvent(name);
    }

    setBackground("content/share/share_bg.png");
    // Photo and frame are placed in this node in fixed design units; fitting them to a screen
    // changes only the node's own scale and position.
    m_pPictureNode = eng::Node::create();
    m_pPictureNode->setName("design_picture");
    addChild(m_pPictureNode, 10);

    m_pPicture = picture;
    if (m_pPicture != nullptr) {
        // The photo is cut to its window; a photo made at double density is shown at half
        // the scale, so it keeps its size.
        const float density =
            SCREEN_SIZE.width > 0
                ? static_cast<float>(m_pPicture->getTexture()->getPixelsWide()) / SCREEN_SIZE.width
                : 1.f;
        // A photo twice as many pixels wide as the screen has units gives density 2 and a scale of
        // 0.623 / 2 = 0.3115. Rounding absorbs a pixel or so of difference, and the lower limit of
        // 1 keeps a smaller photo from being enlarged or the division from hitting zero.
        m_pPicture->setScale(kPhotoScale / std::max(1.f, std::round(density)));
        m_pPicture->setRotation(kPhotoTurn);
        m_pPicture->setPosition(kPhotoCentre);
        eng::Node* window = eng::Node::create();
        window->setPosition(kPhotoCentre);
        window->setRotation(kPhotoTurn);
        eng::LayerColor* shape = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255),
                                                         kPhotoWindow.width, kPhotoWindow.height);
        // A colour layer is placed by its lower left corner, so it is shifted by half its size, to
        // (-235, -155). That puts its middle on the window node's origin, and the window turns
        // about the photo's centre.
        shape->setPosition(eng::Vec2(-kPhotoWindow.width / 2, -kPhotoWindow.height / 2));
        window->addChild(shape);
        // The turned rectangle serves as the stencil: the photo shows only where the rectangle
        // covers it, and the rectangle itself is not seen.
        eng::ClippingNode* clip = eng::ClippingNode::create(window);
        clip->setName("design_photo");
        clip->addChild(m_pPicture);
        m_pPictureNode->addChild(clip, 0);
    } else {
        eng::logWarning("DesignLayer::initWithFile: no photo to show");
    }

    m_pFrame = eng::Sprite::create(framePicture(getFrameNumber()));
    if (m_pFrame != nullptr) {
        m_pFrame->setPosition(kFrameCentre);
        m_pPictureNode->addChild(m_pFrame, 100);
        const eng::Rect drawn = drawnBox(m_pFrame);
        const eng::Size& size = m_pFrame->getContentSize();
        // The sprite is placed by its centre, so half its size is taken off to reach the picture's
        // lower left corner before the drawn part's offset is added. For a 960 x 640 picture drawn
        // from (100, 50), the box starts at (480 - 480 + 100, 320 - 320 + 50) = (100, 50).
        m_frameBox = eng::Rect(kFrameCentre.x - size.width / 2 + drawn.origin.x,
                               kFrameCentre.y - size.height / 2 + drawn.origin.y, drawn.size.width,
                               drawn.size.height);
    } else {
        eng::logWarning("DesignLayer::initWithFile: no frame picture");
        // Where the frame would be, so the photo is still placed and saved whole.
        m_frameBox = eng::Rect(kPhotoCentre.x - 330, kPhotoCentre.y - 305, 660, 610);
    }
    layoutPicture();

    m_pWriteNode = WriteTouchNode::create(SCREEN_SIZE, canvasDensity());
    if (m_pWriteNode == nullptr) {
        eng::logWarning("DesignLayer::initWithFile: the drawing canvas could not be built");
        return false;
    }
    // This stays in force if the pen table has no first colour to offer, since onPenSelect then
    // leaves the pen alone.
    m_pWriteNode->setPenType(WriteNode::PenTypeNone, "", "");
    addChild(m_pWriteNode, 100);

    m_pPenSelectLayer = PenSelectLayer::create(kPenTable);
    if (m_pPenSelectLayer != nullptr) {
        m_pPenSelectLayer->m_sliderCallback = [this](float value) { ControSliderChanage(value); };
        m_pPenSelectLayer->m_selectCallback = [this](const std::string& kind, int index) {
            onPenSelect(kind, index);
        };
    } else {
        eng::logWarning("DesignLayer::initWithFile: the pen picker could not be built");
    }
    m_penInfo = eng::FileUtils::getInstance()->getValueMapFromFile(kPenTable);
    if (m_penInfo.empty()) {
        eng::logWarning("DesignLayer::initWithFile: no pen colours in %s", kPenTable);
    }

    // A pen in hand from the start, at the size the picker's slider shows, so the first
    // stroke draws; the hint pulses on the pens until it does.
    onPenSelect(penKindOf(kFirstPenButton), 0);
    // The slider's value is a percentage; without a picker the pen gets its full size, 100.
    ControSliderChanage(m_pPenSelectLayer != nullptr ? m_pPenSelectLayer->getSliderValue() : 100.f);
    // onPenSelect has already marked the pen if its colour was found; this call covers the case
    // where the table lacks it.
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

// A single mark sprite is made on first use and then moved from button to button. The name is
// stored before the button is looked up, so the big pencil knows the pen in hand even when the
// button or the mark's picture is missing.
void DesignLayer::markChosenPen(const std::string& button) {
    m_strChosenPen = button;
    eng::Node* target = getUIChildByName(button);
    if (target == nullptr) {
        return;
    }
    if (m_pChosenMark == nullptr) {
        m_pChosenMark = eng::Sprite::create(kChosenPenPicture);
        if (m_pChosenMark == nullptr) {
            eng::logWarning("DesignLayer: no picture %s for the chosen pen", kChosenPenPicture);
            return;
        }
        m_pChosenMark->setName("design_pen_chosen");
    }
    // Removing the mark from its old button gives up that parent's reference; this one keeps the
    // sprite alive until the new button takes it.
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
        // Clearing the pointer makes the calls from later strokes do nothing.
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
    // The index counts from 0 and the picture files from 1, so index 0 shows content/share/1.png
    // and the last index shows the file numbered kFrameCount.
    return m_iFrameIndex % kFrameCount + 1;
}

void DesignLayer::showFrame() {
    const int number = getFrameNumber();
    if (m_pFrame != nullptr) {
        if (eng::Sprite* picture = eng::Sprite::create(framePicture(number))) {
            // Only the picture is exchanged; the sprite keeps its place and order, and m_frameBox
            // keeps the measure taken from the first frame, so the layout does not jump between
            // frames.
            m_pFrame->setSpriteFrame(picture->getSpriteFrame());
        } else {
            eng::logWarning("DesignLayer: no frame picture %d", number);
        }
    }
    GameEvents::emit("frame_shown", {{"picture_frame", number}});
}

void DesignLayer::onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    // Only a finished tap counts, and none does while save has m_bCanClick switched off.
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
        // The plain pen has no picker to report back, so its tip, colour and size are all set
        // here. The size returns to 1.0 whatever the slider showed last.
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
        // The frame goes back to the first one together with the drawing; the chosen pen's name
        // and mark are left as they are.
        m_iFrameIndex = 0;
        showFrame();
    } else if (name == "design_btn_scrawl") {
        // The big pencil offers the colours of the pen in hand (the plain pen has none of its
        // own: the single-colour brush's).
        KDAudioPlayer::getInstance()->playEffect("ui/button_common.mp3");
        const std::string kind = penKindOf(m_strChosenPen);
        // With Button_53 in hand this opens "bicolor"; with Button_52 the kind is empty and
        // "watercolour" is opened instead.
        showPicker(kind.empty() ? "watercolour" : kind);
    }
}

// Puts the chosen pen on the canvas and marks its button. It is called by the picker and once from
// initWithFile, with an index counted from 0.
void DesignLayer::onPenSelect(const std::string& kind, int index) {
    if (kind == "magic_pen") {
        char buffer[128];
        // The magic pen draws with a picture instead of a colour, so it needs no table entry. The
        // files count from 1: index 2 gives write/magic_pen/icon_magic_pen_3.png.
        snprintf(buffer, sizeof buffer, "write/%s/icon_%s_%d.png", kind.c_str(), kind.c_str(),
                 index + 1);
        m_pWriteNode->setPenType(WriteNode::PenTypeMagic, buffer, "");
        markChosenPen(penButtonOf(kind));
        return;
    }
    auto found = m_penInfo.find(kind);
    // Points into m_penInfo rather than copying the list, so the table must not change while the
    // entry is in use.
    const eng::ValueVector* entries =
        found != m_penInfo.end() ? &found->second.asValueVector() : nullptr;
    if (entries == nullptr || index < 0 || index >= static_cast<int>(entries->size())) {
        // A table without this colour leaves the pen as it is rather than drawing in a
        // made-up one.
        eng::logWarning("DesignLayer::onPenSelect: no colour %d for %s in %s", index, kind.c_str(),
                        kPenTable);
        return;
    }
    const eng::ValueMap& entry = (*entries)[static_cast<size_t>(index)].asValueMap();
    // A key missing from the entry reads as an empty string instead of failing.
    auto text = [&entry](const char* key) {
        auto it = entry.find(key);
        return it != entry.end() ? it->second.asString() : std::string();
    };
    const eng::Color4B pen = kids::KDUtil::changeStringToColor4B(text("pen"));
    const eng::Color4B stroke = kids::KDUtil::changeStringToColor4B(text("stroke"));
    eng::log("pencolor(%d,%d,%d,%d)", pen.r, pen.g, pen.b, pen.a);
    eng::log("strokeColor(%d,%d,%d,%d)", stroke.r, stroke.g, stroke.b, stroke.a);
    // Only the two-colour kinds, "bicolor" and "highlighters", take the stroke colour; for the
    // others it is read and logged but not used.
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
    // A kind without a button leaves the mark on the pen chosen before.
    if (*penButtonOf(kind) != '\0') {
        markChosenPen(penButtonOf(kind));
    }
}

void DesignLayer::ControSliderChanage(float value) {
    // Percent to factor: 100 gives 1.0 and 50 gives 0.5.
    m_pWriteNode->setPenScale(value * 0.01f);
}

float DesignLayer::photoDensity() {
    const eng::View* view = eng::Director::getInstance()->getView();
    const float scale = view != nullptr ? std::max(view->getScaleX(), view->getScaleY()) : 1.f;
    // Gives just two steps, 1 or 2, judged by the larger of the view's two scales. A scale exactly
    // at the threshold still gives 1.
    return scale > eng::TextureCache::kDoubleResolutionFrom ? 2.f : 1.f;
}

// Fits the frame's drawn box into the free stage and centres it there. It runs at set-up and after
// each relayout, and does nothing until the box has a size.
void DesignLayer::layoutPicture() {
    if (m_pPictureNode == nullptr || m_frameBox.size.width <= 0 || m_frameBox.size.height <= 0) {
        return;
    }
    // The stage is the screen left of the pen column.
    eng::Rect stage(0, 0, SCREEN_SIZE.width, SCREEN_SIZE.height);
    if (eng::Node* panel = getUIChildByName("design_panel")) {
        stage.size.width = std::max(1.f, worldBox(panel).getMinX());
    }
    // The tighter direction decides, and the frame is never enlarged. A box 660 wide on a stage
    // 600 wide gives (600 - 24) / 660, about 0.873, provided the height allows it.
    const float scale =
        std::min({1.f, (stage.size.width - 2 * kScreenMargin) / m_frameBox.size.width,
                  (stage.size.height - 2 * kScreenMargin) / m_frameBox.size.height});
    m_pPictureNode->setScale(scale);
    // The box does not start at the node's origin, so its scaled middle is subtracted from the
    // stage's. With the middle at x = 386, scale 0.873 and the stage's middle at 300, the node
    // goes to about x = -37.
    m_pPictureNode->setPosition(eng::Vec2(stage.getMidX() - m_frameBox.getMidX() * scale,
                                          stage.getMidY() - m_frameBox.getMidY() * scale));
}

float DesignLayer::canvasDensity() {
    const eng::View* view = eng::Director::getInstance()->getView();
    const float scale = view != nullptr ? std::max(view->getScaleX(), view->getScaleY()) : 1.f;
    // Unlike photoDensity this passes the exact scale on, so the canvas matches the screen's
    // pixels. Zero, negative, infinite and NaN scales all fall back to 1, as they could not size a
    // canvas.
    return scale > 0.f && std::isfinite(scale) ? scale : 1.f;
}

void DesignLayer::relayout(const ScreenChange& change) {
    // Where the framed photo was, to take the drawing along with it.
    const eng::AffineTransform before = m_pPictureNode != nullptr
                                            ? m_pPictureNode->getNodeToParentTransform()
                                            : eng::AffineTransform::IDENTITY;
    StudioLayer::relayout(change);
    layoutPicture();
    if (m_pWriteNode != nullptr) {
        // The canvas covers the new screen at its density; what was drawn stays where it lies
        // on the framed photo.
        m_pWriteNode->setPosition(eng::Vec2(0.f, 0.f));
        // The inverse takes a point from the old screen position back to the photo's own units,
        // and the new transform takes it out again. If the node goes from scale 1 at (0, 0) to
        // scale 0.5 at (100, 50), a stroke at (400, 200) lands on (300, 150). Without a picture
        // node the strokes just follow the frame's shift.
        const eng::AffineTransform move =
            m_pPictureNode != nullptr
                ? before.invert().concat(m_pPictureNode->getNodeToParentTransform())
                : eng::AffineTransform::makeTranslation(change.frameMove.x, change.frameMove.y);
        m_pWriteNode->resizeCanvas(SCREEN_SIZE, canvasDensity(), move);
    }
}

eng::Rect DesignLayer::getFrameBox() const {
    if (m_pPictureNode == nullptr) {
        return eng::Rect();
    }
    // Two corners are enough because layoutPicture scales and moves the node but does not turn it.
    const eng::Vec2 a = m_pPictureNode->convertToWorldSpace(m_frameBox.origin);
    const eng::Vec2 b =
        m_pPictureNode->convertToWorldSpace(eng::Vec2(m_frameBox.getMaxX(), m_frameBox.getMaxY()));
    return eng::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

// The part of the world that goes into the saved picture: the frame with its margin, widened or
// heightened to the wanted aspect, so nothing of the frame is cut. A 660 x 610 frame at scale 1
// becomes 740 x 690; aspect 1.5 widens it to 1035 x 690, and aspect 1 heightens it to 740 x 740.
// An aspect of 0 or less leaves it unshaped.
eng::Rect DesignLayer::getPictureRegion(float aspect) const {
    const eng::Rect frame = getFrameBox();
    const float scale = m_pPictureNode != nullptr ? m_pPictureNode->getScale() : 1.f;
    float w = frame.size.width + 2 * kPictureMargin * scale;
    float h = frame.size.height + 2 * kPictureMargin * scale;
    if (aspect > 0 && w / h < aspect) {
        w = h * aspect;
    } else if (aspect > 0) {
        h = w / aspect;
    }
    return eng::Rect(frame.getMidX() - w / 2, frame.getMidY() - h / 2, w, h);
}

// Draws the picture at the window's size in pixels and returns an image that the caller must
// release, or null when the window has no size or there is no picture node.
eng::Image* DesignLayer::renderPicture() {
    const eng::Size size = eng::Director::getInstance()->getView()->getFrameSize();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    eng::RenderTexture* target =
        width > 0 && height > 0 ? eng::RenderTexture::create(width, height) : nullptr;
    if (target == nullptr || m_pPictureNode == nullptr) {
        eng::logWarning("DesignLayer: no picture of %d x %d", width, height);
        return nullptr;
    }
    // The region around the frame, scaled to fill the picture.
    const eng::Rect region =
        getPictureRegion(static_cast<float>(width) / static_cast<float>(height));
    // One factor serves both directions because the region already has the picture's aspect: 1536
    // x 1024 pixels over 1035 x 690 units gives about 1.484 either way.
    const float k = static_cast<float>(width) / region.size.width;
    // Layer units go to world units, then the region's corner is moved to the origin, then all is
    // scaled to pixels. The move must come before the scaling, since the corner is given in world
    // units.
    const eng::AffineTransform view = getNodeToWorldTransform().concat(
        eng::AffineTransform::makeTranslation(-region.origin.x, -region.origin.y)
            .concat(eng::AffineTransform::makeScale(k, k)));

    // The three visits below run from back to front, so the strokes end up over the frame as they
    // do on screen.
    target->beginWithClear(0, 0, 0, 1);
    eng::Renderer& renderer = eng::RenderTexture::getOffscreenRenderer();
    if (m_pBackground != nullptr) {
        // The background covers the region, which may reach beyond the screen's edges.
        const eng::Vec2 position = m_pBackground->getPosition();
        const float scale = m_pBackground->getScale();
        const eng::Size& bg = m_pBackground->getContentSize();
        const eng::Rect shown = worldBox(m_pBackground);
        const bool covers =
            shown.getMinX() <= region.getMinX() && shown.getMaxX() >= region.getMaxX() &&
            shown.getMinY() <= region.getMinY() && shown.getMaxY() >= region.getMaxY();
        if (!covers && bg.width > 0 && bg.height > 0) {
            // The centre is converted because a node's position is given in its parent's units,
            // while the region is in world units.
            m_pBackground->setPosition(
                convertToNodeSpace(eng::Vec2(region.getMidX(), region.getMidY())));
            // The current scale is among the candidates, so the background can grow to cover the
            // region but does not shrink.
            m_pBackground->setScale(
                std::max({scale, region.size.width / bg.width, region.size.height / bg.height}));
        }
        m_pBackground->visit(renderer, view, eng::RenderState());
        // The same node is shown on screen, so its scale and position are put back after the
        // visit.
        m_pBackground->setScale(scale);
        m_pBackground->setPosition(position);
    }
    m_pPictureNode->visit(renderer, view, eng::RenderState());
    m_pWriteNode->visit(renderer, view, eng::RenderState());
    target->end();
    return target->newImage(true);
}

void DesignLayer::save() {
    // Taps are ignored until `done` switches them on again; each way out of this method has to
    // reach it.
    m_bCanClick = false;
    eng::Image* image = renderPicture();
    KDAudioPlayer::getInstance()->playEffect("ui/button_camera.mp3");

    // The callback holds a reference too, so the layer outlives the save even if its scene lets go
    // of it.
    eng::RefPtr<DesignLayer> keep(this);
    std::string path;
    // `path` is a local taken by reference, here and in the callbacks below, and the observer is
    // removed right after the call. All of them therefore have to run before saveToAlbum returns.
    auto done = [keep, &path](bool success) {
        DesignLayer* self = keep.get();
        self->m_bCanClick = true;
        kids::KDDialog* dialog = kids::KDDialog::show(
            self, success ? savedMessage(path) : kSaveFailedMessage, "OK", "", zorder::kDialog);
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
    // The success callback is given no path, so an observer picks it up; it must be registered
    // before the save starts.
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

std::string DesignLayer::savedMessage(const std::string& path) {
    // Where a parent finds it: the folder on the desktop, the downloads in the browser.
    std::string where;
    if (DeviceServices::picturesBecomeDownloads()) {
        where = tr(kSavedAsDownload);
    } else {
        const size_t slash = path.rfind('/');
        // The file name is dropped: "/home/kid/a.png" gives "/home/kid". A path without a slash is
        // shown whole.
        const std::string folder = slash == std::string::npos ? path : path.substr(0, slash);
        // On lines of its own, broken only after a slash, as wide as the message's box.
        std::string lines, line;
        for (size_t start = 0; start < folder.size();) {
            // The search starts one past `start`, so a leading slash stays with the first folder:
            // "/home/kid/Pictures" splits into "/home/", "kid/" and "Pictures".
            size_t end = folder.find('/', start + 1);
            end = end == std::string::npos ? folder.size() : end + 1;
            const std::string piece = folder.substr(start, end - start);
            eng::Label* probe = eng::Label::createWithTTF(line + piece, kMessageFont, 30);
            // The label is built only to measure the line with the next piece added. Past 480 the
            // line is closed first and the piece starts a new one. A single piece wider than that
            // stays whole, because an empty line is not closed.
            if (!line.empty() && probe != nullptr && probe->getContentSize().width > 480.0f) {
                lines += line + "\n";
                line.clear();
            }
            line += piece;
            start = end;
        }
        where = GameText::withName(tr(kSavedInFolder), "\n" + lines + line);
    }
    return tr(kSavedMessage) + "\n" + where;
}

// Shared by the back key and the on-screen back button, so both ask before leaving.
bool DesignLayer::onKeyReleased() {
    return LeaveVisit::ask(this, 400);
}

void DesignLayer::onPositiveClicked(eng::Node* dialog) {
    // The layer is the delegate of the save message as well, so the dialog has to be told apart
    // before anything is left.
    if (LeaveVisit::isQuestion(dialog)) {
        LeaveVisit::leave();  // the save message's "OK" changes nothing
    }
}

void DesignLayer::onNegativeClicked(eng::Node* /*dialog*/) {}

void DesignLayer::onEnter() {
    StudioLayer::onEnter();
    // Started on entering rather than in initWithFile, so the music changes only when the screen
    // is really shown.
    KDAudioPlayer::getInstance()->playBackGroundMusic(kMusic);
}

void DesignLayer::onExit() {
    StudioLayer::onExit();
}
