// A memory bitmap to draw on in tests, pre-filled with a colour that nothing
// under test paints, so that every pixel drawn and every pixel left alone
// can be told apart.
//
//   BitmapCanvas canvas(12, 12);
//   DrawSomething(canvas.dc);
//   EXPECT_EQ(canvas.Pixel(3, 4), RGB(255, 0, 0));
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A colour no system colour and no test colour uses.
inline constexpr COLORREF kUntouched = RGB(1, 2, 3);

struct BitmapCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    int width;
    int height;

    BitmapCanvas(int w, int h) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        previous = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(kUntouched);
        RECT all = {0, 0, w, h};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~BitmapCanvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    BitmapCanvas(const BitmapCanvas&) = delete;
    BitmapCanvas& operator=(const BitmapCanvas&) = delete;

    COLORREF Pixel(int x, int y) const { return GetPixel(dc, x, y); }
};

// The pixels of 'dc' over width x height, row by row.
inline std::vector<COLORREF> PixelsOf(HDC dc, int width, int height) {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
    return pixels;
}

// Draws 'pixels' as rows of letters, one per pixel, from a legend of
// (letter, colour) pairs; a colour not in the legend shows as '?'. Failures
// then show the whole picture at once.
inline std::vector<std::string> PixelMap(const std::vector<COLORREF>& pixels, int width,
                                         const std::vector<std::pair<char, COLORREF>>& legend) {
    std::vector<std::string> rows;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % width == 0) rows.emplace_back();
        char letter = '?';
        for (const auto& [l, c] : legend)
            if (c == pixels[i]) {
                letter = l;
                break;
            }
        rows.back() += letter;
    }
    return rows;
}
