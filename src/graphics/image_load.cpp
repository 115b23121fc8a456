#include "graphics/image_load.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/cp932.h"
#include "compositor/compositor_state.h"
#include "graphics/bmp.h"
#include "graphics/image_cache.h"
#include "graphics/picture_file.h"
#include "graphics/png_decode.h"
#include "graphics/rebuild_log.h"
#include "graphics/surface.h"
#include "host/host.h"
#include "host/png_read.h"
#include "platform/files/file_asks.h"
#include "platform/files/files.h"
#include "platform/system/environment.h"
#include "platform/system/work_meter.h"
#include "script/asker.h"
#include "script/script_state.h"

std::atomic<int32_t> gLoaderPending{0};
std::atomic<int32_t> gLoaderAllowance{0};
std::atomic<int32_t> gLoaderPause{0};

namespace {

constexpr auto kIdleWait = std::chrono::milliseconds(16);  // one frame period
// Pictures up to this many bytes load whatever the cache's budget; larger ones must fit it.
constexpr int64_t kPictureBytesFloor = int64_t(256) << 20;

// A picture the thread finished, waiting for the main thread to put it into its slot.
struct Finished {
    int32_t n;
    uint64_t generation;
    std::unique_ptr<SurfRec> rec;  // null: the surface could not be made, the slot ends empty
    uint32_t flags;
    bool decoded;
    std::string resolved;  // the name the rebuild log looks the picture up under
};

// A queued picture that was not made, said by the main thread, which can name the script line
// that asked for it.
struct Failure {
    std::string name, why;
    ScrAsker asker;
};

struct Loader {
    std::mutex mu;
    std::condition_variable cv;
    std::array<LoaderEntry, kSurfCount> queue{};
    std::array<uint64_t, kSurfCount> queuedGen{};
    std::array<ScrAsker, kSurfCount> queuedAsker{};
    std::vector<Finished> finished;
    std::vector<Failure> failures;
    std::thread thread;
    bool stop = false;
    // On a virtual clock the thread works only while the frame's collection waits for it
    // (released), so that what a frame sees finished depends on the script alone.
    bool lockstep = false;
    bool released = false;

    ~Loader() { shutdown(); }
    void shutdown() {
        {
            std::lock_guard lk(mu);
            stop = true;
        }
        cv.notify_all();
        if (thread.joinable()) thread.join();
        stop = false;
    }
};
Loader gLoader;
// Bumped by the main thread whenever it changes or loads slot n: a finished picture of an
// older generation is stale and is not put into the slot.
std::array<uint64_t, kSurfCount> gSlotGen{};

// The line of a picture that was asked for and not made: its name first, then why and, when a
// script asked, the line that asked.
void reportFailed(const std::string& name, const std::string& why, const ScrAsker& asker = gScript.asker) {
    if (!SYSdebugShown()) return;
    const ScrAsker running = gScript.asker;
    gScript.asker = asker;
    const std::string where = SCRaskedAt();
    gScript.asker = running;
    std::string line = "DXGLloadSurf:Surface Load Error:[" + name + "]";
    if (!why.empty()) line += " " + why;
    if (!where.empty()) line += ", asked at " + where;
    SYSdebugOut("%s\n", line.c_str());
}

// A picture found and not read: the line says why, where the file layer knows.
std::string unreadWhy(const std::string& resolved) {
    const std::string& why = FPKlastFailure();
    return why.empty() ? std::string() : "cannot read " + resolved + ": " + why;
}

std::string undecodedWhy(const std::string& resolved, const char* why) {
    return "cannot decode " + resolved + (why ? std::string(": ") + why : std::string());
}

bool readWithRetries(const std::string& resolved, std::vector<uint8_t>& bytes) {
    for (int attempt = 0; attempt < 4; ++attempt)
        if (DXGLreadPicture(resolved, bytes)) return true;
    return false;
}

void loaderBody() {
    std::unique_lock lk(gLoader.mu);
    for (;;) {
        if (gLoader.stop) return;
        if (gLoaderPause == 1) {
            gLoaderPause = 2;
            gLoader.cv.notify_all();
        }
        if (gLoaderPause == 2 || gLoaderPending <= 0 || gLoaderAllowance <= 0) {
            if (gLoader.released) {
                gLoader.released = false;  // nothing more it may take: hand the frame back
                gLoader.cv.notify_all();
            }
            gLoader.cv.wait_for(lk, kIdleWait);
            continue;
        }
        if (gLoader.lockstep && !gLoader.released) {
            gLoader.cv.wait_for(lk, kIdleWait);
            continue;
        }
        int32_t n = -1;
        for (int32_t i = 0; i < kSurfCount; ++i) {
            if (gLoader.queue[size_t(i)].flags & kSurfAsync) {
                n = i;
                break;
            }
        }
        if (n < 0) {
            gLoaderPending = 0;
            continue;
        }
        // The entry is taken now, so a request for the same slot made while this one is being
        // loaded stays queued instead of being cleared with it.
        const LoaderEntry e = gLoader.queue[size_t(n)];
        const uint64_t gen = gLoader.queuedGen[size_t(n)];
        std::memset(&gLoader.queue[size_t(n)], 0, sizeof(LoaderEntry));
        const ScrAsker asker = gLoader.queuedAsker[size_t(n)];
        lk.unlock();

        Finished f{n, gen, nullptr, DXGLnormaliseKind(e.flags), false, {}};
        std::vector<uint8_t> bytes;
        bool keep = false;
        std::string why;
        if (!DXGLresolvePicture(e.name, f.resolved)) {
            why = "not found";
        } else if (!readWithRetries(f.resolved, bytes)) {
            why = unreadWhy(f.resolved);
        } else {
            const char* decodeWhy = nullptr;
            const int32_t kind = DXGLdecodePicture(bytes, f.flags, f.rec, &decodeWhy);
            // Headers that do not read drop the request; a surface that cannot be made
            // empties the slot; a picture refused leaves a record without pixels and one
            // whose decode failed its blank surface, both marked as failed, so that a script
            // waiting for it goes on.
            if (kind == kPictureRefused) {
                f.rec = std::make_unique<SurfRec>();
                f.rec->flags = f.flags;
            }
            keep = kind != kPictureUnreadable;
            if (f.rec) {
                f.decoded = kind == kPictureMade;
                if (f.decoded) DXGLsetRecName(*f.rec, e.name);
                else f.rec->flags |= kSurfLoadFailed;
            }
            if (!f.decoded) why = undecodedWhy(f.resolved, decodeWhy);
        }
        const bool failed = !keep || !f.decoded;

        lk.lock();
        if (failed) gLoader.failures.push_back({std::string(e.name), std::move(why), asker});
        if (keep) gLoader.finished.push_back(std::move(f));
        --gLoaderPending;
        --gLoaderAllowance;
    }
}

void startThread() {
    if (gLoader.thread.joinable()) return;
    gLoader.lockstep = host::installed() && host::current().clock && host::clock().isVirtual();
    gLoader.released = false;
    gLoader.thread = std::thread(loaderBody);
}

}  // namespace

