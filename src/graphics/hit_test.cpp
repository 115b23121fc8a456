#include "graphics/hit_test.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "script/char_table.h"
#include "graphics/surface.h"
#include "script/script_state.h"

namespace {
int64_t trunc64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.0e18) return std::numeric_limits<int64_t>::max() / 4;
    if (v <= -9.0e18) return std::numeric_limits<int64_t>::min() / 4;
    return int64_t(v);
}
// One axis: whether m lies on the drawn extent, and the source pixel there. A mirrored axis
// covers what the draw covers, read backwards from the source rectangle's far edge.
bool axis(int32_t m, int32_t pos, int32_t hot, int32_t size, int32_t src, float s, int64_t& p) {
    if (s >= 0) {
        const int64_t a = trunc64(double(hot) * s);
        if (m < int64_t(pos) - a || m >= int64_t(pos) - trunc64((double(hot) - size) * s)) return false;
        // A zero scale covers nothing, so the division never sees it.
        p = trunc64(double(m - int64_t(pos) + a) / s) + src;
        return true;
    }
    const int64_t lo = trunc64((double(size) - hot) * s) + pos - 1;
    if (m < lo || m >= lo - trunc64(double(size) * s)) return false;
    p = int64_t(src) + size - 1 - trunc64(double(m - lo) / -double(s));
    return true;
}

}  // namespace

uint32_t CHRhitTestAt(int32_t n, int32_t mx, int32_t my) {
    if (n < 0 || n >= kCharCount || !gScript.charTable[size_t(n)]) return 0;
    const CharRec& c = *gScript.charTable[size_t(n)];
    SurfRec* s = DXGLsurf(c.sourceSurface);
    if (!s || !DXGLisSurfValid(c.sourceSurface)) return 0;
    if (mx < 0 || mx > 799 || my < 0 || my > 599) return 0;
    int64_t px = 0, py = 0;
    if (!axis(mx, c.x, c.hotX, c.srcW, c.srcX, c.scaleX, px) || !axis(my, c.y, c.hotY, c.srcH, c.srcY, c.scaleY, py))
        return 0;
    // A source rectangle reaching beyond its surface misses there.
    if (px < 0 || py < 0 || px >= s->width || py >= s->height) return 0;
    const uint8_t* base = DXGLlockRec(s, 1);
    if (!base) return 0;
    const uint8_t* q = base + py * s->pitch + px * s->bytesPerPixel;
    uint32_t p = 0;
    switch (s->bytesPerPixel) {
        case 2: p = uint32_t(q[0]) | uint32_t(q[1]) << 8; break;
        case 3: p = 0xFF000000u + uint32_t(q[2]) * 65536u + uint32_t(q[1]) * 256u + q[0]; break;
        case 4: std::memcpy(&p, q, 4); break;
        default: return 0;
    }
    if (c.drawFlags & 0x2) return c.colourKey == 0xFFFFFF ? p : p - c.colourKey;
    return (p >> 24) != 0 ? p : 0;
}
