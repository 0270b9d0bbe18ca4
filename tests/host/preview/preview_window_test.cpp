// The preview window under SDL's offscreen video driver, with the user's
// events put on SDL's own event queue: the panel's sliders and lock box, the
// live result against `fxhost apply`, Enter and Esc, zoom to 1:1.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <chrono>
#include <array>
#include <atomic>
#include <filesystem>
#include <memory>

#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"
#include "platform/win32/testkit/trackbar_kit.h"
#include "resources/panel_rows.h"
#include "resources/resource_ids.h"
#include "preview_command.h"
#include "sdl_window.h"
#include "stop_request.h"

// SDL's video start loads system libraries (the GL drivers, D-Bus) that keep
// memory they never free and are unloaded again before the leak check, so
// their leaks cannot even be named. The sanitizer builds check this test's
// memory accesses, not its leaks; the preview's own code holds its memory in
// containers only.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

using namespace hosttest;
using preview::Argb;

class PreviewWindow : public ::testing::Test {
protected:
    // No display, and SDL's own software renderer rather than a GL driver.
    // No display, and SDL's own software renderer rather than a GL driver.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
    }

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(module_.Load(fxhost::DefaultModulePath(), &error)) << error;
    }
    void TearDown() override { window_.reset(); }

    // Opens the preview of 'input'; fails the test when it does not open.
    void Open(const std::string& input, const std::string& output, const std::string& params, int width = 900,
              int height = 600) {
        options_.input = input;
        options_.output = output;
        options_.width = width;
        options_.height = height;
        options_.cacheBytes = std::size_t{4} << 20;
        start_.options = &options_;
        start_.module = &module_;
        start_.params = params;
        start_.output = output.empty() ? preview::DefaultOutputName(input) : output;
        window_ = std::make_unique<preview::SdlPreview>(start_);
        ASSERT_EQ(window_->Open(), 0);
        ASSERT_TRUE(window_->Step());
    }

    HWND Control(int id) const { return GetDlgItem(window_->Panel(), id); }
    // A point of a control's client area on the canvas (the layer's screen).
    static POINT OnCanvas(HWND control, POINT client) {
        ClientToScreen(control, &client);
        return client;
    }
    static POINT Centre(HWND control) {
        RECT r;
        GetClientRect(control, &r);
        return OnCanvas(control, POINT{r.right / 2, r.bottom / 2});
    }

    static void PushButton(Uint32 type, POINT at) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = at.x;
        e.button.y = at.y;
        SDL_PushEvent(&e);
    }
    static void PushMove(POINT at) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = at.x;
        e.motion.y = at.y;
        SDL_PushEvent(&e);
    }
    static void PushClick(POINT at) {
        PushButton(SDL_MOUSEBUTTONDOWN, at);
        PushButton(SDL_MOUSEBUTTONUP, at);
    }
    static void PushKey(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    static void PushPress(SDL_Keycode key) {
        PushKey(key, true);
        PushKey(key, false);
    }
    static void PushWheel(int steps, int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = steps;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        SDL_PushEvent(&e);
    }
    // Focuses slider 'row' by a click on its thumb, which does not move it.
    void FocusSlider(int row) {
        HWND slider = Control(kPanelRows[row - 1].slider);
        PushClick(OnCanvas(slider, win32::testkit::ThumbCenter(slider)));
    }
    // Steps until the preview finishes; its exit code.
    int Finish() {
        for (int i = 0; i < 100000 && window_->Step(); ++i) SDL_Delay(1);
        return window_->ExitCode();
    }

    // Every canvas pixel of the image box that shows the file must be
    // 'expected' at that file pixel; returns how many were compared.
    long CompareShown(const Picture& expected) {
        const preview::Layout& l = window_->GetLayout();
        long compared = 0, wrong = 0;
        for (int y = 0; y < l.image.height; ++y)
            for (int x = 0; x < l.image.width; ++x) {
                int fx = 0, fy = 0;
                if (!window_->Pane().FilePoint(x, y, &fx, &fy)) continue;
                Argb want = 0;
                if (expected.channels == 1)
                    want = expected.At(fx, fy, 0) * 0x010101u;
                else
                    want = (Argb{expected.At(fx, fy, 0)} << 16) | (Argb{expected.At(fx, fy, 1)} << 8) |
                           expected.At(fx, fy, 2);
                Argb shown = window_->CanvasPixels()[static_cast<std::size_t>(l.image.y + y) * l.width + l.image.x + x];
                if (shown != want && ++wrong < 5)
                    ADD_FAILURE() << "canvas " << x << "," << y << " file " << fx << "," << fy << ": " << std::hex
                                  << shown << " want " << want;
                ++compared;
            }
        EXPECT_EQ(wrong, 0);
        return compared;
    }

    Picture Applied(const std::string& input, const std::string& params, const std::string& output) {
        ToolRun run = Fxhost({"apply", input, "-o", output, "--params", params, "-q"});
        EXPECT_EQ(run.code, 0) << run.err;
        Picture p;
        EXPECT_TRUE(ReadPng(output, &p));
        return p;
    }

    Scratch scratch_;
    fxhost::EffectModule module_;
    preview::PreviewOptions options_;
    preview::PreviewStart start_;
    std::unique_ptr<preview::SdlPreview> window_;
};

