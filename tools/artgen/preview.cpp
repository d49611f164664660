// Mock screen and contact sheet built from the generated files.
#include "tools/artgen/preview.h"

#include <string>

#include "tools/artgen/paint.h"
#include "tools/artgen/pet_preview.h"
#include "tools/artgen/piece_art.h"
#include "tools/artgen/preview_screen.h"
#include "tools/artgen/shell_preview.h"

namespace artgen {

namespace {

// Composes a mock play screen and a sheet of pieces by kind and rank, then passes the same folders
// on for the shell and pet previews. Each of the two pictures has its own Canvas with a
// PreviewScreen painting into it, so call order is stacking order and writePng has to come last.
// The pictures are read from assetDir, so they must be generated before writePreview runs. The
// play screen indexes kinds directly, up to kinds[7], and so needs at least eight rows.
void writeScreen(const std::filesystem::path& assetDir, const std::filesystem::path& file,
                 const std::vector<KindRow>& kinds) {
    Canvas canvas(720, 1280);
    PreviewScreen screen(assetDir, canvas);
    screen.draw("ui/background.png", 0, 0, 720, 1280);
    screen.draw("ui/score_panel.png", 24, 70, 460, 130);
    screen.draw("ui/next_plate.png", 506, 40, 190, 190, kinds[3].tema);
    screen.draw(PreviewScreen::piece(3, 0), 537, 71, 128, 128);

    const double boardX = 30, boardY = 290;
    screen.draw("ui/board.png", boardX, boardY, 660, 660);
    // Each entry is {kind, rank}; a negative kind leaves the cell empty, and its rank is then
    // ignored.
    const int layout[5][5][2] = {{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}},
                                 {{5, 5}, {6, 0}, {7, 1}, {0, 2}, {1, 3}},
                                 {{2, 4}, {3, 5}, {4, 0}, {5, 1}, {-1, 0}},
                                 {{6, 2}, {7, 3}, {-1, 0}, {0, 4}, {1, 5}},
                                 {{7, 5}, {-1, 0}, {2, 0}, {4, 3}, {6, 5}}};
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            // The cells sit 126 apart inside a 15 unit margin: 15 + 5 * 126 + 15 = 660, the
            // board's width.
            const double x = boardX + 15 + col * 126;
            const double y = boardY + 15 + row * 126;
            screen.draw("ui/cell.png", x + 3, y + 3, 120, 120);
            const auto& cell = layout[row][col];
            if (cell[0] >= 0) {
                // Drawn before the piece so that it shines from behind. 184 units from x - 29
                // centre it on x + 63, the middle of the cell; cells drawn later cover what spills
                // right and down.
                if (cell[1] == kRankCount - 1) screen.draw("ui/glow.png", x - 29, y - 29, 184, 184, kinds[cell[0]].tema, 0.8);
                screen.draw(PreviewScreen::piece(cell[0], cell[1]), x - 1, y - 1, 128, 128);
            }
        }
    }
    // Column 2, row 3 is an empty cell in the layout; the extra 15 centres 96 units within 126.
    screen.draw("ui/cursor.png", boardX + 15 + 2 * 126 + 15, boardY + 15 + 3 * 126 + 15, 96, 96);
    screen.draw("ui/button_left.png", 60, 960, 150, 150);
    screen.draw("ui/button_right.png", 510, 960, 150, 150);
    screen.draw("ui/sparkle.png", 280, 970, 160, 160, kinds[0].tema);
    screen.draw("ui/particle_star.png", 330, 1010, 64, 64, kinds[5].sub);

    screen.draw("ui/strip.png", 0, 1120, 720, 150);
    for (int i = 0; i < 6; ++i) {
        const int kind = i % kKindCount;
        const double x = 14 + i * 115;
        screen.draw("ui/book_entry_bg.png", x, 1140, 100, 110, kinds[kind].tema);
        screen.draw("ui/book_entry_table.png", x + 5, 1212, 90, 26, kinds[kind].sub);
        // The tint is multiplied in, so black turns the last two pieces into silhouettes that keep
        // their shape.
        const Rgb silhouette = i >= 4 ? Rgb{0, 0, 0} : Rgb{1, 1, 1};
        screen.draw(PreviewScreen::piece(kind, i), x + 10, 1138, 80, 80, silhouette);
    }
    canvas.writePng(file);
}

void writeContactSheet(const std::filesystem::path& assetDir, const std::filesystem::path& file,
                       const std::vector<KindRow>& kinds) {
    const int cell = 140;
    Canvas canvas(cell * kRankCount, cell * kKindCount);
    PreviewScreen screen(assetDir, canvas);
    for (const KindRow& kind : kinds) {
        for (int rank = 0; rank < kRankCount; ++rank) {
            const double x = rank * cell;
            // The row comes from the row's own kind number, not its place in the vector, so
            // reordering the table leaves the sheet unchanged.
            const double y = kind.kind * cell;
            cairo_rectangle(canvas.cr(), x, y, cell, cell);
            setColour(canvas.cr(), rank % 2 ? kind.tema : lighter(kind.tema, 0.5));
            cairo_fill(canvas.cr());
            screen.draw(PreviewScreen::piece(kind.kind, rank), x + 6, y + 6, 128, 128);
        }
    }
    canvas.writePng(file);
}

}  // namespace

void writePreview(const std::filesystem::path& assetDir, const std::filesystem::path& previewDir,
                  const std::vector<KindRow>& kinds) {
    // Comes before the writers because they save straight into this folder; an existing folder is
    // accepted.
    std::filesystem::create_directories(previewDir);
    writeScreen(assetDir, previewDir / "screen.png", kinds);
    writeContactSheet(assetDir, previewDir / "pieces.png", kinds);
    writeShellPreviews(assetDir, previewDir);
    writePetPreviews(assetDir, previewDir, kinds);
}

}  // namespace artgen
