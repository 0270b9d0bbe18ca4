// File-backed frames over counting readers and writers: rows in order, one
// row held, written rows taken over at the next request or on Close.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kelfrm40/file_frame.h"

namespace {

// Rows whose bytes are their row number plus their column.
class NumberedRows : public kelfrm::RowReader {
public:
    // The default of -1 never equals the row counter, which starts at 0 and only grows, so such a
    // reader does not fail.
    NumberedRows(int rowBytes, int failAt = -1) : rowBytes_(rowBytes), failAt_(failAt) {}
    bool ReadRow(unsigned char* row) override {
        // A failure leaves the counter where it is, so each later read fails as well.
        if (next_ == failAt_) return false;
        // Row 5, column 2 holds 7; sums above 255 wrap, so row 300 starts with 44.
        for (int i = 0; i < rowBytes_; ++i) row[i] = static_cast<unsigned char>(next_ + i);
        ++next_;
        return true;
    }
    int next_ = 0;

private:
    int rowBytes_, failAt_;
};

// Copies each row it accepts, so the tests can check contents after the frame has moved on. The
// count of stored rows serves as the row number: failAt 1 accepts row 0 and refuses the next.
class KeptRows : public kelfrm::RowWriter {
public:
    KeptRows(int rowBytes, int failAt = -1) : rowBytes_(rowBytes), failAt_(failAt) {}
    bool WriteRow(const unsigned char* row) override {
        if (static_cast<int>(rows.size()) == failAt_) return false;
        rows.emplace_back(row, row + rowBytes_);
        return true;
    }
    std::vector<std::vector<unsigned char>> rows;

private:
    int rowBytes_, failAt_;
};

const FRMDATATYPE kRgb = static_cast<FRMDATATYPE>(3);

TEST(SourceFileFrame, GivesRowsTopToBottomAndHoldsOneRow) {
    NumberedRows reader(4 * 3);
    kelfrm::SourceFileFrame frame(reader, 4, 1000, kRgb);
    for (int y = 0; y < 1000; y += 3) {  // skipping rows reads past them
        int count = 4;
        unsigned char* row = frame.BuildLine(0, y, 0, &count);
        ASSERT_EQ(count, 4);
        ASSERT_EQ(row[0], static_cast<unsigned char>(y));
        count = 2;
        // Column 2 at three bytes a pixel is 6 bytes into the row. Getting the same address shows
        // that the held row is served again without another read.
        EXPECT_EQ(frame.BuildLine(2, y, 0, &count), row + 6) << "same row again, from column 2";
    }
    // One row is 4 * 3 = 12 bytes, and the peak stays there although the loop reads through to row
    // 999.
    EXPECT_EQ(frame.Memory().peak, 12u);
    EXPECT_FALSE(frame.Failed());
}

TEST(SourceFileFrame, RefusesWhatItCannotGive) {
    NumberedRows reader(4, /*failAt=*/5);
    kelfrm::SourceFileFrame frame(reader, 4, 10, static_cast<FRMDATATYPE>(0));
    int count = 4;
    // Row 3 becomes the held row, which the cases below are measured against.
    ASSERT_NE(frame.BuildLine(0, 3, 0, &count), nullptr);
    struct Case {
        int x, y, count;
    } cases[] = {
        {0, 2, 4},                          // above the row last given
        {0, 10, 4},                         // below the image
        {0, -1, 4}, {1, 3, 4},              // past the row's end
        {0, 3, 0},  {-1, 3, 1}, {0, 6, 4},  // the reader fails at row 5
        {0, 7, 4},                          // and nothing after it comes back
    };
    // The order of the cases matters. The reader's failure comes near the end, because once it has
    // happened a refusal would no longer show that the position or count was the cause. Asking for
    // row 6 reads row 4, then fails on row 5.
    for (const Case& c : cases) {
        // The count is both input and output: pixels wanted going in, zero after a refusal, so it
        // is set again for each case.
        count = c.count;
        EXPECT_EQ(frame.BuildLine(c.x, c.y, 0, &count), nullptr) << c.x << "," << c.y;
        EXPECT_EQ(count, 0) << c.x << "," << c.y;
    }
    EXPECT_TRUE(frame.Failed());
}

TEST(DestinationFileFrame, TakesOverEachRowAtTheNextRequestAndOnClose) {
    KeptRows writer(2 * 3);
    kelfrm::DestinationFileFrame frame(writer, 2, 5, kRgb);
    for (int y : {0, 1, 3}) {  // row 2 is never asked for
        int count = 2;
        unsigned char* row = frame.BuildLine(0, y, 1, &count);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(row[0], 0) << "a new row starts zeroed";
        std::memset(row, 10 + y, 6);
        // Asking for a row hands over those before it. At y = 1 row 0 has been written; at y = 3
        // rows 1 and 2 have followed, making three.
        EXPECT_EQ(writer.rows.size(), static_cast<size_t>(y == 3 ? 3 : y)) << "row " << y;
    }
    EXPECT_TRUE(frame.Close());
    EXPECT_TRUE(frame.Close()) << "closing twice is harmless";
    ASSERT_EQ(writer.rows.size(), 5u);
    // One fill value per row, 10 + y where the loop wrote. Rows 2 and 4 were not requested and
    // arrive as zeros, row 4 through Close.
    const unsigned char expected[] = {10, 11, 0, 13, 0};
    for (int y = 0; y < 5; ++y) EXPECT_EQ(writer.rows[y], std::vector<unsigned char>(6, expected[y])) << "row " << y;
    EXPECT_EQ(frame.Memory().peak, 6u);
    EXPECT_EQ(frame.Memory().held, 0u);
    int count = 2;
    EXPECT_EQ(frame.BuildLine(0, 4, 1, &count), nullptr) << "a closed frame gives no rows";
}

// A refused write shows up one request late. Row 0 is written when row 1 is requested; row 1 is
// refused when row 2 is requested, so that request gets null. Close then reports the failure too,
// and the writer keeps its single row.
TEST(DestinationFileFrame, AWriteFailureEndsTheFrame) {
    KeptRows writer(1, /*failAt=*/1);
    kelfrm::DestinationFileFrame frame(writer, 1, 4, static_cast<FRMDATATYPE>(0));
    int count = 1;
    ASSERT_NE(frame.BuildLine(0, 0, 1, &count), nullptr);
    ASSERT_NE(frame.BuildLine(0, 1, 1, &count), nullptr);
    count = 1;
    EXPECT_EQ(frame.BuildLine(0, 2, 1, &count), nullptr) << "row 1 could not be written";
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(frame.Failed());
    EXPECT_FALSE(frame.Close());
    EXPECT_EQ(writer.rows.size(), 1u);
}

}  // namespace
