// PNM of every form and maxval, read into frame rows and written back in
// its own form, against files encoded and decoded by the test itself.
#include <gtest/gtest.h>

#include <cstring>

#include "formats.h"
#include "image_file.h"
#include "pnm_form.h"
#include "host/scratch.h"
#include "host/test_images.h"

namespace {

using hosttest::DeepPicture;
using images::Fault;
using images::PnmKind;

// The nearest 8-bit value of sample v at maxval m, and of 16 bits.
uint8_t Nearest8(uint32_t v, uint32_t m) { return static_cast<uint8_t>((v * 255 * 2 + m) / (2 * m)); }
// The 64-bit constant is needed: 65535 * 65535 * 2 does not fit in 32 bits, whereas the products
// in Nearest8 do. Adding m before dividing by 2 * m rounds to nearest, so sample 3 at maxval 7
// becomes 1537 / 14 = 109 in 8 bits.
uint16_t Nearest16(uint32_t v, uint32_t m) { return static_cast<uint16_t>((v * 65535ull * 2 + m) / (2 * m)); }

// Sample values covering 0, the maxval and much between, for every channel.
DeepPicture Samples(const char* kind, const char* tuple, int channels, int maxval) {
    DeepPicture p;
    p.kind = kind;
    p.tupleType = tuple;
    // 23 is not a multiple of 8, so one-bit rows end in a partly used byte.
    p.width = 23;
    p.height = 5;
    p.channels = channels;
    p.maxval = maxval;
    for (int i = 0; i < p.width * p.height; ++i)
        for (int c = 0; c < channels; ++c) {
            // Pixel 0 is 0 and pixel 1 is the maxval in every channel. The others are spread by
            // the modulus, which keeps them within 0 to maxval, and offset by channel so that
            // swapped channels show up: pixel 2, channel 1 at maxval 255 is (8198 + 977) % 256 =
            // 215.
            const uint32_t v = i == 0   ? 0
                               : i == 1 ? maxval
                                        : (static_cast<uint32_t>(i) * 4099 + c * 977) % (maxval + 1);
            p.samples.push_back(static_cast<uint16_t>(v));
        }
    return p;
}

// The first four fields describe the file to encode; form and bilevel are what the reader must
// then report in its PnmForm. An empty tuple stands for a file that names no tuple type.
struct FormCase {
    const char* kind;
    const char* tuple;
    int channels, maxval;
    PnmKind form;
    bool bilevel;
};

TEST(PnmFile, EveryFormAndMaxvalIsReadAndWrittenBackInItsOwnForm) {
    // bilevel follows the kind of file and not the maxval: P5 with maxval 1 is still grey, while
    // P1, P4 and the BLACKANDWHITE PAM are bilevel.
    const FormCase cases[] = {
        {"P1", "", 1, 1, PnmKind::Plain, true},
        {"P4", "", 1, 1, PnmKind::Binary, true},
        {"P2", "", 1, 15, PnmKind::Plain, false},
        {"P3", "", 3, 255, PnmKind::Plain, false},
        {"P3", "", 3, 1000, PnmKind::Plain, false},
        {"P5", "", 1, 1, PnmKind::Binary, false},
        {"P5", "", 1, 200, PnmKind::Binary, false},
        {"P5", "", 1, 65535, PnmKind::Binary, false},
        {"P6", "", 3, 4095, PnmKind::Binary, false},
        {"P7", "BLACKANDWHITE", 1, 1, PnmKind::Pam, true},
        {"P7", "GRAYSCALE", 1, 255, PnmKind::Pam, false},
        {"P7", "", 3, 255, PnmKind::Pam, false},
        {"P7", "GRAYSCALE_ALPHA", 2, 255, PnmKind::Pam, false},
        {"P7", "GRAYSCALE_ALPHA", 2, 7, PnmKind::Pam, false},
        {"P7", "RGB", 3, 300, PnmKind::Pam, false},
        {"P7", "RGB_ALPHA", 4, 65535, PnmKind::Pam, false},
        {"P7", "RGB_ALPHA", 4, 1023, PnmKind::Pam, false},
    };
    hosttest::Scratch scratch;
    for (const FormCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.tuple + " maxval " + std::to_string(c.maxval));
        const DeepPicture in = Samples(c.kind, c.tuple, c.channels, c.maxval);
        const std::string path = scratch.Path("in.pnm"), outPath = scratch.Path("out.pnm");
        hosttest::WriteBytes(path, hosttest::EncodePnm(in));
        images::Problem problem;
        auto reader = images::OpenImage(path, &problem);
        ASSERT_TRUE(reader) << problem.text;
        const images::ImageDesc& desc = reader->Desc();
        // Two channels are grey plus alpha and four are RGB plus alpha, so whatever exceeds 1 or 3
        // colour samples counts as extra.
        const int colour = c.channels >= 3 ? 3 : 1;
        EXPECT_EQ(desc.dataType, colour == 3 ? FRM_DATATYPE_RGB : FRM_DATATYPE_GREY);
        EXPECT_EQ(desc.extraSamples, c.channels - colour);
        EXPECT_EQ(desc.bitsPerSample, c.maxval > 255 ? 16 : 8);
        const images::PnmForm* form = images::FormOf<images::PnmForm>(desc);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->kind, c.form);
        EXPECT_EQ(form->bilevel, c.bilevel);
        EXPECT_EQ(form->maxval, c.maxval);

