// Parsing and printing of the test notation for boards.
#include "board_notation.h"

#include <sstream>
#include <stdexcept>
#include <vector>

namespace bp::rules::test {
namespace {

std::vector<std::vector<std::string>> parseRows(std::string_view text) {
    std::vector<std::vector<std::string>> rows(1);
    std::istringstream in{std::string(text)};
    for (std::string token; in >> token;) {
        if (token == "/") {
            rows.emplace_back();
        } else {
            rows.back().push_back(token);
        }
    }
    for (const auto& row : rows) {
        if (row.size() != rows.front().size()) throw std::invalid_argument("ragged board notation");
    }
    return rows;
}

}  // namespace

void fillBoard(Board& board, std::string_view text) {
    const auto rows = parseRows(text);
    board.setActiveArea(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const std::string& token = rows[y][x];
            if (token == ".") continue;
            const auto colon = token.find(':');
            const PieceId id = board.create(static_cast<int>(x), static_cast<int>(y), std::stoi(token.substr(0, colon)));
            board.setRank(id, std::stoi(token.substr(colon + 1)));
        }
    }
}

Board makeBoard(std::string_view text) {
    Board board;
    fillBoard(board, text);
    return board;
}

std::string renderBoard(const Board& board) {
    std::string out;
    for (int y = 0; y < board.height(); ++y) {
        if (y > 0) out += " / ";
        for (int x = 0; x < board.width(); ++x) {
            if (x > 0) out += ' ';
            const PieceId id = board.cell(x, y);
            if (!id.valid()) {
                out += '.';
                continue;
            }
            const Piece& p = board.piece(id);
            out += std::to_string(p.kind) + ':' + std::to_string(p.rank);
        }
    }
    return out;
}

}  // namespace bp::rules::test
