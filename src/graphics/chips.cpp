// Word roles of a chip record, beside the handler indices (2, 7, 8, 9): 3 interval, 4 timer,
// 5 particles per spawn, 10 character, 11-13 character range, 15/18/21 z at depth 0/1/-1,
// 22-25 screen bounds, 26-31 world bounds, 32 spawn shape, 33-38 spawn extents, 39-41 final
// position, 42 level-3 axis bytes, 43-45 local position, 46-48 level-3 angles, 49 radius,
// 50-52 emitter offset, 55 level-2 axis bytes, 56-58 velocity, 59-62 level-2 angles and
// radius, 63-69 jitter, 70-72 drift, 75 level-1 axis bytes, 76-78 acceleration, 79-82
// level-1 angles and radius, 83-89 jitter, 90-92 wind, 95 surface, 96 cell, 100 flicker
// phase, 101 size factor.
#include "graphics/chips.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "common/arith.h"
#include "common/le_record.h"
#include "compositor/ext_prm.h"
#include "graphics/camera.h"
#include "graphics/dx_math.h"
#include "graphics/paste.h"
#include "graphics/graphics_state.h"
#include "platform/system/random.h"
#include "platform/system/work_meter.h"
#include "script/char_table.h"


namespace {
__extension__ typedef __int128 Wide;

constexpr int32_t kLastChipChar = 1499;  // never the main task
constexpr int32_t kDepthOne = 65536;
// The highest record handed out since the last reset. Every record above it is all zeros, so
// the walks over the table stop there (re-reading it, so records spawned during a walk count).
int32_t gChipTop = 0;
// Records [gLiveFrom, gLiveTo) all have a key (word 1 above 0): found by the last walk to a
// free record and kept by every change of a key since, so the next walk steps over them. A
// spawn that fails and is freed at once below a block of live records would otherwise walk
// the block again each time.
int32_t gLiveFrom = 0, gLiveTo = 0;
// Counts every change of which records are free: a hand-out, a free, a key written, a reset.
uint64_t gChipFreeChanges = 0;

// Record n lost its key: the known block keeps its larger side.
void keyLost(int32_t n) {
    if (n < gLiveFrom || n >= gLiveTo) return;
    if (n - gLiveFrom < gLiveTo - (n + 1)) gLiveFrom = n + 1;
    else gLiveTo = n;
}

int32_t* words(int32_t n) { return gGraphics.chips[size_t(n)].w; }
bool validNumber(int32_t n) { return n >= 1 && n <= kChipRecords; }
bool inUse(int32_t n) { return validNumber(n) && words(n)[0] != 0; }
bool isEmitter(int32_t n) { return words(n)[1] == n; }
int32_t add(int32_t a, int32_t b) { return gsx::wrapAdd(a, b); }
uint32_t axisByte(int32_t word, int32_t axis) { return (uint32_t(word) >> (8 * axis)) & 0xFFu; }
int32_t randomAngle() { return int32_t(SYSrandom(65536)); }
// A random number below |bound|, with the bound's sign.
int32_t randomBelow(int32_t bound) {
    if (bound >= 0) return int32_t(SYSrandom(uint32_t(bound)));
    return -int32_t(SYSrandom(0u - uint32_t(bound)));
}
int32_t jitter(int32_t bound) { return bound != 0 ? randomBelow(bound) : 0; }
int32_t callHandler(int32_t index, int32_t chip) {
    if (index < 0 || index >= kChipHandlers) return 0;
    return gChipHandlerTable[size_t(index)](chip);
}
// The emitter of chip n: the record its key names.
int32_t* emitterOf(int32_t n) {
    const int32_t key = words(n)[1];
    return validNumber(key) ? words(key) : words(n);
}

void freeOne(int32_t n) {
    int32_t* p = words(n);
    // An emitter's word 10 is only where the next search for a character starts.
    if (!isEmitter(n) && p[10] >= 0 && p[10] <= kLastChipChar) SCRcharFree(p[10]);
    gGraphics.chipFreeHint = std::min(gGraphics.chipFreeHint, n);
    --gGraphics.chipLiveCount;
    std::fill_n(p, kChipWords, 0);
    keyLost(n);
    ++gChipFreeChanges;
}

void pushAndHide(CharRec& c) {
    if (gGraphics.chipMode != 1) return;
    if (c.visDepth >= 0 && c.visDepth < 3) c.visStack[c.visDepth++] = c.shown;
    c.shown = 0;
}

void alphaByDepth(CharRec& c, int32_t depth) {
    if (depth > kDepthOne) c.shown = 0;
    else if (depth < 49153) c.alpha = 255;
    else c.alpha = int32_t(int64_t(kDepthOne - depth) * 255 / 16384);
}

// r(a, b) of the spawn shapes: word a plus a random number below word b - word a.
int32_t spread(const int32_t* e, int32_t a, int32_t b) {
    const int64_t span = int64_t(e[b]) - e[a];
    return add(e[a], int32_t(SYSrandom(span > 0 ? uint32_t(std::min<int64_t>(span, 0xFFFFFFFF)) : 0u)));
}
int32_t scale16(int64_t f, int64_t v) { return int32_t((f * v) >> 16); }

// The local position of a new particle by the emitter's shape. The random draws come in one
// order: the angles theta and phi, then each length the shape uses in the order written,
// then the box values of the axes the shape left, x before y before z.
void placeByShape(const int32_t* e, int32_t* p) {
    const int32_t s = e[32];
    const int32_t th = randomAngle(), ph = randomAngle();
    bool setX = false, setY = false, setZ = false;
    if (s == 0x111) {
        p[43] = scale16(SYScos16(ph), scale16(SYScos16(th), spread(e, 33, 36)));
        p[44] = scale16(SYSsin16(th), spread(e, 34, 37));
        p[45] = scale16(SYSsin16(ph), spread(e, 35, 38));
        setX = setY = setZ = true;
    } else if ((s & 0xFF) == 0x11) {
        p[43] = scale16(SYScos16(th), spread(e, 33, 36));
        p[44] = scale16(SYSsin16(th), spread(e, 34, 37));
        setX = setY = true;
    } else if ((s & 0xFF0) == 0x110) {
        p[44] = scale16(SYScos16(th), spread(e, 34, 37));
        p[45] = scale16(SYSsin16(th), spread(e, 35, 38));
        setY = setZ = true;
    } else if ((s & 0xF0F) == 0x101) {
        p[45] = scale16(SYScos16(th), spread(e, 35, 38));
        p[43] = scale16(SYSsin16(th), spread(e, 33, 36));
        setX = setZ = true;
    }
    if (!setX) p[43] = spread(e, 33, 36);
    if (!setY) p[44] = spread(e, 34, 37);
    if (!setZ) p[45] = spread(e, 35, 38);
}

// The random draws placeByShape makes for emitter e: two angles and one length a axis, two
// for a length of more than 65,536.
uint64_t shapeDraws(const int32_t* e) {
    uint64_t n = 2;
    for (int32_t a = 33; a <= 35; ++a) n += int64_t(e[a + 3]) - e[a] > 65536 ? 2 : 1;
    return n;
}

int32_t handlerNone(int32_t) { return 0; }

// The walk an emitter's search for a character makes: its range, its step and where it starts.
struct CharSearch {
    int32_t start = 0, end = 0, step = 0, from = 0;
    bool operator==(const CharSearch&) const = default;
};

// The search of emitter words e, none without a step (the particle then gets no character and
// is freed). Word 10 is brought up to the range's start first.
std::optional<CharSearch> charSearchOf(int32_t* e) {
    const int32_t start = std::clamp(e[11], 0, kLastChipChar + 1), end = std::clamp(e[13], 0, kLastChipChar + 1);
    const int32_t step = e[12];
    if (step < 1) return std::nullopt;
    if (e[10] < start) e[10] = start;
    return CharSearch{start, end, step, std::min(e[10], kLastChipChar + 1)};
}

// An emitter's last search that found no free character. It stands until a character is
// freed: an emitter whose range is full then costs one test a spawn, not a walk of the range
// (4,096 spawns a frame over 1,500 numbers would be six million tests).
struct FailedSearch {
    CharSearch search;
    uint64_t frees = ~uint64_t(0);
};
std::array<FailedSearch, kChipRecords + 1> gFailedSearches;

bool standsFailed(int32_t n, const CharSearch& s) {
    const FailedSearch& failed = gFailedSearches[size_t(n)];
    return failed.frees == SCRcharFreeCount() && failed.search == s;
}

// Whether the search for a character of live emitter n finds none without walking its range.
bool searchKnownToFail(int32_t n) {
    const auto s = charSearchOf(words(n));
    return !s || standsFailed(n, *s);
}

// Whether a particle of emitter e fails its first handler with no effect of its own: a handler
// of none, an update handler (a new particle has no character to update) or a first handler
// whose character search finds none. The camera handler does not fail.
bool spawnFailsAtOnce(int32_t e) {
    switch (words(e)[7]) {
        case 6: return false;
        case 2:
        case 3:
        case 4: return searchKnownToFail(e);
        default: return true;
    }
}

// Spawns tried and records stepped past finding the next free one, for ChipUpdate's budget.
int64_t gChipWork = 0;

// The first record from n on without a key (4,097 when none is left).
int32_t walkToFree(int32_t n) {
    while (n <= kChipRecords && words(n)[1] > 0) {
        if (n >= gLiveFrom && n < gLiveTo) n = gLiveTo;
        else ++n, ++gChipWork;
    }
    return n;
}

// A particle whose first handler spawns again (word 7 is 1) starts a chain: each link spawns
// the next from itself with the same shape, until the last finds no free record; then every
// link fails and is freed. What the chain leaves: each link's shape draws, every free record
// from the next one on cleared, the next free record and every count as they were (the
// highest record handed out too: the records it took above it are all zeros again). A chain
// started again with no record freed or taken since leaves the same records, so only its
// draws would differ; they are not made (a table of 4,096 makes 20,000 a chain, and 4,096
// chains a step).
// (The next free record moves only with a change counted in gChipFreeChanges.)
struct FailedChain {
    int32_t emitter = 0;
    uint64_t changes = ~uint64_t(0);
};
FailedChain gFailedChain;

void runFailingChain(int32_t e) {
    if (gFailedChain.emitter == e && gFailedChain.changes == gChipFreeChanges) return;
    uint64_t links = 0;
    int32_t n = gGraphics.chipFreeHint;
    for (; validNumber(n) && n <= gChipTop; n = walkToFree(n + 1)) {
        ++links;
        std::memset(words(n), 0, sizeof(ChipRec));
    }
    // Every record above the top is free and all zeros already: each is a link.
    if (validNumber(n)) links += uint64_t(kChipRecords - n + 1);
    gChipWork += int64_t(links);
    SYSrandomSkip(links * shapeDraws(words(e)));
    gFailedChain = {e, gChipFreeChanges};
}

int32_t CHIPspawn(int32_t e) {
    ++gChipWork;
    if (words(e)[7] == 1) {
        runFailingChain(e);
        return 0;
    }
    if (spawnFailsAtOnce(e)) {
        // What the spawn would leave behind: its shape's random draws made and the record it
        // would take cleared, every count and the next free record as they were.
        const int32_t n = gGraphics.chipFreeHint;
        if (!validNumber(n)) return 0;
        SYSrandomSkip(shapeDraws(words(e)));
        // Above the top every record is all zeros already, and the walks need not reach it.
        if (n <= gChipTop) std::memset(words(n), 0, sizeof(ChipRec));
        return 0;
    }
    const int32_t n = CHIPallocRec(e);
    if (n == 0) return 0;
    int32_t* p = words(n);
    std::copy_n(words(e), kChipWords, p);
    p[0] = n;
    p[1] = e;
    // Until its own is handed out, the particle holds no character of another.
    p[10] = -1;
    placeByShape(words(e), p);
    if (callHandler(p[7], n) == 0) {
        CHIPfree(n);
        return 0;
    }
    return 1;
}

// The character of a new particle: words 10, 11 and 13 set; null when none was free.
CharRec* takeChar(int32_t n) {
    int32_t* p = words(n);
    const int32_t c = CHIPallocChar(p[1]);
    if (c < 0) return nullptr;
    p[10] = p[11] = c;
    p[13] = add(c, p[12]);
    return SCRcharAt(c);
}

void showSurface(int32_t n, CharRec& c) {
    const int32_t* p = words(n);
    const int32_t charNo = p[10];
    c.sourceSurface = p[95];
    if (DXGLcellCount(p[95]) > 0) {
        DXGLselectCell(charNo, p[96], p[95]);
    } else if (const SurfRec* s = DXGLsurf(p[95])) {
        c.srcX = c.srcY = 0;
        c.srcW = s->width, c.srcH = s->height;
        c.hotX = s->width / 2, c.hotY = s->height / 2;
    }
    c.alphaMode = 2;
    c.alpha = 255;
}

void finalFromLocal(int32_t* p) { std::copy_n(p + 43, 3, p + 39); }

int32_t CHIPinitSprite(int32_t n) {
    CharRec* c = takeChar(n);
    if (!c) return 0;
    int32_t* p = words(n);
    showSurface(n, *c);
    p[48] = randomAngle();
    finalFromLocal(p);
    alphaByDepth(*c, CHIPproject(n));
    return 1;
}

int32_t CHIPinitSpark(int32_t n) {
    CharRec* c = takeChar(n);
    if (!c) return 0;
    int32_t* p = words(n);
    c->alphaMode = 0;
    c->alpha = 255;
    const int32_t block = BLTallocExtPrm(p[10]);
    ExtPrmBlock* b = BLTextPrm(block);
    c->extMode = 7;  // the line effect
    c->extBlock = block;
    if (b) b->p[1] = 0xFFFFF, b->p[6] = 1, b->p[7] = 0, b->p[8] = 0;
    const int32_t th = randomAngle();
    p[48] = th;
    const int64_t v = randomBelow(int32_t(std::min<int64_t>(std::abs(int64_t(p[57])), INT32_MAX))) / 8;
    p[56] = int32_t((v * SYScos16(th)) >> 16);
    p[58] = int32_t((v * SYSsin16(th)) >> 16);
    finalFromLocal(p);
    CHIPproject(n);
    if (b)
        for (int32_t k : {2, 4, 9, 11, 13}) b->p[k] = c->x, b->p[k + 1] = c->y;
    return 1;
}

int32_t CHIPinitSpin(int32_t n) {
    CharRec* c = takeChar(n);
    if (!c) return 0;
    int32_t* p = words(n);
    showSurface(n, *c);
    const int32_t th = randomAngle();
    const int64_t v = randomBelow(int32_t(std::min<int64_t>(std::abs(int64_t(p[57])), INT32_MAX)));
    p[56] = int32_t((2 * v * SYScos16(th)) >> 16);
    p[58] = int32_t((2 * v * SYSsin16(th)) >> 16);
    p[48] = randomAngle();
    p[100] = randomAngle();
    finalFromLocal(p);
    CHIPproject(n);
    return 1;
}

int32_t CHIPupdCamera(int32_t n) {
    CHIPapplyCamera(n);
    return 1;
}

// The bounds test that ends every particle update.
int32_t boundsTest(int32_t n, CharRec& c) {
    const int32_t* p = words(n);
    const bool inside =
        p[43] >= p[26] && p[43] <= p[27] && p[44] >= p[28] && p[44] <= p[29] && p[45] >= p[30] && p[45] <= p[31];
    if (!inside) {
        CHIPfree(n);
        return 0;
    }
    if (c.x < p[22] || c.x > p[23] || c.y < p[24] || c.y > p[25]) c.shown = 0;
    pushAndHide(c);
    return 1;
}

// The particle's character, or null after freeing the particle that lost it.
CharRec* liveChar(int32_t n) {
    const int32_t c = words(n)[10];
    CharRec* r = (c >= 0 && c <= kLastChipChar) ? SCRcharAt(c) : nullptr;
    if (!r) CHIPfree(n);
    return r;
}

void maybeTurn(int32_t n) {
    if (SYSrandom(100) == 0) words(n)[61] = randomAngle();
}

int32_t CHIPupdSprite(int32_t n) {
    CharRec* c = liveChar(n);
    if (!c) return 0;
    CHIPmove(n);
    maybeTurn(n);
    alphaByDepth(*c, CHIPproject(n));
    pushAndHide(*c);
    return boundsTest(n, *c);
}

int32_t CHIPupdFlicker(int32_t n) {
    CharRec* c = liveChar(n);
    if (!c) return 0;
    CHIPmove(n);
    maybeTurn(n);
    CHIPproject(n);
    int32_t* p = words(n);
    p[100] = add(p[100], int32_t(SYSrandom(512)));
    c->alpha = (SYSsin16(p[100]) >> 9) + 127;
    return boundsTest(n, *c);
}

int32_t CHIPupdSpark(int32_t n) {
    CharRec* c = liveChar(n);
    if (!c) return 0;
    CHIPmove(n);
    CHIPproject(n);
    if (ExtPrmBlock* b = BLTextPrm(c->extBlock)) {
        int32_t* q = b->p;
        q[2] = q[9], q[3] = q[10];
        q[9] = q[11], q[10] = q[12];
        q[11] = q[13], q[12] = q[14];
        q[13] = q[4], q[14] = q[5];
        q[4] = c->x, q[5] = c->y;
    }
    return boundsTest(n, *c);
}

struct Preset {
    int32_t w2, w3, w5, w6, w7, w8, w9, w15, w18, w21;
    int32_t bx0, bx1, by0, by1, bz0, bz1;
    int32_t e[6];
    int32_t w49, w55, w57, w62, w64, w79, w86;
};
constexpr Preset kPresets[3] = {
    {1,
     1,
     2,
     250,
     2,
     1,
     2,
     70,
     45,
     95,
     -4608,
     4608,
     -4608,
     1536,
     -4608,
     4608,
     {0, -1536, 0, 3072, -1536, 3072},
     768,
     0x880048,
     6,
     4,
     6,
     256,
     256},
    {1, 1, 32, 100, 3, 1, 3, 70, 45, 90, -1536, 1536, -4608, 1536, -1536, 1536, {0, -1536, 0, 1536, -1536, 1536},
     0, 0, 64, 0,   0, 0, 0},
    {1,
     1,
     2,
     400,
     4,
     1,
     4,
     70,
     45,
     90,
     -4608,
     4608,
     -4608,
     1536,
     -4608,
     4608,
     {0, 1536, 0, 1536, 1536, 1536},
     768,
     0x880048,
     -8,
     4,
     4,
     256,
     256},
};

void fillPreset(int32_t* p, const Preset& k) {
    p[2] = k.w2, p[3] = k.w3, p[5] = k.w5, p[6] = k.w6;
    p[7] = k.w7, p[8] = k.w8, p[9] = k.w9;
    p[15] = k.w15, p[18] = k.w18, p[21] = k.w21;
    p[22] = -160, p[23] = 960, p[24] = -120, p[25] = 720;
    p[26] = k.bx0, p[27] = k.bx1, p[28] = k.by0, p[29] = k.by1, p[30] = k.bz0, p[31] = k.bz1;
    p[32] = 0x101;
    std::copy_n(k.e, 6, p + 33);
    p[49] = k.w49, p[55] = k.w55, p[57] = k.w57, p[62] = k.w62, p[64] = k.w64, p[79] = k.w79, p[86] = k.w86;
}
}  // namespace

