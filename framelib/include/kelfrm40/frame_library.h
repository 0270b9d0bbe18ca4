// The frame library's interface to effect modules.
//
// These five names are all an effect module takes from the library, declared
// so that their linker names are fixed: any frame library that exports them,
// built by the same compiler, can serve a module. The types are opaque to a
// module; it reserves room for them and passes their addresses.
#pragma once

// A frame's data type code. 0 and 1 are grey (one byte per pixel), 3 is RGB
// stored blue, green, red, 4 is CMYK stored cyan, magenta, yellow, black;
// 2 and every other code are frames this effect does not process.
// The two bounds make every 32-bit value a valid FRMDATATYPE, so that any code
// a host puts in its records, negative ones included, can be held and compared.
enum FRMDATATYPE {
    FRM_DATATYPE_MIN32 = -0x7fffffff - 1,
    FRM_DATATYPE_GREY = 0,
    FRM_DATATYPE_GREY_ALT = 1,
    FRM_DATATYPE_RGB = 3,
    FRM_DATATYPE_CMYK = 4,
    FRM_DATATYPE_FORCE32 = 0x7fffffff
};

struct _frmcolormap;

// Three bytes of colour, stored blue, green, red.
struct _rgb {
    unsigned char blue;
    unsigned char green;
    unsigned char red;
};

// Type information of a frame: 44 bytes on 32-bit targets, laid out by the
// library. The module only copies it with the library's copy constructor.
struct FRMTYPEINFO {
    FRMTYPEINFO() = default;
    FRMTYPEINFO(FRMTYPEINFO& other);
    FRMDATATYPE dataType;
    int bytesPerPixel;
    _frmcolormap* colorMap;
    int reserved[8];
};

// A frame: rows are reached only through BuildLine.
class CFrame {
public:
    // Returns row y from column x. mode is 0 to read, 1 to write; *count holds
    // the pixels wanted on entry and those provided on return (0: no row).
    // The pointer stays valid until the next BuildLine on this frame, and a
    // written row is taken over by the frame without a further call.
    unsigned char* BuildLine(int x, int y, unsigned long mode, int* count);

protected:
    CFrame() = default;
    ~CFrame() = default;
};

// Fills 'info' for 'type' with colour map 'map' (null: none); returns 'info'.
FRMTYPEINFO* FrameSetTypeInfo(FRMTYPEINFO* info, FRMDATATYPE type, _frmcolormap* map);

// Copies colour map 'b' over colour map 'a'.
void FrameCopyColorMap(_frmcolormap* a, _frmcolormap* b);

// Converts hue, saturation and lightness (each 0 to 255) into 'out'.
void HSLtoRGB(unsigned char hue, unsigned char saturation, unsigned char lightness, _rgb* out);

static_assert(sizeof(void*) != 4 || sizeof(FRMTYPEINFO) == 44, "FRMTYPEINFO is 44 bytes on 32-bit targets");
