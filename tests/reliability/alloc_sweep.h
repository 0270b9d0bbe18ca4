// The allocation-failure sweep: a host sequence is run once clean to count
// its GlobalAllocs, then once for every one of them failing (alone, and
// with every later one failing too).
//
//   long points = SweepAllocations("run phase", [&](bool faulted) { ...; return failures; });
//
// The sequence checks its own results against what each call documents for
// failure and returns how many calls reported failure. The sweep expects
// none in the clean run and at least one whenever an allocation failed (a
// failure reported as success would go unseen otherwise), and after every
// run it expects the live global blocks and GDI objects back where they
// were. Returns the number of allocation points.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/win32/testkit/faults.h"
#include "platform/win32/testkit/gdi_counts.h"

namespace reliability {

template <typename Sequence>
long SweepAllocations(const char* name, Sequence sequence) {
    using namespace win32::testkit;
    const size_t blocks = LiveGlobalBlocks();
    const size_t objects = LiveGdiObjects();
    ClearAllocFaults();
    EXPECT_EQ(sequence(false), 0) << name << ": the clean run reported a failure";
    const long points = GlobalAllocCalls();
    EXPECT_EQ(LiveGlobalBlocks(), blocks) << name << ": the clean run left blocks";
    for (long k = 1; k <= points; ++k) {
        for (bool andAfter : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << ": allocation " << k << " of " << points
                                            << (andAfter ? " and every later one" : " alone") << " fails");
            FailGlobalAllocAt(k, andAfter);
            const int failures = sequence(true);
            ClearAllocFaults();
            EXPECT_GT(failures, 0) << "a failed allocation went unreported";
            EXPECT_EQ(LiveGlobalBlocks(), blocks) << "a global block leaked";
            EXPECT_EQ(LiveGdiObjects(), objects) << "a GDI object leaked";
        }
    }
    std::printf("[ sweep    ] %s: %ld allocation points, each failed alone and with all after it\n", name, points);
    testing::Test::RecordProperty(name, static_cast<int>(points));
    return points;
}

}  // namespace reliability