        // One queue links both ends: the reader adds the extra samples of a row during ReadRow,
        // and the writer takes them when it writes that row. It is attached to the reader before
        // the first row is read, so no alpha is missed.
        images::ExtraRows extras;
        reader->CarryExtras(&extras);
        auto writer = images::CreateImage(outPath, images::FindFormat("pnm"), desc, &extras, &problem);
        ASSERT_TRUE(writer) << problem.text;
        // Frame rows hold 8-bit samples even for a 16-bit file; only the extra samples keep the
        // greater depth.
        std::vector<uint8_t> row(static_cast<size_t>(in.width) * colour);
        std::vector<uint8_t> rows;
        std::vector<uint16_t> alpha;
        for (int y = 0; y < in.height; ++y) {
            ASSERT_TRUE(reader->ReadRow(row.data())) << reader->Error().text;
            rows.insert(rows.end(), row.begin(), row.end());
            // Extra samples are queued at the file's depth: bytes, or 16-bit values.
            if (c.channels > colour) {
                std::vector<uint8_t> queued(in.width * extras.SampleBytes());
                // A count of exactly one on every row also shows that the writer has consumed the
                // row queued before it.
                ASSERT_EQ(extras.Count(), 1u);
                ASSERT_TRUE(extras.Pop(queued.data(), queued.size()));
                for (int x = 0; x < in.width; ++x) {
                    uint16_t v = queued[x];
                    // Two-byte samples are copied out with memcpy because the queue hands over
                    // plain bytes; this reads them in the host's byte order without an alignment
                    // demand on the buffer.
                    if (extras.SampleBytes() == 2) std::memcpy(&v, &queued[2 * x], 2);
                    alpha.push_back(v);
                }
                // Pop removed the row, so it has to go back before WriteRow, or the writer would
                // find no alpha for it.
                extras.Push(queued.data(), queued.size());
            }
            ASSERT_TRUE(writer->WriteRow(row.data())) << writer->Error().text;
        }
        ASSERT_TRUE(writer->Finish()) << writer->Error().text;

        std::vector<uint8_t> expectRows;
        std::vector<uint16_t> expectAlpha, expectOut;
        // Each step covers one pixel, with its colour samples first and its alpha, if there is
        // one, last.
        for (size_t i = 0; i < in.samples.size(); i += c.channels) {
            for (int k = 0; k < colour; ++k)
                expectRows.push_back(Nearest8(in.samples[i + (colour == 3 ? 2 - k : k)], c.maxval));
            // Colour passes through 8 bits and is scaled back to the file's maxval, so it can
            // shift a little. At maxval 1000, sample 500 is read as 128 and written as (128 * 1000
            // * 2 + 255) / 510 = 502. Output is in file order, red first, so k is not reversed
            // here as it is for the rows.
            for (int k = 0; k < colour; ++k)
                expectOut.push_back(
                    static_cast<uint16_t>((Nearest8(in.samples[i + k], c.maxval) * c.maxval * 2 + 255) / 510));
            if (c.channels > colour) {
                // Alpha is queued at 8 or 16 bits according to the maxval, which is fine enough to
                // get the original back. At maxval 7, a value of 3 is queued as 109, and 109 * 7 /
                // 255 rounds to 3 again.
                const uint16_t a = in.samples[i + colour];
                expectAlpha.push_back(c.maxval > 255 ? Nearest16(a, c.maxval) : Nearest8(a, c.maxval));
                expectOut.push_back(a);  // alpha comes out exactly as it went in
            }
        }
        EXPECT_EQ(rows, expectRows);
        EXPECT_EQ(alpha, expectAlpha);

