// fxhost settings, run as a user runs it: scripted actions on the panel, the
// parameter string it prints, the help box, the picture, and its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

namespace {

using hosttest::Fxhost;
using hosttest::ToolRun;

// Takes the list by value so that it can put the subcommand in front of a copy. The options behind
// it keep their order, which the tests rely on because the tool carries out actions in the order
// given.
std::vector<std::string> Settings(std::vector<std::string> args) {
    args.insert(args.begin(), "settings");
    return args;
}

TEST(FxhostSettings, PrintsTheParametersAfterTheActionsInTheirOrder) {
    // The printed line is the lock flag and the four positions. Order decides the result: dragging
    // slider 2 to 30 and then locking spreads slider 1's value, giving "1 10 10 10 10", while
    // locking first makes the drag move all four, giving "1 30 30 30 30". With the keys, slider 3
    // goes from 30 to 31 on Right and to 51 on PageDown, so a page is 20 positions. The lower-case
    // "end" is accepted as well.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{}, "1 50 50 50 50\n"},
        {{"--type", "rgb", "--drag", "2=30"}, "1 30 30 30 30\n"},
        {{"--params", "0 10 20 30 40", "--drag", "2=30"}, "0 10 30 30 40\n"},
        {{"--params", "0 10 20 30 40", "--drag", "2=30", "--click", "lock"}, "1 10 10 10 10\n"},
        {{"--params", "0 10 20 30 40", "--click", "lock", "--drag", "2=30"}, "1 30 30 30 30\n"},
        {{"--params", "0 10 20 30 40", "--key", "3=Right", "--key", "3=PageDown", "--key", "1=end"},
         "0 100 20 51 40\n"},
        {{"--type", "grey", "--params", "0 10 20 30 40", "--key", "1=Left"}, "0 9 20 30 40\n"},
        {{"--type", "cmyk", "--params", "0 10 20 30 40", "--key", "4=Home", "--key", "2=Up"}, "0 10 19 30 0\n"},
        {{"--type", "gray", "--params", "1 10 20 30 40", "--key", "1=Down"}, "1 11 11 11 11\n"},
    };
    for (const auto& c : cases) {
        ToolRun run = Fxhost(Settings(c.args));
        SCOPED_TRACE(testing::PrintToString(c.args));
        // These are expectations, not assertions, so one failing case still lets the remaining
        // ones run, and the tool's own error text is shown beside a wrong exit code.
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST(FxhostSettings, DragsReachEveryPositionExactly) {
    // At the panel's 8 points a slider has fewer pixels than positions.
    for (int position : {0, 1, 33, 49, 77, 99, 100}) {
        // The lock flag in the parameters is 0, so the drag has to leave the other three sliders
        // at 50. A position rounded to the nearest pixel and back would print a neighbouring
        // number here.
        std::string p = std::to_string(position);
        ToolRun run = Fxhost(Settings({"--params", "0 50 50 50 50", "--drag", "1=" + p}));
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, "0 " + p + " 50 50 50\n");
    }
}

TEST(FxhostSettings, PrintsTheHelpBoxWhenTheTitleButtonIsClicked) {
    ToolRun run = Fxhost(Settings({"--click", "help"}));
    ASSERT_EQ(run.code, 0) << run.err;
    // The parameters come first, then an empty line, the box's title in brackets and its text. The
    // spaces before the line breaks after "slider" and "adjust" belong to the expected text, so
    // trimming them makes the comparison fail.
    EXPECT_EQ(run.out,
              "1 50 50 50 50\n"
              "\n[Threshold]\n"
              "The Threshold effect makes colors above the threshold level pure, and\n"
              "makes the colors below the threshold level black. Drag the slider \n"
              "to adjust the threshold levels. Click the Unlock button to adjust \n"
              "Red/Cyan, Green/Magenta, and Blue/Yellow thresholds separately.\n");
}

// How many pixels of the picture have exactly 'rgb'.
int CountColour(const hosttest::Picture& p, uint8_t r, uint8_t g, uint8_t b) {
    // Each chain of comparisons is a bool, so an exact match adds 1 and anything else 0. Channels
    // 0 to 2 are read, so the picture needs three of them.
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) count += p.At(x, y, 0) == r && p.At(x, y, 1) == g && p.At(x, y, 2) == b;
    return count;
}

