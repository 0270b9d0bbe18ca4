// Building and destroying the drawing-object cache, and the module's own
// cache tied to the module's load and unload.
#include "draw/draw_cache.h"

#include <stdlib.h>
#include <string.h>

static const int kCheckerSize = 16;

static DrawCache g_moduleCache;

const DrawCache* ModuleDrawCache(void) { return &g_moduleCache; }

static HPEN SolidPen(int sysColor) { return CreatePen(PS_SOLID, 1, GetSysColor(sysColor)); }

// Sixteen rows of one 16-bit word each: 0xAAAA on even rows, 0x5555 on odd.
static HBRUSH CreateCheckerBrush(void) {
    WORD rows[kCheckerSize];
    for (int row = 0; row < kCheckerSize; ++row) rows[row] = (row % 2 == 0) ? 0xAAAA : 0x5555;
    HBITMAP bitmap = CreateBitmap(kCheckerSize, kCheckerSize, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bitmap);
    if (bitmap) DeleteObject(bitmap);
    return brush;
}

void BuildDrawCache(DrawCache* cache) {
    if (!cache) return;
    DestroyDrawCache(cache);
    cache->faceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    cache->shadowBrush = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    cache->highlightBrush = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    cache->checkerBrush = CreateCheckerBrush();
    cache->facePen = SolidPen(COLOR_BTNFACE);
    cache->shadowPen = SolidPen(COLOR_BTNSHADOW);
    cache->highlightPen = SolidPen(COLOR_BTNHIGHLIGHT);
    cache->framePen = SolidPen(COLOR_WINDOWFRAME);
}

void DestroyDrawCache(DrawCache* cache) {
    if (!cache || !cache->faceBrush) return;
    DeleteObject(cache->faceBrush);
    DeleteObject(cache->shadowBrush);
    DeleteObject(cache->highlightBrush);
    DeleteObject(cache->checkerBrush);
    DeleteObject(cache->facePen);
    DeleteObject(cache->shadowPen);
    DeleteObject(cache->highlightPen);
    DeleteObject(cache->framePen);
    memset(cache, 0, sizeof *cache);
}

// Runs when the module is unloaded: at FreeLibrary of the last reference,
// or at process exit when the module is never freed.
static void DestroyModuleDrawCache(void) { DestroyDrawCache(&g_moduleCache); }

// Built by the module's start-up initialisers, before any entry point runs.
// The exit handler is registered after the build, so that it runs before
// anything the build itself caused to be set up is torn down.
static int StartModuleDrawCache(void) {
    BuildDrawCache(&g_moduleCache);
    atexit(DestroyModuleDrawCache);
    return 1;
}

[[maybe_unused]] static const int g_moduleCacheStarted = StartModuleDrawCache();
