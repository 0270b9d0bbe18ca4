// The row driver: progress, stopping, unavailable rows, short rows.
#include <gtest/gtest.h>

#include "effect/row_driver.h"
#include "test_frames.h"

namespace {

using fxtest::MakeRecord;
using fxtest::ProgressLog;
using fxtest::ScriptedFrame;

struct RowCall {
    int left, row, width;
    unsigned char* src;
    unsigned char* dst;
    FRMDATATYPE dataType;
    FRMTYPEINFO* typeInfo;
    unsigned char typeInfoBytes[sizeof(FRMTYPEINFO)];  // what it held during the call
    void* privateData;
};

std::vector<RowCall>& RowCalls() {
    static std::vector<RowCall> calls;
    return calls;
}

int32_t RecordRow(int32_t left, int32_t row, int32_t width, unsigned char* src, unsigned char* dst,
                  FRMDATATYPE dataType, FRMTYPEINFO* typeInfo, void* privateData) {
    RowCall call{left, row, width, src, dst, dataType, typeInfo, {}, privateData};
    std::memcpy(call.typeInfoBytes, typeInfo, sizeof(FRMTYPEINFO));
    RowCalls().push_back(call);
    return 0;
}

class RowDriver : public ::testing::Test {
protected:
    void SetUp() override { RowCalls().clear(); }
    ScriptedFrame src{8, 60, FRM_DATATYPE_RGB};
    ScriptedFrame dst{8, 60, FRM_DATATYPE_RGB};
    ProgressLog log;
};

TEST_F(RowDriver, OffersEveryRowAfterItsProgressReport) {
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_RGB, {2, 5, 6, 54}, &log);
    int marker;
    record.privateData = &marker;
    EXPECT_EQ(ProcessRows(&record, RecordRow, 0), 1);
    ASSERT_EQ(log.calls.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(log.calls[i].position, i);
        EXPECT_EQ(log.calls[i].total, 50);
        EXPECT_EQ(log.calls[i].flag, 1);
    }
    ASSERT_EQ(RowCalls().size(), 50u);
    for (int i = 0; i < 50; ++i) {
        const RowCall& c = RowCalls()[i];
        EXPECT_EQ(c.left, 2);
        EXPECT_EQ(c.row, 5 + i);
        EXPECT_EQ(c.width, 5);
        EXPECT_EQ(c.src, src.Row(5 + i) + 2 * 3);
        EXPECT_EQ(c.dst, dst.Row(5 + i) + 2 * 3);
        EXPECT_EQ(c.dataType, FRM_DATATYPE_RGB);
        EXPECT_EQ(c.privateData, &marker);
        EXPECT_NE(c.typeInfo, &record.typeInfo);  // the driver's own copy
        EXPECT_EQ(std::memcmp(c.typeInfoBytes, &record.typeInfo, sizeof(FRMTYPEINFO)), 0);
    }
    // Source rows are read (mode 0), destination rows written (mode 1), both for the full width.
    ASSERT_EQ(src.calls.size(), 50u);
    EXPECT_EQ(src.calls[0].mode, 0u);
    EXPECT_EQ(src.calls[0].wanted, 5);
    EXPECT_EQ(dst.calls[0].mode, 1u);
}

TEST_F(RowDriver, ProgressRangeScalesThePosition) {
    const struct {
        ProgressRange range;
        int row;
        int position;
    } cases[] = {
        {{0, 100, 100}, 0, 0},
        {{0, 100, 100}, 25, 50},
        {{0, 100, 100}, 49, 98},
        {{50, 100, 100}, 0, 50},
        {{50, 100, 100}, 25, 75},
        {{100, 0, 7}, 25, 50},
        // A product beyond 32 bits stays exact.
        {{0, 2000000000, 5}, 49, 1960000000},
    };
    for (const auto& c : cases) {
        ProgressLog scaled;
        ProgressRange range = c.range;
        EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_RGB, {0, 0, 7, 49}, &scaled);
        record.progressRange = &range;
        EXPECT_EQ(ProcessRows(&record, RecordRow, 0), 1);
        ASSERT_EQ(scaled.calls.size(), 50u);
        EXPECT_EQ(scaled.calls[c.row].position, c.position) << c.range.rangeStart << ".." << c.range.rangeEnd;
        EXPECT_EQ(scaled.calls[c.row].total, c.range.rangeTotal);
    }
}

