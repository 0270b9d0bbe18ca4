// What ImageReader and ImageWriter do for every codec: split a file's
// interleaved samples into a frame row and its extra samples, join them back,
// and read or write a band, or refuse a second page, where a codec does not.
#include <cstring>

#include "image_file.h"
#include "sample_order.h"

namespace images {

namespace {

// Copies the colour samples of 'width' pixels, a pixel every 'inStep' bytes
// of 'in' to one every 'outStep' bytes of 'out', reversing their order when
// 'swap' (RGB files against the frame's blue, green, red) and inverting them
// when 'invert'. The usual cases, a plain copy and a three-byte swap, get
// loops of their own (the swap of packed pixels a shuffle kernel): on large
// files this is most of the host's own work.
void CopyColour(const unsigned char* in, int inStep, unsigned char* out, int outStep, int colour, std::size_t width,
                bool swap, bool invert) {
    // One colour sample has no order to reverse, so a grey row with 'swap' set still takes this
    // copy; equal steps mean neither side carries extra samples.
    if (!invert && !(swap && colour > 1) && inStep == colour && outStep == colour) {
        std::memcpy(out, in, width * static_cast<std::size_t>(colour));
        return;
    }
    if (!invert && swap && colour == 3 && inStep == 3 && outStep == 3) {
        SwapThreeSamples(in, out, width);
        return;
    }
    if (!invert && swap && colour == 3) {
        for (std::size_t x = 0; x < width; ++x, in += inStep, out += outStep) {
            // The first sample is held back because out[0] is written before it is needed, which
            // matters when both pointers name the same pixel.
            unsigned char first = in[0];
            out[0] = in[2];
            out[1] = in[1];
            out[2] = first;
        }
        return;
    }
    for (std::size_t x = 0; x < width; ++x, in += inStep, out += outStep) {
        for (int c = 0; c < colour; ++c) {
            unsigned char v = in[swap ? colour - 1 - c : c];
            out[c] = invert ? static_cast<unsigned char>(255 - v) : v;
        }
    }
}

}  // namespace

// Rows lie packed in the band at width times colour samples, without extras. The first failing row
// ends the loop with the earlier rows already filled; a band of no rows succeeds without a read.
bool ImageReader::ReadBand(RowBand& band, Problem* problem) {
    const std::size_t rowBytes = static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType);
    for (int r = 0; r < band.count; ++r)
        if (!ReadRow(band.rows + rowBytes * r)) {
            // The codec's own reason wins; the general one stands in when ReadRow failed without
            // setting any.
            if (problem_)
                *problem = problem_;
            else
                problem->Set(Fault::Unreadable, "read failed");
            return false;
        }
    return true;
}

// Rows before a failing one have already gone to WriteRow, so false can leave the output partly
// written.
bool ImageWriter::CommitBand(RowBand& band, Problem* problem) {
    const std::size_t rowBytes = static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType);
    for (int r = 0; r < band.count; ++r)
        if (!WriteRow(band.rows + rowBytes * r)) {
            if (problem_)
                *problem = problem_;
            else
                problem->Set(Fault::WriteFailed, "write failed");
            return false;
        }
    return true;
}

// Takes one row of 8-bit pixels as the file interleaves them. The colour goes to 'row'; the extras
// go to the queue if CarryExtras set one and are dropped otherwise. 'swap' and 'invert' touch
// colour alone.
void ImageReader::Split(const unsigned char* pixels, unsigned char* row, bool swap, bool invert) {
    const int colour = ColourSamples(desc_.dataType);
    const int extra = desc_.extraSamples;
    const int step = colour + extra;
    const std::size_t width = static_cast<std::size_t>(desc_.width);
    if (extras_ != nullptr && extra > 0) extraRow_.resize(width * extra);
    CopyColour(pixels, step, row, colour, colour, width, swap, invert);
    if (extras_ != nullptr && extra > 0) {
        // With three colour samples and one extra the step is 4, so pixel 2's extra comes from
        // byte 2 * 4 + 3 = 11 and lands in extraRow_[2].
        for (std::size_t x = 0; x < width; ++x) std::memcpy(&extraRow_[x * extra], pixels + x * step + colour, extra);
        extras_->Push(extraRow_.data(), extraRow_.size(), 8);
    }
}

// The queue is told one of two depths: a file of 1 to 8 bits a sample counts as 8, anything deeper
// as 16. Null makes Split and Split16 drop the extras.
void ImageReader::CarryExtras(ExtraRows* rows) {
    extras_ = rows;
    if (rows != nullptr) rows->SetBits(desc_.bitsPerSample > 8 ? 16 : 8);
}

// Hands 'deep' to Split16 through deepOut_, since ReadRow has no parameter for it. A codec whose
// ReadRow does not go through Split16 leaves deepFilled_ false, and the row is then widened from
// its 8-bit samples.
bool ImageReader::ReadRowDeep(unsigned char* row, uint16_t* deep) {
    deepOut_ = deep;
    // Cleared for each row, or a flag left by an earlier row would suppress the widening below.
    deepFilled_ = false;
    const bool read = ReadRow(row);
    // A later plain ReadRow must not write into this caller's buffer.
    deepOut_ = nullptr;
    if (read && !deepFilled_) {
        const std::size_t samples = static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType);
        for (std::size_t i = 0; i < samples; ++i) deep[i] = To16Bit(row[i]);
    }
    return read;
}

