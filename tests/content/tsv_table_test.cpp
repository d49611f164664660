// The shared table reader: layout tolerance every table gets, and the checks a table opts into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/tsv_table.h"

namespace bp::content {
namespace {

// Parses small in-memory tables and checks the cells and line numbers that come back, or the error
// text when parsing fails. A result that tests false means failure, and the reason is then in the
// caller's error string. Options travel with the call, so the same reader is tried with its
// defaults, with line break decoding, with a demanded header and with the UTF-8 check.
TEST(TsvTable, AByteOrderMarkCrlfLinesAndCommentsAreReadPastWithTheirLinesCounted) {
    std::string error;
    const auto table = TsvTable::parse("\xEF\xBB\xBFkey\tvalue\r\n# note\r\n\r\nname\ta\\nb\r\n", "t.tsv", error);
    ASSERT_TRUE(table) << error;
    // If the three mark bytes stayed in the text they would become part of the first column name,
    // and "key" would not be found.
    ASSERT_EQ(table->column("key"), 0u);
    ASSERT_EQ(table->rowCount(), 1u);
    EXPECT_EQ(table->cell(0, 1), "a\\nb") << "line breaks stay written out unless asked for";
    EXPECT_EQ(table->lineOf(0), 4);
    EXPECT_EQ(table->lineCount(), 4);
}

TEST(TsvTable, LineBreaksAreDecodedWhenAsked) {
    std::string error;
    const auto table = TsvTable::parse("key\tvalue\nname\tone\\ntwo\\n\n", "t.tsv", error,
                                       {.header = {}, .requireUtf8 = false, .decodeLineBreaks = true, .headerProblem = {}});
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->cell(0, 1), "one\ntwo\n");
}

struct FaultCase {
    const char* what;
    const char* text;
    TsvOptions options;
    std::string message;
};

TEST(TsvTable, FaultsNameTheFileAndLine) {
    const TsvOptions keyAndValue{.header = {"key", "value"}, .requireUtf8 = false, .decodeLineBreaks = false, .headerProblem = {}};
    // In the case that uses this, \xC3 opens a two-byte sequence but \x28 cannot continue one.
    const TsvOptions utf8{.header = {}, .requireUtf8 = true, .decodeLineBreaks = false, .headerProblem = {}};
    const std::vector<FaultCase> cases{
        {"no header", "# only a note\n", {}, "t.tsv:1: the table has no header row"},
        {"no header of the asked columns", "", keyAndValue, "t.tsv:1: the table has no header row \"key\\tvalue\""},
        {"another header", "# note\nkey\tother\n", keyAndValue,
         "t.tsv:2: the header must be \"key\\tvalue\", found \"key\\tother\""},
        {"a cell too many", "key\tvalue\na\tb\tc\n", {}, "t.tsv:2: expected 2 tab-separated cells, found 3"},
        {"a cell not UTF-8", "key\tvalue\na\tb\nc\t\xC3\x28\n", utf8, "t.tsv:3: the value cell is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(TsvTable::parse(c.text, "t.tsv", error, c.options));
        // Compares the beginning alone, so a message may go on with more detail.
        EXPECT_TRUE(error.starts_with(c.message)) << error;
    }
}

TEST(TsvTable, AMissingFileIsNamedAtItsFirstLine) {
    std::string error;
    EXPECT_FALSE(TsvTable::load("/nonexistent/t.tsv", error));
    EXPECT_EQ(error, "/nonexistent/t.tsv:1: cannot be read");
}

}  // namespace
}  // namespace bp::content
