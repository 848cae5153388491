/*
 * Runs the dress-up screen: taps on layout buttons open a picker, feed the pet or take the photo,
 * and a pick from the picker turns into a sticker or an outfit. The category string travels
 * through the whole path: it is handed to the picker, comes back with an index, chooses the branch
 * and forms the picture's path. The pet's place depends on whether a picker is attached, so
 * opening, closing and resizing all end in placePet(). Stickers and the plate are direct children
 * of this layer, so a photo rendered from the layer includes them while the buttons and the picker
 * are hidden. The photo is then handed to the design screen, which replaces this scene.
 */
#include "Classes/layers/DressLayer.h"

#include <algorithm>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/ZOrder.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/events/GameEvents.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/LeaveVisit.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/model/KdToolUtil.h"
#include "Classes/model/ModelLayer.h"
#include "Classes/views/DoctorTipLayer.h"
#include "Classes/views/DressSelectLayer.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

const char* const DressLayer::kMusic = "bg/peaceful-valley.m4a";
const char* const DressLayer::kBackMessage = LeaveVisit::kMessage;
const char* const DressLayer::kPlateName = "plate";
const char* const DressLayer::kEatMovement = "eat";
const char* const DressLayer::kPickerSound = "ui/picker_open.mp3";
const char* const DressLayer::kOutfitSound = "dress/outfit_on.mp3";
const char* const DressLayer::kStickerSound = "dress/sticker_add.mp3";
const char* const DressLayer::kFeedSound = "dress/feed.mp3";
const char* const DressLayer::kRailName = "dress_rail";
const char* const DressLayer::kBuntingName = "dress_bunting";

namespace {

// One string with three uses: the category the picker is opened with, the test for a sticker in
// onGridItemClick(), and the folder of the sticker pictures, as in "decoration/4.png".
const char* const kDecorationType = "decoration";
const char* const kDeleteButton = "public_btn_delete";
// The bunting's pins sit on the rail's gold trim.
constexpr float kBuntingDrop = 34.0f;
// The part of a sticker (own coordinates) that must touch the delete button.
const eng::Rect kDecorationCollision(87, 50, 60, 60);

}  // namespace

DressLayer* DressLayer::create(const std::string& layoutFile, ModelName model) {
    return eng::createWith(new DressLayer(), [&](DressLayer* layer) {
        return layer->initWithFile(layoutFile, model);
    });
}

DressLayer::~DressLayer() {
    eng::Director::getInstance()->purgeCachedData();
}

eng::Scene* DressLayer::createScene() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(this);
    return scene;
}

// The result is both the picker's category and the folder of the outfit pictures, so it must match
// both. The numbers do not follow the order of the cases: MODEL_CAT2 has "clothes4" and MODEL_CAT1
// "clothes3".
std::string DressLayer::getClothesType(ModelName model) {
    switch (model) {
        case MODEL_DOG1:
            return "clothes1";
        case MODEL_CAT2:
            return "clothes4";
        case MODEL_DOG2:
            return "clothes2";
        case MODEL_CAT1:
            return "clothes3";
    }
    return "";
}

