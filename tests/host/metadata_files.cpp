// Writers of test images with metadata, straight through libpng, libjpeg and libtiff.
#include "metadata_files.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace hosttest {

namespace {

// Overwrites four bytes in place, so the caller must have sized the buffer to at least at + 4.
// Big-endian shifts by 24, 16, 8 and 0; little-endian by 0, 8, 16 and 24.
void PutU32(std::vector<uint8_t>* b, std::size_t at, uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}
void PutU16(std::vector<uint8_t>* b, std::size_t at, uint32_t v, bool bigEndian) {
    (*b)[at + (bigEndian ? 0 : 1)] = static_cast<uint8_t>(v >> 8);
    (*b)[at + (bigEndian ? 1 : 0)] = static_cast<uint8_t>(v);
}

}  // namespace

// Works on a zero-filled buffer, so header fields not set here read as zero. The writes reach byte
// 79 whatever the size asked for, which is why short sizes are not allowed.
std::vector<uint8_t> IccProfile(const char* colourSpace, std::size_t size) {
    std::vector<uint8_t> icc(size, 0);
    // The header's own length must equal the real one, as libpng compares the two. ICC numbers are
    // big-endian on every platform.
    PutU32(&icc, 0, static_cast<uint32_t>(size), true);
    std::memcpy(&icc[4], "none", 4);
    icc[8] = 4;  // version 4.3
    icc[9] = 0x30;
    std::memcpy(&icc[12], "mntr", 4);
    // Copies exactly four bytes, so the name needs its padding: "RGB " with the trailing space.
    std::memcpy(&icc[16], colourSpace, 4);
    std::memcpy(&icc[20], "XYZ ", 4);
    std::memcpy(&icc[36], "acsp", 4);
    // D50 illuminant, as the profile connection space requires.
    PutU32(&icc, 68, 0x0000F6D6, true);
    // These are signed 16.16 fixed-point numbers: 0x00010000 is 1.0, 0xF6D6 is 63190 / 65536 =
    // 0.9642 and 0xD32D is 0.8249.
    PutU32(&icc, 72, 0x00010000, true);
    PutU32(&icc, 76, 0x0000D32D, true);
    // Bytes 128 to 131 stay zero as the tag count. The filler wraps modulo 256: byte 132 gets 924,
    // stored as 156.
    for (std::size_t i = 132; i < size; ++i) icc[i] = static_cast<uint8_t>(i * 7);
    return icc;
}

std::vector<uint8_t> ExifBlock(bool bigEndian, int orientation, int dpi) {
    const int entries = dpi > 0 ? 4 : 1;
    // Two bytes of entry count, 12 per entry and a four-byte link to the next directory, left zero
    // to end the chain. With four entries the values start at 8 + 2 + 48 + 4 = 62.
    const std::size_t directory = 8, values = directory + 2 + entries * 12 + 4;
    std::vector<uint8_t> b(values + 16, 0);
    b[0] = b[1] = bigEndian ? 'M' : 'I';
    PutU16(&b, 2, 42, bigEndian);
    PutU32(&b, 4, directory, bigEndian);
    PutU16(&b, directory, entries, bigEndian);
    // Writes one directory entry with a count of 1. A SHORT (type 3) sits in the first two bytes
    // of the four-byte value field; written as 32 bits in big-endian order it would land in the
    // last two and read as 0.
    auto entry = [&](int i, int tag, int type, uint32_t value) {
        std::size_t at = directory + 2 + i * 12;
        PutU16(&b, at, tag, bigEndian);
        PutU16(&b, at + 2, type, bigEndian);
        PutU32(&b, at + 4, 1, bigEndian);
        if (type == 3)
            PutU16(&b, at + 8, value, bigEndian);
        else
            PutU32(&b, at + 8, value, bigEndian);
    };
    entry(0, 274, 3, orientation);
    if (dpi > 0) {
        // A rational (type 5) does not fit the value field, so these entries hold offsets of the
        // two pairs behind the directory. Tags must stay in ascending order, as TIFF demands.
        entry(1, 282, 5, values);
        entry(2, 283, 5, values + 8);
        entry(3, 296, 3, 2);
        // For dpi 300 the pairs are 300/1 and 600/2, equal in value, so a reader that ignores the
        // denominator gets y wrong.
        PutU32(&b, values, dpi, bigEndian);
        PutU32(&b, values + 4, 1, bigEndian);
        PutU32(&b, values + 8, dpi * 2, bigEndian);  // y given as 2*dpi / 2
        PutU32(&b, values + 12, 2, bigEndian);
    }
    return b;
}

