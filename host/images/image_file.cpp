// What every codec shares: sample splitting, the extra-row queue, file types
// by name and by content, and opening files for the codecs.
#include "image_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "formats.h"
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
    // One colour sample has no order to reverse, so grey rows take this path even when 'swap' is
    // set. Both steps must equal 'colour': an extra sample on either side would make the block
    // copy carry alpha into the row or leave no gap for it.
    if (!invert && !(swap && colour > 1) && inStep == colour && outStep == colour) {
        std::memcpy(out, in, width * static_cast<std::size_t>(colour));
        return;
    }
    // SwapThreeSamples is given no steps, so it only fits pixels packed three bytes apart on both
    // sides; RGB with alpha on either side goes to the loop below.
    if (!invert && swap && colour == 3 && inStep == 3 && outStep == 3) {
        SwapThreeSamples(in, out, width);
        return;
    }
    // With alpha in the input, 'inStep' is 4 and 'outStep' 3: the bytes 10, 20, 30, 99 come out as
    // 30, 20, 10, and the 99 is stepped over for the caller to fetch.
    if (!invert && swap && colour == 3) {
        for (std::size_t x = 0; x < width; ++x, in += inStep, out += outStep) {
            unsigned char first = in[0];
            out[0] = in[2];
            out[1] = in[1];
            out[2] = first;
        }
        return;
    }
    // What is left comes here: inverted samples, four samples in reverse order, and unswapped
    // pixels with a gap on either side.
    for (std::size_t x = 0; x < width; ++x, in += inStep, out += outStep) {
        for (int c = 0; c < colour; ++c) {
            // For CMYK with 'swap', output sample 0 takes input sample 3, 1 takes 2, and so on;
            // inversion comes after the pick, so 0 becomes 255 and 200 becomes 55.
            unsigned char v = in[swap ? colour - 1 - c : c];
            out[c] = invert ? static_cast<unsigned char>(255 - v) : v;
        }
    }
}

}  // namespace

// A data type that is neither RGB nor CMYK counts as one sample. Row sizes and pixel steps
// throughout these classes are built on this number.
int ColourSamples(FRMDATATYPE dataType) {
    return dataType == FRM_DATATYPE_RGB ? 3 : dataType == FRM_DATATYPE_CMYK ? 4 : 1;
}

const char* DataTypeName(FRMDATATYPE dataType) {
    return dataType == FRM_DATATYPE_RGB ? "RGB" : dataType == FRM_DATATYPE_CMYK ? "CMYK" : "grey";
}

#ifdef IMAGES_HAS_THREADS
// The guard is a local variable, so the lock lasts until the calling method returns. The mutex is
// not recursive: a method that holds it must read the fields directly, as Push does with bits_,
// and not call Bits() or Count().
#define ROWS_LOCK() std::lock_guard<std::mutex> lock(mutex_)
#else
// Still an expression, so that ROWS_LOCK(); stays a valid statement without threads.
#define ROWS_LOCK() (void)0
#endif

// The bytes are copied, which lets Split and Split16 refill the same extraRow_ for the next row.
// The row's depth is fixed here, so a later SetBits does not change how it is read back.
void ExtraRows::Push(const unsigned char* samples, std::size_t bytes, int bits) {
    ROWS_LOCK();
    rows_.push_back(Row{bits > 0 ? bits : bits_, std::vector<unsigned char>(samples, samples + bytes)});
}

std::size_t ExtraRows::Count() const {
    ROWS_LOCK();
    return rows_.size();
}

// Copies the shorter of the two lengths: a longer 'out' keeps its old tail, and the rest of a
// longer row is lost with it. The row's depth is not reported; PopRow is the call that gives it.
bool ExtraRows::Pop(unsigned char* out, std::size_t bytes) {
    ROWS_LOCK();
    if (rows_.empty()) return false;
    std::vector<unsigned char>& front = rows_.front().samples;
    std::memcpy(out, front.data(), std::min(bytes, front.size()));
    rows_.pop_front();
    return true;
}