TEST(FxhostSettings, PictureShowsThePanelWithItsPatches) {
    hosttest::Scratch scratch;
    const struct {
        const char* type;
        int red, green, blue, grey;
    } cases[] = {
        {"rgb", 1, 1, 1, 0},
        {"grey", 0, 0, 0, 1},
    };
    // Both types start locked, so dragging slider 1 to 30 prints 30 four times even for grey,
    // where the other sliders are not shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string png = scratch.Path(std::string(c.type) + ".png");
        ToolRun run = Fxhost(Settings({"--type", c.type, "--drag", "1=30", "--png", png}));
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, "1 30 30 30 30\n");
        hosttest::Picture picture;
        ASSERT_TRUE(hosttest::ReadPng(png, &picture));
        EXPECT_EQ(picture.channels, 3);
        EXPECT_GT(picture.width, 100);
        EXPECT_GT(picture.height, 100);
        // Comparing two truth values tests both directions: the rgb panel must contain pure red,
        // and the grey panel must not contain a single such pixel. The same holds for green and
        // blue.
        EXPECT_EQ(CountColour(picture, 255, 0, 0) > 0, c.red > 0);
        EXPECT_EQ(CountColour(picture, 0, 255, 0) > 0, c.green > 0);
        EXPECT_EQ(CountColour(picture, 0, 0, 255) > 0, c.blue > 0);
        // The controls' own shading uses grey too, so only its presence tells.
        if (c.grey) {
            EXPECT_GT(CountColour(picture, 128, 128, 128), 0);
        }
    }
    // The rgb picture is written first, yet the list is expected in name order. Any temporary file
    // left beside the two pictures would make it longer and fail the test.
    EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"grey.png", "rgb.png"})) << "nothing else is left";
}

// Whether any pixel inside the rectangle has the colour.
bool AnyIn(const hosttest::Picture& p, int left, int top, int right, int bottom, int r, int g, int b) {
    // The right and bottom edges are exclusive and are clipped to the picture; left and top are
    // used as given and must not be negative. An empty rectangle, or one wholly past the picture,
    // gives false, so a check that expects no colour needs a rectangle that really lies on the
    // panel.
    for (int y = top; y < bottom && y < p.height; ++y)
        for (int x = left; x < right && x < p.width; ++x)
            if (p.At(x, y, 0) == r && p.At(x, y, 1) == g && p.At(x, y, 2) == b) return true;
    return false;
}