// Fails when the base layout or the pet cannot be built. A missing rail, bunting or box panel is
// logged and the screen goes on without it, which is why later code tests m_pBoxSub for null.
bool DressLayer::initWithFile(const std::string& layoutFile, ModelName model) {
    if (!StudioLayer::initWithFile(layoutFile)) {
        return false;
    }
    setBackground("content/bg/bg_dress.jpg");
    // The rail and the bunting keep to the top of the screen at every shape; the curtains in
    // the background run up behind the rail.
    const struct {
        const char* name;
        const char* picture;
        float drop;
    } tops[] = {{kRailName, "content/bg/dress_rail.png", 0.0f},
                {kBuntingName, "content/bg/dress_bunting.png", kBuntingDrop}};
    for (const auto& top : tops) {
        if (eng::Sprite* sprite = eng::Sprite::create(top.picture)) {
            sprite->setName(top.name);
            // Both pictures share one z, just above the background and apart from the pet's own
            // layer, so they count as scenery and appear in the photo.
            addChild(sprite, kZBackground + 1);
            hangAcrossTop(sprite, top.drop);
        } else {
            eng::logWarning("DressLayer::initWithFile: no picture %s", top.picture);
        }
    }
    for (const char* name : {"public_btn_back", "public_btn_delete", "public_btn_photo", "plate_1",
                             "accessories_1", "clothes_1"}) {
        bindButtonEvent(name);
    }
    m_pBoxSub = getUIChildByName("dressup_box_sub");
    if (m_pBoxSub != nullptr) {
        m_pBoxSub->setVisible(false);
    } else {
        eng::logWarning("DressLayer::initWithFile: no panel dressup_box_sub in %s",
                        layoutFile.c_str());
    }

    // Kept before the pet is built; the outfit category, the plate's offset and the spoken line
    // are later chosen from it.
    m_eModelName = model;
    m_pModelLayer = ModelLayer::create(model);
    if (m_pModelLayer == nullptr) {
        return false;  // the pet's loader has said why
    }
    m_pModelLayer->actionRandom();
    m_pModelLayer->hideBone();
    m_pModelLayer->enableTapReaction();
    addChild(m_pModelLayer, zorder::kPet);
    if (eng::Armature* pet = m_pModelLayer->getArmature()) {
        const eng::Rect box = pet->getBoundingBox();
        // Stored relative to the pet's position, so it stays usable after the pet is moved. With
        // the pet at (480, 320) and a box starting at (380, 200), the stored origin is (-100,
        // -120); petPlace() adds the current position back.
        m_petBox = eng::Rect(box.origin - pet->getPosition(), box.size);
    }
    return true;
}

void DressLayer::bindButtonEvent(const std::string& name) {
    bindButton(dynamic_cast<eng::ui::Button*>(getUIChildByName(name)), name, "DressLayer",
               [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                   onUIButtonClicked(sender, type);
               });
}

// Buttons are told apart by their layout names, so a renamed button in the layout falls through
// every branch here without any message.
void DressLayer::onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (button == nullptr) {
        return;
    }
    setButtonFuncDisableAutoEnable(button);
    const std::string name = button->getName();
    if (name == "public_btn_back") {
        KDAudioPlayer::getInstance()->playEffect("ui/button_previous.mp3");
        // The same path as the back key, so the button and the key ask the same question. The
        // result matters to the key handling alone and is dropped here.
        onKeyReleased();
    } else if (name == "public_btn_photo") {
        gotoDesign();
    } else if (name == "plate_1") {
        playPlate();
    } else if (name == "accessories_1") {
        openPicker(kDecorationType);
    } else if (name == "clothes_1") {
        openPicker(getClothesType(m_eModelName));
    }
    // "public_btn_delete" only swallows stickers.
}

void DressLayer::openPicker(const std::string& type) {
    DressSelectLayer* picker = DressSelectLayer::create();
    if (picker == nullptr) {
        eng::logWarning("DressLayer: the picker for %s could not be built", type.c_str());
        return;
    }
    // show() replaces an open picker, so the old pointer is simply overwritten.
    m_pSelectLayer = picker;
    // Set before show(), so the picker has somewhere to report a pick from the moment it appears.
    m_pSelectLayer->m_selectCallback = [this](const std::string& t, int index) {
        onGridItemClick(t, index);
    };
    m_pSelectLayer->show(this, type);
    KDAudioPlayer::getInstance()->playEffect(kPickerSound);
    if (m_pBoxSub != nullptr) {
        m_pBoxSub->setVisible(true);
    }
    // Must follow show(): petPlace() asks pickerOpen(), which looks at the picker's parent. Called
    // earlier, it would find no open picker and send the pet home.
    placePet(true);
}

// A pointer alone does not count as open; the picker must also be attached to this very layer.
bool DressLayer::pickerOpen() const {
    return m_pSelectLayer != nullptr && m_pSelectLayer->getParent() == this;
}

