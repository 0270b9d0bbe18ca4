// GIF through giflib, read only: every image of the file is a page, the
// screen as a viewer shows it once that image is drawn over what the images
// before it left. Colours come from each image's own table or the global
// one (grey when every table used is grey), its transparent colour leaves
// the screen beneath it showing (the colour is kept where the screen is
// transparent), and the screen starts transparent. After
// an image its disposal method applies: 0 and 1 keep it, 2 restores its
// rectangle to the background colour (transparent when the image has a
// transparent colour or the file no background), 3 to what was there before
// it. Alpha is carried only when some page can show a transparent pixel.
//
// The file is read twice: once, without decoding pixels, to count the
// images and find the screen (grown to take every image that reaches beyond
// it) and the kind of page; then image by image as pages are asked for.
// The reader holds the screen and, for disposal 3, the rectangle an image
// covers, never every page.
#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "codec.h"
#include "formats.h"
#include "reader_limits.h"

namespace images {

namespace {

int ReadGifBytes(GifFileType* gif, GifByteType* into, int length) {
    return static_cast<int>(
        std::fread(into, 1, static_cast<std::size_t>(length), static_cast<std::FILE*>(gif->UserData)));
}

enum Disposal { kKeep = 0, kRestoreBackground = 2, kRestorePrevious = 3 };

// What a graphic control block says of the image after it.
struct FrameControl {
    int disposal = kKeep;
    int transparent = -1;  // index, or -1
};

bool TableIsGrey(const ColorMapObject* map) {
    for (int i = 0; i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        if (c.Red != c.Green || c.Green != c.Blue) return false;
    }
    return true;
}

class GifReader final : public ImageReader {
public:
    explicit GifReader(std::FILE* file) : file_(file) {}
    ~GifReader() override {
        Close();
        if (file_ != nullptr) std::fclose(file_);
    }

    bool Open() {
        start_ = std::ftell(file_);
        if (!Scan()) return false;
        if (std::fseek(file_, start_, SEEK_SET) != 0) return Fail(Fault::Unreadable, std::string(std::strerror(errno)));
        if (!Begin()) return false;
        // A screen's untouched memory costs nothing until it is read: a
        // small image on a vast screen is not zero-filled first.
        canvas_.reset(
            static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(desc_.width) * desc_.height, 4)));
        if (!canvas_) return Fail(Fault::Unsupported, "the image is too large for memory");
        row_.resize(static_cast<std::size_t>(desc_.width) * ((desc_.dataType == FRM_DATATYPE_GREY ? 1 : 3) + 1));
        return DrawNext();
    }

    int Pages() const override { return pages_; }

    bool NextPage() override {
        if (problem_ || page_ + 1 >= pages_) return false;
        Dispose();
        if (!DrawNext()) return false;
        rowsRead_ = 0;
        return true;
    }

    bool ReadRow(unsigned char* row) override {
        if (problem_ || rowsRead_ >= desc_.height) return false;
        const std::size_t width = static_cast<std::size_t>(desc_.width);
        const unsigned char* in = &canvas_.get()[width * 4 * static_cast<std::size_t>(rowsRead_++)];
        const bool grey = desc_.dataType == FRM_DATATYPE_GREY;
        const int step = (grey ? 1 : 3) + desc_.extraSamples;
        unsigned char* out = desc_.extraSamples ? row_.data() : row;
        for (std::size_t x = 0; x < width; ++x, in += 4, out += step) {
            if (grey)
                out[0] = in[0];
            else
                std::memcpy(out, in, 3);
            if (desc_.extraSamples) out[step - 1] = in[3];
        }
        if (desc_.extraSamples) Split(row_.data(), row, false, false);
        return true;
    }

private:
    bool Begin() {
        int error = 0;
        gif_ = DGifOpen(file_, ReadGifBytes, &error);
        return gif_ != nullptr || Fail(Fault::Unreadable, error);
    }
    void Close() {
        if (gif_ != nullptr) DGifCloseFile(gif_, nullptr);
        gif_ = nullptr;
    }

