// The global threshold methods, each a pass or two over the bins present.
#include "threshold_methods.h"

#include <cmath>
#include <cstddef>

namespace fxhost {

namespace {

// The bins from the lowest value present to the highest, as doubles, with
// running sums; 'low' > 'high' when the histogram is empty.
struct Bins {
    int low = 256, high = -1;
    double count[256] = {};
};

Bins Occupied(const Histogram& histogram) {
    Bins bins;
    for (int v = 0; v < 256; ++v) {
        bins.count[v] = static_cast<double>(histogram[v]);
        if (histogram[v] == 0) continue;
        if (bins.low > v) bins.low = v;
        bins.high = v;
    }
    return bins;
}

// Fewer than two distinct values: no method has an answer.
bool Splittable(const Bins& bins) { return bins.low < bins.high; }

}  // namespace

const std::vector<MethodInfo>& ThresholdMethods() {
    static const std::vector<MethodInfo> methods = {
        {ThresholdMethod::Otsu, "otsu", nullptr},       {ThresholdMethod::Triangle, "triangle", nullptr},
        {ThresholdMethod::Yen, "yen", nullptr},         {ThresholdMethod::Li, "li", nullptr},
        {ThresholdMethod::IsoData, "isodata", nullptr}, {ThresholdMethod::Mean, "mean", nullptr},
        {ThresholdMethod::Minimum, "minimum", nullptr}, {ThresholdMethod::MaxEntropy, "maxentropy", "kapur"},
    };
    return methods;
}

const MethodInfo* FindMethod(const std::string& name) {
    for (const MethodInfo& row : ThresholdMethods())
        if (name == row.name || (row.alias != nullptr && name == row.alias)) return &row;
    return nullptr;
}

const MethodInfo& MethodRow(ThresholdMethod method) {
    for (const MethodInfo& row : ThresholdMethods())
        if (row.method == method) return row;
    return ThresholdMethods().front();
}

std::string MethodChoices() {
    const std::vector<MethodInfo>& methods = ThresholdMethods();
    std::string text;
    for (std::size_t i = 0; i < methods.size(); ++i) {
        text += i == 0 ? "" : i + 1 == methods.size() ? " or " : ", ";
        text += methods[i].name;
        if (methods[i].alias != nullptr) text += std::string(" (") + methods[i].alias + ")";
    }
    return text;
}

std::optional<int> MethodThreshold(ThresholdMethod method, const Histogram& histogram) {
    switch (method) {
    case ThresholdMethod::Otsu: return OtsuThreshold(histogram);
    case ThresholdMethod::Triangle: return TriangleThreshold(histogram);
    case ThresholdMethod::Yen: return YenThreshold(histogram);
    case ThresholdMethod::Li: return LiThreshold(histogram);
    case ThresholdMethod::IsoData: return IsoDataThreshold(histogram);
    case ThresholdMethod::Mean: return MeanThreshold(histogram);
    case ThresholdMethod::Minimum: return MinimumThreshold(histogram);
    case ThresholdMethod::MaxEntropy: return MaxEntropyThreshold(histogram);
    }
    return std::nullopt;
}

std::optional<int> OtsuThreshold(const Histogram& histogram) {
    const Bins b = Occupied(histogram);
    if (!Splittable(b)) return std::nullopt;
    double total = 0, sum = 0;
    for (int v = b.low; v <= b.high; ++v) {
        total += b.count[v];
        sum += v * b.count[v];
    }
    double weight0 = 0, sum0 = 0, best = -1;
    int bestT = b.low;
    for (int t = b.low; t < b.high; ++t) {
        weight0 += b.count[t];
        sum0 += t * b.count[t];
        const double weight1 = total - weight0;
        const double mean0 = sum0 / weight0, mean1 = (sum - sum0) / weight1;
        const double between = weight0 * weight1 * (mean0 - mean1) * (mean0 - mean1);
        if (between > best) {
            best = between;
            bestT = t;
        }
    }
    return bestT;
}

std::optional<int> TriangleThreshold(const Histogram& histogram) {
    const Bins b = Occupied(histogram);
    if (!Splittable(b)) return std::nullopt;
    int peak = b.low;
    for (int v = b.low; v <= b.high; ++v)
        if (b.count[v] > b.count[peak]) peak = v;
    // The longer tail is the one searched (the lower one when they are
    // equal); a tail above the peak is walked from its far end down, so
    // that ties go the same way in both cases: to the bin nearest the end.
    const bool upper = peak - b.low < b.high - peak;
    const int end = upper ? b.high : b.low;
    const int width = upper ? end - peak : peak - end;
    const double height = b.count[peak];
    double best = -HUGE_VAL;
    int bestT = end;
    for (int step = 0; step < width; ++step) {
        const int v = upper ? end - step : end + step;
        // Distance below the line from (end, 0) to (peak, height), times
        // the line's length.
        const double distance = height * step - width * b.count[v];
        if (distance > best) {
            best = distance;
            bestT = v;
        }
    }
    // The bin found belongs to the tail's class: below the peak it is the
    // dark class's last value, above it the bright class's first.
    return upper ? bestT - 1 : bestT;
}

std::optional<int> YenThreshold(const Histogram& histogram) {
    const Bins b = Occupied(histogram);
    if (!Splittable(b)) return std::nullopt;
    double total = 0;
    for (int v = b.low; v <= b.high; ++v) total += b.count[v];
    // Sums of squared shares from each bin up, so that neither class's sum
    // is a difference of two nearly equal numbers.
    double squaresFrom[257] = {};
    for (int v = b.high; v >= b.low; --v)
        squaresFrom[v] = squaresFrom[v + 1] + (b.count[v] / total) * (b.count[v] / total);
    double count0 = 0, squares0 = 0, best = -HUGE_VAL;
    int bestT = b.low;
    for (int t = b.low; t < b.high; ++t) {
        count0 += b.count[t];
        squares0 += (b.count[t] / total) * (b.count[t] / total);
        const double share0 = count0 / total, share1 = (total - count0) / total;
        const double criterion = 2 * std::log(share0 * share1) - std::log(squares0 * squaresFrom[t + 1]);
        if (criterion > best) {
            best = criterion;
            bestT = t;
        }
    }
    return bestT;
}

std::optional<int> LiThreshold(const Histogram& histogram) {
    const Bins b = Occupied(histogram);
    if (!Splittable(b)) return std::nullopt;
    // Values count from the lowest one present, so that both means are
    // positive while the dark class holds more than that value.
    double total = 0, sum = 0;
    for (int v = b.low; v <= b.high; ++v) {
        total += b.count[v];
        sum += (v - b.low) * b.count[v];
    }
    double t = sum / total;
    // Each class is the values at or below floor(t) and those above it, so
    // a floor(t) met again is a fixed point. The iteration converges; the
    // bound only guards against a cycle that rounding could make.
    for (int round = 0; round < 1000; ++round) {
        const int split = static_cast<int>(std::floor(t));
        double count0 = 0, sum0 = 0;
        for (int v = 0; v <= split; ++v) {
            count0 += b.count[v + b.low];
            sum0 += v * b.count[v + b.low];
        }
        const double mean0 = sum0 / count0, mean1 = (sum - sum0) / (total - count0);
        // A dark class of the lowest value alone has the mean 0, where the
        // logarithmic mean's limit is 0: that class is a fixed point.
        const double next = mean0 <= 0 ? 0 : (mean0 - mean1) / (std::log(mean0) - std::log(mean1));
        const bool same = static_cast<int>(std::floor(next)) == split;
        t = next;
        if (same) break;
    }
    return static_cast<int>(std::floor(t)) + b.low;
}

std::optional<int> IsoDataThreshold(const Histogram& histogram) {
    const Bins b = Occupied(histogram);
    if (!Splittable(b)) return std::nullopt;
    double total = 0, sum = 0;
    for (int v = b.low; v <= b.high; ++v) {
        total += b.count[v];
        sum += v * b.count[v];
    }
    // Such a t always exists: the middle of the means never falls by more
    // than the step of t, and it starts above the lowest value.
    double count0 = 0, sum0 = 0;
    for (int t = b.low; t < b.high; ++t) {
        count0 += b.count[t];
        sum0 += t * b.count[t];
        const double middle = (sum0 / count0 + (sum - sum0) / (total - count0)) / 2;
        if (middle >= t && middle < t + 1) return t;
    }
    return b.high - 1;
}

std::optional<int> MeanThreshold(const Histogram& histogram) {
    uint64_t total = 0, sum = 0;
    int distinct = 0;
    for (int v = 0; v < 256; ++v) {
        total += histogram[v];
        sum += static_cast<uint64_t>(v) * histogram[v];
        if (histogram[v] != 0) ++distinct;
    }
    if (distinct < 2) return std::nullopt;
    return static_cast<int>(sum / total);  // exact: the sums fit 64 bits for any image fxhost reads
}

namespace {

// The local maxima of bins 0 to n - 1: a bin the histogram rises into (or
// the first) and falls after; a plateau counts once, at its last bin. The
// last bin is never one. Stops counting at three.
int FindMaxima(const double* bins, int n, int found[3]) {
    int count = 0;
    bool rising = true;
    for (int i = 0; i + 1 < n && count < 3; ++i) {
        if (rising && bins[i + 1] < bins[i]) {
            found[count++] = i;
            rising = false;
        } else if (!rising && bins[i + 1] > bins[i]) {
            rising = true;
        }
    }
    return count;
}

}  // namespace

std::optional<int> MinimumThreshold(const Histogram& histogram) {
    const Bins b = Occupied(histogram);
    if (!Splittable(b)) return std::nullopt;
    const int n = b.high - b.low + 1;
    double bins[256], next[256];
    for (int i = 0; i < n; ++i) bins[i] = b.count[b.low + i];
    int maxima[3] = {0, 0, 0};
    int count = 0;
    // Each round halves the contrast of the finest detail; ten thousand is
    // far more than a 256-bin histogram needs to come down to two peaks.
    for (int round = 0; round < 10000; ++round) {
        for (int i = 0; i < n; ++i) {
            const double left = bins[i > 0 ? i - 1 : 0], right = bins[i + 1 < n ? i + 1 : n - 1];
            next[i] = (left + bins[i] + right) / 3;
        }
        for (int i = 0; i < n; ++i) bins[i] = next[i];
        count = FindMaxima(bins, n, maxima);
        if (count < 3) break;
    }
    if (count != 2) return std::nullopt;
    int lowest = maxima[0];
    for (int i = maxima[0]; i <= maxima[1]; ++i)
        if (bins[i] < bins[lowest]) lowest = i;
    return lowest + b.low;
}

std::optional<int> MaxEntropyThreshold(const Histogram& histogram) {
    const Bins b = Occupied(histogram);
    if (!Splittable(b)) return std::nullopt;
    double total = 0;
    for (int v = b.low; v <= b.high; ++v) total += b.count[v];
    // A class of mass P whose bins have masses p has the entropy
    // ln P - (sum of p ln p) / P; the sums run from each end.
    double plogpFrom[257] = {};
    for (int v = b.high; v >= b.low; --v) {
        const double p = b.count[v] / total;
        plogpFrom[v] = plogpFrom[v + 1] + (p > 0 ? p * std::log(p) : 0);
    }
    double count0 = 0, plogp0 = 0, best = -HUGE_VAL;
    int bestT = b.low;
    for (int t = b.low; t < b.high; ++t) {
        const double p = b.count[t] / total;
        count0 += b.count[t];
        if (p > 0) plogp0 += p * std::log(p);
        const double share0 = count0 / total, share1 = (total - count0) / total;
        const double entropy = std::log(share0) - plogp0 / share0 + std::log(share1) - plogpFrom[t + 1] / share1;
        if (entropy > best) {
            best = entropy;
            bestT = t;
        }
    }
    return bestT;
}

}  // namespace fxhost
