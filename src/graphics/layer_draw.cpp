// Drawing characters through the draw-mode table: one layer at a time, or a run of plain
// layers onto one page composed band by band on the worker threads.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "common/band_choice.h"
#include "common/band_pool.h"
#include "compositor/blt.h"
#include "graphics/draw_mode_table.h"
#include "compositor/ext_prm.h"
#include "script/char_table.h"
#include "graphics/draw_list.h"
#include "graphics/present.h"
#include "graphics/shared_state.h"
#include "graphics/movie_lock.h"
#include "graphics/surface.h"
#include "graphics/graphics_state.h"
#include "platform/system/work_meter.h"
#include "script/script_state.h"

MovieLockHooks gMovieLockHooks{[](int32_t) { return -1; }, [](int32_t) {}, [](int32_t) {}};

namespace {

CharRec* charAt(int32_t n) { return n >= 0 && n < kCharCount ? gScript.charTable[size_t(n)].get() : nullptr; }

// Float to int toward zero; values beyond the 32-bit range saturate instead of trapping.
int32_t trunc32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

int32_t wrapAdd(int32_t a, int64_t b) { return int32_t(uint32_t(int64_t(a) + b)); }

RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}


bool isUnitScale(float k) { return std::bit_cast<uint32_t>(k) == 0x3F800000u; }

// One axis of a scaled draw; a mirrored axis (k < 0) walks the source from its far edge.
void scaledAxis(int32_t srcPos, int32_t srcLen, int32_t hot, int32_t pos, float k, int32_t& sl, int32_t& sr,
                int32_t& dl, int32_t& dr) {
    if (k >= 0) {
        sl = srcPos;
        sr = wrapAdd(srcPos, srcLen);
        dl = wrapAdd(pos, -int64_t(trunc32(double(hot) * k)));
        dr = wrapAdd(dl, trunc32(double(srcLen) * k));
    } else {
        sl = wrapAdd(srcPos, int64_t(srcLen) - 1);
        sr = wrapAdd(sl, -int64_t(srcLen));
        dl = wrapAdd(wrapAdd(trunc32((double(srcLen) - hot) * k), pos), -1);
        dr = wrapAdd(dl, -int64_t(trunc32(double(srcLen) * k)));
    }
}

// The source rectangle a character shows and where it lands on its target.
void layerRects(const CharRec& c, RECT& src, RECT& dst) {
    if (isUnitScale(c.scaleX) && isUnitScale(c.scaleY)) {
        src = RECT{c.srcX, c.srcY, wrapAdd(c.srcX, c.srcW), wrapAdd(c.srcY, c.srcH)};
        const int32_t l = wrapAdd(c.x, -int64_t(c.hotX)), t = wrapAdd(c.y, -int64_t(c.hotY));
        dst = RECT{l, t, wrapAdd(l, c.srcW), wrapAdd(t, c.srcH)};
        return;
    }
    scaledAxis(c.srcX, c.srcW, c.hotX, c.x, c.scaleX, src.left, src.right, dst.left, dst.right);
    scaledAxis(c.srcY, c.srcH, c.hotY, c.y, c.scaleY, src.top, src.bottom, dst.top, dst.bottom);
}

struct LayerFactors {
    int32_t src[4] = {255, 255, 255, 0};
    int32_t dst[4] = {0, 0, 0, 0};
    int32_t toneAdd[4] = {0, 0, 0, 0};
};

// The factor quads and tone add of a character's blend and tone settings.
LayerFactors layerFactors(const CharRec& c) {
    LayerFactors f;
    const int32_t a = c.alpha, tn = c.tone;
    const bool scaled = !isUnitScale(c.scaleX) || !isUnitScale(c.scaleY);
    switch (c.alphaMode) {
        case 1:
            if (a < 255) {
                for (int i = 0; i < 4; ++i) f.src[i] = a, f.dst[i] = 255 - a;
            } else if (scaled) {
                for (int i = 0; i < 4; ++i) f.src[i] = 255, f.dst[i] = 0;
            }
            break;
        case 2:
        case 3:
            for (int i = 0; i < 4; ++i) f.src[i] = c.alphaMode == 2 ? a : -a, f.dst[i] = 255;
            break;
        default: break;
    }
    if (tn != 255) {
        for (int i = 0; i < 3; ++i) f.src[i] = int32_t(int64_t(f.src[i]) * tn / 255);
        const uint32_t rest = uint32_t(255 - int64_t(tn));
        for (int i = 0; i < 3; ++i) f.toneAdd[i] = int32_t(((c.toneColour >> (8 * i)) & 0xFF) * rest / 255u);
    }
    return f;
}