void DXGLslotChanged(int32_t n) {
    if (DXGLinRange(n)) ++gSlotGen[size_t(n)];
}

uint32_t DXGLnormaliseKind(uint32_t flags) {
    if (flags & kSurfDirect) return flags & ~kSurfDirect;
    if (!(flags & (kSurfHeap | kSurfDib))) return flags | kSurfDib;
    return flags;
}

bool DXGLpictureFitsMemory(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    // Compared by division: the product of two long sides is past 64 bits once times 4.
    return int64_t(width) * int64_t(height) <= std::max<int64_t>(gCacheBudget, kPictureBytesFloor) / 4;
}

int32_t DXGLprobePicture(std::span<const uint8_t> bytes, PictureHeader& out, const char** why) {
    out = PictureHeader{};
    const char* unused = nullptr;
    const char*& reason = why ? *why : unused;
    reason = nullptr;
    int32_t w = 0, h = 0;
    out.png = DXGLpngInfo(bytes, nullptr, &w, &h) != 0;
    // A PNG whose header does not read is damaged; it is never taken for a BMP.
    if (!out.png && host::isPngSignature(bytes)) {
        reason = "a damaged PNG picture (its header does not read)";
        return kPictureUnreadable;
    }
    if (!out.png && !DXGLbmpInfo(bytes, out.bmp)) {
        reason = "not a PNG or BMP picture the loader reads";
        return kPictureUnreadable;
    }
    if (!out.png) {
        w = out.bmp.width;
        h = out.bmp.height;
    }
    out.width = w;
    out.height = h;
    if (w <= 0 || h <= 0) {
        reason = "a picture of no size";
        return kPictureUnreadable;
    }
    // A header may declare any size: one the file cannot fill, or one past what the cache
    // may ever hold, is refused before its memory is taken.
    if (out.png && !DXGLpngFitsData(bytes)) {
        reason = "a PNG picture cut short (its data cannot fill the size its header gives)";
        return kPictureRefused;
    }
    if (!DXGLpictureFitsMemory(w, h)) {
        reason = "a picture too large for the memory pictures may take";
        return kPictureRefused;
    }
    return kPictureMade;
}

