// Which results are two-level.
#include "two_level.h"

#include "run_report.h"

namespace fxhost {

// The tests run in a fixed order and the first that applies gives the clause: a 16-bit CMYK page,
// for example, is reported only as CMYK.
std::string NotTwoLevel(const images::ImageDesc& written, const ResultShape& shape) {
    if (shape.eightBitAsked) return "--depth 8 keeps 8-bit samples";
    if (written.dataType == FRM_DATATYPE_CMYK) return "it is CMYK";
    if (written.extraSamples > 0) return "it has alpha";
    if (written.bitsPerSample > 8) return "its samples are 16-bit";
    if (!shape.wholePage) return "--region leaves the rest of it as it was";
    if (shape.masked) return "--mask blends it with the input";
    // One channel without a cut-off is enough to refuse, since its samples keep their input
    // values; the first such channel is the one named.
    for (const ChannelReport& channel : ChannelsForParams(written.dataType, shape.params))
        if (!channel.cutOff) return "level 101 copies its " + channel.channel + " channel";
    return "";
}

bool FaxCompression(images::Compression compression) {
    return compression == images::Compression::Group3 || compression == images::Compression::Group4;
}

}  // namespace fxhost