// One kernel call: the effect's entry when the character has one, else the plain draw's.
void dispatchLayer(CharRec& c, int32_t target, const RECT& dst, const RECT& clip, const RECT& src, int32_t srcN,
                   const RECT* sbounds, const LayerFactors& f, const InkPlane* ink) {
    BltCall call;
    call.srcInk = ink;
    call.dstSurf = target, call.dstRect = &dst, call.dstClip = &clip, call.dstFactors = f.dst;
    call.srcSurf = srcN, call.srcRect = &src, call.srcBounds = sbounds, call.srcFactors = f.src;
    call.toneAdd = f.toneAdd, call.colourKey = c.colourKey, call.chr = &c;
    if (c.extMode != 0) {
        // Only effects that the table holds are drawn; the setter keeps extMode in range.
        const int32_t entry = 31 + c.extMode;
        if (entry < kFxEntryBase || entry >= kDrawModeEntries) return;
        static const int32_t noParams[18] = {};
        const ExtPrmBlock* b = BLTextPrm(c.extBlock);
        call.fxSurf = b ? b->p[0] : 0;
        call.fxParams = b ? &b->p[1] : noParams;
        call.textQuality = gTextQuality;
        gDrawModeTablePtr[entry](call);
        return;
    }
    gDrawModeTablePtr[BLTplainIndex(c)](call);
}


// Everything one kernel call of a layer needs, worked out before any pixel is touched.
struct LayerDraw {
    CharRec* c = nullptr;
    int32_t target = 0, srcN = 0, movieSlot = -1;
    RECT dst{}, src{}, clip{}, sbounds{};
    RECT reach{};  // what of the target it can touch: its destination inside its clip and the target
    bool hasSource = false;
    LayerFactors f;
    const InkPlane* ink = nullptr;
};

// False when the layer draws nothing.
bool prepareLayer(int32_t target, int32_t n, const RECT* clip, LayerDraw& d) {
    CharRec* c = charAt(n);
    if (!c || c->shown == 0 || c->alpha == 0) return false;
    const SurfRec* t = DXGLsurf(target);
    if (!t) return false;
    RECT tclip = clip ? *clip : RECT{0, 0, t->width, t->height};
    // A clip index outside the table's entries in use means the whole screen.
    const int32_t ci = c->clipIndex >= 0 && c->clipIndex < gGraphics.draw.clipTable.count ? c->clipIndex : 0;
    d.clip = intersect(tclip, gGraphics.draw.clipTable.rects[size_t(ci)]);
    d.srcN = c->sourceSurface;
    const SurfRec* s = DXGLsurf(d.srcN);
    d.hasSource = s != nullptr;
    d.sbounds = s ? RECT{0, 0, s->width, s->height} : RECT{};
    // Adding or subtracting nothing or less draws nothing.
    if ((c->alphaMode == 2 || c->alphaMode == 3) && c->alpha <= 0) return false;
    layerRects(*c, d.src, d.dst);
    d.f = layerFactors(*c);
    d.c = c;
    d.target = target;
    d.movieSlot = gMovieLockHooks.findBySurface(c->sourceSurface);
    d.reach = intersect(intersect(d.dst, d.clip), RECT{0, 0, t->width, t->height});
    return true;
}

// An effect may walk its whole destination, seen or not (a mosaic's hidden cells); up to this
// many of its pixels count beyond what the target shows.
constexpr int64_t kEffectWalkCap = int64_t(1) << 22;

// What a pixel of an extended effect costs: most are a few plain pixels' worth; a mosaic
// samples and a blur averages many for each.
int64_t effectPixelCost(int32_t effect) {
    constexpr int32_t kMosaic = 20, kBlur = 23;
    return effect == kMosaic ? work::kMosaicCell : effect == kBlur ? work::kBlurCell : work::kEffectPixel;
}

// The layer's work, charged where every draw passes, on the thread that asked for it: the
// pixels it can reach, and for an effect each pixel of its destination at an effect's price.
void chargeLayer(const LayerDraw& d) {
    const int64_t reach = d.reach.empty() ? 0 : int64_t(d.reach.width()) * d.reach.height();
    if (d.c->extMode == 0) {
        work::chargePixels(reach);
        return;
    }
    const int64_t w = std::abs(int64_t(d.dst.right) - d.dst.left), h = std::abs(int64_t(d.dst.bottom) - d.dst.top);
    const int64_t walked = w > 0 && h > 0 ? std::min(kEffectWalkCap, w * std::min(h, kEffectWalkCap)) : 0;
    work::chargePixels(effectPixelCost(d.c->extMode - 1) * std::max(reach, walked));
}

void runLayer(const LayerDraw& d, const RECT& clip) {
    // A movie's picture is read under its slot's lock: the movie thread writes it.
    if (d.movieSlot >= 0) gMovieLockHooks.lock(d.movieSlot);
    dispatchLayer(*d.c, d.target, d.dst, clip, d.src, d.srcN, d.hasSource ? &d.sbounds : nullptr, d.f, d.ink);
    if (d.movieSlot >= 0) gMovieLockHooks.unlock(d.movieSlot);
}