const std::array<ChipHandler, kChipHandlers> gChipHandlerTable = {
    handlerNone, CHIPspawn,     CHIPinitSprite, CHIPinitSpark, CHIPinitSpin,
    handlerNone, CHIPupdCamera, CHIPupdSprite,  CHIPupdSpark,  CHIPupdFlicker,
};

void CHIPreset() {
    // Only the records up to the top were ever written.
    static_assert(std::is_trivially_copyable_v<ChipRec>);
    std::memset(gGraphics.chips.data(), 0, sizeof(ChipRec) * size_t(gChipTop + 1));
    gGraphics.chipFreeHint = 1, gGraphics.chipLiveCount = 0, gGraphics.chipMode = 0;
    gChipTop = 0;
    gLiveFrom = gLiveTo = 0;
    // A failed search stands for its record's emitter only, and none is left.
    gFailedSearches.fill({});
    ++gChipFreeChanges;
}

int32_t CHIPallocRec(int32_t key) {
    const int32_t n = gGraphics.chipFreeHint;
    if (!validNumber(n)) return 0;
    int32_t* p = words(n);
    p[0] = n;
    p[1] = key != 0 ? key : n;
    gChipTop = std::max(gChipTop, n);
    p[10] = -1;
    gGraphics.chipFreeHint = walkToFree(n);
    gLiveFrom = n, gLiveTo = gGraphics.chipFreeHint;
    ++gGraphics.chipLiveCount;
    ++gChipFreeChanges;
    return n;
}

