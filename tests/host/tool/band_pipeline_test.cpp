// The band pipeline over a reader and a writer made for the test: every row
// arrives once, in order, whatever the band size, thread count and codec
// abilities; a failure in any band stops the run and the failure of the band
// nearest the top is the one reported. The tsan preset runs these.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "band_pipeline.h"

namespace {

// Row y, byte x: a value that names both.
unsigned char Value(int x, int y) { return static_cast<unsigned char>(x * 7 + y * 13); }

// Makes up its rows from Value instead of decoding a file. With parallelRows 0 it keeps its place
// in next_ and so depends on calls in row order; with any other value ReadBand works from
// band.first alone, so bands can be read in any order.
class FakeReader final : public images::ImageReader {
public:
    // A failAtRow of -1 means no failure, since rows count from 0 and ReadOne compares for
    // equality.
    FakeReader(int width, int height, int parallelRows, int failAtRow)
        : parallelRows_(parallelRows), failAtRow_(failAtRow) {
        desc_.width = width;
        desc_.height = height;
        desc_.dataType = FRM_DATATYPE_GREY;
    }
    int ParallelBandRows() const override { return parallelRows_; }
    // The row number is only the count of earlier calls, so this must be called from the top and
    // by one thread at a time; next_ has no lock.
    bool ReadRow(unsigned char* row) override { return ReadOne(next_++, row); }
    bool ReadBand(images::RowBand& band, images::Problem* problem) override {
        if (parallelRows_ == 0) return ImageReader::ReadBand(band, problem);
        // Rows lie packed in the band, one grey byte to a pixel, so row r of the band starts at r
        // * width. The cast makes the product a size_t rather than an int.
        for (int r = 0; r < band.count; ++r)
            if (!ReadOne(band.first + r, band.rows + static_cast<std::size_t>(r) * desc_.width)) {
                // The same words as ReadOne puts in problem_, so a test can expect one text
                // whichever way the row was read.
                problem->Set(images::Fault::Unreadable, "row " + std::to_string(band.first + r) + " is corrupt");
                return false;
            }
        return true;
    }

private:
    bool ReadOne(int y, unsigned char* row) {
        // Checked before the row is filled, so a failing row leaves the buffer as it was.
        if (y == failAtRow_) {
            problem_.Set(images::Fault::Unreadable, "row " + std::to_string(y) + " is corrupt");
            return false;
        }
        for (int x = 0; x < desc_.width; ++x) row[x] = Value(x, y);
        return true;
    }
    int parallelRows_, failAtRow_;
    int next_ = 0;
};

// Keeps the rows it is given, so that a test can compare them afterwards. EncodeBand touches
// nothing but its own band, while the commits append to rows without a lock, so they have to come
// one at a time and from the top.
class FakeWriter final : public images::ImageWriter {
public:
    FakeWriter(int width, int parallelRows, int failAtRow)
        : width_(width), parallelRows_(parallelRows), failAtRow_(failAtRow) {
        desc_.width = width;
        desc_.dataType = FRM_DATATYPE_GREY;
    }
    int ParallelBandRows() const override { return parallelRows_; }
    bool EncodeBand(images::RowBand& band, images::Problem*) override {
        // Takes a copy of the samples as they stand after the effect. CommitBand stores from this
        // copy and not from band.rows, so a band committed without being encoded has nothing valid
        // to store.
        band.encoded.assign(band.rows, band.rows + static_cast<std::size_t>(band.count) * width_);
        return true;
    }
    bool CommitBand(images::RowBand& band, images::Problem* problem) override {
        if (parallelRows_ == 0) return ImageWriter::CommitBand(band, problem);
        // With strips of 6 rows, a band starting at row 12 passes and one starting at row 15
        // fails. The problem set here also keeps the loop below from storing anything.
        if (band.first % parallelRows_ != 0) problem->Set(images::Fault::WriteFailed, "band not on a strip");
        for (int r = 0; r < band.count && !*problem; ++r)
            Store(band.first + r, band.encoded.data() + r * width_, problem);
        return !*problem;
    }
    // A row comes without its number here, so it is taken as the next one and the order check in
    // Store cannot fail. Rows in the wrong order show up only when the test compares their
    // contents.
    bool WriteRow(const unsigned char* row) override {
        images::Problem problem;
        Store(static_cast<int>(rows.size()), row, &problem);
        if (problem) problem_ = problem;
        return !problem;
    }
    bool Finish() override { return true; }

