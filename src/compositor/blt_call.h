#pragma once
// One call of a compositing kernel: every word a kernel reads beside the surfaces' pixels,
// filled by its caller. Kernels that draw through other kernels pass on a copy, changed.
#include <cstdint>
#include <span>
#include <type_traits>

#include "common/char_record.h"
#include "compositor/ink_plane.h"
#include "compositor/rect.h"

struct BltCall {
    int32_t dstSurf = 0;
    const RECT* dstRect = nullptr;
    const RECT* dstClip = nullptr;
    const int32_t* dstFactors = nullptr;
    int32_t srcSurf = 0;
    const RECT* srcRect = nullptr;
    const RECT* srcBounds = nullptr;
    const int32_t* srcFactors = nullptr;
    int32_t fxSurf = 0;
    const int32_t* fxParams = nullptr;
    const int32_t* toneAdd = nullptr;
    uint32_t colourKey = 0xFFFFFF;
    // The character drawn, or none. The effects that draw it cell by cell or instance by
    // instance move its fields and put them back before they return.
    CharRec* chr = nullptr;
    // Non-zero while text is drawn at normal size: the half-size effect then copies.
    int32_t textQuality = 0;
    // The bytes of the data table that a table-reading effect's first parameter names; no data
    // for an empty or unknown slot, and for every other kernel.
    std::span<const uint8_t> table;
    // The source's pixels as bits, for the half-size effect, which then reads no pixel of the
    // source surface (never the destination); no plane for every other kernel.
    const InkPlane* srcInk = nullptr;
};
// Built on the caller's stack for each call and never kept.
static_assert(std::is_trivially_copyable_v<BltCall>);

using BltKernel = int32_t (*)(const BltCall& call);