int32_t CHIPfree(int32_t n) {
    if (n < 0 || n > kChipRecords) return 0;
    if (n != 0 && !inUse(n)) return 0;
    if (n != 0 && !isEmitter(n)) {
        freeOne(n);
        return 1;
    }
    bool any = false;
    for (int32_t i = 1; i <= gChipTop; ++i) {
        if (!inUse(i) || (n != 0 && words(i)[1] != n)) continue;
        freeOne(i);
        any = true;
    }
    return any ? 1 : 0;
}

int32_t CHIPallocChar(int32_t emitter) {
    if (!inUse(emitter)) return -1;
    int32_t* e = words(emitter);
    const auto search = charSearchOf(e);
    if (!search || standsFailed(emitter, *search)) return -1;
    const auto [start, end, step, from] = *search;
    auto take = [&](int32_t c) {
        SCRcharAlloc(c);
        e[10] = c;
        return c;
    };
    for (int64_t c = from; c < end; c += step)
        if (!SCRcharAt(int32_t(c))) return take(int32_t(c));
    for (int64_t c = start; c < from && c < end; c += step)
        if (!SCRcharAt(int32_t(c))) return take(int32_t(c));
    gFailedSearches[size_t(emitter)] = {*search, SCRcharFreeCount()};
    return -1;
}

