#include "compositor/surface_record.h"

#include <cstring>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GSX_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define GSX_ASAN 1
#endif
#ifdef GSX_ASAN
#include <sanitizer/asan_interface.h>
#endif

std::array<std::unique_ptr<SurfRec>, kSurfCount> gSurfTable;

namespace {

// Pictures are made on the loading threads too. The lock is never destroyed: records held by
// other files' tables are freed at exit in no set order.
std::mutex& spareLock() {
    static std::mutex* const m = new std::mutex;
    return *m;
}
uint8_t* gSpare = nullptr;
size_t gSpareBytes = 0;

// While kept, the spare store is out of bounds to the address checker: a use after its
// surface was freed is still found.
void setKept(uint8_t* p, size_t n, bool kept) {
#ifdef GSX_ASAN
    if (kept) ASAN_POISON_MEMORY_REGION(p, n);
    else ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p, (void)n, (void)kept;
#endif
}

}  // namespace

void SurfStoreFree::operator()(uint8_t* p) const {
    if (!p) return;
    if (bytes < kSpareStoreMin || bytes > kSpareStoreLimit) {
        std::free(p);
        return;
    }
    uint8_t* old = nullptr;
    size_t oldBytes = 0;
    {
        const std::lock_guard<std::mutex> lock(spareLock());
        old = gSpare, oldBytes = gSpareBytes;
        gSpare = p, gSpareBytes = bytes;
        setKept(p, bytes, true);
    }
    if (old) {
        setKept(old, oldBytes, false);
        std::free(old);
    }
}

uint8_t* DXGLtakeSpareStore(size_t bytes) {
    uint8_t* p = nullptr;
    {
        const std::lock_guard<std::mutex> lock(spareLock());
        if (!gSpare || gSpareBytes != bytes) return nullptr;
        p = gSpare;
        gSpare = nullptr, gSpareBytes = 0;
    }
    setKept(p, bytes, false);
    std::memset(p, 0, bytes);
    return p;
}

SurfRec::~SurfRec() {
    if ((cellFlags & 0x80000000u) && cells) delete[] cells;
}

int32_t DXGLisSurfValid(int32_t n) {
    const SurfRec* r = DXGLsurf(n);
    if (!r) return 0;
    if (r->flags & kSurfHeap) return r->pixels != nullptr;
    if (r->flags & kSurfDib) return r->pixels != nullptr && r->bitmap;
    return r->ddSurface;
}

uint8_t* DXGLlockRec(SurfRec* rec, int32_t on) {
    if (!rec) return nullptr;
    if (!rec->isDisplayKind()) return rec->pixels;
    if (on) {
        if (!rec->locked && rec->ddSurface && rec->memory) {
            rec->pixels = rec->memory.get();
            rec->locked = true;
        }
        return rec->locked ? rec->pixels : nullptr;
    }
    rec->locked = false;
    rec->pixels = nullptr;
    return nullptr;
}

uint8_t* DXGLlock(int32_t n, int32_t on) { return DXGLlockRec(DXGLsurf(n), on); }
