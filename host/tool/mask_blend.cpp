// The mask's blend, row by row on the way to the output.
#include "mask_blend.h"

#include <vector>

namespace fxhost {

void BlendRow(const unsigned char* input, const unsigned char* mask, unsigned char* result, int width, int samples) {
    for (int x = 0; x < width; ++x, input += samples, result += samples) {
        const unsigned m = mask[x];
        if (m == 255) continue;
        for (int s = 0; s < samples; ++s)
            result[s] = static_cast<unsigned char>((input[s] * (255 - m) + result[s] * m + 127) / 255);
    }
}

namespace {

class Blending final : public images::ImageWriter {
public:
    Blending(std::unique_ptr<images::ImageWriter> output, std::unique_ptr<images::ImageReader> input,
             std::unique_ptr<images::ImageReader> mask)
        : output_(std::move(output)), input_(std::move(input)), mask_(std::move(mask)) {
        // The rows handed on are the input's shape: the default band commit
        // walks them by it.
        desc_ = input_->Desc();
        const images::ImageDesc& desc = desc_;
        width_ = desc.width;
        samples_ = images::ColourSamples(desc.dataType);
        const std::size_t bytes = static_cast<std::size_t>(width_) * samples_;
        original_.resize(bytes);
        blended_.resize(bytes);
        maskRow_.resize(static_cast<std::size_t>(width_));
    }

    bool WriteRow(const unsigned char* row) override {
        if (problem_) return false;
        if (!input_->ReadRow(original_.data())) return Fail(input_->Error(), "the input, read again");
        if (!mask_->ReadRow(maskRow_.data())) return Fail(mask_->Error(), "the mask");
        blended_.assign(row, row + blended_.size());
        BlendRow(original_.data(), maskRow_.data(), blended_.data(), width_, samples_);
        if (output_->WriteRow(blended_.data())) return true;
        problem_ = output_->Error();
        return false;
    }

    bool Finish() override {
        if (problem_) return false;
        if (output_->Finish()) return true;
        problem_ = output_->Error();
        return false;
    }

    void Abandon() override { output_->Abandon(); }

private:
    bool Fail(const images::Problem& why, const char* what) {
        problem_.Set(images::Fault::Unreadable,
                     std::string(what) + ": " + (why ? why.text : std::string("read failed")));
        return false;
    }

    std::unique_ptr<images::ImageWriter> output_;
    std::unique_ptr<images::ImageReader> input_, mask_;
    int width_ = 0, samples_ = 1;
    std::vector<unsigned char> original_, blended_, maskRow_;
};

}  // namespace

std::unique_ptr<images::ImageWriter> BlendingWriter(std::unique_ptr<images::ImageWriter> output,
                                                    std::unique_ptr<images::ImageReader> input,
                                                    std::unique_ptr<images::ImageReader> mask) {
    return std::make_unique<Blending>(std::move(output), std::move(input), std::move(mask));
}

}  // namespace fxhost