        DeepPicture out;
        ASSERT_TRUE(hosttest::DecodePnm(hosttest::ReadBytes(outPath), &out));
        EXPECT_EQ(out.kind, c.kind);
        // A PAM read without a tuple type is expected back with one, chosen by its channel count;
        // the untyped three-channel case must come out as RGB.
        if (out.kind == "P7") {
            EXPECT_EQ(out.tupleType, c.tuple[0] ? c.tuple : (c.channels == 1 ? "GRAYSCALE" : "RGB"))
                << "a PAM names its type";
        }
        EXPECT_EQ(out.maxval, c.maxval);
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.samples, expectOut);
    }
}

// Images one after another in one stream are pages, each of its own form,
// size and maxval; blanks between them are skipped. A page whose header or
// raster is cut fails as that page, and the pages before it read whole.
TEST(PnmFile, EveryImageOfAStreamIsAPage) {
    // Neighbouring pages differ in kind and maxval, so any state kept from the page before would
    // show in the next one's form or samples.
    const FormCase forms[] = {
        {"P6", "", 3, 255, PnmKind::Binary, false},   {"P1", "", 1, 1, PnmKind::Plain, true},
        {"P5", "", 1, 65535, PnmKind::Binary, false}, {"P3", "", 3, 1000, PnmKind::Plain, false},
        {"P4", "", 1, 1, PnmKind::Binary, true},      {"P7", "RGB_ALPHA", 4, 255, PnmKind::Pam, false},
        {"P2", "", 1, 15, PnmKind::Plain, false},
    };
    std::string stream;
    std::vector<DeepPicture> pages;
    for (const FormCase& f : forms) {
        DeepPicture p = Samples(f.kind, f.tuple, f.channels, f.maxval);
        p.width += static_cast<int>(pages.size());  // every page its own size
        // Samples filled the picture for width 23, so the wider page needs more values. The old
        // ones are simply laid out anew over the longer rows and the rest are 1, which is valid at
        // every maxval.
        p.samples.resize(static_cast<size_t>(p.width) * p.height * p.channels, 1);
        // pages.size() is still this page's index here, so a newline follows the second, fourth
        // and sixth pages. The others run straight into the next header, which tests both kinds of
        // join.
        stream += hosttest::EncodePnm(p) + (pages.size() % 2 ? "\n" : "");
        pages.push_back(p);
    }
    hosttest::Scratch scratch;
    const std::string path = scratch.Path("stream.pnm");
    // Read every page, each with some of its rows or all of them.
    for (bool readAll : {true, false}) {
        // With two rows read, NextPage has to pass over the remaining three by itself to find the
        // next header.
        SCOPED_TRACE(readAll ? "every row" : "two rows a page");
        hosttest::WriteBytes(path, stream);
        images::Problem problem;
        auto reader = images::OpenImage(path, &problem);
        ASSERT_TRUE(reader) << problem.text;
        ASSERT_EQ(reader->Pages(), static_cast<int>(pages.size()));
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "page " << i + 1 << " " << forms[i].kind);
            // OpenImage already stands on the first page, so NextPage is called only from the
            // second page on.
            if (i > 0) {
                ASSERT_TRUE(reader->NextPage()) << reader->Error().text;
            }
            const DeepPicture& p = pages[i];
            const images::ImageDesc& desc = reader->Desc();
            EXPECT_EQ(desc.width, p.width);
            const images::PnmForm* form = images::FormOf<images::PnmForm>(desc);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->kind, forms[i].form);
            EXPECT_EQ(form->maxval, forms[i].maxval);
            const int colour = p.channels >= 3 ? 3 : 1;
            std::vector<uint8_t> row(static_cast<size_t>(p.width) * colour);
            for (int y = 0; y < (readAll ? p.height : 2); ++y) {
                ASSERT_TRUE(reader->ReadRow(row.data())) << reader->Error().text;
                for (int x = 0; x < p.width; ++x)
                    for (int c = 0; c < colour; ++c) {
                        // The expected sample is looked up in file order, at (y * width + x) *
                        // channels + c. Alpha is skipped because c stops at the colour samples.
                        const uint16_t v = p.samples[(static_cast<size_t>(y) * p.width + x) * p.channels + c];
                        const uint8_t want = p.kind == "P1" || p.kind == "P4" ? (v ? 255 : 0) : Nearest8(v, p.maxval);
                        ASSERT_EQ(row[static_cast<size_t>(x) * colour + (colour == 3 ? 2 - c : c)], want)
                            << "x " << x << " y " << y;
                    }
            }
            if (readAll) {
                // Reading past the last row fails, yet the loop goes on to NextPage, so that
                // failure must not spoil the pages that follow.
                EXPECT_FALSE(reader->ReadRow(row.data())) << "no row past the page";
            }
        }
        // The end of the stream and a damaged page both make NextPage return false. Only Error()
        // tells them apart, and at the plain end it must be empty.
        EXPECT_FALSE(reader->NextPage());
        EXPECT_FALSE(reader->Error()) << reader->Error().text;
    }
    // A deep page, then a wider page of fewer bits: that page's row is its
    // own, not the deep page's (which was too small for it).
    {
        hosttest::WriteBytes(path, "P2\n1 1\n1000\n500\nP2\n4 1\n100\n1 2 50 100\n");
        images::Problem problem;
        auto reader = images::OpenImage(path, &problem);
        ASSERT_TRUE(reader) << problem.text;
        // The first page is left without a single row read, so its samples are skipped here.
        ASSERT_TRUE(reader->NextPage()) << reader->Error().text;
        std::vector<uint8_t> row(4);
        ASSERT_TRUE(reader->ReadRow(row.data())) << reader->Error().text;
        // The four samples become 3, 5, 128 and 255, scaled by this page's maxval of 100 and not
        // by the 1000 of the page before.
        EXPECT_EQ(row, (std::vector<uint8_t>{Nearest8(1, 100), Nearest8(2, 100), Nearest8(50, 100), 255}));
    }
    // Cut inside the fourth page's header and inside its raster.
    const size_t fourth = hosttest::EncodePnm(pages[0]).size() + hosttest::EncodePnm(pages[1]).size() + 1 +
                          hosttest::EncodePnm(pages[2]).size();
    // The extra 1 in the offset is the newline after the second page. Checking for the P3 mark
    // guards the cuts below: if the page order or the joins change, this fails first.
    ASSERT_EQ(stream.substr(fourth, 2), "P3");
    for (size_t keep : {fourth + 4, fourth + 40}) {
        SCOPED_TRACE(testing::Message() << "cut at " << keep);
        hosttest::WriteBytes(path, stream.substr(0, keep));
        images::Problem problem;
        auto reader = images::OpenImage(path, &problem);
        ASSERT_TRUE(reader) << problem.text;
        // The damaged page still counts, so Pages() is 4 at both cuts and the fault appears only
        // on reaching that page.
        EXPECT_EQ(reader->Pages(), 4);
        ASSERT_TRUE(reader->NextPage());
        ASSERT_TRUE(reader->NextPage());
        std::vector<uint8_t> row(static_cast<size_t>(pages[3].width) * 3);
        // Either step may report the cut: NextPage when the header is incomplete, or some ReadRow
        // when the samples run out. In both cases the error must end up as Unreadable.
        if (reader->NextPage()) {
            bool read = true;
            // The loop stops at the first failed row, so read holds the result of the last
            // attempt.
            for (int y = 0; y < pages[3].height && read; ++y) read = reader->ReadRow(row.data());
            EXPECT_FALSE(read);
        }
        EXPECT_EQ(reader->Error().fault, Fault::Unreadable) << reader->Error().text;
    }
}