// Returns an offset for the whole pet layer, with zero meaning home. Example: a box from x 300 to
// 700 and a column starting at 640 overlap by 700 + 12 - 640 = 72, so the pet moves to x -72. Were
// the box to start at x 50, the shift would stop at -50.
eng::Vec2 DressLayer::petPlace() const {
    eng::Armature* pet = m_pModelLayer != nullptr ? m_pModelLayer->getArmature() : nullptr;
    if (pet == nullptr || !pickerOpen()) {
        return eng::Vec2::ZERO;
    }
    // The pet's box at home as it stood when the screen was built (not a passing pose),
    // moved with the frame since; the pet layer's own coordinates are the screen's there.
    const eng::Rect box(m_petBox.origin + pet->getPosition(), m_petBox.size);
    // The 12 units are a gap kept between the pet and the column. A negative overlap means the pet
    // already clears it, and the clamp below turns that into no move.
    const float overlap = box.getMaxX() + 12.0f - DressSelectLayer::columnLeft();
    const float room = std::max(0.0f, box.getMinX());
    return eng::Vec2(-std::min(std::max(0.0f, overlap), room), 0.0f);
}

void DressLayer::placePet(bool glide) {
    if (m_pModelLayer == nullptr) {
        return;
    }
    // An earlier glide must end first, or it would go on pulling the layer to its old target
    // against the new place. Stopping by tag leaves other actions of the pet layer running.
    m_pModelLayer->stopActionByTag(kTagPetMove);
    const eng::Vec2 place = petPlace();
    if (!glide) {
        m_pModelLayer->setPosition(place);
        return;
    }
    eng::Action* move = eng::MoveTo::create(0.3f, place);
    move->setTag(kTagPetMove);
    m_pModelLayer->runAction(move);
}

void DressLayer::relayout(const ScreenChange& change) {
    StudioLayer::relayout(change);
    if (m_pModelLayer != nullptr) {
        m_pModelLayer->relayoutIfNeeded();  // the pet first: where it goes depends on it
    }
    // No glide after a resize: the pet must stand in the right place in the very next frame, and
    // any glide towards a place computed for the old screen is stopped.
    placePet(false);
    // The bin keeps to its corner: every sticker aims at it where it is now.
    eng::Node* bin = getUIChildByName(kDeleteButton);
    // Stickers are not kept in a list but recognised by type among the children. The old target is
    // removed before the new one is added, otherwise the bin's former place would still take
    // stickers.
    for (eng::Node* child : getChildren()) {
        auto* sticker = dynamic_cast<kids::KDTargetRectSprite*>(child);
        if (sticker != nullptr && bin != nullptr) {
            sticker->removeAllTargetRects();
            sticker->addTargetRect(bin);
        }
    }
}

// Plays the dish and the eating pet together. The dish's node name doubles as the busy flag: while
// a child called kPlateName exists, further taps do nothing, and the flag clears when the finished
// dish is removed.
void DressLayer::playPlate() {
    if (getChildByName(kPlateName) != nullptr) {
        return;  // one plate at a time
    }
    eng::Armature* plate = KdToolUtil::getToolArmture(m_pModelLayer->getModelName());
    if (plate == nullptr) {
        eng::logWarning("DressLayer: no plate animation for model %d",
                        static_cast<int>(m_eModelName));
        return;
    }
    plate->setName(kPlateName);
    plate->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    eng::Vec2 offset(0, 0);
    // Two pets need the dish shifted from the common spot: 30 units down for MODEL_DOG2 and 80 to
    // the left for MODEL_DOG1. The others use it as it is.
    if (m_eModelName == MODEL_DOG2) {
        offset = eng::Vec2(0, -30);
    } else if (m_eModelName == MODEL_DOG1) {
        offset = eng::Vec2(-80, 0);
    }
    // Placed like the pet, design offset included, so the dish stays under its nose on
    // screens wider than the design frame.
    plate->setPosition(CFVec2InDesignFrame(480, 320) + offset + m_pModelLayer->getPosition());
    addChild(plate, zorder::kPet);
    plate->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature* armature, eng::MovementEventType event, const std::string&) {
            if (event == eng::MovementEventType::COMPLETE) {
                armature->removeFromParent();
                m_pModelLayer->actionRandom();  // back to idling
            }
        });
    // This "plate" is the movement inside the armature. It has the same text as kPlateName but is
    // a separate name, so changing one does not call for changing the other.
    plate->getAnimation()->play("plate");
    // The pet eats what the dish holds: head down, chewing in step with the dish emptying;
    // no idle action may cut in until the dish has gone.
    eng::Armature* pet = m_pModelLayer->getArmature();
    // A pet without the eating movement keeps idling while the dish plays. Idling is unscheduled
    // just for pets that eat, and the dish's completion callback starts it again.
    if (pet != nullptr && pet->getAnimation()->hasMovement(kEatMovement)) {
        m_pModelLayer->unschedule("actionRandom");
        pet->getAnimation()->play(kEatMovement, -1, 0);
    }
    KDAudioPlayer::getInstance()->playEffect(kFeedSound);
}

