// Tests of the art generator: the shared kinds table and the piece pictures' framing.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "tools/artgen/kinds_table.h"
#include "tools/artgen/paint.h"
#include "tools/artgen/piece_art.h"
#include "tools/artgen/toppings.h"

namespace artgen {
namespace {

const std::string kHeader = "kind\tkey\ttema\tsub\n";

// Mixes upper and lower case hex digits on purpose, so a parser that takes just one of them fails
// the tests built on these rows.
std::string validRows() {
    std::string rows;
    for (int k = 0; k < kKindCount; ++k) rows += std::to_string(k) + "\tkey" + std::to_string(k) + "\t#FFF1A6\t#0a0B0c\n";
    return rows;
}

TEST(KindsTable, ParsesEightRowsWithTheirColours) {
    const auto rows = parseKindsTable(kHeader + validRows());
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[7].kind, 7);
    EXPECT_EQ(rows[7].key, "key7");
    EXPECT_DOUBLE_EQ(rows[0].tema.r, 1.0);
    // Colour bytes are scaled to the range 0 to 1: A6 is 166, and 166 / 255 is about 0.651.
    EXPECT_DOUBLE_EQ(rows[0].tema.b, 0xA6 / 255.0);
    EXPECT_DOUBLE_EQ(rows[0].sub.g, 0x0B / 255.0);
}

TEST(KindsTable, AcceptsWindowsLineEnds) {
    std::string text = kHeader + validRows();
    // The inserted carriage return pushes the newline to at + 1, so the search resumes at at + 2.
    // Resuming one earlier would find the same newline again and never end.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
    EXPECT_EQ(parseKindsTable(text).size(), 8u);
}

struct BadTable {
    const char* what;
    std::string text;
    // Just a part of the message, so its wording can change around the phrase that names the
    // problem.
    std::string expectedMessagePart;
};

class KindsTableRejects : public testing::TestWithParam<BadTable> {};

TEST_P(KindsTableRejects, MalformedTableNamingTheProblem) {
    try {
        // An exception of another type is not caught below and fails the test as well.
        parseKindsTable(GetParam().text);
        FAIL() << "accepted a table with " << GetParam().what;
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().expectedMessagePart), std::string::npos) << error.what();
    }
}

// Each table has a single row, so the parser must report a fault in a row before it complains
// about the number of kinds. Tests are named by index because the descriptions hold spaces and
// other characters that test names do not allow.
INSTANTIATE_TEST_SUITE_P(
    Cases, KindsTableRejects,
    testing::Values(BadTable{"a colour without #", kHeader + "0\ttamago\tFFF1A6\t#F0BE2E\n", "line 2: bad colour"},
                    BadTable{"a short colour", kHeader + "0\ttamago\t#FFF1A\t#F0BE2E\n", "bad colour"},
                    BadTable{"a non-hex colour", kHeader + "0\ttamago\t#FFF1AG\t#F0BE2E\n", "bad colour"},
                    BadTable{"a missing cell", kHeader + "0\ttamago\t#FFF1A6\n", "expected 4"},
                    BadTable{"an empty key", kHeader + "0\t\t#FFF1A6\t#F0BE2E\n", "empty key"},
                    BadTable{"kinds out of order", kHeader + "1\ttamago\t#FFF1A6\t#F0BE2E\n", "in order"},
                    BadTable{"a kind that is no number", kHeader + "x\ttamago\t#FFF1A6\t#F0BE2E\n", "bad kind"},
                    BadTable{"too few kinds", kHeader + "0\ttamago\t#FFF1A6\t#F0BE2E\n", "expected 8 kinds"}),
    [](const testing::TestParamInfo<BadTable>& info) { return "Case" + std::to_string(info.index); });

TEST(KindsTable, ProjectTableHasADrawingForEveryKind) {
    const auto rows = loadKindsTable(BOBBLEPIP_KINDS_TABLE);
    // A key added to the table without a matching topping throws here, and the message names that
    // key.
    for (const KindRow& row : rows) EXPECT_NO_THROW(toppingFor(row.key)) << row.key;
}

// Width of the opaque part of a rendered piece, and whether anything touches the canvas edge.
struct Framing {
    int opaqueWidth = 0;
    bool touchesEdge = false;
};

Framing frame(const KindRow& kind, int rank) {
    Canvas canvas(kPieceCanvasPixels, kPieceCanvasPixels);
    drawPiece(canvas.cr(), kind, rank, kPieceCanvasPixels);
    // Pending drawing has to reach the memory before the bytes are read directly.
    cairo_surface_flush(canvas.surface());
    const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    const int stride = cairo_image_surface_get_stride(canvas.surface());
    Framing framing;
    int left = kPieceCanvasPixels, right = -1;
    for (int y = 0; y < kPieceCanvasPixels; ++y) {
        for (int x = 0; x < kPieceCanvasPixels; ++x) {
            // Rows are stepped by stride and not by width * 4, since cairo may pad them.
            const unsigned alpha = data[y * stride + x * 4 + 3];  // ARGB32, little-endian
            const bool edge = x == 0 || y == 0 || x == kPieceCanvasPixels - 1 || y == kPieceCanvasPixels - 1;
            if (edge && alpha > 40) framing.touchesEdge = true;
            if (alpha > 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // Both end columns count: 10 to 19 is 10 wide. With nothing opaque the result is minus the
    // canvas size, which fails the growth check even at rank 0.
    framing.opaqueWidth = right - left + 1;
    return framing;
}

TEST(PiecePictures, GrowWithRankAndStayInsideTheCanvas) {
    for (const KindRow& kind : loadKindsTable(BOBBLEPIP_KINDS_TABLE)) {
        // Restarts for each kind, so ranks are compared within one kind; equal widths fail too.
        int previousWidth = 0;
        for (int rank = 0; rank < kRankCount; ++rank) {
            const Framing framing = frame(kind, rank);
            EXPECT_GT(framing.opaqueWidth, previousWidth) << kind.key << " rank " << rank;
            EXPECT_FALSE(framing.touchesEdge) << kind.key << " rank " << rank << " is cut off";
            previousWidth = framing.opaqueWidth;
        }
    }
}

TEST(PiecePictures, FillAboutTwoThirdsAtRankZeroAndNearlyAllAtTheTop) {
    EXPECT_NEAR(figureScale(0), 0.68, 1e-9);
    EXPECT_NEAR(figureScale(kRankCount - 1), 0.96, 1e-9);
    const auto kinds = loadKindsTable(BOBBLEPIP_KINDS_TABLE);
    // The limits leave room around the scales 0.96 and 0.68, as the solid width need not equal the
    // scale exactly. On a 200 pixel canvas they would be above 170 and below 150.
    EXPECT_GT(frame(kinds[1], kRankCount - 1).opaqueWidth, 0.85 * kPieceCanvasPixels);
    EXPECT_LT(frame(kinds[1], 0).opaqueWidth, 0.75 * kPieceCanvasPixels);
}

}  // namespace
}  // namespace artgen
