// Logging: levels, quiet by default (only warnings and errors reach stderr), verbose on
// request, and a sink hook through which tests and the trace capture every line.
#pragma once

#include <functional>
#include <string>

namespace eng {

enum class LogLevel { DEBUG = 0, INFO = 1, WARNING = 2, ERROR = 3 };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    // Lines at or above this level are printed to stderr (default WARNING).
    static void setLevel(LogLevel level);
    static LogLevel getLevel();
    // Shortcut: DEBUG when on, WARNING when off.
    static void setVerbose(bool on);
    // Receives every line (all levels) in addition to stderr; empty function removes it.
    static void setSink(Sink sink);
    // Writes one line.
    static void write(LogLevel level, const std::string& line);
};

// A printf-style debug line.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A printf-style line at a level.
void logAt(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A printf-style warning (for bad data: missing or malformed files).
void logWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace eng
