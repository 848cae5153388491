/*
 * Builds a node with one child bone per entry of shared, read-only armature data, and lets an
 * ArmatureAnimation move those bones. initWithData() creates the bones in file order, so an index
 * into _bones is also the index of that bone in the data. Changed poses reach the transforms
 * through updateBoneTransforms(), which has to run before a bounding box is asked for. Entering
 * the scene schedules update(), which passes the frame time to the animation.
 */
#include "engine/anim/Armature.h"

#include <cmath>

#include "engine/anim/ArmatureAnimation.h"
#include "engine/anim/ArmatureData.h"
#include "engine/anim/ArmatureDataManager.h"
#include "engine/anim/Bone.h"
#include "engine/core/Log.h"

namespace eng {

Armature* Armature::create(const std::string& name) {
    std::shared_ptr<const ArmatureData> data =
        ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!data) {
        logWarning("armature \"%s\" is not loaded", name.c_str());
        return nullptr;
    }
    return createWith(new Armature(), &Armature::initWithData, std::move(data));
}

// Gives back what initWithData() took: the reference from new for the animation and one retain()
// per bone. The null check covers an init that failed before the animation was made.
Armature::~Armature() {
    if (_animation) {
        _animation->release();
    }
    for (Bone* bone : _bones) {
        bone->release();
    }
}

bool Armature::initWithData(std::shared_ptr<const ArmatureData> data) {
    if (!Node::init()) {
        return false;
    }
    _data = std::move(data);
    setName(_data->name);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    // The animation holds a plain pointer back to this armature, so the two do not keep each other
    // alive.
    _animation = new ArmatureAnimation(this);
    for (size_t i = 0; i < _data->bones.size(); ++i) {
        Bone* bone = Bone::create(this, &_data->bones[i], static_cast<int>(i));
        if (!bone) {
            return false;
        }
        bone->retain();
        _bones.push_back(bone);
        addChild(bone, _data->bones[i].z);
    }
    // The box below is measured through the bone transforms, so they are computed once before the
    // offset is known.
    updateBoneTransforms();

    // The rest-pose box is the content; the default anchor keeps the armature's own origin
    // on its position.
    Rect box = getBoundingBoxInArmatureSpace();
    // A box from (-50, -20) sized 200 x 100 gives the offset (50, 20) and the anchor (0.25, 0.2).
    // An empty side gives 0 instead of a division by zero.
    _contentOffset = Vec2(-box.origin.x, -box.origin.y);
    setContentSize(box.size);
    setAnchorPoint(Vec2(box.size.width > 0.f ? -box.origin.x / box.size.width : 0.f,
                        box.size.height > 0.f ? -box.origin.y / box.size.height : 0.f));
    // The offset has changed since the first pass, so the transforms are computed again with it.
    updateBoneTransforms();
    return true;
}

const std::string& Armature::getArmatureName() const {
    return _data->name;
}

Bone* Armature::getBone(const std::string& name) const {
    for (Bone* bone : _bones) {
        if (bone->getBoneName() == name) {
            return bone;
        }
    }
    logWarning("armature \"%s\" has no bone \"%s\"", _data->name.c_str(), name.c_str());
    return nullptr;
}

void Armature::updateBoneTransforms() {
    // File order lists parents before children.
    for (Bone* bone : _bones) {
        bone->updateTransform(_contentOffset);
    }
}

namespace {

// Union of the shown displays, each mapped by its own transform, its bone's (into armature
// space, or into the armature's content space), then `outer`.
bool displayBounds(const std::vector<Bone*>& bones, bool contentSpace, const AffineTransform& outer,
                   Rect& out) {
    bool any = false;
    for (Bone* bone : bones) {
        Node* display = bone->getDisplayRenderNode();
        if (!bone->isVisible() || !display || !display->isVisible()) {
            continue;
        }
        const Size& size = display->getContentSize();
        AffineTransform t = display->getNodeToParentTransform()
                                .concat(contentSpace ? bone->getNodeToParentTransform()
                                                     : bone->getBoneToArmatureTransform())
                                .concat(outer);
        Rect r = t.apply(Rect(0.f, 0.f, size.width, size.height));
        // The first rectangle replaces `out` instead of joining it; otherwise the initial value of
        // `out` would stretch the result.
        out = any ? out.unionWithRect(r) : r;
        any = true;
    }
    return any;
}

}  // namespace

Rect Armature::getBoundingBoxInArmatureSpace() const {
    Rect box;
    if (!displayBounds(_bones, false, AffineTransform::IDENTITY, box)) {
        return Rect::ZERO;
    }
    return box;
}

Rect Armature::getBoundingBox() const {
    Rect box;
    if (!displayBounds(_bones, true, getNodeToParentTransform(), box)) {
        return Rect(getPosition(), Size::ZERO);
    }
    return box;
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::update(float dt) {
    _animation->update(dt);
}

}  // namespace eng
