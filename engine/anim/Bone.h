#pragma once
// One bone of an armature: a node placed by the armature (its transform is the bone's
// pose composed with its parent bones'), holding one sprite per display of which at most
// the current one is shown.

#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace eng {

class Armature;
struct BoneData;

// The animatable part of a bone's local transform; angles in degrees clockwise.
struct BonePose {
    float x = 0.f, y = 0.f;
    float scaleX = 1.f, scaleY = 1.f;
    float rotation = 0.f;
    float opacity = 255.f;
};

class Bone : public Node {
public:
    // Builds the bone described by `data` for `armature` (used by Armature).
    static Bone* create(Armature* armature, const BoneData* data, int index);

    // Shows display `index` (-1 hides the bone's picture). With `force` the choice is kept
    // until the next call without force: movement keyframes no longer switch this bone.
    // An index out of range logs one line and changes nothing.
    void changeDisplayWithIndex(int index, bool force);
    // The current display index, -1 when nothing is shown.
    int getDisplayIndex() const { return _displayIndex; }
    // Number of displays the bone has.
    int getDisplayCount() const { return static_cast<int>(_displays.size()); }
    // The sprite of the current display, or null when hidden or empty.
    Node* getDisplayRenderNode() const;
    // True while a forced display choice is in effect.
    bool isDisplayForced() const { return _displayForced; }
    // The bone's name in the file.
    const std::string& getBoneName() const;
    // The parent bone, or null for a root bone.
    Bone* getParentBone() const { return _parentBone; }
    // The armature this bone belongs to.
    Armature* getArmature() const { return _armature; }
    // Index of the bone in the file order.
    int getBoneIndex() const { return _index; }

    // The pose currently applied (relative to the parent bone).
    const BonePose& getPose() const { return _pose; }
    // Sets the pose; the armature recomputes transforms afterwards.
    void setPose(const BonePose& pose);
    // Display switch coming from a movement keyframe: ignored while a forced choice holds.
    void applyKeyFrameDisplay(int index);
    // Bone space to armature space, valid after the armature updated its transforms.
    const AffineTransform& getBoneToArmatureTransform() const { return _toArmature; }
    // Recomputes the bone-to-armature transform from the pose and the parent's transform.
    void updateTransform();

    // The bone's place inside the armature.
    const AffineTransform& getNodeToParentTransform() const override;

private:
    Bone() = default;
    bool initWithData(Armature* armature, const BoneData* data, int index);
    void showDisplay(int index);

    Armature* _armature = nullptr;
    const BoneData* _data = nullptr;
    Bone* _parentBone = nullptr;
    int _index = -1;
    std::vector<Node*> _displays;  // children; null for empty displays
    int _displayIndex = -1;
    bool _displayForced = false;
    BonePose _pose;
    AffineTransform _toArmature;
};

}  // namespace eng
