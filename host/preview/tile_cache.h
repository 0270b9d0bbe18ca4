// The file's own pixels, read on demand for the 1:1 view and kept in tiles
// within a fixed budget of bytes.
//
// A region that is not held yet is read from the file in one pass from its
// top (image files are read top to bottom), keeping only the tiles that
// cover the region; the tiles used least recently are dropped first once
// the budget is exceeded, except those of the region just asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "image_file.h"
#include "view_image.h"

namespace preview {

class TileCache {
public:
    static constexpr int kTileSide = 256;

    // 'budget' bytes of tiles at most (a region larger than that is still
    // served, and the budget then holds only that region).
    // 'page' is the page of a file of several that the tiles are cut from.
    TileCache(std::string path, int width, int height, FRMDATATYPE dataType, std::size_t budget, int page = 1);

    // Fills 'out' with the pixels of the rectangle (x, y, width, height),
    // which must lie inside the image. False with 'problem' set when the
    // file cannot be read there; 'out' is then unchanged.
    bool Read(int x, int y, int width, int height, Pixels* out, images::Problem* problem);

    std::size_t HeldBytes() const { return held_; }
    std::size_t PeakBytes() const { return peak_; }
    int FileReads() const { return fileReads_; }

private:
    struct Tile {
        std::vector<unsigned char> bytes;  // rows of the tile's width, packed
        int width = 0, height = 0;
        std::list<uint64_t>::iterator use;
    };
    static uint64_t Key(int column, int row) {
        return (static_cast<uint64_t>(row) << 32) | static_cast<uint32_t>(column);
    }
    bool Fetch(const std::vector<uint64_t>& missing, images::Problem* problem);
    void Trim(const std::vector<uint64_t>& keep);

    std::string path_;
    int page_ = 1;
    int width_, height_;
    FRMDATATYPE dataType_;
    int samples_;
    std::size_t budget_;
    std::map<uint64_t, Tile> tiles_;
    std::list<uint64_t> uses_;  // most recent first
    std::size_t held_ = 0, peak_ = 0;
    int fileReads_ = 0;
};

}  // namespace preview
