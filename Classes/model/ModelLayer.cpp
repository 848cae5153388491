/*
 * Loads a pet's armature, places it in the design frame and drives its fidgeting, tap reaction and
 * bone displays. The model number chosen in init indexes the tables below and picks dog or cat
 * behaviour later on. Body areas should be recorded with initBonesRect before hideBone runs,
 * because the rectangles are measured from the displays that hideBone switches off.
 */
#include "Classes/model/ModelLayer.h"

#include <array>

#include "Classes/ZOrder.h"
#include "Classes/DesignSpace.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/KdToolUtil.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"

namespace {

struct PetFile {
    const char* file;
    const char* name;
    float x;
    float y;
};

// Indexed by the ModelName value, as is kBadBonePictures, so both tables must keep the same order:
// dog1, cat2, dog2, cat1. The name must match the armature inside the file, and x and y are its
// place in the design frame.
const PetFile kPets[] = {
    {"ani/dog1/dog1.ExportJson", "dog1", 400, 320},
    {"ani/cat2/cat2.ExportJson", "cat2", 480, 320},
    {"ani/dog2/dog2.ExportJson", "dog2", 480, 290},
    {"ani/cat1/cat.ExportJson", "cat", 480, 320},
};

// Animation names inside the armature files. The array sizes set the range of the random draw, so
// adding a name here is enough to include it.
const std::array<std::string, 6> s_dogActions = {"nose", "tongue", "bark", "foot", "eat", "tail"};
const std::array<std::string, 5> s_catActions = {"ear", "eye", "foot", "tail", "tongue"};

// Contains each of the kBodyAreas bones, plus the outfit, the skeleton and the two iodine stains.
const char* const kHiddenBones[] = {
    "duangu1", "duangu2", "duangu3", "dress", "kouchou",      "dazhen",        "ear red",
    "rash",    "neck",    "insects", "x_ray", "glass iodine", "bruise iodine",
};

const char* const kBadBonePictures[] = {
    "content/game/x_ray/dog1_bad_bone.png",
    "content/game/x_ray/cat2_bad_bone.png",
    "content/game/x_ray/dog2_bad_bone.png",
    "content/game/x_ray/cat1_bad_bone.png",
};

// The limit 4 is the number of entries in kPets and kBadBonePictures; a new pet must raise it
// together with both tables.
bool validModel(ModelName model) {
    return static_cast<int>(model) >= 0 && static_cast<int>(model) < 4;
}

}  // namespace

const char* const ModelLayer::kBodyAreas[9] = {
    "duangu1", "duangu2", "duangu3", "kouchou", "dazhen", "ear red", "rash", "insects", "neck",
};

ModelLayer::~ModelLayer() {
    // The path is empty when init failed before the file was loaded, and then there is nothing to
    // remove.
    if (!m_strModelFile.empty()) {
        eng::ArmatureDataManager::getInstance()->removeArmatureFileInfo(m_strModelFile);
    }
    KdToolUtil::releaseArmture(m_eModelName);
}

bool ModelLayer::init(ModelName model) {
    if (!LayerBase::init()) {
        return false;
    }
    m_eModelName = model;
    if (!validModel(model)) {
        eng::logWarning("ModelLayer: no pet for model %d", static_cast<int>(model));
        return false;
    }
    const PetFile& pet = kPets[static_cast<int>(model)];
    // A missing or broken file: the cache says so once, however many screens ask for the pet.
    if (!eng::ArmatureDataManager::getInstance()->addArmatureFileInfo(pet.file)) {
        return false;
    }
    // Stored only after a successful load, but before the armature is built, so the destructor
    // also unloads the file when the next step fails.
    m_strModelFile = pet.file;
    m_pModel = eng::Armature::create(pet.name);
    if (m_pModel == nullptr) {
        return false;  // the file holds another armature; the cache has said which
    }
    m_pModel->setName(pet.name);
    m_pModel->setPosition(CFVec2InDesignFrame(pet.x, pet.y));
    addChild(m_pModel, zorder::kPet);
    return true;
}

void ModelLayer::enableTapReaction() {
    // A second call leaves the first listener in place, so one tap does not bounce the pet twice.
    if (m_pTapListener != nullptr || m_pModel == nullptr) {
        return;
    }
    m_pTapListener = eng::EventListenerTouchOneByOne::create();
    m_pTapListener->setSwallowTouches(false);
    m_pTapListener->onTouchBegan = [this](eng::Touch* touch, eng::Event*) {
        if (!isVisible() || m_pModel == nullptr || !m_pModel->isVisible()) {
            return false;
        }
        // The armature's bounding box is in its parent's coordinates, and the parent is this
        // layer, so the touch is converted to the layer's space, not the armature's.
        const eng::Vec2 local = convertToNodeSpace(touch->getLocation());
        if (m_pModel->getBoundingBox().containsPoint(local)) {
            reactToTap();
        }
        return false;  // heard, not taken
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        m_pTapListener, this);
}

