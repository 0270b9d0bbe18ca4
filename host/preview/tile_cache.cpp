// Tiles of the file's own pixels, read on demand.
#include "tile_cache.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "view_image.h"

namespace preview {

TileCache::TileCache(std::string path, int width, int height, FRMDATATYPE dataType, std::size_t budget, int page)
    : path_(std::move(path)), page_(page), width_(width), height_(height), dataType_(dataType),
      samples_(images::ColourSamples(dataType)), budget_(budget) {}

// Copies a region out of cached tiles, first reading those that are absent in a single pass over
// the file. On failure 'out' is left untouched.
bool TileCache::Read(int x, int y, int width, int height, Pixels* out, images::Problem* problem) {
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > width_ || y + height > height_) {
        problem->Set(images::Fault::Unreadable, "region outside the image");
        return false;
    }
    std::vector<uint64_t> needed, missing;
    // Both ends are inclusive, hence the - 1. Were kTileSide 256, x = 250 with width 10 would need
    // columns 0 and 1.
    for (int row = y / kTileSide; row <= (y + height - 1) / kTileSide; ++row)
        for (int column = x / kTileSide; column <= (x + width - 1) / kTileSide; ++column) {
            needed.push_back(Key(column, row));
            if (!tiles_.count(Key(column, row))) missing.push_back(Key(column, row));
        }
    // After this every needed tile is in the map, which the at() below relies on.
    if (!missing.empty() && !Fetch(missing, problem)) return false;

    out->width = width;
    out->height = height;
    out->dataType = dataType_;
    out->bytes.resize(static_cast<std::size_t>(width) * height * samples_);
    for (uint64_t key : needed) {
        Tile& tile = tiles_.at(key);
        // Moves the tile to the front as most recently used; splice keeps the stored iterator
        // valid.
        uses_.splice(uses_.begin(), uses_, tile.use);
        // A key holds the tile's row in its high 32 bits and its column in the low 32.
        int left = static_cast<int>(key & 0xffffffffu) * kTileSide, top = static_cast<int>(key >> 32) * kTileSide;
        int fromX = std::max(x, left), toX = std::min(x + width, left + tile.width);
        int fromY = std::max(y, top), toY = std::min(y + height, top + tile.height);
        for (int row = fromY; row < toY; ++row)
            std::memcpy(out->Row(row - y) + static_cast<std::size_t>(fromX - x) * samples_,
                        tile.bytes.data() +
                            (static_cast<std::size_t>(row - top) * tile.width + (fromX - left)) * samples_,
                        static_cast<std::size_t>(toX - fromX) * samples_);
    }
    // Trimming waits until the pixels are copied, so the cache may exceed its budget for the
    // length of a call.
    Trim(needed);
    return true;
}

// Rows come from the reader in order from the top, so the cost depends on the lowest missing tile,
// not on how many are missing. That is why Read hands over all of them together.
bool TileCache::Fetch(const std::vector<uint64_t>& missing, images::Problem* problem) {
    std::unique_ptr<images::ImageReader> reader = OpenPage(path_, page_, problem);
    if (!reader) return false;
    ++fileReads_;
    int lastRow = 0;
    for (uint64_t key : missing) lastRow = std::max(lastRow, static_cast<int>(key >> 32));
    const int stopAt = std::min(height_, (lastRow + 1) * kTileSide);
    std::vector<unsigned char> row(static_cast<std::size_t>(width_) * samples_);
    // Tiles gather here and join the cache only once every row has been read, so a failed read
    // leaves the cache as it was.
    std::map<uint64_t, Tile> fetched;
    for (uint64_t key : missing) {
        Tile tile;
        int left = static_cast<int>(key & 0xffffffffu) * kTileSide, top = static_cast<int>(key >> 32) * kTileSide;
        tile.width = std::min(kTileSide, width_ - left);
        tile.height = std::min(kTileSide, height_ - top);
        tile.bytes.resize(static_cast<std::size_t>(tile.width) * tile.height * samples_);
        fetched.emplace(key, std::move(tile));
    }
    for (int y = 0; y < stopAt; ++y) {
        if (!reader->ReadRow(row.data())) {
            *problem = reader->Error();
            // The caller must get a reason with each false, even when the reader reports none.
            if (!*problem) problem->Set(images::Fault::Unreadable, "read failed");
            return false;
        }
        for (auto& [key, tile] : fetched) {
            int left = static_cast<int>(key & 0xffffffffu) * kTileSide, top = static_cast<int>(key >> 32) * kTileSide;
            if (y < top || y >= top + tile.height) continue;
            std::memcpy(tile.bytes.data() + static_cast<std::size_t>(y - top) * tile.width * samples_,
                        row.data() + static_cast<std::size_t>(left) * samples_,
                        static_cast<std::size_t>(tile.width) * samples_);
        }
    }
    for (auto& [key, tile] : fetched) {
        held_ += tile.bytes.size();
        uses_.push_front(key);
        // The tile remembers its place in the use list, so that Read can move it and Trim can drop
        // list entry and tile together.
        tile.use = uses_.begin();
        tiles_.emplace(key, std::move(tile));
    }
    // Taken before Trim runs, so the peak includes any excess over the budget.
    peak_ = std::max(peak_, held_);
    return true;
}

void TileCache::Trim(const std::vector<uint64_t>& keep) {
    while (held_ > budget_ && !uses_.empty()) {
        uint64_t oldest = uses_.back();
        // Read has just moved the kept tiles to the front, so meeting one at the back means no
        // others remain. With a budget of 100 and a region of three 40-byte tiles, all 120 bytes
        // stay held.
        if (std::find(keep.begin(), keep.end(), oldest) != keep.end()) break;  // only the region itself is left
        auto tile = tiles_.find(oldest);
        held_ -= tile->second.bytes.size();
        tiles_.erase(tile);
        uses_.pop_back();
    }
}

}  // namespace preview