void CHIPinitView() {
    DXGLsetViewport(0.0f, 0.0f, 1.0f, 1.0f, 5000.0f);
    DXGLsetFov(1.0f);
}

void CHIPapplyCamera(int32_t chip) {
    const int32_t* p = words(chip);
    const Wide r = p[49];
    const float k = std::numbers::pi_v<float> / 32768.0f;
    const float x = float(int64_t(p[43]) + int64_t((Wide(SYSsin16(p[47])) * SYScos16(p[46]) * r) >> 32)) / 256.0f;
    const float y = float(int64_t(p[44]) + int64_t((Wide(SYSsin16(p[46])) * r) >> 16)) / 256.0f;
    const float z = float(int64_t(p[45]) + int64_t((Wide(SYScos16(p[47])) * SYScos16(p[46]) * r) >> 32)) / 256.0f;
    DXGLsetCamera(x, y, z, float(p[49]) / 256.0f, float(p[46]) * k, float(p[47]) * k, float(p[48]) * k);
}

int32_t CHIPproject(int32_t chip) {
    const int32_t* p = words(chip);
    int32_t result = int32_t(0x80000000u);
    const int32_t first = std::max(p[11], 0);
    const int32_t last = std::min(p[13], kLastChipChar + 1);
    for (int32_t n = first; n < last; ++n) {
        CharRec* c = SCRcharAt(n);
        if (!c) continue;
        Vec4 view, v, s;
        DXGLvecTransform(view, Vec4{float(p[39]) / 256.0f, float(p[40]) / 256.0f, float(p[41]) / 256.0f, 1.0f},
                         gGraphics.viewMatrix);
        DXGLvecTransformNorm(v, view, gGraphics.projection);
        DXGLvecTransformNorm(s, Vec4{1.0f, 0.0f, view.z, 1.0f}, gGraphics.projection);
        const float fx = gGraphics.viewportScale[0], fy = gGraphics.viewportScale[1];
        const float ox = float(gGraphics.viewportOrigin[0]), oy = float(gGraphics.viewportOrigin[1]);
        const double X = double(fx) * v.x * 800.0 + ox, Y = double(fy) * v.y * 600.0 + oy;
        const double size = (double(fx) * s.x * 800.0 + ox) * p[101] / (800.0 * 65536.0);
        const double depth = v.z;
        if (result == int32_t(0x80000000u)) result = DXGLtruncSat(depth * 65536.0);
        if (depth > 1.0 || depth < -1.0) {
            c->shown = 0;
        } else {
            c->x = DXGLtruncSat(X + 400.0);
            c->y = DXGLtruncSat(Y + 300.0);
            c->z = depth >= 0 ? add(p[15], DXGLtruncSat((double(p[18]) - p[15]) * depth))
                              : gsx::wrapSub(p[15], DXGLtruncSat((double(p[21]) - p[15]) * depth));
            c->scaleX = c->scaleY = float(size);
            c->shown = 1;
        }
        c->changed = 1;
        pushAndHide(*c);
    }
    return result;
}

