// Image files read and written one row at a time.
//
//   OpenImage(path, &problem)      -> reader of a file of any format in formats.h
//   CreateImage(path, format, desc, extras, &problem) -> writer of such a file (format: a row of formats.h)
//   reader->ReadRow(row)           -> next row in frame layout (see below)
//   writer->WriteRow(row); writer->Finish()
//
// Rows are in the frame library's layout: grey one byte a pixel
// (FRM_DATATYPE_GREY), RGB three bytes stored blue, green, red
// (FRM_DATATYPE_RGB), CMYK four bytes stored cyan, magenta, yellow, black
// with 255 meaning full ink (FRM_DATATYPE_CMYK). Samples beyond
// the colour ones (alpha) are not part of a row: the reader queues them in an
// ExtraRows and the writer takes them back, so they come out as they went in.
//
// Every call that can fail returns null or false and leaves the reason in a
// Problem: what went wrong, in one line, and which kind of fault it was.
//
// Rows always carry 8-bit samples. A file with deeper samples (16 bits, or a
// PNM maxval above 255) is read as the nearest 8-bit value of each sample and
// described with bitsPerSample 16, so that a writer given that description
// writes 16-bit samples again (0 and 255 become 0 and 65535). Extra samples
// travel at the file's depth and so come out exactly as they went in, and
// ReadRowDeep and WriteRowDeep carry a row's colour samples at 16 bits beside
// it, for a caller that keeps part of a deep input whole.
// PNG palette, low-bit-depth grey and transparency chunks are expanded
// exactly to 8-bit grey, RGB and alpha, and interlaced PNG images are read
// whole (their passes cover every row); TIFF palette images are expanded to
// RGB, bilevel and low-bit grey to 8-bit grey, YCbCr to RGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kelfrm40/file_frame.h"
#include "metadata.h"

// The Windows cross build's C++ runtime has no threads, and needs no locks.
#if defined(_GLIBCXX_HAS_GTHREADS) || !defined(__GLIBCXX__)
#include <mutex>
#define IMAGES_HAS_THREADS 1
#endif