    std::vector<std::vector<unsigned char>> rows;

private:
    void Store(int y, const unsigned char* row, images::Problem* problem) {
        // The number of rows held is the only row number accepted next, so a row that is repeated,
        // skipped or early is refused.
        if (y != static_cast<int>(rows.size())) return problem->Set(images::Fault::WriteFailed, "row out of order");
        // Reached only when y is the next row, so a failure at row 301 leaves exactly rows 0 to
        // 300 stored.
        if (y == failAtRow_) return problem->Set(images::Fault::WriteFailed, "disk full at row " + std::to_string(y));
        rows.emplace_back(row, row + width_);
    }
    int width_, parallelRows_, failAtRow_;
};

// The effect: invert every byte, so that a band that skipped it shows.
fxhost::BandEffect Invert(int width, std::atomic<int>* bandsRun = nullptr, int failAtRow = -1) {
    // Captures by value, so the effect can outlive this call, but the copied pointer still leads
    // to the caller's counter, which must live until the run ends.
    return [=](images::RowBand& band) {
        // Counted before the failure check, so the band that fails is included.
        if (bandsRun != nullptr) ++*bandsRun;
        // A band covers first up to but not including first + count: row 95 fails the band 88 to
        // 95. No problem text is set, which is why the effect case below expects an empty one.
        if (failAtRow >= band.first && failAtRow < band.first + band.count) return false;
        for (std::size_t i = 0; i < static_cast<std::size_t>(band.count) * width; ++i)
            band.rows[i] = 255 - band.rows[i];
        return true;
    };
}

TEST(BandPipeline, EveryRowArrivesOnceInOrderForEveryShape) {
    // The strip sizes need not divide the band size asked for, nor each other: one case asks for
    // bands of 3 rows with reader strips of 4 and writer strips of 6.
    struct Case {
        int width, height, threads, bandRows, readerRows, writerRows;
    } cases[] = {
        {5, 1, 1, 0, 0, 0},     {5, 1, 8, 0, 16, 3},     // one row
        {3, 37, 1, 1, 0, 0},    {3, 37, 4, 1, 0, 0},     // odd height, one-row bands
        {3, 37, 4, 5, 0, 0},    {3, 37, 16, 2, 7, 0},    // bands aligned to a reader's strips
        {9, 37, 3, 4, 0, 6},    {9, 37, 5, 3, 4, 6},     // to a writer's, and to both
        {9, 20, 8, 64, 0, 0},   {9, 20, 8, 64, 16, 16},  // shorter than a band
        {1, 1000, 15, 1, 0, 1}, {1, 1000, 2, 9, 10, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " threads " << c.threads << " band "
                                          << c.bandRows << " reader " << c.readerRows << " writer " << c.writerRows);
        // Both fakes are made anew for each case, because next_ and rows carry on from whatever
        // was done before.
        FakeReader reader(c.width, c.height, c.readerRows, -1);
        FakeWriter writer(c.width, c.writerRows, -1);
        fxhost::PipelineShape shape;
        shape.threads = c.threads;
        shape.bandRows = c.bandRows;
        fxhost::PipelineOutcome outcome = fxhost::RunPipeline(reader, writer, Invert(c.width), shape);
        ASSERT_TRUE(outcome) << outcome.problem.text;
        // Must stop the test on a mismatch, since the loops below index rows by the expected
        // height.
        ASSERT_EQ(writer.rows.size(), static_cast<std::size_t>(c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) ASSERT_EQ(writer.rows[y][x], 255 - Value(x, y)) << x << "," << y;
        // A single band starts at row 0 and so fits any strip, whatever its size; only with a
        // second band does the size decide where a band starts.
        if (c.writerRows > 0 && outcome.bands > 1) {
            EXPECT_EQ(outcome.bandRows % c.writerRows, 0);
        }
    }
}

TEST(BandPipeline, TheFailureNearestTheTopIsReportedAndNothingAfterItIsCommitted) {
    // committedAtMost follows from bands of 8 rows. Row 203 lies in the band 200 to 207, which
    // never reaches the writer, so at most 200 rows are stored; effect row 95 gives 88 in the same
    // way. A write failure comes part way through a band, so the rows before 301 may all be there.
    struct Case {
        const char* what;
        int readerRows, readFail, effectFail, writeFail;
        // For the vast height, rounding up to whole bands by adding 7 first would give 2147483652,
        // past the largest 32-bit int, 2147483647.
        int height;
        fxhost::BandStage stage;
        const char* text;
        int committedAtMost;
    } cases[] = {
        {"read, in turn", 0, 203, -1, -1, 1000, fxhost::BandStage::Read, "row 203 is corrupt", 200},
        {"read, bands apart", 8, 203, -1, -1, 1000, fxhost::BandStage::Read, "row 203 is corrupt", 200},
        {"read before a later effect failure", 8, 203, 450, -1, 1000, fxhost::BandStage::Read, "row 203 is corrupt",
         200},
        {"effect", 8, -1, 95, -1, 1000, fxhost::BandStage::Effect, "", 88},
        {"write", 0, -1, -1, 301, 1000, fxhost::BandStage::Write, "disk full at row 301", 301},
        // A file that claims nearly 2^31 rows and holds a few: its band count
        // must not overflow into a run that reads nothing and succeeds.
        {"read, a vast height", 0, 203, -1, -1, 2147483645, fxhost::BandStage::Read, "row 203 is corrupt", 200},
        {"read, a vast height in bands", 8, 203, -1, -1, 2147483645, fxhost::BandStage::Read, "row 203 is corrupt",
         200},
    };
    for (const Case& c : cases) {
        for (int threads : {1, 2, 6, 15}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", threads " << threads);
            FakeReader reader(4, c.height, c.readerRows, c.readFail);
            FakeWriter writer(4, 0, c.writeFail);
            // Atomic because the effect may run on several threads at once.
            std::atomic<int> bandsRun{0};
            fxhost::PipelineShape shape;
            shape.threads = threads;
            shape.bandRows = 8;
            fxhost::PipelineOutcome outcome =
                fxhost::RunPipeline(reader, writer, Invert(4, &bandsRun, c.effectFail), shape);
            EXPECT_FALSE(outcome);
            EXPECT_EQ(outcome.failedStage, c.stage);
            EXPECT_EQ(outcome.problem.text, c.text);
            EXPECT_LE(static_cast<int>(writer.rows.size()), c.committedAtMost);
            // The run stopped: only the bands in flight went on past the failure.
            EXPECT_LT(bandsRun.load(), 125);
        }
    }
}

}  // namespace
