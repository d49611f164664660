#include "app/localisation/localise_sheet.h"

#include <fstream>
#include <sstream>

namespace bp::localisation {
namespace {

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

// Cells write a line break as the two characters \n, which keeps one text on one line.
std::string decodeLineBreaks(std::string text) {
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

std::string expectedHeader(std::string_view labelColumn) {
    std::string header(labelColumn);
    for (int language = 0; language < kLanguageCount; ++language)
        header += "\t" + std::string(languageColumn(language));
    return header;
}

std::string shownWithTabs(const std::string& line) {
    std::string shown;
    for (const char c : line) shown += c == '\t' ? std::string("\\t") : std::string(1, c);
    return shown;
}

}  // namespace

std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string codePoints;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallestOfLength[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return std::nullopt;
        codePoints += codePoint;
        at += static_cast<std::size_t>(length);
    }
    return codePoints;
}

std::optional<Sheet> readSheet(const std::filesystem::path& file, std::string_view labelColumn, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ":1: cannot be read";
        return std::nullopt;
    }
    const auto fault = [&](int line, const std::string& what) {
        error = file.string() + ":" + std::to_string(line) + ": " + what;
        return std::nullopt;
    };
    const std::string header = expectedHeader(labelColumn);
    Sheet sheet;
    bool headerSeen = false;
    std::string line;
    while (std::getline(in, line)) {
        ++sheet.lastLine;
        if (sheet.lastLine == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);  // editors' byte-order mark
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (!headerSeen) {
            if (line != header) return fault(sheet.lastLine, "the header must be \"" + shownWithTabs(header) + "\", found \"" + shownWithTabs(line) + "\"");
            headerSeen = true;
            continue;
        }
        if (!decodeUtf8(line)) return fault(sheet.lastLine, "not valid UTF-8 (save the file as UTF-8)");
        auto cells = splitTabs(line);
        if (cells.size() != static_cast<std::size_t>(kLanguageCount) + 1)
            return fault(sheet.lastLine, "expected " + std::to_string(kLanguageCount + 1) + " tab-separated cells, found " + std::to_string(cells.size()));
        SheetRow row;
        row.line = sheet.lastLine;
        row.label = std::move(cells[0]);
        for (std::size_t language = 0; language < row.texts.size(); ++language)
            row.texts[language] = decodeLineBreaks(std::move(cells[language + 1]));
        sheet.rows.push_back(std::move(row));
    }
    if (!headerSeen) return fault(1, "the table has no header row \"" + shownWithTabs(header) + "\"");
    return sheet;
}

}  // namespace bp::localisation
