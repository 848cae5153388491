/*
 * Builds a bone's sprites from its rest data, switches which one is visible and turns its pose
 * into transforms. Display changes asked for directly and those from keyframes both end in
 * showDisplay, with _displayForced deciding whether keyframes get through. Setting a pose changes
 * no transform until updateTransform runs, and that must run on a parent bone before its children.
 */
#include "engine/anim/Bone.h"

#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureData.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace eng {

Bone* Bone::create(Armature* armature, const BoneData* data, int index) {
    return createWith(new Bone(), &Bone::initWithData, armature, data, index);
}

bool Bone::initWithData(Armature* armature, const BoneData* data, int index) {
    if (!Node::init()) {
        return false;
    }
    _armature = armature;
    _data = data;
    _index = index;
    setName(data->name);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    _pose.x = data->x;
    _pose.y = data->y;
    _pose.scaleX = data->scaleX;
    _pose.scaleY = data->scaleY;
    _pose.rotation = data->rotation;
    // The parent is looked up in the armature's bone list, so it must have been created and stored
    // there before this bone.
    if (data->parentIndex >= 0) {
        _parentBone = armature->getBones()[static_cast<size_t>(data->parentIndex)];
    }
    for (const DisplayData& d : data->displays) {
        Sprite* sprite = d.fullPath.empty() ? nullptr : Sprite::create(d.fullPath);
        if (sprite) {
            sprite->setAnchorPoint(Vec2(d.anchorX, d.anchorY));
            sprite->setPosition(d.x, d.y);
            sprite->setScaleX(d.scaleX);
            sprite->setScaleY(d.scaleY);
            sprite->setRotation(d.rotation);
            sprite->setVisible(false);
            addChild(sprite);
        }
        // Empty or unloadable displays are stored as null so that indices here match those in the
        // file data.
        _displays.push_back(sprite);
    }
    showDisplay(data->display);
    return true;
}

// Expects -1 or a valid index. The old display is hidden before the new one is shown, so passing
// the current index again leaves it visible.
void Bone::showDisplay(int index) {
    if (_displayIndex >= 0 && _displays[static_cast<size_t>(_displayIndex)]) {
        _displays[static_cast<size_t>(_displayIndex)]->setVisible(false);
    }
    _displayIndex = index;
    if (_displayIndex >= 0 && _displays[static_cast<size_t>(_displayIndex)]) {
        _displays[static_cast<size_t>(_displayIndex)]->setVisible(true);
    }
}

void Bone::changeDisplayWithIndex(int index, bool force) {
    if (index < -1 || index >= getDisplayCount()) {
        logWarning("bone \"%s\" has no display %d", getBoneName().c_str(), index);
        return;
    }
    // Reached only with a valid index, so a rejected call leaves an earlier forced choice in
    // place.
    _displayForced = force;
    showDisplay(index);
}

void Bone::applyKeyFrameDisplay(int index) {
    if (!_displayForced && index >= -1 && index < getDisplayCount()) {
        showDisplay(index);
    }
}

Node* Bone::getDisplayRenderNode() const {
    return _displayIndex >= 0 ? _displays[static_cast<size_t>(_displayIndex)] : nullptr;
}

const std::string& Bone::getBoneName() const {
    return _data->name;
}

void Bone::setPose(const BonePose& pose) {
    _pose = pose;
    // Clamping first keeps the cast within uint8_t, and adding 0.5 rounds to nearest: 127.6
    // becomes 128 and 300 becomes 255. _pose keeps the unclamped value.
    float opacity = pose.opacity < 0.f ? 0.f : (pose.opacity > 255.f ? 255.f : pose.opacity);
    setOpacity(static_cast<uint8_t>(opacity + 0.5f));
}

void Bone::updateTransform(const Vec2& contentOffset) {
    AffineTransform local = AffineTransform::makeScale(_pose.scaleX, _pose.scaleY)
                                .concat(AffineTransform::makeRotationDegrees(_pose.rotation))
                                .concat(AffineTransform::makeTranslation(_pose.x, _pose.y));
    // Without scale or rotation, a parent at x 10 and a pose x of 5 give 15 in armature space.
    _toArmature = _parentBone ? local.concat(_parentBone->_toArmature) : local;
    _toParent = _toArmature.translate(contentOffset.x, contentOffset.y);
}

const AffineTransform& Bone::getNodeToParentTransform() const {
    return _toParent;
}

}  // namespace eng