// Lays out the whole directory first, then appends long texts behind it while filling in the
// entries. Tags are not sorted here; a caller wanting a conforming directory passes them in
// ascending order.
std::vector<uint8_t> ExifWithText(const std::vector<std::pair<int, std::string>>& entries) {
    const std::size_t directory = 8;
    std::size_t values = directory + 2 + entries.size() * 12 + 4;
    std::vector<uint8_t> b(values, 0);
    b[0] = b[1] = 'I';
    PutU16(&b, 2, 42, false);
    PutU32(&b, 4, directory, false);
    PutU16(&b, directory, static_cast<uint32_t>(entries.size()), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t at = directory + 2 + i * 12;
        const std::string& text = entries[i].second;
        PutU16(&b, at, static_cast<uint32_t>(entries[i].first), false);
        PutU16(&b, at + 2, 2, false);
        PutU32(&b, at + 4, static_cast<uint32_t>(text.size() + 1), false);
        // Up to four bytes, terminator included, are stored in the entry itself: "abc" fits,
        // "abcd" does not. The terminator is the zero already in the buffer.
        if (text.size() + 1 <= 4) {
            std::copy(text.begin(), text.end(), b.begin() + at + 8);
        } else {
            // The size before the insert is the offset at which the text will land, so this must
            // come first. With one entry, "abcd" starts at 26.
            PutU32(&b, at + 8, static_cast<uint32_t>(b.size()), false);
            b.insert(b.end(), text.begin(), text.end());
            b.push_back(0);
            // Keeps the next value on an even offset, as TIFF requires. The padding is not part of
            // the entry's count.
            if (b.size() % 2 != 0) b.push_back(0);
        }
    }
    return b;
}

// The title goes in unescaped, so it must already be valid as XML text.
std::string XmpPacket(const std::string& title) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
           title + "</dc:title></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// --- PNG ---------------------------------------------------------------------

namespace {

// The compression value also picks the chunk type: iTXt for international entries, otherwise zTXt
// or tEXt. libpng copies the strings, so the entry may go away after the call.
void SetPngText(png_structp png, png_infop info, const images::TextEntry& e) {
    png_text t{};
    t.compression = e.international ? (e.compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE)
                                    : (e.compressed ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE);
    t.key = const_cast<char*>(e.keyword.c_str());
    t.text = const_cast<char*>(e.text.c_str());
    t.lang = const_cast<char*>(e.language.c_str());
    t.lang_key = const_cast<char*>(e.translatedKeyword.c_str());
    png_set_text(png, info, &t, 1);
}

bool PngWriteAll(png_structp png, png_infop info, std::FILE* file, const Picture& p, const images::Metadata& m,
                 const std::vector<images::TextEntry>& late) {
    // On an error libpng jumps back here and the function returns false, leaving the caller to
    // release the structures and the file. It must be set before the calls below can fail.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    int type = p.channels == 1   ? PNG_COLOR_TYPE_GRAY
               : p.channels == 2 ? PNG_COLOR_TYPE_GRAY_ALPHA
               : p.channels == 3 ? PNG_COLOR_TYPE_RGB
                                 : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, p.width, p.height, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (m.resolution) {
        // pHYs knows metres or no unit at all. 118.11 per centimetre becomes 11811 per metre;
        // inches keep their numbers under the unknown unit.
        bool metre = m.resolution->unit == images::ResolutionUnit::Centimetre;
        double scale = metre ? 100.0 : 1.0;
        png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(m.resolution->x * scale)),
                     static_cast<png_uint_32>(std::lround(m.resolution->y * scale)),
                     metre ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
    }
    if (!m.icc.empty()) png_set_iCCP(png, info, "test", 0, m.icc.data(), static_cast<png_uint_32>(m.icc.size()));
    if (!m.exif.empty())
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(m.exif.size()), const_cast<uint8_t*>(m.exif.data()));
    for (const images::TextEntry& e : m.text) SetPngText(png, info, e);
    if (!m.xmp.empty()) {
        images::TextEntry x;
        // The keyword by which readers recognise an XMP packet in an iTXt chunk.
        x.keyword = "XML:com.adobe.xmp";
        x.text = m.xmp;
        x.international = true;
        SetPngText(png, info, x);
    }
    png_write_info(png, info);
    // Rows are packed without padding. The cast comes first so that the offset is computed in
    // size_t rather than int.
    for (int y = 0; y < p.height; ++y)
        png_write_row(png, const_cast<uint8_t*>(p.samples.data() + static_cast<std::size_t>(y) * p.width * p.channels));
    // png_write_info has already written the earlier entries; text set from here on is written by
    // png_write_end, behind the image data.
    for (const images::TextEntry& e : late) SetPngText(png, info, e);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool WritePngWithMetadata(const std::string& path, const Picture& p, const images::Metadata& m,
                          const std::vector<images::TextEntry>& late) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // With no handlers given, libpng's default one reports the error and jumps to the point set in
    // PngWriteAll.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = PngWriteAll(png, info, file, p, m, late);
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed even after a failed write, and an error in
    // flushing the last bytes counts as failure.
    return std::fclose(file) == 0 && ok;
}

