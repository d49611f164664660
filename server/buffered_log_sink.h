// The server's log on a descriptor (stderr) through a buffer, so the log thread writes many
// request lines with one system call instead of one each. A flush (every second, on a warning
// or an error, at exit) writes what is buffered.
#pragma once

#include <spdlog/sinks/base_sink.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace bp::server {

class BufferedLogSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit BufferedLogSink(int descriptor = STDERR_FILENO) : descriptor_(descriptor) {}

    ~BufferedLogSink() override {
        std::lock_guard lock(mutex_);
        flush_();
    }

    static constexpr std::size_t kFlushBytes = 32 * 1024;

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        formatter_->format(message, buffer_);
        if (buffer_.size() >= kFlushBytes) flush_();
    }

    void flush_() override {
        const char* data = buffer_.data();
        std::size_t left = buffer_.size();
        while (left > 0) {
            const ssize_t written = ::write(descriptor_, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) break;  // nowhere to write: the lines are lost, the server goes on
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        buffer_.clear();
    }

private:
    int descriptor_;
    spdlog::memory_buf_t buffer_;
};

}  // namespace bp::server
