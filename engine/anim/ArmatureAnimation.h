#pragma once
// Plays an armature's movements: whole-frame stepping from the frame time, keyframe
// tweening, blending into a new movement, and the start / complete / loop-complete events.

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Bone.h"
#include "engine/core/Ref.h"

namespace eng {

class Armature;
struct MovementData;

enum class MovementEventType { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };

class ArmatureAnimation : public Ref {
public:
    using MovementEventCallback =
        std::function<void(Armature*, MovementEventType, const std::string&)>;

    // The player of `armature` (made by the armature itself).
    explicit ArmatureAnimation(Armature* armature);

    // Plays the movement `name`. durationTo: frames to blend from the current pose (-1: the
    // movement's own); loop: 0 ends, above 0 loops, -1 as the movement says. An unknown
    // name logs one line and keeps what is playing.
    void play(const std::string& name, int durationTo = -1, int loop = -1);
    // Same with the movement's index in the file.
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    // Stops where it is; pending events of the stopped movement are dropped.
    void stop();
    // Freezes the movement until resume().
    void pause();
    void resume();
    // Speed multiplier (1 = the movement's fps); negative values count as 0.
    void setSpeedScale(float scale);
    float getSpeedScale() const { return _speedScale; }
    // Name of the last movement played, "" before any.
    const std::string& getCurrentMovementID() const { return _movementName; }
    // The current frame of the movement (0 .. its frame count).
    int getCurrentFrameIndex() const { return _frame; }
    // True from play() until an ending movement completes or stop() is called.
    bool isPlaying() const { return _playing; }
    bool isPaused() const { return _paused; }
    // True once an ending movement reached its last frame.
    bool isComplete() const { return _complete; }
    // Number of movements in the armature's file.
    int getMovementCount() const;
    // True if the armature has a movement called `name`.
    bool hasMovement(const std::string& name) const;
    // Receives START, COMPLETE and LOOP_COMPLETE with the movement's name.
    void setMovementEventCallFunc(MovementEventCallback callback);

    // Advances by dt seconds (the armature calls this every frame).
    void update(float dt);

private:
    void applyPose();
    void fireEvents(const std::vector<MovementEventType>& events);

    Armature* _armature;
    const MovementData* _movement = nullptr;
    std::string _movementName;
    MovementEventCallback _callback;
    float _speedScale = 1.f;
    bool _playing = false;
    bool _paused = false;
    bool _complete = false;
    bool _loop = false;
    bool _startPending = false;
    int _frame = 0;
    int _blendFrames = 0;
    int _blendStep = 0;
    double _pendingFrames = 0.0;
    unsigned _generation = 0;
    std::vector<BonePose> _blendFrom;
    std::vector<int> _lastKey;  // per bone: keyframe whose display / z was applied last
};

}  // namespace eng