// Turns a pick into a picture path, such as "clothes2/3.png", and applies it. Whatever happens to
// the picture, the picker is closed and the pet sent home at the end, so a missing file is logged
// and does not leave the picker open.
void DressLayer::onGridItemClick(const std::string& type, int index) {
    char buffer[128];
    snprintf(buffer, sizeof buffer, "%s/%d.png", type.c_str(), index);
    const std::string path = buffer;
    if (m_pBoxSub != nullptr) {
        m_pBoxSub->setVisible(false);
    }

    if (type == kDecorationType) {
        kids::KDTargetRectSprite* decoration = kids::KDTargetRectSprite::create(path);
        if (decoration == nullptr) {
            eng::logWarning("DressLayer: no sticker picture %s", path.c_str());
        } else {
            decoration->addTargetRect(getUIChildByName(kDeleteButton));
            decoration->setTouchEndHandleType(kids::KDSpriteTouchEndHandleTypeNone);
            // Just this part of the sticker counts for the bin, x 87 to 147 and y 50 to 110 in its
            // own coordinates, so a picture's outer edge brushing the button does not count as a
            // hit.
            decoration->setCollisionRect(kDecorationCollision);
            decoration->setTouchable(true);
            m_decorationHandler.init(decoration, getUIChildByName(kDeleteButton));
            decoration->setPosition(eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
            // Copies the position set just above, so the two calls must keep this order for the
            // start location to be the middle of the screen.
            decoration->setStartLocation(decoration->getPosition());
            addChild(decoration, zorder::kPet);
            KDAudioPlayer::getInstance()->playEffect(kStickerSound);
            GameEvents::emit("decoration_added", {{"index", index}, {"path", path}});
        }
    } else {
        eng::Bone* bone = m_pModelLayer->getArmature() != nullptr
                              ? m_pModelLayer->getArmature()->getBone("dress")
                              : nullptr;
        // Serves only to load the picture; it is not added to the screen. Its sprite frame is
        // handed to the pet's bone below.
        eng::Sprite* outfit = eng::Sprite::create(path);
        if (bone == nullptr || bone->getDisplayCount() == 0) {
            eng::logWarning("DressLayer: the pet has no bone dress to wear %s", path.c_str());
        } else if (outfit == nullptr) {
            eng::logWarning("DressLayer: no outfit picture %s", path.c_str());
        } else {
            // Display 0 is made current first, because getDisplayRenderNode() below must return
            // the node that is to carry the outfit. Each new outfit overwrites the frame of that
            // one display, so outfits replace each other and do not pile up.
            bone->changeDisplayWithIndex(0, true);
            if (auto* shown = dynamic_cast<eng::Sprite*>(bone->getDisplayRenderNode())) {
                shown->setSpriteFrame(outfit->getSpriteFrame());
            }
            m_pModelLayer->getArmature()->updateBoneTransforms();
            KDAudioPlayer::getInstance()->playEffect(kOutfitSound);
            GameEvents::emit("outfit_chosen", {{"type", type}, {"index", index}, {"path", path}});
        }
    }

    if (m_pSelectLayer != nullptr) {
        m_pSelectLayer->removeFromParent();
        // Cleared before placePet(), so pickerOpen() is false and the pet glides back to its home
        // place.
        m_pSelectLayer = nullptr;
    }
    placePet(true);
}

// Renders this layer as it stands, with the buttons and the picker hidden for the moment. The
// picture is measured in pixels: with a density of 2, a screen of 960 x 640 units gives 1920 x
// 1280.
eng::RenderTexture* DressLayer::takePhoto() {
    // As sharp as the design screen will show it.
    const float density = DesignLayer::photoDensity();
    eng::RenderTexture* picture =
        eng::RenderTexture::create(static_cast<int>(SCREEN_SIZE.width * density),
                                   static_cast<int>(SCREEN_SIZE.height * density));
    if (picture == nullptr) {
        eng::logWarning("DressLayer::takePhoto: no picture of %f x %f",
                        static_cast<double>(SCREEN_SIZE.width),
                        static_cast<double>(SCREEN_SIZE.height));
        return nullptr;
    }
    // Remembered so that a picker which was already hidden is not brought up by the restoring step
    // after the rendering.
    const bool pickerShown = m_pSelectLayer != nullptr && m_pSelectLayer->isVisible();
    if (m_pUIRoot != nullptr) {
        m_pUIRoot->setVisible(false);
    }
    if (m_pSelectLayer != nullptr) {
        m_pSelectLayer->setVisible(false);
    }
    picture->begin();
    // The scale matches the enlarged picture. Without it the screen would fill just a corner of
    // the texture at any density above 1.
    visit(eng::RenderTexture::getOffscreenRenderer(),
          eng::AffineTransform::makeScale(density, density), eng::RenderState());
    picture->end();
    if (m_pSelectLayer != nullptr) {
        m_pSelectLayer->setVisible(pickerShown);
    }
    if (m_pUIRoot != nullptr) {
        m_pUIRoot->setVisible(true);
    }
    // Listeners get the size in screen units, not the pixel size of the picture, which is larger
    // by the density.
    GameEvents::emit("photo_taken", {{"width", static_cast<int>(SCREEN_SIZE.width)},
                                     {"height", static_cast<int>(SCREEN_SIZE.height)}});
    return picture;
}

void DressLayer::gotoDesign() {
    eng::RenderTexture* photo = takePhoto();
    KDAudioPlayer::getInstance()->playEffect("ui/button_next.mp3");
    // A failed photo and a failed design screen end in the same branch below, since create() is
    // skipped when there is no photo.
    DesignLayer* design =
        photo != nullptr ? DesignLayer::create("config/design.json", photo) : nullptr;
    if (design == nullptr) {
        // The cause is logged where it was found, once: the photo button goes away rather than
        // answer every later tap with nothing. The visit stays here, back still works.
        if (eng::ui::Widget* button = getUIChildByName("public_btn_photo")) {
            button->setVisible(false);
        }
        return;
    }
    eng::Director::getInstance()->replaceScene(design->createScene());
}

// Just asks; nothing is left here. The answer arrives later in onPositiveClicked() or
// onNegativeClicked().
bool DressLayer::onKeyReleased() {
    eng::log("%s,%s", "DressLayer.cpp", "onKeyReleased");
    return LeaveVisit::ask(this, 400);
}

void DressLayer::onPositiveClicked(eng::Node* dialog) {
    // The dialog is checked first, so a "yes" to some other dialog of this layer does not end the
    // visit.
    if (LeaveVisit::isQuestion(dialog)) {
        LeaveVisit::leave();
    }
}

void DressLayer::onNegativeClicked(eng::Node* /*dialog*/) {}

void DressLayer::onEnter() {
    StudioLayer::onEnter();
    KDAudioPlayer::getInstance()->playBackGroundMusic(kMusic);
    // A layer can enter the stage more than once. The music is requested on each entry, the spoken
    // line just on the first.
    if (!m_bGreeted) {
        m_bGreeted = true;
        DoctorTipLayer::speakLine(DoctorTipLayer::getTipFormat(TIP_RECOVERING), m_eModelName);
    }
}

void DressLayer::onExit() {
    StudioLayer::onExit();
    eng::Director::getInstance()->purgeCachedData();
}
