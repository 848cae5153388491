/*
 * Turns frame time into whole movement frames and writes the resulting pose to the armature's
 * bones. play() finds the index for a name, and playWithIndex() resets the state and applies frame
 * 0 at once. update() collects fractions of frames, spends whole ones first on the blend and then
 * on the movement, applies the pose once and sends the events last. _generation changes on each
 * accepted play and on stop(), which is how fireEvents() notices that a callback took over.
 */
#include "engine/anim/ArmatureAnimation.h"

#include "engine/anim/Armature.h"
#include "engine/anim/ArmatureData.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// Steps per update are capped so a huge dt (after a long stall) cannot spin for long.
constexpr int kMaxStepsPerUpdate = 10000;
// Frame time sums like 60 × (1/60 s) land a hair below a whole frame.
constexpr double kFrameEpsilon = 1e-4;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Each field is blended as a plain number, rotation too: from 350 to 10 it runs back through 180,
// and from 0 to 720 it makes two full turns.
BonePose lerpPose(const BonePose& a, const BonePose& b, float t) {
    BonePose p;
    p.x = lerp(a.x, b.x, t);
    p.y = lerp(a.y, b.y, t);
    p.scaleX = lerp(a.scaleX, b.scaleX, t);
    p.scaleY = lerp(a.scaleY, b.scaleY, t);
    p.rotation = lerp(a.rotation, b.rotation, t);
    p.opacity = lerp(a.opacity, b.opacity, t);
    return p;
}

BonePose restPose(const BoneData& bone) {
    BonePose p;
    p.x = bone.x;
    p.y = bone.y;
    p.scaleX = bone.scaleX;
    p.scaleY = bone.scaleY;
    p.rotation = bone.rotation;
    return p;
}

BonePose keyValues(const KeyFrameData& k) {
    BonePose p;
    p.x = k.x;
    p.y = k.y;
    p.scaleX = k.scaleX;
    p.scaleY = k.scaleY;
    p.rotation = k.rotation;
    p.opacity = k.opacity;
    return p;
}

// The track's values at `frame`; `active` receives the last keyframe at or before it (-1
// before the first keyframe).
BonePose sampleTrack(const std::vector<KeyFrameData>& track, int frame, int& active) {
    // The track must not be empty and its frames must increase, as the parser ensures. A frame
    // before the first keyframe gets that keyframe's values, with `active` left at -1.
    active = -1;
    for (size_t i = 0; i < track.size() && track[i].frame <= frame; ++i) {
        active = static_cast<int>(i);
    }
    if (active < 0) {
        return keyValues(track.front());
    }
    const KeyFrameData& key = track[static_cast<size_t>(active)];
    if (static_cast<size_t>(active) + 1 == track.size() || !key.tween) {
        return keyValues(key);
    }
    const KeyFrameData& next = track[static_cast<size_t>(active) + 1];
    // Between keyframes at 10 and 20, frame 13 gives t = 0.3. Increasing frames keep the divisor
    // above zero.
    float t = static_cast<float>(frame - key.frame) / static_cast<float>(next.frame - key.frame);
    return lerpPose(keyValues(key), keyValues(next), t);
}

}  // namespace

ArmatureAnimation::ArmatureAnimation(Armature* armature) : _armature(armature) {}

int ArmatureAnimation::getMovementCount() const {
    return static_cast<int>(_armature->getArmatureData().movements.size());
}

bool ArmatureAnimation::hasMovement(const std::string& name) const {
    return _armature->getArmatureData().movementIndex(name) >= 0;
}

void ArmatureAnimation::play(const std::string& name, int durationTo, int loop) {
    int index = _armature->getArmatureData().movementIndex(name);
    if (index < 0) {
        logWarning("armature \"%s\" has no movement \"%s\"", _armature->getArmatureName().c_str(),
                   name.c_str());
        return;
    }
    playWithIndex(index, durationTo, loop);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    const ArmatureData& data = _armature->getArmatureData();
    if (index < 0 || index >= static_cast<int>(data.movements.size())) {
        logWarning("armature \"%s\" has no movement %d", data.name.c_str(), index);
        return;
    }
    // Points into the data the armature holds for its whole life, so it stays valid while this
    // armature exists.
    _movement = &data.movements[static_cast<size_t>(index)];
    _movementName = _movement->name;
    _loop = loop < 0 ? _movement->loop : loop > 0;
    _blendFrames = durationTo < 0 ? _movement->blend : durationTo;
    _blendStep = 0;
    _frame = 0;
    _pendingFrames = 0.0;
    _playing = true;
    _paused = false;
    _complete = false;
    // START is not sent here but by the first update() that really advances, so a callback set
    // right after play() still receives it.
    _startPending = true;
    ++_generation;

    const std::vector<Bone*>& bones = _armature->getBones();
    // No keyframe counts as applied yet, so the new movement's first active one sets its display
    // and z even if its index equals the old one.
    _lastKey.assign(bones.size(), -1);
    _blendFrom.clear();
    if (_blendFrames > 0) {
        for (Bone* bone : bones) {
            BonePose pose = bone->getPose();
            // Opacity is read through getOpacity() rather than taken from the stored pose, so the
            // blend starts at the bone's present value.
            pose.opacity = bone->getOpacity();
            _blendFrom.push_back(pose);
        }
    }
    // With a blend, this runs at blend step 0 and keeps the old pose, while displays and z order
    // of frame 0 switch at once.
    applyPose();
}