int32_t DXGLdecodePicture(std::span<const uint8_t> bytes, uint32_t flags, std::unique_ptr<SurfRec>& out,
                          const char** why) {
    out.reset();
    const char* unused = nullptr;
    const char*& reason = why ? *why : unused;
    PictureHeader head;
    if (const int32_t kind = DXGLprobePicture(bytes, head, &reason); kind != kPictureMade) return kind;
    const bool png = head.png;
    const BmpInfo& bmp = head.bmp;
    const int32_t w = head.width, h = head.height;
    out = DXGLcreateSurfRec(w, h, flags);
    if (!out) {
        reason = "no surface of its size could be made";
        return kPictureMade;
    }
    uint8_t* px = DXGLlockRec(out.get(), 1);
    if (!px) {
        out.reset();
        reason = "no surface of its size could be made";
        return kPictureRefused;
    }
    work::chargePixels(work::kDecodePerPixel * int64_t(w) * h);
    if (!png) {
        DXGLbmpConvert(bmp, bytes, px, out->bitsPerPixel, out->pitch);
    } else if (!DXGLpngDecode(px, out->bytesPerPixel, out->pitch, bytes, w, h)) {
        // The surface stays, blank: rows decoded before the damage are not the picture.
        std::memset(px, 0, size_t(out->byteSize));
        reason = "a damaged PNG picture (its pixels do not decode)";
        return kPictureFailed;
    }
    return kPictureMade;
}

int32_t DXGLpauseLoader(int32_t on) {
    std::unique_lock lk(gLoader.mu);
    if (!on) {
        gLoaderPause = 0;
        lk.unlock();
        gLoader.cv.notify_all();
        return 1;
    }
    if (!gLoader.thread.joinable() || gLoaderPause == 2) return 1;
    gLoaderPause = 1;
    gLoader.cv.notify_all();
    // The thread answers between requests, so one in progress is finished first.
    gLoader.cv.wait(lk, [] { return gLoaderPause == 2; });
    return 1;
}

int32_t DXGLloaderCollect() {
    std::vector<Finished> done;
    std::vector<Failure> failures;
    {
        std::lock_guard lk(gLoader.mu);
        done.swap(gLoader.finished);
        failures.swap(gLoader.failures);
    }
    for (const Failure& f : failures) reportFailed(f.name, f.why, f.asker);
    int32_t count = 0;
    for (auto& f : done) {
        if (f.generation != gSlotGen[size_t(f.n)]) continue;  // the slot changed since
        DXGLfreeSurf(f.n);
        if (!f.rec) continue;
        const int32_t w = f.rec->width, h = f.rec->height;
        gCompositorState.surfTable[size_t(f.n)] = std::move(f.rec);
        DXGLlogResetCount(f.n);
        if (f.decoded) {
            DXGLcacheStore(f.n, 0);
            DXGLlogLoad(f.n, f.resolved.c_str(), w, h, f.flags);
            gCompositorState.surfTable[size_t(f.n)]->flags |= kSurfLoaded;
        }
        ++count;
    }
    return count;
}

int32_t DXGLloaderFrame() {
    {
        std::unique_lock lk(gLoader.mu);
        if (gLoader.lockstep && gLoader.thread.joinable()) {
            gLoader.released = true;
            gLoader.cv.notify_all();
            gLoader.cv.wait(lk, [] { return !gLoader.released; });
        }
    }
    return DXGLloaderCollect();
}

void DXGLsetLoaderAllowance(int32_t allowance) {
    gLoaderAllowance = allowance;
    gLoader.cv.notify_all();
}

int32_t DXGLisAsyncDone(int32_t n) {
    DXGLloaderCollect();
    const SurfRec* r = DXGLsurf(n);
    return r && (r->flags & kSurfAsync) && (r->flags & (kSurfLoaded | kSurfLoadFailed)) ? 1 : 0;
}

LoaderEntry DXGLloaderEntry(int32_t n) {
    std::lock_guard lk(gLoader.mu);
    return DXGLinRange(n) ? gLoader.queue[size_t(n)] : LoaderEntry{};
}

