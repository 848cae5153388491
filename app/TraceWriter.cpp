/*
 * Turns each event into one JSON line with format() and puts it in the open file with write(). The
 * first failed write, flush or close sets a flag through failWith(); from then on lines are
 * dropped and close() returns false, until the next open() clears it.
 */
#include "app/TraceWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace kv {

TraceWriter::~TraceWriter() {
    // A failed close here can still call the failure handler, so what it captures must outlive the
    // writer.
    close();
}

bool TraceWriter::open(const std::string& path, std::string* error) {
    close();
    _failed = false;
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        if (error) {
            *error = std::strerror(errno);
        }
        return false;
    }
    return true;
}

bool TraceWriter::close() {
    if (_file) {
        const bool closed = std::fclose(_file) == 0;
        const int error = errno;
        // Cleared before failWith(), so a handler that calls close() again does not close the same
        // file twice.
        _file = nullptr;
        if (!closed && !_failed) {
            failWith(error);
        }
    }
    return !_failed;
}

void TraceWriter::failWith(int error) {
    _failed = true;
    if (_onFailure) {
        // Copied: the handler may write (and fail) again, or replace itself.
        auto handler = _onFailure;
        handler(std::strerror(error));
    }
}

std::string TraceWriter::format(const std::string& event, const Fields& fields) const {
    unsigned frame = 0;
    double seconds = 0.0;
    // Without a clock both stay 0.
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
            // The line's own frame, time and name are what every reader counts on.
            if (item.key() != "frame" && item.key() != "t" && item.key() != "event") {
                line[item.key()] = item.value();
            }
        }
    }
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void TraceWriter::write(const std::string& event, const Fields& fields) {
    if (!_file || _failed) {
        return;
    }
    std::string text = format(event, fields);
    text.push_back('\n');
    // Cleared so that a failure that sets no errno is reported as EIO, not with a stale reason.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), _file) != text.size() || std::fflush(_file) != 0) {
        failWith(errno != 0 ? errno : EIO);
    }
}

}  // namespace kv
