// The web-root file server: hostile paths never leave the root, real files come with their
// media type, gzip when it is accepted, and ETags that make revalidation a 304.
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "server/core/crypto.h"
#include "server/web/gzip.h"
#include "server/web/static_site.h"

namespace bp::server {
namespace {

namespace fs = std::filesystem;

// Builds a small web root on disk for each test, opens a StaticSite over it and checks its answers
// directly, with no HTTP connection between. SetUp writes the files and links first and opens the
// site last; get() then passes in a method, a target and the two request headers that matter. This
// helper returns an empty string for an absent header, so tests can compare with "" to say that a
// header is missing. Two tests need no web root: the one for acceptsGzip and the one for a folder
// that does not exist.
std::string header(const StaticAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.headers)
        if (key == name) return value;
    return {};
}

std::string gunzip(const std::string& packed) {
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib expect a gzip header and trailer instead
    // of its own format.
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    // One MiB is ample: the largest file of the test root is the wasm file with 8 + 4096 = 4104
    // bytes.
    std::string out(1 << 20, '\0');
    // zlib declares next_in without const by default, but inflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // All the input is given at once, so Z_STREAM_END shows that the stream is complete and its
    // checksum matches.
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

void write(const fs::path& file, const std::string& content) {
    // An ofstream creates no folders, so those of nested files such as "fonts/ui.ttf" come first.
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the content is on file before
    // the next step.
    std::ofstream(file, std::ios::binary) << content;
}

// Repeated text packs well, which the tests need where they expect the gzip body to be smaller.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// A web root beside a folder of secrets that no request may reach.
class StaticSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix of eight hex digits keeps test runs at the same time out of each
        // other's folders.
        base_ = fs::temp_directory_path() / ("bobblepip-web-test-" + toHex(secureRandomBytes(4)));
        root_ = base_ / "web";
        write(base_ / "secret.txt", "outside the root");
        // The folder's name begins like the root's, so comparing paths as plain string prefixes
        // would wrongly let it through.
        write(base_ / "web-sibling/secret.txt", "beside the root");
        write(root_ / "index.html", "<!doctype html>" + repeated("<p>Bobblepip</p>\n", 50));
        // The explicit length of 8 is needed because the literal begins with a zero byte, where a
        // plain C string would end.
        write(root_ / "bobblepip.wasm", std::string("\0asm\1\0\0\0", 8) + std::string(4096, '\0'));
        write(root_ / "bobblepip.js", repeated("var Module = Module || {};\n", 40));
        write(root_ / "sw.js", repeated("self.addEventListener('fetch', () => {});\n", 20));
        write(root_ / "manifest.webmanifest", "{\"name\": \"Bobblepip\", \"display\": \"standalone\"" +
                                                  std::string(400, ' ') + "}");
        write(root_ / "fonts/ui.ttf", repeated("glyf", 1000));
        // 600 random bytes become 1200 hex digits. They would shrink under gzip, yet the tests
        // expect this image to be sent unpacked.
        write(root_ / "icons/icon-192.png", "\x89PNG" + toHex(secureRandomBytes(600)));
        write(root_ / "assets/sounds/gan.wav", "RIFF" + std::string(2000, '\x01'));
        write(root_ / ".hidden", "a dot file");
        fs::create_directories(root_ / "empty");
        // Two links lead out of the root and must be refused; the third stays inside it and must
        // be served.
        fs::create_symlink(base_ / "secret.txt", root_ / "escape.txt");
        fs::create_symlink(base_, root_ / "escape-dir");
        fs::create_symlink(root_ / "bobblepip.js", root_ / "alias.js");
        std::string error;
        site_ = StaticSite::open(root_, error);
        // A fatal failure here keeps the test body from running with a null site_.
        ASSERT_TRUE(site_) << error;
    }
    // Removes links without following them, which matters because escape-dir points back at base_
    // itself.
    void TearDown() override { fs::remove_all(base_); }