// A layer whose every destination row depends only on that row before it and on its own
// source: the plain and scaled kernels, from another surface that no thread writes meanwhile.
bool bandSafe(const LayerDraw& d) {
    if (d.c->extMode != 0 || d.movieSlot >= 0 || d.srcN == d.target || !d.hasSource) return false;
    const BltKernel k = gDrawModeTablePtr[BLTplainIndex(*d.c)];
    return k == &BLTdraw || k == &BLTdrawScaled;
}

// A band of a page that several layers pass over while it stays in a core's own cache.
constexpr int64_t kCachedBandBytes = 128 * 1024;

template <class Band>
void drawBands(const SurfRec* t, int64_t pixels, Band& band) {
    const bool large = pixels >= gsx::kBandMinPixels && gsx::bandThreads() > 1;
    // While the threads follow the CPU set, a job goes to the workers only while they are the
    // quicker way: one choice for each kind of band (with the present folded in or not), as
    // their costs differ. The main thread's runs alone come here.
    static gsx::BandChoice choice;
    const bool chosen = large && !gsx::bandThreadsPinned();
    const bool workers = large && (!chosen || choice.workers());
    const auto start = std::chrono::steady_clock::now();
    if (workers) {
        gsx::forBands(t->height, pixels, [&](int32_t y0, int32_t y1) { band(y0, y1); });
    } else {
        // On the caller alone: bands small enough to stay in the core's own cache while every
        // layer passes over them, so the page crosses memory once rather than once a layer.
        const int32_t rows = std::max<int32_t>(8, int32_t(kCachedBandBytes / std::max<int64_t>(t->pitch, 1)));
        for (int32_t y0 = 0; y0 < t->height; y0 += rows) band(y0, std::min(t->height, y0 + rows));
    }
    if (chosen)
        choice.took(workers, pixels, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// Layers in list order onto one target, each band of rows taking every layer in turn, so a band
// of the page stays in the cache while its layers are composed.
// The last run of the base pass hands each band to the present once composed (ahead).
void drawRun(const std::vector<LayerDraw>& run, bool last = false) {
    if (run.empty()) return;
    int64_t pixels = 0;
    for (const LayerDraw& d : run)
        if (!d.reach.empty()) pixels += int64_t(d.reach.width()) * d.reach.height();
    SurfRec* t = DXGLsurf(run.front().target);
    if (run.size() == 1) {
        runLayer(run.front(), run.front().clip);
        return;
    }
    // Each band calls only the kernels of the layers that reach its rows.
    auto band = [&](int32_t y0, int32_t y1) {
        for (const LayerDraw& d : run) {
            if (d.reach.empty()) continue;
            RECT clip = d.clip;
            clip.top = std::max(y0, d.reach.top);
            clip.bottom = std::min(y1, d.reach.bottom);
            if (clip.bottom > clip.top) runLayer(d, clip);
        }
    };
    // Locked here, once, so that no band changes a record another band reads.
    DXGLlockRec(t, 1);
    for (const LayerDraw& d : run) DXGLlockRec(DXGLsurf(d.srcN), 1);
    if (last && DXGLpresentAheadBegin(run.front().target)) {
        auto composed = [&](int32_t y0, int32_t y1) {
            band(y0, y1);
            DXGLpresentRowsAhead(y0, y1);
        };
        drawBands(t, pixels, composed);
        return;
    }
    drawBands(t, pixels, band);
}

}  // namespace

void DXGLdrawLayer(int32_t target, int32_t n, const RECT* clip, const InkPlane* ink) {
    LayerDraw d;
    if (!prepareLayer(target, n, clip, d)) return;
    d.ink = ink;
    gGraphics.draw.lastDrawnRect = d.dst;
    chargeLayer(d);
    runLayer(d, d.clip);
}

void DXGLdrawLayerKinds(uint32_t mask, bool presentAhead) {
    // Kept from pass to pass: a frame allocates nothing for its run.
    static std::vector<LayerDraw> run;
    run.clear();
    const bool base = mask == 1;
    if (base) DXGLpresentAheadBegin(-1);
    for (int32_t i = 0; i < gGraphics.draw.count; ++i) {
        const int32_t n = gGraphics.draw.list[size_t(i)];
        const CharRec* c = charAt(n);
        if (!c) continue;
        const bool kindBit = c->layerKind >= 0 && c->layerKind < 32 && (mask >> c->layerKind) & 1u;
        if (!kindBit && !(gGraphics.draw.overlayHidden && c->layerKind == 2)) continue;
        LayerDraw d;
        if (!prepareLayer(c->targetSurface, n, nullptr, d)) continue;
        gGraphics.draw.lastDrawnRect = d.dst;
        chargeLayer(d);
        if (bandSafe(d) && (run.empty() || run.front().target == d.target)) {
            run.push_back(d);
            continue;
        }
        drawRun(run);
        run.clear();
        if (bandSafe(d)) run.push_back(d);
        else runLayer(d, d.clip);
    }
    drawRun(run, base && presentAhead);
}
