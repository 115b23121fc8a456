// Effect 15: the character drawn once per active record of an instance table, each at its
// own position and scale, through the plain or the scaled kernel. The character record is
// put back as it was.
#include <algorithm>
#include <cstring>

#include "compositor/blt.h"
#include "compositor/fx_pixels.h"
#include "compositor/surface_record.h"

namespace {

constexpr int64_t kInstanceBytes = 44;

struct Instance {
    int32_t flag;
    float x, y, z, key, sx, sy, sz;
};

Instance readInstance(const uint8_t* p) {
    Instance e;
    std::memcpy(&e.flag, p, 4);
    std::memcpy(&e.x, p + 4, 28);
    return e;
}

}  // namespace

int32_t BLTfxMultiWith(const BltCall& call) {
    CharRec* c = call.chr;
    if (!c || !DXGLisSurfValid(call.srcSurf) || !call.fxParams) return 0;
    // fxParams[0] is p1: the table, then the first record and the count.
    const std::span<const uint8_t> t = call.table;
    if (!t.data() || call.fxParams[2] <= 0) return 1;
    // Only indexes inside the table are visited, so a huge count costs nothing.
    const int64_t entries = int64_t(t.size()) / kInstanceBytes;
    const int64_t first = std::max<int64_t>(call.fxParams[1], 0);
    const int64_t end = std::min<int64_t>(int64_t(call.fxParams[1]) + call.fxParams[2], entries);
    const CharRec saved = *c;
    for (int64_t i = first; i < end; ++i) {
        const Instance e = readInstance(t.data() + i * kInstanceBytes);
        if (e.flag < 0) continue;
        int32_t x, y;
        if (!fx::truncFits(double(e.x) * 65536.0, x) || !fx::truncFits(double(e.y) * 65536.0, y)) continue;
        c->x = x;
        c->y = y;
        c->z = fx::truncSat(double(e.z) * 65536.0);
        c->orderKey = fx::truncSat(double(e.key) * 65536.0);
        c->ratio = 1.0f / 65536.0f;
        c->scaleX = e.sx;
        c->scaleY = e.sy;
        c->scaleZ = e.sz;
        const double px = double(c->x) * double(c->ratio), py = double(c->y) * double(c->ratio);
        RECT r;
        BltCall at = call;
        at.dstRect = &r;
        if (c->scaleX == 1.0f && c->scaleY == 1.0f) {
            r.left = fx::truncSat(double(fx::truncSat(px)) - c->hotX);
            r.top = fx::truncSat(double(fx::truncSat(py)) - c->hotY);
            r.right = fx::truncSat(double(r.left) + c->srcW);
            r.bottom = fx::truncSat(double(r.top) + c->srcH);
            BLTdraw(at);
        } else {
            r.left = fx::truncSat(px - double(c->hotX) * double(c->scaleX));
            r.top = fx::truncSat(py - double(c->hotY) * double(c->scaleY));
            r.right = fx::truncSat(double(r.left) + double(fx::truncSat(double(c->srcW) * double(c->scaleX))));
            r.bottom = fx::truncSat(double(r.top) + double(fx::truncSat(double(c->srcH) * double(c->scaleY))));
            BLTdrawScaled(at);
        }
    }
    *c = saved;
    return 1;
}
