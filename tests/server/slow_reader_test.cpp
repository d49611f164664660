// Large files to slow readers: a phone network takes the game's data for longer than the
// request time-out and must still get all of it, while a reader that stops, or trickles below
// the minimum rate, loses its connection. Readers pace themselves on loopback, bounded in time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <future>
#include <random>
#include <thread>

#include "server_test_support.h"

namespace bp::server::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kFileBytes = 12 * kMiB;
// Small enough that little of the answer waits in the reader's kernel.
constexpr int kReceiveBuffer = 64 * 1024;

struct Reading {
    std::size_t announced = 0;  // Content-Length
    std::size_t body = 0;       // body bytes received before the end of the stream
    bool ended = false;         // the server closed the connection
    Clock::duration took{};
};

// The kernels on both ends hold megabytes of an answer the server counts as sent: a reader
// takes what is left at full speed once it has made its point, to see where the stream ends.
struct ReaderPace {
    double bytesPerSecond;
    std::size_t stallAfter;  // body bytes after which the reader takes nothing for `stall`
    Clock::duration stall;
    Clock::duration fullSpeedAfter;
};

int connectWithSmallWindow(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    timeval wait{0, 200'000};  // each read waits at most this long, so the loop checks its bound
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

// Reads one GET of `path` at `pace` until the body is complete, the server closes, or `bound` passes.
Reading readSlowly(int port, const std::string& path, ReaderPace pace, Clock::duration bound) {
    Reading reading;
    const int fd = connectWithSmallWindow(port);
    if (fd < 0) return reading;
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: t\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return reading;
    }
    const auto started = Clock::now();
    std::string head;
    std::size_t received = 0;  // head and body
    bool stalled = false;
    char buffer[16 * 1024];
    while (Clock::now() - started < bound) {
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        if (!stalled && reading.body >= pace.stallAfter) {
            stalled = true;
            std::this_thread::sleep_for(pace.stall);
            continue;
        }
        const std::size_t allowed = stalled || Clock::now() - started > pace.fullSpeedAfter
                                        ? std::numeric_limits<std::size_t>::max()
                                        : static_cast<std::size_t>(pace.bytesPerSecond * seconds) + 1;
        if (received >= allowed) {
            std::this_thread::sleep_for(2ms);
            continue;
        }
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, allowed - received), 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            reading.ended = true;
            break;
        }
        if (n < 0) continue;
        received += static_cast<std::size_t>(n);
        if (reading.announced == 0) {
            head.append(buffer, static_cast<std::size_t>(n));
            const std::size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            const std::size_t length = head.find("Content-Length: ");
            if (length == std::string::npos || length > end) break;
            reading.announced = std::stoul(head.substr(length + 16));
            reading.body = head.size() - end - 4;
        } else {
            reading.body += static_cast<std::size_t>(n);
        }
        if (reading.body >= reading.announced) break;
    }
    reading.took = Clock::now() - started;
    ::close(fd);
    return reading;
}

TEST(SlowReaders, TakeLargeFilesPastTheRequestTimeOutUntilTheyStallOrTrickle) {
    const auto root = std::filesystem::temp_directory_path() / ("bobblepip-slow-readers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    {
        // Random bytes: nothing to compress, so the answer is as large as the file.
        std::string bytes(kFileBytes, '\0');
        std::mt19937 random(7);
        for (char& c : bytes) c = static_cast<char>(random());
        std::ofstream(root / "game.data", std::ios::binary) << bytes;
    }
    {
        // An answer of 12 MiB may take 1 s + 12 MiB at 4 MiB/s = 4 s.
        TestService service(Engine::Sqlite, {}, [&](ServiceHostConfig& config) {
            config.webRoot = root;
            config.requestTimeout = 1s;
            config.http.sendTimeout = 1s;
            config.http.minSendBytesPerSecond = 4 * kMiB;
        });
        const int port = service.host().port();
        struct Case {
            const char* name;
            ReaderPace pace;
            bool complete;
        };
        const std::vector<Case> cases = {
            {"a phone network, two seconds for all of it", {6.0 * kMiB, kFileBytes, 0s, 10s}, true},
            {"a reader that stops for two send time-outs", {6.0 * kMiB, kMiB, 2s, 10s}, false},
            {"a steady trickle below the minimum rate", {1.0 * kMiB, kFileBytes, 0s, 5s}, false},
        };
        std::vector<std::future<Reading>> readers;
        for (const Case& c : cases)
            readers.push_back(std::async(std::launch::async, [port, pace = c.pace] { return readSlowly(port, "/game.data", pace, 10s); }));
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const Reading reading = readers[i].get();
            EXPECT_EQ(reading.announced, kFileBytes);
            if (cases[i].complete) {
                EXPECT_EQ(reading.body, kFileBytes);
                EXPECT_GT(reading.took, 1500ms) << "the reader was not slower than the request time-out";
            } else {
                EXPECT_TRUE(reading.ended);
                EXPECT_LT(reading.body, kFileBytes);
                EXPECT_LT(reading.took, 8s);
            }
        }
        EXPECT_EQ(service.client().get("/healthz").status, 200);
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace bp::server::test
