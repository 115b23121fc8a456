// The map screen: building its characters from queue 2, animating it one frame along the
// script's phase, and pointing and choosing with the mouse.
#include "simulation/evt_map.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "compositor/ext_prm.h"
#include "common/char_record.h"
#include "script/char_table.h"
#include "graphics/graphics_commands.h"
#include "graphics/image_load.h"
#include "graphics/paste.h"
#include "graphics/surface.h"
#include "platform/input/input_state.h"
#include "platform/system/random.h"
#include "platform/platform_state.h"
#include "save/progress_state.h"
#include "script/args.h"
#include "simulation/evt_sched.h"
#include "simulation/sim_vars.h"
#include "simulation/sim_state.h"
#include "sound/sound_manager.h"


namespace {

// Surfaces and characters are numbered separately: 502 and 503 occur in both lists and mean
// different things in each.
constexpr int32_t kMarkerSurf = 500, kMaskSurf = 501, kMapSurf = 502, kHitSurf = 503;
constexpr int32_t kPortraitSurfA = 510, kPortraitSurfB = 511;
constexpr int32_t kBackgroundChar = 502, kHitChar = 503, kPortraitCharA = 515, kPortraitCharB = 516;
constexpr int32_t kMarkerChar = 520;
// The image number loaded into both portrait surfaces while the map is built, before an actor is
// pointed at.
constexpr int32_t kNoPortrait = 999;
constexpr int32_t kMaxMarkers = 10;
constexpr int32_t kMaskEffect = 2;
// Bits of the word that SLGmapVisibility returns for a phase. The animate functions test them to
// decide what is shown.
constexpr uint32_t kShowMap = 0x1, kShowMarkers = 0x1000, kShowOpening = 0x4000;
constexpr uint32_t kDecideButton = 0x10;

// Values of subState for the portraits. A goes from closed through opening to open, while B only
// goes from closing to closed.
enum : int32_t { kClosed = 0, kOpening = 0x100, kOpen = 0x200, kClosing = 0x300 };

// A character an entry may touch: never the main task, never outside the table.
CharRec* charOf(const EvtMapEntry& e) {
    return e.character >= 0 && e.character < kMainTask ? SCRcharAt(e.character) : nullptr;
}

// Each marker has its own kind, kMapMarker plus its number, so kinds are compared by class and not
// directly.
bool isClass(const EvtMapEntry& e, int32_t kind) { return SLGmapKindClass(e.kind) == SLGmapKindClass(kind); }

// Null while the map has no such entry, for example before SLGbuildMap has run, so callers test
// the result.
EvtMapEntry* firstOf(int32_t kind) {
    for (int32_t i = 0; i < gSim.evtMapCount; ++i)
        if (isClass(gSim.evtMapEntries[size_t(i)], kind)) return &gSim.evtMapEntries[size_t(i)];
    return nullptr;
}

// An actor's fields; an entry without one reads 0 and has its hit-map codes off.
EvtActor actorOf(int32_t index) {
    if (const EvtActor* a = SLGevtActor(index)) return *a;
    EvtActor none{};
    none.redCode = none.greenCode = none.blueCode = -1;
    return none;
}

void show(CharRec& r, bool on) {
    const int32_t want = on ? 1 : 0;
    // The record is marked as changed only when the visibility really flips, so calling this on
    // every frame costs nothing extra.
    if (r.shown != want) r.shown = want, r.changed = 1;
}

// Puts the hot spot in the middle, so a portrait grows and shrinks around its centre. A missing
// surface gives an empty rectangle.
void wholeSurface(CharRec& r, int32_t surface) {
    const SurfRec* s = DXGLsurf(surface);
    const int32_t w = s ? s->width : 0, h = s ? s->height : 0;
    r.srcX = 0, r.srcY = 0, r.srcW = w, r.srcH = h;
    r.hotX = w / 2, r.hotY = h / 2;
}

CharRec* makeChar(int32_t n, int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, int32_t z, uint32_t g1,
                  uint32_t g2) {
    CharRec* r = SCRcharAlloc(n);
    if (!r) return nullptr;
    r->sourceSurface = surface;
    r->groupMask1 = g1, r->groupMask2 = g2;
    r->srcX = x, r->srcY = y, r->srcW = w, r->srcH = h;
    r->hotX = r->hotY = 0;
    r->x = r->y = 0;
    r->z = z;
    return r;
}

// Null for a row or step out of range, so callers can pass an entry's values unchecked.
const EvtAnimStep* stepOf(const EvtPlace& p, int32_t row, int32_t step) {
    if (row < 0 || row > 1 || step < 0 || step >= kEvtAnimSteps) return nullptr;
    return &p.anim[row][step];
}

// Moves portrait A's state to portrait B: B closes from where A was.
void portraitAtoB() {
    EvtMapEntry* b = firstOf(kMapPortraitB);
    for (int32_t i = 0; i < gSim.evtMapCount; ++i) {
        EvtMapEntry& a = gSim.evtMapEntries[size_t(i)];
        // Actor -1 means that A holds no portrait, and then B is left as it is.
        if (!isClass(a, kMapPortraitA) || a.actor == -1) continue;
        if (b) {
            b->subState = kClosing;
            b->event = a.event;
            b->actor = a.actor;
            // A portrait caught half open closes from the size it had reached. One stopped at 5
            // runs through 3 and 1 and is then hidden; a fully open one starts at 8.
            b->counter = a.subState == kOpening ? a.counter : 8;
        }
        a.subState = kClosed, a.counter = 0, a.actor = -1;
    }
}

// The position and scale of a portrait c eighths of the way from the marker to its place.
void portraitBetween(CharRec& r, const EvtActor& a, int32_t c) {
    // With mapX 100, portraitX 500 and c 3, x is (100 * 5 + 500 * 3) / 8 = 250 and the scale
    // 0.375. The products are taken in 64 bits so that large coordinates cannot overflow.
    r.x = int32_t((int64_t(a.mapX) * (8 - c) + int64_t(a.portraitX) * c) / 8);
    r.y = int32_t((int64_t(a.mapY) * (8 - c) + int64_t(a.portraitY) * c) / 8);
    r.scaleX = r.scaleY = float(c) * 0.125f;
    r.changed = 1;
}

void animateBackground(CharRec& r, uint32_t phase, int32_t counter, uint32_t word) {
    show(r, word & kShowMap);
    if (phase == 0x100) {
        // The first 30 frames stay transparent, the next 45 fade in, and from counter 75 the
        // picture is opaque until the phase ends.
        const int32_t t = counter - 30;
        r.scaleX = r.scaleY = 1.0f;
        if (t < 0) {
            r.alphaMode = 1, r.alpha = 0;
        } else if (t < 45) {
            // The square makes the fade start slowly: t = 15 gives 225 * 255 / 2025 = 28, and t =
            // 44 gives 243.
            r.alphaMode = 1, r.alpha = t * t * 255 / 2025;
            // Position and hot spot move together to the middle of the 800 by 600 picture, so at
            // scale 1 the picture itself does not shift.
            r.x = r.hotX = 400, r.y = r.hotY = 300;
        } else {
            r.alphaMode = 0, r.alpha = 255;
        }
        // The background gets a very high z only while it fades in. In other phases it goes back
        // to 0, below the portraits.
        r.z = 999999;
    } else {
        r.scaleX = r.scaleY = 1.0f;
        r.alpha = 255, r.alphaMode = 0, r.z = 0;
    }
    r.changed = 1;
}

void animatePortraitA(EvtMapEntry& e, CharRec& r, uint32_t word) {
    if (e.subState == kOpening) {
        show(r, word & kShowOpening);
        const EvtActor a = actorOf(e.actor);
        // The image is loaded once, on the first opening step. The rectangle follows the load
        // because it takes its size from the surface.
        if (e.counter == 0) {
            SLGloadMapPosImage(kPortraitSurfA, a.id);
            wholeSurface(r, kPortraitSurfA);
        }
        ++e.counter;
        // Counters 1 to 7 travel from the marker; the eighth step sets the exact place and full
        // scale and marks the portrait as open.
        if (e.counter < 8) {
            portraitBetween(r, a, e.counter);
        } else {
            r.x = a.portraitX, r.y = a.portraitY;
            r.scaleX = r.scaleY = 1.0f;
            r.changed = 1;
            e.subState = kOpen;
        }
    } else if (e.subState == kOpen) {
        // An open portrait stays visible in any phase that shows something, while an opening one
        // needs kShowOpening.
        show(r, word != 0);
    } else {
        show(r, false);
    }
}

void animatePortraitB(EvtMapEntry& e, CharRec& r, uint32_t word) {
    if (e.subState != kClosing) {
        show(r, false);
        return;
    }
    show(r, word & kShowOpening);
    // Closing runs twice as fast as opening: from 8 the steps are 6, 4 and 2, and at 0 the
    // portrait is hidden.
    e.counter -= 2;
    if (e.counter > 0) {
        // The rectangle is taken again on each step, since SLGpointMap can load another portrait
        // into this surface.
        wholeSurface(r, kPortraitSurfB);
        portraitBetween(r, actorOf(e.actor), e.counter);
    } else {
        show(r, false);
        e.subState = kClosed;
    }
}

// Steps the marker's animation: at most 16 moves a call; a jump before step 0 lands on 0
// and a step past 15 wraps to 0, so no row loops without end.
void stepMarker(EvtMapEntry& e, const EvtPlace& p) {
    // SLGpointMap sets row 1 for the marker pointed at and 0 for the others. A change of row
    // starts the new row at its first step.
    if (e.row != e.prevRow) e.step = 0, e.stepFrames = 0, e.prevRow = e.row;
    if (e.step < 0 || e.step >= kEvtAnimSteps) e.step = 0;
    ++e.stepFrames;
    for (int32_t moves = 0; moves < kEvtAnimSteps; ++moves) {
        const EvtAnimStep* s = stepOf(p, e.row, e.step);
        if (!s) break;
        // A negative cell is a jump back by that many steps and uses no frames: -3 at step 5 leads
        // to step 2.
        if (s->cell < 0) {
            e.step = int32_t(std::max<int64_t>(int64_t(e.step) + s->cell, 0));
            continue;
        }
        const int64_t hold = std::llabs(int64_t(s->hold));
        // A step with hold 4 stays through frame counts 1 to 3 and gives way on 4. Frames beyond
        // the hold are carried into the next step, and a hold of 0 passes at once. The sign of
        // hold is ignored.
        if (e.stepFrames < hold) break;
        e.stepFrames = int32_t(e.stepFrames - hold);
        e.step = e.step + 1 > kEvtAnimSteps - 1 ? 0 : e.step + 1;
    }
}

// The height of a cell of the marker surface, or -1 when it has no such cell.
int32_t cellHeight(int32_t cell) {
    const SurfRec* s = DXGLsurf(kMarkerSurf);
    if (!s || !s->cells || cell < 0 || cell >= DXGLcellCount(kMarkerSurf)) return -1;
    return s->cells[cell].srcH;
}

// Returns how many pixel rows of the marker are hidden: 0 shows it whole and height hides it.
// chosen is an index into evtMapEntries, the number that SLGpointMap reports as entry.
int32_t revealOffset(int32_t index, uint32_t phase, int32_t counter, int32_t chosen, int32_t height) {
    const bool isChosen = index == chosen;
    if (phase == 0x200) {
        // Each marker draws its own delay, a multiple of 5, on the first frame of the phase. It
        // has to be stored because the following frames measure from it.
        if (counter == 0) gSim.evtMarkerDelay[size_t(index)] = int32_t(5 * SYSrandom(6));
        const int32_t t = counter - gSim.evtMarkerDelay[size_t(index)];
        if (t < 0) return height;
        // The marker rises over 15 frames: with height 60 and t = 5, 10 * 60 / 15 = 40 rows are
        // still hidden.
        return t < 15 ? (15 - t) * height / 15 : 0;
    }
    // The markers not chosen sink within 8 frames: with height 60, 15 rows are hidden at counter
    // 2.
    if (phase == 0x202) return isChosen ? 0 : counter < 8 ? counter * height / 8 : height;
    // After the sinking phase the others stay hidden through these later phases, and only the
    // chosen marker remains.
    if (phase == 0x203 || phase == 0x204 || (phase >= 0x300 && phase <= 0x304) || (phase >= 0x400 && phase <= 0x404))
        return isChosen ? 0 : height;
    return 0;
}

void animateMarker(int32_t index, EvtMapEntry& e, uint32_t phase, int32_t counter, int32_t chosen, uint32_t word) {
    CharRec* r = charOf(e);
    if (!r) return;
    show(*r, word & kShowMarkers);
    const EvtPlace* p = SLGevtPlace(e.place);
    if (!p) return;
    stepMarker(e, *p);
    const EvtAnimStep* s = stepOf(*p, e.row, e.step);
    const int32_t cell = s ? s->cell : -1;
    DXGLselectCell(e.character, cell, kMarkerSurf);
    // The height comes from the surface's cell and not from r->srcH, which may still hold the cut
    // of the frame before.
    const int32_t height = cellHeight(cell);
    if (height < 0) return;
    const int32_t o = std::clamp(revealOffset(index, phase, counter, chosen, height), 0, height);
    // The rows are cut from the bottom and the marker moves down by the same amount, so its lower
    // edge stays put and it seems to rise from the ground. With height 60 and offset 40, the top
    // 20 rows are drawn at mapY + 40.
    r->srcH = height - o;
    r->y = actorOf(e.actor).mapY + o;
    r->changed = 1;
}

struct Advance {
    uint32_t to;
    int32_t waitFor;  // counter that ends the phase; 0 at once
};

// Names the phase that follows on its own. False means that the phase holds, such as 0x101 or
// 0x203, until the script writes another state.
bool advanceOf(uint32_t phase, Advance& a) {
    switch (phase) {
        case 0: a = {1, 0}; return true;
        case 2:
        case 4: a = {3, 0}; return true;
        case 0x100: a = {0x101, 90}; return true;
        case 0x102:
        case 0x104: a = {0x103, 0}; return true;
        case 0x200: a = {0x201, 30}; return true;
        case 0x202: a = {0x203, 10}; return true;
        case 0x204:
        case 0x205: a = {0x203, 0}; return true;
        case 0x300: a = {0x301, 0}; return true;
        case 0x302:
        case 0x304: a = {0x303, 0}; return true;
        case 0x400: a = {0x401, 0}; return true;
        case 0x402:
        case 0x404: a = {0x403, 0}; return true;
        default: return false;
    }
}

// The left and top edges belong to the rectangle, the right and bottom ones do not. With x 100,
// hotX 20, srcW 60 and scale 0.5, it covers 90 up to but not including 120. A marker cut by
// animateMarker has a smaller area as well.
bool inScaledRect(const CharRec& r, int32_t mx, int32_t my) {
    const double left = r.x - r.hotX * double(r.scaleX), right = r.x + (r.srcW - r.hotX) * double(r.scaleX);
    const double top = r.y - r.hotY * double(r.scaleY), bottom = r.y + (r.srcH - r.hotY) * double(r.scaleY);
    return left <= mx && mx < right && top <= my && my < bottom;
}

bool codeMatches(uint32_t byte, int32_t divisor, int32_t code) {
    // A divisor of 0 switches the test off.
    return code >= 0 && divisor != 0 && int64_t(byte) / divisor == code;
}

int64_t pointScore(const EvtMapEntry& e, uint32_t hit, int32_t mx, int32_t my) {
    // Adding 100 ranks a marker with a z of 0 or more above each hit-map score, and among
    // overlapping markers the highest z wins. An entry without a character can still be found
    // through the hit map.
    if (const CharRec* r = charOf(e); r && inScaledRect(*r, mx, my)) return int64_t(r->z) + 100;
    const EvtActor a = actorOf(e.actor);
    if (codeMatches((hit >> 16) & 0xFF, a.redDivisor, a.redCode)) return 3;
    if (codeMatches((hit >> 8) & 0xFF, a.greenDivisor, a.greenCode)) return 2;
    if (codeMatches(hit & 0xFF, a.blueDivisor, a.blueCode)) return 1;
    return 0;
}

}  // namespace