void ArmatureAnimation::stop() {
    _playing = false;
    _startPending = false;
    // Makes fireEvents() drop the remaining events when a callback calls stop().
    ++_generation;
}

void ArmatureAnimation::pause() {
    _paused = true;
}

void ArmatureAnimation::resume() {
    _paused = false;
}

void ArmatureAnimation::setSpeedScale(float scale) {
    _speedScale = scale > 0.f ? scale : 0.f;
}

void ArmatureAnimation::setMovementEventCallFunc(MovementEventCallback callback) {
    _callback = std::move(callback);
}

void ArmatureAnimation::update(float dt) {
    // Written as a negated comparison so that a NaN dt is turned away as well.
    if (!_movement || !_playing || _paused || !(dt > 0.f)) {
        return;
    }
    std::vector<MovementEventType> events;
    if (_startPending) {
        _startPending = false;
        events.push_back(MovementEventType::START);
    }
    // At 24 fps and speed 1, a dt of 1/60 s adds 0.4 frames: the third update reaches 1.2, takes
    // one step and carries 0.2 over.
    _pendingFrames += static_cast<double>(dt) * _movement->fps * _speedScale;
    bool moved = false;
    for (int steps = 0; _playing && _pendingFrames >= 1.0 - kFrameEpsilon; ++steps) {
        if (steps == kMaxStepsPerUpdate) {
            _pendingFrames = 0.0;
            break;
        }
        _pendingFrames -= 1.0;
        moved = true;
        // Blend steps use up frame time while _frame stays at 0, so a blend of 5 delays the
        // movement by 5 frames.
        if (_blendStep < _blendFrames) {
            ++_blendStep;
            continue;
        }
        ++_frame;
        // A looping movement of 10 frames goes from 9 to 0 and does not show frame 10; an ending
        // one stops and rests on 10.
        if (_frame >= _movement->frames) {
            if (_loop) {
                _frame = 0;
                events.push_back(MovementEventType::LOOP_COMPLETE);
            } else {
                _frame = _movement->frames;
                _playing = false;
                _complete = true;
                events.push_back(MovementEventType::COMPLETE);
            }
        }
    }
    // The epsilon can leave a tiny negative remainder, and a finished movement has no use for
    // leftover time.
    if (_pendingFrames < 0.0 || !_playing) {
        _pendingFrames = 0.0;
    }
    if (moved) {
        // Several steps share one pose update, so only the keyframe active on the final frame sets
        // a display or z.
        applyPose();
    }
    fireEvents(events);
}

void ArmatureAnimation::applyPose() {
    const std::vector<Bone*>& bones = _armature->getBones();
    const ArmatureData& data = _armature->getArmatureData();
    // Blend step 2 of 8 gives 0.25. On reaching step 8 the blend is over and the movement's own
    // pose is used. The size test guards the indexing of _blendFrom below.
    bool blending = _blendStep < _blendFrames && _blendFrom.size() == bones.size();
    float blendT =
        blending ? static_cast<float>(_blendStep) / static_cast<float>(_blendFrames) : 1.f;
    for (size_t i = 0; i < bones.size(); ++i) {
        Bone* bone = bones[i];
        const BoneData& boneData = data.bones[i];
        // Bones, bone data and tracks share one index; the parser makes a track for each bone, if
        // only an empty one.
        const std::vector<KeyFrameData>& track = _movement->tracks[i];
        BonePose pose = restPose(boneData);
        if (!track.empty()) {
            int active = -1;
            BonePose v = sampleTrack(track, _frame, active);
            // Keyframes are relative to the rest pose, except opacity, which replaces. Rest x 10
            // and scale 2 with a keyframe of x 5 and scale 1.5 give x 15 and scale 3.
            pose.x += v.x;
            pose.y += v.y;
            pose.scaleX *= v.scaleX;
            pose.scaleY *= v.scaleY;
            pose.rotation += v.rotation;
            pose.opacity = v.opacity;
            // Display and z are set only when the active keyframe changes, so a display set from
            // elsewhere lasts until another keyframe takes over.
            if (active >= 0 && active != _lastKey[i]) {
                _lastKey[i] = active;
                const KeyFrameData& key = track[static_cast<size_t>(active)];
                if (key.hasDisplay) {
                    bone->applyKeyFrameDisplay(key.display);
                }
                if (key.hasZ && key.z != bone->getLocalZOrder()) {
                    _armature->reorderChild(bone, key.z);
                }
            }
        }
        if (blending) {
            pose = lerpPose(_blendFrom[i], pose, blendT);
        }
        bone->setPose(pose);
    }
    // Runs after all poses are set, because a bone's transform can depend on its parent's.
    _armature->updateBoneTransforms();
}

void ArmatureAnimation::fireEvents(const std::vector<MovementEventType>& events) {
    if (events.empty() || !_callback) {
        return;
    }
    // The callback may remove the armature or play something else: keep it alive until the
    // end of the frame, and drop the rest of the events once another movement took over or
    // the armature left its parent.
    Armature* armature = _armature;
    armature->retain();
    // Copies, since the callback may install another callback or start a movement, which would
    // change these members while they are in use.
    MovementEventCallback callback = _callback;
    std::string name = _movementName;
    unsigned generation = _generation;
    Node* parent = armature->getParent();
    for (MovementEventType type : events) {
        if (_generation != generation || armature->getParent() != parent) {
            break;
        }
        callback(armature, type, name);
    }
    armature->autorelease();
}

}  // namespace eng
