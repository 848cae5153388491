#pragma once
// A skeletal puppet built from cached armature data: a node whose children are its bones,
// drawn in bone z order, animated by its ArmatureAnimation while it runs.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace eng {

class ArmatureAnimation;
class Bone;
struct ArmatureData;

class Armature : public Node {
public:
    // The armature called `name` from a loaded file; null plus one log line if unknown.
    static Armature* create(const std::string& name);
    ~Armature() override;

    // The armature's name from its file.
    const std::string& getArmatureName() const;
    // The bone called `name`; null plus one log line if there is none.
    Bone* getBone(const std::string& name) const;
    // All bones in file order.
    const std::vector<Bone*>& getBones() const { return _bones; }
    // The movement player.
    ArmatureAnimation* getAnimation() const { return _animation; }
    // The data it was built from.
    const ArmatureData& getArmatureData() const { return *_data; }

    // Parent-space rectangle around the visible displays of visible bones (a zero-size
    // rectangle at the position when nothing is shown).
    Rect getBoundingBox() const;
    // The same around the armature's own space.
    Rect getBoundingBoxInArmatureSpace() const;
    // Recomputes every bone's transform after poses changed.
    void updateBoneTransforms();

    // Position, rotation and scale, with the anchor measured on the rest-pose box.
    const AffineTransform& getNodeToParentTransform() const override;
    // Starts animating when the armature enters the running scene.
    void onEnter() override;
    // Advances the current movement.
    void update(float dt) override;

private:
    Armature() = default;
    bool initWithData(std::shared_ptr<const ArmatureData> data);

    std::shared_ptr<const ArmatureData> _data;
    std::vector<Bone*> _bones;
    ArmatureAnimation* _animation = nullptr;
    Vec2 _restOrigin;  // bottom-left of the rest-pose box in armature space
    mutable AffineTransform _armatureTransform;
};

}  // namespace eng