int32_t SLGloadMapPosImage(int32_t surface, int32_t number) {
    char name[32];
    // The number is padded to three digits, so 7 loads mppos007.
    std::snprintf(name, sizeof name, "mppos%03d", number);
    DXGLloadSurf(surface, name, 0, 256);
    return 1;
}

bool SLGskipWanted() {
    // One of the three conditions is enough. SLGanimateMap asks only in phases that wait for a
    // counter, and then ends the phase early.
    return (gScriptModeFlags & 0x800) != 0 || SAVgetGlobalValue(25) < 1 || gPlatform.input.words.pressed != 0;
}

uint32_t SLGmapVisibility(uint32_t phase) {
    switch (phase) {
        case 0x100:
        case 0x101:
        case 0x102:
        case 0x104: return kShowMap;
        // From the reveal on, the markers show wherever the map does.
        case 0x200: return kShowMap | kShowMarkers;
        case 0x201:
        case 0x202: return kShowMap | kShowOpening | kShowMarkers;
        case 0x203:
        case 0x204:
        case 0x205:
        case 0x300:
        case 0x301:
        case 0x302:
        case 0x304:
        case 0x400: return kShowMap | kShowMarkers;
        // Phases not listed hide everything, an open portrait included, since animatePortraitA
        // shows that only for a word other than 0. Among them are 0x103 and 0x303, where 0x102 and
        // 0x302 lead.
        default: return 0;
    }
}