// A thresholded result of a deep file is written as 0 and maxval, or at 8
// bits when asked; an image from elsewhere gets binary PGM/PPM, or PAM when
// it has alpha.
TEST(PnmFile, WrittenDepthAndFormFollowTheDescription) {
    // A maxval of 0 means the description carries no PnmForm, as for an image from another format.
    // writtenMaxval is what the output header must then say, taken from the bit depth in those
    // cases.
    struct Case {
        const char* name;
        int dataType, extras, bits, maxval;
        bool toEight;
        const char* kind;
        int writtenMaxval;
    } cases[] = {
        {"16-bit grey", 0, 0, 16, 65535, false, "P5", 65535},
        {"16-bit grey at 8 bits", 0, 0, 16, 65535, true, "P5", 255},
        {"maxval 1000 at 8 bits", 3, 0, 16, 1000, true, "P6", 255},
        {"maxval 100 stays", 0, 0, 8, 100, true, "P5", 100},
        {"16-bit RGB with alpha from PNG", 3, 1, 16, 0, false, "P7", 65535},
        {"grey from PNG", 0, 0, 8, 0, false, "P5", 255},
    };
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        images::ImageDesc desc;
        desc.width = 3;
        desc.height = 1;
        desc.dataType = static_cast<FRMDATATYPE>(c.dataType);
        desc.extraSamples = c.extras;
        desc.bitsPerSample = c.bits;
        if (c.maxval) {  // a PNM input's maxval; else an image from elsewhere
            auto form = std::make_shared<images::PnmForm>();
            form->maxval = c.maxval;
            desc.form = form;
        }
        // Reducing to 8 bits changes only descriptions that are deeper: maxval 1000 is written as
        // 255, but the maxval 100 case keeps its 100.
        if (c.toEight) desc = images::AtMost8Bits(desc);
        images::Problem problem;
        const std::string path = scratch.Path("out.pnm");
        // No queue of extra samples is passed, so the writer must supply the alpha of the RGB case
        // itself.
        auto writer = images::CreateImage(path, images::FindFormat("pnm"), desc, nullptr, &problem);
        ASSERT_TRUE(writer) << problem.text;
        // Nine bytes serve both layouts: three pixels of blue, green, red, or the first three
        // bytes alone as grey pixels. The values are just 0 and 255, so each must land exactly on
        // 0 or the written maxval.
        const uint8_t row[9] = {0, 255, 0, 255, 255, 0, 0, 0, 255};
        ASSERT_TRUE(writer->WriteRow(row));
        ASSERT_TRUE(writer->Finish());
        DeepPicture out;
        ASSERT_TRUE(hosttest::DecodePnm(hosttest::ReadBytes(path), &out));
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.maxval, c.writtenMaxval);
        const int colour = c.dataType == 3 ? 3 : 1;
        ASSERT_EQ(out.samples.size(), 3u * (colour + c.extras));
        const uint16_t top = static_cast<uint16_t>(c.writtenMaxval);
        // The colour pixels (0, 255, 0), (255, 255, 0) and (0, 0, 255) reverse to green, cyan and
        // red: (0, top, 0), (0, top, top) and (top, 0, 0). With alpha, each is followed by top.
        if (colour == 1)
            EXPECT_EQ(out.samples, (std::vector<uint16_t>{0, top, 0}));
        else if (c.extras == 0)
            EXPECT_EQ(out.samples, (std::vector<uint16_t>{0, top, 0, 0, top, top, top, 0, 0}))
                << "blue, green, red rows become red, green, blue";
        else
            EXPECT_EQ(out.samples, (std::vector<uint16_t>{0, top, 0, top, 0, top, top, top, top, 0, 0, top}))
                << "missing alpha is opaque";
    }
}