// The 16-bit counterpart of Split: 'row' gets the colour reduced to 8 bits, and during ReadRowDeep
// the full samples are kept as well, in the same order.
void ImageReader::Split16(const uint16_t* pixels, unsigned char* row, bool swap) {
    const int colour = ColourSamples(desc_.dataType);
    const int extra = desc_.extraSamples;
    const int step = colour + extra;
    const std::size_t width = static_cast<std::size_t>(desc_.width);
    for (std::size_t x = 0; x < width; ++x, pixels += step, row += colour)
        for (int c = 0; c < colour; ++c) row[c] = To8Bit(pixels[swap ? colour - 1 - c : c]);
    if (deepOut_ != nullptr) {
        // The loop above moved 'pixels' past the row's end, so this steps back to its first pixel;
        // the extras below do the same.
        const uint16_t* p = pixels - width * step;
        for (std::size_t x = 0; x < width; ++x, p += step)
            for (int c = 0; c < colour; ++c) deepOut_[x * colour + c] = p[swap ? colour - 1 - c : c];
        deepFilled_ = true;
    }
    if (extras_ == nullptr || extra <= 0) return;
    pixels -= width * step;
    // extraRow_ holds bytes, so 16-bit extras need two each: 10 pixels with one extra take 20
    // bytes, and Push is given that byte count.
    extraRow_.resize(width * extra * sizeof(uint16_t));
    for (std::size_t x = 0; x < width; ++x)
        std::memcpy(&extraRow_[x * extra * sizeof(uint16_t)], pixels + x * step + colour, extra * sizeof(uint16_t));
    extras_->Push(extraRow_.data(), extraRow_.size(), 16);
}

namespace {

// Extra sample 'i' of a queued row, at 8 or 16 bits as asked, whatever the
// depth it was queued at.
uint16_t QueuedExtra(const std::vector<unsigned char>& row, bool queued16, std::size_t i, bool want16) {
    if (!queued16) return want16 ? To16Bit(row[i]) : row[i];
    uint16_t v;
    // The row is a vector of bytes, so the sample is copied out rather than read through a
    // uint16_t pointer.
    std::memcpy(&v, &row[i * sizeof v], sizeof v);
    return want16 ? v : To8Bit(v);
}

}  // namespace

// Builds one row of 8-bit file pixels. 'keepExtras' is how many extras a pixel gets in the file
// and must not exceed extraSamples when queued ones are used. The queue is popped even when it is
// 0, one row for each call.
void ImageWriter::Join(const unsigned char* row, unsigned char* pixels, int keepExtras, bool swap, bool invert) {
    const int colour = ColourSamples(desc_.dataType);
    const int extra = desc_.extraSamples;
    const int step = colour + keepExtras;
    const std::size_t width = static_cast<std::size_t>(desc_.width);
    bool haveExtras = false;
    int bits = 8;
    if (extra > 0 && extras_ != nullptr) haveExtras = extras_->PopRow(&extraRow_, &bits);
    const bool queued16 = bits > 8;
    // Gives the row the exact size the indexing below relies on, whatever length was popped: 100
    // pixels with one 16-bit extra make 200 bytes.
    if (haveExtras) extraRow_.resize(width * extra * (queued16 ? 2 : 1));
    CopyColour(row, colour, pixels, step, colour, width, swap, invert);
    for (std::size_t x = 0; x < width && keepExtras > 0; ++x) {
        unsigned char* p = pixels + x * step + colour;
        // The queued row is indexed by the image's 'extra', not by 'keepExtras', so dropping some
        // extras does not shift later pixels. Without a queued row the samples become 255.
        for (int e = 0; e < keepExtras; ++e)
            p[e] =
                haveExtras ? static_cast<unsigned char>(QueuedExtra(extraRow_, queued16, x * extra + e, false)) : 255;
    }
}

// Like Join, for 16-bit pixels: 8-bit extras are widened, and missing ones become 65535.
void ImageWriter::Join16(const unsigned char* row, uint16_t* pixels, int keepExtras, bool swap) {
    const int colour = ColourSamples(desc_.dataType);
    const int extra = desc_.extraSamples;
    const int step = colour + keepExtras;
    const std::size_t width = static_cast<std::size_t>(desc_.width);
    bool haveExtras = false;
    int bits = 8;
    if (extra > 0 && extras_ != nullptr) haveExtras = extras_->PopRow(&extraRow_, &bits);
    const bool queued16 = bits > 8;
    if (haveExtras) extraRow_.resize(width * extra * (queued16 ? 2 : 1));
    for (std::size_t x = 0; x < width; ++x, row += colour) {
        uint16_t* p = pixels + x * step;
        // Set during WriteRowDeep alone; otherwise the colour is widened from the 8-bit row.
        const uint16_t* deep = deepIn_ != nullptr ? deepIn_ + x * colour : nullptr;
        for (int c = 0; c < colour; ++c) {
            const int from = swap ? colour - 1 - c : c;
            p[c] = deep != nullptr ? deep[from] : To16Bit(row[from]);
        }
        for (int e = 0; e < keepExtras; ++e)
            p[colour + e] = haveExtras ? QueuedExtra(extraRow_, queued16, x * extra + e, true) : 65535;
    }
}

// The default for codecs that do not override it: it sets the reason and writes nothing.
bool ImageWriter::NextPage(const ImageDesc& /*desc*/) {
    problem_.Set(Fault::Unsupported, "the output's type holds one page only");
    return false;
}

// Passes 'deep' to Join16 through deepIn_ for this one WriteRow and clears it afterwards, so no
// later row reads a stale pointer. A codec that joins its rows with Join ignores it and writes
// from 'row'.
bool ImageWriter::WriteRowDeep(const unsigned char* row, const uint16_t* deep) {
    deepIn_ = deep;
    const bool written = WriteRow(row);
    deepIn_ = nullptr;
    return written;
}

}  // namespace images