    // Reads up to the next image's description, taking the graphic control
    // block before it. False at the end of the file ('*ended' set) or on failure.
    bool NextImage(FrameControl* control, bool* ended) {
        *control = FrameControl{};
        *ended = false;
        for (;;) {
            GifRecordType record;
            if (DGifGetRecordType(gif_, &record) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
            if (record == TERMINATE_RECORD_TYPE) {
                *ended = true;
                return false;
            }
            if (record == EXTENSION_RECORD_TYPE) {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif_, &code, &block) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
                if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                    control->disposal = (block[1] >> 2) & 7;
                    control->transparent = (block[1] & 1) ? block[4] : -1;
                }
                while (block != nullptr)
                    if (DGifGetExtensionNext(gif_, &block) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
                continue;
            }
            if (record != IMAGE_DESC_RECORD_TYPE) continue;
            if (DGifGetImageDesc(gif_) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
            // giflib keeps a record of every image description read; dropping
            // them as they come keeps memory flat however many images follow.
            GifFreeSavedImages(gif_);
            gif_->ImageCount = 0;
            const GifImageDesc& image = gif_->Image;
            if (image.Width <= 0 || image.Height <= 0 || image.Left < 0 || image.Top < 0)
                return Fail(Fault::Unreadable, "malformed GIF image: it has no rows or columns");
            const ColorMapObject* map = Table();
            if (map == nullptr || map->Colors == nullptr)
                return Fail(Fault::Unreadable, "the GIF image has no colour table");
            return true;
        }
    }

    const ColorMapObject* Table() const {
        return gif_->Image.ColorMap != nullptr ? gif_->Image.ColorMap : gif_->SColorMap;
    }

    // The background colour, blue, green, red, alpha: transparent when the
    // file has none.
    void Background(unsigned char* bgra) const {
        std::memset(bgra, 0, 4);
        const ColorMapObject* map = gif_->SColorMap;
        if (map == nullptr || map->Colors == nullptr || gif_->SBackGroundColor >= map->ColorCount) return;
        const GifColorType& c = map->Colors[gif_->SBackGroundColor];
        bgra[0] = c.Blue;
        bgra[1] = c.Green;
        bgra[2] = c.Red;
        bgra[3] = 255;
    }

    // Counts the images and finds the screen and the kind of page, skipping
    // the pixel data.
    bool Scan() {
        if (!Begin()) return false;
        long width = gif_->SWidth, height = gif_->SHeight;
        long firstLeft = 0, firstTop = 0, firstRight = 0, firstBottom = 0;
        bool grey = true, alpha = false, restored = false, keepsPrevious = false;
        unsigned char background[4];
        Background(background);
        FrameControl control;
        bool ended = false;
        while (NextImage(&control, &ended)) {
            const GifImageDesc& image = gif_->Image;
            const ColorMapObject* map = Table();
            const long right = long{image.Left} + image.Width, bottom = long{image.Top} + image.Height;
            width = std::max(width, right);
            height = std::max(height, bottom);
            if (pages_ == 0) {
                firstLeft = image.Left;
                firstTop = image.Top;
                firstRight = right;
                firstBottom = bottom;
            }
            // The restore of the image before shows through this one.
            if (restored && background[3] == 0) alpha = true;
            if (restored && (background[0] != background[1] || background[1] != background[2])) grey = false;
            const bool transparent = control.transparent >= 0 && control.transparent < std::min(map->ColorCount, 256);
            alpha = alpha || transparent;
            restored = control.disposal == kRestoreBackground && !transparent;
            keepsPrevious = keepsPrevious || control.disposal == kRestorePrevious;
            grey = grey && TableIsGrey(map);
            ++pages_;
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif_, &codeSize, &block) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
            while (block != nullptr)
                if (DGifGetCodeNext(gif_, &block) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
        }
        if (!ended) return false;
        if (pages_ == 0) return Fail(Fault::Unreadable, "the GIF file holds no image");
        if (width > kMaxWidth) return Fail(Fault::Unsupported, TooWideText());
        if (!WithinReaderLimits(width, height, pages_, &problem_)) return false;
        // The screen, and for disposal 3 at most as much again.
        if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 * (keepsPrevious ? 2 : 1) >
            kMaxReaderBuffer)
            return Fail(Fault::Unsupported, "GIF images this large are not handled");
        const bool covers = firstLeft == 0 && firstTop == 0 && firstRight == width && firstBottom == height;
        desc_.format = &FindFormat("gif");
        desc_.stored.compression = "LZW";
        desc_.stored.colour = "palettes (each image's own or the file's) expanded";
        desc_.width = static_cast<int>(width);
        desc_.height = static_cast<int>(height);
        desc_.dataType = grey ? FRM_DATATYPE_GREY : FRM_DATATYPE_RGB;
        desc_.extraSamples = alpha || !covers ? 1 : 0;
        Close();
        return true;
    }

    // Undoes what the page's image asked to be undone before the next one.
    void Dispose() {
        const std::size_t width = static_cast<std::size_t>(desc_.width);
        const std::size_t rowBytes = static_cast<std::size_t>(frameWidth_) * 4;
        if (control_.disposal == kRestoreBackground) {
            unsigned char fill[4];
            Background(fill);
            if (frameTransparent_) std::memset(fill, 0, 4);
            for (int y = 0; y < frameHeight_; ++y) {
                unsigned char* at = &canvas_.get()[((frameTop_ + y) * width + frameLeft_) * 4];
                for (int x = 0; x < frameWidth_; ++x) std::memcpy(at + x * 4, fill, 4);
            }
        } else if (control_.disposal == kRestorePrevious) {
            for (int y = 0; y < frameHeight_; ++y)
                std::memcpy(&canvas_.get()[((frameTop_ + y) * width + frameLeft_) * 4], &previous_[y * rowBytes],
                            rowBytes);
        }
    }