int32_t CHIPterm(int32_t r, uint32_t axis, int32_t a, int32_t b, int32_t c) {
    int64_t v = r;
    const int32_t angle[3] = {a, b, c};
    // Only the factors the axis names are looked up: a record update makes up to nine terms.
    for (int i = 0; i < 6; ++i)
        if (axis & (0x4u << i)) {
            const int32_t f = i % 2 ? SYSsin16(angle[i / 2]) : SYScos16(angle[i / 2]);
            v = int64_t(Wide(v) * f >> 16);
        }
    return int32_t(uint32_t(uint64_t(v)));
}

void CHIPmove(int32_t chip) {
    int32_t* p = words(chip);
    const int32_t* e = emitterOf(chip);
    // An axis byte takes part only with one of its factor bits (0x4 to 0x80).
    auto factors = [](uint32_t byte) { return (byte & 0xFCu) != 0; };
    p[62] = add(p[62], add(p[82], jitter(p[89])));
    for (int i = 0; i < 3; ++i) {
        p[56 + i] = add(p[56 + i], add(add(p[76 + i], jitter(p[83 + i])), e[90 + i]));
        p[59 + i] = add(p[59 + i], add(p[79 + i], jitter(p[86 + i])));
        const uint32_t byte = axisByte(p[75], i);
        if (factors(byte)) p[56 + i] = add(p[56 + i], CHIPterm(p[82], byte, p[79], p[80], p[81]));
    }
    p[49] = add(p[49], add(p[62], jitter(p[69])));
    for (int i = 0; i < 3; ++i) {
        p[43 + i] = add(p[43 + i], add(add(p[56 + i], jitter(p[63 + i])), e[70 + i]));
        p[46 + i] = add(p[46 + i], add(p[59 + i], jitter(p[66 + i])));
        const uint32_t byte = axisByte(p[55], i);
        if (factors(byte)) p[43 + i] = add(p[43 + i], CHIPterm(p[62], byte, p[59], p[60], p[61]));
    }
    for (int i = 0; i < 3; ++i) {
        p[39 + i] = add(p[43 + i], e[50 + i]);
        const uint32_t byte = axisByte(p[42], i);
        if (factors(byte)) p[39 + i] = add(p[39 + i], CHIPterm(p[49], byte, p[46], p[47], p[48]));
    }
}