    StaticAnswer get(std::string_view target, std::string_view acceptEncoding = "", std::string_view ifNoneMatch = "",
                     std::string_view method = "GET") const {
        return site_->answer({method, target, acceptEncoding, ifNoneMatch});
    }

    fs::path base_, root_;
    std::unique_ptr<StaticSite> site_;
};

TEST_F(StaticSiteTest, HostilePathsNeverLeaveTheRoot) {
    // Longer than the 255 bytes that common file systems allow for a name; it must be a plain 404
    // like any missing file.
    const std::string longName(300, 'a');
    std::string deep;
    for (int i = 0; i < 600; ++i) deep += "/a";
    // 404 is for a well-formed target that names nothing to serve, 400 for a malformed one: a
    // broken escape, a control character, bytes that are not valid UTF-8, or no leading slash.
    // Escapes are decoded once, so "%252e" becomes the literal text "%2e" and not a dot.
    const std::vector<std::pair<std::string, int>> cases = {
        {"/../secret.txt", 404},
        {"/%2e%2e/secret.txt", 404},
        {"/%2E%2E/secret.txt", 404},
        {"/.%2e/secret.txt", 404},
        {"/%2e./secret.txt", 404},
        {"/%2e%2e%2fsecret.txt", 404},
        {"/..%2F..%2Fetc%2Fpasswd", 404},
        {"/fonts/../../secret.txt", 404},
        {"/fonts/%2e%2e/%2e%2e/secret.txt", 404},
        {"/%252e%252e/secret.txt", 404},
        {"/../web-sibling/secret.txt", 404},
        {"/..\\secret.txt", 404},
        {"/%5c..%5csecret.txt", 404},
        {"/fonts\\ui.ttf", 404},
        {"//etc/passwd", 404},
        {"/%2fetc%2fpasswd", 404},
        {"/etc/passwd", 404},
        {"/C:/Windows/win.ini", 404},
        {"/escape.txt", 404},
        {"/escape-dir/secret.txt", 404},
        {"/escape-dir/web-sibling/secret.txt", 404},
        {"/.hidden", 404},
        {"/%2ehidden", 404},
        {"/.", 404},
        {"/empty", 404},
        {"/empty/", 404},
        {"/fonts/", 404},
        {"/index.html/", 404},
        {"/index.html/.", 404},
        {"/missing.js", 404},
        {"/" + longName, 404},
        {deep, 404},
        {"/index.html%00.png", 400},
        {"/%00", 400},
        {std::string("/index.html\0", 12), 400},
        {"/index.html%0a", 400},
        {"/%c0%ae%c0%ae/secret.txt", 400},
        {"/%c0%af", 400},
        {"/%e0%80%ae%e0%80%ae/secret.txt", 400},
        {"/%ed%a0%80", 400},
        {"/%ff", 400},
        {"/%", 400},
        {"/%2", 400},
        {"/%zz", 400},
        {"index.html", 400},
        {"*", 400},
        {"", 400},
        {"http://localhost/index.html", 400},
    };
    for (const auto& [target, status] : cases) {
        const StaticAnswer answer = get(target, "gzip");
        EXPECT_EQ(answer.status, status) << target;
        EXPECT_FALSE(answer.body) << target;
    }
}

TEST_F(StaticSiteTest, OnlyGetAndHeadAreServed) {
    // Method names are case-sensitive, so "get" is refused like an unknown one.
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "get", ""}) {
        const StaticAnswer answer = get("/index.html", "", "", method);
        EXPECT_EQ(answer.status, 405) << method;
        EXPECT_EQ(header(answer, "Allow"), "GET, HEAD");
    }
}