namespace images {

struct Format;  // a row of the format table (formats.h)

enum class Fault {
    None,
    Unreadable,   // missing, not an image, truncated or corrupt
    Unsupported,  // an image, but of a kind this tool does not handle
    WriteFailed,  // the output could not be created or written
};

struct Problem {
    Fault fault = Fault::None;
    std::string text;
    void Set(Fault f, std::string t) {
        if (fault == Fault::None) {
            fault = f;
            text = std::move(t);
        }
    }
    explicit operator bool() const { return fault != Fault::None; }
};

// How a file stores its image beyond what ImageDesc says, as its reader
// found it, for the same format's writer to keep: a TIFF's compression and
// photometric, a PNM's form and maxval, a JPEG's CMYK convention. Each codec
// that keeps anything derives its own form (tiff_form.h, pnm_form.h,
// jpeg_form.h) and reads it back with FormOf; a writer of another format
// never looks inside. What the rest of the tool asks of a form is here.
class FileForm {
public:
    virtual ~FileForm();
    // Whether the file stores one bit a sample: black and white only.
    virtual bool Bilevel() const { return false; }
    // What `info` says after the samples' depth: " (maxval 1000)"; empty by default.
    virtual std::string DepthNote() const { return {}; }
    // The form for a result that holds grey levels where the file held
    // black and white only (blended with a mask): null when this form
    // stays, else one whose writer keeps the levels.
    virtual std::shared_ptr<const FileForm> ForGreyLevels() const { return nullptr; }
};

// A TIFF writer's compression: chosen by the writer (the input's, where it
// holds the output; Group 4 for two-level grey), or the one asked for. The
// fax codings hold 1-bit grey only.
enum class Compression { Automatic, None, Lzw, Deflate, PackBits, Group3, Group4 };

// How a file stores a page, in words, for `fxhost info`: what the rows,
// always 8-bit grey, RGB or CMYK, do not show. Empty fields: not told.
struct StoredAs {
    std::string compression;   // "LZW", "Deflate", "JPEG, progressive", "none"
    std::string colour;        // the file's own colour model: "palette of 16 colours", "YCbCr", "grey, white is zero"
    std::string sampleFormat;  // "unsigned integer"
    int bits = 0;              // bits a stored sample or palette index; 0: as bitsPerSample
};

// What a file holds, and what a writer needs to keep its conventions.
struct ImageDesc {
    const Format* format = nullptr;  // the format read; null for an image made in memory
    int width = 0;
    int height = 0;
    FRMDATATYPE dataType = FRM_DATATYPE_GREY;  // grey, RGB or CMYK
    int extraSamples = 0;                      // samples a pixel carried beside the colour ones
    // What the file says besides pixels (metadata.h), shared with the reader,
    // which may add to it until its last row; null when the file says nothing.
    std::shared_ptr<const Metadata> metadata;
    // How the file stores its image, for the same format's writer; null when
    // the format keeps nothing, or the image was made in memory.
    std::shared_ptr<const FileForm> form;
    int bitsPerSample = 8;      // the file's sample depth: 8, or 16 for anything deeper than 8 bits
    int compressionLevel = -1;  // for writers: PNG and Deflate level 0 to 9; -1: the format's default
    int quality = -1;           // for writers of lossy formats: 1 to 100; -1: the format's default
    // For writers: every colour sample of the rows to come is 0 or 255, so
    // a grey image may be stored at 1 bit and an RGB one as a palette of
    // its eight colours (twoLevel), a TIFF one too (compact).
    bool twoLevel = false;
    bool compact = false;
    Compression compression = Compression::Automatic;  // TIFF's compression
    StoredAs stored;                                   // how the file stores it, as a reader says
};

// The form of 'desc' when it is a 'Form' (a codec's own), else null.
template <class Form>
const Form* FormOf(const ImageDesc& desc) {
    return dynamic_cast<const Form*>(desc.form.get());
}

// The 8-bit value a row carries for a 16-bit sample: the nearest one.
inline unsigned char To8Bit(uint16_t v) { return static_cast<unsigned char>((v + 128u) / 257u); }
// The 16-bit sample written for a row's 8-bit value: 0 and 255 become 0 and 65535.
inline uint16_t To16Bit(unsigned char v) { return static_cast<uint16_t>(v * 257u); }

// The description a writer of 'format' gets for a file named 'name' (an
// extension or a --format name), as the format's row has it: a .pbm file is
// written black and white, a .pgm or .ppm file as PGM or PPM, a .pam file as
// PAM; other names change nothing.
ImageDesc DescForName(const Format& format, const std::string& name, ImageDesc desc);

// 'desc' with samples of at most 8 bits, for writing a deep input's result
// as an 8-bit file.
ImageDesc AtMost8Bits(ImageDesc desc);

// 'desc' for a result that holds grey levels where its file held black and
// white only (a result blended with a mask): a form that would write it at
// one bit (TIFF) writes it at its depth instead.
ImageDesc WithGreyLevels(ImageDesc desc);

// Whether the file behind 'desc' stores one bit a sample (a bilevel TIFF
// page, a PBM file): its form says so.
bool IsBilevel(const ImageDesc& desc);

// "8-bit", "16-bit", "1-bit" for a black-and-white file, "16-bit (maxval
// 1000)" for a PNM file of that maxval: the depth as the file stores it.
std::string DepthText(const ImageDesc& desc);

// The widest image handled, in pixels, in every format: rows are held whole.
// Every reader and writer refuses a wider one with TooWideText(), as
// Fault::Unsupported, before a row is read or a byte written.
constexpr int kMaxWidth = 1000000;
inline const char* TooWideText() { return "images wider than 1000000 pixels are not handled"; }

// The most a reader may hold for its working rows or tiles, in bytes: a file's
// header alone must never make the tool ask for gigabytes.
constexpr std::size_t kMaxReaderBuffer = std::size_t{256} << 20;

// Colour samples of a data type: 1, 3 or 4.
int ColourSamples(FRMDATATYPE dataType);
// "grey", "RGB" or "CMYK".
const char* DataTypeName(FRMDATATYPE dataType);

// A queue of rows of extra samples between a reader and a writer. It holds
// only the rows read but not yet written: one or two during a run. Samples
// are bytes, or 16-bit values in the machine's order; each row keeps the
// depth it was queued at, so that pages of different depths can share one
// queue while a reader and a writer use it on two threads.
class ExtraRows {
public:
    // Queues a row at 'bits' (8 or 16; -1: the depth last set).
    void Push(const unsigned char* samples, std::size_t bytes, int bits = -1);
    // Fills 'out' with the oldest row; false (and 'out' untouched) when none.
    bool Pop(unsigned char* out, std::size_t bytes);
    // Takes the oldest row whole, with its depth; false when none.
    bool PopRow(std::vector<unsigned char>* row, int* bits);
    std::size_t Count() const;
    // The depth of rows queued from now on, as the reader's file has it.
    void SetBits(int bits);
    int Bits() const;
    std::size_t SampleBytes() const { return Bits() > 8 ? 2 : 1; }

private:
    struct Row {
        int bits;
        std::vector<unsigned char> samples;
    };
#ifdef IMAGES_HAS_THREADS
    // A reader and a writer on two threads use the queue at once.
    mutable std::mutex mutex_;
#endif
    std::deque<Row> rows_;
    int bits_ = 8;
};

// A band of whole rows in the frame's layout, one row after another, as the
// host's pipeline hands it from stage to stage.
struct RowBand {
    int first = 0;                       // the band's first row in the image
    int count = 0;                       // its rows
    unsigned char* rows = nullptr;       // count rows of width * colour samples
    std::vector<unsigned char> encoded;  // a writer's EncodeBand output, for its CommitBand
};

class ImageReader : public kelfrm::RowReader {
public:
    // Bands whose rows are a multiple of this (the last band excepted) may
    // be read by ReadBand on several threads at once, in any order; 0 when
    // bands must be read one after another, top to bottom.
    virtual int ParallelBandRows() const { return 0; }
    // Fills band.rows with rows band.first on. False with the reason in
    // 'problem' when they cannot be read. By default: ReadRow for each row.
    virtual bool ReadBand(RowBand& band, Problem* problem);

