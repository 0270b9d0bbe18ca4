// GIF through giflib, read only: a single image, interlaced or not, its
// colours from its own or the global colour table (grey when every entry
// is grey), its transparent colour as alpha. A file of several images (an
// animation) is refused rather than cut to its first frame.
//
// The image is decoded whole when the file is opened, since only reading to
// the end shows whether another image follows; its size is bounded before
// anything is allocated for it.
#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "codecs.h"

namespace images {

namespace {

int ReadGifBytes(GifFileType* gif, GifByteType* into, int length) {
    return static_cast<int>(std::fread(into, 1, static_cast<std::size_t>(length), static_cast<std::FILE*>(gif->UserData)));
}

class GifReader final : public ImageReader {
public:
    explicit GifReader(std::FILE* file) : file_(file) {}
    ~GifReader() override {
        if (gif_ != nullptr) DGifCloseFile(gif_, nullptr);
        if (file_ != nullptr) std::fclose(file_);
    }

    bool Open() {
        int error = 0;
        gif_ = DGifOpen(file_, ReadGifBytes, &error);
        if (gif_ == nullptr) return Fail(Fault::Unreadable, error);
        int transparent = -1;
        bool haveImage = false;
        for (;;) {
            GifRecordType record;
            if (DGifGetRecordType(gif_, &record) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
            if (record == TERMINATE_RECORD_TYPE) break;
            if (record == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif_, &code, &block) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
                // A graphic control block before the image names its transparent colour.
                if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 && !haveImage && (block[1] & 1))
                    transparent = block[4];
                while (block != nullptr)
                    if (DGifGetExtensionNext(gif_, &block) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
                continue;
            }
            if (record != IMAGE_DESC_RECORD_TYPE) continue;
            if (haveImage) return Fail(Fault::Unsupported, "animated GIF images (more than one frame) are not handled");
            haveImage = true;
            if (!ReadImage(transparent)) return false;
        }
        if (!haveImage) return Fail(Fault::Unreadable, "the GIF file holds no image");
        DGifCloseFile(gif_, nullptr);
        gif_ = nullptr;
        std::fclose(file_);
        file_ = nullptr;
        return true;
    }