void SLGbuildMap() {
    // The old characters are freed before the entries are cleared, because the entries hold the
    // numbers needed to free them.
    for (int32_t i = 0; i < gSim.evtMapCount; ++i)
        if (charOf(gSim.evtMapEntries[size_t(i)])) SCRcharFree(gSim.evtMapEntries[size_t(i)].character);
    gSim.evtMapEntries = {};
    gSim.evtMapCount = 0;
    gSim.evtMarkerDelay.fill(0);

    // The lambda does not check for room, so the marker loop below tests kEvtMapEntryMax before it
    // calls it.
    auto add = [](int32_t kind, int32_t character) -> EvtMapEntry& {
        EvtMapEntry& e = gSim.evtMapEntries[size_t(gSim.evtMapCount++)];
        e = EvtMapEntry{};
        e.kind = kind, e.character = character;
        return e;
    };
    add(kMapBackground, kBackgroundChar);
    makeChar(kBackgroundChar, kMapSurf, 0, 0, 800, 600, 0, 0x12, 0x10);
    add(kMapHitMap, kHitChar);
    makeChar(kHitChar, kHitSurf, 0, 0, 800, 600, 0, 0, 0);
    const std::pair<int32_t, int32_t> portraits[] = {{kPortraitCharA, kPortraitSurfA},
                                                     {kPortraitCharB, kPortraitSurfB}};
    for (const auto& [ch, surf] : portraits) {
        // Actor -1 marks both portraits as unused, which portraitAtoB and SLGpointMap test for.
        add(ch == kPortraitCharA ? kMapPortraitA : kMapPortraitB, ch).actor = -1;
        SLGloadMapPosImage(surf, kNoPortrait);
        // A lies one z above B, so a portrait that opens is ranked over the one that closes.
        if (CharRec* r = makeChar(ch, surf, 0, 0, 0, 0, ch == kPortraitCharA ? 951 : 950, 0x12, 0x10))
            wholeSurface(*r, surf);
    }

    // allowance counts the markers that may still be added. If the first event has a mapLimit of
    // 3, min(10, 3) - 1 leaves room for two more. k rises only when an entry is added, so marker
    // numbers have no gaps.
    int32_t allowance = kMaxMarkers, k = 0;
    for (int32_t s = 0; s < gSim.evtQueueCount[2] && s < kEvtQueueSlots && allowance > 0; ++s) {
        const int32_t ev = gSim.evtQueueEvent[2][size_t(s)];
        const EvtDefinition* d = SLGevtDef(ev);
        if (!d) continue;
        // An actor gets one marker: once it has an entry, later events in the queue with the same
        // actor are passed over.
        bool shown = false;
        for (int32_t i = 0; i < gSim.evtMapCount; ++i) {
            const EvtMapEntry& m = gSim.evtMapEntries[size_t(i)];
            const EvtActor* a = SLGevtActor(m.actor);
            if (isClass(m, kMapMarker) && a && a->id == d->actorId) shown = true;
        }
        if (shown || gSim.evtMapCount >= kEvtMapEntryMax) continue;
        // These are table indexes, found by the ids in the definition; the first match ends the
        // search and -1 means none. An entry without a place is still added, but gets no
        // character.
        int32_t place = -1, actor = -1;
        for (int32_t i = 0; i < gSim.evtPlaceCount && place < 0; ++i)
            if (gSim.evtPlaces[size_t(i)].id == d->placeId) place = i;
        for (int32_t i = 0; i < gSim.evtActorCount && actor < 0; ++i)
            if (gSim.evtActors[size_t(i)].id == d->actorId) actor = i;
        EvtMapEntry& e = add(kMapMarker + k, kMarkerChar + k);
        e.event = ev, e.place = place, e.actor = actor;
        // A limit at or below 0 ends the markers as 0 does (INT_MIN must not wrap).
        allowance = std::min(allowance, std::max(d->mapLimit, 0)) - 1;
        // The first place's events get an entry but no character.
        if (place > 0) {
            const EvtActor a = actorOf(actor);
            if (CharRec* r = makeChar(e.character, kMarkerSurf, 0, 0, 0, 0, a.depth, 0x12, 0x10)) {
                // Starts with the first cell of row 0, the row for a marker that is not pointed
                // at.
                DXGLselectCell(e.character, gSim.evtPlaces[size_t(place)].anim[0][0].cell, kMarkerSurf);
                r->x = a.mapX, r->y = a.mapY;
                // The mask is set up only when a block was obtained; otherwise the marker stays
                // without the effect.
                if (const int32_t block = BLTallocExtPrm(e.character)) {
                    ExtPrmBlock* b = BLTextPrm(block);
                    b->p[0] = kMaskSurf, b->p[1] = 1, b->p[2] = b->p[3] = b->p[4] = 0;
                    r->extBlock = block;
                    // The mode is stored as the effect number plus one, so 3 here.
                    r->extMode = kMaskEffect + 1;
                }
            }
        }
        ++k;
    }
}

