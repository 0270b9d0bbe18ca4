// Builds a monochrome 32x32 .cur file from a text picture.
//
//   make_cursor <picture.txt> <out.cur>
//
// The picture has a line "hotspot X Y" and 32 rows of 32 pixels, top row
// first: '#' black, 'o' white, '.' transparent; lines starting with ';' are
// comments. Exits 0 on success, 1 with a message on standard error when the
// picture is malformed or a file cannot be read or written.
//
// The .cur holds one image: a 40-byte bitmap header (height doubled for the
// two masks), a two-colour table (black, white), the colour mask and then
// the transparency mask, each 32 rows of 4 bytes, bottom row first.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 32;
constexpr int kRowBytes = kSize / 8;
constexpr int kMaskBytes = kRowBytes * kSize;

void PutWord(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutDword(std::vector<uint8_t>& out, uint32_t value) {
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "make_cursor: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: make_cursor <picture.txt> <out.cur>");
    std::ifstream in(argv[1]);
    if (!in) return Fail(std::string("cannot read ") + argv[1]);

    int hotX = -1, hotY = -1;
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line.rfind("hotspot", 0) == 0) {
            std::istringstream fields(line.substr(7));
            if (!(fields >> hotX >> hotY)) return Fail("bad hotspot line: " + line);
            continue;
        }
        if (line.size() != kSize || line.find_first_not_of("#o.") != std::string::npos)
            return Fail("row " + std::to_string(rows.size()) + " is not 32 of '#', 'o', '.': " + line);
        rows.push_back(line);
    }
    if (rows.size() != kSize) return Fail("the picture needs 32 rows, found " + std::to_string(rows.size()));
    if (hotX < 0 || hotX >= kSize || hotY < 0 || hotY >= kSize) return Fail("the hot spot must lie in the picture");

    // Colour bit 1 is white; transparency bit 1 shows the screen through.
    std::vector<uint8_t> colour(kMaskBytes, 0), transparency(kMaskBytes, 0);
    for (int y = 0; y < kSize; ++y) {
        int stored = kSize - 1 - y;  // bottom row first
        for (int x = 0; x < kSize; ++x) {
            uint8_t bit = uint8_t(0x80 >> (x % 8));
            char pixel = rows[size_t(y)][size_t(x)];
            if (pixel == 'o') colour[size_t(stored * kRowBytes + x / 8)] |= bit;
            if (pixel == '.') transparency[size_t(stored * kRowBytes + x / 8)] |= bit;
        }
    }

    std::vector<uint8_t> image;
    PutDword(image, 40);         // header size
    PutDword(image, kSize);      // width
    PutDword(image, kSize * 2);  // height: both masks
    PutWord(image, 1);           // planes
    PutWord(image, 1);           // bits per pixel
    PutDword(image, 0);          // no compression
    PutDword(image, kMaskBytes * 2);
    PutDword(image, 0);
    PutDword(image, 0);
    PutDword(image, 2);  // colours used
    PutDword(image, 0);
    PutDword(image, 0x00000000);  // black
    PutDword(image, 0x00FFFFFF);  // white
    image.insert(image.end(), colour.begin(), colour.end());
    image.insert(image.end(), transparency.begin(), transparency.end());

    std::vector<uint8_t> file;
    PutWord(file, 0);  // reserved
    PutWord(file, 2);  // a cursor file
    PutWord(file, 1);  // one image
    file.push_back(kSize);
    file.push_back(kSize);
    file.push_back(2);  // colours
    file.push_back(0);
    PutWord(file, uint32_t(hotX));
    PutWord(file, uint32_t(hotY));
    PutDword(file, uint32_t(image.size()));
    PutDword(file, 6 + 16);  // the image follows the directory
    file.insert(file.end(), image.begin(), image.end());

    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!out) return Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