TEST_F(StaticSiteTest, FilesComeWithTheirTypeAndGzipWhereItPays) {
    struct Case {
        std::string target;
        fs::path file;
        std::string mediaType;
        bool gzip;
    };
    // The target and the file differ on purpose in some rows: "/" means index.html, a query is
    // ignored, alias.js is a link, and "%69" decodes to 'i'.
    const std::vector<Case> cases = {
        {"/", "index.html", "text/html; charset=utf-8", true},
        {"/index.html?v=2", "index.html", "text/html; charset=utf-8", true},
        {"/bobblepip.wasm", "bobblepip.wasm", "application/wasm", true},
        {"/bobblepip.js", "bobblepip.js", "text/javascript; charset=utf-8", true},
        {"/alias.js", "bobblepip.js", "text/javascript; charset=utf-8", true},
        {"/sw.js", "sw.js", "text/javascript; charset=utf-8", true},
        {"/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json", true},
        {"/fonts/ui.ttf", "fonts/ui.ttf", "font/ttf", true},
        {"/assets/sounds/gan.wav", "assets/sounds/gan.wav", "audio/wav", true},
        {"/icons/icon-192.png", "icons/icon-192.png", "image/png", false},
        {"/icons/%69con-192.png", "icons/icon-192.png", "image/png", false},
    };
    for (const auto& c : cases) {
        std::ifstream in(root_ / c.file, std::ios::binary);
        // Read back from disk, since the icon's content is random.
        const std::string original((std::istreambuf_iterator<char>(in)), {});
        // gzip is neither first nor at full weight here and must still be chosen.
        const StaticAnswer packed = get(c.target, "deflate, gzip;q=0.8, br");
        ASSERT_EQ(packed.status, 200) << c.target;
        ASSERT_TRUE(packed.body) << c.target;
        EXPECT_EQ(header(packed, "Content-Type"), c.mediaType) << c.target;
        // Expected even on the image that is not packed, so the header does not depend on the
        // encoding chosen.
        EXPECT_EQ(header(packed, "Vary"), "Accept-Encoding") << c.target;
        // no-cache lets a browser keep the file but makes it revalidate before use, which is where
        // the ETags come in.
        EXPECT_EQ(header(packed, "Cache-Control"), "no-cache") << c.target;
        EXPECT_EQ(header(packed, "Content-Encoding"), c.gzip ? "gzip" : "") << c.target;
        EXPECT_EQ(c.gzip ? gunzip(*packed.body) : *packed.body, original) << c.target;
        if (c.gzip) {
            EXPECT_LT(packed.body->size(), original.size()) << c.target;
        }

        const StaticAnswer plain = get(c.target);
        EXPECT_EQ(header(plain, "Content-Encoding"), "") << c.target;
        EXPECT_EQ(*plain.body, original) << c.target;
        // The tags differ exactly where the bodies do: a packed file has two tags, the image one.
        EXPECT_EQ(header(plain, "ETag") != header(packed, "ETag"), c.gzip) << c.target;
    }
}

TEST(AcceptEncoding, GzipOnlyWhereTheClientAllowsIt) {
    // A weight of zero is a refusal. A rule naming gzip beats "*" in either order: "*, gzip;q=0"
    // refuses and "*;q=0, gzip" accepts. Names match whole, so "gzipx" does not count.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"gzip", true},         {"GZIP", true},           {"x-gzip", true},        {"br, gzip", true},
        {"gzip;q=0.5", true},   {"gzip; q=1.0", true},    {"*", true},             {"", false},
        {"identity", false},    {"br, deflate", false},   {"gzip;q=0", false},     {"gzip;q=0.000", false},
        {"*;q=0", false},       {"gzip;q=0, *", false},   {"*, gzip;q=0", false},  {"*;q=0, gzip", true},
        {"gzipx", false},       {" gzip ", true},
    };
    for (const auto& [value, accepted] : cases) EXPECT_EQ(acceptsGzip(value), accepted) << value;
}