int32_t DXGLloadSurf(int32_t n, const char* name, uint32_t flags, int32_t cacheIncrement) {
    if (!DXGLinRange(n) || !name) return 0;
    FPKasked(FileAsk::Picture, name);
    DXGLloaderCollect();
    std::string resolved;
    if (!DXGLresolvePicture(name, resolved)) {
        SYSdebugMissing("DXGLloadSurf:Surface Load Error", name, SCRaskedAt);
        return 0;
    }
    // The cache belongs to the main thread, so the lookup needs no pause.
    const int32_t hit = DXGLcacheFind(resolved.c_str());
    if (hit < 0 && (flags & kSurfAsync)) {
        ++gSlotGen[size_t(n)];
        {
            std::lock_guard lk(gLoader.mu);
            LoaderEntry& e = gLoader.queue[size_t(n)];
            // A request replacing one still queued there keeps the count.
            if (!(e.flags & kSurfAsync)) ++gLoaderPending;
            std::memset(&e, 0, sizeof e);
            gsx::copyText(e.name, name);
            e.flags = flags;
            gLoader.queuedGen[size_t(n)] = gSlotGen[size_t(n)];
            gLoader.queuedAsker[size_t(n)] = gScript.asker;
            startThread();
        }
        gLoader.cv.notify_all();
        return 1;
    }
    ++gSlotGen[size_t(n)];
    DXGLpauseLoader(1);
    struct Resume {
        ~Resume() { DXGLpauseLoader(0); }
    } resume;
    const uint32_t kindFlags = DXGLnormaliseKind(flags);
    if (hit >= 0) {
        const SurfRec* img = gImageCache[size_t(hit)].image.get();
        DXGLlogResetCount(n);
        if (!DXGLcreateSurf(n, img->width, img->height, flags)) return 0;
        DXGLlogResetCount(n);
        DXGLcacheFetch(n, hit, cacheIncrement);
        if (flags & kSurfAsync) gCompositorState.surfTable[size_t(n)]->flags |= kSurfLoaded;
        DXGLlogLoad(n, resolved.c_str(), gCompositorState.surfTable[size_t(n)]->width,
                    gCompositorState.surfTable[size_t(n)]->height, flags);
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (!readWithRetries(resolved, bytes)) {
        reportFailed(name, unreadWhy(resolved));
        return 0;
    }
    std::unique_ptr<SurfRec> rec;
    const char* why = nullptr;
    const int32_t kind = DXGLdecodePicture(bytes, kindFlags, rec, &why);
    if (kind == kPictureMade && !rec) DXGLfreeSurf(n);  // as creating the surface would have
    if (!rec) {
        reportFailed(name, undecodedWhy(resolved, why));
        return 0;
    }
    DXGLlogResetCount(n);
    DXGLfreeSurf(n);
    const int32_t w = rec->width, h = rec->height;
    gCompositorState.surfTable[size_t(n)] = std::move(rec);
    DXGLlogResetCount(n);
    if (kind == kPictureFailed) {
        // The slot keeps the new surface, blank, as a picture that never arrived.
        reportFailed(name, undecodedWhy(resolved, why));
        return 0;
    }
    DXGLsetSurfName(n, resolved.c_str());
    DXGLcacheStore(n, cacheIncrement);
    DXGLlogLoad(n, resolved.c_str(), w, h, kindFlags);
    return 1;
}

std::unique_ptr<SurfRec> DXGLloadPicture(const char* name, uint32_t flags, int32_t cacheIncrement,
                                         std::string& resolved) {
    if (!name) return nullptr;
    if (!DXGLresolvePicture(name, resolved)) {
        SYSdebugMissing("DXGLloadSurf:Surface Load Error", name, SCRaskedAt);
        return nullptr;
    }
    const uint32_t kindFlags = DXGLnormaliseKind(flags);
    std::unique_ptr<SurfRec> rec;
    if (const int32_t hit = DXGLcacheFind(resolved.c_str()); hit >= 0) {
        const SurfRec* img = gImageCache[size_t(hit)].image.get();
        rec = DXGLcreateSurfRec(img->width, img->height, kindFlags);
        if (rec) DXGLcacheFetchRec(*rec, hit, cacheIncrement);
        return rec;
    }
    std::vector<uint8_t> bytes;
    if (!readWithRetries(resolved, bytes)) {
        reportFailed(name, unreadWhy(resolved));
        return nullptr;
    }
    const char* why = nullptr;
    if (DXGLdecodePicture(bytes, kindFlags, rec, &why) != kPictureMade || !rec) {
        reportFailed(name, undecodedWhy(resolved, why));
        return nullptr;
    }
    DXGLsetRecName(*rec, resolved.c_str());
    DXGLcacheStoreRec(*rec, cacheIncrement);
    return rec;
}

void DXGLdropQueued(int32_t n) {
    if (!DXGLinRange(n)) return;
    {
        std::lock_guard lk(gLoader.mu);
        LoaderEntry& e = gLoader.queue[size_t(n)];
        if (e.flags & kSurfAsync) {
            std::memset(&e, 0, sizeof e);
            --gLoaderPending;
        }
    }
    ++gSlotGen[size_t(n)];  // a picture already taken for n is stale
}

void DXGLresetLoader() {
    gLoader.shutdown();
    std::lock_guard lk(gLoader.mu);
    for (auto& e : gLoader.queue) std::memset(&e, 0, sizeof e);
    gLoader.queuedGen.fill(0);
    gLoader.queuedAsker.fill(ScrAsker{});
    gLoader.finished.clear();
    gLoader.failures.clear();
    gSlotGen.fill(0);
    gLoaderPending = 0;
    gLoaderAllowance = 0;
    gLoaderPause = 0;
}
