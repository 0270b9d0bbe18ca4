// The grey view of a colour reader.
#include "grey_reader.h"

#include <vector>

#include "metadata.h"

namespace images {

namespace {

// Wraps another reader and hands out its rows as grey. Describe runs at construction and after
// each page turn, copying the inner description and deciding whether that page is converted: RGB
// rows go through rgb_ and Luma601, while other rows are read straight into the caller's buffer.
// Pass copies the inner reader's problem, so a failure there shows here too.
class GreyReader final : public ImageReader {
public:
    explicit GreyReader(std::unique_ptr<ImageReader> colour) : colour_(std::move(colour)) { Describe(); }

    bool ReadRow(unsigned char* row) override {
        // The inner reader queues the extra samples while it reads, so it needs the current queue
        // before each row.
        colour_->CarryExtras(extras_);
        if (!converting_) return Pass(colour_->ReadRow(row));
        if (!Pass(colour_->ReadRow(rgb_.data()))) return false;
        // Frame rows hold blue, green, red.
        const unsigned char* p = rgb_.data();
        // Pure red, bytes 0, 0, 255, gives (76245 + 500) / 1000 = 76.
        for (int x = 0; x < desc_.width; ++x, p += 3) row[x] = Luma601(p[2], p[1], p[0]);
        if (++rowsRead_ == desc_.height) KeepMetadata();
        return true;
    }

    int Pages() const override { return colour_->Pages(); }
    bool NextPage() override {
        if (!Pass(colour_->NextPage())) return false;
        Describe();
        return true;
    }

private:
    void Describe() {
        desc_ = colour_->Desc();
        converting_ = desc_.dataType == FRM_DATATYPE_RGB;
        rowsRead_ = 0;
        if (!converting_) return;
        desc_.dataType = FRM_DATATYPE_GREY;
        rgb_.resize(static_cast<std::size_t>(desc_.width) * 3);
        // A fresh object for each page, so filling it leaves a description copied from the page
        // before unchanged.
        metadata_ = std::make_shared<Metadata>();
        desc_.metadata = metadata_;
        KeepMetadata();
    }

    // What the colour file says, less its colour profile; again after the
    // last row, for what a file says after its pixels.
    void KeepMetadata() {
        if (!colour_->Desc().metadata) return;
        *metadata_ = *colour_->Desc().metadata;
        metadata_->icc.clear();
    }

    bool Pass(bool ok) {
        if (!ok && colour_->Error()) problem_ = colour_->Error();
        return ok;
    }

    std::unique_ptr<ImageReader> colour_;
    std::shared_ptr<Metadata> metadata_;
    std::vector<unsigned char> rgb_;
    bool converting_ = false;
    int rowsRead_ = 0;
};

}  // namespace

std::unique_ptr<ImageReader> ReadAsGrey(std::unique_ptr<ImageReader> colour) {
    if (!colour) return nullptr;
    return std::make_unique<GreyReader>(std::move(colour));
}

}  // namespace images