// --- JPEG --------------------------------------------------------------------

namespace {

struct JpegError {
    // Must stay the first member: libjpeg keeps a pointer to the manager, and OnError casts it
    // back to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. An error_exit handler must not
// return, hence the jump.
void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Borrowed pointers, valid for the duration of one write. The picture is required; a null in
// another field leaves that part out or at libjpeg's defaults.
struct JpegJob {
    const Picture* picture;
    const JpegDensity* density;
    const images::Metadata* metadata;
    const std::vector<std::string>* app2;
};

bool JpegWriteAll(jpeg_compress_struct* c, JpegError* error, std::FILE* file, const JpegJob& job) {
    if (setjmp(error->jump)) return false;
    jpeg_stdio_dest(c, file);
    const Picture& p = *job.picture;
    c->image_width = p.width;
    c->image_height = p.height;
    c->input_components = p.channels;
    // Any channel count but 1 is declared RGB, so the picture needs 1 or 3 channels.
    c->in_color_space = p.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Chooses its defaults from the colour space set above and resets the density and JFIF fields,
    // so it has to run between the two.
    jpeg_set_defaults(c);
    jpeg_set_quality(c, 95, TRUE);
    if (job.density != nullptr) {
        c->write_JFIF_header = job.density->jfif ? TRUE : FALSE;
        c->density_unit = static_cast<UINT8>(job.density->unit);
        c->X_density = static_cast<UINT16>(job.density->x);
        c->Y_density = static_cast<UINT16>(job.density->y);
    }
    // Writes the start of the file and the JFIF header if wanted. Extra markers are accepted from
    // here until the first scanline.
    jpeg_start_compress(c, TRUE);
    if (job.metadata != nullptr) {
        const images::Metadata& m = *job.metadata;
        if (!m.exif.empty()) {
            // In JPEG the EXIF block needs this six-byte identifier; PNG's eXIf chunk takes the
            // block bare. A segment over 65533 bytes makes libjpeg raise an error, and the write
            // fails.
            std::vector<uint8_t> segment = {'E', 'x', 'i', 'f', 0, 0};
            segment.insert(segment.end(), m.exif.begin(), m.exif.end());
            jpeg_write_marker(c, JPEG_APP0 + 1, segment.data(), static_cast<unsigned>(segment.size()));
        }
        if (!m.xmp.empty()) {
            // The zero byte ends the identifier and belongs to the segment. It is added separately
            // because a string built from a literal stops at the first zero.
            std::string segment = std::string("http://ns.adobe.com/xap/1.0/") + '\0' + m.xmp;
            jpeg_write_marker(c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(segment.data()),
                              static_cast<unsigned>(segment.size()));
        }
        if (!m.icc.empty()) jpeg_write_icc_profile(c, m.icc.data(), static_cast<unsigned>(m.icc.size()));
        for (const images::TextEntry& e : m.text)
            if (e.keyword == "Comment")
                jpeg_write_marker(c, JPEG_COM, reinterpret_cast<const JOCTET*>(e.text.data()),
                                  static_cast<unsigned>(e.text.size()));
    }
    // No identifier or chunk numbering is added, so a caller imitating an ICC segment supplies
    // those bytes too.
    if (job.app2 != nullptr)
        for (const std::string& s : *job.app2)
            jpeg_write_marker(c, JPEG_APP0 + 2, reinterpret_cast<const JOCTET*>(s.data()),
                              static_cast<unsigned>(s.size()));
    for (int y = 0; y < p.height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(p.samples.data() + static_cast<std::size_t>(y) * p.width * p.channels);
        jpeg_write_scanlines(c, &row, 1);
    }
    jpeg_finish_compress(c);
    return true;
}

bool WriteJpegJob(const std::string& path, const JpegJob& job) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    jpeg_compress_struct c{};
    JpegError error{};
    // Must be set before jpeg_create_compress, which already reports its errors through it.
    c.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnError;
    jpeg_create_compress(&c);
    bool ok = JpegWriteAll(&c, &error, file, job);
    jpeg_destroy_compress(&c);
    return std::fclose(file) == 0 && ok;
}

bool JpegReadIcc(jpeg_decompress_struct* d, JpegError* error, std::FILE* file, std::vector<uint8_t>* icc) {
    if (setjmp(error->jump)) return false;
    jpeg_stdio_src(d, file);
    // Must precede jpeg_read_header, which otherwise skips APP2 data. The limit exceeds the
    // longest possible segment, so nothing is cut.
    jpeg_save_markers(d, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(d, TRUE);
    JOCTET* data = nullptr;
    unsigned size = 0;
    // Joins the saved chunks into a buffer from malloc, which is ours to free. A file without a
    // profile leaves 'icc' untouched and still counts as success.
    if (jpeg_read_icc_profile(d, &data, &size)) {
        icc->assign(data, data + size);
        std::free(data);
    }
    return true;
}

}  // namespace

bool WriteJpegWithMetadata(const std::string& path, const Picture& p, const JpegDensity& density,
                           const images::Metadata& m) {
    return WriteJpegJob(path, JpegJob{&p, &density, &m, nullptr});
}

bool WriteJpegWithSegments(const std::string& path, const Picture& p, const std::vector<std::string>& app2) {
    return WriteJpegJob(path, JpegJob{&p, nullptr, nullptr, &app2});
}

std::vector<uint8_t> LibraryJpegIcc(const std::string& path) {
    std::vector<uint8_t> icc;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return icc;
    jpeg_decompress_struct d{};
    JpegError error{};
    d.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnError;
    jpeg_create_decompress(&d);
    // The result is not needed: after a libjpeg error the vector is still empty, the same answer
    // as for a file with no profile.
    JpegReadIcc(&d, &error, file, &icc);
    jpeg_destroy_decompress(&d);
    std::fclose(file);
    return icc;
}

// --- TIFF --------------------------------------------------------------------

bool WriteTiffWithMetadata(const std::string& path, const Picture& p, const images::Metadata& m) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) return false;
    // TIFFSetField takes variable arguments and cannot convert them, so each value must have the
    // type libtiff expects for its tag.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(p.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(p.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, p.channels);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 p.channels == 1   ? PHOTOMETRIC_MINISBLACK
                 : p.channels == 3 ? PHOTOMETRIC_RGB
                                   : PHOTOMETRIC_SEPARATED);
    // A picture of 20 rows gives strips of 8, 8 and 4 rows.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
    if (m.resolution) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(m.resolution->x));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(m.resolution->y));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT,
                     m.resolution->unit == images::ResolutionUnit::Inch         ? RESUNIT_INCH
                     : m.resolution->unit == images::ResolutionUnit::Centimetre ? RESUNIT_CENTIMETER
                                                                                : RESUNIT_NONE);
    }
    if (!m.icc.empty()) TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(m.icc.size()), m.icc.data());
    if (!m.xmp.empty()) TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(m.xmp.size()), m.xmp.data());
    if (m.orientation != 0) TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<uint16_t>(m.orientation));
    const struct {
        images::Descriptive field;
        uint32_t tag;
    } descriptive[] = {
        {images::Descriptive::ImageDescription, TIFFTAG_IMAGEDESCRIPTION},
        {images::Descriptive::Artist, TIFFTAG_ARTIST},
        {images::Descriptive::Copyright, TIFFTAG_COPYRIGHT},
        {images::Descriptive::DateTime, TIFFTAG_DATETIME},
        {images::Descriptive::DocumentName, TIFFTAG_DOCUMENTNAME},
        {images::Descriptive::PageName, TIFFTAG_PAGENAME},
    };
    // A field with empty text gets no tag at all.
    for (const auto& d : descriptive)
        if (!m.Get(d.field).empty()) TIFFSetField(tiff, d.tag, m.Get(d.field).c_str());
    bool ok = true;
    for (int y = 0; y < p.height && ok; ++y)
        ok = TIFFWriteScanline(
                 tiff, const_cast<uint8_t*>(p.samples.data() + static_cast<std::size_t>(y) * p.width * p.channels), y,
                 0) >= 0;
    // Flushes the last strip and writes the directory, so it runs after the rows, and after a
    // failed row too, to release the handle.
    TIFFClose(tiff);
    return ok;
}

