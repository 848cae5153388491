// Base actions, interval actions and composites.
#include "engine/core/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ActionInterval.h"
#include "engine/core/Node.h"

namespace eng {

namespace {

// The cast holds because a clone has the same type as its source, which is already a
// FiniteTimeAction. Whoever wants to keep the copy has to retain it, as the create methods below
// do.
FiniteTimeAction* cloneFinite(const FiniteTimeAction* a) {
    return static_cast<FiniteTimeAction*>(a->clone());
}
}  // namespace

// --- Action ---

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    _target = _originalTarget = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

// --- ActionInterval ---

bool ActionInterval::initWithDuration(float d) {
    // A negative duration becomes 0, which makes the action finish on its first step.
    _duration = std::max(0.f, d);
    _elapsed = 0.f;
    _started = false;
    return true;
}

bool ActionInterval::isDone() const {
    // _started keeps a zero-length action from counting as done before it has run once. The
    // epsilon accepts a sum of frame times that falls just short of the duration.
    return _started && _elapsed + TIME_EPSILON >= _duration;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0.f;
    _started = false;
}

void ActionInterval::step(float dt) {
    _started = true;
    _elapsed += dt;
    // Progress runs from 0 to 1: 0.5 into a duration of 2 gives 0.25. Starting from 1 means that
    // the last update gets exactly 1 however far the frame overshoots, and that a zero duration is
    // not divided by.
    float t = 1.f;
    if (_elapsed + TIME_EPSILON < _duration) {
        t = std::clamp(_elapsed / _duration, 0.f, 1.f);
    }
    update(t);
}

// --- ActionInstant ---

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    _done = true;
    update(1.f);
}

// --- MoveTo / MoveBy ---

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->_end = position;
    return autoreleased(a);
}

MoveTo* MoveTo::clone() const {
    return create(_duration, _end);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = _previous = target->getPosition();
    _disturbed = false;
    // A relative move got its _delta in create and keeps it over restarts; an absolute one derives
    // it from where the node stands now.
    if (_absolute) {
        _delta = _end - _start;
    }
}

void MoveTo::update(float t) {
    if (!_target) {
        return;
    }
    // Compares the node with where this action last put it; a difference means something else
    // moved it, and the rest of the path shifts along. On a move from 0 to 100, a push from 50 to
    // 60 makes the start 10 and the end 110, so two moves on one node add up.
    Vec2 drift = _target->getPosition() - _previous;
    if (drift != Vec2::ZERO) {
        _start += drift;
        _disturbed = true;
    }
    // Undisturbed absolute moves land exactly on their target.
    Vec2 p = (t >= 1.f && _absolute && !_disturbed) ? _end : _start + _delta * t;
    _target->setPosition(p);
    _previous = p;
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->_delta = delta;
    a->_absolute = false;
    return autoreleased(a);
}

MoveBy* MoveBy::clone() const {
    return create(_duration, _delta);
}

void MoveBy::startWithTarget(Node* target) {
    MoveTo::startWithTarget(target);
}

// --- ScaleTo / ScaleBy ---

ScaleTo* ScaleTo::create(float duration, float s) {
    return create(duration, s, s);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->_argX = sx;
    a->_argY = sy;
    return autoreleased(a);
}

ScaleTo* ScaleTo::clone() const {
    return create(_duration, _argX, _argY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    // The ends are kept apart from the arguments, so that ScaleBy can replace them at each start
    // while clone still passes on what create received.
    _endX = _argX;
    _endY = _argY;
}

void ScaleTo::update(float t) {
    if (_target) {
        if (t >= 1.f) {
            _target->setScale(_endX, _endY);
        } else {
            _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
        }
    }
}

ScaleBy* ScaleBy::create(float duration, float s) {
    return create(duration, s, s);
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->_argX = sx;
    a->_argY = sy;
    return autoreleased(a);
}

ScaleBy* ScaleBy::clone() const {
    return create(_duration, _argX, _argY);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The factor applies to the scale found at the start: from 1.5, a factor of 2 ends at 3, and a
    // second run from there at 6.
    _endX = _startX * _argX;
    _endY = _startY * _argY;
}

// --- RotateTo / RotateBy ---

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(duration);
    a->_to = degrees;
    return autoreleased(a);
}