TEST(FxhostSettings, PictureIsTheComposedPanelAtTheDisplaysSize) {
    hosttest::Scratch scratch;
    // The panel's 106 x 130 dialog units with the 8-point dialog font: base
    // units 6 x 12 at 96 dpi, 7 x 15 at 120, 9 x 17 at 144.
    const struct {
        const char* dpi;
        // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of
        // the base height, rounded to the nearest pixel. At 96 dpi that is 106 * 6 / 4 = 159 and
        // 130 * 12 / 8 = 195; at 120 dpi 185.5 becomes 186 and 243.75 becomes 244; at 144 dpi
        // 238.5 becomes 239 and 276.25 becomes 276.
        int width, height;
    } cases[] = {{"96", 159, 195}, {"120", 186, 244}, {"144", 239, 276}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        std::string png = scratch.Path(std::string("panel-") + c.dpi + ".png");
        ToolRun run = Fxhost(Settings({"--params", "0 10 20 30 40", "--dpi", c.dpi, "--png", png}));
        ASSERT_EQ(run.code, 0) << run.err;
        hosttest::Picture picture;
        ASSERT_TRUE(hosttest::ReadPng(png, &picture));
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.At(1, c.height - 2, 0), 245) << "the dialog's face colour behind everything";
    }
    // At 96 dpi the texts are in their controls' rectangles: the title
    // button's caption, the row label, a value text, the lock box's label.
    hosttest::Picture panel;
    // This reads the file the loop above left in the scratch directory, so the 96 dpi case has to
    // stay in the table under that name.
    ASSERT_TRUE(hosttest::ReadPng(scratch.Path("panel-96.png"), &panel));
    EXPECT_TRUE(AnyIn(panel, 40, 10, 120, 27, 0, 0, 0)) << "Threshold";
    EXPECT_TRUE(AnyIn(panel, 9, 51, 84, 63, 0, 0, 0)) << "Breakpoint";
    EXPECT_TRUE(AnyIn(panel, 120, 69, 150, 81, 0, 0, 0)) << "10%";
    EXPECT_TRUE(AnyIn(panel, 55, 156, 122, 174, 0, 0, 0)) << "Lock Sliders";
    EXPECT_FALSE(AnyIn(panel, 0, 131, 159, 152, 0, 0, 0)) << "no fourth row for RGB";
    // A drag shows: the first value text and thumb change, the rest stay.
    std::string dragged = scratch.Path("dragged.png");
    // No --dpi is given here, so the comparison below depends on the default being 96 dpi, the
    // size of the picture it is held against. The parameters are unlocked so that only the first
    // slider moves.
    ASSERT_EQ(Fxhost(Settings({"--params", "0 10 20 30 40", "--drag", "1=90", "--png", dragged})).code, 0);
    hosttest::Picture after;
    ASSERT_TRUE(hosttest::ReadPng(dragged, &after));
    // Unlike AnyIn this does not clip, so each rectangle must lie inside both pictures. The
    // largest one used ends at 159 x 195, exactly the panel's size at 96 dpi.
    auto differs = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    if (panel.At(x, y, ch) != after.At(x, y, ch)) return true;
        return false;
    };
    EXPECT_TRUE(differs(120, 69, 150, 81)) << "the first value text";
    EXPECT_TRUE(differs(29, 66, 119, 84)) << "the first thumb";
    // From y 88 down the rectangle takes in the second and third sliders with their value texts
    // and the lock box, so a drag that redrew any of them differently would show.
    EXPECT_FALSE(differs(0, 88, 159, 195)) << "the other rows";
}

// The grey level of a pixel, or -1 when it is coloured.
int GreyAt(const hosttest::Picture& p, int x, int y) {
    // The -1 for a coloured pixel matches none of the expected levels, so a tinted pixel fails the
    // comparison even when its red sample is right.
    int r = p.At(x, y, 0);
    return r == p.At(x, y, 1) && r == p.At(x, y, 2) ? r : -1;
}

