// The band pipeline. Every thread runs the same loop: take the next band
// (when the window of bands in flight has room), read it (in turn, unless
// the reader reads bands apart), run the effect, encode it (when the writer
// encodes bands apart), commit it (in turn). Turns are counters guarded by
// one mutex; a thread waits for its turn without holding it. Each slot of
// the window has its own pair of conditions, so a turn passed on wakes the
// one thread whose turn it is, not every thread.
#include "band_pipeline.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>
#include <new>
#include <system_error>
#include <vector>

#include "parallel.h"

#ifdef FXHOST_HAS_THREADS
#include <condition_variable>
#include <mutex>
#endif

namespace fxhost {

namespace {

struct Plan {
    int bandRows = 1;
    bool parallelRead = false;
    bool parallelEncode = false;
};

// A reader's bands larger than this are not worth aligning to: such a file
// is read one band after another instead.
constexpr std::size_t kMaxAlignedBand = std::size_t{16} << 20;

// The most the bands in flight may hold together, when there are several.
constexpr std::size_t kWindowBytes = std::size_t{24} << 20;

Plan MakePlan(std::size_t rowBytes, int height, const PipelineShape& shape, int readerRows, int writerRows) {
    Plan plan;
    long long unit = writerRows > 0 ? writerRows : 1;
    if (readerRows > 0) {
        long long aligned = std::lcm(unit, static_cast<long long>(readerRows));
        if (static_cast<double>(aligned) * static_cast<double>(rowBytes) <= static_cast<double>(std::max(kMaxAlignedBand, 4 * shape.bandBytes))) {
            unit = aligned;
            plan.parallelRead = true;
        }
    }
    plan.parallelEncode = writerRows > 0;
    long long rows = shape.bandRows > 0 ? shape.bandRows
                                        : static_cast<long long>(shape.bandBytes / std::max<std::size_t>(rowBytes, 1));
    rows = std::max<long long>(1, rows);
    rows = (rows + unit - 1) / unit * unit;
    if (rows >= height) rows = height;
    plan.bandRows = static_cast<int>(std::max<long long>(1, rows));
    return plan;
}

std::size_t RowBytesOf(const images::ImageDesc& desc) {
    return static_cast<std::size_t>(desc.width) * images::ColourSamples(desc.dataType);
}

// What the threads share: the turns, the window and the first failure.
struct Shared {
    const Plan* plan;
    images::ImageReader* reader;
    images::ImageWriter* writer;
    const BandEffect* effect;
    std::size_t rowBytes;
    int height;
    int bands;
    int window;
    std::vector<std::vector<unsigned char>> buffers;  // one per slot of the window
    std::vector<images::RowBand> slots;
    std::size_t bufferBytes = 0;   // the slots' buffers
    std::size_t encodedBytes = 0;  // the slots' room for encoded bands
    std::vector<std::size_t> encodedRoom;
    std::size_t peakBytes = 0;