int32_t CHIPupdateAll() {
    if (gGraphics.chipLiveCount < 1) return 0;
    int32_t result = 0;
    int64_t calls = 0;  // the step's work: chips stepped or spawned, and the records walked
    const auto step = [&](int32_t h, int32_t n) {
        ++calls;
        return callHandler(h, n);
    };
    for (int32_t n = 1; n <= gChipTop; ++n)
        if (inUse(n) && isEmitter(n)) result |= step(gsx::wrapAdd(5, words(n)[8]), n);
    for (int32_t n = 1; n <= gChipTop; ++n) {
        if (!inUse(n)) continue;
        int32_t* p = words(n);
        if (!isEmitter(n)) {
            result |= step(gsx::wrapAdd(5, p[9]), n);
            continue;
        }
        if (p[4] < p[3]) ++p[4];
        if (p[4] >= p[3]) {
            const int32_t count = std::clamp(p[5], 0, kChipRecords);
            for (int32_t i = 0; i < count && inUse(n); ++i) result |= step(p[2], n);
            if (inUse(n)) p[4] = 0;
        }
    }
    work::charge(2 * int64_t(gChipTop) + work::kChipStep * calls);
    return result;
}

int64_t CHIPworkDone() { return gChipWork; }

void CHIPkeyWritten(int32_t n) {
    if (validNumber(n) && words(n)[1] <= 0) keyLost(n);
    ++gChipFreeChanges;
}

