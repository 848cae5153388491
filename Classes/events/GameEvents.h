// The game's own observable events (an ailment drawn, a tool's find, a tip shown, a treatment
// cured, ...), told to whoever listens: the program's trace writes each as one line, tests
// read them back. Nothing listens by default, and telling nobody costs one empty-list check.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace GameEvents {

using Fields = nlohmann::ordered_json;
using Observer = std::function<void(const std::string& event, const Fields& fields)>;

// Adds an observer; returns its id for removeObserver.
int addObserver(Observer observer);
void removeObserver(int id);

// Tells every observer, in the order they were added. `fields` is an object (or null).
void emit(const std::string& event, const Fields& fields = Fields::object());

}  // namespace GameEvents