    int nextBand = 0;
    int readTurn = 0;
    int commitTurn = 0;
    bool failed = false;
    int failedBand = INT_MAX;
    BandStage failedStage = BandStage::None;
    images::Problem problem;
#ifdef FXHOST_HAS_THREADS
    std::mutex mutex;
    std::unique_ptr<std::condition_variable[]> readable;   // per slot: its band's turn to read
    std::unique_ptr<std::condition_variable[]> committable; // per slot: its band's turn to commit
    std::condition_variable roomy;                          // a band may be taken (or none is left)
#endif
};

#ifdef FXHOST_HAS_THREADS
using Lock = std::unique_lock<std::mutex>;
#define PIPELINE_LOCK(shared) Lock lock((shared).mutex)
#define PIPELINE_WAIT(condition_variable, condition) (condition_variable).wait(lock, [&] { return (condition); })
#define PIPELINE_NOTIFY_ONE(condition_variable) (condition_variable).notify_one()
#define PIPELINE_NOTIFY_ALL(condition_variable) (condition_variable).notify_all()
#else
#define PIPELINE_LOCK(shared) (void)0
#define PIPELINE_WAIT(condition_variable, condition) (void)0
#define PIPELINE_NOTIFY_ONE(condition_variable) (void)0
#define PIPELINE_NOTIFY_ALL(condition_variable) (void)0
#endif

#ifdef FXHOST_HAS_THREADS
// Wakes every waiting thread, so that all of them see a failure.
void NotifyEveryone(Shared& s) {
    for (int slot = 0; slot < s.window; ++slot) {
        s.readable[slot].notify_all();
        s.committable[slot].notify_all();
    }
    s.roomy.notify_all();
}
#define PIPELINE_NOTIFY_EVERYONE(shared) NotifyEveryone(shared)
#else
#define PIPELINE_NOTIFY_EVERYONE(shared) (void)0
#endif

// Records a failure; the band nearest the top wins. Returns false.
bool Fail(Shared& s, int band, BandStage stage, const images::Problem& problem) {
    {
        PIPELINE_LOCK(s);
        s.failed = true;
        if (band < s.failedBand) {
            s.failedBand = band;
            s.failedStage = stage;
            s.problem = problem;
        }
        PIPELINE_NOTIFY_EVERYONE(s);
    }
    s.writer->Abandon();
    return false;
}

// Runs band 'i' through every stage. False when the pipeline has failed.
bool RunBand(Shared& s, int i) {
    const Plan& plan = *s.plan;
    const int slot = i % s.window;
    images::RowBand& band = s.slots[static_cast<std::size_t>(slot)];
    std::vector<unsigned char>& buffer = s.buffers[static_cast<std::size_t>(slot)];
    band.first = i * plan.bandRows;
    band.count = std::min(plan.bandRows, s.height - band.first);
    band.encoded.clear();
    images::Problem problem;

    if (!plan.parallelRead) {
        PIPELINE_LOCK(s);
        PIPELINE_WAIT(s.readable[slot], s.failed || s.readTurn == i);
        if (s.failed) return false;
    }
    bool read = true;
    if (buffer.empty()) {
        // Allocated when first needed, in the band's own thread; a failed
        // allocation is an image too large for memory, as with a single row.
        try {
            buffer.resize(s.rowBytes * static_cast<std::size_t>(plan.bandRows));
        } catch (const std::bad_alloc&) {
            problem.Set(images::Fault::Unsupported, "the image is too large for memory");
            read = false;
        }
        PIPELINE_LOCK(s);
        s.bufferBytes += buffer.size();
        s.peakBytes = std::max(s.peakBytes, s.bufferBytes + s.encodedBytes);
    }
    band.rows = buffer.data();
    if (read) read = s.reader->ReadBand(band, &problem);
    if (!read) Fail(s, i, BandStage::Read, problem);
    if (!plan.parallelRead) {
        PIPELINE_LOCK(s);
        ++s.readTurn;
        PIPELINE_NOTIFY_ONE(s.readable[s.readTurn % s.window]);
    }
    if (!read) return false;

    if (!(*s.effect)(band)) return Fail(s, i, BandStage::Effect, problem);
    if (plan.parallelEncode) {
        if (!s.writer->EncodeBand(band, &problem)) {
            // No reason given: the writer gave up on this band because the
            // run had already failed elsewhere (Abandon), which is not news.
            if (!problem) {
                PIPELINE_LOCK(s);
                if (s.failed) return false;
                problem.Set(images::Fault::WriteFailed, "write failed");
            }
            return Fail(s, i, BandStage::Write, problem);
        }
        PIPELINE_LOCK(s);
        std::size_t& kept = s.encodedRoom[static_cast<std::size_t>(slot)];
        s.encodedBytes += band.encoded.capacity() - std::min(kept, band.encoded.capacity());
        kept = std::max(kept, band.encoded.capacity());
        s.peakBytes = std::max(s.peakBytes, s.bufferBytes + s.encodedBytes);
    }

    {
        PIPELINE_LOCK(s);
        PIPELINE_WAIT(s.committable[slot], s.failed || s.commitTurn == i);
        if (s.failed) return false;
    }
    // The encoded form's room is kept for the slot's next band.
    const bool committed = s.writer->CommitBand(band, &problem);
    band.encoded.clear();
    if (!committed) return Fail(s, i, BandStage::Write, problem);
    PIPELINE_LOCK(s);
    ++s.commitTurn;
    PIPELINE_NOTIFY_ONE(s.committable[s.commitTurn % s.window]);
    // The first band opens the whole window; any later one, one slot.
    if (s.commitTurn == 1) {
        PIPELINE_NOTIFY_ALL(s.roomy);
    } else {
        PIPELINE_NOTIFY_ONE(s.roomy);
    }
    return true;
}

void Worker(Shared& s) {
    for (;;) {
        int i;
        {
            PIPELINE_LOCK(s);
            // The first band goes through alone: a writer may settle its
            // choices (a predictor, a filter) on it for every later band.
            PIPELINE_WAIT(s.roomy, s.failed || s.nextBand >= s.bands ||
                                       (s.nextBand < s.commitTurn + s.window && (s.nextBand == 0 || s.commitTurn > 0)));
            if (s.failed || s.nextBand >= s.bands) return;
            i = s.nextBand++;
            // The last band taken lets every waiting thread go home.
            if (s.nextBand == s.bands) PIPELINE_NOTIFY_ALL(s.roomy);
        }
        if (!RunBand(s, i)) return;
    }
}

}  // namespace

int ChooseBandRows(std::size_t rowBytes, int height, std::size_t bandBytes, int readerRows, int writerRows) {
    PipelineShape shape;
    shape.bandBytes = bandBytes;
    return MakePlan(rowBytes, height, shape, readerRows, writerRows).bandRows;
}

PipelineOutcome RunPipeline(images::ImageReader& reader, images::ImageWriter& writer, const BandEffect& effect,
                            const PipelineShape& shape) {
    const images::ImageDesc& desc = reader.Desc();
    const std::size_t rowBytes = RowBytesOf(desc);
    const Plan plan = MakePlan(rowBytes, desc.height, shape, reader.ParallelBandRows(), writer.ParallelBandRows());
    Shared s;
    s.plan = &plan;
    s.reader = &reader;
    s.writer = &writer;
    s.effect = &effect;
    s.rowBytes = rowBytes;
    s.height = desc.height;
    s.bands = (desc.height + plan.bandRows - 1) / plan.bandRows;
    int threads = std::max(1, shape.threads);
#ifndef FXHOST_HAS_THREADS
    threads = 1;
#endif
    threads = std::min(threads, s.bands);
    // Two bands beyond the threads' own keep the reading and committing
    // turns busy while the others run the effect, within a bound on memory
    // (bands as large as a reader's strips can be several megabytes).
    const std::size_t bandBytes = rowBytes * static_cast<std::size_t>(plan.bandRows);
    const int affordable = static_cast<int>(std::min<std::size_t>(1024, kWindowBytes / std::max<std::size_t>(bandBytes, 1)));
    s.window = threads == 1 ? 1 : std::max(2, std::min(threads + 2, affordable));
    threads = std::min(threads, s.window);
    s.buffers.resize(static_cast<std::size_t>(s.window));
    s.slots.resize(static_cast<std::size_t>(s.window));
    s.encodedRoom.resize(static_cast<std::size_t>(s.window));
#ifdef FXHOST_HAS_THREADS
    s.readable = std::make_unique<std::condition_variable[]>(static_cast<std::size_t>(s.window));
    s.committable = std::make_unique<std::condition_variable[]>(static_cast<std::size_t>(s.window));
#endif

#ifdef FXHOST_HAS_THREADS
    std::vector<std::thread> helpers;
    try {
        for (int t = 1; t < threads; ++t) helpers.emplace_back([&s] { Worker(s); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for still run every band.
    }
    Worker(s);
    for (std::thread& helper : helpers) helper.join();
#else
    Worker(s);
#endif

    PipelineOutcome outcome;
    outcome.failedStage = s.failedStage;
    outcome.problem = s.problem;
    outcome.bandRows = plan.bandRows;
    outcome.bands = s.bands;
    outcome.peakBytes = s.peakBytes;
    return outcome;
}

}  // namespace fxhost
