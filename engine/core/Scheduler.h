// Timers and per-frame updates, keyed by target. Every target can be paused and resumed;
// a node's entries are all dropped at its cleanup. Callbacks added or removed while the
// scheduler runs take effect safely (new ones first run on the next frame).
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    // Repeat count meaning "until unscheduled".
    static const int REPEAT_FOREVER = -1;

    Scheduler();
    ~Scheduler();

    // Runs one frame: per-frame updates in the order they were scheduled, then timers.
    void update(float dt);

    // Calls node->update(dt) every frame.
    void scheduleUpdate(Node* node, bool paused);
    void unscheduleUpdate(Node* node);
    // Calls fn every `interval` seconds (0: every frame), `repeat` extra times (-1 forever),
    // first after `delay` (or `interval` when delay is 0). Re-scheduling a key updates it.
    void schedule(const Callback& fn, void* target, float interval, int repeat, float delay,
                  bool paused, const std::string& key);
    // Forever, no delay.
    void schedule(const Callback& fn, void* target, float interval, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    // Drops the target's timers and update.
    void unscheduleAllForTarget(void* target);
    // Drops everything.
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // Multiplies the dt of every frame (1 = normal).
    void setTimeScale(float s) { _timeScale = s; }
    float getTimeScale() const { return _timeScale; }

private:
    struct Timer {
        Callback fn;
        void* target = nullptr;
        std::string key;
        float interval = 0.f;
        int repeat = REPEAT_FOREVER;
        float delay = 0.f;
        float elapsed = 0.f;
        int fired = 0;
        bool useDelay = false;
        bool removed = false;
        bool fresh = false;
    };
    struct UpdateEntry {
        Node* node = nullptr;
        bool removed = false;
        bool fresh = false;
    };

    Timer* findTimer(const std::string& key, const void* target) const;
    void compact();

    std::vector<UpdateEntry> _updates;
    std::vector<Timer*> _timers;
    std::unordered_set<const void*> _paused;
    bool _updating = false;
    float _timeScale = 1.f;
};

}  // namespace eng