namespace {

// A byte buffer that writes numbers in one byte order.
struct Bytes {
    bool big;
    std::vector<uint8_t> b;
    void U16(uint32_t v) {
        b.resize(b.size() + 2);
        PutU16(&b, b.size() - 2, v, big);
    }
    void U32(uint32_t v) {
        b.resize(b.size() + 4);
        PutU32(&b, b.size() - 4, v, big);
    }
    // Appends one 12-byte entry. A single SHORT is followed by two zero bytes; up to four BYTEs
    // are taken from 'value' high byte first in either byte order, so 0x02030000 gives 2, 3, 0, 0;
    // other values are a LONG or an offset.
    void Entry(uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
        U16(tag);
        U16(type);
        U32(count);
        if (type == 3 && count == 1) {
            U16(value);
            U16(0);
        } else if (type == 1 && count <= 4) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(value >> (24 - 8 * i)));
        } else {
            U32(value);
        }
    }
};

}  // namespace

bool WriteTiffWithExif(const std::string& path, bool bigEndian, int orientation, bool exif, bool cutValues) {
    Bytes t{bigEndian, {}};
    t.b = {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I')};
    t.U16(42);
    t.U32(8);
    // Offsets are worked out before anything is appended, because entries point forward. The sums
    // must match the appends below byte for byte, and the 10 counts the entries written
    // unconditionally.
    const uint32_t ifd0 = 8, entries0 = 10 + (orientation ? 1 : 0) + (exif ? 2 : 0);
    // With orientation and EXIF there are 13 entries, so the pixels start at 8 + 2 + 156 + 4 =
    // 170, the EXIF directory at 174 and its values at 228.
    const uint32_t pixels = ifd0 + 2 + entries0 * 12 + 4;
    const uint32_t exifAt = pixels + 4, exifEntries = 4;
    const uint32_t exifValues = exifAt + 2 + exifEntries * 12 + 4;
    // Skips the 8-byte exposure rational, the 20-byte date and the 40-byte note: 228 + 68 = 296.
    const uint32_t gpsAt = exifValues + 8 + 20 + 40, gpsEntries = 2;
    const uint32_t gpsValues = gpsAt + 2 + gpsEntries * 12 + 4;
    t.U16(entries0);
    t.Entry(256, 3, 1, 2);
    t.Entry(257, 3, 1, 2);
    t.Entry(258, 3, 1, 8);
    t.Entry(259, 3, 1, 1);
    t.Entry(262, 3, 1, 1);
    t.Entry(273, 4, 1, pixels);
    // Placed here to keep the tags ascending.
    if (orientation) t.Entry(274, 3, 1, orientation);
    t.Entry(277, 3, 1, 1);
    t.Entry(278, 3, 1, 2);
    t.Entry(279, 4, 1, 4);
    t.Entry(284, 3, 1, 1);
    if (exif) {
        t.Entry(34665, 4, 1, exifAt);
        t.Entry(34853, 4, 1, gpsAt);
    }
    t.U32(0);
    for (uint8_t v : {0, 85, 170, 255}) t.b.push_back(v);
    if (exif) {
        t.U16(exifEntries);
        t.Entry(33434, 5, 1, exifValues);        // ExposureTime
        t.Entry(36867, 2, 20, exifValues + 8);   // DateTimeOriginal
        t.Entry(37500, 7, 40, exifValues + 28);  // MakerNote
        t.Entry(40965, 4, 1, 0x7fffffff);        // interoperability, pointing nowhere
        t.U32(0);
        // When cut, the file ends where the EXIF values would begin. The entries keep their
        // offsets, and the GPS pointer also leads past the end.
        if (!cutValues) {
            t.U32(1);
            t.U32(125);
            // 19 characters and the terminator, matching the count of 20 in the entry.
            const char date[20] = "2024:05:01 12:00:00";
            t.b.insert(t.b.end(), date, date + 20);
            for (int i = 0; i < 40; ++i) t.b.push_back(static_cast<uint8_t>(i * 3));
            t.U16(gpsEntries);
            t.Entry(0, 1, 4, 0x02030000);  // GPSVersionID
            t.Entry(2, 5, 3, gpsValues);   // GPSLatitude
            t.U32(0);
            // Three numerator and denominator pairs, 24 bytes, for degrees, minutes and seconds.
            for (uint32_t v : {51u, 1u, 30u, 1u, 0u, 1u}) t.U32(v);
        }
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(t.b.data(), 1, t.b.size(), file) == t.b.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace hosttest
