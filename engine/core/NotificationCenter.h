// Named notifications: observers register a callback for a name (optionally only from one
// sender) and hear every postNotification of that name. Safe against observers added or
// removed while a notification is being posted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"

namespace eng {

class Ref;

class NotificationCenter : public Singleton<NotificationCenter> {
public:
    using Callback = std::function<void(Ref*)>;

    // Calls fn(object) for every post of name (from sender, when sender is not null).
    // A target observes a name once; adding again is ignored.
    void addObserver(void* target, const Callback& fn, const std::string& name,
                     Ref* sender = nullptr);
    void removeObserver(void* target, const std::string& name);
    // Removes every observation of target; returns how many were removed.
    int removeAllObservers(void* target);
    // Calls the observers of name in the order they were added.
    void postNotification(const std::string& name, Ref* object = nullptr);
    // True if target observes name.
    bool hasObserver(void* target, const std::string& name) const;
    // Drops everything (tests).
    void reset();

private:
    friend class Singleton<NotificationCenter>;
    struct Observer {
        void* target;
        Callback fn;
        std::string name;
        Ref* sender;
        bool removed;
    };
    std::vector<Observer*> _observers;
    int _posting = 0;
    void compact();
};

}  // namespace eng
