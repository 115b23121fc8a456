/*
 * Looks up a surface by number and locks it on construction. A failed lookup or a failed lock
 * leaves px_ null, so test the object before using any accessor; coordinates are the caller's to
 * keep in range.
 */
#pragma once
// A surface's pixels for the length of one operation: display-kind surfaces are unlocked again.
#include <cstdint>

#include "compositor/surface_record.h"

class SurfLock {
public:
    explicit SurfLock(int32_t n) : rec_(DXGLsurf(n)), px_(rec_ ? DXGLlockRec(rec_, 1) : nullptr) {}
    ~SurfLock() {
        if (px_ && rec_->isDisplayKind()) DXGLlockRec(rec_, 0);
    }
    SurfLock(const SurfLock&) = delete;
    SurfLock& operator=(const SurfLock&) = delete;
    explicit operator bool() const { return px_ != nullptr; }
    const SurfRec& rec() const { return *rec_; }
    int32_t width() const { return rec_->width; }
    int32_t height() const { return rec_->height; }
    uint8_t* row(int32_t y) const { return px_ + ptrdiff_t(y) * rec_->pitch; }
    uint8_t* at(int32_t x, int32_t y) const { return row(y) + ptrdiff_t(x) * rec_->bytesPerPixel; }

private:
    // Must stay declared before px_, whose initialiser reads it.
    SurfRec* rec_;
    uint8_t* px_;
};