TEST_F(PreviewWindow, AKeyOnASliderShowsWhatApplyMakesOfThePrintedParameters) {
    const std::string input = scratch_.Path("in.png");
    ASSERT_TRUE(WritePng(input, Pattern(40, 30, 3)));
    Open(input, scratch_.Path("out.png"), "0 50 50 50 50");
    EXPECT_EQ(window_->Pane().Params(), "0 50 50 50 50");
    // The panel leaves its background to the host, which paints the face colour.
    const preview::Box& panel = window_->GetLayout().panel;
    for (POINT at : {POINT{panel.width - 1, panel.height / 2}, POINT{panel.width - 1, panel.height - 1}})
        EXPECT_EQ(window_->CanvasPixels()[static_cast<std::size_t>(at.y) * window_->GetLayout().width + at.x],
                  preview::SideBackground())
            << at.x << "," << at.y;
    FocusSlider(1);
    PushPress(SDLK_PAGEUP);
    PushPress(SDLK_LEFT);
    ASSERT_TRUE(window_->Step());
    const std::string params = window_->Pane().Params();
    EXPECT_NE(params, "0 50 50 50 50");
    EXPECT_EQ(params.substr(params.find(' ', 2)), " 50 50 50") << params;
    EXPECT_EQ(CompareShown(Applied(input, params, scratch_.Path("applied.png"))), 40 * 30);
    // The red histogram's cut-off follows; the others keep theirs.
    ASSERT_EQ(window_->Channels().size(), 3u);
    EXPECT_EQ(window_->Channels()[0].cutOff, preview::CutOffFor(preview::ReadParams(params)[1]));
    EXPECT_EQ(window_->Channels()[1].cutOff, 130);

    // Space held shows the original once the view has the focus, and only while it is held.
    PushClick(POINT{window_->GetLayout().image.x + 5, window_->GetLayout().image.y + 5});
    PushKey(SDLK_SPACE, true);
    ASSERT_TRUE(window_->Step());
    Picture original;
    ASSERT_TRUE(ReadPng(input, &original));
    EXPECT_EQ(CompareShown(original), 40 * 30);
    PushKey(SDLK_SPACE, false);
    ASSERT_TRUE(window_->Step());
    EXPECT_FALSE(window_->ShowingOriginal());
}

