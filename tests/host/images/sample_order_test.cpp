// The three-sample reversal: every kernel against the plain loop, for every
// row length up to a few vector blocks (every tail), at every offset within
// a block, with guard bytes after the row, and in place.
#include <gtest/gtest.h>

#include <vector>

#include "sample_order.h"

namespace {

TEST(SampleOrder, EveryKernelReversesEveryPixelAndNothingElse) {
    using images::SwapKernel;
    std::printf("[ kernel   ] %s\n", images::SwapKernelName());
    for (SwapKernel kernel : {SwapKernel::Plain, SwapKernel::Ssse3, SwapKernel::Avx2}) {
        for (std::size_t pixels = 0; pixels <= 200; ++pixels) {
            for (std::size_t offset : {0, 1, 5, 31}) {
                std::vector<unsigned char> in(offset + pixels * 3 + 32), out(in.size(), 0xEE);
                for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<unsigned char>(i * 37 + pixels);
                images::SwapThreeSamplesWith(kernel, in.data() + offset, out.data() + offset, pixels);
                std::vector<unsigned char> same = in;
                images::SwapThreeSamplesWith(kernel, same.data() + offset, same.data() + offset, pixels);
                for (std::size_t i = 0; i < out.size(); ++i) {
                    unsigned char want = 0xEE, wantInPlace = in[i];
                    if (i >= offset && i < offset + pixels * 3) {
                        const std::size_t b = i - offset;
                        want = wantInPlace = in[offset + b / 3 * 3 + 2 - b % 3];
                    }
                    ASSERT_EQ(out[i], want)
                        << "kernel " << static_cast<int>(kernel) << " pixels " << pixels << " byte " << i;
                    ASSERT_EQ(same[i], wantInPlace)
                        << "in place, kernel " << static_cast<int>(kernel) << " pixels " << pixels;
                }
            }
        }
    }
}

}  // namespace
