// Writes the trace: one JSON object per line, each with the frame number, the game time in
// seconds and the event's name first, then the event's own fields. Every line is flushed at
// once so a trace survives a killed program.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace kv {

class TraceWriter {
public:
    using Fields = nlohmann::ordered_json;
    // Where frame and time come from (the Director's counters in the program).
    using Clock = std::function<void(unsigned* frame, double* seconds)>;

    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Opens (truncates) the file; false with a reason in `error` when it cannot.
    bool open(const std::string& path, std::string* error);
    bool isOpen() const { return _file != nullptr; }
    // Closes the file; false when the trace could not be written whole (a failed write now
    // or earlier).
    bool close();
    // Told once, with the reason, at the first line that cannot be written whole (a full
    // disk, a file that takes no writes); every later line is dropped.
    void setFailureHandler(std::function<void(const std::string&)> handler) {
        _onFailure = std::move(handler);
    }
    bool failed() const { return _failed; }
    void setClock(Clock clock) { _clock = std::move(clock); }

    // One line: {"frame":..,"t":..,"event":event, ...fields}. `fields` must be an object or
    // null. Text that is not valid UTF-8 is written with replacement characters.
    void write(const std::string& event, const Fields& fields = Fields());

    // The line write() would produce, without the newline (for tests and other sinks).
    std::string format(const std::string& event, const Fields& fields) const;

private:
    void failWith(int error);

    std::FILE* _file = nullptr;
    Clock _clock;
    bool _failed = false;
    std::function<void(const std::string&)> _onFailure;
};

}  // namespace kv
