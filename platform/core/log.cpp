#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace bp {
namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

void stderrSink(LogLevel level, std::string_view text) {
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
}

Log::Sink& currentSink() {
    static Log::Sink sink = stderrSink;
    return sink;
}

}  // namespace

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    Sink previous = std::move(currentSink());
    currentSink() = sink ? std::move(sink) : Sink(stderrSink);
    return previous;
}

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(sinkMutex());
    currentSink()(level, text);
}

}  // namespace bp
