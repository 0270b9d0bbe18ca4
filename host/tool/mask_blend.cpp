// The region's and the mask's keeping of the input, row by row on the way to the output.
#include "mask_blend.h"

#include <vector>

namespace fxhost {

// The weights 255 - m and m add up to 255, and the 127 rounds the division to the nearest value.
// With input 200, result 0 and mask 128: (200 * 127 + 0 + 127) / 255 = 100.
void BlendRow(const unsigned char* input, const unsigned char* mask, unsigned char* result, int width, int samples) {
    for (int x = 0; x < width; ++x, input += samples, result += samples) {
        const unsigned m = mask[x];
        // The formula would give the result back unchanged here; skipping still moves both
        // pointers on, as that happens in the loop header.
        if (m == 255) continue;
        for (int s = 0; s < samples; ++s)
            result[s] = static_cast<unsigned char>((input[s] * (255 - m) + result[s] * m + 127) / 255);
    }
}

// On entry 'deep' must hold the input's samples, as each is both read and overwritten. The largest
// sum, 65535 * 255 + 127, fits 32 bits.
void BlendRow16(uint16_t* deep, const unsigned char* mask, const unsigned char* result, int width, int samples) {
    for (int x = 0; x < width; ++x, deep += samples, result += samples) {
        const uint32_t m = mask != nullptr ? mask[x] : 255;
        // The input's sample stays untouched, with all its 16 bits.
        if (m == 0) continue;
        for (int s = 0; s < samples; ++s)
            deep[s] = static_cast<uint16_t>((deep[s] * (255 - m) + images::To16Bit(result[s]) * m + 127) / 255);
    }
}

namespace {

// Each row written takes one row from the input and one from the mask, so rows must come from the
// top down, each once. The first problem is kept, and every later WriteRow, NextPage or Finish
// then fails without reaching the output.
class Keeping final : public images::ImageWriter {
public:
    Keeping(std::unique_ptr<images::ImageWriter> output, std::unique_ptr<images::ImageReader> input,
            std::unique_ptr<images::ImageReader> mask, std::optional<Region> region)
        : output_(std::move(output)), input_(std::move(input)), mask_(std::move(mask)), region_(region) {
        TakePage();
    }

    bool WriteRow(const unsigned char* row) override {
        if (problem_) return false;
        // Input and mask are read before the region is looked at: rows outside it must be consumed
        // too, or the following ones would be blended with the wrong lines.
        if (!input_->ReadRowDeep(original_.data(), deep_.data())) return Fail(input_->Error(), "the input, read again");
        if (mask_ && !mask_->ReadRow(maskRow_.data())) return Fail(mask_->Error(), "the mask");
        const int y = row_++;
        // Copies as many bytes as TakePage sized blended_ for, so 'row' must hold the input's
        // width times its samples.
        blended_.assign(row, row + blended_.size());
        if (y < area_.top || y > area_.bottom) {
            blended_ = original_;
        } else {
            // Left of the region, the region, right of it.
            const std::size_t left = static_cast<std::size_t>(area_.left) * samples_;
            // area_.right is inclusive, so this is one past the region's last sample. For columns
            // 10 to 19 of an RGB row, left is 30, right 60 and inside 10.
            const std::size_t right = static_cast<std::size_t>(area_.right + 1) * samples_;
            const int inside = area_.right - area_.left + 1;
            std::copy(original_.begin(), original_.begin() + left, blended_.begin());
            std::copy(original_.begin() + right, original_.end(), blended_.begin() + right);
            const unsigned char* m = mask_ ? maskRow_.data() + area_.left : nullptr;
            // Without a mask nothing is left to do at 8 bits: blended_ already holds the result
            // between the two copied sides.
            if (m != nullptr) BlendRow(original_.data() + left, m, blended_.data() + left, inside, samples_);
            // Takes 'row' and not blended_, which has the mask applied already and would be
            // weighted by it twice. Samples left and right of the region stay in deep_ as they
            // were read.
            if (deep16_) BlendRow16(deep_.data() + left, m, row + left, inside, samples_);
        }
        if (output_->WriteRowDeep(blended_.data(), deep16_ ? deep_.data() : nullptr)) return true;
        problem_ = output_->Error();
        return false;
    }

    bool NextPage(const images::ImageDesc& desc) override {
        if (problem_) return false;
        // The input moves on first, so that TakePage below finds the new page's description.
        if (!input_->NextPage()) return Fail(input_->Error(), "the input, read again");
        if (!output_->NextPage(desc)) {
            problem_ = output_->Error();
            return false;
        }
        TakePage();
        return true;
    }

    // Finishes the output only if no earlier row or page failed.
    bool Finish() override {
        if (problem_) return false;
        if (output_->Finish()) return true;
        problem_ = output_->Error();
        return false;
    }

    void Abandon() override { output_->Abandon(); }

private:
    // The input's current page: its shape, its depth and the region's part of it.
    void TakePage() {
        // The rows handed on are the input's shape: the default band commit
        // walks them by it.
        desc_ = input_->Desc();
        width_ = desc_.width;
        samples_ = images::ColourSamples(desc_.dataType);
        deep16_ = desc_.bitsPerSample > 8;
        // Without a region the area is the whole page, in inclusive bounds.
        area_ = region_ ? ClipRegion(*region_, desc_.width, desc_.height)
                        : PixelRect{0, 0, desc_.width - 1, desc_.height - 1};
        // Rows are counted from the top of each page, as the region's bounds are.
        row_ = 0;
        const std::size_t bytes = static_cast<std::size_t>(width_) * samples_;
        original_.resize(bytes);
        blended_.resize(bytes);
        deep_.resize(bytes);
        maskRow_.resize(static_cast<std::size_t>(width_));
    }

    // Returns false so that callers can pass it straight on. The text names the source first, e.g.
    // "the mask: read failed" when the reader gives no reason.
    bool Fail(const images::Problem& why, const char* what) {
        problem_.Set(images::Fault::Unreadable,
                     std::string(what) + ": " + (why ? why.text : std::string("read failed")));
        return false;
    }

    std::unique_ptr<images::ImageWriter> output_;
    std::unique_ptr<images::ImageReader> input_, mask_;
    std::optional<Region> region_;
    PixelRect area_;
    int width_ = 0, samples_ = 1, row_ = 0;
    bool deep16_ = false;
    std::vector<unsigned char> original_, blended_, maskRow_;
    std::vector<uint16_t> deep_;
};

}  // namespace

// Takes over all three objects. 'input' must not be null and must already stand at its page, since
// the constructor reads its description at once.
std::unique_ptr<images::ImageWriter> KeepingWriter(std::unique_ptr<images::ImageWriter> output,
                                                   std::unique_ptr<images::ImageReader> input,
                                                   std::unique_ptr<images::ImageReader> mask,
                                                   std::optional<Region> region) {
    return std::make_unique<Keeping>(std::move(output), std::move(input), std::move(mask), region);
}

}  // namespace fxhost
