// The band pipeline. Every thread runs the same loop, taking whatever stage
// of whatever band is most urgent (Worker): a band is read (in turn, unless
// the reader reads bands apart), run through the effect, encoded (when the
// writer encodes bands apart) and committed (in turn), within a window of
// bands in flight. The state is guarded by one mutex, which no thread holds
// while it works on a band.
#include "band_pipeline.h"

#include <algorithm>
#include <climits>
#include <deque>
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
        if (static_cast<double>(aligned) * static_cast<double>(rowBytes) <=
            static_cast<double>(std::max(kMaxAlignedBand, 4 * shape.bandBytes))) {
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

// What the threads share: the stages' places, the window and the first failure.
struct Shared {
    const Plan* plan;
    images::ImageReader* reader;
    images::ImageWriter* writer;
    const BandEffect* effect;
    std::size_t rowBytes;
    int height;
    int bands;
    int window;
    // Slots hold the bands in flight, each band in the slot it was given
    // when it started (ring, by band % window); a committed band's slot is
    // the next one given out, so only as many buffers are made as there are
    // bands in flight at once, and the one given out is the most recently used.
    std::vector<std::vector<unsigned char>> buffers;  // per slot
    std::vector<images::RowBand> slots;
    std::vector<int> ring;  // by band % window: the band's slot
    std::vector<int> freeSlots;
    std::vector<char> done;        // by band % window: the band is ready to commit
    std::size_t bufferBytes = 0;   // the slots' buffers
    std::size_t encodedBytes = 0;  // the slots' room for encoded bands
    std::vector<std::size_t> encodedRoom;
    std::size_t peakBytes = 0;

    int nextBand = 0;      // the next band to read (or, read apart, to take)
    bool reading = false;  // a thread is reading, when bands are read in turn
    std::deque<int> read;  // bands read in turn, waiting for the effect
    int commitTurn = 0;
    bool committing = false;
    bool failed = false;
    int failedBand = INT_MAX;
    BandStage failedStage = BandStage::None;
    images::Problem problem;
#ifdef FXHOST_HAS_THREADS
    std::mutex mutex;
    std::condition_variable changed;
#endif
};

#ifdef FXHOST_HAS_THREADS
using Lock = std::unique_lock<std::mutex>;
#define PIPELINE_LOCK(shared) Lock lock((shared).mutex)
#define PIPELINE_UNLOCK() lock.unlock()
#define PIPELINE_RELOCK() lock.lock()
#define PIPELINE_WAIT() s.changed.wait(lock)
#define PIPELINE_NOTIFY(shared) (shared).changed.notify_all()
#define PIPELINE_NOTIFY_ONE(shared) (shared).changed.notify_one()
#else
#define PIPELINE_LOCK(shared) (void)0
#define PIPELINE_UNLOCK() (void)0
#define PIPELINE_RELOCK() (void)0
#define PIPELINE_WAIT() (void)0
#define PIPELINE_NOTIFY(shared) (void)0
#define PIPELINE_NOTIFY_ONE(shared) (void)0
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
        PIPELINE_NOTIFY(s);
    }
    s.writer->Abandon();
    return false;
}

std::size_t RingOf(const Shared& s, int band) { return static_cast<std::size_t>(band % s.window); }
std::size_t SlotOf(const Shared& s, int band) { return static_cast<std::size_t>(s.ring[RingOf(s, band)]); }

// Gives band 'i' a slot; under the lock, with the band in the window.
void StartBand(Shared& s, int i) {
    s.ring[RingOf(s, i)] = s.freeSlots.back();
    s.freeSlots.pop_back();
}

// Reads band 'i' into its slot, allocating the slot's buffer when first
// needed. False when the pipeline has failed.
bool ReadBand(Shared& s, int i) {
    const Plan& plan = *s.plan;
    images::RowBand& band = s.slots[SlotOf(s, i)];
    std::vector<unsigned char>& buffer = s.buffers[SlotOf(s, i)];
    band.first = i * plan.bandRows;
    band.count = std::min(plan.bandRows, s.height - band.first);
    band.encoded.clear();
    images::Problem problem;
    if (buffer.empty()) {
        // Allocated in the band's own thread; a failed allocation is an
        // image too large for memory, as with a single row.
        try {
            buffer.resize(s.rowBytes * static_cast<std::size_t>(plan.bandRows));
        } catch (const std::bad_alloc&) {
            problem.Set(images::Fault::Unsupported, "the image is too large for memory");
            return Fail(s, i, BandStage::Read, problem);
        }
        PIPELINE_LOCK(s);
        s.bufferBytes += buffer.size();
        s.peakBytes = std::max(s.peakBytes, s.bufferBytes + s.encodedBytes);
    }
    band.rows = buffer.data();
    if (!s.reader->ReadBand(band, &problem)) return Fail(s, i, BandStage::Read, problem);
    return true;
}