    bool ReadRow(unsigned char* row) override {
        if (problem_ || rowsRead_ >= desc_.height) return false;
        const std::size_t width = static_cast<std::size_t>(desc_.width);
        // The canvas row: the image's part of it, the rest uncovered.
        const int y = rowsRead_++ - top_;
        std::fill(indices_.begin(), indices_.end(), static_cast<uint16_t>(uncovered_));
        if (y >= 0 && y < imageHeight_)
            std::copy_n(&image_[static_cast<std::size_t>(y) * imageWidth_], imageWidth_, &indices_[left_]);
        const uint16_t* indices = indices_.data();
        const bool grey = desc_.dataType == FRM_DATATYPE_GREY;
        const int step = (grey ? 1 : 3) + desc_.extraSamples;
        unsigned char* out = desc_.extraSamples ? pixels_.data() : row;
        for (std::size_t x = 0; x < width; ++x, out += step) {
            const unsigned char* colour = colours_[indices[x]];
            if (grey) out[0] = colour[0];
            else std::memcpy(out, colour, 3);
            if (desc_.extraSamples) out[step - 1] = colour[3];
        }
        if (desc_.extraSamples) Split(pixels_.data(), row, false, false);
        return true;
    }

private:
    // Decodes the image. The canvas is the logical screen, grown to take an
    // image that reaches beyond it; what the image leaves uncovered is
    // transparent, and made row by row when read.
    bool ReadImage(int transparent) {
        if (DGifGetImageDesc(gif_) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
        const GifImageDesc& image = gif_->Image;
        if (image.Width <= 0 || image.Height <= 0 || image.Left < 0 || image.Top < 0)
            return Fail(Fault::Unreadable, "malformed GIF image: it has no rows or columns");
        const long width = std::max<long>(gif_->SWidth, long{image.Left} + image.Width);
        const long height = std::max<long>(gif_->SHeight, long{image.Top} + image.Height);
        if (width > kMaxWidth) return Fail(Fault::Unsupported, "images wider than 1000000 pixels are not handled");
        if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 > kMaxReaderBuffer)
            return Fail(Fault::Unsupported, "GIF images this large are not handled");
        const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif_->SColorMap;
        if (map == nullptr || map->Colors == nullptr) return Fail(Fault::Unreadable, "the GIF image has no colour table");
        const int count = std::min(map->ColorCount, 256);
        const bool covers = image.Left == 0 && image.Top == 0 && image.Width == width && image.Height == height;
        // Index 'count' is the colour of what the image leaves uncovered.
        const int uncovered = count;
        bool grey = true;
        for (int i = 0; i < count; ++i) {
            const GifColorType& c = map->Colors[i];
            colours_[i][0] = c.Blue;
            colours_[i][1] = c.Green;
            colours_[i][2] = c.Red;
            colours_[i][3] = i == transparent ? 0 : 255;
            grey = grey && c.Red == c.Green && c.Green == c.Blue;
        }
        colours_[uncovered][3] = 0;
        const bool alpha = (transparent >= 0 && transparent < count) || !covers;

        desc_.type = FileType::Gif;
        desc_.width = static_cast<int>(width);
        desc_.height = static_cast<int>(height);
        desc_.dataType = grey ? FRM_DATATYPE_GREY : FRM_DATATYPE_RGB;
        desc_.extraSamples = alpha ? 1 : 0;
        uncovered_ = uncovered;
        left_ = image.Left;
        top_ = image.Top;
        imageWidth_ = image.Width;
        imageHeight_ = image.Height;
        image_.resize(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
        indices_.resize(static_cast<std::size_t>(width));
        if (alpha) pixels_.resize(static_cast<std::size_t>(width) * ((grey ? 1 : 3) + 1));

        // Interlaced rows come in four passes: every eighth row from 0, every
        // eighth from 4, every fourth from 2, every second from 1.
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
        const int passes = image.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = image.Interlace ? kStart[pass] : 0, step = image.Interlace ? kStep[pass] : 1;
            for (int y = start; y < image.Height; y += step) {
                if (DGifGetLine(gif_, line.data(), image.Width) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
                for (int x = 0; x < image.Width; ++x)
                    if (line[x] >= count)
                        return Fail(Fault::Unreadable,
                                    "a pixel's colour index " + std::to_string(line[x]) + " is beyond the colour table");
                std::copy(line.begin(), line.end(), &image_[static_cast<std::size_t>(y) * image.Width]);
            }
        }
        return true;
    }

    bool Fail(Fault fault, int gifError) {
        const char* text = GifErrorString(gifError);
        if (gifError == D_GIF_ERR_READ_FAILED) text = std::ferror(file_) ? std::strerror(errno) : "file is truncated";
        return Fail(fault, std::string(text != nullptr ? text : "unreadable GIF file"));
    }
    bool Fail(Fault fault, const std::string& text) {
        problem_.Set(fault, text);
        return false;
    }

    std::FILE* file_;
    GifFileType* gif_ = nullptr;
    unsigned char colours_[257][4] = {};  // blue, green, red, alpha of each index; the last for uncovered canvas
    std::vector<unsigned char> image_;    // the image's colour indices, row after row
    int left_ = 0, top_ = 0, imageWidth_ = 0, imageHeight_ = 0;  // where the image lies on the canvas
    int uncovered_ = 0;                   // the index of canvas the image leaves uncovered
    std::vector<uint16_t> indices_;       // one canvas row of indices
    std::vector<unsigned char> pixels_;   // one row with alpha
    int rowsRead_ = 0;
};

}  // namespace

std::unique_ptr<ImageReader> OpenGif(std::FILE* file, Problem* problem) {
    auto reader = std::make_unique<GifReader>(file);
    if (!reader->Open()) {
        *problem = reader->Error();
        return nullptr;
    }
    return reader;
}

}  // namespace images
