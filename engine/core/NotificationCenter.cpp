/*
 * Keeps heap-allocated observers in one list and calls those matching a posted name. Removal only
 * marks an entry; compact() frees marked entries once no post is running, so callbacks may add,
 * remove or post again.
 */
#include "engine/core/NotificationCenter.h"

#include <algorithm>

namespace eng {

void NotificationCenter::addObserver(void* target, const Callback& fn, const std::string& name,
                                     Ref* sender) {
    // The sender is not compared, so a second registration for another sender is dropped too;
    // entries marked removed don't count.
    if (hasObserver(target, name)) {
        return;
    }
    _observers.push_back(new Observer{target, fn, name, sender, false});
}

void NotificationCenter::removeObserver(void* target, const std::string& name) {
    for (Observer* o : _observers) {
        if (!o->removed && o->target == target && o->name == name) {
            o->removed = true;
        }
    }
    compact();
}

int NotificationCenter::removeAllObservers(void* target) {
    int n = 0;
    for (Observer* o : _observers) {
        if (!o->removed && o->target == target) {
            o->removed = true;
            ++n;
        }
    }
    compact();
    return n;
}

bool NotificationCenter::hasObserver(void* target, const std::string& name) const {
    for (const Observer* o : _observers) {
        if (!o->removed && o->target == target && o->name == name) {
            return true;
        }
    }
    return false;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    ++_posting;
    // Observers added during the post are appended after `count` and wait for the next one.
    size_t count = _observers.size();
    // Indexing survives the list reallocating when a callback adds an observer.
    for (size_t i = 0; i < count; ++i) {
        Observer* o = _observers[i];
        if (o->removed || o->name != name) {
            continue;
        }
        if (o->sender && o->sender != object) {
            continue;
        }
        Callback fn = o->fn;
        if (fn) {
            fn(object);
        }
    }
    --_posting;
    compact();
}

void NotificationCenter::compact() {
    // Posts nest: an inner one ending takes the count from 2 to 1 and frees nothing, since the
    // outer loop still indexes the list.
    if (_posting > 0) {
        return;
    }
    auto it = std::remove_if(_observers.begin(), _observers.end(), [](Observer* o) {
        if (o->removed) {
            delete o;
            return true;
        }
        return false;
    });
    _observers.erase(it, _observers.end());
}

void NotificationCenter::reset() {
    // During a post, marking also silences observers not yet reached.
    for (Observer* o : _observers) {
        o->removed = true;
    }
    compact();
}

}  // namespace eng
