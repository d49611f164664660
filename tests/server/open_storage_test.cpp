// The standalone server's storage opener: a database URL that cannot be opened is named in the
// error, and its password never is.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "server/open_storage.h"
#include "server/storage/database_url.h"

// A URL the driver cannot parse is quoted back by libpq, password and all: the error names the
// URL without it.
TEST(DatabaseUrl, OpeningErrorsNameTheUrlWithoutItsPassword) {
    for (const std::string url : {"postgresql://app:s3cret@[broken/game", "postgresql://app:s3cret@127.0.0.1:1/game",
                                  "mysql://app:s3cret@db/game"}) {
        SCOPED_TRACE(url);
        std::string error;
        bp::server::StorageOptions options;
        options.timeout = std::chrono::milliseconds(2000);
        EXPECT_EQ(bp::server::openStorage(url, options, error), nullptr);
        EXPECT_NE(error.find(bp::server::redactedDatabaseUrl(url)), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    }
}

TEST(DatabaseUrl, ReadDatabaseErrorsNameTheReadUrlWithoutItsPassword) {
    const char* primary = std::getenv("BOBBLEPIP_TEST_PG_URL");
    if (!primary) GTEST_SKIP() << "BOBBLEPIP_TEST_PG_URL is not set";
    for (const std::string url : {"postgresql://reader:s3cret@[broken/game", "postgresql://reader:s3cret@127.0.0.1:1/game",
                                  "sqlite:/tmp/replica.db"}) {
        SCOPED_TRACE(url);
        std::string error;
        bp::server::StorageOptions options;
        options.timeout = std::chrono::milliseconds(2000);
        options.readUrl = url;
        EXPECT_EQ(bp::server::openStorage(primary, options, error), nullptr);
        EXPECT_NE(error.find("read database"), std::string::npos) << error;
        EXPECT_NE(error.find(bp::server::redactedDatabaseUrl(url)), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    }
}
