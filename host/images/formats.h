// The image file formats, one row each: what the format is called, how its
// files are named and recognised, which codec reads and writes it, and what
// it can hold. Everything that depends on a format (detection by content,
// types by extension, the usage text, --format, whether an output type can
// hold an image and at what depth its writer gets it) reads this table, and
// its writer is given only what its row holds. A format is identified by its
// row; adding a format is adding a codec (its files, defining the row's entry
// points) and a row in formats.cpp.
//
//   FindFormat(name)          -> the row of a name the table holds ("png")
//   FormatForContent(head, n) -> the row whose signature the first bytes match, or null
//   FormatForName(name)       -> the row a --format name or an extension names, or null
//   FormatForPath(path)       -> the row a file name's extension names, or null
//   Formats()                 -> every row, in the order the usage text lists them
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "image_file.h"

namespace images {

// A codec's entry points. Its reader gets the file opened for reading, or
// null when the codec seeks and opens 'path' itself; its writer gets the file
// opened for writing, and 'name' for its messages. Each owns its file from
// then on, and returns null with the reason in 'problem' when it cannot
// begin. A writer is given only an image its format's row holds (data type,
// alpha, extra samples) at a depth the row stores.
using OpenReader = std::unique_ptr<ImageReader>(const std::string& path, std::FILE* file, Problem* problem);
using CreateWriter = std::unique_ptr<ImageWriter>(std::FILE* file, const std::string& name, const ImageDesc& desc,
                                                  ExtraRows* extras, Problem* problem);
// What a file's name asks of a format's writer (DescForName in image_file.h).
using NameDesc = ImageDesc(const std::string& name, ImageDesc desc);

// Sample depths a format can store, as bits of Format::depths.
enum SampleDepth : unsigned { kDepth1 = 1u << 0, kDepth8 = 1u << 1, kDepth16 = 1u << 2 };

// What a file can say besides its pixels, as bits of Format::metadata.
enum MetadataBlock : unsigned {
    kResolution = 1u << 0,  // pixel density and its unit
    kIccProfile = 1u << 1,
    kExif = 1u << 2,
    kXmp = 1u << 3,
    kTextChunks = 1u << 4,       // free text entries (key and value)
    kDescriptiveTags = 1u << 5,  // description, artist, copyright, date, document and page names
};

// Data types as bits of Format::dataTypes and Format::alphaTypes.
constexpr unsigned DataTypeBit(FRMDATATYPE type) { return 1u << static_cast<unsigned>(type); }

// Format::extraSamples of a format that stores any number of them.
inline constexpr int kAnyExtraSamples = 0x7fffffff;

// A name of a format that promises less than the format holds: a .pgm file
// is a grey PNM file.
struct NarrowName {
    const char* name;
    unsigned dataTypes;  // DataTypeBit of each data type a file of this name holds
    bool alpha;          // whether it holds alpha
};

struct Format {
    const char* name;                // "PNG": messages and the usage text
    const char* usage;               // what the codec reads and writes, for the usage text
    std::vector<const char*> names;  // lower case; the first is the extension written, all are --format names
    bool (*signature)(const unsigned char* head, std::size_t n);  // whether a file's first bytes are this format
    OpenReader* open;                                             // null where this build lacks the codec
    CreateWriter* create;                                         // null where this build lacks the codec
    bool seeks;                           // the codec seeks: it reads by name and writes only files that seek
    unsigned dataTypes;                   // DataTypeBit of each data type it holds
    unsigned alphaTypes;                  // DataTypeBit of each data type it holds with alpha beside the colour
    int extraSamples;                     // most samples beside the colour ones: 0, 1 (alpha) or kAnyExtraSamples
    bool readsPages;                      // a file read may hold more than one image, each a page
    bool writesPages;                     // its writer writes more than one page
    unsigned depths;                      // SampleDepth bits the format can store
    unsigned metadata;                    // MetadataBlock bits the format can store
    bool lossy;                           // changes sample values when it stores them
    std::vector<NarrowName> narrowNames;  // names among 'names' that hold less than the format
    NameDesc* forName = nullptr;          // what a file's name asks of the writer; null: nothing
    int largestSide = 0;                  // the largest width and height its files hold; 0: only kMaxWidth
    bool takesQuality = false;            // its writer reads --quality (ImageDesc::quality)
    bool takesCompressionLevel = false;   // its writer reads --compression-level (ImageDesc::compressionLevel)

    bool Holds(FRMDATATYPE type) const { return (dataTypes & DataTypeBit(type)) != 0; }
    bool HoldsAlpha(FRMDATATYPE type) const { return (alphaTypes & DataTypeBit(type)) != 0; }
    // Whether it holds an image like 'desc': its data type, its extra samples.
    bool Holds(const ImageDesc& desc) const {
        return Holds(desc.dataType) &&
               (desc.extraSamples == 0 || (HoldsAlpha(desc.dataType) && desc.extraSamples <= extraSamples));
    }
    bool Readable() const { return open != nullptr; }
    bool Writable() const { return create != nullptr; }
    // Whether this build handles the format: every format it writes it also reads.
    bool Available() const { return Readable(); }
    const char* Extension() const { return names.front(); }
};

const std::vector<Format>& Formats();
// The row 'name' names (as FormatForName): for the names the tool's own code
// spells, which the table holds; any other name stops the program.
const Format& FindFormat(const std::string& name);
const Format* FormatForContent(const unsigned char* head, std::size_t n);
// 'name' in any case, without a leading dot: "png", "TIF", "jpeg".
const Format* FormatForName(const std::string& name);
// The row the extension of 'path' names, in any case; null when it names none.
const Format* FormatForPath(const std::string& path);

// Whether a file named 'name' (an extension or a --format name, any case) of
// 'format' holds an image like 'desc'; false with the reason, for exit 3, in
// 'problem' when its name promises a kind the image is not.
bool NameHolds(const Format& format, const std::string& name, const ImageDesc& desc, Problem* problem);

// The extension written for --format 'name': the name itself when it promises
// a narrower kind (".pgm"), else the format's own (".tif" for "tiff").
std::string ExtensionForName(const Format& format, const std::string& name);

// "PNG, TIFF, JPEG or PNM": the formats this build handles (every format when
// 'availableOnly' is false), listed for messages.
std::string FormatList(bool availableOnly);
// The lossless formats this build writes that hold an image like 'desc', listed
// the same way; empty when there are none.
std::string LosslessFormatsFor(const ImageDesc& desc);
// The formats this build writes that take --quality, or --compression-level,
// listed the same way ("JPEG or WebP").
std::string FormatsTakingQuality();
std::string FormatsTakingCompressionLevel();
// "a, b or c".
std::string JoinWithOr(const std::vector<std::string>& items);

}  // namespace images