TEST_F(PreviewWindow, TheLockBoxMakesOneSliderMoveAllOrOnlyItself) {
    const std::string input = scratch_.Path("in.png");
    ASSERT_TRUE(WritePng(input, Pattern(32, 16, 3)));
    Open(input, scratch_.Path("out.png"), "1 50 50 50 50");
    FocusSlider(2);
    PushPress(SDLK_RIGHT);
    ASSERT_TRUE(window_->Step());
    std::array<int, 5> locked = preview::ReadParams(window_->Pane().Params());
    EXPECT_EQ(locked[0], 1);
    EXPECT_NE(locked[2], 50);
    EXPECT_EQ(locked[1], locked[2]);
    EXPECT_EQ(locked[3], locked[2]);

    PushClick(Centre(Control(IDC_LOCK)));
    ASSERT_TRUE(window_->Step());
    EXPECT_EQ(preview::ReadParams(window_->Pane().Params())[0], 0);
    FocusSlider(2);
    PushPress(SDLK_RIGHT);
    ASSERT_TRUE(window_->Step());
    std::array<int, 5> unlocked = preview::ReadParams(window_->Pane().Params());
    EXPECT_NE(unlocked[2], locked[2]);
    EXPECT_EQ(unlocked[1], locked[1]);
    EXPECT_EQ(unlocked[3], locked[3]);
    EXPECT_EQ(CompareShown(Applied(input, window_->Pane().Params(), scratch_.Path("applied.png"))), 32 * 16);
}

TEST_F(PreviewWindow, EscWritesNothing) {
    const std::string input = scratch_.Path("in.png");
    ASSERT_TRUE(WritePng(input, Pattern(16, 16, 1)));
    Open(input, "", "1 50 50 50 50");
    FocusSlider(1);
    PushPress(SDLK_PAGEDOWN);
    PushPress(SDLK_ESCAPE);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Finish(), 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(scratch_.Files(), std::vector<std::string>{"in.png"});
}

TEST_F(PreviewWindow, EnterWritesExactlyWhatApplyWritesAndPrintsTheParameters) {
    const std::string input = scratch_.Path("photo.png");
    ASSERT_TRUE(WritePng(input, Pattern(50, 20, 3)));
    Open(input, "", "0 50 50 50 50");
    // A mouse drag of the green thumb.
    HWND slider = Control(IDC_SLIDER2);
    PushButton(SDL_MOUSEBUTTONDOWN, OnCanvas(slider, win32::testkit::ThumbCenter(slider)));
    PushMove(OnCanvas(slider, win32::testkit::PointForPosition(slider, 80)));
    PushButton(SDL_MOUSEBUTTONUP, OnCanvas(slider, win32::testkit::PointForPosition(slider, 80)));
    ASSERT_TRUE(window_->Step());
    const std::string params = window_->Pane().Params();
    EXPECT_NE(preview::ReadParams(params)[2], 50) << params;
    PushPress(SDLK_RETURN);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), params + "\n");
    const std::string written = scratch_.Path("photo-threshold.png");
    ASSERT_TRUE(std::filesystem::exists(written));
    Applied(input, params, scratch_.Path("applied.png"));
    EXPECT_EQ(ReadBytes(written), ReadBytes(scratch_.Path("applied.png")));
}

