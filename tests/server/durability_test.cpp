// The real bobblepip-server binary as a child process: every score post answered 200 survives
// SIGKILL, SIGTERM stops it cleanly and quickly whatever clients hold, ten thousand idle
// connections leave health probes answered, its threads follow the cores it may run on, and
// --help documents the flags.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

#include "server_test_support.h"

// Starts the built server as a child process and judges it from outside, through its port, its
// exit status and its log. The ServerProcess constructor spawns the child, waitForPort reads the
// log until the port appears, and stop or waitForExit collects the status. Whichever of them reaps
// the child sets pid_ to -1, so the destructor kills only a child that has not been reaped. The
// tests check the port before they use it. Each Durability test keeps its data and logs in the
// directory of its own TestDatabase, which outlives the server, so a second process can open what
// the first one left.
extern char** environ;

namespace bp::server::test {
namespace {

// One run of the server binary with its output in a file.
class ServerProcess {
public:
    // The pointer arrays for posix_spawn point into argv and env, so each list of strings is
    // complete before its pointers are taken: growing it later could move the strings. Both arrays
    // must end with a null pointer.
    ServerProcess(const std::vector<std::string>& args, const std::filesystem::path& output) : output_(output) {
        std::vector<std::string> argv = {BOBBLEPIP_SERVER_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (auto& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        std::vector<std::string> env = {std::string("BOBBLEPIP_SECRET=") + kTestSecret};
        // The inherited BOBBLEPIP_SECRET is left out because the test's own is already in the
        // list, and with two entries of one name it would be unclear which the child reads.
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("BOBBLEPIP_SECRET=", 0) != 0) env.emplace_back(*e);
        std::vector<char*> envPointers;
        for (auto& entry : env) envPointers.push_back(entry.data());
        envPointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Has to follow the opening of the file as standard output, so that both streams share one
        // file and one write position.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int rc = posix_spawn(&pid_, BOBBLEPIP_SERVER_PATH, &actions, nullptr, pointers.data(), envPointers.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start the server binary");
    }

    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The port from the start-up line, 0 when the process ends or stays silent for 10 s.
    int waitForPort() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const std::string marker = "listening on http://127.0.0.1:";
        // The test cannot know the port beforehand: port 0 in the arguments lets the system
        // choose, and the child prints the choice.
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = output();
            const auto at = text.find(marker);
            if (at != std::string::npos) return std::stoi(text.substr(at + marker.size()));
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }

    // Sends `signal` and returns the exit status (or 128 + signal).
    int stop(int signal) {
        ::kill(pid_, signal);
        return waitForExit();
    }

    int waitForExit() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // A death by signal maps to 128 plus its number, as shells report it, so SIGKILL gives 137
        // and cannot pass for a clean 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t pid() const { return pid_; }

    std::string output() const {
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path output_;
    pid_t pid_ = -1;
};

class Durability : public ::testing::TestWithParam<Engine> {
protected:
    std::vector<std::string> serverArgs(const TestDatabase& database) {
        return {"--listen", "127.0.0.1:0", "--data-dir", database.dir().string(), "--db", database.url(), "--threads", "16"};
    }
};

// Eight writers post rising scores, each for its own player, until the server is killed under
// load. A second server on the same database then has to show at least the last score each writer
// saw acknowledged.
TEST_P(Durability, EveryAcknowledgedScoreSurvivesKill9) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestDatabase database(GetParam());
    constexpr int kWriters = 8;
    // Named before any writer starts: a writer reads its name while the next ones are made.
    std::vector<std::string> customIds;
    for (int w = 0; w < kWriters; ++w) customIds.push_back("durable-" + std::to_string(w));
    std::vector<std::atomic<int>> acknowledged(kWriters);
    {
        ServerProcess server(serverArgs(database), database.dir() / "first.log");
        const int port = server.waitForPort();
        ASSERT_GT(port, 0) << server.output();
        std::atomic<bool> killed{false};
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                Client client(port);
                const std::string ticket = client.newPlayer(customIds[w]);
                for (int value = 1; !killed; ++value) {
                    try {
                        const auto reply = client.post(
                            "/v1/players/me/statistics", {{"statistics", {{{"name", "Mobile_Ranking"}, {"value", value}}}}}, ticket);
                        // Recorded only after the 200 has arrived, so the number never claims more
                        // than the server has promised.
                        if (reply.status == 200) acknowledged[w] = value;
                    } catch (const std::exception&) {
                        return;  // the server is gone
                    }
                }
            });
        }
        // Adds up the latest value of each writer, so the kill comes after about 400 acknowledged
        // posts, while the writers are still busy.
        while (std::accumulate(acknowledged.begin(), acknowledged.end(), 0) < 400)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
        killed = true;
        for (auto& writer : writers) writer.join();
    }
    // Logs to a second file, since opening a log truncates it and would wipe the first run's
    // output.
    ServerProcess restarted(serverArgs(database), database.dir() / "second.log");
    const int port = restarted.waitForPort();
    ASSERT_GT(port, 0) << restarted.output();
    {
        Client client(port);
        for (int w = 0; w < kWriters; ++w) {
            // With create_account false a lost account makes the login fail instead of being
            // quietly made anew.
            const auto login = client.post("/v1/auth/custom-id", {{"custom_id", customIds[w]}, {"create_account", false}});
            ASSERT_EQ(login.status, 200) << login.raw;
            const auto mine = client.get("/v1/leaderboards/Mobile_Ranking/around-me?max=1", login.body["session_ticket"]);
            ASSERT_EQ(mine.body["entries"].size(), 1u) << mine.raw;
            // At least, not exactly: a post may be stored and its answer lost in the kill, so
            // after an acknowledged 57 the board may show 58.
            EXPECT_GE(mine.body["entries"][0]["value"].get<int>(), acknowledged[w].load()) << customIds[w];
        }
    }
    // Idle keep-alive connections would hold the shutdown for their time-out; ours are closed.
    EXPECT_EQ(restarted.stop(SIGTERM), 0);
}

