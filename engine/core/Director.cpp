/*
 * Separates asking for a scene change from making it. The run, replace, push and pop calls edit
 * the stack at once but only note the wanted scene in _nextScene, and end() sets _ending; step()
 * later leaves both to setNextScene(), which exits, enters and tells the observers. The stack
 * holds one reference to each entry and _runningScene holds another, so a scene already off the
 * stack lives until its exit callbacks are done.
 */
#include "engine/core/Director.h"

#include <algorithm>

#include "engine/core/ActionManager.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Ref.h"
#include "engine/core/RenderState.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"
#include "engine/core/Renderer.h"

namespace eng {

Director::Director()
    : _view(new View()),
      _scheduler(new Scheduler()),
      _actionManager(new ActionManager()),
      _dispatcher(new EventDispatcher()) {}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        return;
    }
    if (_stack.empty()) {
        pushScene(scene);
    } else {
        replaceScene(scene);
    }
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        return;
    }
    if (_stack.empty()) {
        pushScene(scene);
        return;
    }
    // Retained before the old top is released, so that replacing a scene with itself cannot drop
    // the last reference in between.
    scene->retain();
    _stack.back()->release();
    _stack.back() = scene;
    _nextScene = scene;
    // Withdraws an end() not yet carried out; otherwise setNextScene() would ignore this scene and
    // empty the stack.
    _ending = false;
    _pendingEvent = SceneEvent::Replaced;
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        return;
    }
    scene->retain();
    _stack.push_back(scene);
    _nextScene = scene;
    _ending = false;
    _pendingEvent = SceneEvent::Pushed;
}

void Director::popScene() {
    if (_stack.empty()) {
        return;
    }
    // Gives up only the stack's reference. If this scene is running, the one taken in
    // setNextScene() keeps it alive until the switch.
    _stack.back()->release();
    _stack.pop_back();
    if (_stack.empty()) {
        end();
    } else {
        _nextScene = _stack.back();
        _pendingEvent = SceneEvent::Popped;
    }
}

void Director::popToRootScene() {
    while (_stack.size() > 1) {
        _stack.back()->release();
        _stack.pop_back();
    }
    if (!_stack.empty() && _stack.back() != _runningScene) {
        _nextScene = _stack.back();
        _pendingEvent = SceneEvent::Popped;
    }
}

void Director::end() {
    _ending = true;
    _nextScene = nullptr;
}

void Director::setNextScene() {
    // Both requests are cleared before the scene callbacks run, so a change asked for in onExit or
    // onEnter stays pending for the next step.
    Scene* next = _ending ? nullptr : _nextScene;
    _nextScene = nullptr;
    if (_ending) {
        // Done before the stack is searched below, so the ending scene is no longer found there
        // and gets its cleanup().
        releaseStack();
        _ending = false;
    }
    // Happens when requests cancel out: pushing a scene and popping it within one frame leaves the
    // running one as the target, so it neither exits nor enters again and no observer is called.
    if (next == _runningScene) {
        return;
    }
    Scene* old = _runningScene;
    if (old) {
        _runningScene = nullptr;
        old->onExitTransitionDidStart();
        old->onExit();
        // A scene still on the stack (pushed over) keeps its actions and schedules.
        if (std::find(_stack.begin(), _stack.end(), old) == _stack.end()) {
            old->cleanup();
        }
    }
    if (next) {
        next->retain();
        _runningScene = next;
        _enteringFirst = old == nullptr;
        next->onEnter();
        next->onEnterTransitionDidFinish();
        _enteringFirst = false;
    }
    // The requested kind counts only between two scenes. A first scene set through pushScene()
    // leaves Pushed pending, yet observers hear Run because old is null.
    SceneEvent kind = !next ? SceneEvent::Ended : !old ? SceneEvent::Run : _pendingEvent;
    notifySceneObservers(kind, next, old);
    // Freed only after the new scene entered, so nodes handed over between them survive.
    if (old) {
        old->release();
    }
}

int Director::addSceneObserver(SceneObserver observer) {
    int id = _nextSceneObserverId++;
    _sceneObservers.emplace_back(id, std::move(observer));
    return id;
}

void Director::removeSceneObserver(int handle) {
    _sceneObservers.erase(std::remove_if(_sceneObservers.begin(), _sceneObservers.end(),
                                         [handle](const auto& p) { return p.first == handle; }),
                          _sceneObservers.end());
}