// Runs the effect over band 'i' and encodes it when the writer encodes
// bands apart. False when the pipeline has failed.
bool ProcessBand(Shared& s, int i) {
    images::RowBand& band = s.slots[SlotOf(s, i)];
    images::Problem problem;
    if (!(*s.effect)(band)) return Fail(s, i, BandStage::Effect, problem);
    if (!s.plan->parallelEncode) return true;
    if (!s.writer->EncodeBand(band, &problem)) {
        // No reason given: the writer gave up on this band because the run
        // had already failed elsewhere (Abandon), which is not news.
        if (!problem) {
            PIPELINE_LOCK(s);
            if (s.failed) return false;
            problem.Set(images::Fault::WriteFailed, "write failed");
        }
        return Fail(s, i, BandStage::Write, problem);
    }
    PIPELINE_LOCK(s);
    std::size_t& kept = s.encodedRoom[SlotOf(s, i)];
    s.encodedBytes += band.encoded.capacity() - std::min(kept, band.encoded.capacity());
    kept = std::max(kept, band.encoded.capacity());
    s.peakBytes = std::max(s.peakBytes, s.bufferBytes + s.encodedBytes);
    return true;
}

// Commits band 'i'; the encoded form's room is kept for the slot's next band.
bool CommitBand(Shared& s, int i) {
    images::RowBand& band = s.slots[SlotOf(s, i)];
    images::Problem problem;
    const bool committed = s.writer->CommitBand(band, &problem);
    band.encoded.clear();
    if (!committed) return Fail(s, i, BandStage::Write, problem);
    return true;
}

enum class Work { None, Read, Process, Commit };

// The most urgent work there is, or None; under the lock. Reading the next
// band when bands are read in turn comes first (the one stage that cannot
// be shared, so the thread reading keeps at it while the window has room),
// then committing the next band, then the effect and encoding of a band.
// The first band goes through alone: a writer may settle its choices (a
// predictor, a filter) on it for every later band.
Work NextWork(const Shared& s, int* band) {
    const bool inTurn = !s.plan->parallelRead;
    const bool room = s.nextBand < s.bands && s.nextBand < s.commitTurn + s.window;
    const bool firstDone = s.commitTurn > 0;
    if (inTurn && room && !s.reading) {
        *band = s.nextBand;
        return Work::Read;
    }
    if (!s.committing && s.commitTurn < s.bands && s.done[RingOf(s, s.commitTurn)]) {
        *band = s.commitTurn;
        return Work::Commit;
    }
    if (inTurn && !s.read.empty() && (s.read.front() == 0 || firstDone)) {
        *band = s.read.front();
        return Work::Process;
    }
    if (!inTurn && room && (s.nextBand == 0 || firstDone)) {
        *band = s.nextBand;
        return Work::Process;
    }
    return Work::None;
}

// Every thread runs this loop. A thread that takes work and leaves more
// behind wakes one other thread, so that no more threads wake than there
// is work for; the end and a failure wake them all.
void Worker(Shared& s) {
    const bool inTurn = !s.plan->parallelRead;
    PIPELINE_LOCK(s);
    for (;;) {
        if (s.failed || s.commitTurn >= s.bands) return;
        int i = -1;
        const Work work = NextWork(s, &i);
        switch (work) {
        case Work::None: PIPELINE_WAIT(); continue;
        case Work::Read:
            s.reading = true;
            StartBand(s, i);
            break;
        case Work::Commit: s.committing = true; break;
        case Work::Process:
            if (inTurn)
                s.read.pop_front();
            else
                StartBand(s, s.nextBand++);
            break;
        }
        int more = -1;
        if (NextWork(s, &more) != Work::None) PIPELINE_NOTIFY_ONE(s);
        PIPELINE_UNLOCK();
        bool ok = true;
        if (work == Work::Read)
            ok = ReadBand(s, i);
        else if (work == Work::Commit)
            ok = CommitBand(s, i);
        else
            ok = (inTurn || ReadBand(s, i)) && ProcessBand(s, i);
        PIPELINE_RELOCK();
        if (!ok) return;
        switch (work) {
        case Work::Read:
            s.reading = false;
            ++s.nextBand;
            s.read.push_back(i);
            break;
        case Work::Commit:
            s.committing = false;
            s.done[RingOf(s, i)] = 0;
            s.freeSlots.push_back(s.ring[RingOf(s, i)]);
            if (++s.commitTurn >= s.bands) PIPELINE_NOTIFY(s);
            break;
        default: s.done[RingOf(s, i)] = 1; break;
        }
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
    // In 64 bits: a file may claim nearly 2^31 rows.
    s.bands = static_cast<int>((static_cast<long long>(desc.height) + plan.bandRows - 1) / plan.bandRows);
    int threads = std::max(1, shape.threads);
#ifndef FXHOST_HAS_THREADS
    threads = 1;
#endif
    threads = std::min(threads, s.bands);
    // Two bands beyond the threads' own keep the reading and committing
    // turns busy while the others run the effect, within a bound on memory
    // (bands as large as a reader's strips can be several megabytes).
    const std::size_t bandBytes = rowBytes * static_cast<std::size_t>(plan.bandRows);
    const int affordable =
        static_cast<int>(std::min<std::size_t>(1024, kWindowBytes / std::max<std::size_t>(bandBytes, 1)));
    s.window = threads == 1 ? 1 : std::max(2, std::min(threads + 2, affordable));
    threads = std::min(threads, s.window);
    s.buffers.resize(static_cast<std::size_t>(s.window));
    s.slots.resize(static_cast<std::size_t>(s.window));
    s.encodedRoom.resize(static_cast<std::size_t>(s.window));
    s.done.resize(static_cast<std::size_t>(s.window));
    s.ring.resize(static_cast<std::size_t>(s.window));
    for (int slot = s.window - 1; slot >= 0; --slot) s.freeSlots.push_back(slot);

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
