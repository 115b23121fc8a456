/*
 * Plays lists of timed steps on targets, one list per slot. ADBupdate hands a slot to updateSlot,
 * which resolves the link and step into gWork, finds the target, runs the step through processStep
 * and then stays, advances or stops. The slot records in gGraphics carry the timer, state bits,
 * start values and current values from one update to the next, while gWork holds what a resolve
 * can rebuild from them. Code that replaces slot or step data therefore has to clear gWork or set
 * kAdbResolve. Links and steps are expected to be set before the update that resolves them.
 */
#include "graphics/auto_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "common/le_record.h"
#include "graphics/auto_target.h"
#include "graphics/draw_list.h"
#include "graphics/graphics_hooks.h"
#include "graphics/image_filter.h"
#include "graphics/image_load.h"
#include "graphics/paste.h"
#include "graphics/surface.h"
#include "graphics/surface_lock.h"
#include "graphics/thumbnail.h"
#include "graphics/graphics_state.h"
#include "platform/input/input_state.h"
#include "platform/platform_hooks.h"
#include "platform/shared_state.h"
#include "platform/system/random.h"
#include "platform/platform_state.h"
#include "script/char_table.h"
#include "script/data_tables.h"
#include "script/variables.h"
#include "script/script_state.h"


namespace {
constexpr int32_t kW = 800, kH = 600;
constexpr uint32_t kModeSkipRequested = 0x400;

// The link as it was resolved and the step; a link changed later is not followed. The
// target itself is looked up again each frame from the resolved link, so a character freed
// meanwhile stalls the slot instead of being written.
struct SlotWork {
    // Decided once, when the step is resolved. If the target did not exist at that moment the slot
    // waits until kAdbResolve is set again, even if the target appears later; a target lost after
    // that moment is picked up again as soon as it is back.
    bool linked = false;
    AutoDBLink link{};
    // Points into the live step table, unlike the copied link, so a step record changed by the
    // script affects a step that is already running.
    const AutoDBStep* step = nullptr;
    AdbTarget target;
};
std::array<SlotWork, kAutoDBSlots> gWork{};
// A step number outside the table runs as a step of no kind.
constexpr AutoDBStep kNoStep{};

// The products in blend and capture can pass 64 bits, so they are formed in 128.
__extension__ typedef __int128 Wide;
// Keeps the low 32 bits, so a value out of range wraps instead of saturating: 0x100000005 becomes
// 5.
int32_t narrow(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
int32_t narrowWide(Wide v) { return int32_t(uint32_t(static_cast<unsigned __int128>(v))); }
// ((d - t) * from + t * to + bias) / d without overflow, whatever the words hold.
int64_t blend(int64_t from, int64_t to, int64_t t, int64_t d, int64_t bias) {
    // The division truncates, and a bias of d / 2 turns that into rounding for positive sums: from
    // 0 to 10 with t 1 and d 4 gives 10 / 4 = 2 without bias and 12 / 4 = 3 with bias 2. The
    // caller must rule out d == 0.
    return int64_t(narrowWide(((Wide(d) - t) * from + Wide(t) * to + bias) / d));
}
// Adds a half and lets the cast truncate toward zero, so 2.5 gives 3. NaN and values outside the
// int32_t range are caught before the cast, because converting them would be undefined behaviour.
int32_t roundHalf(double v) {
    const double r = v + 0.5;
    if (std::isnan(r)) return 0;
    return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
}

static_assert(kTaskCount >= kCharCount, "every character has its task-local variables");

// An empty target is the answer to every bad index or unknown kind. updateSlot treats it as a
// reason to wait, not as an error.
AdbTarget resolveLink(const AutoDBLink& l) {
    switch (l.kind) {
        case 0:
            // The block is used up to its word 34: it must end inside the table.
            if (l.index < 0 || l.index > kVarCount - kCharWordsUsed) return {};
            return AdbTarget(std::span<int32_t>(gScript.vars).subspan(size_t(l.index), size_t(kCharWordsUsed)));
        case 16:
            if (l.index < 0 || l.index >= kMainTask) return {};
            if (CharRec* r = SCRcharAt(l.index)) return AdbTarget(r);
            return {};
        case 17:
            // The main task's character 1500 has task-local variables too.
            if (l.index < 0 || l.index >= kCharCount || !SCRcharAt(l.index)) return {};
            // The task-local variables lie in one array, kLocalCount words per character, so a
            // character's block starts at index * kLocalCount.
            return AdbTarget(
                std::span<int32_t>(gScript.locals).subspan(size_t(l.index) * kLocalCount, size_t(kLocalCount)));
        default: return {};
    }
}

// Never returns null: a number outside the table gives the shared kNoStep, whose kind and flags
// are zero, so runOneShot finishes it without doing anything.
const AutoDBStep* stepRecord(int32_t n) {
    return (n >= 0 && n < kAutoDBSteps) ? &gGraphics.autoDBSteps[size_t(n)] : &kNoStep;
}

// The position must be 0 to 7 here; updateSlot checks that before it runs a step.
int32_t duration(const AutoDBSlot& s) { return s.durations[size_t(s.position)]; }

// Everything a step's processing works on.
struct StepRun {
    AutoDBSlot& slot;
    SlotWork& work;
    const AutoDBStep& step;
    int32_t index;     // the slot's number
    int32_t rangeEnd;  // one past the last slot of this update
    // A held continuous step does not end when its duration is over, only when kAdbFinished is set
    // by a key, a skip or a script command.
    bool hold() const { return step.flags & kAdbHold; }
    void set(uint32_t bits) { slot.state |= bits; }
    void clear(uint32_t bits) { slot.state &= ~bits; }
    bool has(uint32_t bits) const { return (slot.state & bits) != 0; }
};

// Each flag arms one condition, and the first armed condition that holds is enough to end the
// step.
bool earlyFinish(const AutoDBStep& step) {
    if ((step.flags & kAdbEndOnButton) && gPlatform.input.words.pressed != 0) return true;
    if ((step.flags & kAdbEndOnSkip) && (gScriptModeFlags & kModeSkipRequested)) return true;
    if ((step.flags & kAdbEndOnValue25) && SYSglobalValue(25) < 1) return true;
    return false;
}

// The start values of a tween or motion: the position relative to (ox, oy) in the
// perspective space of focal length f.
void capture(StepRun& r, int32_t f, int32_t ox, int32_t oy) {
    AdbTarget& t = r.work.target;
    const int64_t z = t.get(CharWord::z);
    // The inverse of applyPerspective. With x 600, ox 400, z 200 and f 100 this stores 200 * 200 /
    // 100 = 400, and applyPerspective turns it back into 400 * 100 / 200 + 400 = 600. The callers
    // have already ruled out f == 0.
    r.slot.start[0] = narrowWide((Wide(t.get(CharWord::x)) - ox) * z / f);
    r.slot.start[1] = narrowWide((Wide(t.get(CharWord::y)) - oy) * z / f);
    r.slot.start[2] = t.get(CharWord::z);
    r.slot.start[3] = t.get(CharWord::orderKey);
    // The scale is stored with the depth divided out, so that applyPerspective can derive it for
    // another depth. The float goes in as its bit pattern because the slot record consists of
    // 32-bit words that are written to the snapshot.
    r.slot.factors[0] = std::bit_cast<uint32_t>(float(z) * t.getF(CharWord::scaleX) / float(f));
    r.slot.factors[1] = std::bit_cast<uint32_t>(float(z) * t.getF(CharWord::scaleY) / float(f));
}

// Puts the current perspective values on the target, seen with focal length f about (ox, oy).
void applyPerspective(StepRun& r, int32_t f, const int64_t cur[4], int32_t ox, int32_t oy) {
    AdbTarget& t = r.work.target;
    const int64_t cz = cur[2];
    // A depth of zero or less has no projection and would divide by zero or mirror the picture.
    // The target shrinks to nothing and keeps its last position, depth and order key.
    if (cz < 1) {
        t.setF(CharWord::scaleX, 0.0f);
        t.setF(CharWord::scaleY, 0.0f);
    } else {
        // Both callers cut the values to 32 bits first, so this product fits in 64 bits.
        t.set(CharWord::x, narrow(cur[0] * f / cz + ox));
        t.set(CharWord::y, narrow(cur[1] * f / cz + oy));
        t.set(CharWord::z, narrow(cz));
        t.set(CharWord::orderKey, narrow(cur[3]));
        t.setF(CharWord::scaleX, float(f) * std::bit_cast<float>(r.slot.factors[0]) / float(cz));
        t.setF(CharWord::scaleY, float(f) * std::bit_cast<float>(r.slot.factors[1]) / float(cz));
    }
    t.markChanged();
}

int64_t eased(int64_t from, int64_t to, int32_t t, int32_t d) {
    // The cosine's argument runs from 0 to 32768 as t goes from 0 to d. The weights w and u add up
    // to 65536: a cosine of 65536 makes w 0 and returns from, one of -65536 makes w 65536 and
    // returns to. d must not be zero.
    const int64_t w = (65537 - int64_t(SYScos16(narrow(int64_t(t) * 32768 / d)))) >> 1, u = 65536 - w;
    return (to * w + from * u + 32768) >> 16;
}

// Looks through the whole step list of each later active slot, not just its current step. When
// several slots cross-fade in one update, only the last one starts the fade, so the copy is made
// once. An update of a single slot has an empty range and starts its fade at once.
bool laterCrossFade(const StepRun& r) {
    for (int32_t i = r.index + 1; i < r.rangeEnd; ++i) {
        const AutoDBSlot& s = gGraphics.autoDBSlots[size_t(i)];
        if (!(s.state & kAdbActive)) continue;
        for (int32_t st : s.steps) {
            if (st < 0) break;
            if (stepRecord(st)->kind == kAdbCrossFade) return true;
        }
    }
    return false;
}

// A plain copy of the area both surfaces cover, alpha included.
void copyWhole(int32_t src, int32_t dst) {
    if (src == dst) return;
    SurfLock s(src), d(dst);
    // Rows are copied as raw bytes, so both surfaces must have four bytes per pixel; otherwise
    // nothing is copied.
    if (!s || !d || s.rec().bytesPerPixel != 4 || d.rec().bytesPerPixel != 4) return;
    const int32_t w = std::min(s.width(), d.width()), h = std::min(s.height(), d.height());
    for (int32_t y = 0; y < h; ++y) std::memcpy(d.row(y), s.row(y), size_t(w) * 4);
}

void startFade() {
    // The copy of the old picture lies over the screen as a character of its own, and runCrossFade
    // lowers that character's alpha to reveal what is underneath.
    DXGLcreateSurf(kAdbFadeSurf, kW, kH, 1);
    copyWhole(gGraphics.thumbSource, kAdbFadeSurf);
    CharRec* c = SCRcharAlloc(kAdbFadeChar);
    if (c) {
        c->sourceSurface = kAdbFadeSurf;
        c->srcX = 0, c->srcY = 0, c->srcW = kW, c->srcH = kH;
        c->x = 0, c->y = 0;
        c->orderKey = 990;
        c->alpha = 256;
        c->alphaMode = 1;
        c->shown = 1;
        c->changed = 1;
    }
    // Set even when no character could be allocated; endFade puts it back in either case.
    gGraphics.draw.overlayHidden = 1;
    gGraphics.draw.redrawAll = 1;
}

void endFade() {
    // The character goes before the surface it draws from.
    SCRcharFree(kAdbFadeChar);
    DXGLfreeSurf(kAdbFadeSurf);
    gGraphics.draw.overlayHidden = 0;
    gGraphics.draw.redrawAll = 1;
}

// Steps (b) to (f) of the continuous kinds; the cross-fade begins its own fade.
void continuousFrame(StepRun& r, bool crossFade) {
    if (earlyFinish(r.step)) r.set(kAdbFinished);
    const int32_t d = duration(r.slot);
    // One short of the end, so that the increment below lands on it: with d 30 the timer becomes
    // 29 and then 30.
    if (r.has(kAdbFastForward)) r.slot.timer = d - 1;
    // Has to come before the increment, since a timer of zero is what marks the start of the step.
    // A cross-fade that leaves the start to a later slot does not get kAdbBegun and so will not
    // end that slot's fade either.
    if (r.slot.timer == 0) {
        if (!crossFade) r.set(kAdbBegun);
        else if (!laterCrossFade(r)) startFade(), r.set(kAdbBegun);
    }
    // A finished step keeps its timer, so it ends at the picture it has reached. With kAdbLand the
    // timer jumps to the duration instead and the end values are shown.
    if (!r.has(kAdbFinished)) ++r.slot.timer;
    if ((r.step.flags & kAdbLand) && r.has(kAdbFinished)) r.slot.timer = d;
}

void endOfFrame(StepRun& r) {
    if (!r.hold() && r.slot.timer >= duration(r.slot)) r.clear(kAdbBegun);
}

void runTween(StepRun& r) {
    const int32_t f = r.step.p[0];
    // No focal length, no perspective: the step ends without touching its target.
    if (f == 0) {
        r.set(kAdbFinished);
        return;
    }
    // Start values are taken once per step, from wherever the target stands, about the screen
    // centre (400, 300).
    if (r.has(kAdbFirstFrame)) capture(r, f, kW / 2, kH / 2);
    r.clear(kAdbFirstFrame);
    continuousFrame(r, false);
    const int64_t t = r.slot.timer, d = duration(r.slot);
    int64_t cur[4];
    for (int i = 0; i < 4; ++i) {
        const int64_t end = r.step.p[2 + i];
        // The timer has already been advanced, so the first picture is t = 1: from 0 to 100 with d
        // 4 the values are 25, 50, 75 and 100. A duration of zero goes straight to the end value
        // and avoids the division.
        cur[i] = d != 0 ? blend(r.slot.start[i], end, t, d, 0) : end;
        r.slot.current[i] = narrow(cur[i]);
        // Read back so that the applied value is the stored one, cut to 32 bits.
        cur[i] = r.slot.current[i];
    }
    applyPerspective(r, f, cur, kW / 2, kH / 2);
    endOfFrame(r);
}

void runMotion(StepRun& r) {
    // The focal length and end values come from slot.current, filled by an earlier kAdbMotionSetup
    // step of the same slot. A new slot starts with zeros there, so a motion without a setup ends
    // at once. A tween writes to the same words, so the setup has to come after any tween and
    // before the motion.
    const int32_t f = r.slot.current[0];
    const int32_t curve = r.step.p[0];
    // Curve 16 divides p[1] by p[2], so a zero there ends the step as well.
    if (f == 0 || (curve == 16 && r.step.p[2] == 0)) {
        r.set(kAdbFinished);
        return;
    }
    AdbTarget& tg = r.work.target;
    // The vanishing point is the target's own, not the screen centre as in runTween. charPicture
    // is one step that sets these two words.
    const int32_t ox = tg.get(CharWord::work0), oy = tg.get(CharWord::work1);
    if (r.has(kAdbFirstFrame)) capture(r, f, ox, oy);
    r.clear(kAdbFirstFrame);
    continuousFrame(r, false);
    const int32_t t = r.slot.timer, d = duration(r.slot);
    const int64_t* s = nullptr;
    int64_t start[4], end[4], cur[4];
    for (int i = 0; i < 4; ++i) start[i] = r.slot.start[i], end[i] = r.slot.current[1 + i];
    s = start;
    if (d == 0) {
        for (int i = 0; i < 4; ++i) cur[i] = end[i];
    } else if (curve == 1) {
        for (int i = 0; i < 4; ++i) cur[i] = eased(s[i], end[i], t, d);
    } else if (curve == 16) {
        const double mx = (double(s[0]) + double(end[0])) / 2, my = (double(s[1]) + double(end[1])) / 2;
        const double r0 = std::hypot(double(end[0] - s[0]), double(end[1] - s[1])) / 2;
        // The angle runs from 0 to pi over the duration. The cosine carries the point from the
        // start through the midpoint to the end, while the sine adds a bulge at right angles that
        // is zero at both ends.
        const double a = double(t) * std::numbers::pi / double(d);
        double cx, cy;
        if (r0 > 0) {
            // p[1] / p[2] sets the bulge in proportion to half the distance, p[3] adds a fixed
            // length. From (-10, 0) to (10, 0) with a ratio of 1 and p[3] 0, halfway k is 1 and
            // the point is (0, -10), a half circle; with a ratio of 0 and p[3] 5, k is 0.5 and the
            // point is (0, -5).
            const double k = std::sin(a) * (double(r.step.p[1]) / double(r.step.p[2]) + double(r.step.p[3]) / r0);
            cx = mx + (double(s[0]) - mx) * std::cos(a) - k * (double(s[1]) - my);
            cy = my + (double(s[1]) - my) * std::cos(a) + k * (double(s[0]) - mx);
        } else {
            // Start and end coincide, so there is no line to bulge from. p[4] gives the direction
            // instead, with 32768 for half a turn, and the point moves out by p[3] and comes back.
            const double h = std::sin(a) * r.step.p[3], b = double(r.step.p[4]) * std::numbers::pi / 32768.0;
            cx = mx - h * std::sin(b);
            cy = my + h * std::cos(b);
        }
        cur[0] = roundHalf(cx), cur[1] = roundHalf(cy);
        cur[2] = eased(s[2], end[2], t, d), cur[3] = eased(s[3], end[3], t, d);
    } else {
        // Rounds with d / 2, where the tween truncates with a bias of zero.
        for (int i = 0; i < 4; ++i) cur[i] = blend(s[i], end[i], t, d, d / 2);
    }
    // Keeps the products in applyPerspective within 64 bits.
    for (auto& v : cur) v = narrow(v);
    applyPerspective(r, f, cur, ox, oy);
    endOfFrame(r);
}

void runCrossFade(StepRun& r) {
    r.clear(kAdbFirstFrame);
    continuousFrame(r, true);
    const int64_t t = r.slot.timer, d = duration(r.slot);
    if (CharRec* c = SCRcharAt(kAdbFadeChar)) {
        // The alpha falls with the time left: with d 30, t 1 gives 29 * 255 / 30 = 246 and t 30
        // gives 0. This replaces the 256 from startFade within the same pass.
        c->alpha = d < 1 ? 0 : narrow((d - t) * 255 / d);
        c->changed = 1;
    }
    // A step finished early (a key, a skip, the script) ends its fade too, at its last
    // picture: left on, the copy would stay part-way over the screen with the overlay hidden.
    if (!r.hold() && (t >= d || r.has(kAdbFinished)) && r.has(kAdbBegun)) {
        endFade();
        r.clear(kAdbBegun);
    }
}

std::string pictureName(int32_t n) {
    char name[32];
    // Pads to at least five digits, so 1203 becomes "ch01203"; the buffer holds any int32_t.
    std::snprintf(name, sizeof name, "ch%05d", n);
    return name;
}

void charPicture(StepRun& r) {
    AdbTarget& t = r.work.target;
    const int32_t table = r.step.p[0], u = r.step.p[2];
    t.markChanged();
    const int32_t surf = t.get(CharWord::sourceSurface);
    // A number below 1000 stands for no picture. That and a failed load both hide the target and
    // leave its rectangle and hot spot as they were.
    if (u < 1000 || !DXGLloadSurf(surf, pictureName(u).c_str(), 1, r.step.p[3])) {
        t.set(CharWord::shown, 0);
        return;
    }
    const SurfRec* s = DXGLsurf(surf);
    const int32_t w = s ? s->width : 0, h = s ? s->height : 0;
    t.set(CharWord::srcX, 0), t.set(CharWord::srcY, 0), t.set(CharWord::srcW, w), t.set(CharWord::srcH, h);
    // Pictures of the same thousand share one table row: 12345 looks up 12.
    const int32_t key[1] = {u / 1000};
    auto row = [&]() -> const uint8_t* {
        const uint8_t* p = TBLelementPtr(table, key);
        // Sixteen words are copied out of the row below, so a shorter record counts as missing.
        return p && TBLrecordBytes(table) >= 64 ? p : nullptr;
    };
    const uint8_t* p = row();
    // The position table is loaded at the first miss and the row looked up once more. If it is
    // still missing, the centres below are used.
    if (!p) {
        int32_t dims[1] = {-1};
        TBLloadText(table, "ch_pos", 0, "%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", dims);
        p = row();
    }
    if (p) {
        int32_t v[16];
        std::memcpy(v, p, sizeof v);
        // The row holds four groups of four words: hot spot x and y, then work0 and work1.
        // Pictures whose last two digits are 50 or more use the upper two groups, so 1250 starts
        // at word 8 or 12.
        const int32_t base = (t.get(CharWord::z) < table ? 4 : 0) + (u % 100 >= 50 ? 8 : 0);
        t.set(CharWord::hotX, v[base]), t.set(CharWord::hotY, v[base + 1]);
        // runMotion later uses these two words as its vanishing point.
        t.set(CharWord::work0, v[base + 2]), t.set(CharWord::work1, v[base + 3]);
    } else {
        t.set(CharWord::hotX, w / 2), t.set(CharWord::hotY, h / 2);
        t.set(CharWord::work0, kW / 2), t.set(CharWord::work1, kH / 2);
    }
    t.set(CharWord::shown, 1);
}

void pastePicture(StepRun& r) {
    AdbTarget& t = r.work.target;
    const int32_t pic = r.step.p[0];
    int32_t x = 0, y = 0;
    if (pic >= 1000) {
        const int32_t want[8] = {5, 0, pic, 0, 0, 0, 0, 0};
        const int32_t k = gGraphicsHooks.findInfoFile(5, want, 0);
        // No matching entry leaves the paste position at (0, 0).
        if (k >= 0) x = gGraphicsHooks.infoFileValue(k, 6), y = gGraphicsHooks.infoFileValue(k, 7);
    }
    DXGLpasteSurf(t.get(CharWord::sourceSurface), x, y, pictureName(pic).c_str(), 1, 0, r.step.p[1]);
    t.markChanged();
}

void colourCurve(StepRun& r) {
    AdbTarget& t = r.work.target;
    ColourCurves curves{};
    for (int i = 0; i < 4; ++i) {
        // Each parameter packs one point of all three curves, one byte per channel: 0x102030 puts
        // 0x10, 0x20 and 0x30 into curves 0, 1 and 2.
        const uint32_t c = uint32_t(r.step.p[2 + i]);
        curves[0][size_t(i)] = int32_t(c >> 16 & 0xFF);
        curves[1][size_t(i)] = int32_t(c >> 8 & 0xFF);
        curves[2][size_t(i)] = int32_t(c & 0xFF);
    }
    const int32_t surf = t.get(CharWord::sourceSurface);
    // Source and destination are the same surface, so running this twice would filter the picture
    // twice. runOneShot acts once per step for that reason.
    DXGLcolorFilter(surf, surf, r.step.p[0], r.step.p[1], curves);
    t.markChanged();
}

void runOneShot(StepRun& r) {
    r.clear(kAdbFirstFrame);
    if (r.slot.timer == 0) {
        switch (r.step.kind) {
            case kAdbColourCurve: colourCurve(r); break;
            case kAdbCharPicture: charPicture(r); break;
            case kAdbPastePicture: pastePicture(r); break;
            case kAdbMotionSetup:
                // Hands the focal length and the end x, y, z and order key to a following
                // runMotion; these words survive the move to the next step.
                for (int i = 0; i < 5; ++i) r.slot.current[i] = r.step.p[i];
                break;
            default: break;
        }
        // The step is finished in the pass that acts, whatever its duration or hold flag, so a row
        // of such steps runs within a single update.
        r.set(kAdbBegun | kAdbFinished);
    }
    if ((r.step.flags & kAdbLand) && r.has(kAdbFinished)) r.slot.timer = duration(r.slot);
    endOfFrame(r);
}

void processStep(StepRun& r) {
    switch (r.step.kind) {
        case kAdbTween: runTween(r); break;
        case kAdbCrossFade: runCrossFade(r); break;
        case kAdbMotion: runMotion(r); break;
        default: runOneShot(r); break;
    }
    r.clear(kAdbFirstFrame);
}

void updateSlot(int32_t i, int32_t rangeEnd) {
    AutoDBSlot& s = gGraphics.autoDBSlots[size_t(i)];
    SlotWork& w = gWork[size_t(i)];
    // At most one pass per position: every advance moves the position on.
    for (int pass = 0; pass <= 8 && (s.state & kAdbActive); ++pass) {
        // The position indexes steps and durations and may come from a loaded snapshot, so a value
        // out of range stops the slot.
        if (s.position < 0 || s.position > 7) {
            ADBstopSlot(i);
            return;
        }
        if (s.state & kAdbResolve) {
            const bool inTable = s.link >= 0 && s.link < kAutoDBLinks;
            w.link = inTable ? gGraphics.autoDBLinks[size_t(s.link)] : AutoDBLink{};
            w.linked = inTable && bool(resolveLink(w.link));
            w.step = stepRecord(s.steps[size_t(s.position)]);
            s.state &= ~kAdbResolve;
        }
        w.target = w.linked ? resolveLink(w.link) : AdbTarget{};
        // Waits without touching the timer, so the step goes on from the same point once the
        // target is back.
        if (!w.target || !w.step) return;
        StepRun r{s, w, *w.step, i, rangeEnd};
        processStep(r);
        const int32_t d = duration(s);
        if (!(s.state & kAdbFinished) && s.timer >= d) {
            // A repeating held step wraps around: with d 30, a timer of 30 becomes 0 and the step
            // begins again. A held step without repeat goes on counting.
            if (r.hold() && (r.step.flags & kAdbRepeat)) s.timer = d < 1 ? 0 : s.timer % d;
            else if (!r.hold()) s.state |= kAdbFinished;
        }
        if (!(s.state & kAdbFinished)) return;
        const int32_t old = s.position++;
        // The test for the eighth entry comes first, so that steps is not read past its end.
        // Stopping clears both s and w, hence the return.
        if (old == 7 || s.steps[size_t(s.position)] < 0) {
            ADBstopSlot(i);
            return;
        }
        s.state &= ~kAdbFinished;
        s.timer = 0;
        // The loop then runs the next step in the same update, which leaves no idle frame between
        // steps. It captures new start values from where this step left the target.
        s.state |= kAdbResolve | kAdbFirstFrame;
    }
}
}  // namespace

void ADBclearTables() {
    // Plain words, all zero at rest: one write per table instead of a copy per record.
    static_assert(std::is_trivially_copyable_v<AutoDBLink> && std::is_trivially_copyable_v<AutoDBStep> &&
                  std::is_trivially_copyable_v<AutoDBSlot>);
    std::memset(gGraphics.autoDBLinks.data(), 0, sizeof gGraphics.autoDBLinks);
    std::memset(gGraphics.autoDBSteps.data(), 0, sizeof gGraphics.autoDBSteps);
    std::memset(gGraphics.autoDBSlots.data(), 0, sizeof gGraphics.autoDBSlots);
    // The work entries point at steps of the old contents and must go with them.
    gWork.fill(SlotWork{});
}

int32_t ADBreset() {
    ADBclearTables();
    return 1;
}

int32_t ADBrefreshSlots() {
    // The timer is left alone while the first-frame bit makes a tween or motion capture its start
    // again, so it continues at the same time from the target's present position.
    for (auto& s : gGraphics.autoDBSlots)
        if (s.state & kAdbActive) s.state |= kAdbResolve | kAdbFirstFrame;
    return 1;
}

// Takes the first free slot and returns 0 if all are busy. Link and step numbers are not checked
// here, but when the slot is updated.
int32_t ADBstartSlot(int32_t link, const std::array<int32_t, 8>& steps, const std::array<int32_t, 8>& durations) {
    for (int32_t i = 0; i < kAutoDBSlots; ++i) {
        AutoDBSlot& s = gGraphics.autoDBSlots[size_t(i)];
        if (s.state & kAdbActive) continue;
        s = AutoDBSlot{};
        gWork[size_t(i)] = SlotWork{};
        s.link = link;
        for (size_t k = 0; k < 8; ++k) s.steps[k] = steps[k], s.durations[k] = durations[k];
        s.state = kAdbActive | kAdbResolve | kAdbFirstFrame;
        return 1;
    }
    return 0;
}

// The target keeps whatever the last pass wrote to it.
int32_t ADBstopSlot(int32_t n) {
    if (n < 0 || n >= kAutoDBSlots) return 0;
    gGraphics.autoDBSlots[size_t(n)] = AutoDBSlot{};
    gWork[size_t(n)] = SlotWork{};
    return 1;
}

int32_t ADBsetLink(int32_t n, int32_t kind, int32_t index) {
    if (n < 0 || n >= kAutoDBLinks) return 0;
    // A running step keeps the link it copied; the new one counts from the next resolve.
    gGraphics.autoDBLinks[size_t(n)] = AutoDBLink{kind, index};
    return 1;
}

int32_t ADBgetLink(int32_t* destination, int32_t n) {
    if (!destination || n < 0 || n >= kAutoDBLinks) return 0;
    destination[0] = gGraphics.autoDBLinks[size_t(n)].kind;
    destination[1] = gGraphics.autoDBLinks[size_t(n)].index;
    return 1;
}

int32_t ADBsetStep(int32_t n, int32_t kind, const std::array<int32_t, 16>& values) {
    if (n < 0 || n >= kAutoDBSteps) return 0;
    AutoDBStep& s = gGraphics.autoDBSteps[size_t(n)];
    s.kind = kind;
    // The first value is the flag word, the other fifteen are the parameters. ADBgetStep returns
    // the same order with the kind in front, 17 words in all.
    s.flags = uint32_t(values[0]);
    for (size_t i = 0; i < 15; ++i) s.p[i] = values[i + 1];
    return 1;
}

int32_t ADBgetStep(int32_t* destination, int32_t n) {
    if (!destination || n < 0 || n >= kAutoDBSteps) return 0;
    const AutoDBStep& s = gGraphics.autoDBSteps[size_t(n)];
    destination[0] = s.kind;
    destination[1] = int32_t(s.flags);
    for (size_t i = 0; i < 15; ++i) destination[i + 2] = s.p[i];
    return 1;
}

int32_t ADBupdate(int32_t slot) {
    if (slot >= kAutoDBSlots) return 1;
    if (slot >= 0) {
        // A range of one slot, so a cross-fade in it does not look for later ones.
        updateSlot(slot, slot + 1);
        return 1;
    }
    for (int32_t i = 0; i < kAutoDBSlots; ++i) updateSlot(i, kAutoDBSlots);
    return 1;
}

void ADBhurrySlots() {
    for (AutoDBSlot& s : gGraphics.autoDBSlots) {
        if (!(s.state & kAdbActive)) continue;
        bool held = false;
        for (int32_t step : s.steps) {
            if (step < 0 || step >= kAutoDBSteps) break;
            if (gGraphics.autoDBSteps[size_t(step)].flags & 1) {
                held = true;
                break;
            }
        }
        // Takes effect at the next update, and the step shows its end values only if it has
        // kAdbLand.
        if (!held) s.state |= kAdbFinished;
    }
}

void ADBwriteSnapBlock(uint8_t* out) {
    for (size_t i = 0; i < 20; ++i) {
        // The three tables follow each other: slot 3 goes to 3 * 140 = 420, link 3 to 2800 + 24 =
        // 2824 and step 3 to 2960 + 204 = 3164. The buffer must hold kAdbSnapSize bytes.
        gsx::storeRecordLE(out + kAdbSnapSlots + i * sizeof(AutoDBSlot), gGraphics.autoDBSlots[i]);
        gsx::storeRecordLE(out + kAdbSnapLinks + i * sizeof(AutoDBLink), gGraphics.autoDBLinks[i]);
        gsx::storeRecordLE(out + kAdbSnapSteps + i * sizeof(AutoDBStep), gGraphics.autoDBSteps[i]);
    }
}

void ADBreadSnapBlock(const uint8_t* in) {
    for (size_t i = 0; i < 20; ++i) {
        gsx::loadRecordLE(gGraphics.autoDBSlots[i], in + kAdbSnapSlots + i * sizeof(AutoDBSlot));
        gsx::loadRecordLE(gGraphics.autoDBLinks[i], in + kAdbSnapLinks + i * sizeof(AutoDBLink));
        gsx::loadRecordLE(gGraphics.autoDBSteps[i], in + kAdbSnapSteps + i * sizeof(AutoDBStep));
    }
    gWork.fill(SlotWork{});
    // Only the resolve bit is set. Setting the first-frame bit too, as ADBrefreshSlots does, would
    // replace the start values just loaded for a step that was half done.
    for (AutoDBSlot& s : gGraphics.autoDBSlots)
        if (s.state & kAdbActive) s.state |= kAdbResolve;
}

void ADBresumeAfterLoad() {
    for (AutoDBSlot& s : gGraphics.autoDBSlots) {
        if (!(s.state & kAdbActive)) continue;
        for (const int32_t id : s.steps) {
            if (id < 0) break;
            // A number past the table gives kNoStep, which holds nothing, so the scan goes on to
            // the entries behind it; ADBhurrySlots stops its scan there.
            if (stepRecord(id)->flags & kAdbHold) {
                s.state |= kAdbFinished;
                break;
            }
        }
    }
    ADBupdate(-1);
}