    // Reads the next image and draws it on the screen.
    bool DrawNext() {
        drawing_ = page_ + 2;
        bool ended = false;
        if (!NextImage(&control_, &ended)) {
            if (ended) return Fail(Fault::Unreadable, "the file changed while it was read");
            return false;
        }
        if (gif_->Image.Left + long{gif_->Image.Width} > desc_.width ||
            gif_->Image.Top + long{gif_->Image.Height} > desc_.height)
            return Fail(Fault::Unreadable, "the file changed while it was read");
        ++page_;
        const GifImageDesc& image = gif_->Image;
        const ColorMapObject* map = Table();
        const int count = std::min(map->ColorCount, 256);
        unsigned char colours[256][4] = {};
        for (int i = 0; i < count; ++i) {
            const GifColorType& c = map->Colors[i];
            colours[i][0] = c.Blue;
            colours[i][1] = c.Green;
            colours[i][2] = c.Red;
            colours[i][3] = 255;
        }
        const int transparent = control_.transparent < count ? control_.transparent : -1;
        frameTransparent_ = transparent >= 0;
        frameLeft_ = image.Left;
        frameTop_ = image.Top;
        frameWidth_ = image.Width;
        frameHeight_ = image.Height;
        const std::size_t width = static_cast<std::size_t>(desc_.width);
        const std::size_t rowBytes = static_cast<std::size_t>(frameWidth_) * 4;
        if (control_.disposal == kRestorePrevious) {
            previous_.resize(rowBytes * frameHeight_);
            for (int y = 0; y < frameHeight_; ++y)
                std::memcpy(&previous_[y * rowBytes], &canvas_.get()[((frameTop_ + y) * width + frameLeft_) * 4],
                            rowBytes);
        }

        // Interlaced rows come in four passes: every eighth row from 0, every
        // eighth from 4, every fourth from 2, every second from 1.
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
        const int passes = image.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = image.Interlace ? kStart[pass] : 0, step = image.Interlace ? kStep[pass] : 1;
            for (int y = start; y < image.Height; y += step) {
                if (DGifGetLine(gif_, line.data(), image.Width) != GIF_OK) return Fail(Fault::Unreadable, gif_->Error);
                unsigned char* at = &canvas_.get()[((frameTop_ + y) * width + frameLeft_) * 4];
                for (int x = 0; x < image.Width; ++x, at += 4) {
                    if (line[x] >= count)
                        return Fail(Fault::Unreadable, "a pixel's colour index " + std::to_string(line[x]) +
                                                           " is beyond the colour table");
                    // A transparent pixel leaves the screen as it is, but
                    // where that is transparent too it takes its colour, so
                    // that a still image keeps the colours under its alpha.
                    if (line[x] != transparent)
                        std::memcpy(at, colours[line[x]], 4);
                    else if (at[3] == 0)
                        std::memcpy(at, colours[line[x]], 3);
                }
            }
        }
        if (page_ + 1 == pages_) {
            Close();
            std::fclose(file_);
            file_ = nullptr;
        }
        return true;
    }

    bool Fail(Fault fault, int gifError) {
        const char* text = GifErrorString(gifError);
        if (gifError == D_GIF_ERR_READ_FAILED)
            text = file_ != nullptr && std::ferror(file_) ? std::strerror(errno) : "file is truncated";
        return Fail(fault, std::string(text != nullptr ? text : "unreadable GIF file"));
    }
    bool Fail(Fault fault, const std::string& text) {
        // A fault past the first page says which image it is in.
        problem_.Set(fault, drawing_ > 1 ? "image " + std::to_string(drawing_) + ": " + text : text);
        return false;
    }

    std::FILE* file_;
    long start_ = 0;  // where the file's bytes begin in 'file_'
    GifFileType* gif_ = nullptr;
    int pages_ = 0;                  // the images the file holds
    int page_ = -1;                  // the page drawn, from 0
    int drawing_ = 0;                // the image being read, from 1; 0 while counting
    FrameControl control_;           // the drawn image's graphic control
    bool frameTransparent_ = false;  // whether it has a transparent colour
    int frameLeft_ = 0, frameTop_ = 0, frameWidth_ = 0, frameHeight_ = 0;  // where it lies on the screen
    std::unique_ptr<unsigned char, decltype(&std::free)> canvas_{nullptr,
                                                                 &std::free};  // the screen: blue, green, red, alpha
    std::vector<unsigned char> previous_;  // for disposal 3: the screen under the drawn image's rectangle
    std::vector<unsigned char> row_;       // one row with alpha
    int rowsRead_ = 0;
};

}  // namespace

std::unique_ptr<ImageReader> OpenGif(const std::string&, std::FILE* file, Problem* problem) {
    return OpenCodecReader<GifReader>(problem, file);
}

}  // namespace images