// Creating the writer succeeds, since the description alone is valid; the refusal comes with the
// first row holding a value other than 0 and 255. The fault is Unsupported, not Unreadable,
// because the form cannot hold the samples.
TEST(PnmFile, BilevelOutputRefusesGreyLevels) {
    hosttest::Scratch scratch;
    for (PnmKind kind : {PnmKind::Binary, PnmKind::Plain, PnmKind::Pam}) {
        images::ImageDesc desc;
        desc.width = 2;
        desc.height = 2;
        auto form = std::make_shared<images::PnmForm>();
        form->bilevel = true;
        form->maxval = 1;
        form->kind = kind;
        desc.form = form;
        images::Problem problem;
        auto writer = images::CreateImage(scratch.Path("out.pbm"), images::FindFormat("pnm"), desc, nullptr, &problem);
        ASSERT_TRUE(writer) << problem.text;
        // 128 would count as white if the writer thresholded, so its refusal shows that grey is
        // not silently rounded.
        const uint8_t bilevel[2] = {0, 255}, grey[2] = {0, 128};
        EXPECT_TRUE(writer->WriteRow(bilevel));
        EXPECT_FALSE(writer->WriteRow(grey));
        EXPECT_EQ(writer->Error().fault, Fault::Unsupported);
        EXPECT_NE(writer->Error().text.find("grey levels"), std::string::npos) << writer->Error().text;
    }
}

