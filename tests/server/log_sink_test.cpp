// The server's buffered log: lines wait in the buffer, and a warning, a full buffer or the end of
// the logger writes every line before it.
#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>

#include "server/buffered_log_sink.h"

namespace bp::server {
namespace {

// A pipe in place of the log's output: the sink writes to one end, and a test reads from the other
// exactly what has left the buffer so far. It is passed by reference because its destructor closes
// both ends.
class LogPipe {
public:
    LogPipe() {
        // Without O_NONBLOCK, draining an empty pipe would hang the test, as the write end is
        // still open.
        EXPECT_EQ(::pipe2(ends_.data(), O_NONBLOCK), 0);
    }
    ~LogPipe() {
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    int writeEnd() const { return ends_[1]; }
    std::string drain() const {
        std::string text;
        std::array<char, 4096> chunk{};
        // read returns -1 once the pipe is empty, which ends the loop, so having nothing written
        // gives an empty string.
        for (ssize_t n; (n = ::read(ends_[0], chunk.data(), chunk.size())) > 0;) text.append(chunk.data(), static_cast<std::size_t>(n));
        return text;
    }

private:
    std::array<int, 2> ends_{-1, -1};
};

// The pipe must outlive the logger, whose end still writes to it. The tests ensure this by
// declaring the pipe first.
std::shared_ptr<spdlog::logger> bufferedLogger(const LogPipe& pipe) {
    auto logger = std::make_shared<spdlog::logger>("test", std::make_shared<BufferedLogSink>(pipe.writeEnd()));
    // A line is the level name, a space, the message and a newline, for example "info stopped".
    logger->set_pattern("%l %v");
    logger->flush_on(spdlog::level::warn);
    return logger;
}

TEST(BufferedLogSink, HoldsLinesUntilAWarningThenWritesThemInOrder) {
    const LogPipe pipe;
    auto logger = bufferedLogger(pipe);
    logger->info("request one");
    logger->info("request two");
    EXPECT_EQ(pipe.drain(), "");
    logger->warn("database slow");
    EXPECT_EQ(pipe.drain(), "info request one\ninfo request two\nwarning database slow\n");
    // After the flush, buffering starts again, so this line must not appear yet.
    logger->info("request three");
    EXPECT_EQ(pipe.drain(), "");
}

TEST(BufferedLogSink, WritesWhatIsLeftWhenTheLoggerEnds) {
    const LogPipe pipe;
    auto logger = bufferedLogger(pipe);
    logger->info("stopped");
    // This drops the last reference, which destroys the logger and with it the sink.
    logger.reset();
    EXPECT_EQ(pipe.drain(), "info stopped\n");
}

TEST(BufferedLogSink, WritesOnceTheBufferIsFull) {
    const LogPipe pipe;
    auto logger = bufferedLogger(pipe);
    const std::string line(1000, 'x');
    std::size_t lines = 0;
    // A line takes 1006 bytes: 5 for "info ", 1000 for the text and 1 for the newline. The loop
    // stops when one more line would reach the limit. With a limit of 4096, four lines (4024
    // bytes) would stay buffered and the fifth (5030) would trigger the write.
    while ((lines + 1) * (line.size() + 6) < BufferedLogSink::kFlushBytes) {
        logger->info(line);
        ++lines;
    }
    EXPECT_EQ(pipe.drain(), "");
    logger->info(line);
    // The whole buffer must come out, including the line that filled it.
    EXPECT_EQ(pipe.drain().size(), (lines + 1) * (line.size() + 6));
}

}  // namespace
}  // namespace bp::server