void Director::notifySceneObservers(SceneEvent kind, Scene* scene, Scene* previous) {
    // An observer may add or remove observers (itself too): only those still registered
    // are told, each from its own copy.
    std::vector<int> ids;
    // The ids are noted first, so an observer added during the calls is not told of this switch.
    // Each is looked up again because a removal shifts the vector.
    for (const auto& p : _sceneObservers) {
        ids.push_back(p.first);
    }
    for (int id : ids) {
        auto it = std::find_if(_sceneObservers.begin(), _sceneObservers.end(),
                               [id](const auto& p) { return p.first == id; });
        if (it == _sceneObservers.end() || !it->second) {
            continue;
        }
        SceneObserver observer = it->second;
        observer(kind, scene, previous, _stack.size());
    }
}

void Director::releaseStack() {
    std::vector<Scene*> stack;
    stack.swap(_stack);
    for (Scene* s : stack) {
        s->release();
    }
}

void Director::pause() {
    _paused = true;
}

void Director::resume() {
    _paused = false;
}

void Director::stopAnimation() {
    _animating = false;
}

void Director::startAnimation() {
    _animating = true;
}

void Director::setView(std::unique_ptr<View> view) {
    if (view) {
        _view = std::move(view);
    }
}

Size Director::getWinSize() const {
    return _view->getDesignResolutionSize();
}

Size Director::getVisibleSize() const {
    return _view->getVisibleSize();
}

Vec2 Director::getVisibleOrigin() const {
    return _view->getVisibleOrigin();
}

Size Director::getWinSizeInPixels() const {
    return _view->getFrameSize();
}

void Director::step(float dt) {
    if (!_animating) {
        // Nothing runs in the background; touches made meanwhile must not fire later.
        _view->clearPendingInput();
        return;
    }
    _deltaTime = dt;
    _view->dispatchPendingInput();
    if (!_paused) {
        _actionManager->update(dt);
        _scheduler->update(dt);
    }
    // Noted now because setNextScene() clears both values, and the purge further down still has to
    // know.
    const bool switching = _nextScene || _ending;
    if (switching) {
        setNextScene();
    }
    drawScene();
    AutoreleasePool::getInstance()->clear();
    if (switching) {
        // The screen that went is freed by now (the pool held its last nodes): what only it
        // used goes, what the new one shows stays.
        purgeCachedData();
    }
    ++_totalFrames;
    _totalTime += dt;
}

void Director::drawScene() {
    if (!_renderer || !_runningScene) {
        return;
    }
    if (_drawHook) {
        _drawHook(*_renderer, *_runningScene);
    } else {
        _renderer->beginFrame();
        _runningScene->visit(*_renderer, AffineTransform::IDENTITY, RenderState());
        _renderer->endFrame();
    }
}

int Director::addPurgeCallback(std::function<void()> fn, PurgeOrder order) {
    int id = _nextPurgeId++;
    _purgeCallbacks.push_back({id, order, std::move(fn)});
    return id;
}

void Director::removePurgeCallback(int id) {
    _purgeCallbacks.erase(std::remove_if(_purgeCallbacks.begin(), _purgeCallbacks.end(),
                                         [id](const auto& p) { return p.id == id; }),
                          _purgeCallbacks.end());
}

void Director::purgeCachedData() {
    // Works on a copy, so a callback may register or remove others; such changes count from the
    // next purge.
    auto callbacks = _purgeCallbacks;
    for (PurgeOrder order : {PurgeOrder::First, PurgeOrder::Last}) {
        for (auto& p : callbacks) {
            if (p.order == order && p.fn) {
                p.fn();
            }
        }
    }
}

void Director::reset() {
    // Observers go first: tearing the scenes down is no switch anyone hears about.
    _sceneObservers.clear();
    _nextScene = nullptr;
    _ending = false;
    _pendingEvent = SceneEvent::Replaced;
    if (Scene* old = _runningScene) {
        _runningScene = nullptr;
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
        old->release();
    }
    // The running scene is normally on the stack too and then passes through here as well: the
    // release above gave back the reference from setNextScene(), this one gives back the stack's.
    std::vector<Scene*> stack;
    stack.swap(_stack);
    for (Scene* s : stack) {
        s->cleanup();
        s->release();
    }
    _dispatcher->removeAllEventListeners();
    _dispatcher->setEnabled(true);
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _scheduler->setTimeScale(1.f);
    _view.reset(new View());
    _paused = false;
    _animating = true;
    _interval = 1.0 / 60.0;
    _renderer = nullptr;
    _drawHook = nullptr;
    _totalFrames = 0;
    _totalTime = 0.0;
    _deltaTime = 0.f;
    // Comes last so that objects put in the pool during the teardown are freed now and not in a
    // later frame.
    AutoreleasePool::getInstance()->clear();
}

}  // namespace eng