RotateTo* RotateTo::clone() const {
    return create(_duration, _to);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Drops whole turns and keeps the sign: 725 becomes 5. The first update may therefore set a
    // different number for the same angle.
    _start = std::fmod(target->getRotation(), 360.f);
    _diff = std::fmod(_to, 360.f) - _start;
    // Past half a turn, the rotation goes the other way round: 350 to 10 gives -340, corrected to
    // 20, so the node turns on to 370 and its rotation does not end as the number 10.
    if (_diff > 180.f) {
        _diff -= 360.f;
    }
    if (_diff < -180.f) {
        _diff += 360.f;
    }
}

void RotateTo::update(float t) {
    if (_target) {
        _target->setRotation(_start + _diff * t);
    }
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(duration);
    a->_by = degrees;
    return autoreleased(a);
}

RotateBy* RotateBy::clone() const {
    return create(_duration, _by);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}

void RotateBy::update(float t) {
    if (_target) {
        _target->setRotation(_start + _by * t);
    }
}

// --- fades and tints ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(duration);
    a->_to = opacity;
    return autoreleased(a);
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _to);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target) {
        // Computed in floats and rounded to the nearest step: from 0 to 255, half way gives 127.5,
        // set as 128.
        float v = _from + (static_cast<float>(_to) - _from) * t;
        _target->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
    }
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->initWithDuration(duration);
    a->_to = 255;
    return autoreleased(a);
}

FadeIn* FadeIn::clone() const {
    return create(_duration);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->initWithDuration(duration);
    a->_to = 0;
    return autoreleased(a);
}

FadeOut* FadeOut::clone() const {
    return create(_duration);
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return create(duration, Color3B(r, g, b));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* a = new TintTo();
    a->initWithDuration(duration);
    a->_to = color;
    return autoreleased(a);
}

TintTo* TintTo::clone() const {
    return create(_duration, _to);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) {
        return;
    }
    auto mix = [t](uint8_t a, uint8_t b) {
        // The difference is taken as int, so a channel can fall as well as rise: from 200 to 50,
        // half way gives 125.
        return static_cast<uint8_t>(std::clamp(std::lround(a + (b - a) * t), 0L, 255L));
    };
    _target->setColor(Color3B(mix(_from.r, _to.r), mix(_from.g, _to.g), mix(_from.b, _to.b)));
}

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    return autoreleased(a);
}

DelayTime* DelayTime::clone() const {
    return create(_duration);
}

// --- Sequence ---

Sequence* Sequence::createWithList(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    float total = 0.f;
    for (FiniteTimeAction* a : actions) {
        // A null entry ends the list, and whatever follows it is left out; Spawn treats its list
        // the same way.
        if (!a) {
            break;
        }
        a->retain();
        s->_actions.push_back(a);
        total += a->getDuration();
        // Running totals: durations 1, 0.5 and 2 give ends 1, 1.5 and 3.5, the last being the
        // whole length.
        s->_ends.push_back(total);
    }
    s->initWithDuration(total);
    return autoreleased(s);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : _actions) {
        a->release();
    }
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : _actions) {
        copies.push_back(cloneFinite(a));
    }
    return createWithList(copies);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child is started here; each starts in update when its turn comes, so that it reads the
    // node as its predecessor left it.
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    if (_current < _actions.size() && _currentStarted) {
        _actions[_current]->stop();
    }
    _currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    Node* target = _target;
    float elapsed = t >= 1.f ? _duration : t * _duration;
    // One update may finish several children, so a long frame skips none. With ends 1 and 1.5 and
    // 1.2 elapsed, the first child gets 1 and stops, then the second starts and gets 0.2 / 0.5 =
    // 0.4. Testing _target ends the loop when a child's update stops this sequence.
    while (_current < _actions.size() && _target == target && target) {
        FiniteTimeAction* a = _actions[_current];
        if (!_currentStarted) {
            a->startWithTarget(target);
            _currentStarted = true;
        }
        float end = _ends[_current];
        float begin = end - a->getDuration();
        // Full progress completes every remaining child, whatever rounding did to the sums. A
        // zero-length child completes in the update that starts it, as it ends where it begins.
        if (t >= 1.f || elapsed + TIME_EPSILON >= end) {
            // Children are driven by update, not step, so their own elapsed time and isDone play
            // no part.
            a->update(1.f);
            a->stop();
            ++_current;
            _currentStarted = false;
            continue;
        }
        float d = a->getDuration();
        a->update(d > 0.f ? std::clamp((elapsed - begin) / d, 0.f, 1.f) : 1.f);
        break;
    }
}

// --- Spawn ---

