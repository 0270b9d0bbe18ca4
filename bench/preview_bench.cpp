// The preview window's figures, under SDL's offscreen driver:
//
//   preview_bench frame            input event to new frame for a 2-megapixel view
//   preview_bench memory FILE      memory while previewing FILE: the view, then
//                                  zoomed to 1:1 and panned across the image
//
// 'frame' makes its own 1800 x 1200 RGB image, focuses the first slider and
// times 200 key presses that each move it (Page Up and Page Down in turn),
// from putting the key on SDL's event queue to the frame presented: the
// panel's response, FXGetParms, the effect over the whole view, the
// histograms, the drawing and the texture upload. It prints the median, the
// 95th percentile and the slowest, in milliseconds. Run it on one core
// (bench/preview_bench.sh does, with taskset).
//
// 'memory' prints the process's resident memory before the window opens,
// the view's own bytes, and the peak (VmHWM) after the fit view, after
// zooming to 1:1 and after panning to each corner, each as megabytes beyond
// the view.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats.h"
#include "image_file.h"
#include "platform/win32/testkit/trackbar_kit.h"
#include "resources/resource_ids.h"
#include "sdl_window.h"

namespace {

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

void Push(Uint32 type, SDL_Keycode key, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
        e.key.keysym.sym = key;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    } else if (type == SDL_MOUSEWHEEL) {
        e.wheel.y = key;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.motion.x = x;
        e.motion.y = y;
    }
    SDL_PushEvent(&e);
}

bool WriteImage(const std::string& path, int width, int height) {
    images::ImageDesc desc;
    desc.width = width;
    desc.height = height;
    desc.dataType = FRM_DATATYPE_RGB;
    images::Problem problem;
    auto writer = images::CreateImage(path, images::FindFormat("pnm"), desc, nullptr, &problem);
    if (!writer) return false;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<unsigned char>((x * (c + 1) + y * (3 - c)) / 8);
        if (!writer->WriteRow(row.data())) return false;
    }
    return writer->Finish();
}

struct Session {
    fxhost::EffectModule module;
    preview::PreviewOptions options;
    preview::PreviewStart start;
    std::unique_ptr<preview::SdlPreview> window;

    bool Open(const std::string& input, int width, int height) {
        std::string error;
        if (!module.Load(fxhost::DefaultModulePath(), &error)) {
            std::fprintf(stderr, "preview_bench: %s\n", error.c_str());
            return false;
        }
        options.input = input;
        options.width = width;
        options.height = height;
        start.options = &options;
        start.module = &module;
        start.params = "0 50 50 50 50";
        start.output = input + ".out";
        window = std::make_unique<preview::SdlPreview>(start);
        return window->Open() == 0 && window->Step();
    }
};

int Frame() {
    const std::string folder = (std::filesystem::temp_directory_path() / "fxhost-preview-bench").string();
    std::filesystem::create_directories(folder);
    const std::string input = folder + "/view.ppm";
    if (!WriteImage(input, 1800, 1200)) return 1;
    Session s;
    // Wide and tall enough that the view is the image itself: 2.16 megapixels.
    if (!s.Open(input, 1800 + 300, 1200 + 40)) return 1;
    const preview::View& view = s.window->Pane().GetView();
    HWND slider = GetDlgItem(s.window->Panel(), IDC_SLIDER1);
    POINT thumb = win32::testkit::ThumbCenter(slider);
    ClientToScreen(slider, &thumb);
    Push(SDL_MOUSEBUTTONDOWN, 0, thumb.x, thumb.y);
    Push(SDL_MOUSEBUTTONUP, 0, thumb.x, thumb.y);
    s.window->Step();

    std::vector<double> ms;
    std::string last = s.window->Pane().Params();
    int unchanged = 0;
    for (int i = 0; i < 200; ++i) {
        const SDL_Keycode key = i % 2 ? SDLK_PAGEDOWN : SDLK_PAGEUP;
        auto begin = std::chrono::steady_clock::now();
        Push(SDL_KEYDOWN, key);
        Push(SDL_KEYUP, key);
        s.window->Step();
        auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        if (s.window->Pane().Params() == last) ++unchanged;
        last = s.window->Pane().Params();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("view %d x %d (%.2f megapixels), %zu key presses, %d left the levels unchanged\n", view.pixels.width,
                view.pixels.height, view.pixels.width * static_cast<double>(view.pixels.height) / 1e6, ms.size(),
                unchanged);
    std::printf("event to frame: median %.2f ms, 95th percentile %.2f ms, slowest %.2f ms (target: under 16 ms)\n",
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
    s.window.reset();
    std::filesystem::remove_all(folder);
    return 0;
}

int Memory(const std::string& input) {
    const long before = StatusKb("VmRSS:");
    Session s;
    if (!s.Open(input, 1280, 800)) return 1;
    const preview::View& view = s.window->Pane().GetView();
    const double viewMb = view.pixels.bytes.size() / 1048576.0;
    std::printf("image %d x %d, view %d x %d (%.1f MB); resident before the window: %.1f MB\n", view.imageWidth,
                view.imageHeight, view.pixels.width, view.pixels.height, viewMb, before / 1024.0);
    auto report = [&](const char* when) {
        const double peak = (StatusKb("VmHWM:") - before) / 1024.0;
        std::printf("%-28s peak %.1f MB beyond the start, %.1f MB beyond the view (target: under 64)\n", when, peak,
                    peak - viewMb);
    };
    report("fit view:");
    const preview::Layout& l = s.window->GetLayout();
    for (int i = 0; i < 12; ++i) Push(SDL_MOUSEWHEEL, 1, l.image.x + l.image.width / 2, l.image.y + l.image.height / 2);
    s.window->Step();
    report(s.window->Pane().OneToOne() ? "1:1 in the middle:" : "zoomed (not 1:1):");
    // Drags to the four corners, each far beyond the cache's budget away.
    const int cx = l.image.x + l.image.width / 2, cy = l.image.y + l.image.height / 2;
    for (int corner = 0; corner < 4; ++corner) {
        const int dx = corner % 2 ? -100000 : 100000, dy = corner / 2 ? -100000 : 100000;
        Push(SDL_MOUSEBUTTONDOWN, 0, cx, cy);
        Push(SDL_MOUSEMOTION, 0, cx + dx, cy + dy);
        Push(SDL_MOUSEBUTTONUP, 0, cx + dx, cy + dy);
        s.window->Step();
    }
    report("1:1 after four corners:");
    const preview::TileCache* cache = s.window->Pane().Cache();
    if (cache != nullptr)
        std::printf("tile cache: %.1f MB held, %.1f MB at most, %d passes over the file\n",
                    cache->HeldBytes() / 1048576.0, cache->PeakBytes() / 1048576.0, cache->FileReads());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    // Without a GPU SDL would draw the window's surface through Mesa's
    // software GL; the figures are of the preview's own work and SDL's copy.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    if (argc >= 2 && std::string(argv[1]) == "frame") return Frame();
    if (argc >= 3 && std::string(argv[1]) == "memory") return Memory(argv[2]);
    std::fprintf(stderr, "usage: preview_bench frame | preview_bench memory FILE\n");
    return 1;
}
