/*
 * Formats printf-style lines and sends them down one write path. The free functions build the text
 * and choose a level; write then offers the line to the sink and, if the level is high enough,
 * prints it to stderr. Level and sink are shared by the whole process.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace eng {

namespace {
LogLevel s_level = LogLevel::WARNING;

Log::Sink& sink() {
    // Allocated once and not freed, so lines logged while other static objects are being destroyed
    // still find a live sink.
    static Log::Sink* s = new Log::Sink();
    return *s;
}

const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::DEBUG:
            return "debug";
        case LogLevel::INFO:
            return "info";
        case LogLevel::WARNING:
            return "warning";
        case LogLevel::ERROR:
            return "error";
    }
    return "?";
}

std::string format(const char* fmt, va_list args) {
    va_list copy;
    // Measuring consumes an argument list, so the first pass uses a copy. For "%d" with 42 it
    // yields 2 and the buffer gets 3, one for the terminator; an empty or failed result gives an
    // empty string.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) {
        return std::string();
    }
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    return std::string(buf.data(), static_cast<size_t>(n));
}
}  // namespace

void Log::setLevel(LogLevel level) {
    s_level = level;
}

LogLevel Log::getLevel() {
    return s_level;
}

void Log::setVerbose(bool on) {
    s_level = on ? LogLevel::DEBUG : LogLevel::WARNING;
}

void Log::setSink(Sink s) {
    sink() = std::move(s);
}

void Log::write(LogLevel level, const std::string& line) {
    if (sink()) {
        // Copy: the sink may replace itself.
        Sink s = sink();
        s(level, line);
    }
    // With the default threshold 2, INFO (1) reaches only the sink, while ERROR (3) is printed
    // too.
    if (static_cast<int>(level) >= static_cast<int>(s_level)) {
        std::fprintf(stderr, "[%s] %s\n", levelName(level), line.c_str());
    }
}

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    Log::write(LogLevel::DEBUG, line);
}

void logAt(LogLevel level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    Log::write(level, line);
}

void logWarning(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);
    Log::write(LogLevel::WARNING, line);
}

}  // namespace eng
