// Durability: a writer process is killed with SIGKILL at various moments; every write it had
// reported as done must be in the file, and the file must pass SQLite's integrity check.
#include "platform/store/save_store.h"

#include "store_test_support.h"
#include "store_writer_protocol.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

extern char** environ;

namespace bp {
namespace {

using testing_support::rawSql;
using testing_support::TempDir;

// One run of store_writer with its stdout on a pipe.
class WriterProcess {
public:
    WriterProcess(const std::filesystem::path& file, std::int32_t firstValue) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        readEnd_ = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::string program = STORE_WRITER_PATH, path = file.string(), first = std::to_string(firstValue);
        char* argv[] = {program.data(), path.data(), first.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
    }
    ~WriterProcess() {
        killAndReap();
        if (readEnd_ >= 0) close(readEnd_);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool started() const { return pid_ > 0; }

    // Reads reports until `count` writes are acknowledged; false if the writer stops first.
    bool waitForAcks(std::size_t count) {
        while (acks_.size() < count)
            if (!readSome(5000)) return false;
        return true;
    }

    // SIGKILL, then collect the reports that were already on their way.
    void killAndReap() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        while (readSome(1000)) {
        }
    }

    const std::vector<std::int32_t>& acks() const { return acks_; }

private:
    bool readSome(int timeoutMs) {
        pollfd ready{readEnd_, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(readEnd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
            acks_.push_back(std::stoi(pending_.substr(0, end)));
        return true;
    }

    pid_t pid_ = -1;
    int readEnd_ = -1;
    std::string pending_;
    std::vector<std::int32_t> acks_;
};

std::optional<std::int32_t> storedValue(const SaveStore& store, const std::string& key) {
    if (!store.exists(key)) return std::nullopt;
    if (key.starts_with("int")) return store.loadInt(key);
    return std::stoi(store.loadString(key, "-1"));
}

TEST(StoreDurabilityTest, EveryAcknowledgedWriteSurvivesSigkill) {
    TempDir dir;
    const std::filesystem::path file = dir / "save.db";
    // Acknowledged writes before each kill; 0 kills the writer while it opens the file.
    const std::vector<std::size_t> killAfter{0, 1, 2, 7, 30, 3, 80, 15};
    std::map<std::string, std::optional<std::int32_t>> known;  // what each key must hold

    for (std::size_t round = 0; round < killAfter.size(); ++round) {
        const auto firstValue = static_cast<std::int32_t>((round + 1) * 1'000'000);
        WriterProcess writer(file, firstValue);
        ASSERT_TRUE(writer.started());
        ASSERT_TRUE(writer.waitForAcks(killAfter[round])) << "round " << round;
        writer.killAndReap();

        for (std::int32_t value : writer.acks()) known[writer_protocol::keyFor(value)] = value;
        // The write after the last report may have committed without being reported.
        const std::int32_t unreported = writer.acks().empty() ? firstValue : writer.acks().back() + 1;

        if (std::filesystem::exists(file)) {
            EXPECT_EQ(rawSql(file, "PRAGMA integrity_check"), "ok");
        }
        std::string error;
        auto store = SaveStore::open(file, error);
        ASSERT_TRUE(store) << error;
        for (std::int32_t k = 0; k < writer_protocol::kKeyCount; ++k) {
            const std::string key = writer_protocol::keyFor(k);
            const std::optional<std::int32_t> stored = storedValue(*store, key);
            const bool mayBeUnreported = key == writer_protocol::keyFor(unreported) && stored == unreported;
            EXPECT_TRUE(stored == known[key] || mayBeUnreported)
                << "round " << round << " key " << key << " holds " << stored.value_or(-1) << ", expected "
                << known[key].value_or(-1);
            known[key] = stored;
        }
    }
}

}  // namespace
}  // namespace bp
