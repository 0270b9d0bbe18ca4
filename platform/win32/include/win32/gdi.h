// GDI32 as this project uses it: device contexts on window surfaces and
// memory bitmaps, brushes, pens, bitmaps, fonts, text, lines, rectangles and
// pixels, plus the rectangle helpers that go with them.
//
// Usage:
//   HDC dc = BeginPaint(window, &ps);           // or CreateCompatibleDC(0)
//   HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
//   FillRect(dc, &rect, brush);                  // right and bottom exclusive
//   HPEN old = (HPEN)SelectObject(dc, pen);
//   MoveToEx(dc, 0, 0, NULL); LineTo(dc, 10, 0); // (10, 0) itself is not drawn
//   SelectObject(dc, old); DeleteObject(brush);
//
// Coordinates are the pixels of the surface the DC draws on, (0, 0) at its
// top left; everything is clipped to that surface. Functions returning BOOL
// give FALSE, and handle results null, for a handle that is not a live
// object of the right kind (last error ERROR_INVALID_HANDLE). Only the
// copy raster operation exists; pens are one pixel wide whatever the width.
#pragma once

#include "types.h"

// --- Stock objects ----------------------------------------------------------
// Stock objects exist for the whole process and are never deleted.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// The stock object of that number, or null for a number that has none.
WIN32API HGDIOBJ GetStockObject(int object);

// --- Object kinds, as GetObjectType reports them ---------------------------
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

// The kind of a live object or DC; 0 for anything else.
WIN32API DWORD GetObjectType(HGDIOBJ object);

// --- Brushes, pens, bitmaps, fonts -----------------------------------------
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

// A brush of one colour; null when out of memory.
WIN32API HBRUSH CreateSolidBrush(COLORREF colour);
// A brush that repeats a copy of 'bitmap' (the bitmap may be deleted at once),
// aligned to the surface's origin. A monochrome pattern paints its 0 bits in
// the DC's text colour and its 1 bits in its background colour. Null for a
// bad bitmap or when out of memory.
WIN32API HBRUSH CreatePatternBrush(HBITMAP bitmap);
// PS_SOLID (PS_DASH and PS_DOT draw solid) or PS_NULL, which draws nothing.
// Null (ERROR_INVALID_PARAMETER) for another style.
WIN32API HPEN CreatePen(int style, int width, COLORREF colour);
// A bitmap of one plane at 1 or 32 bits per pixel. 'bits' (may be null: all
// zero) holds rows top first, each padded to a 16-bit boundary; 1-bit rows
// have their leftmost pixel in the high bit, 32-bit pixels are 0x00RRGGBB.
// Null (ERROR_INVALID_PARAMETER) for other depths or a size below 1.
WIN32API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A 32-bit bitmap, all black; null for a bad DC or size.
WIN32API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

// --- Fonts ------------------------------------------------------------------
// A font is a description; it is matched to an installed face (through
// fontconfig, an unknown face falling back to an Arial-compatible sans face,
// or a Japanese gothic face for SHIFTJIS_CHARSET and on code page 932) the
// first time text is measured or drawn with it, and drawn without
// anti-aliasing. Heights are in pixels: negative is the character height
// (the em), positive the cell height (ascent plus descent), 0 a default cell
// of 16; sizes beyond 512 pixels are drawn at 512. Weight FW_SEMIBOLD and up
// is bold (made bolder when the face has no bold); italic slants the face
// when it has no italic.
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SHIFTJIS_CHARSET 128
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

typedef struct tagLOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *LPLOGFONTA;
typedef LOGFONTA LOGFONT;

// A font from its description; the face is cut to 31 bytes. Escapement and
// orientation are kept but text is always drawn level. Null when out of memory.
WIN32API HFONT CreateFontIndirectA(const LOGFONTA* font);
WIN32API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                           DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                           DWORD quality, DWORD pitchAndFamily, LPCSTR face);
// Copies a font's LOGFONTA into 'buffer' (at most 'size' bytes) and returns
// the bytes copied, or sizeof(LOGFONTA) for a null buffer. 0 for a handle
// that is not a font (ERROR_INVALID_HANDLE).
WIN32API int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);

// Deletes a brush, pen, bitmap or font. FALSE, deleting nothing, for a handle
// that is no live object or that is selected into a DC. Stock objects are
// left alone and the call succeeds, which is harmless.
WIN32API BOOL DeleteObject(HGDIOBJ object);

// --- Device contexts --------------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2
#define CLR_INVALID 0xFFFFFFFF

// A memory DC with a 1x1 monochrome bitmap selected; select a bitmap into it
// to draw on that bitmap. 'like' is not used. Null when out of memory.
WIN32API HDC CreateCompatibleDC(HDC like);
// Deletes a memory DC; what was selected into it is free again.
WIN32API BOOL DeleteDC(HDC dc);

