// Developer log with three levels; the sink is swappable so tests can read what was logged.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace bp {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }

    // Replaces the sink; returns the previous one so callers can restore it.
    static Sink setSink(Sink sink);
    static void write(LogLevel level, std::string_view text);
};

// Installs a sink for one scope (tests) and restores the previous one afterwards.
class ScopedLogSink {
public:
    explicit ScopedLogSink(Log::Sink sink) : previous_(Log::setSink(std::move(sink))) {}
    ~ScopedLogSink() { Log::setSink(std::move(previous_)); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    Log::Sink previous_;
};

}  // namespace bp