TEST_P(Durability, SigtermFinishesAndExitsCleanly) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestDatabase database(GetParam());
    ServerProcess server(serverArgs(database), database.dir() / "server.log");
    const int port = server.waitForPort();
    ASSERT_GT(port, 0) << server.output();
    EXPECT_EQ(Client(port).get("/healthz").status, 200);
    EXPECT_EQ(server.stop(SIGTERM), 0);
    const std::string log = server.output();
    EXPECT_NE(log.find("GET /healthz 200"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;
    EXPECT_EQ(log.find(kTestSecret), std::string::npos);
}

TEST_P(Durability, SigtermFinishesWithinTenSecondsWhateverClientsHold) {
    SKIP_WITHOUT_ENGINE(GetParam());
    TestDatabase database(GetParam());
    ServerProcess server(serverArgs(database), database.dir() / "server.log");
    const int port = server.waitForPort();
    ASSERT_GT(port, 0) << server.output();
    Client client(port);
    const std::string ticket = client.newPlayer("sigterm-bystander");
    std::vector<std::unique_ptr<RawConnection>> held;
    // Fifty rounds of four connections, 200 in all, left at four stages: inside the headers,
    // inside a body with 1 of 100 bytes sent, before the first byte, and idle after an answer.
    for (int i = 0; i < 50; ++i) {
        held.push_back(std::make_unique<RawConnection>(port));
        held.back()->send("GET /healthz HTTP/1.1\r\nX-Slow: ");  // a header that never ends
        held.push_back(std::make_unique<RawConnection>(port));
        held.back()->send(httpRequest("POST", "/v1/players/me/currency/GG/add", ticket, "", "Content-Length: 100\r\n") + "{");
        held.push_back(std::make_unique<RawConnection>(port));  // idle, never sends
        held.push_back(std::make_unique<RawConnection>(port));
        held.back()->send(httpRequest("GET", "/healthz"));  // keep-alive after an answer
    }
    ASSERT_GE(probeMillis(port), 0);
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(server.stop(SIGTERM), 0);
    // stop returns only when the process has ended, so the time covers the whole shutdown.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10));
    for (auto& connection : held) EXPECT_TRUE(connection->closedWithin(std::chrono::seconds(1)));
}

TEST_P(Durability, TenThousandIdleConnectionsLeaveProbesAnswered) {
    SKIP_WITHOUT_ENGINE(GetParam());
    constexpr int kIdle = 10'000;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Raises the soft limit without ever lowering it or passing the hard one. A soft limit of 1024
    // under a hard one of 1048576 becomes 11024; under a hard limit of 4096 it becomes 4096, and
    // the check below ends the test.
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, kIdle + 1024));
    setrlimit(RLIMIT_NOFILE, &limit);
    ASSERT_GE(limit.rlim_cur, static_cast<rlim_t>(kIdle + 256)) << "RLIMIT_NOFILE's hard limit is too low";
    TestDatabase database(GetParam());
    auto args = serverArgs(database);
    // Sixty seconds keep the first idle connections from timing out while the rest are opened, and
    // the 100 spare places are for the client and the probes.
    args.insert(args.end(), {"--keep-alive-timeout", "60", "--max-connections", std::to_string(kIdle + 100)});
    // Started after the limit was raised, because the child inherits it and needs a descriptor for
    // each connection too.
    ServerProcess server(args, database.dir() / "server.log");
    const int port = server.waitForPort();
    ASSERT_GT(port, 0) << server.output();
    Client client(port);
    const std::string ticket = client.newPlayer("among-the-idle");
    std::vector<std::unique_ptr<RawConnection>> idle;
    idle.reserve(kIdle);
    for (int i = 0; i < kIdle; ++i) idle.push_back(std::make_unique<RawConnection>(port));
    for (int i = 0; i < 5; ++i) {
        const long took = probeMillis(port);
        EXPECT_GE(took, 0);
        EXPECT_LT(took, 1000);
    }
    // Uses the client made before the crowd arrived, to show that a request with a ticket is
    // served as well, not just the probes.
    EXPECT_EQ(client.get("/v1/leaderboards/Mobile_Ranking", ticket).status, 200);
    // The first and the last of them are still open and served.
    for (auto* connection : {idle.front().get(), idle.back().get()}) {
        connection->send(httpRequest("GET", "/healthz"));
        EXPECT_EQ(connection->answers(1, std::chrono::seconds(2)).size(), 1u);
    }
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(server.stop(SIGTERM), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10));
}