uint32_t SLGanimateMap(uint32_t state, int32_t chosen) {
    // The upper 16 bits hold the phase and the lower 16 the frame counter: 0x01000005 is phase
    // 0x100 at counter 5. The entries are animated with this state, and the returned one applies
    // to the next call.
    const uint32_t phase = state >> 16;
    const int32_t counter = int32_t(state & 0xFFFF);
    const uint32_t word = SLGmapVisibility(phase);
    for (int32_t i = 0; i < gSim.evtMapCount; ++i) {
        EvtMapEntry& e = gSim.evtMapEntries[size_t(i)];
        const int32_t kindClass = SLGmapKindClass(e.kind);
        if (kindClass == SLGmapKindClass(kMapMarker)) {
            animateMarker(i, e, phase, counter, chosen, word);
            continue;
        }
        CharRec* r = charOf(e);
        if (!r) continue;
        if (kindClass == SLGmapKindClass(kMapBackground)) animateBackground(*r, phase, counter, word);
        else if (kindClass == SLGmapKindClass(kMapPortraitA)) animatePortraitA(e, *r, word);
        else if (kindClass == SLGmapKindClass(kMapPortraitB)) animatePortraitB(e, *r, word);
    }
    Advance a{};
    if (!advanceOf(phase, a)) return state;
    if (a.waitFor == 0) return SLGmapState(a.to, 0);
    // Runs after the loop, so B starts to close on the next call. The test for counter 0 makes it
    // happen once per phase.
    if (phase == 0x202 && counter == 0) portraitAtoB();
    const int32_t next = counter + 1;
    // With waitFor 90 the counters 0 to 89 are each shown once before the phase changes.
    if (next >= a.waitFor || SLGskipWanted()) return SLGmapState(a.to, 0);
    return SLGmapState(phase, uint32_t(next));
}