TEST_F(StaticSiteTest, AMatchingETagIsAnswered304WithoutABody) {
    const StaticAnswer first = get("/bobblepip.wasm", "gzip");
    const std::string etag = header(first, "ETag");
    ASSERT_FALSE(etag.empty());
    EXPECT_EQ(header(get("/bobblepip.wasm", "gzip"), "ETag"), etag);

    // Each form must match: the tag itself, its weak form, a list containing it, "*", and the tag
    // of the unpacked variant although gzip is asked for.
    for (const std::string& ifNoneMatch : {etag, "W/" + etag, "\"other\", " + etag, std::string("*"),
                                           header(get("/bobblepip.wasm"), "ETag")}) {
        const StaticAnswer again = get("/bobblepip.wasm", "gzip", ifNoneMatch);
        EXPECT_EQ(again.status, 304) << ifNoneMatch;
        EXPECT_FALSE(again.body) << ifNoneMatch;
        // Even when the unpacked variant's tag was sent, the answer names the packed one's.
        EXPECT_EQ(header(again, "ETag"), etag) << ifNoneMatch;
        EXPECT_EQ(header(again, "Cache-Control"), "no-cache");
    }
    EXPECT_EQ(get("/bobblepip.wasm", "gzip", "\"other\"").status, 200);
    // A tag of one file must not validate another.
    EXPECT_EQ(get("/sw.js", "gzip", etag).status, 200);

    // The same files give the same tags after a restart, so revalidation survives it.
    std::string error;
    const auto restarted = StaticSite::open(root_, error);
    EXPECT_EQ(restarted->answer({"GET", "/bobblepip.wasm", "gzip", etag}).status, 304);
}

TEST_F(StaticSiteTest, AChangedFileIsServedAnewWithANewTag) {
    const StaticAnswer before = get("/sw.js", "gzip");
    write(root_ / "sw.js", "const version = 2;");
    // Moves the time on by five seconds, so the change shows even where file times are coarse.
    fs::last_write_time(root_ / "sw.js", fs::last_write_time(root_ / "sw.js") + std::chrono::seconds(5));
    const StaticAnswer after = get("/sw.js", "gzip", header(before, "ETag"));
    ASSERT_EQ(after.status, 200);
    // These 18 bytes come back unpacked although gzip is accepted; gzip's header and trailer alone
    // take as many.
    EXPECT_EQ(*after.body, "const version = 2;");
    EXPECT_NE(header(after, "ETag"), header(before, "ETag"));
}

TEST_F(StaticSiteTest, HeadNamesTheLengthAndSendsNoBody) {
    const StaticAnswer got = get("/bobblepip.js", "gzip");
    const StaticAnswer head = get("/bobblepip.js", "gzip", "", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_FALSE(head.body);
    // The length is that of the packed body a GET would send, not the size of the file.
    EXPECT_EQ(header(head, "Content-Length"), std::to_string(got.body->size()));
    EXPECT_EQ(header(head, "ETag"), header(got, "ETag"));
    EXPECT_EQ(header(head, "Content-Encoding"), "gzip");
}

TEST_F(StaticSiteTest, ConcurrentFirstRequestsAgree) {
    std::vector<std::thread> threads;
    std::vector<std::string> tags(8);
    for (std::size_t i = 0; i < tags.size(); ++i)
        threads.emplace_back([&, i] {
            // n ends at 49, which is odd, so each thread's last tag is that of ui.ttf and the tags
            // can be compared. Each thread writes only its own element, so no lock is needed
            // before the joins.
            for (int n = 0; n < 50; ++n) tags[i] = header(get(n % 2 ? "/fonts/ui.ttf" : "/bobblepip.wasm", "gzip"), "ETag");
        });
    for (auto& thread : threads) thread.join();
    for (const auto& tag : tags) EXPECT_EQ(tag, tags.front());
}

TEST(StaticSiteOpen, RefusesAMissingFolder) {
    std::string error;
    EXPECT_FALSE(StaticSite::open("/nonexistent/bobblepip-web", error));
    // The message must name the folder, so that whoever starts the server can see which path was
    // wrong.
    EXPECT_NE(error.find("/nonexistent/bobblepip-web"), std::string::npos);
}

}  // namespace
}  // namespace bp::server