bool ExtraRows::PopRow(std::vector<unsigned char>* row, int* bits) {
    ROWS_LOCK();
    if (rows_.empty()) return false;
    // Swapping hands over the samples without a copy. The caller's former buffer lands in the
    // queue's entry and is freed by pop_front, so the depth must also be read before that call.
    row->swap(rows_.front().samples);
    *bits = rows_.front().bits;
    rows_.pop_front();
    return true;
}

void ExtraRows::SetBits(int bits) {
    ROWS_LOCK();
    bits_ = bits;
}

int ExtraRows::Bits() const {
    ROWS_LOCK();
    return bits_;
}

// The default reads on from wherever ReadRow stands and does not look at band.first, so bands must
// be asked for in order. When row r fails, the rows before it are already filled.
bool ImageReader::ReadBand(RowBand& band, Problem* problem) {
    // Widened before multiplying, so the offsets are computed in size_t too. For 100 RGB pixels a
    // row is 300 bytes, and row 2 of the band starts at byte 600.
    const std::size_t rowBytes = static_cast<std::size_t>(desc_.width) * ColourSamples(desc_.dataType);
    for (int r = 0; r < band.count; ++r)
        if (!ReadRow(band.rows + rowBytes * r)) {
            // The reader's own reason replaces whatever '*problem' held, while Set only fills in a
            // problem that has none yet.
            if (problem_)
                *problem = problem_;
            else
                problem->Set(Fault::Unreadable, "read failed");
            return false;
        }
    return true;
}

// Works from band.rows and ignores band.encoded, so a writer that compresses in EncodeBand has to
// override this. Rows before the failing one have already been written.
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

// Colour samples go to 'row' and the extras, if a queue is attached, to the queue, one entry a
// row. 'swap' and 'invert' touch the colour samples only; extras keep their order and values.
// Without a queue they are dropped.
void ImageReader::Split(const unsigned char* pixels, unsigned char* row, bool swap, bool invert) {
    const int colour = ColourSamples(desc_.dataType);
    const int extra = desc_.extraSamples;
    const int step = colour + extra;
    const std::size_t width = static_cast<std::size_t>(desc_.width);
    if (extras_ != nullptr && extra > 0) extraRow_.resize(width * extra);
    CopyColour(pixels, step, row, colour, colour, width, swap, invert);
    if (extras_ != nullptr && extra > 0) {
        // Extras follow the colour samples of their pixel: for RGB with one alpha the step is 4,
        // so pixel 2 has its alpha at byte 2 * 4 + 3 = 11, and it goes to byte 2 of extraRow_.
        for (std::size_t x = 0; x < width; ++x) std::memcpy(&extraRow_[x * extra], pixels + x * step + colour, extra);
        extras_->Push(extraRow_.data(), extraRow_.size(), 8);
    }
}

// The reader keeps only the pointer, so the queue must outlive the reading. The depth set here is
// the one a Push without its own depth uses; Split and Split16 name theirs.
void ImageReader::CarryExtras(ExtraRows* rows) {
    extras_ = rows;
    if (rows != nullptr) rows->SetBits(desc_.bitsPerSample > 8 ? 16 : 8);
}

void ImageReader::Split16(const uint16_t* pixels, unsigned char* row, bool swap) {
    const int colour = ColourSamples(desc_.dataType);
    const int extra = desc_.extraSamples;
    const int step = colour + extra;
    const std::size_t width = static_cast<std::size_t>(desc_.width);
    for (std::size_t x = 0; x < width; ++x, pixels += step, row += colour)
        for (int c = 0; c < colour; ++c) row[c] = To8Bit(pixels[swap ? colour - 1 - c : c]);
    if (extras_ == nullptr || extra <= 0) return;
    // The colour loop has moved 'pixels' past the row's end; this brings it back to the first
    // pixel, which the extras' offsets count from.
    pixels -= width * step;
    // extraRow_ holds bytes, so sizes and offsets are doubled: 100 pixels with one alpha need 200
    // bytes.
    extraRow_.resize(width * extra * sizeof(uint16_t));
    for (std::size_t x = 0; x < width; ++x)
        std::memcpy(&extraRow_[x * extra * sizeof(uint16_t)], pixels + x * step + colour, extra * sizeof(uint16_t));
    extras_->Push(extraRow_.data(), extraRow_.size(), 16);
}

