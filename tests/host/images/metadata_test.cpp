// What files say besides their pixels: read from files the format libraries
// wrote, and kept through fxhost's runs within a format and across formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <tiffio.h>

#include "exif_block.h"
#include "formats.h"
#include "image_file.h"
#include "metadata.h"
#include "host/decode_image.h"
#include "host/metadata_files.h"
#include "host/scratch.h"
#include "host/test_images.h"
#include "host/tool.h"

namespace {

using hosttest::Fxhost;
using hosttest::Picture;
using hosttest::ToolRun;
using images::Descriptive;
using images::Metadata;
using images::ResolutionUnit;
using images::TextEntry;

// The defaults give a plain entry, so a test names compression, language or translated keyword
// only where it wants a format to keep them.
TextEntry Entry(const char* keyword, const std::string& text, bool compressed = false, bool international = false,
                const char* language = "", const char* translated = "") {
    TextEntry e;
    e.keyword = keyword;
    e.text = text;
    e.compressed = compressed;
    e.international = international;
    e.language = language;
    e.translatedKeyword = translated;
    return e;
}

images::Resolution Res(double x, double y, ResolutionUnit unit) {
    images::Resolution r;
    r.x = x;
    r.y = y;
    r.unit = unit;
    return r;
}

// Reads every row, so that blocks after the pixels are in the record.
Metadata ReadBack(const std::string& path, images::ImageDesc* desc = nullptr) {
    hosttest::DecodedPage page;
    // A failed decode is recorded with EXPECT, because gtest's ASSERT macros need a void function
    // and this one returns a value. The caller goes on with whatever the page holds, so checks
    // after a failed read may fail as well.
    EXPECT_TRUE(hosttest::DecodeImage(path, &page)) << path;
    if (desc != nullptr) *desc = page.desc;
    // A page without a record gives the same result as one with an empty record, so callers need
    // no null check.
    return page.desc.metadata ? *page.desc.metadata : Metadata{};
}

// One string per entry lets gtest print a readable difference. A plain entry gives
// "Title=Harbour"; the compressed, international Author of the fixture gives "Author=A. Painter z
// i:en:", with nothing after the last colon because it has no translated keyword.
std::string Describe(const TextEntry& e) {
    return e.keyword + "=" + e.text + (e.compressed ? " z" : "") +
           (e.international ? " i:" + e.language + ":" + e.translatedKeyword : "");
}

// The order of the entries is kept, so comparing two of these lists also checks the order in which
// the entries were read.
std::vector<std::string> Described(const std::vector<TextEntry>& text) {
    std::vector<std::string> out;
    for (const TextEntry& e : text) out.push_back(Describe(e));
    return out;
}

// Resolution in pixels per inch, to compare across units.
double PerInch(double v, ResolutionUnit unit) { return unit == ResolutionUnit::Centimetre ? v * 2.54 : v; }

// Compares densities as pixels per inch, so a file may change between inches and centimetres and
// still pass: 118.11 per centimetre is 299.9994 per inch, within 0.01 of 300. A test that cares
// about the unit itself has to check it separately.
void ExpectResolution(const Metadata& m, const images::Resolution& want, double tolerance) {
    // ASSERT leaves this helper before the missing value is dereferenced, but the calling test
    // carries on. A caller that reads the resolution itself afterwards needs its own check.
    ASSERT_TRUE(m.resolution.has_value());
    // An aspect ratio without a unit must not pass for a density, nor the other way round. Which
    // of the two real units is used does not matter here.
    EXPECT_EQ(m.resolution->unit == ResolutionUnit::None, want.unit == ResolutionUnit::None);
    EXPECT_NEAR(PerInch(m.resolution->x, m.resolution->unit), PerInch(want.x, want.unit), tolerance);
    EXPECT_NEAR(PerInch(m.resolution->y, m.resolution->unit), PerInch(want.y, want.unit), tolerance);
}

// The blocks every fixture carries, as each format can hold them.
struct Fixture {
    // A JPEG segment counts its length in 16 bits, including the 2 length bytes, and each profile
    // chunk starts with a 14-byte header. That leaves 65519 profile bytes a segment, so 150000
    // bytes need three.
    std::vector<uint8_t> icc = hosttest::IccProfile("RGB ", 150000);  // three JPEG segments
    // The arguments are big-endian, the orientation and the pixels per inch; 0 for the last makes
    // a block without a resolution.
    std::vector<uint8_t> exif = hosttest::ExifBlock(true, 6, 300);    // portrait: turn 90 degrees clockwise
    std::string xmp = hosttest::XmpPacket("Harbour at dusk");
    // Expect() picks these by position: 0 is the title, 1 the comment, 2 the description. Between
    // them they cover a plain, a compressed and an international entry, so a new one belongs at
    // the end.
    std::vector<TextEntry> pngText = {
        Entry("Title", "Harbour"),
        Entry("Comment", std::string(3000, 'c'), true),
        Entry("Description", "Le port au crépuscule", false, true, "fr", "Légende"),
    };
    // Kept apart from pngText because the PNG writer takes these as a separate list, to go after
    // the pixels. Png() leaves them out, so a test that wants the full list has to append them.
    std::vector<TextEntry> pngLate = {Entry("Author", "A. Painter", true, true, "en")};
    std::array<std::string, images::kDescriptiveCount> tiffTags = {"A harbour at dusk",   "A. Painter", "CC0",
                                                                   "2024:05:01 12:00:00", "Harbour",    "page one"};

    Picture picture = hosttest::Pattern(40, 30, 3);  // wider than high: a rotation would show