INSTANTIATE_TEST_SUITE_P(Engines, Durability, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

TEST(ServerBinary, HelpDocumentsEveryFlagAndVariable) {
    const auto dir = std::filesystem::temp_directory_path();
    ServerProcess help({"--help"}, dir / ("bobblepip-help-" + std::to_string(::getpid()) + ".txt"));
    EXPECT_EQ(help.waitForExit(), 0);
    const std::string text = help.output();
    for (const char* flag : {"--listen", "--db", "--data-dir", "--config", "--secret-file", "--threads", "--db-connections",
                             "--request-timeout", "--previous-secret-file", "--secret-rotation-window", "BOBBLEPIP_SECRET",
                             "BOBBLEPIP_PREVIOUS_SECRET", "XDG_DATA_HOME", "--metrics-listen", "--web-root", "--io-threads",
                             "--header-timeout", "--keep-alive-timeout", "--max-connections", "--max-request-line",
                             "--max-header-line", "--max-header-bytes", "--max-queued-requests", "--shutdown-grace", "--send-timeout",
                             "--send-min-rate"})
        EXPECT_NE(text.find(flag), std::string::npos) << flag;
}

// The threads of a server started on one core of this machine: with the defaults, or with one
// worker and one I/O thread.
std::size_t threadsOnOneCore(const std::vector<std::string>& flags) {
    cpu_set_t before;
    EXPECT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    TestDatabase database(Engine::Sqlite);
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir", database.dir().string()};
    args.insert(args.end(), flags.begin(), flags.end());
    // The child inherits the affinity of the thread that starts it.
    EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    ServerProcess server(args, database.dir() / "threads.log");
    EXPECT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_GT(server.waitForPort(), 0) << server.output();
    const auto tasks = std::filesystem::path("/proc") / std::to_string(server.pid()) / "task";
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(tasks), std::filesystem::directory_iterator()));
}

TEST(ServerBinary, ThreadsFollowTheCoresItMayRunOnByDefault) {
    const std::size_t least = threadsOnOneCore({"--threads", "1", "--io-threads", "1"});
    const std::size_t byDefault = threadsOnOneCore({});
    EXPECT_GT(byDefault, least);
    EXPECT_LE(byDefault, least + 15) << "at most 16 workers and one I/O thread for one core";
}

TEST(ServerBinary, RefusesAWellKnownSecret) {
    const auto dir = std::filesystem::temp_directory_path() / ("bobblepip-refuse-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto secretFile = dir / "secret.txt";
    std::ofstream(secretFile) << "changeme\n";
    // Owner-only, because loadOrCreateSecret refuses a secret file that others can read; otherwise
    // the refusal could come from the permissions and say nothing about the value.
    std::filesystem::permissions(secretFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", dir.string(), "--secret-file", secretFile.string()},
                         dir / "out.txt");
    // ServerProcess also puts its own secret in the environment, so this shows that the bad file
    // is not passed over in favour of that one.
    EXPECT_EQ(server.waitForExit(), 2);
    EXPECT_NE(server.output().find("refusing to start"), std::string::npos) << server.output();
    EXPECT_EQ(server.output().find("changeme"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(ServerBinary, SynchronousReplicasNeedTheReplicas) {
    const auto dir = std::filesystem::temp_directory_path() / ("bobblepip-sync-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", dir.string(), "--read-db-synchronous"}, dir / "out.txt");
    EXPECT_EQ(server.waitForExit(), 2);
    EXPECT_NE(server.output().find("--read-db"), std::string::npos) << server.output();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bp::server::test