Spawn* Spawn::createWithList(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    float longest = 0.f;
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            break;
        }
        a->retain();
        s->_actions.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    s->_finished.assign(s->_actions.size(), false);
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : _actions) {
        a->release();
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : _actions) {
        copies.push_back(cloneFinite(a));
    }
    return createWithList(copies);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _finished.assign(_actions.size(), false);
    _begun = false;
}

void Spawn::stop() {
    if (_begun) {
        for (size_t i = 0; i < _actions.size(); ++i) {
            if (!_finished[i]) {
                _actions[i]->stop();
                _finished[i] = true;
            }
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    Node* target = _target;
    if (!target) {
        return;
    }
    // Children start on the first update, not in startWithTarget; _begun tells stop whether there
    // is anything to stop.
    if (!_begun) {
        _begun = true;
        for (FiniteTimeAction* a : _actions) {
            a->startWithTarget(target);
        }
    }
    float elapsed = t >= 1.f ? _duration : t * _duration;
    for (size_t i = 0; i < _actions.size() && _target == target; ++i) {
        if (_finished[i]) {
            continue;
        }
        FiniteTimeAction* a = _actions[i];
        float d = a->getDuration();
        if (t >= 1.f || elapsed + TIME_EPSILON >= d) {
            // Marked before the update, so that if the child's update stops this Spawn, stop
            // passes over the child and only the call below stops it.
            _finished[i] = true;
            a->update(1.f);
            a->stop();
        } else {
            // Each child has its own pace: with durations 1 and 2, an elapsed time of 0.5 gives
            // 0.5 and 0.25.
            a->update(std::clamp(elapsed / d, 0.f, 1.f));
        }
    }
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) {
        return nullptr;
    }
    auto* r = new Repeat();
    action->retain();
    r->_inner = action;
    // Asking for 0 rounds gives 1.
    r->_times = std::max(1u, times);
    r->initWithDuration(action->getDuration() * r->_times);
    return autoreleased(r);
}

Repeat::~Repeat() {
    if (_inner) {
        _inner->release();
    }
}

Repeat* Repeat::clone() const {
    return create(cloneFinite(_inner), _times);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    _innerStarted = false;
}

void Repeat::stop() {
    if (_innerStarted) {
        _inner->stop();
        _innerStarted = false;
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    Node* target = _target;
    float d = _inner->getDuration();
    float elapsed = t >= 1.f ? _duration : t * _duration;
    while (_completed < _times && _target == target && target) {
        // Each round starts the inner action anew, so a MoveBy goes on from where the last round
        // ended.
        if (!_innerStarted) {
            _inner->startWithTarget(target);
            _innerStarted = true;
        }
        // With rounds of 0.5 and 1.2 elapsed, two rounds complete and the third gets (1.2 - 1) /
        // 0.5 = 0.4. When d is 0, each round ends at 0, so all of them run in one update and the
        // division below is not reached.
        float end = d * static_cast<float>(_completed + 1);
        if (t >= 1.f || elapsed + TIME_EPSILON >= end) {
            _inner->update(1.f);
            _inner->stop();
            _innerStarted = false;
            ++_completed;
            continue;
        }
        _inner->update(std::clamp((elapsed - (end - d)) / d, 0.f, 1.f));
        break;
    }
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        return nullptr;
    }
    auto* r = new RepeatForever();
    action->retain();
    r->_inner = action;
    r->initWithDuration(action->getDuration());
    return autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (_inner) {
        _inner->release();
    }
}

RepeatForever* RepeatForever::clone() const {
    return create(static_cast<ActionInterval*>(_inner->clone()));
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    Node* target = _target;
    if (!target) {
        return;
    }
    _started = true;
    // The inner action is driven by step here, because its own elapsed time tells when a round
    // ends.
    _inner->step(dt);
    // Carry the time past the end into the next round; a zero-length inner action runs
    // once per frame.
    for (int guard = 0; guard < 1000 && _target == target && _inner->isDone(); ++guard) {
        // Read before the restart, which sets the elapsed time back to 0. A round of 0.5 stepped
        // by 0.7 leaves 0.2, which the next round receives in the same frame.
        float over = _inner->getElapsed() - _inner->getDuration();
        _inner->stop();
        _inner->startWithTarget(target);
        // Without this break a zero-length action would run up to 1000 rounds in one frame. With
        // nothing left over, the new round stays at its start until the next frame.
        if (_inner->getDuration() <= 0.f || over <= TIME_EPSILON) {
            break;
        }
        _inner->step(over);
    }
}

}  // namespace eng