    Metadata Png() const {
        Metadata m;
        m.resolution = Res(118.11, 59.06, ResolutionUnit::Centimetre);  // 11811 and 5906 pixels per metre
        m.icc = icc;
        m.exif = exif;
        m.xmp = xmp;
        m.text = pngText;
        return m;
    }
    // The resolution here has to agree with the JpegDensity that Write() passes, since the JFIF
    // density is what a reader takes first.
    Metadata Jpeg() const {
        Metadata m;
        m.resolution = Res(300, 150, ResolutionUnit::Inch);
        m.icc = icc;
        m.exif = exif;
        m.xmp = xmp;
        m.text = {Entry("Comment", "shot on a tripod")};
        return m;
    }
    // Carries neither EXIF nor text entries, which is why Expect() lets no EXIF through from a
    // TIFF source.
    Metadata Tiff() const {
        Metadata m;
        m.resolution = Res(600, 600, ResolutionUnit::Inch);
        m.icc = icc;
        m.xmp = xmp;
        m.descriptive = tiffTags;
        return m;
    }
    // The type is chosen by looking for the extension in the path; a path with neither ".png" nor
    // ".jpg" is written as TIFF.
    bool Write(const std::string& path) const {
        if (path.find(".png") != std::string::npos)
            return hosttest::WritePngWithMetadata(path, picture, Png(), pngLate);
        // The density reads: write a JFIF header, unit 1 for inches, 300 across and 150 down.
        // Unequal values would show a swap of x and y.
        if (path.find(".jpg") != std::string::npos)
            return hosttest::WriteJpegWithMetadata(path, picture, hosttest::JpegDensity{true, 1, 300, 150}, Jpeg());
        return hosttest::WriteTiffWithMetadata(path, picture, Tiff());
    }
};

// The expected text is passed apart from the record, because a PNG also reads back its late
// entries, which want.text lacks. Resolution is left to ExpectResolution, which needs a tolerance.
void ExpectSameBlocks(const Metadata& got, const Metadata& want, const std::vector<TextEntry>& text) {
    EXPECT_EQ(got.icc, want.icc);
    EXPECT_EQ(got.exif, want.exif);
    EXPECT_EQ(got.xmp, want.xmp);
    EXPECT_EQ(Described(got.text), Described(text));
    EXPECT_EQ(got.descriptive, want.descriptive);
}

TEST(MetadataRead, EachFormatReadsWhatTheLibraryWrote) {
    hosttest::Scratch scratch;
    Fixture f;
    for (const char* name : {"in.png", "in.jpg", "in.tif"}) {
        SCOPED_TRACE(name);
        const std::string path = scratch.Path(name);
        ASSERT_TRUE(f.Write(path));
        Metadata got = ReadBack(path);
        // The fourth character is the first letter of the extension: 'p', 'j' or 't'.
        Metadata want = name[3] == 'p' ? f.Png() : name[3] == 'j' ? f.Jpeg() : f.Tiff();
        std::vector<TextEntry> text = want.text;
        // Entries stored after the pixels are expected behind those stored before them, in the
        // order of the file.
        if (name[3] == 'p') text.insert(text.end(), f.pngLate.begin(), f.pngLate.end());
        ExpectSameBlocks(got, want, text);
        ExpectResolution(got, *want.resolution, 0.01);
        // ExpectResolution would accept centimetres for inches; a plain read must also report the
        // unit the file was written with.
        EXPECT_EQ(got.resolution->unit, want.resolution->unit);
    }
}

TEST(MetadataRead, JpegResolutionComesFromJfifThenExif) {
    hosttest::Scratch scratch;
    const Picture picture = hosttest::Pattern(16, 16, 1);
    // The density reads: JFIF header present, unit (0 none, 1 inch, 2 centimetre), x, y. A real
    // JFIF unit wins, then EXIF, then a JFIF aspect ratio. An aspect of 1:1 says only that pixels
    // are square, so on its own it counts as no resolution.
    const struct {
        const char* name;
        hosttest::JpegDensity jfif;
        int exifDpi;  // 0: no EXIF resolution
        std::optional<images::Resolution> want;
    } cases[] = {
        {"JFIF in inches wins over EXIF", {true, 1, 300, 300}, 72, Res(300, 300, ResolutionUnit::Inch)},
        {"JFIF in centimetres", {true, 2, 40, 40}, 0, Res(40, 40, ResolutionUnit::Centimetre)},
        {"JFIF aspect 1:1 defers to EXIF", {true, 0, 1, 1}, 200, Res(200, 200, ResolutionUnit::Inch)},
        {"no JFIF, EXIF only", {false, 0, 1, 1}, 150, Res(150, 150, ResolutionUnit::Inch)},
        {"JFIF aspect 2:1 without EXIF", {true, 0, 2, 1}, 0, Res(2, 1, ResolutionUnit::None)},
        {"JFIF aspect 1:1 alone says nothing", {true, 0, 1, 1}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Metadata m;
        // The block is written in every case; with 0 it has an orientation but no resolution, so a
        // reader cannot take the mere presence of EXIF for a density.
        m.exif = hosttest::ExifBlock(false, 1, c.exifDpi);
        const std::string path = scratch.Path("r.jpg");
        ASSERT_TRUE(hosttest::WriteJpegWithMetadata(path, picture, c.jfif, m));
        Metadata got = ReadBack(path);
        // Stops the test if only one side has a value, so the dereferences below are reached with
        // both present.
        ASSERT_EQ(got.resolution.has_value(), c.want.has_value());
        if (!c.want) continue;
        EXPECT_EQ(got.resolution->unit, c.want->unit);
        EXPECT_DOUBLE_EQ(got.resolution->x, c.want->x);
        EXPECT_DOUBLE_EQ(got.resolution->y, c.want->y);
    }
}

// APP2 chunks: "ICC_PROFILE\0", sequence number, count, data.
std::string IccChunk(int sequence, int count, const std::string& data) {
    // The zero byte is added as a character of its own, because a string made from a literal ends
    // at the first zero. IccChunk(2, 3, "def") is 11 letters, a zero, the bytes 2 and 3, then the
    // data: 17 bytes in all.
    return std::string("ICC_PROFILE") + '\0' + static_cast<char>(sequence) + static_cast<char>(count) + data;
}

TEST(MetadataRead, JpegIccChunksMustMakeOneWholeProfile) {
    hosttest::Scratch scratch;
    const Picture picture = hosttest::Pattern(16, 16, 3);
    // A profile counts only if the chunks carry each number from 1 to the count exactly once and
    // agree on the count; their order in the file is free. The cut header is 13 bytes, one short
    // of the 14 needed, so it has no count byte. An empty want means that the profile is dropped
    // whole, never joined in part.
    const struct {
        const char* name;
        std::vector<std::string> chunks;
        std::string want;
    } cases[] = {
        {"in order", {IccChunk(1, 2, "abc"), IccChunk(2, 2, "def")}, "abcdef"},
        {"out of order", {IccChunk(2, 3, "def"), IccChunk(3, 3, "ghi"), IccChunk(1, 3, "abc")}, "abcdefghi"},
        {"one missing", {IccChunk(1, 3, "abc"), IccChunk(3, 3, "ghi")}, ""},
        {"one twice", {IccChunk(1, 2, "abc"), IccChunk(1, 2, "abc")}, ""},
        {"counts disagree", {IccChunk(1, 2, "abc"), IccChunk(2, 3, "def")}, ""},
        {"number zero", {IccChunk(0, 1, "abc")}, ""},
        {"number past the count", {IccChunk(2, 1, "abc")}, ""},
        {"header cut short", {std::string("ICC_PROFILE") + '\0' + '\1'}, ""},
        {"another APP2 segment ignored", {"FPXR\0junk", IccChunk(1, 1, "abc")}, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path("icc.jpg");
        ASSERT_TRUE(hosttest::WriteJpegWithSegments(path, picture, c.chunks));
        images::ImageDesc desc;
        Metadata got = ReadBack(path, &desc);
        EXPECT_EQ(std::string(got.icc.begin(), got.icc.end()), c.want);
        // A bad profile costs the file its profile and nothing else: ReadBack has already expected
        // the decode to succeed, and the picture's size must still be right.
        EXPECT_EQ(desc.width, 16);
    }
}

// What a target holds of a source's blocks, spelled out per pair.
struct Kept {
    // True means the source's block comes through byte for byte, false that the target has none.
    // TIFF to JPEG is the exception: the output gains a block made from tags, and the test looks
    // inside it instead.
    bool exif;
    std::vector<std::string> text;  // Described() entries
    std::array<std::string, images::kDescriptiveCount> descriptive;
};

// Takes the first letter of each format, 'p', 'j' or 't'. The answers are written out by hand
// rather than drawn from the format table, so a wrong table row cannot make a wrong result look
// right.
Kept Expect(const Fixture& f, char source, char target) {
    // Starts with everything empty, so each branch below fills in only what survives and a pair it
    // does not mention expects nothing.
    Kept k{};
    // The TIFF fixture has no EXIF to give, and a TIFF target is expected to read back without a
    // block.
    k.exif = source != 't' && target != 't';
    const std::array<std::string, images::kDescriptiveCount> none{};
    const auto& t = f.tiffTags;
    if (source == 'p') {
        std::vector<TextEntry> all = f.pngText;
        all.insert(all.end(), f.pngLate.begin(), f.pngLate.end());
        // Within PNG all four entries stay, the late one last, with their compression and language
        // flags.
        if (target == 'p') k.text = Described(all);
        if (target == 'j') k.text = {Describe(Entry("Comment", f.pngText[1].text))};  // COM has no compressed form
        // By position: the description and author go to the first two tags and the title to the
        // fifth, giving "Le port au crépuscule", "A. Painter", "", "", "Harbour", "". The PNG's
        // comment has no tag to go to.
        if (target == 't') k.descriptive = {f.pngText[2].text, f.pngLate[0].text, "", "", f.pngText[0].text, ""};
    } else if (source == 'j') {
        // The comment passes to JPEG and PNG; for a TIFF target both the text and the tags stay
        // empty.
        if (target != 't') k.text = {Describe(Entry("Comment", "shot on a tripod"))};
    } else {
        if (target == 't') k.descriptive = t;
        // Five of the six tags have a PNG keyword; the page name, t[5], has none here and is
        // dropped. A JPEG target gets no text entries from a TIFF, as its fields go into EXIF.
        if (target == 'p')
            k.text = {Describe(Entry("Description", t[0])), Describe(Entry("Author", t[1])),
                      Describe(Entry("Copyright", t[2])), Describe(Entry("Creation Time", t[3])),
                      Describe(Entry("Title", t[4]))};
    }
    if (target != 't' && source != 't') k.descriptive = none;
    return k;
}

TEST(MetadataKept, ThroughApplyWithinAndAcrossFormats) {
    hosttest::Scratch scratch;
    Fixture f;
    const char* names[] = {"png", "jpg", "tif"};
    for (const char* from : names) {
        const std::string input = scratch.Path(std::string("in.") + from);
        ASSERT_TRUE(f.Write(input));
        // The outputs are compared with the input as read back, not with the fixture, so rounding
        // done when the input was written is not blamed on the conversion.
        const Metadata source = ReadBack(input);
        for (const char* to : names) {
            SCOPED_TRACE(std::string(from) + " to " + to);
            const std::string output = scratch.Path(std::string("out-") + from + "." + to);
            // Input and output are both named by the pair, so a leftover file from another pair
            // cannot be read by mistake.
            ToolRun run = Fxhost({"apply", input, "-o", output, "--level", "50"});
            ASSERT_EQ(run.code, 0) << run.err;
            images::ImageDesc desc;
            Metadata got = ReadBack(output, &desc);
            EXPECT_EQ(desc.width, 40);  // never turned, whatever the orientation says
            EXPECT_EQ(desc.height, 30);
            // JPEG keeps whole numbers per inch or centimetre, PNG per metre.
            ExpectResolution(got, *source.resolution, to[0] == 'j' ? 0.5 : 0.05);
            EXPECT_EQ(got.icc, source.icc);
            EXPECT_EQ(got.xmp, source.xmp);
            Kept kept = Expect(f, from[0], to[0]);
            // This pair needs its own check: the source has no EXIF, yet the output holds a block
            // made from its tags, so comparing the two blocks would fail.
            if (from[0] == 't' && to[0] == 'j') {
                // JPEG keeps a TIFF's description, artist and copyright in EXIF.
                for (const auto& [tag, field] : {std::pair{270, 0}, std::pair{315, 1}, std::pair{33432, 2}})
                    EXPECT_EQ(images::ReadExifText(got.exif.data(), got.exif.size(), tag), f.tiffTags[field]);
            } else {
                EXPECT_EQ(got.exif, kept.exif ? source.exif : std::vector<unsigned char>{});
            }
            EXPECT_EQ(Described(got.text), kept.text);
            EXPECT_EQ(got.descriptive, kept.descriptive);
        }
        const std::string pnm = scratch.Path(std::string("out-") + from + ".pnm");
        ToolRun run = Fxhost({"apply", input, "-o", pnm});
        EXPECT_EQ(run.code, 0) << run.err;  // PNM holds none of it, and says nothing
    }
}

TEST(MetadataKept, JpegSplitsALargeProfileAsItsLibraryJoinsIt) {
    hosttest::Scratch scratch;
    Fixture f;
    const std::string input = scratch.Path("in.tif");
    ASSERT_TRUE(f.Write(input));
    ToolRun run = Fxhost({"apply", input, "-o", scratch.Path("out.jpg")});
    ASSERT_EQ(run.code, 0) << run.err;
    // The profile is joined by the JPEG library here, not by the project's own reader. A mistake
    // made alike in splitting and in joining would pass a round trip but not this.
    EXPECT_EQ(hosttest::LibraryJpegIcc(scratch.Path("out.jpg")), f.icc);
}

TEST(MetadataKept, BlocksJpegCannotHoldAreLeftOutAndTheRestWritten) {
    hosttest::Scratch scratch;
    Metadata m;
    m.exif = hosttest::ExifBlock(false, 3, 0);
    // Padding with zeros leaves the start of the block as it was, so it is the size that keeps it
    // out of a JPEG, not bad contents.
    m.exif.resize(70000);  // more than one segment holds
    m.xmp = hosttest::XmpPacket(std::string(70000, 'x'));
    // Small enough for one segment: it has to arrive although the two blocks beside it are
    // dropped.
    m.icc = hosttest::IccProfile("RGB ", 200);
    // 72 per centimetre is 182.88 per inch. Written in centimetres it is exact, while the nearest
    // whole number per inch would be 0.12 off; the tolerance of 0.5 below allows either.
    m.resolution = Res(72, 72, ResolutionUnit::Centimetre);
    const std::string input = scratch.Path("big.png");
    ASSERT_TRUE(hosttest::WritePngWithMetadata(input, hosttest::Pattern(20, 20, 3), m));
    ToolRun run = Fxhost({"apply", input, "-o", scratch.Path("out.jpg")});
    ASSERT_EQ(run.code, 0) << run.err;
    Metadata got = ReadBack(scratch.Path("out.jpg"));
    EXPECT_TRUE(got.exif.empty());
    EXPECT_TRUE(got.xmp.empty());
    EXPECT_EQ(got.icc, m.icc);
    ExpectResolution(got, *m.resolution, 0.5);
}

// EXIF's camera and author text becomes TIFF's own tags, unless the record
// has its own field for the tag (a PNG's Author): that one wins.
TEST(MetadataKept, ExifTextBecomesTiffTags) {
    hosttest::Scratch scratch;
    // EXIF and TIFF share these tag numbers, so the number that puts a text into the block here is
    // also the one asked of libtiff below.
    const std::vector<std::pair<int, std::string>> exifText = {
        {271, "Acme Cameras"},        {272, "X1"},         {305, "Firmware 1.2"},         {315, "Exif Artist"},
        {306, "2026:12:31 10:00:00"}, {33432, "(c) Exif"}, {270, "a view from the hill"},
    };
    Metadata camera;
    camera.exif = hosttest::ExifWithText(exifText);
    ASSERT_TRUE(hosttest::WriteJpegWithMetadata(scratch.Path("camera.jpg"), hosttest::Pattern(8, 8, 3), {}, camera));
    // A copy of the camera's record with an Author added. Tag 315 then has two candidates, "Exif
    // Artist" and "Text Author", while tag 271 has EXIF alone, which shows that the choice is made
    // tag by tag and not for the whole block.
    Metadata described = camera;
    described.text.push_back({"Author", "Text Author", false, false, "", ""});
    ASSERT_TRUE(hosttest::WritePngWithMetadata(scratch.Path("described.png"), hosttest::Pattern(8, 8, 3), described));
    const struct {
        const char* input;
        int tag;
        const char* want;
    } cases[] = {
        {"camera.jpg", 271, "Acme Cameras"},         {"camera.jpg", 272, "X1"},
        {"camera.jpg", 305, "Firmware 1.2"},         {"camera.jpg", 315, "Exif Artist"},
        {"camera.jpg", 306, "2026:12:31 10:00:00"},  {"camera.jpg", 33432, "(c) Exif"},
        {"camera.jpg", 270, "a view from the hill"}, {"described.png", 315, "Text Author"},
        {"described.png", 271, "Acme Cameras"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " tag " + std::to_string(c.tag));
        const std::string out = scratch.Path(std::string(c.input) + ".tif");
        ToolRun run = Fxhost({"apply", scratch.Path(c.input), "-o", out});
        ASSERT_EQ(run.code, 0) << run.err;
        // A note lists lost EXIF by group, as in "EXIF (camera, exposure, GPS)". The camera group
        // has gone into tags, so it must not be listed as lost.
        EXPECT_EQ(run.err.find("(camera,"), std::string::npos) << run.err;
        // Opened with libtiff itself, to see the tags as stored in the file rather than as the
        // project's reader reports them.
        TIFF* tiff = TIFFOpen(out.c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        const char* text = nullptr;
        // libtiff hands back a pointer into memory that the open handle owns, so the text has to
        // be compared before TIFFClose.
        EXPECT_EQ(TIFFGetField(tiff, static_cast<uint32_t>(c.tag), &text), 1);
        EXPECT_STREQ(text != nullptr ? text : "", c.want);
        TIFFClose(tiff);
    }
}

// A TIFF's ImageDescription, Artist and Copyright go into the JPEG's EXIF
// block; a PNG's text entries for them do not, and its EXIF goes unchanged.
TEST(MetadataKept, DescriptiveFieldsGoIntoJpegExif) {
    hosttest::Scratch scratch;
    Metadata described;
    described.Set(images::Descriptive::Artist, "A. Painter");
    described.Set(images::Descriptive::Copyright, "(c) A. Painter");
    described.Set(images::Descriptive::ImageDescription, "a view");
    // Written as the TIFF's own Orientation tag; the check at the end of the loop looks for it in
    // the EXIF block of the JPEG.
    described.orientation = 6;
    ASSERT_TRUE(hosttest::WriteTiffWithMetadata(scratch.Path("described.tif"), hosttest::Pattern(8, 8, 3), described));
    Metadata texts;
    // This block has a camera maker but no artist. If the text entry were merged into it, tag 315
    // would come back as "Text Author" instead of empty.
    texts.exif = hosttest::ExifWithText({{271, "Acme"}});
    texts.text.push_back({"Author", "Text Author", false, false, "", ""});
    ASSERT_TRUE(hosttest::WritePngWithMetadata(scratch.Path("texts.png"), hosttest::Pattern(8, 8, 3), texts));
    const struct {
        const char* input;
        int tag;
        const char* want;
    } cases[] = {
        {"described.tif", 315, "A. Painter"}, {"described.tif", 33432, "(c) A. Painter"},
        {"described.tif", 270, "a view"},     {"texts.png", 315, ""},
        {"texts.png", 271, "Acme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " tag " + std::to_string(c.tag));
        const std::string out = scratch.Path(std::string(c.input) + ".jpg");
        ToolRun run = Fxhost({"apply", scratch.Path(c.input), "-o", out});
        // The first letter tells the inputs apart below: 't' is texts.png, whose Author is dropped
        // and so named in a note, and 'd' is described.tif, whose fields all find a place in EXIF.
        ASSERT_EQ(run.code, 0) << run.err;
        // Only the text entry left out is named.
        EXPECT_EQ(run.err.find("leaves out") != std::string::npos, c.input[0] == 't') << run.err;
        Metadata got = ReadBack(out);
        // An empty string stands for a tag the block does not hold.
        EXPECT_EQ(images::ReadExifText(got.exif.data(), got.exif.size(), c.tag), c.want);
        images::ExifSummary summary;
        ASSERT_TRUE(images::ReadExifSummary(got.exif.data(), got.exif.size(), &summary));
        // The TIFF's orientation 6 has to be in the block made for it. The block of texts.png
        // never had one, so it reads as 0, which shows that none was added.
        EXPECT_EQ(summary.orientation, c.input[0] == 'd' ? 6 : 0);  // what the block held stays
    }
}

// A WebP keeps its resolution only in EXIF; converting it, that resolution
// is the one every target with a place for a resolution writes.
TEST(MetadataKept, WebPExifResolutionIsUsedWhenConverting) {
    hosttest::Scratch scratch;
    Metadata camera;
    camera.exif = hosttest::ExifBlock(true, 1, 300);
    ASSERT_TRUE(hosttest::WriteJpegWithMetadata(scratch.Path("camera.jpg"), hosttest::Pattern(8, 8, 3), {}, camera));
    ToolRun made = Fxhost({"apply", scratch.Path("camera.jpg"), "-o", scratch.Path("camera.webp")});
    ASSERT_EQ(made.code, 0) << made.err;
    // Settles first that the WebP holds the very same block; without that, the conversions below
    // would prove nothing about where the resolution came from.
    ASSERT_EQ(ReadBack(scratch.Path("camera.webp")).exif, camera.exif);
    images::Resolution want;
    want.x = want.y = 300;
    const struct {
        const char* output;
        // 300 per inch is 11811.02 per metre; stored as 11811 it reads back as 299.9994, well
        // within 0.05. A JPEG rounds to whole numbers per inch or centimetre, hence its wider 0.5.
        double tolerance;  // PNG and BMP keep whole pixels per metre
    } cases[] = {{"out.tif", 0.01}, {"out.png", 0.05}, {"out.bmp", 0.05}, {"out.jpg", 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        ToolRun run = Fxhost({"apply", scratch.Path("camera.webp"), "-o", scratch.Path(c.output)});
        ASSERT_EQ(run.code, 0) << run.err;
        // A target that has a place for the resolution must not name it among the things left out.
        EXPECT_EQ(run.err.find("the resolution"), std::string::npos) << run.err;
        ExpectResolution(ReadBack(scratch.Path(c.output)), want, c.tolerance);
    }
}

// What the output's type cannot hold is named in one note, never left out
// without a word; what it holds goes without one, and --quiet silences it.
TEST(MetadataKept, WhatATargetCannotHoldIsNamedInANote) {
    hosttest::Scratch scratch;
    Metadata fromCamera;
    fromCamera.exif = hosttest::ExifBlock(false, 1, 0);
    fromCamera.text.push_back({"Comment", "a comment", false, false, "", ""});
    ASSERT_TRUE(
        hosttest::WriteJpegWithMetadata(scratch.Path("camera.jpg"), hosttest::Pattern(20, 20, 3), {}, fromCamera));
    Metadata described;
    described.Set(images::Descriptive::Artist, "A. Painter");
    described.Set(images::Descriptive::Copyright, "(c) A. Painter");
    ASSERT_TRUE(
        hosttest::WriteTiffWithMetadata(scratch.Path("described.tif"), hosttest::Pattern(20, 20, 3), described));
    Metadata texts;
    texts.text.push_back({"Software", "a program", false, false, "", ""});
    ASSERT_TRUE(hosttest::WritePngWithMetadata(scratch.Path("texts.png"), hosttest::Pattern(20, 20, 3), texts));
    // In the wanted text '*' stands for the input's path, which is known only at run time. The
    // same camera.jpg loses only exposure and GPS to a TIFF but the camera group as well to a PGM,
    // and with -q it loses them without a note.
    const struct {
        const char* input;
        const char* output;
        std::vector<std::string> options;
        const char* leftOut;  // what the note names; "" for no note at all
    } cases[] = {
        {"camera.jpg", "a.tif", {}, "TIFF cannot hold of '*': EXIF (exposure, GPS)"},
        {"camera.jpg", "a.pgm", {"--to-grey"}, "EXIF (camera, exposure, GPS)"},
        {"described.tif", "b.jpg", {}, ""},
        {"texts.png", "c.jpg", {}, "the text entry 'Software'"},
        {"camera.jpg", "d.png", {}, ""},
        {"described.tif", "e.png", {}, ""},
        {"camera.jpg", "f.tif", {"-q"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " to " + c.output);
        const std::string in = scratch.Path(c.input);
        std::vector<std::string> args{"apply", in, "-o", scratch.Path(c.output)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun run = Fxhost(args);
        ASSERT_EQ(run.code, 0) << run.err;
        std::string notes = run.err;
        const size_t lossy = notes.find("fxhost: note: JPEG changes");
        // Writing a JPEG can bring a second note, about JPEG changing the picture. It is cut out
        // from its first character through its newline, so that the checks below see only the note
        // on metadata.
        if (lossy != std::string::npos) notes.erase(lossy, notes.find('\n', lossy) + 1 - lossy);
        std::string want = c.leftOut;
        if (const size_t star = want.find('*'); star != std::string::npos) want.replace(star, 1, in);
        if (want.empty()) {
            EXPECT_EQ(notes, "");
        } else {
            // Searching backwards from position 0 finds the text only at the very start, so this
            // checks that the note comes first, and quotes the output's path.
            EXPECT_EQ(notes.rfind("fxhost: note: '" + scratch.Path(c.output) + "' leaves out what ", 0), 0u) << notes;
            EXPECT_NE(notes.find(want), std::string::npos) << notes;
            // One newline means one note, however many things it names.
            EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 1) << notes;
        }
    }
}

TEST(MetadataKept, CmykJpegHoldsTheResolutionInExifForWantOfJfif) {
    hosttest::Scratch scratch;
    Metadata m;
    // 127.5 cannot be written as a whole number, so a rounded density would show up as 127 or 128.
    // EXIF stores fractions, which is why the checks below ask for exact values.
    m.resolution = Res(254, 127.5, ResolutionUnit::Inch);
    // Four samples a pixel make the TIFF, and so the JPEG written from it, CMYK.
    ASSERT_TRUE(hosttest::WriteTiffWithMetadata(scratch.Path("cmyk.tif"), hosttest::Pattern(12, 8, 4), m));
    ToolRun run = Fxhost({"apply", scratch.Path("cmyk.tif"), "-o", scratch.Path("cmyk.jpg")});
    ASSERT_EQ(run.code, 0) << run.err;
    Metadata got = ReadBack(scratch.Path("cmyk.jpg"));
    images::ExifSummary exif;
    ASSERT_TRUE(images::ReadExifSummary(got.exif.data(), got.exif.size(), &exif));
    ASSERT_TRUE(exif.resolution.has_value());
    EXPECT_EQ(exif.resolution->unit, ResolutionUnit::Inch);
    EXPECT_DOUBLE_EQ(exif.resolution->x, 254);
    EXPECT_DOUBLE_EQ(exif.resolution->y, 127.5);
    // The general reader has to find the same resolution through the EXIF block, with no rounding
    // allowed: the tolerance only covers floating-point error.
    ExpectResolution(got, *m.resolution, 1e-9);
}

// Every format's row in the format table says which blocks it holds; what
// its codec writes and reads back is exactly that.
TEST(MetadataKept, EachFormatHoldsWhatItsTableRowSays) {
    hosttest::Scratch scratch;
    Fixture f;
    Metadata all = f.Png();
    all.descriptive = f.tiffTags;
    all.text.push_back(Entry("Comment", "a comment"));
    const std::string input = scratch.Path("all.png");
    ASSERT_TRUE(hosttest::WritePngWithMetadata(input, f.picture, all));
    for (const images::Format& format : images::Formats()) {
        // A format that can be read but not written has no output to check.
        if (!format.Writable()) continue;
        SCOPED_TRACE(format.name);
        const std::string output = scratch.Path(std::string("out.") + format.Extension());
        ToolRun run = Fxhost({"apply", input, "-o", output});
        ASSERT_EQ(run.code, 0) << run.err;
        Metadata got = ReadBack(output);
        // A comment alone does not count as text chunks: a JPEG keeps the comment while it drops
        // the title and the author, so counting it would contradict such a row.
        bool text =
            std::any_of(got.text.begin(), got.text.end(), [](const TextEntry& e) { return e.keyword != "Comment"; });
        bool descriptive = std::any_of(got.descriptive.begin(), got.descriptive.end(),
                                       [](const std::string& s) { return !s.empty(); });
        // A format with no resolution of its own but EXIF (WebP) reads EXIF's.
        images::ExifSummary exif;
        // The fixture's block says 300 per inch, so a format that holds EXIF has a resolution to
        // report even if its row claims none.
        const bool resolutionInExif = (format.metadata & images::kExif) &&
                                      images::ReadExifSummary(all.exif.data(), all.exif.size(), &exif) &&
                                      exif.resolution.has_value();
        // Each check is an equality, so it fails both when a row promises a block the codec drops
        // and when the codec keeps one the row does not mention.
        EXPECT_EQ(got.resolution.has_value(), (format.metadata & images::kResolution) != 0 || resolutionInExif);
        EXPECT_EQ(!got.icc.empty(), (format.metadata & images::kIccProfile) != 0);
        EXPECT_EQ(!got.exif.empty(), (format.metadata & images::kExif) != 0);
        EXPECT_EQ(!got.xmp.empty(), (format.metadata & images::kXmp) != 0);
        EXPECT_EQ(text, (format.metadata & images::kTextChunks) != 0);
        EXPECT_EQ(descriptive, (format.metadata & images::kDescriptiveTags) != 0);
    }
}

// An EXIF block's directories as a test reads them on its own: for each of
// the first, EXIF (34665) and GPS (34853) directories, tag -> type, count
// and the value's bytes.
struct ExifEntry {
    // As stored in the entry, even when the value itself lies outside the block; the value is then
    // left empty.
    uint32_t type, count;
    std::vector<uint8_t> value;
};
using ExifDirectory = std::map<uint32_t, ExifEntry>;

// Written apart from the project's own EXIF reader, so that reader's mistakes cannot hide here. A
// block starts with an 8-byte header whose last four bytes give the first directory's offset. A
// directory is a 2-byte count and then 12-byte entries of tag, type, count, and value or offset.
std::map<uint32_t, ExifDirectory> WalkExif(const std::vector<uint8_t>& b) {
    std::map<uint32_t, ExifDirectory> out;
    if (b.size() < 8) return out;
    // Only the first letter is looked at: 'M' is big-endian, and anything else is read as
    // little-endian.
    const bool big = b[0] == 'M';
    auto u16 = [&](size_t at) -> uint32_t { return big ? (b[at] << 8 | b[at + 1]) : (b[at] | b[at + 1] << 8); };
    auto u32 = [&](size_t at) -> uint32_t {
        // The two halves are each read in the block's byte order, then put together in that order
        // as well. The big-endian bytes 0, 0, 0, 8 give 0 and 8, hence 8.
        return big ? (u16(at) << 16 | u16(at + 2)) : (u16(at) | u16(at + 2) << 16);
    };
    // Bytes per value, indexed by the TIFF type number: type 3, a short, takes 2, and type 5, a
    // rational, takes 8.
    const size_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    auto walk = [&](uint32_t name, size_t at) {
        if (at + 2 > b.size()) return;
        // Stops at the first entry that would run past the block, so a count that is too large
        // cannot lead to a read outside it.
        for (uint32_t i = 0, n = u16(at); i < n && at + 2 + i * 12 + 12 <= b.size(); ++i) {
            size_t e = at + 2 + i * 12;
            ExifEntry entry{u16(e + 2), u32(e + 4), {}};
            // A type beyond the table counts as 0 bytes, which leaves the value empty but keeps
            // the entry with its type and count.
            size_t size = (entry.type < 13 ? sizes[entry.type] : 0) * entry.count;
            // A value of up to 4 bytes sits in the entry itself, at its ninth byte; a longer one
            // is elsewhere and the entry holds its offset. An orientation, 2 bytes, is in place,
            // while three GPS rationals, 24 bytes, are not.
            size_t from = size <= 4 ? e + 8 : u32(e + 8);
            if (from + size <= b.size()) entry.value.assign(b.begin() + from, b.begin() + from + size);
            // If a tag occurs twice in a directory, the later entry replaces the earlier one.
            out[name][u16(e)] = entry;
        }
    };
    // The first directory has to be walked before the others, since it holds the pointers to them.
    walk(0, u32(4));
    for (uint32_t pointer : {34665u, 34853u}) {
        auto it = out[0].find(pointer);
        // The four bytes below are read without further checks, so a pointer with a value of any
        // other length is skipped and its directory stays out of the result.
        if (it != out[0].end() && it->second.value.size() == 4) {
            const std::vector<uint8_t>& v = it->second.value;
            // The value was copied out as raw bytes, so the byte order has to be applied again
            // here. The cast keeps a top byte of 128 or more from shifting into the sign bit of an
            // int.
            uint32_t offset = big ? (uint32_t(v[0]) << 24 | v[1] << 16 | v[2] << 8 | v[3])
                                  : (uint32_t(v[3]) << 24 | v[2] << 16 | v[1] << 8 | v[0]);
            walk(pointer, offset);
        }
    }
    return out;
}

TEST(MetadataKept, TiffExifAndGpsDirectoriesBecomeAnExifBlock) {
    hosttest::Scratch scratch;
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::string input = scratch.Path("exif.tif");
        // The arguments after the path are the byte order, the orientation, and whether to add the
        // EXIF and GPS directories.
        ASSERT_TRUE(hosttest::WriteTiffWithExif(input, big, 6, true));
        for (const char* out : {"out.jpg", "out.png"}) {
            SCOPED_TRACE(out);
            ToolRun run = Fxhost({"apply", input, "-o", scratch.Path(out)});
            ASSERT_EQ(run.code, 0) << run.err;
            Metadata got = ReadBack(scratch.Path(out));
            std::map<uint32_t, ExifDirectory> dirs = WalkExif(got.exif);
            ASSERT_EQ(dirs[0].count(274), 1u);
            // Compares raw bytes, not the number 6, so it also shows that the block made from the
            // tags keeps the byte order of the TIFF it came from.
            EXPECT_EQ(dirs[0][274].value, big ? std::vector<uint8_t>({0, 6}) : std::vector<uint8_t>({6, 0}));
            ExifDirectory& exif = dirs[34665];
            ASSERT_EQ(exif.size(), 3u);  // the interoperability pointer is left out
            EXPECT_EQ(exif[33434].type, 5u);
            // An exposure of 1/125 second: a rational is two 32-bit numbers, numerator first, each
            // in the block's byte order.
            EXPECT_EQ(exif[33434].value, big ? std::vector<uint8_t>({0, 0, 0, 1, 0, 0, 0, 125})
                                             : std::vector<uint8_t>({1, 0, 0, 0, 125, 0, 0, 0}));
            // The date is 19 characters; the length of 20 takes in the terminating zero, which
            // EXIF counts as part of the text.
            EXPECT_EQ(std::string(exif[36867].value.begin(), exif[36867].value.end()),
                      std::string("2024:05:01 12:00:00", 20));
            ASSERT_EQ(exif[37500].value.size(), 40u);
            // The last of the 40 bytes, 117, is checked to show that the value was copied to its
            // end.
            EXPECT_EQ(exif[37500].value[39], 39 * 3);
            ExifDirectory& gps = dirs[34853];
            // Four single bytes, the same in either byte order, stored in the entry itself.
            EXPECT_EQ(gps[0].value, std::vector<uint8_t>({2, 3, 0, 0}));
            EXPECT_EQ(gps[2].count, 3u);
            // Three rationals of 8 bytes each. The count and the size are both checked, as a wrong
            // type would leave the count at 3 but change the size.
            EXPECT_EQ(gps[2].value.size(), 24u);
        }
    }
}

TEST(MetadataKept, OrientationSurvivesEveryFormatThatHoldsOne) {
    hosttest::Scratch scratch;
    // A TIFF's Orientation tag alone.
    ASSERT_TRUE(hosttest::WriteTiffWithExif(scratch.Path("turned.tif"), false, 8, false));
    // A JPEG whose EXIF block says the same.
    Metadata m;
    // Orientation 8 and no resolution, in big-endian order, where the TIFF above is little-endian.
    m.exif = hosttest::ExifBlock(true, 8, 0);
    ASSERT_TRUE(hosttest::WriteJpegWithMetadata(scratch.Path("turned.jpg"), hosttest::Pattern(4, 2, 3), {}, m));
    for (const char* in : {"turned.tif", "turned.jpg"}) {
        for (const char* out : {"out.jpg", "out.png", "out.tif"}) {
            SCOPED_TRACE(std::string(in) + " to " + out);
            ToolRun run = Fxhost({"apply", scratch.Path(in), "-o", scratch.Path(out)});
            ASSERT_EQ(run.code, 0) << run.err;
            Metadata got = ReadBack(scratch.Path(out));
            // The fifth character is the first letter of the extension. A TIFF keeps the
            // orientation in a tag of its own, so it is read with libtiff; the other two targets
            // keep it in EXIF.
            if (out[4] == 't') {
                TIFF* tiff = TIFFOpen(scratch.Path(out).c_str(), "r");
                ASSERT_NE(tiff, nullptr);
                // libtiff writes this tag through a pointer to 16 bits, so a wider variable would
                // not be filled correctly.
                uint16_t orientation = 0;
                EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation), 1);
                EXPECT_EQ(orientation, 8);
                TIFFClose(tiff);
            } else {
                images::ExifSummary exif;
                // From the TIFF there was no EXIF block to copy, only the tag, so one must have
                // been made for the output. A missing block stops the test here.
                ASSERT_TRUE(images::ReadExifSummary(got.exif.data(), got.exif.size(), &exif));
                EXPECT_EQ(exif.orientation, 8);
            }
        }
    }
}

TEST(MetadataRead, TiffExifThatCannotBeReadWholeIsLeftOut) {
    hosttest::Scratch scratch;
    // The last argument cuts the EXIF data short; the picture and the TIFF's own tags stay
    // readable.
    ASSERT_TRUE(hosttest::WriteTiffWithExif(scratch.Path("cut.tif"), false, 3, true, true));
    images::ImageDesc desc;
    Metadata got = ReadBack(scratch.Path("cut.tif"), &desc);
    EXPECT_TRUE(got.exif.empty());
    // The orientation comes from the TIFF's own tag and not from the EXIF directory, so it
    // outlives the loss of the block.
    EXPECT_EQ(got.orientation, 3);
    EXPECT_EQ(desc.width, 2);
}

TEST(MetadataKept, BmpHoldsTheResolutionInPixelsPerMetre) {
    hosttest::Scratch scratch;
    Fixture f;
    for (const char* from : {"in.png", "in.tif"}) {
        SCOPED_TRACE(from);
        ASSERT_TRUE(f.Write(scratch.Path(from)));
        const Metadata source = ReadBack(scratch.Path(from));
        ToolRun run = Fxhost({"apply", scratch.Path(from), "-o", scratch.Path("out.bmp")});
        ASSERT_EQ(run.code, 0) << run.err;
        Metadata got = ReadBack(scratch.Path("out.bmp"));
        // 600 per inch is 23622.05 per metre; a BMP stores 23622, which reads back as 599.9988 per
        // inch and stays within 0.02.
        ExpectResolution(got, *source.resolution, 0.02);
        // And back into PNG, to the same whole pixels per metre.
        run = Fxhost({"apply", scratch.Path("out.bmp"), "-o", scratch.Path("back.png")});
        ASSERT_EQ(run.code, 0) << run.err;
        Metadata back = ReadBack(scratch.Path("back.png"));
        ASSERT_TRUE(back.resolution.has_value());
        // Both formats store whole pixels per metre, so the second conversion has nothing left to
        // round and the values must match exactly.
        EXPECT_DOUBLE_EQ(back.resolution->x, got.resolution->x);
        EXPECT_DOUBLE_EQ(back.resolution->y, got.resolution->y);
    }
}

TEST(MetadataKept, AProfileForAnotherColourModelIsLeftOut) {
    hosttest::Scratch scratch;
    Metadata m;
    // The four letters are the colour space signature in an ICC profile's header, padded with a
    // space for RGB.
    m.icc = hosttest::IccProfile("RGB ", 400);
    ASSERT_TRUE(hosttest::WriteTiffWithMetadata(scratch.Path("rgb.tif"), hosttest::Pattern(8, 8, 3), m));
    for (const char* out : {"out.tif", "out.jpg", "out.png"}) {
        SCOPED_TRACE(out);
        ToolRun run = Fxhost({"apply", scratch.Path("rgb.tif"), "-o", scratch.Path(out)});
        ASSERT_EQ(run.code, 0) << run.err;
        // The plain conversion is checked first, so the empty profile after --to-grey can only
        // come from the change of colour model and not from a target that drops profiles.
        EXPECT_EQ(ReadBack(scratch.Path(out)).icc, m.icc);
        // Made grey, the pixels are no longer what an RGB profile describes.
        run = Fxhost({"apply", scratch.Path("rgb.tif"), "-o", scratch.Path(out), "--to-grey"});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(ReadBack(scratch.Path(out)).icc.empty());
    }
}

// A grey scan written in its two-level forms keeps its resolution, its grey
// profile and its text, as the 8-bit forms do.
TEST(MetadataKept, TwoLevelOutputsKeepWhatTheEightBitOnesKeep) {
    hosttest::Scratch scratch;
    Metadata m;
    m.resolution = images::Resolution{600, 600, images::ResolutionUnit::Inch};
    m.icc = hosttest::IccProfile("GRAY", 300);
    // Not real XMP, just 200 bytes: the packet has to be carried as it stands, without being
    // parsed.
    m.xmp.assign(200, 'x');
    // At 1 bit a pixel a row 37 wide fills 4 bytes and 5 bits of a fifth, so the two-level writers
    // also have to handle a partly used last byte.
    ASSERT_TRUE(hosttest::WriteTiffWithMetadata(scratch.Path("scan.tif"), hosttest::Pattern(37, 11, 1), m));
    for (const char* out : {"out.tif", "out.png", "out.bmp"}) {
        SCOPED_TRACE(out);
        ToolRun run = Fxhost({"apply", scratch.Path("scan.tif"), "-o", scratch.Path(out), "--auto", "triangle"});
        ASSERT_EQ(run.code, 0) << run.err;
        const Metadata got = ReadBack(scratch.Path(out));
        ExpectResolution(got, *m.resolution, 0.05);
        if (std::string(out) == "out.bmp") continue;  // BMP holds a resolution only
        EXPECT_EQ(got.icc, m.icc);
        EXPECT_EQ(got.xmp, m.xmp);
    }
}

TEST(MetadataKept, FilesWithoutMetadataGainNone) {
    hosttest::Scratch scratch;
    const Picture p = hosttest::Pattern(20, 10, 3);
    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("in.ppm"), p));
    for (const char* out : {"out.png", "out.jpg", "out.tif"}) {
        SCOPED_TRACE(out);
        ToolRun run = Fxhost({"apply", scratch.Path("in.ppm"), "-o", scratch.Path(out)});
        ASSERT_EQ(run.code, 0) << run.err;
        Metadata got = ReadBack(scratch.Path(out));
        // Looks at the record as a whole, so a default resolution or an empty-looking block made
        // up by a writer would be caught too.
        EXPECT_TRUE(got.Empty());
    }
}

TEST(Resolution, WholeDensityTakesTheNearerUnit) {
    const struct {
        images::Resolution in;
        unsigned x, y;
        ResolutionUnit unit;
    } cases[] = {
        {Res(300, 150, ResolutionUnit::Inch), 300, 150, ResolutionUnit::Inch},
        {Res(118.11, 118.11, ResolutionUnit::Centimetre), 300, 300,
         ResolutionUnit::Inch},  // from PNG's 11811 per metre
        {Res(28.35, 28.35, ResolutionUnit::Centimetre), 72, 72, ResolutionUnit::Inch},
        {Res(40, 40, ResolutionUnit::Centimetre), 40, 40, ResolutionUnit::Centimetre},
        {Res(2, 1, ResolutionUnit::None), 2, 1, ResolutionUnit::None},
        {Res(1e9, 0.2, ResolutionUnit::Inch), 65535, 1, ResolutionUnit::Inch},  // clamped to what fits
    };
    // A density moves to the other unit when that rounds better: 28.35 per centimetre is 72.009
    // per inch, so it becomes 72 per inch, while 40 per centimetre would be 101.6 per inch and
    // stays as it is. Without a unit the numbers are an aspect ratio and are not converted. In the
    // last case 0.2 comes up to 1 rather than down to 0.
    for (const auto& c : cases) {
        // 65535 is the largest value that JFIF's 16-bit density fields hold.
        images::WholeDensity d = images::ToWholeDensity(c.in, 65535);
        EXPECT_EQ(d.x, c.x) << c.in.x;
        EXPECT_EQ(d.y, c.y) << c.in.y;
        EXPECT_EQ(d.unit, c.unit) << c.in.x;
    }
}

TEST(ExifBlock, FirstDirectoryReadWithinTheBlock) {
    std::vector<uint8_t> good = hosttest::ExifBlock(false, 6, 300);
    std::vector<uint8_t> prefixed = {'E', 'x', 'i', 'f', 0, 0};
    prefixed.insert(prefixed.end(), good.begin(), good.end());
    // Returns a changed copy, so each case differs from the good block in a single byte and the
    // cases do not affect one another.
    auto with = [&](std::size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    // Offset of the x resolution's fraction in the good block: 8 bytes of header, 2 of entry
    // count, four 12-byte entries and 4 for the next directory's offset, 62 in all. Its
    // denominator starts at 66. Entries start at 10 and keep their value 8 bytes in, so 18 is the
    // orientation and 30 the offset of the second entry's fraction. One byte is enough to change
    // each, as the block is little-endian.
    const std::size_t rationals = 8 + 2 + 4 * 12 + 4;
    // A broken header or directory makes the whole read fail with nothing reported. A single bad
    // value loses only itself: with orientation 9 the resolution is still read, and with a zero
    // denominator the orientation still is.
    const struct {
        const char* name;
        std::vector<uint8_t> block;
        bool ok;
        int orientation;
        bool resolution;
    } cases[] = {
        {"little-endian", good, true, 6, true},
        {"big-endian", hosttest::ExifBlock(true, 8, 300), true, 8, true},
        {"after JPEG's prefix", prefixed, true, 6, true},
        {"no resolution", hosttest::ExifBlock(false, 3, 0), true, 3, false},
        {"orientation out of range", with(8 + 2 + 8, 9), true, 0, true},
        {"bad byte order", with(0, 'X'), false, 0, false},
        {"not 42", with(2, 43), false, 0, false},
        {"directory past the end", with(4, 200), false, 0, false},
        {"entries past the end", with(8, 40), false, 0, false},
        {"rational past the end", with(8 + 2 + 12 + 8, 250), true, 6, false},
        {"zero denominator", with(rationals + 4, 0), true, 6, false},
        {"cut to its header", std::vector<uint8_t>(good.begin(), good.begin() + 8), false, 0, false},
        {"empty", {}, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        images::ExifSummary s;
        EXPECT_EQ(images::ReadExifSummary(c.block.data(), c.block.size(), &s), c.ok);
        // Checked after a failed read too: the summary must then hold orientation 0 and no
        // resolution, not something half read.
        EXPECT_EQ(s.orientation, c.orientation);
        EXPECT_EQ(s.resolution.has_value(), c.resolution);
        if (s.resolution) {
            EXPECT_DOUBLE_EQ(s.resolution->x, 300);
            EXPECT_DOUBLE_EQ(s.resolution->y, 300);
        }
    }
}

TEST(FxhostInfo, FileShowsTypeSizeResolutionAndBlocks) {
    hosttest::Scratch scratch;
    Fixture f;
    ASSERT_TRUE(f.Write(scratch.Path("in.jpg")));
    ToolRun run = Fxhost({"info", scratch.Path("in.jpg")});
    ASSERT_EQ(run.code, 0) << run.err;
    // Each line is searched for on its own, so their order is not fixed, but the newline at the
    // end makes the rest of the line count. The text size is the length of "shot on a tripod", 16.
    for (const char* line : {"type: JPEG\n", "size: 40 x 30\n", "pages: 1\n", "samples: RGB, 8-bit\n",
                             "resolution: 300 x 150 pixels per inch\n", "blocks: ICC profile, EXIF, XMP, text\n",
                             "ICC profile: 150000 bytes\n", "orientation 6 (to be turned 90 degrees clockwise)\n",
                             "text: Comment: 16 bytes\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in:\n" << run.out;

    ASSERT_TRUE(f.Write(scratch.Path("in.tif")));
    run = Fxhost({"info", scratch.Path("in.tif")});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const char* line :
         {"type: TIFF\n", "resolution: 600 x 600 pixels per inch\n", "blocks: ICC profile, XMP, descriptive tags\n",
          "artist: A. Painter\n", "page: page one\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in:\n" << run.out;

    ASSERT_TRUE(hosttest::WritePnm(scratch.Path("plain.pgm"), hosttest::Pattern(5, 4, 1)));
    run = Fxhost({"info", scratch.Path("plain.pgm")});
    ASSERT_EQ(run.code, 0) << run.err;
    // The two lines are searched for as one string, so here the blocks must come directly after
    // the resolution.
    EXPECT_NE(run.out.find("resolution: none\nblocks: none\n"), std::string::npos) << run.out;

    // Every page is listed; a deep file says its depth.
    hosttest::RawTiff grey, rgb;
    // The data is one byte a sample: 3 x 2 is 6 bytes for the grey page, and 5 x 4 with 3 samples
    // is 60 for the other. Photometric 2 means RGB in TIFF. Differing sizes show which page a line
    // describes.
    grey.width = 3, grey.height = 2, grey.data.assign(6, 7);
    rgb.width = 5, rgb.height = 4, rgb.photometric = 2, rgb.samples = 3, rgb.data.assign(5 * 4 * 3, 1);
    ASSERT_TRUE(hosttest::WriteRawTiff(scratch.Path("pages.tif"), {grey, rgb}));
    run = Fxhost({"info", scratch.Path("pages.tif")});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const char* line :
         {"size: 3 x 2\n", "pages: 2\n", "samples: grey, 8-bit\n", "page 2: 5 x 4, RGB, 8-bit; two-level: no\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in:\n" << run.out;
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("deep.png"), hosttest::Pattern(4, 4, 3), 16));
    run = Fxhost({"info", scratch.Path("deep.png")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("samples: RGB, 16-bit\n"), std::string::npos) << run.out;

    // A file cut short is reported, not described.
    const std::string whole = hosttest::ReadBytes(scratch.Path("in.jpg"));
    // The cut takes the end of the file and leaves the headers whole, so the damage shows only if
    // the pixels are read too.
    hosttest::WriteBytes(scratch.Path("cut.jpg"), whole.substr(0, whole.size() - 200));
    run = Fxhost({"info", scratch.Path("cut.jpg")});
    EXPECT_EQ(run.code, 2);
    // Nothing may be printed before the whole file has been read, or a damaged file would give
    // half a description along with the error.
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(run.err.rfind("fxhost: cannot read", 0), 0u) << run.err;

    run = Fxhost({"info", scratch.Path("missing.png")});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err.rfind("fxhost: cannot read", 0), 0u) << run.err;
}

// Two-level: stored at 1 bit, or 8-bit of 0 and 255 only, with what 1 bit
// (a 4-bit palette for colour) would take; anything else, or alpha, is not.
TEST(FxhostInfo, SaysWhenAFileIsTwoLevel) {
    hosttest::Scratch scratch;
    hosttest::Picture ends = hosttest::Pattern(13, 3, 1), colour = hosttest::Pattern(13, 3, 3);
    // Only the exact values 0 and 255 count as two-level, so the pattern is split at 128; grey.png
    // keeps the pattern as it is, as the counterexample.
    for (uint8_t& v : ends.samples) v = v < 128 ? 0 : 255;
    for (uint8_t& v : colour.samples) v = v < 128 ? 0 : 255;
    hosttest::Picture alpha = hosttest::Pattern(13, 3, 2);
    // Samples alternate between grey and alpha. The step of 2 changes only the grey ones, so it is
    // the alpha, not the grey, that keeps this picture from being two-level.
    for (std::size_t i = 0; i < alpha.samples.size(); i += 2) alpha.samples[i] = alpha.samples[i] < 128 ? 0 : 255;
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("ends.png"), ends));
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("colour.png"), colour));
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("alpha.png"), alpha));
    ASSERT_TRUE(hosttest::WritePng(scratch.Path("grey.png"), hosttest::Pattern(13, 3, 1)));
    // A PBM row of 13 pixels takes 2 bytes, so three rows need 6.
    hosttest::WriteBytes(scratch.Path("page.pbm"), std::string("P4\n13 3\n") + std::string(6, '\x5a'));
    // Rows are padded to whole bytes. 13 x 3 grey samples are 39 bytes at 8 bits and 3 rows of 2,
    // so 6, at 1 bit. In colour they are 117 bytes, while a 4-bit palette takes 7 bytes for 13
    // pixels, so 21 for the three rows.
    const struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"ends.png", "two-level: yes, every sample 0 or 255: 39 bytes of samples at 8 bits, 6 at 1 bit\n"},
        {"colour.png",
         "two-level: yes, every sample 0 or 255: 117 bytes of samples at 8 bits, 21 as a 4-bit palette\n"},
        {"page.pbm", "two-level: yes, stored at 1 bit a sample (6 bytes of samples)\n"},
        {"grey.png", "two-level: no\n"},
        {"alpha.png", "two-level: no (it has alpha or extra samples)\n"},
    };
    for (const auto& c : cases) {
        ToolRun run = Fxhost({"info", scratch.Path(c.file)});
        ASSERT_EQ(run.code, 0) << c.file << ": " << run.err;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.line << " in:\n" << run.out;
    }
}

// Without a path the same command describes the module that the tool runs, and still succeeds.
TEST(FxhostInfo, WithoutAFileReportsTheModule) {
    ToolRun run = Fxhost({"info"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("name: Threshold"), std::string::npos) << run.out;
}

}  // namespace