MapChoice SLGpointMap(int32_t mode) {
    int32_t pointed = -1;
    // A nonzero top byte in mode switches pointing off. Mode -1, used when the script names no
    // variable, does so too: no marker is pointed at and an open portrait closes.
    if (((uint32_t(mode) >> 24) & 0xFF) == 0) {
        uint32_t hit = CHRhitTest(kHitChar);
        // The hit map character's colour key is added to any hit, wrapping: with the default
        // key 0xFFFFFF the codes read the pixel's colour less one.
        const CharRec* h = SCRcharAt(kHitChar);
        if (hit != 0 && h) hit += h->colourKey;
        // Starting at 0 with a strict comparison means that a score of 0 picks nothing and that
        // the earlier entry wins a tie.
        int64_t best = 0;
        for (int32_t i = 0; i < gSim.evtMapCount; ++i) {
            const EvtMapEntry& e = gSim.evtMapEntries[size_t(i)];
            if (!isClass(e, kMapMarker)) continue;
            const int64_t s = pointScore(e, hit, gPlatform.input.mouseX, gPlatform.input.mouseY);
            if (s > best) best = s, pointed = i;
        }
    }
    for (int32_t i = 0; i < gSim.evtMapCount; ++i) {
        EvtMapEntry& e = gSim.evtMapEntries[size_t(i)];
        if (!isClass(e, kMapMarker)) continue;
        EvtMapEntry* a = firstOf(kMapPortraitA);
        if (i == pointed) {
            e.row = 1;
            // Acts only when the actor changes, so holding the mouse over a marker neither
            // restarts the portrait nor repeats the sound.
            if (a && a->actor != e.actor) {
                if (a->actor != -1) {
                    // The old portrait's image goes into B's surface first, because portraitAtoB
                    // clears the actor that names it. A takes its new actor only after that.
                    SLGloadMapPosImage(kPortraitSurfB, actorOf(a->actor).id);
                    portraitAtoB();
                }
                a->subState = kOpening, a->counter = 0, a->event = e.event, a->actor = e.actor;
                SNDplayLoadedPcm(kMapPointSound, kMapPointChannel, -1, -1, 100, 100);
            }
        } else {
            e.row = 0;
            // Closes A only if it still shows this marker's actor. If the newly pointed marker
            // comes earlier in the list, A already has another actor; if later, it finds A empty.
            // Either way the old portrait passes to B once.
            if (a && a->actor != -1 && a->actor == e.actor) {
                SLGloadMapPosImage(kPortraitSurfB, actorOf(e.actor).id);
                portraitAtoB();
                a->subState = kClosed, a->event = e.event, a->actor = -1;
            }
        }
    }
    MapChoice choice;
    // A choice needs mode to be exactly 0x100 and the button to be released on this frame. It then
    // takes the marker whose row was just set to 1.
    if (mode == 0x100 && (gPlatform.input.words.released & kDecideButton)) {
        for (int32_t i = 0; i < gSim.evtMapCount; ++i) {
            const EvtMapEntry& e = gSim.evtMapEntries[size_t(i)];
            if (!isClass(e, kMapMarker) || e.row != 1) continue;
            choice.kind = e.kind, choice.event = e.event;
            // Entry and position are filled in only for a marker with a character. One found
            // through the hit map alone still reports its kind and event.
            if (const CharRec* r = charOf(e)) choice.entry = i, choice.x = r->x, choice.y = r->y;
            break;
        }
    }
    return choice;
}

