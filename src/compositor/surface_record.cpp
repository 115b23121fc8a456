#include "compositor/surface_record.h"

std::array<std::unique_ptr<SurfRec>, kSurfCount> gSurfTable;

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