    const ImageDesc& Desc() const { return desc_; }
    const Problem& Error() const { return problem_; }
    // Extra samples of every row read from now on go to 'rows' (null: dropped),
    // at the file's depth.
    void CarryExtras(ExtraRows* rows);
    // The pages the file holds: 1 in formats of one page.
    virtual int Pages() const { return 1; }
    // Moves to the next page, whose rows are then read from its top and
    // which Desc() then describes. False after the last page, and on
    // failure with the reason in Error().
    virtual bool NextPage() { return false; }
    // ReadRow, and the row's colour samples at 16 bits into 'deep' (width *
    // colour samples, in the row's order): the file's own values when the
    // page is deeper than 8 bits, else the row's values made 16-bit.
    bool ReadRowDeep(unsigned char* row, uint16_t* deep);

protected:
    // Splits interleaved file samples into a frame row and the extra samples;
    // 'swap' turns red, green, blue into the frame's blue, green, red.
    void Split(const unsigned char* pixels, unsigned char* row, bool swap, bool invert);
    // The same for 16-bit samples in the machine's order: colour samples
    // become their nearest 8-bit values, extra samples are queued whole.
    void Split16(const uint16_t* pixels, unsigned char* row, bool swap);

    ImageDesc desc_;
    Problem problem_;
    ExtraRows* extras_ = nullptr;
    std::vector<unsigned char> extraRow_;
    // Where Split16 also puts a row's colour samples whole, during ReadRowDeep.
    uint16_t* deepOut_ = nullptr;
    bool deepFilled_ = false;
};

class ImageWriter : public kelfrm::RowWriter {
public:
    // Bands whose rows are a multiple of this (the last band excepted) may
    // be prepared by EncodeBand on several threads at once; 0 when the writer
    // does all its work in CommitBand.
    virtual int ParallelBandRows() const { return 0; }
    // Prepares band for CommitBand (compresses it into band.encoded). Called
    // only when ParallelBandRows() is not 0. False with the reason in 'problem', or
    // with none when Abandon() made it give up.
    virtual bool EncodeBand(RowBand& band, Problem* problem) {
        (void)band;
        (void)problem;
        return true;
    }
    // Stores the band; bands come top to bottom, one after another. By
    // default: WriteRow for each row.
    virtual bool CommitBand(RowBand& band, Problem* problem);
    // The run has failed: no more bands come, and an EncodeBand waiting on
    // another band returns false.
    virtual void Abandon() {}

    // Completes the file after the last row. Returns false (see Error) when
    // it could not be completed. A writer destroyed unfinished just closes.
    virtual bool Finish() = 0;
    // Completes the page written so far, every row of it, and begins one of
    // 'desc' (its size and kind; the type stays). False with the reason in
    // Error() when the format holds one page only or the page cannot begin.
    virtual bool NextPage(const ImageDesc& desc);
    const Problem& Error() const { return problem_; }
    // WriteRow, with the colour samples of a page written deeper than 8
    // bits taken from 'deep' (width * colour samples, in the row's order)
    // rather than made from the row's 8-bit values.
    bool WriteRowDeep(const unsigned char* row, const uint16_t* deep);

protected:
    // Joins a frame row and the next row of extra samples (the first
    // 'keepExtras' of them; missing ones are 255) into interleaved samples.
    void Join(const unsigned char* row, unsigned char* pixels, int keepExtras, bool swap, bool invert);
    // The same into 16-bit samples (missing extras are 65535).
    void Join16(const unsigned char* row, uint16_t* pixels, int keepExtras, bool swap);

    ImageDesc desc_;
    Problem problem_;
    ExtraRows* extras_ = nullptr;
    std::vector<unsigned char> extraRow_;
    // The colour samples Join16 takes, during WriteRowDeep.
    const uint16_t* deepIn_ = nullptr;
};

// Opens an image for reading, by its content. Null on failure.
std::unique_ptr<ImageReader> OpenImage(const std::string& path, Problem* problem);

// Creates 'path' as an image of 'format' with the size and data type of 'desc'.
// Null when the file cannot be created or 'format' cannot hold the image:
// nothing is dropped on the way. A data type or an alpha channel that the
// format's row says it cannot hold is refused before 'path' is touched.
std::unique_ptr<ImageWriter> CreateImage(const std::string& path, const Format& format, const ImageDesc& desc,
                                         ExtraRows* extras, Problem* problem);

// The same on 'file', already open for writing ('name' for messages), which
// the writer owns from then on, and closes even when it returns null. A
// format that seeks (formats.h) needs a file that can seek.
std::unique_ptr<ImageWriter> CreateImageOn(std::FILE* file, const std::string& name, const Format& format,
                                           const ImageDesc& desc, ExtraRows* extras, Problem* problem);

// Whether this build writes 'format' and it holds an image like 'desc'; false
// with the reason (as CreateImage gives it) in 'problem' when not.
bool CanWrite(const Format& format, const ImageDesc& desc, Problem* problem);

}  // namespace images
