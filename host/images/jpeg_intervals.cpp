// Restart intervals encoded apart (jpeg_intervals.h). Each call runs one
// compressor of its own over its rows as a small image of the same width
// and settings, with the restart interval set, into memory; what lies
// between its scan header and its EOI is the rows' entropy-coded data, and
// the restart markers in it are renumbered for the rows' place in the image.
#include "jpeg_intervals.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <jerror.h>

#include "jpeg_fault.h"
#include "jpeg_metadata.h"

namespace images {

namespace {

constexpr int kMcuSide = 8;                   // pixels an MCU spans each way at 4:4:4
constexpr long kMostRestartInterval = 65535;  // MCUs; DRI holds 16 bits
constexpr long kLeastIntervalPixels = 8192;
constexpr std::size_t kFirstRoom = std::size_t{64} << 10;
constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfScan = 0xDA;

struct Encoder {
    jpeg_compress_struct info;
    JpegFault fault;
    jpeg_destination_mgr destination;
    std::vector<unsigned char>* out;
    bool created;
};

Encoder* EncoderOf(j_compress_ptr info) { return static_cast<Encoder*>(info->client_data); }

// Grows 'out' to 'size' bytes; false when memory runs out. The library's
// callers are C, which no exception may cross.
bool Resize(std::vector<unsigned char>* out, std::size_t size) {
    try {
        out->resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void StartOutput(j_compress_ptr info) {
    Encoder* e = EncoderOf(info);
    if (!Resize(e->out, std::max(e->out->capacity(), kFirstRoom))) ERREXIT(info, JERR_OUT_OF_MEMORY);
    e->destination.next_output_byte = e->out->data();
    e->destination.free_in_buffer = e->out->size();
}

// Called when the room is full.
boolean GrowOutput(j_compress_ptr info) {
    Encoder* e = EncoderOf(info);
    const std::size_t used = e->out->size();
    if (!Resize(e->out, 2 * used)) ERREXIT(info, JERR_OUT_OF_MEMORY);
    e->destination.next_output_byte = e->out->data() + used;
    e->destination.free_in_buffer = e->out->size() - used;
    return TRUE;
}

void EndOutput(j_compress_ptr info) {
    Encoder* e = EncoderOf(info);
    e->out->resize(e->out->size() - e->destination.free_in_buffer);
}

std::size_t Written(const Encoder* e) { return e->out->size() - e->destination.free_in_buffer; }

J_COLOR_SPACE InputSpace(FRMDATATYPE dataType) {
    switch (dataType) {
    case FRM_DATATYPE_GREY: return JCS_GRAYSCALE;
    case FRM_DATATYPE_RGB: return JCS_EXT_BGR;  // the frame's order, read as it is
    default: return JCS_CMYK;
    }
}

// Creates e's compressor for 'rows' rows of the settings' image, writing to
// e->out. Under the caller's setjmp.
void Create(Encoder* e, const JpegSettings& s, int rows) {
    jpeg_create_compress(&e->info);
    e->created = true;
    e->info.client_data = e;
    e->destination.init_destination = StartOutput;
    e->destination.empty_output_buffer = GrowOutput;
    e->destination.term_destination = EndOutput;
    e->info.dest = &e->destination;
    e->info.image_width = static_cast<JDIMENSION>(s.width);
    e->info.image_height = static_cast<JDIMENSION>(rows);
    e->info.input_components = ColourSamples(s.dataType);
    e->info.in_color_space = InputSpace(s.dataType);
    jpeg_set_defaults(&e->info);
    jpeg_set_quality(&e->info, s.quality, TRUE);
    // Thresholded images' sharp edges lose least at full resolution.
    for (int c = 0; c < e->info.num_components; ++c) {
        e->info.comp_info[c].h_samp_factor = 1;
        e->info.comp_info[c].v_samp_factor = 1;
    }
    if (s.dataType == FRM_DATATYPE_CMYK) e->info.write_Adobe_marker = s.inverted ? TRUE : FALSE;
    const unsigned mcus = static_cast<unsigned>((s.width + kMcuSide - 1) / kMcuSide);
    e->info.restart_interval = mcus * static_cast<unsigned>(s.intervalRows / kMcuSide);
}

// The header, up to the first row's data: the library writes the tables,
// the frame and the scan header when the first row comes, so one blank row
// is given and what it makes of it is cut off by the caller.
bool EncodeHeader(Encoder* e, const JpegSettings* s, const Metadata* metadata, const unsigned char* blankRow) {
    if (setjmp(e->fault.jump)) return false;
    Create(e, *s, s->height);
    if (metadata != nullptr) SetJpegDensity(&e->info, *metadata);
    jpeg_start_compress(&e->info, TRUE);
    if (metadata != nullptr) WriteJpegMetadata(&e->info, *metadata);
    JSAMPROW row = const_cast<JSAMPROW>(blankRow);
    jpeg_write_scanlines(&e->info, &row, 1);
    return true;
}

// The rows as an image of their own, without tables. CMYK stored inverted
// goes through 'scratch' (one MCU row) on the way.
bool EncodeRows(Encoder* e, const JpegSettings* s, int count, const unsigned char* rows, unsigned char* scratch) {
    if (setjmp(e->fault.jump)) return false;
    Create(e, *s, count);
    e->info.write_JFIF_header = FALSE;
    e->info.write_Adobe_marker = FALSE;
    jpeg_suppress_tables(&e->info, TRUE);
    jpeg_start_compress(&e->info, FALSE);
    const std::size_t rowBytes = static_cast<std::size_t>(s->width) * ColourSamples(s->dataType);
    JSAMPROW pointers[kMcuSide];
    for (int y = 0; y < count; y += kMcuSide) {
        const int n = std::min(kMcuSide, count - y);
        const unsigned char* from = rows + rowBytes * static_cast<std::size_t>(y);
        if (s->inverted) {
            for (std::size_t i = 0; i < rowBytes * static_cast<std::size_t>(n); ++i)
                scratch[i] = static_cast<unsigned char>(255 - from[i]);
            from = scratch;
        }
        for (int r = 0; r < n; ++r) pointers[r] = const_cast<JSAMPROW>(from + rowBytes * static_cast<std::size_t>(r));
        JDIMENSION done = 0;
        while (done < static_cast<JDIMENSION>(n))
            done += jpeg_write_scanlines(&e->info, pointers + done, static_cast<JDIMENSION>(n) - done);
    }
    jpeg_finish_compress(&e->info);
    return true;
}

void Destroy(Encoder* e) {
    if (e->created) jpeg_destroy_compress(&e->info);
    e->created = false;
}

// Where the entropy-coded data begins in what the library wrote: just past
// the scan header's segment. 0 when the bytes hold no whole scan header.
std::size_t ScanDataStart(const unsigned char* bytes, std::size_t size) {
    std::size_t at = 2;  // past SOI
    while (at + 4 <= size && bytes[at] == kMarker) {
        const unsigned char marker = bytes[at + 1];
        at += 2 + (static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3]);
        if (marker == kStartOfScan) return at <= size ? at : 0;
    }
    return 0;
}

unsigned char RestartMarker(long interval) { return static_cast<unsigned char>(JPEG_RST0 + (interval & 7)); }

bool Failed(Encoder* e, std::string* error) {
    *error = e->fault.message[0] != '\0' ? e->fault.message : "the JPEG encoder failed";
    Destroy(e);
    return false;
}

}  // namespace

int JpegIntervalRows(int width) {
    const long mcus = (static_cast<long>(width) + kMcuSide - 1) / kMcuSide;
    if (width <= 0 || mcus > kMostRestartInterval) return 0;
    long mcuRows = (kLeastIntervalPixels + kMcuSide * width - 1) / (static_cast<long>(kMcuSide) * width);
    mcuRows = std::clamp(mcuRows, 1L, kMostRestartInterval / mcus);
    return static_cast<int>(mcuRows * kMcuSide);
}

bool JpegHeaderBytes(const JpegSettings& settings, const Metadata* metadata, std::vector<unsigned char>* bytes,
                     std::string* error) {
    const std::vector<unsigned char> blank(static_cast<std::size_t>(settings.width) * ColourSamples(settings.dataType));
    Encoder e{};
    InitJpegFault(&e.fault);
    e.info.err = &e.fault.manager;
    e.out = bytes;
    bytes->clear();
    if (!EncodeHeader(&e, &settings, metadata, blank.data())) return Failed(&e, error);
    const std::size_t header = ScanDataStart(bytes->data(), Written(&e));
    Destroy(&e);
    if (header == 0) {
        *error = "the JPEG encoder wrote no scan header";
        return false;
    }
    bytes->resize(header);
    return true;
}

bool JpegIntervalBytes(const JpegSettings& settings, int first, int count, const unsigned char* rows,
                       std::vector<unsigned char>* bytes, std::string* error) {
    std::vector<unsigned char> scratch;
    if (settings.inverted)
        scratch.resize(static_cast<std::size_t>(settings.width) * ColourSamples(settings.dataType) * kMcuSide);
    Encoder e{};
    InitJpegFault(&e.fault);
    e.info.err = &e.fault.manager;
    e.out = bytes;
    bytes->clear();
    if (!EncodeRows(&e, &settings, count, rows, scratch.data())) return Failed(&e, error);
    Destroy(&e);
    std::vector<unsigned char>& out = *bytes;
    const std::size_t start = ScanDataStart(out.data(), out.size());
    if (start < 2 || out.size() < start + 2 || out[out.size() - 2] != kJpegEnd[0] ||
        out[out.size() - 1] != kJpegEnd[1]) {
        *error = "the JPEG encoder wrote no whole scan";
        return false;
    }
    // The data between the scan header and EOI, with the marker ending the
    // interval above in the two bytes before it, and the markers within
    // numbered from this run's first interval. Stuffing makes every 0xFF of
    // the data either 0xFF 0x00 or a marker.
    const long interval = first / settings.intervalRows;
    const std::size_t end = out.size() - 2;
    long within = 0;
    for (unsigned char* p = out.data() + start; p < out.data() + end;) {
        p = static_cast<unsigned char*>(std::memchr(p, kMarker, static_cast<std::size_t>(out.data() + end - p)));
        if (p == nullptr || p + 1 >= out.data() + end) break;
        if (p[1] >= JPEG_RST0 && p[1] <= JPEG_RST0 + 7) p[1] = RestartMarker(interval + within++);
        p += 2;
    }
    std::size_t from = start;
    if (interval > 0) {
        from -= 2;
        out[from] = kMarker;
        out[from + 1] = RestartMarker(interval - 1);
    }
    std::memmove(out.data(), out.data() + from, end - from);
    out.resize(end - from);
    return true;
}

}  // namespace images
