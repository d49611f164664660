// Secret loading: operator file, environment, or one generated into the data directory.
#include "server/core/secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

#include "server/core/crypto.h"

namespace bp::server {

namespace {

// Finds the server's secret and refuses weak ones. loadOrCreateSecret picks one source, reads or
// generates the secret, and passes it through secretProblem whichever way it came. Failures leave
// a reason in `error` and return nullopt.
constexpr std::size_t kMinimumSecretBytes = 16;

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Removes only line ends, so spaces inside or at the end of a secret remain part of it.
std::string trimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::optional<std::string> readSecretFile(const std::filesystem::path& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "cannot read the secret file " + path.string();
        return std::nullopt;
    }
    // Any permission bit for group or others is enough to refuse: 0600 passes, 0640 does not.
    if (info.st_mode & (S_IRWXG | S_IRWXO)) {
        error = "the secret file " + path.string() + " must not be accessible by group or others (chmod 600)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        error = "cannot read the secret file " + path.string();
        return std::nullopt;
    }
    // An empty file gets through here as an empty string and is refused later by secretProblem.
    return trimmedLine(text.str());
}

std::optional<std::string> createSecretFile(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    // The error code is not examined here; if the directory is absent, the open below fails and
    // reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::string secret = base64UrlEncode(secureRandomBytes(32));
    // O_EXCL makes creation fail when the file already exists, so an existing secret is never
    // overwritten, even if two processes start together.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create the secret file " + path.string();
        return std::nullopt;
    }
    const std::string line = secret + "\n";
    // A short write counts as failure, and fsync puts the secret on disk before it is used.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        // Removed so that the next start doesn't read a cut-off secret.
        std::filesystem::remove(path, ec);
        error = "cannot write the secret file " + path.string();
        return std::nullopt;
    }
    return secret;
}

}  // namespace

std::optional<std::string> secretProblem(const std::string& secret) {
    if (secret.empty()) return "the secret is empty";
    if (secret.size() < kMinimumSecretBytes) return "the secret is shorter than 16 bytes";
    if (std::all_of(secret.begin(), secret.end(), [&](char c) { return c == secret.front(); }))
        return "the secret repeats one character";
    static const std::array<std::string_view, 10> kWellKnown = {
        "changeme", "password", "secret", "default", "example", "bobblepip", "0123456789", "1234567890", "qwerty", "letmein"};
    const std::string lower = lowercase(secret);
    for (const auto word : kWellKnown)
        if (lower.find(word) != std::string::npos && lower.size() < word.size() + 16)
            return "the secret is a well-known value";
    return std::nullopt;
}

std::optional<std::string> loadOrCreateSecret(const SecretSources& sources, std::string& error) {
    std::optional<std::string> secret;
    // The file wins over the value, and both win over the data directory. A file that is named but
    // unreadable is an error, with no fallback to the next source.
    if (sources.file) {
        secret = readSecretFile(*sources.file, error);
    } else if (sources.value) {
        secret = sources.value;
    } else {
        const auto path = sources.dataDir / kGeneratedSecretFile;
        // Generated on the first start and read back on later ones, so the secret stays the same
        // across restarts.
        secret = std::filesystem::exists(path) ? readSecretFile(path, error) : createSecretFile(path, error);
    }
    if (!secret) return std::nullopt;
    if (const auto problem = secretProblem(*secret)) {
        error = "refusing to start: " + *problem;
        return std::nullopt;
    }
    return secret;
}

}  // namespace bp::server