int32_t CHIPcreate(int32_t kind, int32_t start, int32_t perChip, int32_t end, int32_t surface, int32_t size) {
    const int32_t n = CHIPallocRec(0);
    if (n == 0) return 0;
    if (kind < 0 || kind > 2) return n;
    int32_t* p = words(n);
    fillPreset(p, kPresets[kind]);
    p[11] = start, p[12] = perChip, p[13] = end;
    if (kind != 1) p[95] = surface, p[101] = size;
    CHIPinitView();
    return n;
}

void CHIPwriteSnapRecord(uint8_t* out) {
    for (int32_t n = 1; n <= gChipTop; ++n) {
        if (words(n)[1] != n) continue;
        gsx::storeRecordLE(out, gGraphics.chips[size_t(n)]);
        return;
    }
    std::fill_n(out, sizeof(ChipRec), uint8_t(0));
}

void CHIPreadSnapRecord(const uint8_t* in) {
    ChipRec rec;
    gsx::loadRecordLE(rec, in);
    // Key 0 is the zero record of a page without an emitter.
    if (rec.w[1] <= 0) return;
    const int32_t n = CHIPallocRec(0);
    if (n <= 0) return;
    gGraphics.chips[size_t(n)] = rec;
    words(n)[0] = n;
    words(n)[1] = n;
    CHIPinitView();
    const int32_t steps = std::clamp(rec.w[6], 0, kChipRecords);
    for (int32_t i = 0; i < steps; ++i) CHIPupdateAll();
}
