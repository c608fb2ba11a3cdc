// Save and load of a library of 100,000 records against raw zlib on the same bytes, and the
// memory the loaded library takes against the size of its stream.
#include "BenchData.h"
#include "ObjectStream.h"
#include "StoredFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <zlib.h>

// Every allocation of the process goes through these, so the benchmark can see how much
// memory a load takes.
extern "C" {
// The glibc allocator's own entry points, which the replacements below forward to so that each
// call still reaches the real allocator.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {
bool g_tracking = false; // only the memory measurement pays for the bookkeeping
std::atomic<long long> g_current{0};
std::atomic<long long> g_peak{0};
// Adds delta to the running total and raises the peak to it; on a failed compare_exchange_weak,
// peak is reloaded, so the loop stops once the peak is at least the new total.
void account(long long delta) {
    const long long now = g_current += delta;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
// Counts the block's usable size, which can exceed the size asked for, so the figures reflect what
// the allocator really hands out; a null result adds nothing.
void* tracked(void* p) {
    if (p && g_tracking)
        account(qint64(malloc_usable_size(p)));
    return p;
}
} // namespace

extern "C" {
void* malloc(size_t n) {
    return tracked(__libc_malloc(n));
}
void* calloc(size_t n, size_t m) {
    return tracked(__libc_calloc(n, m));
}
// Subtracts the same usable size that tracked added, so a block allocated and freed inside the
// window nets to zero.
void free(void* p) {
    if (p && g_tracking)
        account(-qint64(malloc_usable_size(p)));
    __libc_free(p);
}
// The old block's size comes off only when the call succeeded or n is 0; on a failed grow the old
// block is still held and keeps its count, and the new block is counted by tracked.
void* realloc(void* p, size_t n) {
    const long long before = p ? qint64(malloc_usable_size(p)) : 0;
    void* q = __libc_realloc(p, n);
    if (q || n == 0)
        account(-before);
    return tracked(q);
}
void* memalign(size_t a, size_t n) {
    return tracked(__libc_memalign(a, n));
}
void* aligned_alloc(size_t a, size_t n) {
    return tracked(__libc_memalign(a, n));
}
// Returns nonzero when no block could be had.
int posix_memalign(void** out, size_t a, size_t n) {
    *out = tracked(__libc_memalign(a, n));
    return *out ? 0 : 12;
}
}

namespace {
using Clock = std::chrono::steady_clock;

// compressBound gives the largest output zlib can write; compress2 at level 1 stores the real
// length back into size, and the buffer is cut to it.
QByteArray rawDeflate(const QByteArray& in) {
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()), 1);
    out.truncate(qsizetype(size));
    return out;
}

// The uncompressed length must be known beforehand; the stream's size is passed, so the buffer is
// exactly as large as the original.
QByteArray rawInflate(const QByteArray& in, qsizetype n) {
    QByteArray out(n, Qt::Uninitialized);
    uLongf size = uLongf(n);
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
               reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()));
    return out;
}
} // namespace

int main() {
    RegisterDataClasses();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.xxk"));
    auto lib = makeBenchLibrary(100000);

    // The stream is built once in memory so that the zlib baselines and the parse-only timing work
    // on the same bytes the file holds.
    ObjectWriter writer;
    writer.WriteHeader(*lib, 10000);
    writer.WriteBody(*lib);
    const QByteArray stream = writer.buffer();
    const QByteArray deflated = rawDeflate(stream);

    // Each figure is the best of seven runs; the load lambdas return their own measured span,
    // which keeps the release of the previous list out of the time.
    const double save = bestSeconds(7, [&] { SaveToFile(*lib, file, 10000, false); });
    const double deflate = bestSeconds(7, [&] { rawDeflate(stream); });
    // Each load starts from the same state: the previous list is released outside the timing.
    std::unique_ptr<TCodeList> loaded;
    const double load = bestSeconds(7, [&] {
        loaded.reset();
        const auto t0 = std::chrono::steady_clock::now();
        loaded = std::make_unique<TCodeList>();
        LoadFromFile(*loaded, file, false);
        return std::chrono::steady_clock::now() - t0;
    });
    loaded.reset();
    const double inflate = bestSeconds(7, [&] { rawInflate(deflated, stream.size()); });
    const double writeOnly = bestSeconds(7, [&] {
        ObjectWriter w;
        w.WriteHeader(*lib, 10000);
        w.WriteBody(*lib);
    });
    const double parseOnly = bestSeconds(7, [&] {
        loaded.reset();
        const auto t0 = std::chrono::steady_clock::now();
        loaded = std::make_unique<TCodeList>();
        loadFromBytes(*loaded, stream, false);
        return std::chrono::steady_clock::now() - t0;
    });
    loaded.reset();

    // Memory: what the loaded library keeps, and the peak while loading.
    long long retained = 0;
    long long peak = 0;
    {
        auto list = std::make_unique<TCodeList>();
        // The peak is reset to the current total so that peak minus before is the rise caused by
        // this load alone.
        const long long before = g_current.load();
        g_peak = before;
        g_tracking = true;
        LoadFromFile(*list, file, false);
        g_tracking = false;
        // What the loaded list still holds after loading, net of the temporaries freed along the
        // way.
        retained = g_current.load() - before;
        peak = g_peak.load() - before;
        // A mismatch only prints a warning; the figures are still reported.
        if (list->Count() != lib->Count())
            std::fprintf(stderr, "loaded %d of %d top-level records\n", list->Count(),
                         lib->Count());
    }

    std::printf("records: 100000, stream: %lld bytes, file: %lld bytes\n", qint64(stream.size()),
                qint64(QFile(file).size()));
    std::printf("SaveToFile: %.2f ms, raw deflate (level 1): %.2f ms\n", save * 1e3, deflate * 1e3);
    std::printf("LoadFromFile: %.2f ms, raw inflate: %.2f ms\n", load * 1e3, inflate * 1e3);
    std::printf("stream writing alone: %.2f ms, stream reading alone: %.2f ms\n", writeOnly * 1e3,
                parseOnly * 1e3);
    std::printf("loaded library: %lld bytes, peak during load: %lld bytes (%.2f x stream)\n",
                retained, peak, double(peak) / double(stream.size()));
    // The last three lines give the ratios against the zlib baselines and the stream size.
    std::printf("save/deflate = %.2f\n", save / deflate);
    std::printf("load/inflate = %.2f\n", load / inflate);
    std::printf("load-memory/stream = %.2f\n", double(retained) / double(stream.size()));
    return 0;
}
