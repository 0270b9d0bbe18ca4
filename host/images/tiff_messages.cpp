// The libtiff texts a damaged file or a failed write gives, and what they
// mean to someone holding the file.
#include "tiff_messages.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace images {

namespace {

// The system's reason in the middle of a sentence: "no space left on device".
std::string Reason(int error) {
    std::string text = std::strerror(error);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

bool StartsWith(const std::string& text, const char* start) { return text.compare(0, std::strlen(start), start) == 0; }

// The number after 'word' in 'text' ("scanline 162" -> "162"), or "".
std::string NumberAfter(const std::string& text, const char* word) {
    std::size_t at = text.find(word);
    if (at == std::string::npos) return "";
    at += std::strlen(word);
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return text.substr(at, end - at);
}

// "at row 162", "in strip 3", "in tile 7", or "" when the text names none.
// libtiff names the row before the one it is reading, 4294967295 (that is,
// -1) before the first: such a row is the first, row 0.
std::string Where(const std::string& text) {
    if (std::string row = NumberAfter(text, "scanline"); !row.empty())
        return " at row " + (row == "4294967295" ? std::string("0") : row);
    if (std::string row = NumberAfter(text, "row"); !row.empty()) return " at row " + row;
    if (std::string strip = NumberAfter(text, "strip"); !strip.empty()) return " in strip " + strip;
    if (std::string tile = NumberAfter(text, "tile"); !tile.empty()) return " in tile " + tile;
    return "";
}

}  // namespace

std::string CutShortAtRow(long row, int error) {
    return "cut short at row " + std::to_string(row) + (error != 0 ? ": " + Reason(error) : std::string());
}

std::string ReadableTiffMessage(const std::string& text, int error) {
    if (StartsWith(text, "Write error")) return "cut short" + Where(text) + (error != 0 ? ": " + Reason(error) : "");
    if (StartsWith(text, "Error writing") || StartsWith(text, "Error post-encoding"))
        return "cannot complete the file" + (error != 0 ? ": " + Reason(error) : std::string());
    if (StartsWith(text, "Read error")) return "cut short" + Where(text) + ": the file ends before its data";
    if (StartsWith(text, "Failed to read directory") || StartsWith(text, "Seek error accessing TIFF directory") ||
        StartsWith(text, "Can not read TIFF directory") || StartsWith(text, "Cannot read TIFF directory"))
        return "cut short: the file ends before its directory of tags";
    if (StartsWith(text, "Cannot read TIFF header")) return "file is truncated";
    if (StartsWith(text, "Not a TIFF")) return "not a TIFF file";
    return text;
}

}  // namespace images