// The panel at 96 dpi as the display draws it, at the pixels that show its
// colours and geometry: the theme's edge colours on the button and the box,
// where captions land, and each trackbar's ticks, channel and thumb.
TEST(FxhostSettings, PictureHasTheDisplaysColoursAndTrackbarGeometry) {
    constexpr int kFace = 245, kWhite = 255, kLight = 227, kShadow = 166, kDark = 106, kTrack = 174;
    hosttest::Scratch scratch;
    const struct {
        const char* type;
        int rows;
    } types[] = {{"rgb", 3}, {"cmyk", 4}};
    for (const auto& type : types) {
        SCOPED_TRACE(type.type);
        std::string png = scratch.Path(std::string(type.type) + ".png");
        ASSERT_EQ(Fxhost(Settings({"--type", type.type, "--params", "0 10 20 30 40", "--png", png})).code, 0);
        hosttest::Picture panel;
        ASSERT_TRUE(hosttest::ReadPng(png, &panel));
        // The button has its light edges at the top left and its dark ones at the bottom right,
        // which makes it look raised; the box has them the other way round and looks sunken. The
        // outer corners also fix the sizes: the button runs from 20,8 to 139,28 and the box from
        // 38,157 to 50,169. The face pixel just above the box catches a shift by one row.
        const struct {
            const char* what;
            int x, y, grey;
        } pixels[] = {
            {"face", 1, 1, kFace},
            {"button: outer top left", 20, 8, kWhite},
            {"button: inner top left", 21, 9, kLight},
            {"button: outer bottom right", 139, 28, kDark},
            {"button: inner bottom right", 138, 27, kShadow},
            {"box: outer top left", 38, 157, kShadow},
            {"box: inner top left", 39, 158, kDark},
            {"box: outer bottom right", 50, 169, kWhite},
            {"box: inner bottom right", 49, 168, kLight},
            {"box: inside", 40, 159, kWhite},
            {"above the box", 38, 156, kFace},
        };
        for (const auto& p : pixels) EXPECT_EQ(GreyAt(panel, p.x, p.y), p.grey) << p.what;
        // The caption's first ink column, and the lock label's first and last rows.
        EXPECT_TRUE(AnyIn(panel, 55, 12, 56, 24, 0, 0, 0)) << "Threshold";
        EXPECT_FALSE(AnyIn(panel, 22, 12, 55, 24, 0, 0, 0)) << "Threshold";
        // Each rectangle is one row high. Ink in rows 160 and 167 and none in rows 159 and 168
        // fixes the label's height at eight rows as well as its place.
        EXPECT_TRUE(AnyIn(panel, 55, 160, 114, 161, 0, 0, 0) && AnyIn(panel, 55, 167, 114, 168, 0, 0, 0));
        EXPECT_FALSE(AnyIn(panel, 55, 159, 114, 160, 0, 0, 0) || AnyIn(panel, 55, 168, 114, 169, 0, 0, 0));

        // Each trackbar is 90 x 18 pixels at x 29; its thumb's centre travels
        // over x 38 to 109, a tenth of the range 7 or 8 pixels.
        const int tops[] = {66, 89, 111, 134};
        // Tick i lies at 38 + i * 71 / 10 with the fraction dropped: tick 5 is at 38 + 35 = 73,
        // and tick 10 at 109.
        const int ticks[] = {38, 45, 52, 59, 66, 73, 80, 87, 94, 101, 109};
        for (int row = 0; row < type.rows; ++row) {
            SCOPED_TRACE(row + 1);
            // The parameters put slider N at position 10 * N. Integer division places the thumbs'
            // centres at 45, 52, 59 and 66: for the third row, 30 * 71 / 100 is 21, and 38 + 21 =
            // 59.
            const int top = tops[row], centre = 38 + (10 * (row + 1)) * 71 / 100;
            // The whole width of the control is walked, not just the tick columns, so a stray or
            // doubled mark fails too. Only the two end ticks reach one row higher, to top + 5.
            for (int x = 29; x < 119; ++x) {
                bool tick = std::find(std::begin(ticks), std::end(ticks), x) != std::end(ticks);
                EXPECT_EQ(GreyAt(panel, x, top + 6), tick ? kTrack : kFace) << "tick row, x " << x;
                EXPECT_EQ(GreyAt(panel, x, top + 5), x == 38 || x == 109 ? kTrack : kFace) << "end ticks, x " << x;
                EXPECT_EQ(GreyAt(panel, x, top + 9), kFace) << "between ticks and thumb, x " << x;
            }
            // The channel: x 35 to 112 from the client's row 15, a grey frame
            // around white, its bottom past the client.
            const struct {
                // The thumb samples are relative to its centre and the channel samples are fixed.
                // With centres from 45 to 66 the thumb covers at most x 42 to 69, which keeps it
                // clear of the channel samples near both ends. The white sample at top + 15 shows
                // that the thumb is drawn over the channel's frame.
                const char* what;
                int x, y, grey;
            } parts[] = {
                {"channel: top left", 35, top + 15, kTrack},
                {"channel: top right", 112, top + 15, kTrack},
                {"channel: left", 35, top + 17, kTrack},
                {"channel: right", 112, top + 17, kTrack},
                {"channel: inside", 36, top + 16, kWhite},
                {"channel: inside", 111, top + 17, kWhite},
                {"before the channel", 34, top + 16, kFace},
                {"after the channel", 113, top + 16, kFace},
                {"thumb: tip", centre, top + 10, 191},
                {"thumb: tip's left", centre - 1, top + 10, 235},
                {"beside the tip", centre - 2, top + 10, kFace},
                {"beside the tip", centre + 1, top + 10, kFace},
                {"thumb: widest", centre - 3, top + 12, 224},
                {"thumb: right side", centre + 3, top + 13, 175},
                {"thumb: right side", centre + 3, top + 16, kTrack},
                {"thumb: face", centre - 3, top + 15, kWhite},
                {"thumb: over the channel's top", centre + 2, top + 15, kWhite},
                {"beside the thumb", centre + 4, top + 14, kFace},
            };
            for (const auto& p : parts) EXPECT_EQ(GreyAt(panel, p.x, p.y), p.grey) << p.what;
        }
    }
}