TEST(PnmFile, BadFilesAreRefusedWithAReason) {
    // Sample cases sit just past their limit: 0x65 is 101 against maxval 100, and the bytes 03 e9
    // are 1001 against 1000, high byte first. The short PBM needs two bytes for each row of nine
    // pixels, four in all, and has three.
    struct Case {
        const char* name;
        // Literals end at their first zero byte when converted to a string, so a new case
        // containing one would need an explicit length.
        std::string bytes;
        Fault fault;
        const char* reason;
    } cases[] = {
        {"binary sample above maxval", std::string("P5\n2 1\n100\n") + "\x05\x65", Fault::Unreadable, "larger than"},
        {"deep sample above maxval", std::string("P5\n1 1\n1000\n") + "\x03\xe9", Fault::Unreadable, "larger than"},
        {"plain sample above maxval", "P2\n2 1\n100\n5 101\n", Fault::Unreadable, "larger than"},
        {"plain sample not a number", "P2\n2 1\n100\n5 x\n", Fault::Unreadable, "malformed sample"},
        {"plain pixel not 0 or 1", "P1\n3 1\n0 2 1\n", Fault::Unreadable, "malformed pixel"},
        {"plain file cut short", "P3\n1 1\n255\n1 2", Fault::Unreadable, "truncated"},
        {"PBM cut short", "P4\n9 2\n\x01\x02\x03", Fault::Unreadable, "truncated"},
        {"maxval 0", "P5\n1 1\n0\n\x01", Fault::Unreadable, "malformed PNM header"},
        {"PAM depth against type", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\nabc",
         Fault::Unreadable, "does not fit"},
        {"PAM of CMYK", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\nabcd", Fault::Unsupported,
         "'CMYK' is not handled"},
        {"PAM depth 2 untyped", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nENDHDR\nab", Fault::Unsupported,
         "without a tuple type"},
        {"PAM header cut short", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\n", Fault::Unreadable, "cut short"},
        {"PAM without height", "P7\nWIDTH 1\nDEPTH 1\nMAXVAL 255\nENDHDR\nx", Fault::Unreadable, "missing"},
        {"PAM maxval too large", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 70000\nENDHDR\nx", Fault::Unreadable,
         "out of range"},
        {"PAM unknown field", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nCOLOUR red\nENDHDR\nx", Fault::Unreadable,
         "unknown field"},
        {"PAM width not a number", "P7\nWIDTH -1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\nx", Fault::Unreadable,
         "not a number"},
    };
    hosttest::Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Path("bad.pnm");
        hosttest::WriteBytes(path, c.bytes);
        images::Problem problem;
        auto reader = images::OpenImage(path, &problem);
        // Header faults stop OpenImage, which fills problem; sample faults appear only while rows
        // are read and come from the reader. Both are brought into problem so that one pair of
        // checks serves all cases.
        if (reader) {
            // Three bytes a pixel are enough for grey and colour rows alike.
            std::vector<uint8_t> row(static_cast<size_t>(reader->Desc().width) * 3);
            // Reading ends at the first failed row, leaving its error in the reader. If every row
            // were read, Error() would not carry the expected fault and the case would fail below.
            for (int y = 0; y < reader->Desc().height && reader->ReadRow(row.data()); ++y) {}
            problem = reader->Error();
        }
        EXPECT_EQ(problem.fault, c.fault) << problem.text;
        // Only a fragment of the message is matched, so its wording can change around the part
        // that names the reason.
        EXPECT_NE(problem.text.find(c.reason), std::string::npos) << problem.text;
    }
}

}  // namespace