namespace {

// Extra sample 'i' of a queued row, at 8 or 16 bits as asked, whatever the
// depth it was queued at.
uint16_t QueuedExtra(const std::vector<unsigned char>& row, bool queued16, std::size_t i, bool want16) {
    // An 8-bit sample of 200 asked for at 16 bits becomes 200 * 257 = 51400; going the other way,
    // (51400 + 128) / 257 gives 200 again.
    if (!queued16) return want16 ? To16Bit(row[i]) : row[i];
    uint16_t v;
    // The row is a byte vector, so a 16-bit sample is copied out of bytes 2i and 2i + 1 instead of
    // being read through a cast pointer.
    std::memcpy(&v, &row[i * sizeof v], sizeof v);
    return want16 ? v : To8Bit(v);
}

}  // namespace

// Output pixels are 'keepExtras' wide beyond the colour samples, but the queued row is laid out by
// desc_.extraSamples. 'keepExtras' must therefore not exceed that count when a row is queued, or a
// pixel would take its neighbour's samples.
void ImageWriter::Join(const unsigned char* row, unsigned char* pixels, int keepExtras, bool swap, bool invert) {
    const int colour = ColourSamples(desc_.dataType);
    const int extra = desc_.extraSamples;
    const int step = colour + keepExtras;
    const std::size_t width = static_cast<std::size_t>(desc_.width);
    bool haveExtras = false;
    int bits = 8;
    // The row is taken even when 'keepExtras' is 0, so that the queue stays in step with the rows
    // written.
    if (extra > 0 && extras_ != nullptr) haveExtras = extras_->PopRow(&extraRow_, &bits);
    const bool queued16 = bits > 8;
    // Brings the row to the length the loop below indexes; a shorter one is filled up with zeros.
    if (haveExtras) extraRow_.resize(width * extra * (queued16 ? 2 : 1));
    CopyColour(row, colour, pixels, step, colour, width, swap, invert);
    for (std::size_t x = 0; x < width && keepExtras > 0; ++x) {
        unsigned char* p = pixels + x * step + colour;
        for (int e = 0; e < keepExtras; ++e)
            p[e] =
                haveExtras ? static_cast<unsigned char>(QueuedExtra(extraRow_, queued16, x * extra + e, false)) : 255;
    }
}

// Follows Join's steps with 16-bit output and without inversion. The queued row may be of either
// depth, since QueuedExtra converts it.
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
        // Multiplying by 257 spreads the 8-bit range over the whole 16-bit one: 128 becomes 32896
        // and 255 becomes 65535.
        for (int c = 0; c < colour; ++c) p[c] = To16Bit(row[swap ? colour - 1 - c : c]);
        for (int e = 0; e < keepExtras; ++e)
            p[colour + e] = haveExtras ? QueuedExtra(extraRow_, queued16, x * extra + e, true) : 65535;
    }
}

// Depth and maxval are lowered, never raised: a maxval of 1000 becomes 255, one of 100 stays. The
// description is taken by value, so the caller's own is unchanged.
ImageDesc AtMost8Bits(ImageDesc desc) {
    desc.bitsPerSample = std::min(desc.bitsPerSample, 8);
    if (desc.pnmMaxval > 255) desc.pnmMaxval = 255;
    return desc;
}

