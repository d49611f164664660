// The server's buffered log: lines wait in the buffer, and a warning, a full buffer or the end of
// the logger writes every line before it. Request lines gather in a queue whose writer takes them
// every interval, drops the oldest when full, and writes the rest when it ends.
#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <vector>
#include <memory>
#include <string>

#include "server/buffered_log_sink.h"
#include "server/request_log_queue.h"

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

using namespace std::chrono_literals;

RequestRecord line(int n) { return {"GET", "/line/" + std::to_string(n), 200, std::chrono::microseconds(n)}; }

// What a queue's writer was given, in order.
struct WrittenLines {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> paths;
    std::vector<RequestLogQueue::Written> times;

    RequestLogQueue::Write writer() {
        return [this](RequestLogQueue::Written at, const RequestRecord& record) {
            std::lock_guard lock(mutex);
            paths.push_back(record.path);
            times.push_back(at);
            arrived.notify_all();
        };
    }
};

TEST(RequestLogQueue, LinesReachTheWriterInOrderWithinTheInterval) {
    WrittenLines written;
    RequestLogQueue queue(1000, 20ms, written.writer());
    for (int n = 0; n < 3; ++n) queue.add(line(n));
    std::unique_lock lock(written.mutex);
    ASSERT_TRUE(written.arrived.wait_for(lock, 10s, [&] { return written.paths.size() == 3; }));
    EXPECT_EQ(written.paths, (std::vector<std::string>{"/line/0", "/line/1", "/line/2"}));
}

TEST(RequestLogQueue, WritesWhatIsLeftWhenItEndsStampedWhenAdded) {
    WrittenLines written;
    const auto before = std::chrono::system_clock::now();
    {
        RequestLogQueue queue(1000, 1h, written.writer());
        for (int n = 0; n < 3; ++n) queue.add(line(n));
    }
    const auto after = std::chrono::system_clock::now();
    EXPECT_EQ(written.paths, (std::vector<std::string>{"/line/0", "/line/1", "/line/2"}));
    for (const auto at : written.times) {
        EXPECT_GE(at, before);
        EXPECT_LE(at, after);
    }
}

// Half full wakes the writer at once; while it is held up, a full queue drops its oldest lines.
TEST(RequestLogQueue, AFullQueueDropsItsOldestLines) {
    WrittenLines written;
    std::latch writing(1);
    std::latch goOn(1);
    {
        RequestLogQueue queue(4, 1h, [&, write = written.writer()](RequestLogQueue::Written at, const RequestRecord& record) {
            if (record.path == "/line/0") {
                writing.count_down();
                goOn.wait();
            }
            write(at, record);
        });
        queue.add(line(0));
        queue.add(line(1));
        writing.wait();
        for (int n = 2; n < 8; ++n) queue.add(line(n));
        goOn.count_down();
    }
    EXPECT_EQ(written.paths, (std::vector<std::string>{"/line/0", "/line/1", "/line/4", "/line/5", "/line/6", "/line/7"}));
}

}  // namespace
}  // namespace bp::server
