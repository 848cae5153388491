/*
 * Formats each event as one JSON line and appends it to a file owned by the writer, which open
 * replaces, close releases and the destructor closes at the latest.
 */
#include "app/TraceWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace kv {

TraceWriter::~TraceWriter() {
    close();
}

bool TraceWriter::open(const std::string& path, std::string* error) {
    close();
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        if (error) {
            *error = std::strerror(errno);
        }
        return false;
    }
    return true;
}

void TraceWriter::close() {
    if (_file) {
        std::fclose(_file);
        _file = nullptr;
    }
}

std::string TraceWriter::format(const std::string& event, const Fields& fields) const {
    // Both stay zero when no clock is set.
    unsigned frame = 0;
    double seconds = 0.0;
    if (_clock) {
        _clock(&frame, &seconds);
    }
    Fields line = Fields::object();
    line["frame"] = frame;
    // Milliseconds are plenty and keep the lines short and stable.
    line["t"] = std::round(seconds * 1000.0) / 1000.0;
    line["event"] = event;
    if (fields.is_object()) {
        for (const auto& item : fields.items()) {
            // A field named like one of the three above replaces its value but keeps its place in
            // the line.
            line[item.key()] = item.value();
        }
    }
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void TraceWriter::write(const std::string& event, const Fields& fields) {
    // Without an open file, events are dropped before the clock is asked.
    if (!_file) {
        return;
    }
    std::string text = format(event, fields);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), _file);
    std::fflush(_file);
}

}  // namespace kv
