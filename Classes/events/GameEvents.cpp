/*
 * Keeps a process-wide list of callbacks and calls them synchronously, in order, from emit.
 */
#include "Classes/events/GameEvents.h"

#include <utility>
#include <vector>

namespace GameEvents {
namespace {

struct Entry {
    int id;
    Observer observer;
};

// Built on first use, so observers can be added even during static initialisation.
std::vector<Entry>& observers() {
    static std::vector<Entry> list;
    return list;
}

// Ids are not reused after a removal, so an old id cannot remove a newer observer.
int s_nextId = 1;

}  // namespace

int addObserver(Observer observer) {
    int id = s_nextId++;
    observers().push_back({id, std::move(observer)});
    return id;
}

void removeObserver(int id) {
    auto& list = observers();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->id == id) {
            list.erase(it);
            return;
        }
    }
}

void emit(const std::string& event, const Fields& fields) {
    if (observers().empty()) {
        return;
    }
    // A copy, so an observer may add or remove observers while being told.
    std::vector<Entry> snapshot = observers();
    // An observer removed during this loop still gets this event; one added gets only later
    // events.
    for (const Entry& entry : snapshot) {
        entry.observer(event, fields);
    }
}

}  // namespace GameEvents