TEST_F(RowDriver, HostStoppingAtTheKthCallEndsTheRun) {
    for (int k : {0, 1, 7, 49}) {
        RowCalls().clear();
        src.calls.clear();
        ProgressLog stopping;
        stopping.stopAt = k;
        EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_RGB, {0, 10, 7, 59}, &stopping);
        EXPECT_EQ(ProcessRows(&record, RecordRow, 0), 0) << k;
        EXPECT_EQ(stopping.calls.size(), static_cast<size_t>(k + 1)) << k;
        ASSERT_EQ(RowCalls().size(), static_cast<size_t>(k)) << k;
        if (k > 0) {
            EXPECT_EQ(RowCalls().back().row, 10 + k - 1);
        }
        EXPECT_EQ(src.calls.size(), static_cast<size_t>(k)) << "the stopped row is not fetched";
    }
}

TEST_F(RowDriver, UnavailableRowsAreSkipped) {
    src.refused = {3};
    dst.refused = {5};
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_RGB, {0, 0, 7, 7}, &log);
    EXPECT_EQ(ProcessRows(&record, RecordRow, 0), 1);
    EXPECT_EQ(log.calls.size(), 8u);
    std::vector<int> rows;
    for (const RowCall& c : RowCalls()) rows.push_back(c.row);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 4, 6, 7}));
    // When the source row is missing, the destination row is not fetched.
    for (const auto& call : dst.calls) EXPECT_NE(call.y, 3);
    EXPECT_EQ(dst.calls.size(), 7u);
}

TEST_F(RowDriver, ShortRowsGiveTheCallbackOnlyWhatBothLinesHold) {
    const struct { int srcShort, dstShort, width; } cases[] = {{0, 0, 8}, {3, 0, 5}, {0, 2, 6}, {1, 4, 4}};
    for (const auto& c : cases) {
        RowCalls().clear();
        src.shortBy = c.srcShort;
        dst.shortBy = c.dstShort;
        EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_RGB, {0, 0, 7, 1}, &log);
        EXPECT_EQ(ProcessRows(&record, RecordRow, 0), 1);
        ASSERT_EQ(RowCalls().size(), 2u);
        EXPECT_EQ(RowCalls()[0].width, c.width) << c.srcShort << "/" << c.dstShort;
    }
}

TEST_F(RowDriver, FrameEdgesClipTheRectangle) {
    // A rectangle that reaches past the frame's right edge and bottom.
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_RGB, {5, 58, 12, 61}, &log);
    EXPECT_EQ(ProcessRows(&record, RecordRow, 0), 1);
    EXPECT_EQ(log.calls.size(), 4u);
    ASSERT_EQ(RowCalls().size(), 2u);
    EXPECT_EQ(RowCalls()[0].width, 3);
}

TEST_F(RowDriver, EmptyRectangleAndMissingCallback) {
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_RGB, {0, 5, 7, 4}, &log);
    EXPECT_EQ(ProcessRows(&record, RecordRow, 0), 1);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(src.calls.empty());
    record.workRect = {0, 0, 7, 7};
    EXPECT_EQ(ProcessRows(&record, nullptr, 0), 0);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(src.calls.empty());
    EXPECT_TRUE(RowCalls().empty());
}

TEST_F(RowDriver, SourceOnlyUsesTheAlternativeLine) {
    unsigned char alt[24];
    EffectRecord record = MakeRecord(&src, &dst, FRM_DATATYPE_RGB, {0, 0, 7, 3}, &log);
    record.altDstLine = alt;
    EXPECT_EQ(ProcessRows(&record, RecordRow, 1), 1);
    ASSERT_EQ(RowCalls().size(), 4u);
    for (const RowCall& c : RowCalls()) EXPECT_EQ(c.dst, alt);
    EXPECT_TRUE(dst.calls.empty());
}

TEST(ReportProgress, WithoutARangeReportsAsGiven) {
    ProgressLog log;
    EffectRecord record = MakeRecord(nullptr, nullptr, FRM_DATATYPE_GREY, {0, 0, 0, 0}, &log);
    EXPECT_EQ(ReportProgress(&record, 3, 9, 1), 0);
    log.stopAt = 1;
    EXPECT_EQ(ReportProgress(&record, 4, 9, 1), 1);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[1].position, 4);
    EXPECT_EQ(log.calls[1].total, 9);
}

}  // namespace
