#include "compositor/surface_record.h"

#include <cstring>
#include <mutex>

#include "platform/system/work_meter.h"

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

std::unique_ptr<SurfRec> DXGLcreateSurfRec(int32_t width, int32_t height, uint32_t flags) {
    if (flags & kSurfDirect) flags &= ~kSurfDirect;
    else if (!(flags & (kSurfHeap | kSurfDib))) flags |= kSurfDib;
    // A record whose byte size does not fit the 32-bit fields is refused.
    if (width <= 0 || height <= 0) return nullptr;
    const int64_t pitch = int64_t(width) * 4;
    if (height > INT32_MAX / pitch) return nullptr;  // before the product, which could pass 64 bits
    const int64_t size = pitch * height;
    work::chargePixels(int64_t(width) * height);
    auto rec = std::make_unique<SurfRec>();
    uint8_t* store = DXGLtakeSpareStore(size_t(size));
    if (!store) store = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
    rec->memory = {store, SurfStoreFree{size_t(store ? size : 0)}};
    if (!rec->memory) return nullptr;
    rec->flags = flags;
    rec->width = width;
    rec->height = height;
    rec->allocWidth = width;
    rec->allocHeight = height;
    rec->bitsPerPixel = 32;
    rec->bytesPerPixel = 4;
    rec->pitch = int32_t(pitch);
    rec->byteSize = int32_t(size);
    rec->colourKey = 0xFFFFFF;
    if (rec->isDisplayKind()) {
        rec->ddSurface = true;  // pixels appear only while locked
    } else {
        rec->pixels = rec->memory.get();
        rec->bitmap = (flags & kSurfHeap) == 0;
    }
    return rec;
}
