/*
 * Drives per-frame node updates and keyed timers from one update(dt), node updates first. Both
 * lists tolerate changes from inside callbacks: removal only flags an entry, additions are marked
 * fresh and skipped until the next frame, and compact() erases flagged entries once the loops are
 * over. Pausing is kept per target in _paused and covers its update and its timers alike. Targets
 * are not retained, so they must be unscheduled before they are destroyed.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/Action.h"
#include "engine/core/Node.h"

namespace eng {

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (Timer* t : _timers) {
        delete t;
    }
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) const {
    for (Timer* t : _timers) {
        if (!t->removed && t->target == target && t->key == key) {
            return t;
        }
    }
    return nullptr;
}

void Scheduler::scheduleUpdate(Node* node, bool paused) {
    for (UpdateEntry& e : _updates) {
        if (!e.removed && e.node == node) {
            return;
        }
    }
    // Passing false does not resume a target that is already paused; that takes resumeTarget() or
    // dropping the target's schedules.
    if (paused) {
        _paused.insert(node);
    }
    _updates.push_back(UpdateEntry{node, false, _updating});
}

void Scheduler::unscheduleUpdate(Node* node) {
    for (UpdateEntry& e : _updates) {
        if (e.node == node) {
            e.removed = true;
        }
    }
    if (!_updating) {
        compact();
    }
}

void Scheduler::schedule(const Callback& fn, void* target, float interval, int repeat, float delay,
                         bool paused, const std::string& key) {
    if (!fn || key.empty()) {
        return;
    }
    if (paused) {
        _paused.insert(target);
    }
    Timer* t = findTimer(key, target);
    if (!t) {
        t = new Timer();
        _timers.push_back(t);
        t->target = target;
        t->key = key;
        t->elapsed = 0.f;
        t->fired = 0;
    }
    // Re-scheduling keeps the elapsed time and only changes the parameters.
    t->fn = fn;
    t->interval = std::max(0.f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.f, delay);
    t->useDelay = delay > 0.f;
    // A timer made or re-scheduled inside update() sits out the rest of that frame.
    t->fresh = _updating;
}

void Scheduler::schedule(const Callback& fn, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(fn, target, interval, REPEAT_FOREVER, 0.f, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (Timer* t : _timers) {
        if (t->target == target && t->key == key) {
            t->removed = true;
        }
    }
    if (!_updating) {
        compact();
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (Timer* t : _timers) {
        if (t->target == target) {
            t->removed = true;
        }
    }
    for (UpdateEntry& e : _updates) {
        if (e.node == target) {
            e.removed = true;
        }
    }
    // Drops the pause mark too, so a later object at the same address does not start out paused.
    _paused.erase(target);
    if (!_updating) {
        compact();
    }
}

void Scheduler::unscheduleAll() {
    for (Timer* t : _timers) {
        t->removed = true;
    }
    for (UpdateEntry& e : _updates) {
        e.removed = true;
    }
    _paused.clear();
    if (!_updating) {
        compact();
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(key, target) != nullptr;
}

void Scheduler::pauseTarget(void* target) {
    _paused.insert(target);
}

void Scheduler::resumeTarget(void* target) {
    _paused.erase(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    return _paused.count(target) != 0;
}

void Scheduler::compact() {
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(),
                                  [](const UpdateEntry& e) { return e.removed; }),
                   _updates.end());
    auto it = std::remove_if(_timers.begin(), _timers.end(), [](Timer* t) {
        if (t->removed) {
            delete t;
            return true;
        }
        return false;
    });
    _timers.erase(it, _timers.end());
}

void Scheduler::update(float dt) {
    dt *= _timeScale;
    _updating = true;

    // Index loops: callbacks may append entries (they are marked fresh and wait a frame).
    for (size_t i = 0; i < _updates.size(); ++i) {
        // A copy, because the node's update() may schedule another node and reallocate _updates,
        // which would leave a reference dangling.
        UpdateEntry e = _updates[i];
        if (e.removed || e.fresh || _paused.count(e.node)) {
            continue;
        }
        e.node->update(dt);
    }

    for (size_t i = 0; i < _timers.size(); ++i) {
        Timer* t = _timers[i];
        if (t->removed || t->fresh || _paused.count(t->target)) {
            continue;
        }
        t->elapsed += dt;
        // The delay stands in for the interval until the first call, which clears useDelay.
        float due = t->useDelay ? t->delay : t->interval;
        if (t->elapsed + Action::TIME_EPSILON < due) {
            continue;
        }
        // With interval 1 and frames of 0.4, elapsed reaches 1.2 on the third frame: the callback
        // gets 1.2 and 0.2 carries over.
        float passed = t->elapsed;
        // Keep the remainder so that intervals do not drift; at most one call per frame.
        t->elapsed = std::max(0.f, t->elapsed - due);
        // With interval 0 and no delay nothing was subtracted, so without this elapsed would grow
        // and the callback would get a running total instead of the frame's dt.
        if (t->interval == 0.f) {
            t->elapsed = 0.f;
        }
        t->useDelay = false;
        // repeat counts the extra calls: 0 fires once, 2 fires three times, and a negative value
        // never ends.
        bool last = t->repeat >= 0 && t->fired >= t->repeat;
        ++t->fired;
        if (last) {
            // Flagged before the callback runs, so re-scheduling the same key from inside it finds
            // no live timer and makes a new one.
            t->removed = true;
        }
        // Copy: the callback may unschedule (or re-schedule) itself.
        Callback fn = t->fn;
        fn(passed);
    }

    _updating = false;
    for (UpdateEntry& e : _updates) {
        e.fresh = false;
    }
    for (Timer* t : _timers) {
        t->fresh = false;
    }
    compact();
}

}  // namespace eng