void ModelLayer::reactToTap() {
    if (m_pModel == nullptr) {
        return;
    }
    // The scale is read only while no bounce is running. A second tap at the widest moment would
    // otherwise take 1.07 times the width as the rest scale, and the pet would change size with
    // repeated taps.
    if (m_pModel->getActionByTag(kTapBounceTag) == nullptr) {
        m_restScale = eng::Vec2(m_pModel->getScaleX(), m_pModel->getScaleY());
    }
    m_pModel->stopActionByTag(kTapBounceTag);
    const float x = m_restScale.x;
    const float y = m_restScale.y;
    // Wide and flat, then narrow and tall, then back to the exact rest scale, 0.25 seconds in
    // total.
    eng::Action* bounce = eng::Sequence::create(eng::ScaleTo::create(0.07f, x * 1.07f, y * 0.93f),
                                                eng::ScaleTo::create(0.1f, x * 0.96f, y * 1.05f),
                                                eng::ScaleTo::create(0.08f, x, y), nullptr);
    bounce->setTag(kTapBounceTag);
    m_pModel->runAction(bounce);
    playVoice(m_eModelName);
}

void ModelLayer::playVoice(ModelName model) {
    // Each in turn rather than drawn: the game's one random source decides the hidden ailment,
    // and a tap must not change it.
    static int s_next = 0;
    const bool dog = isDogModel(model);
    const int count = dog ? 9 : 7;
    // Files are numbered from 1. The counter is shared by dogs and cats: at 9 a dog plays 9 % 9 +
    // 1 = 1, a cat 9 % 7 + 1 = 3.
    const int n = s_next++ % count + 1;
    KDAudioPlayer::getInstance()->playEffect(
        (dog ? "model/animal_dog_bark" : "model/animal_cat_meow") + std::to_string(n) + ".mp3");
}

void ModelLayer::actionRandom() {
    // These checks also cover the scheduled callbacks, which use m_pModel without testing it.
    if (!validModel(m_eModelName) || m_pModel == nullptr) {
        return;
    }
    m_pModel->getAnimation()->play("Standby", -1, 1);
    if (isDogModel(m_eModelName)) {
        schedule([this](float) { doDogActionRandom(); }, 4.0f, "actionRandom");
    } else {
        schedule([this](float) { doCatActionRandom(); }, 4.0f, "actionRandom");
    }
}

void ModelLayer::doDogActionRandom() {
    // Each fidget takes a number from the same random source as the hidden ailment. With six
    // actions, r = 10 gives index 4, "eat".
    const uint32_t r = eng::Random::next();
    m_pModel->getAnimation()->play(s_dogActions[r % s_dogActions.size()], -1, 0);
}

void ModelLayer::doCatActionRandom() {
    const uint32_t r = eng::Random::next();
    m_pModel->getAnimation()->play(s_catActions[r % s_catActions.size()], -1, 0);
}

void ModelLayer::initBonesRect() {
    for (const char* name : kBodyAreas) {
        InjureManger::getInstance()->addBoneRect(m_pModel, name);
    }
}

void ModelLayer::hideBone() {
    if (m_pModel == nullptr) {
        return;
    }
    for (const char* name : kHiddenBones) {
        // Looked up quietly: a pet without one of these bones simply has nothing to hide.
        for (eng::Bone* bone : m_pModel->getBones()) {
            if (bone->getBoneName() == name) {
                // Index -1 selects no display; the bone itself stays in the armature, so a screen
                // can switch a display on again.
                bone->changeDisplayWithIndex(-1, true);
                break;
            }
        }
    }
    m_pModel->updateBoneTransforms();
}

// Works on the display the x_ray bone has at this moment, so the skeleton must be switched on
// first; with no sprite there the call returns without a log line.
void ModelLayer::displayBreakBone() {
    if (!validModel(m_eModelName)) {
        eng::logWarning("ModelLayer::displayBreakBone: no broken-bone picture for model %d",
                        static_cast<int>(m_eModelName));
        return;
    }
    eng::Bone* bone = m_pModel != nullptr ? m_pModel->getBone("x_ray") : nullptr;
    if (bone == nullptr) {
        return;
    }
    auto* sprite = dynamic_cast<eng::Sprite*>(bone->getDisplayRenderNode());
    if (sprite == nullptr) {
        return;
    }
    const char* path = kBadBonePictures[static_cast<int>(m_eModelName)];
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(path);
    if (texture == nullptr) {
        eng::logWarning("ModelLayer: cannot load %s", path);
        return;
    }
    sprite->setTexture(texture);
}