// A format with several pages overrides this. Since Set keeps the first fault, an earlier failure
// of the writer stays the one reported.
bool ImageWriter::NextPage(const ImageDesc& /*desc*/) {
    problem_.Set(Fault::Unsupported, "the output's type holds one page only");
    return false;
}

std::optional<FileType> TypeFromExtension(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "scans.v2/page" has its dot at 5 and its
    // slash at 8, so it has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    const Format* format = FormatForName(path.substr(dot + 1));
    return format ? std::optional<FileType>(format->type) : std::nullopt;
}

const char* TypeName(FileType type) { return FindFormat(type).name; }

std::string TypeExtension(FileType type) { return std::string(".") + FindFormat(type).Extension(); }

bool TypeAvailable(FileType type) { return FindFormat(type).Available(); }

namespace {

std::string NotHandled(const Format& format) {
    return std::string(format.name) + " files are not handled by this build";
}

// "; write PNG or TIFF": the lossless formats this build writes that hold
// an image like 'desc', or nothing when there are none.
std::string WriteInstead(const ImageDesc& desc) {
    // An empty list gives an empty string, so callers can append the result to any message without
    // checking.
    const std::string list = LosslessFormatsFor(desc);
    return list.empty() ? std::string() : "; write " + list;
}

}  // namespace

// The first bytes choose the format; the path's extension serves only to word the message when no
// format matches.
std::unique_ptr<ImageReader> OpenImage(const std::string& path, Problem* problem) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        // errno is read at once, before another library call can change it.
        problem->Set(Fault::Unreadable, std::strerror(errno));
        return nullptr;
    }
    // A file shorter than the buffer leaves zeros after its 'n' bytes, so 'n' is passed along to
    // tell file content from filler.
    unsigned char head[12] = {};
    std::size_t n = std::fread(head, 1, sizeof head, file);
    // A folder opens but cannot be read: say so rather than call it empty.
    const int readError = std::ferror(file) ? errno : 0;
    const Format* format = FormatForContent(head, n);
    if (format == nullptr) {
        // Closing may change errno, which is why the read error was saved before this point.
        std::fclose(file);
        std::optional<FileType> named = TypeFromExtension(path);
        if (n == 0 && readError)
            problem->Set(Fault::Unreadable, std::strerror(readError));
        else if (n == 0)
            problem->Set(Fault::Unreadable, "empty file");
        else if (named)
            problem->Set(Fault::Unreadable, std::string("not a ") + TypeName(*named) + " file");
        else
            problem->Set(Fault::Unreadable, "not a " + FormatList(false) + " file");
        return nullptr;
    }
    if (!format->Available()) {
        std::fclose(file);
        problem->Set(Fault::Unsupported, NotHandled(*format));
        return nullptr;
    }
    // The check has consumed up to 12 bytes; the codec must start at the first one.
    std::rewind(file);
    // A format that seeks gets a null 'file' and has only the path to open; the others are handed
    // the open file, which is not closed here after that.
    if (format->seeks) {
        std::fclose(file);
        file = nullptr;
    }
    return format->open(path, file, problem);
}

