// The TIFF form of a result with grey levels.
#include "tiff_form.h"

namespace images {

std::shared_ptr<const FileForm> TiffForm::ForGreyLevels() const {
    if (!bilevel) return nullptr;
    auto levels = std::make_shared<TiffForm>(*this);
    levels->bilevel = false;
    return levels;
}

}  // namespace images