TEST(FxhostSettings, HelpBoxIsDrawnAsAWindow) {
    hosttest::Scratch scratch;
    std::string png = scratch.Path("help.png");
    // No --click is passed, yet the help text is expected on the output: asking for the box's
    // picture clicks the title button by itself.
    ToolRun run = Fxhost(Settings({"--help-box", png}));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("[Threshold]\nThe Threshold effect"), std::string::npos) << "the title button was clicked";
    hosttest::Picture box;
    ASSERT_TRUE(hosttest::ReadPng(png, &box));
    EXPECT_GT(box.width, 300);
    EXPECT_GT(box.height, 100);
    EXPECT_TRUE(AnyIn(box, 0, 0, box.width, 22, 0, 0, 128)) << "the caption bar";
    EXPECT_TRUE(AnyIn(box, 0, 0, 100, 22, 255, 255, 255)) << "the title on it";
    // Four wrapped lines of text, then the OK button's caption below them.
    int inkedRows = 0;
    // Each pass tests a rectangle one row high, and a true result adds 1, so this counts the rows
    // below the caption bar that hold any black. Four lines of text with more than eight inked
    // rows each pass the limit of 32.
    for (int y = 22; y < box.height; ++y) inkedRows += AnyIn(box, 0, y, box.width, y + 1, 0, 0, 0);
    EXPECT_GT(inkedRows, 4 * 8);
    EXPECT_TRUE(AnyIn(box, box.width / 2 - 10, box.height - 35, box.width / 2 + 10, box.height - 10, 0, 0, 0)) << "OK";
    // A picture that cannot be written because its directory is missing exits with 5, while a
    // resolution the tool does not accept exits with 1. The file list at the end shows that
    // neither run left anything behind.
    EXPECT_EQ(Fxhost(Settings({"--help-box", scratch.Path("missing/help.png")})).code, 5);
    EXPECT_EQ(Fxhost(Settings({"--dpi", "100"})).code, 1);
    EXPECT_EQ(scratch.Files(), (std::vector<std::string>{"help.png"}));
}

// The text an OCR engine reads in one rectangle of the picture: the
// rectangle binarised (the face colour and lighter become white), enlarged
// three times and framed in white, read as one line by tesseract.
std::string ReadBack(const hosttest::Picture& p, const std::string& scratchPng, int left, int top, int right,
                     int bottom) {
    constexpr int kScale = 3, kFrame = 20;
    hosttest::Picture crop;
    // The frame is added on both sides after enlarging. A value text of 30 x 12 pixels becomes 30
    // * 3 + 40 = 130 by 12 * 3 + 40 = 76.
    crop.width = (right - left) * kScale + 2 * kFrame;
    crop.height = (bottom - top) * kScale + 2 * kFrame;
    crop.channels = 1;
    // Starting from white draws the frame; the loops below write only inside it.
    crop.samples.assign(static_cast<size_t>(crop.width) * crop.height, 255);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // The weights add up to 1000, so a grey pixel keeps its level: the face colour stays
            // 245, far above the cut at 140, and black text stays 0.
            int luma = (p.At(x, y, 0) * 299 + p.At(x, y, 1) * 587 + p.At(x, y, 2) * 114) / 1000;
            for (int dy = 0; dy < kScale; ++dy)
                for (int dx = 0; dx < kScale; ++dx)
                    crop.At(kFrame + (x - left) * kScale + dx, kFrame + (y - top) * kScale + dy, 0) =
                        luma < 140 ? 0 : 255;
        }
    // Failures are returned as a text in brackets, so they turn up in the caller's comparison as a
    // mismatch that names its reason.
    if (!hosttest::WritePng(scratchPng, crop)) return "(cannot write the crop)";
    std::string command = "tesseract '" + scratchPng + "' - --psm 7 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "(cannot run tesseract)";
    std::string text;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\f')) text.pop_back();
    // The line end and form feed that tesseract puts after its text are gone by now, as are
    // trailing spaces. Spaces between words stay, so "Lock Sliders" must be read as two words.
    return text;
}