// Esc or closing the window while a large image still loads stops the load
// at once: the window closes with exit 4 and nothing written, long before
// the image could have been read whole.
TEST_F(PreviewWindow, EscOrCloseWhileTheImageLoadsStopsAtOnce) {
    const std::string input = scratch_.Path("large.pgm");
    {
        // 6000 x 6000 grey, a few seconds' reading at most, written as it is made.
        std::FILE* f = std::fopen(input.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P5\n6000 6000\n255\n");
        std::vector<unsigned char> row(6000);
        for (int y = 0; y < 6000; ++y) {
            for (int x = 0; x < 6000; ++x) row[x] = static_cast<unsigned char>(x ^ y);
            ASSERT_EQ(std::fwrite(row.data(), 1, row.size(), f), row.size());
        }
        std::fclose(f);
    }
    for (const char* how : {"Esc", "close"}) {
        SCOPED_TRACE(how);
        options_.input = input;
        options_.output = scratch_.Path("out.png");
        options_.width = 900, options_.height = 600;
        start_.options = &options_;
        start_.module = &module_;
        start_.params = "1 50 50 50 50";
        start_.output = options_.output;
        window_ = std::make_unique<preview::SdlPreview>(start_);
        // The user's key or close, sent as soon as the window exists.
        std::atomic<bool> opened{false};
        std::thread user([&] {
            while (!opened) {
                SDL_Event event{};
                if (std::string(how) == "Esc") {
                    event.type = SDL_KEYDOWN;
                    event.key.keysym.sym = SDLK_ESCAPE;
                } else {
                    event.type = SDL_QUIT;
                }
                if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_PushEvent(&event);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const int code = window_->Open();
        opened = true;
        user.join();
        EXPECT_EQ(code, 4);
        window_.reset();
        fxhost::ClearStopRequest();
        EXPECT_FALSE(std::filesystem::exists(options_.output));
    }
}

// The keys work at once: the focus starts on the first slider. Space on
// the panel presses its focused box, and shows the original only once the
// view has the focus (a click or the wheel on the image); Tab gives the
// focus back to the panel. The status line says which keys do what.
TEST_F(PreviewWindow, TheKeysWorkAtOnceAndSpaceGoesWhereTheFocusIs) {
    const std::string input = scratch_.Path("in.png");
    ASSERT_TRUE(WritePng(input, Pattern(40, 30, 3)));
    Open(input, scratch_.Path("out.png"), "1 50 50 50 50");
    EXPECT_EQ(GetFocus(), Control(kPanelRows[0].slider));
    EXPECT_NE(window_->StatusText().find("arrows move the slider"), std::string::npos) << window_->StatusText();
    PushPress(SDLK_RIGHT);
    ASSERT_TRUE(window_->Step());
    EXPECT_EQ(preview::ReadParams(window_->Pane().Params())[1], 51) << window_->Pane().Params();

    // Space on the focused box presses it, and shows no original.
    SetFocus(Control(IDC_LOCK));
    const UINT locked = IsDlgButtonChecked(window_->Panel(), IDC_LOCK);
    PushPress(SDLK_SPACE);
    ASSERT_TRUE(window_->Step());
    EXPECT_NE(IsDlgButtonChecked(window_->Panel(), IDC_LOCK), locked);
    EXPECT_FALSE(window_->ShowingOriginal());

    // On the view, Space shows the original while held; Tab goes back to the panel.
    const preview::Layout& l = window_->GetLayout();
    PushClick(POINT{l.image.x + 5, l.image.y + 5});
    PushKey(SDLK_SPACE, true);
    ASSERT_TRUE(window_->Step());
    EXPECT_TRUE(window_->ShowingOriginal());
    PushKey(SDLK_SPACE, false);
    ASSERT_TRUE(window_->Step());
    EXPECT_NE(window_->StatusText().find("Space original"), std::string::npos) << window_->StatusText();
    PushPress(SDLK_TAB);
    ASSERT_TRUE(window_->Step());
    EXPECT_NE(window_->StatusText().find("arrows move the slider"), std::string::npos) << window_->StatusText();
    FocusSlider(2);
    PushKey(SDLK_SPACE, true);
    ASSERT_TRUE(window_->Step());
    EXPECT_FALSE(window_->ShowingOriginal()) << "the panel has the focus again";
    PushKey(SDLK_SPACE, false);
    ASSERT_TRUE(window_->Step());
}

// --page N shows that page and Enter writes it, as apply --page N does.
TEST_F(PreviewWindow, APageOfSeveralIsShownAndWritten) {
    const std::string input = scratch_.Path("pages.tif");
    std::vector<RawTiff> pages(2);
    for (int i = 0; i < 2; ++i) {
        pages[i].width = 30 + 10 * i, pages[i].height = 20, pages[i].samples = 3, pages[i].photometric = 2;
        Picture p = Pattern(pages[i].width, 20, 3);
        if (i == 1)
            for (uint8_t& v : p.samples) v = static_cast<uint8_t>(255 - v);
        pages[i].data = p.samples;
    }
    ASSERT_TRUE(WriteRawTiff(input, pages));
    options_.page = 2;
    Open(input, scratch_.Path("second.png"), "1 40 40 40 40");
    EXPECT_EQ(window_->Pane().GetView().imageWidth, 40) << "the second page is shown";
    PushPress(SDLK_RETURN);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Finish(), 0);
    testing::internal::GetCapturedStdout();
    ToolRun run =
        Fxhost({"apply", input, "--page", "2", "-o", scratch_.Path("applied.png"), "--params", "1 40 40 40 40", "-q"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(ReadBytes(scratch_.Path("second.png")), ReadBytes(scratch_.Path("applied.png")));
}

TEST_F(PreviewWindow, AnApplyStoppedOnTheWayLeavesNothingBehind) {
    const std::string input = scratch_.Path("photo.png");
    ASSERT_TRUE(WritePng(input, Pattern(64, 64, 3)));
    Open(input, "", "1 50 50 50 50");
    // The run is asked to stop before its fourth row, as Esc during the run does.
    setenv("FXHOST_STOP_AT_ROW", "3", 1);
    PushPress(SDLK_RETURN);
    testing::internal::CaptureStdout();
    const int code = Finish();
    unsetenv("FXHOST_STOP_AT_ROW");
    EXPECT_EQ(code, 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(scratch_.Files(), std::vector<std::string>{"photo.png"});
}

TEST_F(PreviewWindow, ZoomReachesOneToOneWithTheFilesOwnPixels) {
    const std::string input = scratch_.Path("big.png");
    Picture big = Pattern(1500, 1100, 1);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) big.At(x, y, 0) = static_cast<uint8_t>((x * 7 + y * 13) ^ (x / 3));
    ASSERT_TRUE(WritePng(input, big));
    Open(input, scratch_.Path("out.png"), "1 40 40 40 40", 700, 500);
    const preview::Layout& l = window_->GetLayout();
    const preview::View& view = window_->Pane().GetView();
    EXPECT_LE(view.pixels.width, l.image.width);
    EXPECT_LT(view.pixels.width, big.width);
    EXPECT_LT(window_->Pane().Scale(), 1.0);

    // The file point under the pointer stays under it as the scale grows.
    const int px = l.image.x + l.image.width / 3, py = l.image.y + l.image.height / 2;
    int beforeX = 0, beforeY = 0;
    ASSERT_TRUE(window_->Pane().FilePoint(px - l.image.x, py - l.image.y, &beforeX, &beforeY));
    for (int i = 0; i < 10; ++i) PushWheel(1, px, py);
    ASSERT_TRUE(window_->Step());
    EXPECT_TRUE(window_->Pane().OneToOne());
    int afterX = 0, afterY = 0;
    ASSERT_TRUE(window_->Pane().FilePoint(px - l.image.x, py - l.image.y, &afterX, &afterY));
    EXPECT_NEAR(afterX, beforeX, 3);
    EXPECT_NEAR(afterY, beforeY, 3);

    PushKey(SDLK_SPACE, true);
    ASSERT_TRUE(window_->Step());
    EXPECT_EQ(CompareShown(big), static_cast<long>(l.image.width) * l.image.height);
    PushKey(SDLK_SPACE, false);
    ASSERT_TRUE(window_->Step());
    Picture applied = Applied(input, "1 40 40 40 40", scratch_.Path("applied.png"));
    EXPECT_EQ(CompareShown(applied), static_cast<long>(l.image.width) * l.image.height);

    // A drag pans over the file, read through a cache that stays in its budget.
    PushButton(SDL_MOUSEBUTTONDOWN, POINT{px, py});
    PushMove(POINT{px - 400, py - 300});
    PushButton(SDL_MOUSEBUTTONUP, POINT{px - 400, py - 300});
    ASSERT_TRUE(window_->Step());
    int pannedX = 0, pannedY = 0;
    ASSERT_TRUE(window_->Pane().FilePoint(px - l.image.x, py - l.image.y, &pannedX, &pannedY));
    EXPECT_GT(pannedX, afterX);
    EXPECT_GT(pannedY, afterY);
    EXPECT_EQ(CompareShown(applied), static_cast<long>(l.image.width) * l.image.height);
    const preview::TileCache* cache = window_->Pane().Cache();
    ASSERT_NE(cache, nullptr);
    EXPECT_LE(cache->HeldBytes(), options_.cacheBytes);

    // Back out: never below the whole image's scale.
    for (int i = 0; i < 20; ++i) PushWheel(-1, px, py);
    ASSERT_TRUE(window_->Step());
    EXPECT_DOUBLE_EQ(window_->Pane().Scale(), window_->Pane().FitScale());
}

TEST_F(PreviewWindow, TheHelpBoxShowsInTheWindowAndEnterClosesIt) {
    const std::string input = scratch_.Path("in.png");
    ASSERT_TRUE(WritePng(input, Pattern(16, 16, 3)));
    Open(input, scratch_.Path("out.png"), "1 50 50 50 50");
    const POINT title = Centre(Control(IDC_TITLE));
    PushMove(title);
    ASSERT_TRUE(window_->Step());
    EXPECT_TRUE(window_->ShownCursorIsModules()) << "the module's own cursor over its title button";
    PushClick(title);
    PushPress(SDLK_RETURN);  // closes the box, and does not apply
    ASSERT_TRUE(window_->Step());
    ASSERT_EQ(window_->BoxesShown().size(), 1u);
    EXPECT_FALSE(window_->BoxesShown()[0].second.empty());
    PushMove(POINT{window_->GetLayout().image.x + 10, 10});
    ASSERT_TRUE(window_->Step());
    EXPECT_FALSE(window_->ShownCursorIsModules());
    EXPECT_FALSE(std::filesystem::exists(scratch_.Path("out.png")));
}

// The default output is of a type that holds the result, and an output
// that cannot is refused before the window opens, as apply would refuse it.
TEST(PreviewCommand, TheOutputIsChosenAndCheckedBeforeTheWindowOpens) {
    Scratch scratch;
    GifSpec still;
    still.screenWidth = still.screenHeight = still.width = still.height = 8;
    still.colours = {0, 0, 0, 255, 255, 255};
    still.indices.assign(64, 1);
    ASSERT_TRUE(WriteGif(scratch.Path("still.gif"), still));
    GifAnimation animation;
    animation.screenWidth = animation.screenHeight = 8;
    animation.colours = still.colours;
    for (int i = 0; i < 2; ++i)
        animation.frames.push_back({0, 0, 8, 8, 1, -1, false, {}, std::vector<uint8_t>(64, static_cast<uint8_t>(i))});
    ASSERT_TRUE(WriteGifAnimation(scratch.Path("anim.gif"), animation));
    Picture second = Pattern(8, 8, 3);
    for (uint8_t& v : second.samples) v = static_cast<uint8_t>(255 - v);
    ASSERT_TRUE(WriteAnimatedWebP(scratch.Path("anim.webp"), {Pattern(8, 8, 3), second}));
    ASSERT_TRUE(WritePng(scratch.Path("photo.png"), Pattern(8, 8, 3)));
    ASSERT_TRUE(WriteTiff(scratch.Path("cmyk.tif"), Pattern(8, 8, 4), 1, false));
    const struct {
        const char* input;
        int page;
        const char* output;  // -o, or "" for the default
        int code;
        const char* chosen;  // the output's name, or the refusal's words
    } cases[] = {
        {"still.gif", 0, "", 0, "still-threshold.png"},
        {"anim.gif", 0, "", 0, "anim-threshold.tif"},
        {"anim.gif", 2, "", 0, "anim-threshold.png"},
        {"anim.webp", 0, "", 0, "anim-threshold.tif"},
        {"anim.webp", 1, "", 0, "anim-threshold.webp"},
        {"photo.png", 0, "", 0, "photo-threshold.png"},
        {"still.gif", 0, "out.gif", 3, "GIF files are read, not written"},
        {"anim.gif", 0, "out.png", 3, "PNG holds one page and"},
        {"anim.gif", 3, "", 1, "it has 2 pages, so there is no page 3"},
        {"cmyk.tif", 0, "out.png", 3, "PNG files cannot hold CMYK images"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " page " << c.page << " -o '" << c.output << "'");
        preview::PreviewOptions o;
        o.input = scratch.Path(c.input);
        o.page = c.page;
        if (*c.output) o.output = scratch.Path(c.output);
        std::string output;
        testing::internal::CaptureStderr();
        const int code = preview::ChooseOutput(o, &output);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << err;
        if (c.code == 0) {
            EXPECT_EQ(output, scratch.Path(c.chosen));
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err.find(c.chosen), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
    // As the user runs it: refused before any window, with no display needed.
    ToolRun run = Fxhost({"preview", scratch.Path("still.gif"), "-o", scratch.Path("out.gif")},
                         "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find("GIF files are read, not written"), std::string::npos) << run.err;
}

// The histograms and the share that becomes 255 are the image's, not the
// reduced view's: on noise, averaging gathers the view's values near the
// middle, and its share would be far from the image's.
TEST_F(PreviewWindow, HistogramsAndSharesCountEveryPixelOfTheImage) {
    const std::string input = scratch_.Path("noise.png");
    Picture noise = Pattern(1200, 900, 3);
    uint32_t seed = 12345;
    for (uint8_t& v : noise.samples) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(seed >> 24);
    }
    ASSERT_TRUE(WritePng(input, noise));
    Open(input, scratch_.Path("out.png"), "0 50 30 101 0", 600, 400);
    ASSERT_LT(window_->Pane().GetView().pixels.width, noise.width) << "the view is reduced";
    ASSERT_EQ(window_->Channels().size(), 3u);
    for (int channel = 0; channel < 3; ++channel) {
        std::array<uint64_t, 256> counts{};
        for (int y = 0; y < noise.height; ++y)
            for (int x = 0; x < noise.width; ++x) ++counts[noise.At(x, y, channel)];
        const preview::ChannelStats& c = window_->Channels()[channel];
        EXPECT_EQ(c.histogram, counts) << c.name;
        // Level 101 copies: its share is the image's own 255s.
        const int cut = c.cutOff < 0 ? 255 : c.cutOff;
        uint64_t whites = 0;
        for (int v = cut; v < 256; ++v) whites += counts[v];
        EXPECT_DOUBLE_EQ(c.share, static_cast<double>(whites) / (noise.width * noise.height)) << c.name;
    }
}

// The command itself, as a user runs it.
TEST(PreviewCommand, FailsAsApplyDoesOnACorruptInputAndWithoutADisplay) {
    Scratch scratch;
    const std::string input = scratch.Path("bad.png");
    Picture p = Pattern(64, 64, 3);
    ASSERT_TRUE(WritePng(input, p));
    std::string bytes = ReadBytes(input);
    WriteBytes(input, bytes.substr(0, bytes.size() / 2));
    ToolRun apply = Fxhost({"apply", input, "-o", scratch.Path("a.png")});
    // The window system's libraries keep what they allocate until the process
    // ends; the sanitizer's leak report would stand in the preview's messages.
    const std::string quiet = " ASAN_OPTIONS=detect_leaks=0";
    ToolRun shown = Fxhost({"preview", input, "-o", scratch.Path("b.png")}, "SDL_VIDEODRIVER=offscreen" + quiet);
    EXPECT_EQ(apply.code, 2);
    EXPECT_EQ(shown.code, apply.code);
    EXPECT_EQ(shown.err, apply.err);
    EXPECT_EQ(scratch.Files(), std::vector<std::string>{"bad.png"});

    WriteBytes(input, bytes);
    // No display, or one named that does not answer (nothing listens on :97,
    // and no runtime folder for a Wayland display): one line of the tool's
    // own, nothing from the window system beside it.
    for (const char* env : {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                            "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=:97",
                            "env -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR DISPLAY=garbage WAYLAND_DISPLAY=none"}) {
        SCOPED_TRACE(env);
        ToolRun headless = Fxhost({"preview", input}, env + quiet);
        EXPECT_EQ(headless.code, 1);
        EXPECT_EQ(std::count(headless.err.begin(), headless.err.end(), '\n'), 1) << headless.err;
        EXPECT_EQ(headless.err.rfind("fxhost: cannot open a window: no display", 0), 0u) << headless.err;
    }

    ToolRun same = Fxhost({"preview", input, "-o", input}, "SDL_VIDEODRIVER=offscreen" + quiet);
    EXPECT_EQ(same.code, 1) << same.err;
}

}  // namespace