void SLGevtMapSub(int32_t sub, ArgCursor& c) {
    switch (sub) {
        case 240: SLGbuildMap(); break;
        case 241: {
            const int32_t stateVar = SCRargInt(c, -1);
            // Three arguments are read and dropped so that the cursor reaches the chosen entry
            // behind them.
            for (int i = 0; i < 3; ++i) SCRargInt(c, 0);
            const int32_t chosen = SCRargInt(c, -1);
            const uint32_t state = uint32_t(stateVar >= 0 ? SLGgetVar(stateVar) : 0);
            const uint32_t next = SLGanimateMap(state, chosen);
            if (stateVar >= 0) SLGsetVar(stateVar, int32_t(next));
            break;
        }
        case kMapPointSub: {
            const int32_t modeVar = SCRargInt(c, -1);
            int32_t out[5];
            for (int32_t& v : out) v = SCRargInt(c, -1);
            const int32_t mode = modeVar >= 0 ? SLGgetVar(modeVar) : -1;
            const MapChoice m = SLGpointMap(mode);
            if (modeVar >= 0) SLGsetVar(modeVar, mode);
            // The results are stored on every call, so without a choice the variables receive the
            // defaults of MapChoice and no older choice remains.
            const int32_t results[5] = {m.kind, m.event, m.entry, m.x, m.y};
            for (int i = 0; i < 5; ++i)
                if (out[i] >= 0) SLGsetVar(out[i], results[i]);
            break;
        }
        default: break;
    }
}
