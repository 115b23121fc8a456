/*
 * Shows one of the two back pages on the host display, moved by the shake offset. A present takes
 * one of two paths. If the rows of the page already went to the display band by band, only the
 * later changes are sent; otherwise the visible part of the page and the black strips beside it
 * become screen rectangles for one call. The first path needs DXGLpresentAheadBegin before the
 * bands are composed, DXGLpresentRowsAhead for the bands, then DXGLpresent, which uses up what
 * they recorded.
 */
#include "graphics/present.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "graphics/draw_list.h"
#include "graphics/surface.h"
#include "graphics/graphics_state.h"
#include "host/host.h"
#include "platform/system/frame_pacer.h"
#include "platform/platform_state.h"


namespace {

// The page whose rows went ahead, and how many of them did.
host::PageView gAheadPage{};
// Atomic because bands are reported from any thread; it is only a sum, so relaxed order is enough
// for the adding.
std::atomic<int32_t> gAheadRows{0};

// An empty rectangle is not ignored: its edges still stretch the result.
RECT unite(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Rectangles that do not meet give an inverted result, so band tests it with empty() before using
// it.
RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The flag tells a real failure from the plain 0 that DXGLpresent returns while drawing is off.
int32_t fail() {
    gGraphics.presentFailed = 1;
    return 0;
}

}  // namespace

void DXGLaddPresentRect(const RECT& r) {
    if (gGraphics.presentRectCount < 16) {
        gGraphics.presentRects[gGraphics.presentRectCount++] = r;
        return;
    }
    gGraphics.presentRects[15] = unite(gGraphics.presentRects[15], r);
}

void DXGLsetScreenShake(int32_t x, int32_t y) {
    if (x == gGraphics.screenShakeX && y == gGraphics.screenShakeY) return;
    gGraphics.screenShakeX = x;
    gGraphics.screenShakeY = y;
    gGraphics.draw.redrawAll = 1;
}

bool DXGLpresentAheadBegin(int32_t target) {
    // Both are cleared before the tests, so a refusal leaves a null page and DXGLpresentRowsAhead
    // then does nothing.
    gAheadRows.store(0, std::memory_order_relaxed);
    gAheadPage = {};
    if (gGraphics.draw.noDraw || gGraphics.screenShakeX != 0 || gGraphics.screenShakeY != 0) return false;
    if (target != kBackPageSurf + (gGraphics.backPage & 1) || !DXGLisSurfValid(target)) return false;
    if (!host::installed() || !host::current().display || !host::display().isOpen()) return false;
    const SurfRec* pg = DXGLsurf(target);
    if (!pg->pixels) return false;
    gAheadPage = {pg->pixels, pg->width, pg->height, pg->pitch};
    return true;
}

void DXGLpresentRowsAhead(int32_t y0, int32_t y1) {
    if (gAheadPage.pixels && host::display().copyRowsAhead(gAheadPage, y0, y1))
        gAheadRows.fetch_add(y1 - y0, std::memory_order_relaxed);
}

int32_t DXGLpresent(int32_t page, const RECT* rects, int32_t count) {
    // Taken and cleared ahead of every early return, so a present that fails cannot leave its rows
    // to be counted for the next one.
    const host::PageView ahead = std::exchange(gAheadPage, {});
    const int32_t aheadRows = gAheadRows.exchange(0, std::memory_order_relaxed);
    if (gGraphics.draw.noDraw) return 0;
    const int32_t pageN = kBackPageSurf + (page & 1);
    if (!DXGLisSurfValid(kPrimarySurf) || !DXGLisSurfValid(pageN)) return fail();
    DXGLlock(kPrimarySurf, 0);
    DXGLlock(pageN, 0);
    if (!host::installed() || !host::current().display || !host::display().isOpen()) return fail();
    SurfRec* pg = DXGLsurf(pageN);
    const int32_t W = pg->width, H = pg->height;
    // Limited to one page size: a shift of 900 on an 800 wide page becomes 800, which leaves no
    // page visible and one black strip over the full width.
    const int32_t sx = std::clamp(gGraphics.screenShakeX, -W, W), sy = std::clamp(gGraphics.screenShakeY, -H, H);

    // Every row of this page is on the screen copy already: what was drawn after it went there
    // goes now, and the whole page is shown.
    if (ahead.pixels == pg->pixels && aheadRows == H && ahead.width == W && ahead.pitch == pg->pitch && sx == 0 &&
        sy == 0) {
        if (gPlatform.waitVBlank) host::display().waitVBlank();
        const std::span<const RECT> again(gGraphics.presentRects,
                                          size_t(std::clamp(gGraphics.presentRectCount, 0, 16)));
        if (!host::display().presentAfterAhead(ahead, again)) return fail();
        return 1;
    }

    const bool bounded = rects && count > 0;
    RECT U{}, screenU{};
    if (bounded) {
        U = rects[0];
        for (int32_t i = 1; i < std::min(count, 16); ++i) U = unite(U, rects[i]);
        // What changed at U on the page shows at U moved by the shake on the screen.
        screenU = RECT{U.left + sx, U.top + sy, U.right + sx, U.bottom + sy};
    }

    // Screen rectangles (page coordinates plus the shift) handed to the display, which
    // paints black whatever of them the shifted page does not cover.
    RECT out[4];
    // Four entries are enough: the page, a side strip, a top or bottom strip, and the corner
    // between them.
    int32_t outCount = 0;
    // S is the part of the page that stays visible and D is where it lands. With an 800x600 page,
    // sx 10 and sy -5, S is (0,5)-(790,600) and D is (10,0)-(800,595).
    RECT S{sx < 0 ? -sx : 0, sy < 0 ? -sy : 0, sx >= 0 ? W - sx : W, sy >= 0 ? H - sy : H};
    if (!S.empty()) {
        RECT D{std::max(sx, 0), std::max(sy, 0), 0, 0};
        D.right = D.left + S.width();
        D.bottom = D.top + S.height();
        if (bounded) {
            // Each call trims its second rectangle and moves the edges of the first by the same
            // amounts, so S and D keep equal sizes. Nothing left to show counts as success.
            if (!DXGLclipRect(&D, &S, &U) || !DXGLclipRect(&S, &D, &screenU)) return 1;
        }
        out[outCount++] = D;
    }
    auto band = [&](RECT b) {
        if (b.empty()) return;
        if (bounded) b = intersect(b, screenU);
        // An empty band is skipped; the other bands may still need their black.
        if (!b.empty()) out[outCount++] = b;
    };
    // The strips must not overlap. For sx 10 and sy -5 the side strip is (0,0)-(10,595), the
    // bottom one (10,595)-(800,600) and the corner (0,595)-(10,600).
    const int32_t rowsTop = sy >= 0 ? sy : 0, rowsBottom = sy >= 0 ? H : H + sy;
    const int32_t colsLeft = sx >= 0 ? sx : 0, colsRight = sx >= 0 ? W : W + sx;
    if (sx != 0) band(sx > 0 ? RECT{0, rowsTop, sx, rowsBottom} : RECT{W + sx, rowsTop, W, rowsBottom});
    if (sy != 0) band(sy > 0 ? RECT{colsLeft, 0, colsRight, sy} : RECT{colsLeft, H + sy, colsRight, H});
    if (sx != 0 && sy != 0) {
        const int32_t cl = sx > 0 ? 0 : W + sx, cr = sx > 0 ? sx : W;
        const int32_t ct = sy > 0 ? 0 : H + sy, cb = sy > 0 ? sy : H;
        band(RECT{cl, ct, cr, cb});
    }
    if (outCount == 0) return 1;
    if (gPlatform.waitVBlank) host::display().waitVBlank();
    const host::PageView view{pg->pixels, W, H, pg->pitch};
    if (!view.pixels) return fail();
    if (!host::display().present(view, std::span<const RECT>(out, size_t(outCount)), sx, sy)) return fail();
    return 1;
}