namespace {

// Whether 'format' is available and holds an image like 'desc'; false with
// the reason in 'problem' when not.
bool CanWrite(const Format& format, const ImageDesc& desc, Problem* problem) {
    // The checks run from general to particular and the first that fails gives the reason. A
    // format that can be read but not written gets a suggestion of others; one that can do neither
    // is reported as not handled.
    if (!format.Writable()) {
        problem->Set(Fault::Unsupported,
                     format.Readable() ? std::string(format.name) + " files are read, not written" + WriteInstead(desc)
                                       : NotHandled(format));
        return false;
    }
    if (desc.width <= 0 || desc.height <= 0) {
        problem->Set(Fault::Unsupported, "an image needs at least one row and one column");
        return false;
    }
    if (!format.Holds(desc.dataType)) {
        problem->Set(Fault::Unsupported, std::string(format.name) + " files cannot hold " +
                                             DataTypeName(desc.dataType) + " images" + WriteInstead(desc));
        return false;
    }
    // Two cases need different words: a format without alpha at all, and one that has it beside
    // some data types only, which are then collected for the message.
    if (desc.extraSamples > 0 && !format.HoldsAlpha(desc.dataType)) {
        if (format.alphaTypes == 0) {
            problem->Set(Fault::Unsupported, std::string(format.name) + " files cannot hold the image's alpha channel" +
                                                 WriteInstead(desc));
        } else {
            std::vector<std::string> kinds;
            for (FRMDATATYPE type : {FRM_DATATYPE_GREY, FRM_DATATYPE_RGB, FRM_DATATYPE_CMYK})
                if (format.HoldsAlpha(type)) kinds.push_back(DataTypeName(type));
            problem->Set(Fault::Unsupported, std::string(format.name) + " files hold alpha beside " +
                                                 JoinWithOr(kinds) + " only" + WriteInstead(desc));
        }
        return false;
    }
    // Alpha beside this data type is possible, so only the count is left to check: two extra
    // samples are refused where the format holds one.
    if (desc.extraSamples > format.extraSamples) {
        problem->Set(Fault::Unsupported, std::string(format.name) + " files hold one alpha channel, not " +
                                             std::to_string(desc.extraSamples) + " extra samples" + WriteInstead(desc));
        return false;
    }
    return true;
}

// 'desc' at a depth 'format' stores: a format without 16-bit samples gets
// the image's 8-bit values.
ImageDesc StoredDepth(const Format& format, const ImageDesc& desc) {
    // 'depths' is a set of bits, so a format that stores 8 and 16 bits keeps the description as it
    // is, whichever depth that has.
    return format.depths & kDepth16 ? desc : AtMost8Bits(desc);
}

}  // namespace

ImageDesc DescForName(FileType type, const std::string& name, ImageDesc desc) {
    if (type != FileType::Pnm) return desc;
    std::string lower = name;
    // tolower is undefined for negative values other than EOF, which a plain char above 127 may
    // be, hence the cast to unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool narrow = lower == "pbm" || lower == "pgm" || lower == "ppm";
    if (narrow) {
        // "pgm" and "ppm" clear the flag as well, so a bilevel input saved under those names is no
        // longer marked so. A PAM form gives way to the binary one, while other forms stay.
        desc.pnmBilevel = lower == "pbm";
        if (desc.pnmForm == PnmForm::Pam) desc.pnmForm = PnmForm::Binary;
    }
    if (lower == "pam") desc.pnmForm = PnmForm::Pam;
    return desc;
}

bool TypeCanHold(FileType type, const ImageDesc& desc, Problem* problem) {
    return CanWrite(FindFormat(type), desc, problem);
}

std::unique_ptr<ImageWriter> CreateImage(const std::string& path, FileType type, const ImageDesc& desc,
                                         ExtraRows* extras, Problem* problem) {
    const Format& format = FindFormat(type);
    // Must come before fopen: "w+b" empties an existing file, and a refused image should leave it
    // as it was.
    if (!CanWrite(format, desc, problem)) return nullptr;
    // Open for reading too: a TIFF writer reads back its earlier pages' links.
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (file == nullptr) {
        problem->Set(Fault::WriteFailed, std::strerror(errno));
        return nullptr;
    }
    return format.create(file, path, StoredDepth(format, desc), extras, problem);
}

std::unique_ptr<ImageWriter> CreateImageOn(std::FILE* file, const std::string& name, FileType type,
                                           const ImageDesc& desc, ExtraRows* extras, Problem* problem) {
    const Format& format = FindFormat(type);
    if (!CanWrite(format, desc, problem)) {
        // The file is the callee's from the moment of the call, so a refusal closes it here and
        // the caller must not close it again.
        std::fclose(file);
        return nullptr;
    }
    return format.create(file, name, StoredDepth(format, desc), extras, problem);
}

}  // namespace images