TEST(FxhostSettings, TextReadBackFromThePictureSaysWhatThePanelShows) {
    // This has to come first. popen starts a shell and succeeds even when tesseract is not
    // installed, so ReadBack would return empty texts and each comparison would fail without
    // saying why.
    ASSERT_EQ(std::system("command -v tesseract >/dev/null"), 0) << "scripts/setup.sh installs tesseract-ocr";
    hosttest::Scratch scratch;
    // Rectangles at 96 dpi: inside the title button, the row label, the four
    // value texts, the lock box's label.
    const struct {
        int left, top, right, bottom;
    } title{23, 10, 137, 27}, label{9, 51, 84, 63},
        values[] = {{120, 69, 150, 81}, {120, 92, 150, 104}, {120, 114, 150, 126}, {120, 137, 150, 149}},
        lock{55, 156, 122, 174};
    const struct {
        const char* type;
        int rows;
    } cases[] = {{"grey", 1}, {"rgb", 3}, {"cmyk", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The crop's file is shared by all the readings and overwritten by each, which works
        // because ReadBack waits for tesseract to finish before it returns.
        std::string png = scratch.Path(std::string(c.type) + ".png"), crop = scratch.Path("crop.png");
        ASSERT_EQ(Fxhost(Settings({"--type", c.type, "--params", "0 10 20 30 40", "--png", png})).code, 0);
        hosttest::Picture panel;
        ASSERT_TRUE(hosttest::ReadPng(png, &panel));
        EXPECT_EQ(ReadBack(panel, crop, title.left, title.top, title.right, title.bottom), "Threshold");
        EXPECT_EQ(ReadBack(panel, crop, label.left, label.top, label.right, label.bottom), "Breakpoint");
        // Only the rows shown for the type are read. Row 2, for instance, is slider 3 at position
        // 30 and must read "30%".
        for (int row = 0; row < c.rows; ++row) {
            const auto& v = values[row];
            EXPECT_EQ(ReadBack(panel, crop, v.left, v.top, v.right, v.bottom), std::to_string(10 * (row + 1)) + "%");
        }
        EXPECT_EQ(ReadBack(panel, crop, lock.left, lock.top, lock.right, lock.bottom), "Lock Sliders");
    }
}

TEST(FxhostSettings, RefusesActionsItCannotCarryOut) {
    hosttest::Scratch scratch;
    const struct {
        std::vector<std::string> args;
        int code;
        // An empty text means that the message is not compared, as in the two cases whose paths
        // lie in the scratch directory.
        std::string err;
    } cases[] = {
        {{"--drag", "5=30"}, 1, "fxhost: --drag 5=30: give N=POS, a slider 1 to 4 and a position 0 to 100\n"},
        {{"--drag", "2=101"}, 1, "fxhost: --drag 2=101: give N=POS, a slider 1 to 4 and a position 0 to 100\n"},
        {{"--drag", "2"}, 1, "fxhost: --drag 2: give N=POS, a slider 1 to 4 and a position 0 to 100\n"},
        {{"--key", "1=Sideways"},
         1,
         "fxhost: --key 1=Sideways: give N=KEY, a slider 1 to 4 and one of Left, Right, Up, Down, PageUp, "
         "PageDown, Home, End\n"},
        {{"--click", "patch"}, 1, "fxhost: --click patch: give lock or help\n"},
        {{"--type", "rgb", "--drag", "4=10"}, 1, "fxhost: slider 4 is not shown for RGB images\n"},
        {{"--type", "grey", "--key", "2=Left"}, 1, "fxhost: slider 2 is not shown for grey images\n"},
        {{"--type", "grey", "--click", "lock"}, 1, "fxhost: the lock box is disabled for grey images\n"},
        {{"--png", scratch.Path("missing/panel.png")}, 5, ""},
        {{"--plugin", scratch.Path("nothing.so")}, 6, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ToolRun run = Fxhost(Settings(c.args));
        EXPECT_EQ(run.code, c.code);
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        }
        // A run that fails while writing its picture has already accepted its actions, so its
        // output is left unchecked. The other refusals must print no parameters.
        if (c.code != 5) {
            EXPECT_EQ(run.out, "") << "no parameters after a refusal";
        }
    }
    EXPECT_TRUE(scratch.Files().empty());
}

}  // namespace