// Selects a brush, pen, font or (into a memory DC only) bitmap and returns the
// object it replaces; null when the DC or the object is bad, or when the
// bitmap is already selected into another DC.
WIN32API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The object of that kind now selected (OBJ_BRUSH, OBJ_PEN, OBJ_FONT,
// OBJ_BITMAP), or null.
WIN32API HGDIOBJ GetCurrentObject(HDC dc, UINT kind);

// Colours and background mode; each setter returns the previous value, or
// CLR_INVALID (0 for the mode) for a bad DC.
WIN32API COLORREF SetBkColor(HDC dc, COLORREF colour);
WIN32API COLORREF GetBkColor(HDC dc);
WIN32API COLORREF SetTextColor(HDC dc, COLORREF colour);
WIN32API COLORREF GetTextColor(HDC dc);
WIN32API int SetBkMode(HDC dc, int mode);
WIN32API int GetBkMode(HDC dc);

// --- Device capabilities ----------------------------------------------------
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90
// The logical pixels per inch of the display (96 unless the test kit sets
// 120 or 144), the screen size, the DC's bits per pixel (1 on a monochrome
// bitmap); 0 for another index or a bad DC.
WIN32API int GetDeviceCaps(HDC dc, int index);

// --- Text -------------------------------------------------------------------
// Text bytes are in the ANSI code page (1252 or 932) and become one glyph per
// character. (x, y) is the top left of the first character's cell; the
// current position is not used. In OPAQUE mode the text's cells are filled
// with the background colour first. Glyphs take the text colour.
typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;
#define TMPF_FIXED_PITCH 0x01  // set for a variable-pitch font, as Win32 has it
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// The selected font's metrics, in pixels. FALSE for a bad DC or null pointer.
WIN32API BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// The width (the sum of the characters' advances) and height (the font's
// cell height) of 'count' bytes of text; 0 x cell height for none. FALSE for
// a bad DC, a null pointer or a negative count.
WIN32API BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
WIN32API BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
// As TextOutA; ETO_OPAQUE fills 'rect' with the background colour first,
// ETO_CLIPPED keeps the text inside 'rect'. 'advances' (may be null) gives
// each character's advance in place of the font's. 'text' may be null with
// a count of 0 to fill only.
WIN32API BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                          const INT* advances);

// --- Drawing ----------------------------------------------------------------
// Fills left..right-1 by top..bottom-1. 'brush' may be a system colour
// index plus one, (HBRUSH)(COLOR_BTNFACE + 1). Returns 0 for a bad DC or brush.
WIN32API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Paints the one-pixel border just inside 'rect' with the brush; nothing when
// the rectangle is empty. Returns 0 for a bad DC or brush.
WIN32API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Outlines with the pen (the right and bottom edges at right-1 and bottom-1)
// and fills the inside with the brush.
WIN32API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// Moves the current position; 'previous' (may be null) gets the old one.
WIN32API BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// Draws with the pen from the current position to (x, y), leaving (x, y)
// itself unpainted, and makes (x, y) the current position.
WIN32API BOOL LineTo(HDC dc, int x, int y);
WIN32API BOOL GetCurrentPositionEx(HDC dc, POINT* position);
// Returns the colour set, or CLR_INVALID (-1) outside the surface or for a bad DC.
WIN32API COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
// CLR_INVALID outside the surface or for a bad DC.
WIN32API COLORREF GetPixel(HDC dc, int x, int y);

#define SRCCOPY 0x00CC0020
#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
// Copies pixels between DCs (SRCCOPY), or fills with the brush (PATCOPY) or
// black or white; FALSE (ERROR_INVALID_PARAMETER) for any other operation.
WIN32API BOOL BitBlt(HDC to, int x, int y, int width, int height, HDC from, int fromX, int fromY, DWORD rop);
WIN32API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// --- Rectangles ---------------------------------------------------------------
// Each returns FALSE only for a null pointer (IntersectRect also when the
// rectangles do not meet, leaving 'result' empty).
WIN32API BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
WIN32API BOOL SetRectEmpty(RECT* rect);
WIN32API BOOL CopyRect(RECT* to, const RECT* from);
WIN32API BOOL InflateRect(RECT* rect, int dx, int dy);
WIN32API BOOL OffsetRect(RECT* rect, int dx, int dy);
WIN32API BOOL IntersectRect(RECT* result, const RECT* a, const RECT* b);
WIN32API BOOL UnionRect(RECT* result, const RECT* a, const RECT* b);
WIN32API BOOL EqualRect(const RECT* a, const RECT* b);
// TRUE when right <= left or bottom <= top (or for null).
WIN32API BOOL IsRectEmpty(const RECT* rect);
// Left and top edges inside, right and bottom edges outside.
WIN32API BOOL PtInRect(const RECT* rect, POINT point);
