// Global threshold methods over a 256-bin histogram.
//
//   MethodThreshold(method, histogram)  -> t, or empty when the method has no answer
//   FindMethod("kapur")                 -> the table row of maxentropy
//   ThresholdMethods()                  -> every method, in the manual's order
//
// Every method returns a threshold t from 0 to 254 that puts the values 0 to
// t into the dark class and t + 1 to 255 into the bright one, so the cut-off
// it asks for (the first value that becomes 255) is t + 1. Every method
// looks only at the bins from the lowest to the highest value present, so
// empty bins outside them change nothing. Counts may be weights (a mask's
// brightness) as well as pixels.
//
// A method has no answer (the result is empty) for a histogram with fewer
// than two distinct values, and 'minimum' also when its smoothing does not
// come down to exactly two peaks. These functions cannot fail otherwise and
// allocate nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fxhost {

using Histogram = std::array<uint64_t, 256>;

enum class ThresholdMethod { Otsu, Triangle, Yen, Li, IsoData, Mean, Minimum, MaxEntropy };

struct MethodInfo {
    ThresholdMethod method;
    const char* name;   // as --auto takes it and reports print it
    const char* alias;  // another name --auto takes; null for none
};

// Every method, Otsu's first (the default of --auto).
const std::vector<MethodInfo>& ThresholdMethods();

// The method of a name or alias, in lower case; null for no method.
const MethodInfo* FindMethod(const std::string& name);
const MethodInfo& MethodRow(ThresholdMethod method);

// "otsu, triangle, ... or maxentropy (kapur)": the choices, for messages and --help.
std::string MethodChoices();

// The threshold of 'method' for 'histogram'.
std::optional<int> MethodThreshold(ThresholdMethod method, const Histogram& histogram);

// Each method on its own. Ties go to the lowest t.
//
// Otsu (1979): the t that maximises the variance between the two classes' means.
std::optional<int> OtsuThreshold(const Histogram& histogram);
// Triangle (Zack, Rogers & Latt 1977): a line from the highest bin to the
// end of the longer tail (its last value present, at height 0); the bin of
// that tail farthest below the line is the tail's class's last (below the
// peak: t is that bin) or first (above the peak: t is the bin before it).
std::optional<int> TriangleThreshold(const Histogram& histogram);
// Yen, Chang & Chang (1995): the t that maximises
// 2 ln(P(t) (1 - P(t))) - ln(sum of p^2 up to t * sum of p^2 above t).
std::optional<int> YenThreshold(const Histogram& histogram);
// Li's minimum cross-entropy (Li & Lee 1993) in its iterative form (Li &
// Tam 1998): from the mean, t becomes (m0 - m1) / (ln m0 - ln m1) of the
// class means (values counted from the lowest one present) until the
// classes no longer change; the result is t rounded down.
std::optional<int> LiThreshold(const Histogram& histogram);
// IsoData (Ridler & Calvard 1978): the lowest t with t <= (m0 + m1) / 2 < t + 1,
// m0 the mean of the values up to t and m1 of those above.
std::optional<int> IsoDataThreshold(const Histogram& histogram);
// The mean value, rounded down.
std::optional<int> MeanThreshold(const Histogram& histogram);
// Minimum (Prewitt & Mendelsohn 1966, as Glasbey 1993 gives it): the
// histogram is smoothed by a running mean of three bins (an edge bin counts
// its own value for its missing neighbour) until it has at most two local
// maxima; with exactly two, t is the lowest bin between them. A plateau's
// maximum is its last bin; the first bin is one when the histogram falls
// after it, the last bin never is. Empty when the smoothing leaves one
// maximum or none (a histogram still rising at its highest value has one
// peak fewer).
std::optional<int> MinimumThreshold(const Histogram& histogram);
// Maximum entropy (Kapur, Sahoo & Wong 1985): the t that maximises the sum
// of the two classes' entropies, each of its own normalised distribution.
std::optional<int> MaxEntropyThreshold(const Histogram& histogram);

}  // namespace fxhost
