// The frame loop and the scene stack.
//
// step(dt) runs one frame, always in this order:
//   1. input queued on the View since the last frame;
//   2. unless paused: actions, then scheduler (per-frame updates, then timers);
//   3. the pending scene switch (run/replace/push/pop requested before or during this frame):
//      the old scene exits (and is cleaned up unless it stays on the stack), the new one enters;
//   4. drawing, if a renderer is attached;
//   5. the autorelease pool is drained.
// While the animation is stopped step() does nothing and drops the queued input.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AffineTransform.h"
#include "engine/core/Singleton.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class View;

class Director : public Singleton<Director> {
public:
    // What a scene switch did.
    enum class SceneEvent { Run, Replaced, Pushed, Popped, Ended };
    // Told once per switch in step(), after the new scene entered and while the old one is
    // still alive: the running scene (null when the last one ended), the one before it (null
    // for Run) and the stack depth after the switch.
    using SceneObserver =
        std::function<void(SceneEvent kind, Scene* scene, Scene* previous, size_t depth)>;

    // Starts with the first scene (it enters on the next step).
    void runWithScene(Scene* scene);
    // Swaps the running scene for another; the old one is cleaned up.
    void replaceScene(Scene* scene);
    // Puts a scene above the running one, which exits but stays on the stack.
    void pushScene(Scene* scene);
    // Drops the top scene; the one below enters again. Popping the last scene ends.
    void popScene();
    // Pops down to the bottom scene.
    void popToRootScene();
    // The scene that currently runs (null before the first step).
    Scene* getRunningScene() const { return _runningScene; }
    // The scene that will run after the next switch, or null.
    Scene* getNextScene() const { return _nextScene; }
    size_t getSceneCount() const { return _stack.size(); }
    // True only while a scene that followed no other enters (the first one, at launch):
    // nothing the player touched opened it.
    bool isEnteringFirstScene() const { return _enteringFirst; }
    // Ends: the running scene exits and the stack is emptied.
    void end();

    // Observers of scene switches; returns a handle for removal (safe from inside a call).
    int addSceneObserver(SceneObserver observer);
    void removeSceneObserver(int handle);

    // Stops actions and the scheduler (input and drawing go on).
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    // Stops the frame loop: step() does nothing until startAnimation().
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return _animating; }
    // Seconds per frame wanted by the game (the loop of the backend reads it).
    void setAnimationInterval(double interval) { _interval = interval; }
    double getAnimationInterval() const { return _interval; }

    // The view: frame size, design resolution and queued input (always present).
    View* getView() const { return _view.get(); }
    // Replaces the view (the director owns it).
    void setView(std::unique_ptr<View> view);
    // Design resolution size.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Frame size in pixels.
    Size getWinSizeInPixels() const;

    // Runs one frame of dt seconds.
    void step(float dt);
    // Draws the running scene now (no-op without renderer).
    void drawScene();
    // Attaches (or with null detaches) the renderer used at every frame; not owned.
    void setRenderer(Renderer* renderer) { _renderer = renderer; }
    Renderer* getRenderer() const { return _renderer; }
    // Replaces the default drawing (beginFrame, the running scene visited with the identity
    // transform, endFrame) so a backend can wrap it, e.g. to present. Empty restores the default.
    void setDrawHook(std::function<void(Renderer&, Scene&)> hook) { _drawHook = std::move(hook); }

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _dispatcher.get(); }

    // Which purge callbacks go first: a cache of things other caches hold (textures) is
    // emptied Last, once those have let go.
    enum class PurgeOrder { First, Last };
    // Registers a cache to empty on purgeCachedData; returns an id for removal.
    int addPurgeCallback(std::function<void()> fn, PurgeOrder order = PurgeOrder::First);
    void removePurgeCallback(int id);
    // Asks every registered cache to drop what is unused. step() runs it after every change of
    // scene, once the scene that went is freed: its pictures go unless the new one uses them.
    void purgeCachedData();

    // Frames stepped since start (or reset).
    unsigned int getTotalFrames() const { return _totalFrames; }
    // Seconds stepped since start (or reset), paused time included.
    double getTotalTime() const { return _totalTime; }
    // dt of the current frame.
    float getDeltaTime() const { return _deltaTime; }

    // Back to a fresh state for tests: scenes, listeners, schedules, actions and scene
    // observers dropped, unpaused and animating, default view, no renderer.
    void reset();

private:
    friend class Singleton<Director>;
    Director();
    void setNextScene();
    void releaseStack();
    void notifySceneObservers(SceneEvent kind, Scene* scene, Scene* previous);

    std::unique_ptr<View> _view;
    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _dispatcher;
    std::vector<Scene*> _stack;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _ending = false;
    bool _enteringFirst = false;
    // The kind of the last switch requested; what observers hear when it takes effect.
    SceneEvent _pendingEvent = SceneEvent::Replaced;
    std::vector<std::pair<int, SceneObserver>> _sceneObservers;
    int _nextSceneObserverId = 1;
    bool _paused = false;
    bool _animating = true;
    double _interval = 1.0 / 60.0;
    Renderer* _renderer = nullptr;
    std::function<void(Renderer&, Scene&)> _drawHook;
    struct PurgeCallback {
        int id;
        PurgeOrder order;
        std::function<void()> fn;
    };
    std::vector<PurgeCallback> _purgeCallbacks;
    int _nextPurgeId = 1;
    unsigned int _totalFrames = 0;
    double _totalTime = 0.0;
    float _deltaTime = 0.f;
};

}  // namespace eng
